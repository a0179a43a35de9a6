/*
 * Offers printf-style and C++ stream output, both ending in WriteUtf8. Print writes at once, while
 * text sent to Stream waits in a Utf8Buffer for a line end or a flush, so flush the stream before
 * a Print that must follow an unfinished line.
 */
#include "platform/console.h"

#include <cstdarg>
#include <streambuf>

namespace platform {

namespace {

// Collects what the stream gets and hands it to WriteUtf8 at line ends and flushes.
class Utf8Buffer : public std::streambuf {
 public:
  explicit Utf8Buffer(std::FILE* stream) : stream_(stream) {}

 protected:
  // The buffer has no put area, so single characters arrive here one by one.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_ += traits_type::to_char_type(c);
    if (pending_.back() == '\n') Flush();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos) Flush();
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    WriteUtf8(stream_, pending_);
    pending_.clear();
  }

  std::FILE* stream_;
  std::string pending_;
};

}  // namespace

void Print(std::FILE* stream, const char* format, ...) {
  char small[512];
  std::va_list args;
  va_start(args, format);
  // The first formatting pass uses up args, so the second needs its own copy.
  std::va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    WriteUtf8(stream, std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  // n excludes the terminator: a 512-character text does not fit in small, gets 513 bytes here and
  // loses the extra one below. A formatting error leaves the text empty.
  std::string text(n < 0 ? 0 : static_cast<std::size_t>(n) + 1, '\0');
  if (n >= 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  if (!text.empty()) text.pop_back();
  WriteUtf8(stream, text);
}

std::ostream& Stream(std::FILE* stream) {
  static Utf8Buffer out_buffer(stdout);
  static Utf8Buffer err_buffer(stderr);
  static std::ostream out(&out_buffer);
  static std::ostream err(&err_buffer);
  return stream == stderr ? err : out;
}

}  // namespace platform
