// A small reader of the workbooks the program writes, for the tests that read them back:
// the entries of the zip, the cells of a sheet (text or number and the number format).
// Header-only, so only the tests that read workbooks link the zip library.
#pragma once

#include <minizip/unzip.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regional.h"
#include "support/zip_entry.h"

namespace testsupport {

/// The names of the entries of the zip, in the order it holds them.
inline std::vector<std::string> ZipEntries(const std::string& zip) {
  std::vector<std::string> names;
  unzFile file = unzOpen64(zip.c_str());
  if (!file) return names;
  for (int at = unzGoToFirstFile(file); at == UNZ_OK; at = unzGoToNextFile(file)) {
    char name[512];
    if (unzGetCurrentFileInfo64(file, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
      names.emplace_back(name);
  }
  unzClose(file);
  return names;
}

inline std::string Unescape(std::string_view xml) {
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  std::string out;
  for (std::size_t i = 0; i < xml.size();) {
    bool done = false;
    for (auto [entity, text] : kEntities) {
      if (xml.substr(i, entity.size()) == entity) {
        out += text;
        i += entity.size();
        done = true;
        break;
      }
    }
    if (!done) out += xml[i++];
  }
  return out;
}

inline std::string Attribute(std::string_view tag, std::string_view name) {
  std::string key = " " + std::string(name) + "=\"";
  auto at = tag.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  return std::string(tag.substr(at, tag.find('"', at) - at));
}

// One cell as the file holds it: the text (UTF-8) or the number, and its number format.
struct ReadCell {
  bool is_text = false;
  std::string text;
  double number = 0;
  std::string format;
};

struct ReadSheet {
  std::map<std::pair<int, int>, ReadCell> cells;  // (row, column) from 0
  std::string autofilter;
  std::string frozen;  // the top-left cell of the scrolling pane
  const ReadCell* At(int row, int col) const {
    auto it = cells.find({row, col});
    return it == cells.end() ? nullptr : &it->second;
  }
  /// The text of the cell; empty where there is none.
  std::string TextAt(int row, int col) const {
    const ReadCell* cell = At(row, col);
    return cell ? cell->text : std::string();
  }
};

inline std::pair<int, int> CellPosition(const std::string& ref) {
  int col = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  return {std::stoi(ref.substr(i)) - 1, col - 1};
}

// Number formats by style index (the formats this workbook uses are all custom or 0).
inline std::vector<std::string> StyleFormats(const std::string& styles) {
  std::map<std::string, std::string> formats = {{"0", ""}, {"1", "0"}, {"3", "#,##0"}};
  for (std::size_t at = 0; (at = styles.find("<numFmt ", at)) != std::string::npos; ++at) {
    std::string_view tag(styles.data() + at, styles.find('>', at) - at);
    formats[Attribute(tag, "numFmtId")] = Unescape(Attribute(tag, "formatCode"));
  }
  std::vector<std::string> by_style;
  auto xfs = styles.find("<cellXfs");
  for (std::size_t at = xfs; (at = styles.find("<xf ", at)) != std::string::npos; ++at) {
    std::string_view tag(styles.data() + at, styles.find('>', at) - at);
    by_style.push_back(formats[Attribute(tag, "numFmtId")]);
  }
  return by_style;
}

// The table of shared strings (a workbook written in memory keeps its texts there).
inline std::vector<std::string> SharedStrings(const std::string& xml) {
  std::vector<std::string> strings;
  for (std::size_t at = 0; (at = xml.find("<si>", at)) != std::string::npos; ++at) {
    std::size_t end = xml.find("</si>", at);
    std::size_t t = xml.find('>', xml.find("<t", at)) + 1;
    strings.push_back(Unescape(std::string_view(xml).substr(t, xml.find("</t>", t) - t)));
    at = end;
  }
  return strings;
}

inline ReadSheet ReadWorksheet(const std::string& zip, int number) {
  std::string xml = ZipEntry(zip, "xl/worksheets/sheet" + std::to_string(number) + ".xml");
  std::vector<std::string> formats = StyleFormats(ZipEntry(zip, "xl/styles.xml"));
  ReadSheet sheet;
  std::vector<std::string> shared;
  for (std::size_t at = 0; (at = xml.find("<c ", at)) != std::string::npos; ++at) {
    std::size_t tag_end = xml.find('>', at);
    std::string_view tag(xml.data() + at, tag_end - at);
    std::size_t end = xml.find("</c>", at);
    std::string_view body(xml.data() + tag_end + 1, end - tag_end - 1);
    ReadCell cell;
    std::string style = Attribute(tag, "s");
    cell.format = style.empty() ? "" : formats.at(std::stoul(style));
    if (Attribute(tag, "t") == "inlineStr") {
      auto t = body.find("<t");
      t = body.find('>', t) + 1;
      cell.is_text = true;
      cell.text = Unescape(body.substr(t, body.find("</t>") - t));
    } else if (Attribute(tag, "t") == "s") {
      if (shared.empty()) shared = SharedStrings(ZipEntry(zip, "xl/sharedStrings.xml"));
      auto v = body.find("<v>") + 3;
      cell.is_text = true;
      cell.text = shared.at(std::stoul(std::string(body.substr(v, body.find("</v>") - v))));
    } else {
      auto v = body.find("<v>") + 3;
      cell.number =
          platform::ReadDouble(std::string(body.substr(v, body.find("</v>") - v))).value();
    }
    sheet.cells[CellPosition(Attribute(tag, "r"))] = cell;
  }
  auto filter = xml.find("<autoFilter ");
  if (filter != std::string::npos) sheet.autofilter = Attribute(xml.substr(filter), "ref");
  auto pane = xml.find("<pane ");
  if (pane != std::string::npos) sheet.frozen = Attribute(xml.substr(pane), "topLeftCell");
  return sheet;
}

}  // namespace testsupport
