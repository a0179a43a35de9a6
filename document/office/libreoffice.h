// Document conversion through LibreOffice (`soffice --headless --convert-to`).
// The program is started with an argument vector, never through a shell, works
// on copies in a private temporary folder with its own profile folder (so it
// never meets the user's running office), and is killed with everything it
// started after a time limit that grows with the document.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace document::office {

/// How long one conversion may take: `base`, plus the larger of `per_mb` for each started
/// megabyte of the document and, for a document of `pages` pages,
/// per_page * pages * (1 + pages / 2000) (LibreOffice takes longer per page the longer
/// the document is).
struct ConversionLimit {
  std::chrono::milliseconds base = std::chrono::seconds(60);
  std::chrono::milliseconds per_mb = std::chrono::seconds(20);
  std::chrono::milliseconds per_page = std::chrono::milliseconds(400);

  ConversionLimit() = default;
  ConversionLimit(std::chrono::milliseconds base_limit, std::chrono::milliseconds per_megabyte)
      : base(base_limit), per_mb(per_megabyte), per_page(0) {}
  /// A fixed limit, whatever the size.
  template <typename Rep, typename Period>
  ConversionLimit(std::chrono::duration<Rep, Period> fixed)  // NOLINT: a plain time converts
      : base(std::chrono::duration_cast<std::chrono::milliseconds>(fixed)),
        per_mb(0),
        per_page(0) {}
  std::chrono::milliseconds For(std::size_t bytes, std::size_t pages = 0) const;
};

/// One soffice installation used for conversions; it keeps one private
/// profile folder for all its conversions (a profile costs a second to make).
class LibreOffice {
 public:
  /// `soffice` is an OS path as FindSoffice returns it.
  explicit LibreOffice(std::string soffice, ConversionLimit limit = {});

  /// Converts the bytes of a document whose file name ends with `input_ext`
  /// (".doc", ".rtf"...) to `target_ext` ("rtf", "doc", "docx", "odt", "pdf")
  /// and returns the converted bytes; `pump` runs while LibreOffice works. Throws
  /// std::runtime_error with the reason when LibreOffice cannot be started, does not
  /// finish in time ("LibreOffice did not finish within 80 s"), ends by a signal
  /// ("LibreOffice ended with signal 11") or with an exit status other than 0, or
  /// writes nothing or something that is not a whole document of the target format.
  /// `pages`: the pages the document has at least (for the time limit; 0: unknown).
  std::string Convert(std::string_view bytes, std::string_view input_ext,
                      std::string_view target_ext, const platform::WaitPump& pump = {},
                      std::size_t pages = 0);

  const std::string& Soffice() const { return soffice_; }
  const ConversionLimit& Limit() const { return limit_; }

 private:
  std::string soffice_;
  ConversionLimit limit_;
  platform::TempFolder folder_;
  int runs_ = 0;
};

/// A file: URL of an absolute OS path, every byte outside the unreserved set percent-encoded
/// ("C:\\x" gives "file:///C:/x" on Windows).
std::string FileUrl(std::string_view os_path);

}  // namespace document::office
