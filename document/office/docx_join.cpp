#include "document/office/docx_join.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef OBZ_HAVE_MINIZIP
#include <minizip/unzip.h>
#include <minizip/zip.h>
#endif

#include "platform/files.h"

namespace document::office {

namespace {

constexpr std::string_view kBodyOpen = "<w:body>";
constexpr std::string_view kBodyClose = "</w:body>";
constexpr std::string_view kPageBreakRun = "<w:r><w:br w:type=\"page\"/></w:r>";

// Where the content of <w:body> begins and where its closing section properties begin.
struct BodySpan {
  std::size_t content = 0;  // just after <w:body>
  std::size_t sect_pr = 0;  // the closing <w:sectPr>, or </w:body> when there is none
  std::size_t close = 0;    // </w:body>
};

std::optional<BodySpan> FindBody(std::string_view xml) {
  const std::size_t open = xml.find(kBodyOpen);
  const std::size_t close = xml.rfind(kBodyClose);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  BodySpan span;
  span.content = open + kBodyOpen.size();
  span.close = close;
  span.sect_pr = close;
  // The body's own section properties are its last child; those of paragraphs lie inside
  // a paragraph, before its end.
  const std::size_t sect = xml.rfind("<w:sectPr", close);
  if (sect != std::string_view::npos && sect >= span.content &&
      xml.substr(sect, close - sect).find("</w:p>") == std::string_view::npos)
    span.sect_pr = sect;
  return span;
}

}  // namespace

std::string DocxClosingSection(const std::string& document_xml) {
  const std::optional<BodySpan> span = FindBody(document_xml);
  if (!span) return {};
  return document_xml.substr(span->sect_pr, span->close - span->sect_pr);
}

std::string DocxBodyForJoin(const std::string& document_xml, PartEnd end) {
  const std::optional<BodySpan> span = FindBody(document_xml);
  if (!span) throw JoinImpossible("a part has no document body");
  if (end == PartEnd::kLastPart)
    return document_xml.substr(span->content, span->close - span->content);
  std::string body = document_xml.substr(span->content, span->sect_pr - span->content);
  const std::string section = document_xml.substr(span->sect_pr, span->close - span->sect_pr);
  constexpr std::string_view kParagraphEnd = "</w:p>";
  const bool ends_in_paragraph = body.ends_with(kParagraphEnd);
  if (end == PartEnd::kPageBreak || section.empty()) {
    if (ends_in_paragraph)
      body.insert(body.size() - kParagraphEnd.size(), kPageBreakRun);
    else
      body += "<w:p>" + std::string(kPageBreakRun) + "</w:p>";
    return body;
  }
  if (!ends_in_paragraph) return body + "<w:p><w:pPr>" + section + "</w:pPr></w:p>";
  // The last paragraph: "<w:p>" or "<w:p " (not "<w:pPr").
  const std::size_t plain = body.rfind("<w:p>");
  const std::size_t with_attributes = body.rfind("<w:p ");
  const std::size_t start =
      plain == std::string::npos
          ? with_attributes
          : (with_attributes == std::string::npos ? plain : std::max(plain, with_attributes));
  const std::size_t open_end = start == std::string::npos ? start : body.find('>', start);
  if (open_end == std::string::npos) throw JoinImpossible("a part's last paragraph is malformed");
  const std::size_t properties_end = body.find("</w:pPr>", open_end);
  if (body.compare(open_end + 1, 7, "<w:pPr>") == 0 && properties_end != std::string::npos)
    body.insert(properties_end, section);
  else
    body.insert(open_end + 1, "<w:pPr>" + section + "</w:pPr>");
  return body;
}

#ifndef OBZ_HAVE_MINIZIP

bool DocxJoinAvailable() { return false; }

std::string JoinDocxParts(const std::vector<std::string>&) {
  throw JoinImpossible("this build cannot write zip packages");
}

std::string JoinOdtParts(const std::vector<std::string>&) {
  throw JoinImpossible("this build cannot write zip packages");
}

#else

namespace {

using Entries = std::vector<std::pair<std::string, std::string> >;  // name, bytes, in order

// minizip opens a package by its UTF-8 OS path through platform::OpenFile, which takes any
// name on Windows too (the narrow fopen there takes only names of the ANSI code page); the
// rest are minizip's own functions on the C runtime's FILE.
voidpf ZCALLBACK OpenPackageFile(voidpf, const void* filename, int mode) {
  const char* fopen_mode = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
    fopen_mode = "rb";
  else if (mode & ZLIB_FILEFUNC_MODE_EXISTING)
    fopen_mode = "r+b";
  else if (mode & ZLIB_FILEFUNC_MODE_CREATE)
    fopen_mode = "wb";
  if (!filename || !fopen_mode) return nullptr;
  return platform::OpenFile(platform::FsPath(static_cast<const char*>(filename)), fopen_mode);
}

zlib_filefunc64_def* PackageFiles() {
  static zlib_filefunc64_def files = [] {
    zlib_filefunc64_def made{};
    fill_fopen64_filefunc(&made);
    made.zopen64_file = OpenPackageFile;
    return made;
  }();
  return &files;
}

// Removes a file the join made (a UTF-8 OS path), if it is there.
void RemovePackage(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(platform::FsPath(path), ignored);
}

Entries ReadZip(const std::string& path) {
  unzFile zip = unzOpen2_64(path.c_str(), PackageFiles());
  if (!zip) throw std::runtime_error("не удалось открыть преобразованную часть " + path);
  Entries entries;
  bool ok = true;
  for (int at = unzGoToFirstFile(zip); ok && at == UNZ_OK; at = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK) {
      ok = false;
      break;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.uncompressed_size));
    char buffer[1 << 16];
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    if (got < 0 || unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    entries.emplace_back(name, std::move(bytes));
  }
  unzClose(zip);
  if (!ok) throw std::runtime_error("не удалось прочитать преобразованную часть " + path);
  return entries;
}

const std::string* Find(const Entries& entries, std::string_view name) {
  for (const auto& [entry, bytes] : entries)
    if (entry == name) return &bytes;
  return nullptr;
}

class ZipWriter {
 public:
  explicit ZipWriter(const std::string& path)
      : zip_(zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, PackageFiles())) {
    if (!zip_) throw std::runtime_error("не удалось создать " + path);
  }
  ~ZipWriter() {
    if (zip_) zipClose(zip_, nullptr);
  }
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  /// `stored`: without compression (the mimetype of an OpenDocument package).
  void Begin(const std::string& name, bool stored = false) {
    // A fixed valid date (1 January 1980, the first a zip entry can hold): the same parts give
    // the same bytes. The stored mimetype has no zip64 extra field, so its text stands at
    // offset 38, where readers of OpenDocument packages look for it.
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    Check(zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION,
                                stored ? 0 : 1));
  }
  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const auto n = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
      Check(zipWriteInFileInZip(zip_, bytes.data(), n));
      bytes.remove_prefix(n);
    }
  }
  void End() { Check(zipCloseFileInZip(zip_)); }
  void Entry(const std::string& name, std::string_view bytes, bool stored = false) {
    Begin(name, stored);
    Write(bytes);
    End();
  }
  void Close() {
    const int result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    Check(result);
  }

 private:
  static void Check(int result) {
    if (result != ZIP_OK) throw std::runtime_error("не удалось записать собранный документ");
  }
  zipFile zip_;
};

