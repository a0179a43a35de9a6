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
  /// alive). A few changes wait at most: with more, Post waits for the oldest. When a
  /// change has thrown, the changes after it are dropped and the next Post or Settled
  /// throws what it threw.
  void Post(Change change);
  /// The document with every posted change made.
  MergedDocument& Settled();

 private:
  void Work();
  void ThrowError();  // the error of a change, once

  static constexpr std::size_t kWaiting = 16;
  MergedDocument doc_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a change posted, one made, or the end
  std::deque<Change> changes_;
  bool busy_ = false;  // the worker is making a change
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread worker_;  // started by the first Post
};

}  // namespace platform::rtf
