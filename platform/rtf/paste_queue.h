// A merged document whose changes (pastes, page breaks) are made on a thread of their
// own, in the order they were posted, while the caller goes on: a batch makes its next
// profile while the last one is being pasted. Whoever reads the document takes it
// settled, with every change posted made.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/rtf/merge.h"

namespace platform::rtf {

class PasteQueue {
 public:
  using Change = std::function<void(MergedDocument&)>;

  PasteQueue() = default;
  ~PasteQueue();
  PasteQueue(const PasteQueue&) = delete;
  PasteQueue& operator=(const PasteQueue&) = delete;

  /// Makes `change` after those posted before. It must own what it reads (or hold it
  /// alive). The thread is woken for a few changes at a time, not for each (a wake-up costs
  /// about what a small paste does); a few more wait at most, else Post waits. When a
  /// change has thrown, the changes after it are dropped and the next Post or Settled
  /// throws what it threw.
  void Post(Change change);
  /// The document with every posted change made.
  MergedDocument& Settled();

 private:
  void Work();
  void ThrowError();  // the error of a change, once

  static constexpr std::size_t kBatch = 8;     // changes the thread is woken for
  static constexpr std::size_t kWaiting = 16;  // changes that wait at most
  MergedDocument doc_;
  std::mutex mutex_;
  std::condition_variable changed_;  // changes posted or taken, made, asked for, or the end
  std::deque<Change> changes_;
  bool idle_ = false;   // the thread waits for changes
  bool busy_ = false;   // the thread is making changes it took
  bool flush_ = false;  // Settled waits: every change is to be made now
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread worker_;  // started by the first Post
};

}  // namespace platform::rtf
