// The check users of template tools ask for most: which placeholder names a profile
// emits that a template does not hold (they can never be filled), and which names it
// holds more than once (only the first is filled).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace output {

/// Every name a profile of the kind can emit, fall-back names included, without repeats,
/// in emission order (code page 1251).
std::vector<std::string> ProfilePlaceholders(bool industrial);

struct TemplateReport {
  std::vector<std::string> missing;                   // never filled
  std::vector<std::pair<std::string, int>> repeated;  // name and how often it stands
};

/// What makes a template's bytes unusable, in words for the message that names the
/// template: "is empty", "is not RTF" (nor a Word or OpenDocument file the converter
/// reads), "is cut short: N groups are not closed", "closes a group it never opened";
/// empty when nothing is wrong.
std::string TemplateBytesProblem(std::string_view bytes);

/// The largest template file read: far beyond any template with pictures.
inline constexpr std::int64_t kMaxTemplateBytes = std::int64_t{256} << 20;

/// The message refusing the template file at `path` (code page 1251) before a batch:
/// "the template PATH is empty", "… is not a regular file" (a FIFO, a device), "… is N bytes,
/// more than any template can be" and so on; empty when the file is fine or cannot be read
/// (opening it then fails with its own message). Nothing is read of a file refused for what
/// it is or its size.
std::string TemplateFileProblem(const std::string& path);

/// Checks a template's RTF (as the store holds it) against the names. An occurrence that
/// is part of a longer name of the list counts for the longer name only. A name that
/// carries no figure (indicators::P1UnfilledNames, always 0,0) and the research profile's
/// note of missing data (indicators::kNiokrNoDataPlaceholder) are never missing: a template
/// may leave them out; held twice, they are reported as any other.
TemplateReport CheckTemplate(std::string_view rtf, const std::vector<std::string>& names);

}  // namespace output
