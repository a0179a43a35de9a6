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

#include "document/rtf/merge.h"

namespace platform::rtf {

class PasteQueue {
 public:
  using Change = std::function<void(MergedDocument&)>;

  PasteQueue() = default;
  ~PasteQueue();
  PasteQueue(const PasteQueue&) = delete;
  PasteQueue& operator=(const PasteQueue&) = delete;

  /// Makes `change` after those posted before. It must own what it reads (or hold it
  /// alive): `bytes`, about, which count against what may wait. The thread is woken for
  /// a megabyte of changes or so at a time, not for each (waking a sleeping thread costs
  /// more than a paste); when twice that waits, Post waits. When a change has thrown, the
  /// changes after it are dropped and the next Post or Settled throws what it threw.
  void Post(Change change, std::size_t bytes = 0);
  /// The document with every posted change made.
  MergedDocument& Settled();

 private:
  void Work();
  void ThrowError();  // the error of a change, once

  // What the thread is woken for, and what waits at most: bytes, or changes.
  static constexpr std::size_t kBatchBytes = std::size_t{1} << 19;
  static constexpr std::size_t kBatchChanges = 256;
  bool Batched() const { return bytes_ >= kBatchBytes || changes_.size() >= kBatchChanges; }
  bool Full() const { return bytes_ >= 2 * kBatchBytes || changes_.size() >= 2 * kBatchChanges; }

  MergedDocument doc_;
  std::mutex mutex_;
  std::condition_variable changed_;  // changes posted or taken, made, asked for, or the end
  std::deque<Change> changes_;
  std::size_t bytes_ = 0;  // what the changes waiting hold
  bool idle_ = false;      // the thread waits for changes
  bool busy_ = false;      // the thread is making changes it took
  bool flush_ = false;     // Settled waits: every change is to be made now
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread worker_;  // started by the first Post
};

}  // namespace platform::rtf
