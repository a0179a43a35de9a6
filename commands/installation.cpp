#include "commands/installation.h"

#include <algorithm>
#include <cstdio>

#include "commands/settings_file.h"
#include "directory/directory_tree.h"
#include "document/office/office_engine.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace commands {

using namespace platform::literals;

namespace {

// A click this far right of a node's glyph start lands on its check glyph (leaf and folder).
constexpr int kCheckGlyphDx = 1;

// Segments of a root path as the root's lookup cuts them: one leading ">" and then one leading
// "\" go, and ">" or "\" separate the rest.
std::size_t SegmentCount(std::string_view path) {
  if (!path.empty() && path.front() == '>') path.remove_prefix(1);
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  std::size_t count = 0;
  while (!path.empty()) {
    std::size_t end = path.find_first_of(">\\");
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
    ++count;
  }
  return count;
}

std::size_t DepthOf(const tree::TreeClass& node) {
  std::size_t depth = 0;
  for (const tree::TreeClass* n = &node; n->Parent; n = n->Parent) ++depth;
  return depth;
}

}  // namespace

Installation LoadInstallation(const platform::Machine& machine, std::unique_ptr<tree::TTree> tree) {
  Installation inst;
  const std::string current_dir = platform::CurrentDirectory();
  const std::string settings_file = SettingsFileName(current_dir);
  // Checked before a byte is read: a FIFO would block the read, /dev/zero never end it.
  std::string refused =
      platform::InputFileProblem(settings_file, kMaxSettingsBytes, "файл настроек"_w);
  // One the process may not read would give the defaults as if there were none.
  if (refused.empty() && platform::FileExists(settings_file) &&
      !platform::ReadOsFile(platform::OsPath(settings_file)))
    refused = "не открывается"_w;
  if (!refused.empty()) {
    inst.settings_file = settings_file;
    inst.settings_found = true;
    inst.period = DefaultPeriod(machine.clock);
    inst.tree = std::move(tree);
    // The window shows the bare categories, as it does for every start it cannot load.
    directory::BuildCategorySkeleton(*inst.tree);
    directory::FinishTree(*inst.tree);
    inst.directory_error =
        platform::DisplayPath(settings_file) + " " + refused + ": настройки не прочитаны"_w;
    return inst;
  }
  inst.settings = ReadSettings(settings_file, current_dir);
  inst.settings_file = settings_file;
  inst.settings_found = platform::FileExists(settings_file);
  const platform::IniFile ini = platform::IniFile::Load(settings_file);
  // Empty, cut to nothing, zeroed or another file: every path it should give is then the
  // default one and missing, which alone would not say why.
  constexpr std::string_view kSections[] = {"Other",  "Name",   "AltName", "PathP1", "PathNiokr",
                                            "PathP4", "Path3F", "PathP3",  "AltPath"};
  if (inst.settings_found && std::none_of(std::begin(kSections), std::end(kSections),
                                          [&](std::string_view s) { return ini.HasSection(s); }))
    inst.settings_warnings.push_back(
        platform::DisplayPath(settings_file) +
        ": в файле нет ни одного раздела настроек ([Other], [Name], [PathP1] …), действуют "
        "настройки по умолчанию"_w);
  inst.office_program = ini.ReadString("Other", "Office", "");
  document::office::SetOfficeProgram(inst.office_program);
  inst.name_period = ini.ReadString("Other", "NamePeriod", "0") == "1";
  // BinaryDoc=1: a .doc result in the binary Word format (LibreOffice), else RTF content.
  document::office::SetBinaryDoc(ini.ReadString("Other", "BinaryDoc", "0") == "1");
  document::office::SetOfficeCores(machine.cores);
  inst.period = DefaultPeriod(machine.clock);
  inst.tree = std::move(tree);
  directory::TDirectoryLoad load;
  inst.directory =
      directory::LoadDirectoryTree(*inst.tree, inst.settings.DirectoryTable, true, load);
  inst.directory_opened = load.opened;
  inst.directory_warnings = std::move(load.warnings);
  inst.directory_error = std::move(load.error);
  return inst;
}

std::string NoInstallationMessage(const Installation& inst, StartedFrom from) {
  if (inst.settings_found || inst.directory_opened || !inst.directory_warnings.empty()) return {};
  // The window has no -C: it is started in the folder of an installation.
  const std::string hint = from == StartedFrom::kWindow ? "запустите программу в папке установки"_w
                                                        : "укажите папку установки (-C ПАПКА)"_w;
  return "Нет ни "_w + platform::DisplayPath(inst.settings_file) + ", ни таблицы справочника "_w +
         platform::DisplayPath(inst.settings.DirectoryTable) +
         ".dbf: в этой папке нет установки программы; "_w + hint +
         " или создайте её: obzornik demo ПАПКА"_w;
}

std::string MissingDirectoryMessage(const Installation& inst) {
  // A table that exists but could not be opened says why among the warnings.
  if (inst.directory_opened || !inst.directory_warnings.empty() || !inst.directory_error.empty())
    return {};
  return "Не найдена таблица справочника "_w + platform::DisplayPath(inst.settings.DirectoryTable) +
         ".dbf";
}

bool ReportStart(const Installation& inst, const char* command, const char* missing_suffix) {
  if (std::string none = NoInstallationMessage(inst); !none.empty()) {
    platform::Print(stderr, "obzornik %s: %s\n", command, platform::Cp1251ToUtf8(none).c_str());
    return false;
  }
  for (const std::string& warning : inst.settings_warnings)
    platform::Print(stderr, "obzornik %s: %s\n", command, platform::Cp1251ToUtf8(warning).c_str());
  if (std::string missing = MissingDirectoryMessage(inst); !missing.empty())
    platform::Print(stderr, "obzornik %s: %s\n", command,
                    (platform::Cp1251ToUtf8(missing) + missing_suffix).c_str());
  for (const std::string& warning : inst.directory_warnings)
    platform::Print(stderr, "obzornik %s: %s\n", command, platform::Cp1251ToUtf8(warning).c_str());
  if (inst.directory_error.empty()) return true;
  platform::Print(stderr, "obzornik %s: %s\n", command,
                  platform::Cp1251ToUtf8(inst.directory_error).c_str());
  return false;
}

Installation LoadInstallation(const platform::Machine& machine) {
  return LoadInstallation(
      machine, std::make_unique<tree::TTree>(nullptr, nullptr, nullptr, "%Time% - %Date%"_w,
                                             tree::LabelMode::kExpand, &machine.clock));
}

tree::TreeClass* NodeAtPath(tree::TTree& tree, std::string_view path) {
  if (path.empty()) return nullptr;
  tree::TreeClass* node = tree.FindByPath(path);
  // The lookup stops at a leaf and answers it even when the path goes on.
  if (!node || node == &tree || DepthOf(*node) != SegmentCount(path)) return nullptr;
  return node;
}

void ClickCheckGlyph(tree::TreeClass& node) { node.Click(kCheckGlyphDx, 0); }

tree::TreeClass* BranchLeafOf(tree::TTree& tree, std::string_view code) {
  auto* branch = dynamic_cast<tree::TreeDir*>(NodeAtPath(tree, "Отрасль"_wv));
  if (!branch) return nullptr;
  for (tree::TreeClass* leaf : branch->Items()) {
    const auto* rec = leaf ? static_cast<const directory::TRecPred*>(leaf->Data) : nullptr;
    if (rec && rec->Code == code) return leaf;
  }
  return nullptr;
}

}  // namespace commands
