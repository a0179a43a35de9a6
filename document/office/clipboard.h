// The in-process clipboard. It behaves like the desktop clipboard for the
// office engine's copy and paste (output::ClipWords): formats are registered by
// name, setting data means emptying the clipboard and then handing it one memory
// block per format, and the clipboard owns every block it was handed. No other
// program writes to it.
//
// Usage (putting text on it):
//   auto block = document::office::AllocClipBlock(text.size() + 1);
//   std::copy(text.begin(), text.end(), block->data());
//   if (document::office::Clipboard::Open()) {
//     document::office::Clipboard::Empty();
//     document::office::Clipboard::SetData(format, block);
//     document::office::Clipboard::Close();
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace document::office {

/// A movable, zero-initialised, shareable memory block. Null is a failed allocation.
using ClipBlock = std::shared_ptr<std::vector<char>>;

/// A block of `size` zero bytes; null when the size cannot be allocated.
ClipBlock AllocClipBlock(std::size_t size);
/// A block holding `text` and a zero byte after it; null when it cannot be allocated.
ClipBlock TextClipBlock(std::string_view text);

/// The bytes of a block up to its first zero byte, read in place.
std::string_view BlockText(const std::vector<char>& block);

/// The plain-text format, present without registration.
inline constexpr unsigned kClipFormatText = 1;

/// The number of the format registered under `name` (names compare ignoring
/// case; the same name always gets the same number). Registered formats are
/// numbered from 0xC000 upwards; 0 means the registration failed (empty name,
/// or the range is exhausted).
unsigned RegisterClipboardFormat(std::string_view name);

/// The name a registered format was registered under; empty for unknown numbers.
std::string ClipboardFormatName(unsigned format);

/// The process-wide clipboard. Every operation is safe to call from any thread.
class Clipboard {
 public:
  /// Opens the clipboard for this caller; false when it is already open.
  static bool Open();
  /// Closes it; false when it was not open.
  static bool Close();
  /// Drops every format; false unless the clipboard is open.
  static bool Empty();
  /// Hands `block` over as the data of `format` (replacing any block of that
  /// format); false unless the clipboard is open, or for format 0 or a null block.
  static bool SetData(unsigned format, ClipBlock block);
  /// The block of `format`, or null when the clipboard does not hold that format.
  static ClipBlock GetData(unsigned format);
  static bool IsFormatAvailable(unsigned format);
  /// The formats held, in the order they were set.
  static std::vector<unsigned> Formats();
  /// Changes since start-up: grows by one at every Empty and SetData.
  static std::uint64_t SequenceNumber();

  // Conveniences over the calls above for zero-terminated texts.

  /// Opens, empties, sets each (format, text) pair as a zero-terminated block,
  /// closes. False when the clipboard is open elsewhere or a block cannot be allocated.
  static bool SetTexts(const std::vector<std::pair<unsigned, std::string>>& texts);
  /// The bytes of `format` up to the first zero byte; nullopt when absent.
  static std::optional<std::string> GetText(unsigned format);
};

}  // namespace document::office
