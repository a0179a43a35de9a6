// The placeholder sink: every profile value leaves the computation through it.
#pragma once

#include <functional>
#include <string_view>

namespace indicators {

/// One call per placeholder: the name exactly as the emitting code spells it
/// (case matters to the Word sink), the value text (empty for a missing value)
/// and isText, true for free text that may hold line breaks (texts of the
/// enterprise record, date and period phrases), false for numbers and other
/// values made by the indicator code. Texts are code page 1251. A sink returns
/// nothing and never stops the sequence.
using TPlaceholderSink =
    std::function<void(std::string_view name, std::string_view value, bool isText)>;

}  // namespace indicators
