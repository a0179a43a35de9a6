/*
 * Keeps a clipboard in process memory: a list of format and block pairs, a table of registered
 * format names, an open flag and a change counter, all in one state behind one mutex. A writer
 * calls Open, Empty, SetData for each format and then Close, which SetTexts does in one go.
 * Reading does not need the clipboard to be open. Each call takes the lock by itself, so between
 * the steps of a write it is the open flag, not the mutex, that turns a second Open away.
 */
#include "document/office/clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "platform/files.h"

namespace document::office {

namespace {

constexpr unsigned kFirstRegisteredFormat = 0xC000;
constexpr unsigned kLastRegisteredFormat = 0xFFFF;

struct ClipboardState {
  std::mutex mutex;
  std::vector<std::string> format_names;  // index i is format 0xC000 + i
  std::vector<std::pair<unsigned, ClipBlock>> blocks;
  bool open = false;
  std::uint64_t sequence = 0;
};

// The mutex is not recursive, so a function holding it must not call another that locks; SetTexts
// and GetText therefore take no lock themselves.
ClipboardState& State() {
  static ClipboardState state;
  return state;
}

}  // namespace

ClipBlock AllocClipBlock(std::size_t size) {
  try {
    return std::make_shared<std::vector<char>>(size, '\0');
  } catch (const std::bad_alloc&) {
    // Both a lack of memory and a size beyond what a vector can hold come back as null, which
    // SetData refuses.
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

ClipBlock TextClipBlock(std::string_view text) {
  try {
    auto block = std::make_shared<std::vector<char>>();
    block->reserve(text.size() + 1);
    block->assign(text.begin(), text.end());
    // The closing zero is part of the block, so "AB" takes 3 bytes. Zeros inside the text are
    // stored too, but BlockText stops at the first one.
    block->push_back('\0');
    return block;
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

unsigned RegisterClipboardFormat(std::string_view name) {
  if (name.empty()) return 0;
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // A name already known, compared ignoring case, gets its old number back, so numbers stay stable
  // and are never reused.
  for (std::size_t i = 0; i < s.format_names.size(); ++i)
    if (platform::SameText1251(s.format_names[i], name))
      return kFirstRegisteredFormat + static_cast<unsigned>(i);
  // The next number would be 0xC000 plus the count: with 16383 names it is 0xFFFF and still fits,
  // with 16384 it is 0x10000 and 0 is returned.
  if (kFirstRegisteredFormat + s.format_names.size() > kLastRegisteredFormat) return 0;
  s.format_names.emplace_back(name);
  return kFirstRegisteredFormat + static_cast<unsigned>(s.format_names.size() - 1);
}

std::string ClipboardFormatName(unsigned format) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The first test must come first, since the unsigned subtraction would wrap for smaller numbers.
  // Format 0xC001 gives index 1.
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= s.format_names.size())
    return {};
  return s.format_names[format - kFirstRegisteredFormat];
}

bool Clipboard::Open() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.open) return false;
  s.open = true;
  return true;
}

bool Clipboard::Close() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open) return false;
  s.open = false;
  return true;
}

bool Clipboard::Empty() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open) return false;
  s.blocks.clear();
  ++s.sequence;
  return true;
}

bool Clipboard::SetData(unsigned format, ClipBlock block) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || format == 0 || !block) return false;
  auto it = std::find_if(s.blocks.begin(), s.blocks.end(),
                         [format](const auto& entry) { return entry.first == format; });
  if (it != s.blocks.end())
    it->second = std::move(block);
  else
    s.blocks.emplace_back(format, std::move(block));
  // Empty and each successful SetData count separately: SetTexts with two accepted texts raises
  // the number by 3.
  ++s.sequence;
  return true;
}

ClipBlock Clipboard::GetData(unsigned format) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  for (const auto& [held, block] : s.blocks)
    if (held == format) return block;
  return nullptr;
}

bool Clipboard::IsFormatAvailable(unsigned format) { return GetData(format) != nullptr; }

std::vector<unsigned> Clipboard::Formats() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<unsigned> formats;
  for (const auto& entry : s.blocks) formats.push_back(entry.first);
  return formats;
}

std::uint64_t Clipboard::SequenceNumber() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.sequence;
}

bool Clipboard::SetTexts(const std::vector<std::pair<unsigned, std::string>>& texts) {
  std::vector<std::pair<unsigned, ClipBlock>> blocks;
  for (const auto& [format, text] : texts) {
    ClipBlock block = TextClipBlock(text);
    // Blocks are all made before the clipboard is opened, so a failed allocation leaves the
    // earlier contents in place.
    if (!block) return false;
    blocks.emplace_back(format, std::move(block));
  }
  if (!Open()) return false;
  Empty();
  bool all_set = true;
  // SetData stands left of && so that it still runs after an earlier format was refused; the other
  // way round, one failure would skip the rest.
  for (auto& [format, block] : blocks) all_set = SetData(format, std::move(block)) && all_set;
  Close();
  return all_set;
}

std::optional<std::string> Clipboard::GetText(unsigned format) {
  ClipBlock block = GetData(format);
  if (!block) return std::nullopt;
  // The local block keeps the bytes alive while they are copied, even if another thread empties
  // the clipboard meanwhile.
  return std::string(BlockText(*block));
}

// The view points into the block and is valid only while the block lives unchanged. Bytes A, B, 0,
// 0 give "AB"; without a zero the whole block is the text.
std::string_view BlockText(const std::vector<char>& block) {
  const void* zero = std::memchr(block.data(), '\0', block.size());
  return {block.data(),
          zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - block.data())
               : block.size()};
}

}  // namespace document::office