// One <Relationship .../> of a .rels part.
struct Relationship {
  std::string id, type, target, element;
};

std::string AttributeOf(std::string_view element, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t end = element.find('"', start);
  return end == std::string_view::npos ? std::string()
                                       : std::string(element.substr(start, end - start));
}

std::vector<Relationship> ParseRelationships(std::string_view rels) {
  std::vector<Relationship> found;
  for (std::size_t at = rels.find("<Relationship "); at != std::string_view::npos;
       at = rels.find("<Relationship ", at + 1)) {
    const std::size_t end = rels.find('>', at);
    if (end == std::string_view::npos) break;
    std::string_view element = rels.substr(at, end + 1 - at);
    found.push_back({AttributeOf(element, "Id"), AttributeOf(element, "Type"),
                     AttributeOf(element, "Target"), std::string(element)});
  }
  return found;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string ReplaceAttributeValue(std::string text, std::string_view attribute,
                                  std::string_view from, std::string_view to) {
  const std::string key = std::string(attribute) + "=\"" + std::string(from) + "\"";
  return ReplaceAll(std::move(text), key, std::string(attribute) + "=\"" + std::string(to) + "\"");
}

// Adds `offset` to the numbers of the attribute after `prefix` (such as `<wp:docPr id="`),
// so the drawings and bookmarks of a part keep ids of their own in the joined body.
std::string OffsetNumbers(const std::string& text, std::string_view prefix, std::int64_t offset) {
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, from)) {
    std::size_t digits = at + prefix.size();
    std::size_t end = digits;
    std::int64_t value = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - digits < 12)
      value = value * 10 + (text[end++] - '0');
    out.append(text, from, digits - from);
    if (end > digits && end < text.size() && text[end] == '"')
      out += std::to_string(value + offset);
    else
      out.append(text, digits, end - digits);
    from = end;
  }
  out.append(text, from, std::string::npos);
  return out;
}

