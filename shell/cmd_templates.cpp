// obzornik [-C DIR] templates: for both templates, the placeholder names a profile emits
// that the template does not hold, and the names it holds more than once.
#include <cstdio>
#include <iostream>

#include "output/clip_words.h"
#include "output/profile.h"
#include "output/template_check.h"
#include "output/word_tools.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "shell/command_registry.h"
#include "shell/core/installation.h"

namespace {

// Names arrive in code page 1251 and are converted for output. The "stands once" line needs both
// lists empty; otherwise each missing name and each repeated one gets its own line.
void PrintReport(const char* title, const std::string& path, const output::TemplateReport& r) {
  std::printf("%s: %s\n", title, platform::OsPath(path).c_str());
  if (r.missing.empty() && r.repeated.empty()) std::printf("  every placeholder stands once\n");
  for (const std::string& name : r.missing)
    std::printf("  missing: %s\n", platform::Cp1251ToUtf8(name).c_str());
  for (const auto& [name, times] : r.repeated)
    std::printf("  %d times (only the first is filled): %s\n", times,
                platform::Cp1251ToUtf8(name).c_str());
}

int RunTemplates(const shell::CommandArgs& args) {
  if (!args.empty()) {
    std::fputs("usage: obzornik [-C DIR] templates\n", stderr);
    return 2;
  }
  const shell::Installation inst = shell::LoadInstallation();
  if (!inst.directory_error.empty()) {
    std::fprintf(stderr, "obzornik templates: %s\n",
                 platform::Cp1251ToUtf8(inst.directory_error).c_str());
    return 1;
  }
  const indicators::Settings& settings = inst.settings;
  // Messages go to stderr, which leaves stdout to the report. Progress stays off by default.
  platform::ConsoleUi ui(&std::cerr);
  if (!output::WordToolsInst.Connect()) {
    // The literal is UTF-8 while ShowMessage takes code page 1251; the console turns it back into
    // UTF-8 when printing.
    ui.ShowMessage(platform::Utf8ToCp1251("Ошибка подключения к MS Word"));
    return 1;
  }
  // The result is kept rather than returned at once, so that a failed opening also reaches the
  // clearing of the slots and QuitWord below.
  bool opened = output::OpenTemplates(settings, ui);
  if (opened) {
    // Each template is checked against its own set of placeholders: true selects the industry set,
    // false the science one. Both reports read the slots, so they have to come before ClearSlots.
    PrintReport("industry", settings.IndustryTemplate,
                output::CheckTemplate(output::ClipWordsInst.GetSlot(output::kIndustrySlot),
                                      output::ProfilePlaceholders(true)));
    PrintReport("science", settings.ScienceTemplate,
                output::CheckTemplate(output::ClipWordsInst.GetSlot(output::kScienceSlot),
                                      output::ProfilePlaceholders(false)));
  }
  output::ClipWordsInst.ClearSlots();
  output::WordToolsInst.QuitWord();
  // The exit code tells whether the templates opened; missing or repeated placeholders still give
  // 0.
  return opened ? 0 : 1;
}

const shell::CommandRegistrar kTemplates{
    "templates", RunTemplates,
    "[-C DIR] templates  the placeholders the templates lack or hold more than once"};

}  // namespace
