// Test helpers for the indicator blocks: form tables built in code, a sink that records
// every (name, value, isText) call, and the command context a block test runs in.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "indicators/context.h"
#include "indicators/forms.h"
#include "indicators/lookup.h"
#include "platform/text.h"
#include "platform/ui/messages.h"
#include "support/test_machine.h"
#include "util/table_array.h"

namespace fixtures {

/// The non-breaking space (code page 1251) that groups the thousands of a formatted number.
inline const std::string kNbsp = "\xA0";

/// One row of a form table: enterprise code, row code and the non-zero period cells.
struct FormRow {
  std::string code;
  int row = 0;
  std::vector<std::pair<std::string, double>> cells;  // "M07_1" -> value
};

/// A sealed base table with the columns LoadFormTable gives for the slot
/// (kod_zav text, kod_str integer, then every period cell as a float).
inline indicators::TableRef MakeFormTable(indicators::TStatForm slot,
                                          const std::vector<FormRow>& rows,
                                          int columns_override = 0) {
  const indicators::TFormLayout& layout = indicators::FormLayout[slot];
  const int columns = columns_override > 0 ? columns_override : layout.Columns;
  auto table = std::make_shared<util::TableArray>();
  table->AddColumn("KOD_ZAV", util::vkString);
  table->AddColumn("KOD_STR", util::vkInt64);
  for (int g = 1; g <= layout.Groups; ++g)
    for (int c = 1; c <= columns; ++c)
      table->AddColumn(indicators::PeriodCellName(layout.Letter, g, c), util::vkFloat);
  for (const FormRow& row : rows) {
    table->AddRow(0);
    table->MarkRow(false, -1);
    table->SetValue(util::Variant(1), util::Variant(row.code));
    table->SetValue(util::Variant(2), util::Variant(row.row));
    for (const auto& [name, value] : row.cells)
      table->SetValue(util::Variant(name), util::Variant(value));
  }
  table->Seal();
  return table;
}

/// One recorded sink call.
struct Emitted {
  std::string name;
  std::string value;
  bool isText = false;
  friend bool operator==(const Emitted&, const Emitted&) = default;
};

/// gtest prints the names and values as UTF-8.
inline void PrintTo(const Emitted& e, std::ostream* os) {
  *os << "{" << platform::Cp1251ToUtf8(e.name) << " = \"" << platform::Cp1251ToUtf8(e.value) << "\""
      << (e.isText ? " text" : "") << "}";
}

/// A sink that appends every call to a list.
class RecordingSink {
 public:
  indicators::TPlaceholderSink Sink() {
    return [this](std::string_view name, std::string_view value, bool isText) {
      calls.push_back({std::string(name), std::string(value), isText});
    };
  }
  /// The value of the first call with this name, or nullptr.
  const Emitted* Find(std::string_view name) const {
    for (const Emitted& e : calls)
      if (e.name == name) return &e;
    return nullptr;
  }
  std::vector<Emitted> calls;
};

/// The value of the first call with this name, or "<absent>".
inline std::string ValueOf(const std::vector<Emitted>& calls, std::string_view name) {
  for (const Emitted& e : calls)
    if (e.name == name) return e.value;
  return "<absent>";
}

/// A block test's command: a console UI, the command's context, the fill context the
/// blocks run in, whose sink records every call, and the report year 2008 of the tables
/// built in code.
class BlockRig {
 public:
  BlockRig() : command(ui, testsupport::TestMachine()), ctx(command.Command, sink.Sink()) {
    command.Window.CBYear = "2008";
  }
  BlockRig(const BlockRig&) = delete;
  BlockRig& operator=(const BlockRig&) = delete;

  /// Sets the month index and "Отчёт на текущую дату", then starts the command.
  void Begin(int cbm, bool cb2 = false) {
    command.Window.CBM = cbm;
    command.Window.CB2 = cb2;
    command.BeginCommand();
  }
  /// Makes `rows` the slot's table and returns enterprise `code`'s view of it.
  indicators::FormView Load(indicators::TStatForm slot, const std::vector<FormRow>& rows,
                            std::string_view code, std::uint8_t default_column = 1) {
    command.Command.FormTables[slot] = MakeFormTable(slot, rows);
    return indicators::EnterpriseView(ctx, slot, code, default_column);
  }
  std::string ValueOf(std::string_view name) const { return fixtures::ValueOf(sink.calls, name); }

  platform::ConsoleUi ui;
  indicators::IndicatorContext command;
  RecordingSink sink;
  indicators::ProfileContext ctx;
};

}  // namespace fixtures