bool EndsWithType(const std::string& type, std::string_view tail) {
  return type.size() > tail.size() && type.ends_with(tail) &&
         type[type.size() - tail.size() - 1] == '/';
}

// What the joined document takes from a part besides its body: the first part's own, and of
// the others only their pictures and links (renamed); any other part of theirs must equal the
// first part's.
bool CarriedByFirstPart(std::string_view name) {
  return name == "[Content_Types].xml" || name == "_rels/.rels" || name.starts_with("docProps/") ||
         name == "word/document.xml" || name == "word/_rels/document.xml.rels" ||
         name == "word/styles.xml" || name == "word/fontTable.xml" || name == "word/settings.xml" ||
         name.starts_with("word/media/");
}

std::string ExtensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// The <Default Extension="ext" .../> element of a content-types part for `ext`; empty when
// it has none.
std::string DefaultTypeOf(std::string_view content_types, std::string_view ext) {
  const std::string key = "<Default Extension=\"" + std::string(ext) + "\"";
  const std::size_t at = content_types.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t end = content_types.find('>', at);
  return end == std::string_view::npos ? std::string()
                                       : std::string(content_types.substr(at, end + 1 - at));
}

// How a part ends: a page break when its pages are laid out as those of the first part.
PartEnd EndOf(const std::string& first_document, const std::string& document, bool last) {
  if (last) return PartEnd::kLastPart;
  return DocxClosingSection(document) == DocxClosingSection(first_document)
             ? PartEnd::kPageBreak
             : PartEnd::kSectionBreak;
}

// A later part: its body ready for the joined document, and the pictures and links it brings.
struct JoinedPart {
  std::string body;
  std::string relationships;                  // the <Relationship/> elements to add
  Entries media;                              // new name, bytes
  std::vector<std::string> content_defaults;  // <Default/> elements the media need
};

