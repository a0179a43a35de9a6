#include "document/rtf/paste_queue.h"

#include <system_error>
#include <utility>

namespace platform::rtf {

PasteQueue::~PasteQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PasteQueue::Post(Change change, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  ThrowError();
  if (!worker_.joinable()) {
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {  // no thread to be had: the change is made now
      lock.unlock();
      change(doc_);
      return;
    }
  }
  changed_.wait(lock, [this] { return !Full() || error_; });
  ThrowError();
  changes_.push_back(std::move(change));
  bytes_ += bytes;
  const bool wake = idle_ && Batched();
  lock.unlock();
  if (wake) changed_.notify_all();
}

MergedDocument& PasteQueue::Settled() {
  std::unique_lock lock(mutex_);
  flush_ = true;
  if (!changes_.empty()) changed_.notify_all();  // a thread making changes tells when done
  changed_.wait(lock, [this] { return (changes_.empty() && !busy_) || error_; });
  flush_ = false;
  ThrowError();
  return doc_;
}

void PasteQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_ = true;
    changed_.wait(lock, [this] { return stop_ || (!changes_.empty() && (flush_ || Batched())); });
    idle_ = false;
    if (changes_.empty()) return;  // stopped with nothing left to make
    std::deque<Change> taken;
    taken.swap(changes_);
    bytes_ = 0;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();  // room for more
    std::exception_ptr error;
    for (Change& change : taken) {
      try {
        change(doc_);
        change = nullptr;  // what it held (a clipboard block) goes now, not with the batch
      } catch (...) {
        error = std::current_exception();
        break;
      }
    }
    taken.clear();  // what the changes hold goes before the next ones are taken
    lock.lock();
    busy_ = false;
    if (error) {
      error_ = error;
      changes_.clear();
      bytes_ = 0;
    }
    changed_.notify_all();
  }
}

void PasteQueue::ThrowError() {
  if (!error_) return;
  std::exception_ptr error = std::exchange(error_, nullptr);
  std::rethrow_exception(error);
}

}  // namespace platform::rtf
