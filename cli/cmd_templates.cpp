// obzornik [-C DIR] templates: for both templates, the placeholder names a profile emits
// that the template does not hold, and the names it holds more than once.
#include <cstdio>

#include "commands/command_registry.h"
#include "commands/installation.h"
#include "output/batch.h"
#include "output/profile.h"
#include "output/template_check.h"
#include "output/template_store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/messages.h"

namespace {

// The two lists arrive in code page 1251 and the path in the file layer's form, so each is
// converted on its way to the console.
void PrintReport(const char* title, const std::string& path, const output::TemplateReport& r) {
  platform::Print(stdout, "%s: %s\n", title, platform::OsPath(path).c_str());
  // Printed only when both lists are empty, in which case the loops below print nothing.
  if (r.missing.empty() && r.repeated.empty())
    platform::Print(stdout, "  every placeholder stands once\n");
  for (const std::string& name : r.missing)
    platform::Print(stdout, "  missing: %s\n", platform::Cp1251ToUtf8(name).c_str());
  for (const auto& [name, times] : r.repeated)
    platform::Print(stdout, "  %d times (only the first is filled): %s\n", times,
                    platform::Cp1251ToUtf8(name).c_str());
}

// Declared ahead because the two need each other: kInfo holds the function's address, and the
// function passes kInfo to UsageError.
int RunTemplates(const commands::CommandArgs& args, const platform::Machine& machine);

constexpr std::string_view kExamples[] = {"obzornik -C demo templates"};
const commands::CommandInfo kInfo{"templates",
                                  RunTemplates,
                                  "[-C DIR] templates",
                                  "check both templates: the placeholders they lack or hold more "
                                  "than once",
                                  {},
                                  kExamples};

int RunTemplates(const commands::CommandArgs& args, const platform::Machine& machine) {
  // The command has no options of its own, so one argument is enough to refuse the call, before
  // the installation is loaded.
  if (!args.empty()) return commands::UsageError(kInfo, "unexpected argument " + args.front());
  const commands::Installation inst = commands::LoadInstallation(machine);
  // A directory that did not load stops the command with status 1, before the office engine is
  // asked for.
  if (!inst.directory_error.empty()) {
    platform::Print(stderr, "obzornik templates: %s\n",
                    platform::Cp1251ToUtf8(inst.directory_error).c_str());
    return 1;
  }
  const indicators::Settings& settings = inst.settings;
  // Messages raised through ctx go to stderr under the command's name, which leaves stdout to the
  // two reports.
  platform::ConsoleUi ui(&platform::Stream(stderr));
  ui.SetLineForm("obzornik templates: ", nullptr);
  indicators::IndicatorContext ctx(ui, machine);
  output::BatchGuard batch(ctx);  // the office engine goes at the end
  // Declared after the batch, so it is destroyed first, while the batch it was opened from still
  // stands.
  std::optional<output::TemplateStore> templates;
  if (batch.ConnectWord())
    templates = output::OpenTemplates(ctx, batch.Word(), settings, /*warn=*/false);
  // Empty for either of two reasons: Word did not connect, or the templates did not open. Both
  // leave their messages in ctx, and this one branch shows them.
  if (!templates) {
    ui.ShowMessage(indicators::MessageOf(ctx.TakeErrors()));
    return 1;
  }
  // The slot and the flag go together: the industry template is compared with
  // ProfilePlaceholders(true), the science one below with false. A mixed pair would report names
  // of the other profile.
  PrintReport("industry", settings.IndustryTemplate,
              output::CheckTemplate(templates->Captured(output::kIndustrySlot),
                                    output::ProfilePlaceholders(true)));
  PrintReport("science", settings.ScienceTemplate,
              output::CheckTemplate(templates->Captured(output::kScienceSlot),
                                    output::ProfilePlaceholders(false)));
  // Missing or repeated placeholders are findings, not failures: the status is 0 whenever both
  // templates could be checked.
  return 0;
}

const commands::CommandRegistrar kTemplates{kInfo};

}  // namespace