JoinedPart PrepareLaterPart(const Entries& first, const Entries& part, std::size_t index,
                            bool last) {
  for (const auto& [name, bytes] : part) {
    if (CarriedByFirstPart(name)) continue;
    const std::string* same = Find(first, name);
    if (!same || *same != bytes)
      throw JoinImpossible("a part holds its own " + name + ", which the join cannot merge");
  }
  const std::string* document = Find(part, "word/document.xml");
  if (!document) throw JoinImpossible("a part has no word/document.xml");
  const std::string* first_document = Find(first, "word/document.xml");
  const std::size_t head = document->find(kBodyOpen);
  if (head == std::string::npos ||
      first_document->compare(0, first_document->find(kBodyOpen), *document, 0, head) != 0)
    throw JoinImpossible("the parts' documents do not start alike");

  JoinedPart joined;
  joined.body = DocxBodyForJoin(*document, EndOf(*first_document, *document, last));
  const std::string tag = "j" + std::to_string(index + 1) + "_";
  const std::string* rels = Find(part, "word/_rels/document.xml.rels");
  const std::string* types = Find(part, "[Content_Types].xml");
  const std::string* first_types = Find(first, "[Content_Types].xml");
  for (const Relationship& rel : rels ? ParseRelationships(*rels) : std::vector<Relationship>{}) {
    const bool image = EndsWithType(rel.type, "image");
    const bool link = EndsWithType(rel.type, "hyperlink");
    if (!image && !link) {
      // Styles, fonts, settings and the like are the first part's; the body must not
      // refer to anything else of its own.
      if (joined.body.find("\"" + rel.id + "\"") != std::string::npos)
        throw JoinImpossible("a part refers to its own " + rel.type);
      continue;
    }
    const std::string id = tag + rel.id;
    std::string element = ReplaceAttributeValue(rel.element, " Id", rel.id, id);
    if (image) {
      const std::string source = "word/" + rel.target;
      const std::string* bytes = Find(part, source);
      if (!bytes) throw JoinImpossible("a part lacks its picture " + source);
      const std::size_t slash = rel.target.rfind('/');
      const std::string target =
          rel.target.substr(0, slash + 1) + tag + rel.target.substr(slash + 1);
      element = ReplaceAttributeValue(element, " Target", rel.target, target);
      joined.media.emplace_back("word/" + target, *bytes);
      const std::string ext = ExtensionOf(target);
      if (first_types && DefaultTypeOf(*first_types, ext).empty() && types) {
        std::string type = DefaultTypeOf(*types, ext);
        if (type.empty()) throw JoinImpossible("a part's picture has no content type");
        joined.content_defaults.push_back(std::move(type));
      }
    }
    joined.relationships += element;
    for (std::string_view attribute : {"r:id", "r:embed", "r:link", "r:pict"})
      joined.body = ReplaceAttributeValue(std::move(joined.body), attribute, rel.id, id);
  }
  // Drawings and bookmarks keep ids of their own.
  const std::int64_t offset = static_cast<std::int64_t>(index) * 1'000'000;
  for (std::string_view prefix :
       {"<wp:docPr id=\"", "<w:bookmarkStart w:id=\"", "<w:bookmarkEnd w:id=\""})
    joined.body = OffsetNumbers(joined.body, prefix, offset);
  return joined;
}

std::string InsertBefore(std::string text, std::string_view marker, std::string_view what) {
  const std::size_t at = text.rfind(marker);
  if (at == std::string::npos) throw JoinImpossible("a package part is malformed");
  text.insert(at, what);
  return text;
}

}  // namespace

bool DocxJoinAvailable() { return true; }

std::string JoinDocxParts(const std::vector<std::string>& parts) {
  if (parts.empty()) throw JoinImpossible("no parts to join");
  const Entries first = ReadZip(parts.front());
  const std::string* first_document = Find(first, "word/document.xml");
  if (!first_document) throw JoinImpossible("a part has no word/document.xml");
  const std::optional<BodySpan> span = FindBody(*first_document);
  if (!span) throw JoinImpossible("a part has no document body");

  // The joined package is written into the folder of the first part and read back.
  const std::string joined_path = parts.front() + ".joined.docx";
  std::string relationships, content_defaults;
  Entries media;
  {
    ZipWriter out(joined_path);
    out.Begin("word/document.xml");
    out.Write(std::string_view(*first_document).substr(0, span->content));
    out.Write(DocxBodyForJoin(*first_document,
                              EndOf(*first_document, *first_document, parts.size() == 1)));
    for (std::size_t k = 1; k < parts.size(); ++k) {
      JoinedPart part = PrepareLaterPart(first, ReadZip(parts[k]), k, k + 1 == parts.size());
      out.Write(part.body);
      relationships += part.relationships;
      for (auto& entry : part.media) media.push_back(std::move(entry));
      for (const std::string& type : part.content_defaults)
        if (content_defaults.find(type) == std::string::npos) content_defaults += type;
    }
    out.Write(std::string_view(*first_document).substr(span->close));
    out.End();
    for (const auto& [name, bytes] : first) {
      if (name == "word/document.xml") continue;
      if (name == "word/_rels/document.xml.rels" && !relationships.empty())
        out.Entry(name, InsertBefore(bytes, "</Relationships>", relationships));
      else if (name == "[Content_Types].xml" && !content_defaults.empty())
        out.Entry(name, InsertBefore(bytes, "</Types>", content_defaults));
      else
        out.Entry(name, bytes);
    }
    for (const auto& [name, bytes] : media) out.Entry(name, bytes);
    out.Close();
  }
  std::optional<std::string> bytes = platform::ReadOsFile(joined_path);
  RemovePackage(joined_path);
  if (!bytes) throw std::runtime_error("не удалось прочитать собранный документ");
  return std::move(*bytes);
}

