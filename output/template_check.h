// The check users of template tools ask for most: which placeholder names a profile
// emits that a template does not hold (they can never be filled), and which names it
// holds more than once (only the first is filled).
#pragma once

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

/// Checks a template's RTF (as the store holds it) against the names. An occurrence that
/// is part of a longer name of the list counts for the longer name only.
TemplateReport CheckTemplate(std::string_view rtf, const std::vector<std::string>& names);

}  // namespace output
