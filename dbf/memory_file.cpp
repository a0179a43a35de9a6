/*
 * Keeps named byte strings in a map and hands out file handles that read and write them. The file
 * class and its handles share one State, so a handle still works when the file class is gone.
 * Opening or creating a file copies the entry's pointers into the handle; replacing, renaming or
 * deleting the entry later leaves open handles on the bytes they started with. The simulated
 * faults sit in the same State: failing opens are used up by Open, the failing offset is copied
 * when a handle attaches, and the chunk limit is looked up at each Read.
 */
#include "dbf/memory_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace dbf {

struct TMemoryFileClass::State {
  struct Entry {
    // Shared with the open handles, so the bytes outlive an entry that is erased or given a new
    // string.
    std::shared_ptr<std::string> bytes;
    int failing_opens = 0;
    // The largest value stands for no failing range.
    std::int64_t fail_reads_from = std::numeric_limits<std::int64_t>::max();
    int open_calls = 0;
    // Held by pointer so that a handle can go on counting after its entry has been renamed or
    // erased.
    std::shared_ptr<std::int64_t> bytes_read = std::make_shared<std::int64_t>(0);
  };
  // Keyed by the Normalized name; a lookup with a raw name would miss files given with "\".
  std::map<std::string, Entry> files;
  int read_chunk = 0;
  int open_files = 0;
  // Readers on several threads (the form tables load side by side) share the state.
  mutable std::recursive_mutex mutex;
};

namespace {

std::string Normalized(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

class TMemoryFile final : public TFileHandle {
 public:
  explicit TMemoryFile(std::shared_ptr<TMemoryFileClass::State> state) : state_(std::move(state)) {}
  ~TMemoryFile() override { Close(); }

  // Close takes the lock again on the same thread, which is why the mutex is recursive. A handle
  // that was open is closed even when the new open fails.
  bool Open(const std::string& name, int access) override {
    std::lock_guard lock(state_->mutex);
    Close();
    auto it = state_->files.find(Normalized(name));
    if (it == state_->files.end()) return false;
    ++it->second.open_calls;
    if (it->second.failing_opens > 0) {
      --it->second.failing_opens;
      return false;
    }
    Attach(name, it->second);
    // An access other than the two one-way modes gives both reading and writing.
    writable_ = access != kAccessRead;
    readable_ = access != kAccessWrite;
    return true;
  }
  bool IsOpen() const override { return bytes_ != nullptr; }
  // Puts a new empty string into the entry instead of clearing the old one, so handles already
  // open keep their content. An existing entry keeps its counters and faults, and pending failing
  // opens are neither applied nor used up here.
  bool CreateNew(const std::string& name) override {
    std::lock_guard lock(state_->mutex);
    Close();
    auto& entry = state_->files[Normalized(name)];
    entry.bytes = std::make_shared<std::string>();
    Attach(name, entry);
    writable_ = readable_ = true;
    return true;
  }
  int Read(void* buffer, int count) override {
    std::lock_guard lock(state_->mutex);
    // A negative count must be refused before the clamp below, which needs its lower bound not to
    // exceed its upper one.
    if (!IsOpen() || !readable_ || count < 0 || position_ >= fail_reads_from_) return -1;
    std::int64_t size = static_cast<std::int64_t>(bytes_->size());
    // With 10 bytes, position 8 and count 5 this gives 2; a failing offset of 9 cuts it to 1, and
    // the next read, starting at 9, returns -1. A position past the end gives 0, the end-of-file
    // answer.
    std::int64_t n = std::clamp<std::int64_t>(size - position_, 0, count);
    n = std::min(n, fail_reads_from_ - position_);  // a read stops short of the failing bytes
    if (state_->read_chunk > 0) n = std::min<std::int64_t>(n, state_->read_chunk);
    if (n > 0) std::memcpy(buffer, bytes_->data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    if (bytes_read_) *bytes_read_ += n;
    return static_cast<int>(n);
  }
  int Write(const void* buffer, int count) override {
    std::lock_guard lock(state_->mutex);
    if (!IsOpen() || !writable_ || count < 0) return -1;
    // A write past the end first grows the string, filling the gap with zero bytes: 4 bytes,
    // position 6 and count 2 give 8 bytes, with bytes 4 and 5 zero.
    std::size_t end = static_cast<std::size_t>(position_) + static_cast<std::size_t>(count);
    if (bytes_->size() < end) bytes_->resize(end);
    std::memcpy(bytes_->data() + position_, buffer, static_cast<std::size_t>(count));
    position_ += count;
    return count;
  }
  std::int32_t Seek(std::int32_t offset, int origin) override {
    std::int64_t p = Seek64(offset, origin);
    return p > std::numeric_limits<std::int32_t>::max() ? -1 : static_cast<std::int32_t>(p);
  }
  std::int64_t Seek64(std::int64_t offset, int origin) override {
    if (!IsOpen()) return -1;
    // An origin other than current or end counts from the start.
    std::int64_t base = origin == kSeekCurrent ? position_
                        : origin == kSeekEnd   ? static_cast<std::int64_t>(bytes_->size())
                                               : 0;
    // Tested before adding, because signed overflow is undefined. The base is never negative, so a
    // negative offset cannot overflow. Positions past the end are allowed.
    if (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) return -1;
    if (base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }
  // Can be called repeatedly: the open count drops only while bytes are attached, so the
  // destructor may follow an explicit Close.
  void Close() override {
    std::lock_guard lock(state_->mutex);
    if (bytes_) --state_->open_files;
    bytes_.reset();
    bytes_read_.reset();
    position_ = 0;
    FileName.clear();
    FullName.clear();
  }
  std::int64_t Size() override { return IsOpen() ? static_cast<std::int64_t>(bytes_->size()) : -1; }

 private:
  // The caller holds the lock and has closed the handle first, or the open count would never come
  // back to zero. The failing offset is a copy, so a later FailReadsFrom reaches only handles
  // opened after it.
  void Attach(const std::string& name, TMemoryFileClass::State::Entry& entry) {
    bytes_ = entry.bytes;
    bytes_read_ = entry.bytes_read;
    fail_reads_from_ = entry.fail_reads_from;
    position_ = 0;
    ++state_->open_files;
    FullName = name;
    std::size_t slash = name.find_last_of("/\\");
    FileName = slash == std::string::npos ? name : name.substr(slash + 1);
  }

  std::shared_ptr<TMemoryFileClass::State> state_;
  // Null while the handle is closed; IsOpen relies on this.
  std::shared_ptr<std::string> bytes_;
  std::shared_ptr<std::int64_t> bytes_read_;
  std::int64_t position_ = 0;
  std::int64_t fail_reads_from_ = 0;
  bool readable_ = false;
  bool writable_ = false;
};

}  // namespace

TMemoryFileClass::TMemoryFileClass() : state_(std::make_shared<State>()) {}

// Replaces only the bytes: an existing entry keeps its counters and faults.
void TMemoryFileClass::SetFile(const std::string& name, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  state_->files[Normalized(name)].bytes = std::make_shared<std::string>(std::move(bytes));
}

void TMemoryFileClass::RemoveFile(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  state_->files.erase(Normalized(name));
}

// The pointer is borrowed and lasts only as long as something holds that string; replacing or
// removing the file can free it.
const std::string* TMemoryFileClass::FindFile(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(name));
  return it == state_->files.end() ? nullptr : it->second.bytes.get();
}

void TMemoryFileClass::SetReadChunk(int bytes) {
  std::lock_guard lock(state_->mutex);
  state_->read_chunk = bytes;
}

// Sets the remaining count rather than adding to it. A name without an entry is ignored, so
// SetFile has to come first.
void TMemoryFileClass::FailOpens(const std::string& name, int count) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(name));
  if (it != state_->files.end()) it->second.failing_opens = count;
}