// ---- OpenDocument text ----

namespace {

constexpr std::string_view kAutomaticOpen = "<office:automatic-styles>";
constexpr std::string_view kAutomaticClose = "</office:automatic-styles>";
constexpr std::string_view kTextClose = "</office:text>";
constexpr std::string_view kDeclsClose = "</text:sequence-decls>";

// The pieces of a part's content.xml.
struct OdtContent {
  std::string_view head;       // up to and including <office:automatic-styles>
  std::string_view automatic;  // the automatic styles
  std::string_view middle;     // </office:automatic-styles> up to the body's first content
  std::string_view body;       // the content of <office:text>
  std::string_view tail;       // </office:text> and what follows
};

OdtContent SplitContent(std::string_view xml) {
  const std::size_t a = xml.find(kAutomaticOpen);
  const std::size_t b = xml.find(kAutomaticClose);
  const std::size_t text = xml.find("<office:text", b == std::string_view::npos ? 0 : b);
  const std::size_t end = xml.rfind(kTextClose);
  if (a == std::string_view::npos || b == std::string_view::npos || b < a ||
      text == std::string_view::npos || end == std::string_view::npos || end < text)
    throw JoinImpossible("a part's content.xml has no automatic styles or no text body");
  std::size_t start = xml.find('>', text) + 1;
  if (const std::size_t decls = xml.find(kDeclsClose, start);
      decls != std::string_view::npos && decls < end)
    start = decls + kDeclsClose.size();
  OdtContent c;
  c.head = xml.substr(0, a + kAutomaticOpen.size());
  c.automatic = xml.substr(a + kAutomaticOpen.size(), b - a - kAutomaticOpen.size());
  c.middle = xml.substr(b, start - b);
  c.body = xml.substr(start, end - start);
  c.tail = xml.substr(end);
  return c;
}

// The style:name values of the automatic styles.
std::set<std::string, std::less<> > AutomaticNames(std::string_view automatic) {
  std::set<std::string, std::less<> > names;
  constexpr std::string_view kName = " style:name=\"";
  for (std::size_t at = automatic.find(kName); at != std::string_view::npos;
       at = automatic.find(kName, at + 1)) {
    const std::size_t start = at + kName.size();
    const std::size_t end = automatic.find('"', start);
    if (end == std::string_view::npos) break;
    names.emplace(automatic.substr(start, end - start));
  }
  return names;
}

// Every attribute "…name" whose value is one of `names` gets `suffix` added: the automatic
// styles of a later part and what refers to them (text:style-name, table:style-name,
// style:parent-style-name, table:name of a table named like its style…).
std::string RenameStyles(std::string_view xml, const std::set<std::string, std::less<> >& names,
                         std::string_view suffix) {
  std::string out;
  out.reserve(xml.size() + xml.size() / 16);
  constexpr std::string_view kKey = "name=\"";
  std::size_t from = 0;
  for (std::size_t at = xml.find(kKey); at != std::string_view::npos; at = xml.find(kKey, from)) {
    const std::size_t start = at + kKey.size();
    const std::size_t end = xml.find('"', start);
    if (end == std::string_view::npos) break;
    out.append(xml.substr(from, end - from));
    // Only attributes of a prefixed name ("text:style-name", "style:name").
    const std::size_t space = xml.rfind(' ', at);
    const bool attribute = space != std::string_view::npos &&
                           xml.substr(space, at - space).find(':') != std::string_view::npos;
    if (attribute && names.contains(xml.substr(start, end - start))) out.append(suffix);
    from = end;
  }
  out.append(xml.substr(from));
  return out;
}

// The value of attribute `name` of the first element of `xml`; empty when it has none.
std::string FirstElementAttribute(std::string_view xml, std::string_view name) {
  const std::size_t end = xml.find('>');
  if (end == std::string_view::npos) return {};
  return AttributeOf(xml.substr(0, end + 1), name);
}

// The automatic style that makes the first element of a later part start a new page: a copy
// of its own style with a page break before, or a child of its common style.
struct BreakStyle {
  std::string definition;
  std::string body;  // the part's body with its first element in the new style
};

BreakStyle PageBreakStyle(std::string body, std::string_view renamed_automatic,
                          std::string_view name) {
  std::size_t first = body.find('<');
  while (first != std::string::npos &&
         std::string_view(body).substr(first).starts_with("<text:soft-page-break"))
    first = body.find('<', first + 1);
  if (first == std::string::npos) throw JoinImpossible("a part's body is empty");
  const std::string_view element(body.data() + first, body.size() - first);
  const bool table = element.starts_with("<table:table ");
  if (!table && !element.starts_with("<text:p") && !element.starts_with("<text:h"))
    throw JoinImpossible("a part starts with neither a paragraph nor a table");
  const std::string attribute = table ? "table:style-name" : "text:style-name";
  const std::string style = FirstElementAttribute(element, attribute);
  const std::string family = table ? "table" : "paragraph";
  const std::string properties = table ? "style:table-properties" : "style:paragraph-properties";
  BreakStyle made;
  const std::string key = "<style:style style:name=\"" + style + "\"";
  const std::size_t own = style.empty() ? std::string_view::npos : renamed_automatic.find(key);
  if (own != std::string_view::npos) {
    const std::size_t end = renamed_automatic.find("</style:style>", own);
    const std::size_t self_closed = renamed_automatic.find("/>", own);
    const std::size_t open_end = renamed_automatic.find('>', own);
    if (end == std::string_view::npos || open_end == self_closed + 1)
      throw JoinImpossible("a part's first style is malformed");
    std::string copy(renamed_automatic.substr(own, end + 14 - own));
    copy.replace(0, key.size(), "<style:style style:name=\"" + std::string(name) + "\"");
    const std::size_t props = copy.find("<" + properties);
    if (props == std::string::npos)
      copy.insert(copy.find('>') + 1, "<" + properties + " fo:break-before=\"page\"/>");
    else if (copy.find("fo:break-before=", props) == std::string::npos)
      copy.insert(props + 1 + properties.size(), " fo:break-before=\"page\"");
    made.definition = std::move(copy);
  } else {
    made.definition =
        "<style:style style:name=\"" + std::string(name) + "\" style:family=\"" + family + "\"" +
        (style.empty() ? std::string() : " style:parent-style-name=\"" + style + "\"") + "><" +
        properties + " fo:break-before=\"page\"/></style:style>";
  }
  // The first element now in the new style.
  const std::size_t open_end = body.find('>', first);
  std::string open = body.substr(first, open_end - first);
  const std::string old_attribute = " " + attribute + "=\"" + style + "\"";
  const std::size_t at = style.empty() ? std::string::npos : open.find(old_attribute);
  const std::string new_attribute = " " + attribute + "=\"" + std::string(name) + "\"";
  if (at != std::string::npos)
    open.replace(at, old_attribute.size(), new_attribute);
  else
    open.insert(open.find_first_of(" />", 1), new_attribute);
  body.replace(first, open_end - first, open);
  made.body = std::move(body);
  return made;
}

// What a later part holds besides its content that the join carries: the first part's own
// settings, and of the others only their pictures and the common styles the first lacks.
bool OdtCarriedByFirstPart(std::string_view name) {
  return name == "mimetype" || name == "content.xml" || name == "styles.xml" ||
         name == "meta.xml" || name == "settings.xml" || name == "manifest.rdf" ||
         name == "META-INF/manifest.xml" || name.starts_with("Thumbnails/") ||
         name.starts_with("Configurations2/") || name.starts_with("Pictures/");
}

// The section of an XML text from `open` to its `close`, both included; empty when missing.
std::string_view Section(std::string_view xml, std::string_view open, std::string_view close) {
  const std::size_t a = xml.find(open);
  const std::size_t b = a == std::string_view::npos ? a : xml.find(close, a);
  if (b == std::string_view::npos) return {};
  return xml.substr(a, b + close.size() - a);
}

// The end of the element that starts at `at` (just past its closing tag).
std::size_t ElementEnd(std::string_view xml, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < xml.size();) {
    const std::size_t lt = xml.find('<', i);
    if (lt == std::string_view::npos) break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string_view::npos) break;
    if (xml[lt + 1] == '/')
      --depth;
    else if (xml[gt - 1] != '/' && xml[lt + 1] != '?' && xml[lt + 1] != '!')
      ++depth;
    i = gt + 1;
    if (depth == 0) return i;
  }
  return std::string_view::npos;
}

