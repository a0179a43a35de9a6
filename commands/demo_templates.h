// The two Word templates of the demo installation, as RTF documents holding every
// placeholder of an industrial and of a research profile.
#pragma once

#include <string>

namespace commands {

/// The industrial template ("Бланк обзорника (промышленность)").
std::string IndustryTemplateRtf();
/// The research template ("Бланк обзорника (наука)").
std::string ScienceTemplateRtf();

}  // namespace commands