void TMemoryFileClass::FailReadsFrom(const std::string& name, std::int64_t offset) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(name));
  if (it != state_->files.end()) it->second.fail_reads_from = offset;
}

int TMemoryFileClass::OpenCalls(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(name));
  return it == state_->files.end() ? 0 : it->second.open_calls;
}

int TMemoryFileClass::OpenFiles() const {
  std::lock_guard lock(state_->mutex);
  return state_->open_files;
}

std::int64_t TMemoryFileClass::BytesRead(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(name));
  return it == state_->files.end() ? 0 : *it->second.bytes_read;
}

std::unique_ptr<TFileHandle> TMemoryFileClass::NewFile() const {
  return std::make_unique<TMemoryFile>(state_);
}

bool TMemoryFileClass::FileExists(const std::string& name) const {
  return FindFile(name) != nullptr;
}

// The entry is copied before the erase destroys it, which also makes renaming a file to its own
// name work. Counters and faults move with it, and a file already under the new name is replaced.
bool TMemoryFileClass::RenameFile(const std::string& old_name, const std::string& new_name) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->files.find(Normalized(old_name));
  if (it == state_->files.end()) return false;
  State::Entry entry = it->second;
  state_->files.erase(it);
  state_->files[Normalized(new_name)] = entry;
  return true;
}

bool TMemoryFileClass::DeleteFile(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  return state_->files.erase(Normalized(name)) > 0;
}

std::int64_t TMemoryFileClass::FileSizeOf(const std::string& name) const {
  const std::string* bytes = FindFile(name);
  return bytes ? static_cast<std::int64_t>(bytes->size()) : -1;
}

}  // namespace dbf