// The children of <office:styles> by their style:name (those without one are left out).
std::map<std::string, std::string_view, std::less<> > CommonStyles(std::string_view styles_xml) {
  std::map<std::string, std::string_view, std::less<> > found;
  const std::string_view section = Section(styles_xml, "<office:styles>", "</office:styles>");
  if (section.empty()) return found;
  std::size_t at = section.find('<', 1);
  while (at != std::string_view::npos && !section.substr(at).starts_with("</office:styles>")) {
    const std::size_t end = ElementEnd(section, at);
    if (end == std::string_view::npos) break;
    const std::string_view element = section.substr(at, end - at);
    const std::size_t open_end = element.find('>');
    const std::string name = AttributeOf(element.substr(0, open_end + 1), "style:name");
    if (!name.empty()) found.emplace(name, element);
    at = section.find('<', end);
  }
  return found;
}

// What of a part's styles.xml must agree with the first part's: the page layouts and master
// pages its paragraphs refer to by name.
std::string PageStyles(std::string_view styles_xml) {
  return std::string(
             Section(styles_xml, "<office:automatic-styles>", "</office:automatic-styles>")) +
         std::string(Section(styles_xml, "<office:master-styles>", "</office:master-styles>"));
}

// The <manifest:file-entry .../> of `path` in a manifest; empty when it has none.
std::string ManifestEntry(std::string_view manifest, std::string_view path) {
  const std::string key = "manifest:full-path=\"" + std::string(path) + "\"";
  const std::size_t at = manifest.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = manifest.rfind('<', at);
  const std::size_t end = manifest.find('>', at);
  return std::string(manifest.substr(start, end + 1 - start));
}

}  // namespace

