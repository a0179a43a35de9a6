// Loading the six located form tables.
#include <memory>
#include <string>

#include "dbf/form_table.h"
#include "dbf/table_check.h"
#include "indicators/forms.h"
#include "platform/text.h"
#include "util/table_array.h"

namespace indicators {

using namespace platform::literals;

bool LoadFormTables(IndicatorContext& ctx, const FormLoadScope& scope) {
  FreeFormTables(ctx);
  dbf::RecordFilter enterprises{"KOD_ZAV", {scope.codes.begin(), scope.codes.end()}};
  const dbf::RecordFilter* only = scope.codes.empty() ? nullptr : &enterprises;
  for (const TStatForm slot : kAllStatForms) {
    const std::string& file = ctx.FormFiles[slot];
    if (slot == sfP4) {
      dbf::TDBF_Fields fields;
      dbf::ReadFieldDefs(file, fields);
      ctx.P4ShortLayout = fields.Count < 128;
    }
    // A damaged table is read all the same; the user learns what is wrong with it.
    for (const std::string& warning : dbf::TableWarnings(file)) ctx.Ui().Warn(warning);
    const TFormLayout& layout = FormLayout[slot];
    const std::string fields = scope.all_cells
                                   ? BuildFieldList(layout.Groups, layout.Columns, layout.Letter)
                                   : ReadFieldList(ctx, slot);
    std::unique_ptr<util::TableArray> table = dbf::LoadFormTable(file, fields, false, true, only);
    if (!table) {
      // A table that cannot be read would make every value of its form read 0 and the
      // output look complete: stop the command instead.
      FreeFormTables(ctx);
      ctx.Ui().ShowMessage("Неудалось открыть "_w + file + ".dbf");
      return false;
    }
    ctx.FormTables[slot] = std::move(table);
  }
  return true;
}

}  // namespace indicators