std::string JoinOdtParts(const std::vector<std::string>& parts) {
  if (parts.empty()) throw JoinImpossible("no parts to join");
  const Entries first = ReadZip(parts.front());
  const std::string* first_xml = Find(first, "content.xml");
  if (!first_xml) throw JoinImpossible("a part has no content.xml");
  const OdtContent first_content = SplitContent(*first_xml);

  // The automatic styles of the later parts, renamed, with the page break of their start;
  // their pictures and manifest entries.
  std::string automatic(first_content.automatic);
  std::vector<std::set<std::string, std::less<> > > names(parts.size());
  std::vector<std::string> break_names(parts.size());
  Entries pictures;
  std::string manifest_entries;
  const std::string* first_styles = Find(first, "styles.xml");
  if (!first_styles) throw JoinImpossible("a part has no styles.xml");
  const auto first_common = CommonStyles(*first_styles);
  std::string added_styles;  // common styles of later parts that the first part lacks
  std::set<std::string, std::less<> > added_names;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const Entries part = ReadZip(parts[k]);
    const std::string* styles = Find(part, "styles.xml");
    if (!styles || PageStyles(*styles) != PageStyles(*first_styles))
      throw JoinImpossible("a part's pages are laid out otherwise (its styles.xml)");
    for (const auto& [name, element] : CommonStyles(*styles))
      if (!first_common.contains(name) && added_names.insert(name).second) added_styles += element;
    for (const auto& [name, bytes] : part) {
      if (name.starts_with("Pictures/") && !name.ends_with("/")) {
        if (const std::string* same = Find(first, name); same && *same == bytes) continue;
        if (Find(pictures, name)) continue;
        pictures.emplace_back(name, bytes);
        if (const std::string* manifest = Find(part, "META-INF/manifest.xml"))
          manifest_entries += ManifestEntry(*manifest, name);
        continue;
      }
      if (OdtCarriedByFirstPart(name)) continue;
      const std::string* same = Find(first, name);
      if (!same || *same != bytes)
        throw JoinImpossible("a part holds its own " + name + ", which the join cannot merge");
    }
    const std::string* xml = Find(part, "content.xml");
    if (!xml) throw JoinImpossible("a part has no content.xml");
    const OdtContent content = SplitContent(*xml);
    if (content.head != first_content.head)
      throw JoinImpossible("the parts' contents do not start alike");
    names[k] = AutomaticNames(content.automatic);
    const std::string suffix = "_j" + std::to_string(k + 1);
    const std::string renamed = RenameStyles(content.automatic, names[k], suffix);
    break_names[k] = "JoinBreak" + std::to_string(k + 1);
    if (names[k].contains(break_names[k]))
      throw JoinImpossible("a part already holds a style named " + break_names[k]);
    const BreakStyle made = PageBreakStyle(
        RenameStyles(content.body.substr(0, 4096), names[k], suffix), renamed, break_names[k]);
    automatic += renamed;
    automatic += made.definition;
  }

  const std::string joined_path = parts.front() + ".joined.odt";
  {
    ZipWriter out(joined_path);
    out.Entry("mimetype",
              Find(first, "mimetype") ? *Find(first, "mimetype")
                                      : "application/vnd.oasis.opendocument.text",
              true);
    out.Begin("content.xml");
    out.Write(first_content.head);
    out.Write(automatic);
    out.Write(first_content.middle);
    out.Write(first_content.body);
    for (std::size_t k = 1; k < parts.size(); ++k) {
      const Entries part = ReadZip(parts[k]);
      const OdtContent content = SplitContent(*Find(part, "content.xml"));
      const std::string suffix = "_j" + std::to_string(k + 1);
      std::string body = RenameStyles(content.body, names[k], suffix);
      out.Write(PageBreakStyle(std::move(body), {}, break_names[k]).body);
    }
    out.Write(first_content.tail);
    out.End();
    for (const auto& [name, bytes] : first) {
      if (name == "mimetype" || name == "content.xml" || name.starts_with("Thumbnails/")) continue;
      if (name == "META-INF/manifest.xml" && !manifest_entries.empty())
        out.Entry(name, InsertBefore(bytes, "</manifest:manifest>", manifest_entries));
      else if (name == "styles.xml" && !added_styles.empty())
        out.Entry(name, InsertBefore(bytes, "</office:styles>", added_styles));
      else
        out.Entry(name, bytes);
    }
    for (const auto& [name, bytes] : pictures) out.Entry(name, bytes);
    out.Close();
  }
  std::optional<std::string> bytes = platform::ReadOsFile(joined_path);
  RemovePackage(joined_path);
  if (!bytes) throw std::runtime_error("не удалось прочитать собранный документ");
  return std::move(*bytes);
}

#endif

}  // namespace document::office
