#include "document/office/office_engine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "document/office/clipboard.h"
#include "document/office/docx_join.h"
#include "document/office/libreoffice.h"
#include "document/office/pdf_parts.h"
#include "document/rtf/merge.h"
#include "document/rtf/normalize.h"
#include "document/rtf/plain_text.h"
#include "document/rtf/writer.h"
#include "platform/files.h"
#include "platform/progress.h"
#include "platform/text.h"

namespace document::office {

namespace fs = std::filesystem;
using namespace platform::literals;

namespace {

// ---- process-wide settings of the engine ----

struct EngineConfig {
  std::mutex mutex;
  std::string office_program;
  bool binary_doc = false;
  unsigned cores = 1;
  ConversionLimit limit;
  OfficeViewHook view_hook;
  OfficeStatusHook status_hook;
  platform::WaitPump wait_hook;
};

EngineConfig& Config() {
  static EngineConfig config;
  return config;
}

OfficeViewHook ViewHook() {
  std::lock_guard lock(Config().mutex);
  return Config().view_hook;
}

platform::WaitPump WaitHook() {
  std::lock_guard lock(Config().mutex);
  return Config().wait_hook;
}

void ReportStatus(std::string_view status) {
  OfficeStatusHook hook;
  {
    std::lock_guard lock(Config().mutex);
    hook = Config().status_hook;
  }
  if (hook) hook(status);
}

// Word's page break constant for insertBreak, and its RTF format for SaveAs.
constexpr std::int64_t kWdPageBreak = 7;
constexpr std::int64_t kWdFormatRtf = 6;
constexpr double kMinZoom = 10;
constexpr double kMaxZoom = 500;

std::string ReadFileBytes(std::string_view path1251) {
  fs::path os_path = platform::FsPath(platform::OsPath(path1251));
  std::error_code ec;
  if (!fs::is_regular_file(os_path, ec))
    throw AutomationError("файл не найден: " + platform::Cp1251ToUtf8(path1251));
  std::ifstream in(os_path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof())
    throw AutomationError("не удалось прочитать файл " + platform::Cp1251ToUtf8(path1251));
  return bytes.str();
}

// Writes through a temporary file of the same folder and a rename, so that a failed
// save never leaves half a document under the requested name nor spoils the old one.
void SaveBytes(std::string_view path1251, std::string_view bytes) {
  platform::WriteOutcome written = platform::ReplaceFile(path1251, bytes);
  // The caller names the file it saves; the reason is the system's, in code page 1251.
  if (!written) throw AutomationError(platform::Cp1251ToUtf8(written.error));
}

// A plain text as a minimal RTF document (a paste of text without RTF).
std::string TextAsRtf(std::string_view text1251) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}";
  std::size_t start = 0;
  while (start <= text1251.size()) {
    std::size_t end = text1251.find_first_of("\r\n", start);
    std::string_view line =
        text1251.substr(start, end == std::string_view::npos ? end : end - start);
    rtf += "\\pard\\plain ";
    rtf += rtf::EscapeText(line);
    rtf += "\\par ";
    if (end == std::string_view::npos) break;
    start = end + (text1251.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  rtf += "}";
  return rtf;
}

std::string ConversionStatus(std::string_view to) {
  return "Преобразование документа программой LibreOffice ("_w + std::string(to) + ")..."_w;
}

// Converts through LibreOffice with the progress shown on the status hook: the seconds
// passed and the time limit, every ten seconds. `pages`: the pages of the document at
// least (they lengthen the time limit).
std::string ConvertWith(LibreOffice* lo, std::string_view bytes, std::string_view from_ext,
                        std::string_view to, std::size_t pages = 0) {
  if (!lo)
    throw AutomationError("для этого преобразования нужен LibreOffice (soffice), он не найден");
  const std::string status = ConversionStatus(to);
  ReportStatus(status);
  const auto start = std::chrono::steady_clock::now();
  const auto limit =
      std::chrono::duration_cast<std::chrono::seconds>(lo->Limit().For(bytes.size(), pages));
  std::int64_t shown = 0;
  const platform::WaitPump hook = WaitHook();
  const platform::WaitPump pump = [&] {
    if (hook) hook();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (seconds < shown + 10) return;
    shown = seconds - seconds % 10;
    ReportStatus(status + " "_w + std::to_string(shown) + " с из не более "_w +
                 std::to_string(limit.count()) + " с"_w);
  };
  try {
    std::string result = lo->Convert(bytes, from_ext, to, pump, pages);
    ReportStatus({});
    return result;
  } catch (const std::exception& e) {
    ReportStatus({});
    throw AutomationError(e.what());
  }
}

// A document of several pastes to PDF (joined by qpdf), .docx or .odt in parts side by side;
// the status says how many parts are done. JoinImpossible when the parts of a .docx or .odt
// cannot be joined: the caller converts the document whole.
std::string ConvertInParts(const rtf::MergedDocument& doc, const LibreOffice& lo,
                           std::string_view to, const std::string& qpdf = {}) {
  ReportStatus(ConversionStatus(to));
  std::string caption = "Преобразование в "_w;
  for (char c : to) caption += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  caption += ":";
  platform::ProgressClock clock;
  std::optional<std::size_t> shown;
  const PdfPartsProgress progress = [&](std::size_t done, std::size_t parts) {
    const std::optional<double> left = clock.SecondsLeft(done, parts);
    if (shown == done && (done == parts || !clock.Due(done, parts, 1.0))) return;
    shown = done;
    ReportStatus(platform::ProgressText(caption, done, parts, "частей"_w, left));
  };
  PdfPartsPlan plan;
  plan.cores = OfficeCores();
  try {
    std::string bytes =
        to == "pdf"
            ? ConvertToPdfInParts(doc, lo.Soffice(), qpdf, lo.Limit(), plan, WaitHook(), progress)
            : ConvertToTextDocumentInParts(doc, lo.Soffice(), std::string(to), lo.Limit(), plan,
                                           WaitHook(), progress);
    ReportStatus({});
    return bytes;
  } catch (const JoinImpossible&) {
    ReportStatus({});
    throw;
  } catch (const std::exception& e) {
    ReportStatus({});
    throw AutomationError(e.what());
  }
}

// Writes the document as RTF under `path1251` piece by piece: the body is never held whole.
// A long document whose scratch file can become the saved file is not copied at all.
void SaveRtfPieces(std::string_view path1251, rtf::MergedDocument& doc) {
  if (doc.SaveScratchAs([path1251](platform::ScratchFile& file) {
        return platform::ReplaceFileWithScratch(path1251, file);
      }))
    return;
  platform::WriteOutcome written =
      platform::ReplaceFileFromPieces(path1251, [&doc](const platform::FileSinks& sinks) {
        return doc.WriteRtf(sinks.bytes, sinks.scratch)
                   ? std::string()
                   : "не удалось прочитать документ из временного файла"_w;
      });
  // The caller names the file it saves; the reason is the system's, in code page 1251.
  if (!written) throw AutomationError(platform::Cp1251ToUtf8(written.error));
}

// Writes an RTF document under `name` in the format its extension names; `office` gives
// the converter (null when there is none), asked only when the format needs one.
void WriteDocument(const std::string& rtf, const std::string& name,
                   const std::function<LibreOffice*()>& office) {
  if (name.empty()) throw AutomationError("A file name is required");
  const std::string ext = platform::ExtensionOf(name);
  if (ext == ".txt") {
    SaveBytes(name, platform::Cp1251ToUtf8(rtf::PlainText(rtf, rtf::LineEnds::kTrimmed)));
  } else if (!DocumentFormatNeedsOffice(ext) || (ext == ".doc" && !BinaryDoc())) {
    // ".rtf", RTF as the default format for other names, and a .doc holds RTF, which Word
    // and LibreOffice open as a .doc, unless the binary Word format is asked for.
    SaveBytes(name, rtf);
  } else if (LibreOffice* lo = office()) {
    SaveBytes(name, ConvertWith(lo, rtf, ".rtf", ext.substr(1)));
  } else if (ext == ".doc") {
    SaveBytes(name, rtf);  // Word opens RTF content under a .doc name
  } else {
    throw AutomationError("для сохранения в " + ext + " нужен LibreOffice (soffice), он не найден");
  }
}

// ---- the engine's state, shared by all its objects ----

struct Doc {
  rtf::MergedDocument document;
  rtf::MergedDocument& content() { return document; }
  std::string path;  // code page 1251; empty for a new document
  bool whole_story = false;
};
using DocRef = std::shared_ptr<Doc>;

struct Engine {
  std::vector<DocRef> documents;  // the last one is the active document
  bool display_alerts = true;
  bool visible = false;
  bool quit = false;
  double zoom = 100;
  std::unique_ptr<LibreOffice> office;
  bool office_searched = false;

  void CheckAlive() const {
    if (quit) throw AutomationError("The object invoked has disconnected from its clients");
  }

  DocRef Active() const {
    CheckAlive();
    if (documents.empty())
      throw AutomationError("This command is not available because no document is open");
    return documents.back();
  }

  void Activate(const DocRef& doc) {
    auto it = std::find(documents.begin(), documents.end(), doc);
    if (it != documents.end()) documents.erase(it);
    documents.push_back(doc);
  }

  void Close(const DocRef& doc) {
    auto it = std::find(documents.begin(), documents.end(), doc);
    if (it == documents.end()) throw AutomationError("The document has been closed");
    documents.erase(it);
  }

  LibreOffice* Office() {
    if (!office_searched) {
      office_searched = true;
      std::string configured;
      ConversionLimit limit;
      {
        std::lock_guard lock(Config().mutex);
        configured = Config().office_program;
        limit = Config().limit;
      }
      if (auto soffice = platform::FindSoffice(configured))
        office = std::make_unique<LibreOffice>(*soffice, limit);
    }
    return office.get();
  }

  std::string Convert(std::string_view bytes, std::string_view from_ext, std::string_view to) {
    return ConvertWith(Office(), bytes, from_ext, to);
  }

  void NotifyView() const {
    if (documents.empty()) return;
    if (OfficeViewHook hook = ViewHook())
      hook(OfficeView{documents.back()->content(), zoom, visible});
  }
};
using EngineRef = std::shared_ptr<Engine>;

// The objects below each hold the engine; every member first checks that the
// application has not quit.

class EngineObject : public AutoDispatch {
 protected:
  explicit EngineObject(EngineRef engine) : engine_(std::move(engine)) {}

  void Checked(std::string_view name, Method method) {
    AddMethod(name, [engine = engine_, method = std::move(method)](const AutoArgs& args) {
      engine->CheckAlive();
      return method(args);
    });
  }
  void CheckedProperty(std::string_view name, Getter getter, Setter setter = nullptr) {
    Getter checked_getter = [engine = engine_, getter = std::move(getter)] {
      engine->CheckAlive();
      return getter();
    };
    Setter checked_setter;
    if (setter)
      checked_setter = [engine = engine_, setter = std::move(setter)](const AutoValue& v) {
        engine->CheckAlive();
        setter(v);
      };
    AddProperty(name, std::move(checked_getter), std::move(checked_setter));
  }

  EngineRef engine_;
};

const AutoValue& Arg(const AutoArgs& args, std::size_t i) {
  static const AutoValue kMissing;
  return i < args.size() ? args[i] : kMissing;
}

class DocumentObject : public EngineObject {
 public:
  DocumentObject(EngineRef engine, DocRef doc) : EngineObject(std::move(engine)), doc_(doc) {
    Checked("Close", [this](const AutoArgs& a) { return Close(a); });
    Checked("SaveAs", [this](const AutoArgs& a) { return SaveAs(Arg(a, 0).ToText(), Arg(a, 1)); });
    Checked("Activate", [this](const AutoArgs&) {
      engine_->Activate(doc_);
      return AutoValue();
    });
    CheckedProperty("FullName", [this] { return AutoValue(doc_->path); });
  }

 private:
  AutoValue Close(const AutoArgs& args) {
    const AutoValue& save = Arg(args, 0);
    if (!save.IsEmpty() && save.ToBool()) {
      if (doc_->path.empty()) throw AutomationError("The document has no file name to save under");
      SaveAs(doc_->path, AutoValue());
    }
    engine_->Close(doc_);
    return {};
  }

  // SaveAs(name [, format]): the format by the extension, or RTF whatever the
  // extension when `format` is Word's RTF format (6).
  AutoValue SaveAs(const std::string& name, const AutoValue& format) {
    if (name.empty()) throw AutomationError("A file name is required");
    const bool as_rtf = !format.IsEmpty() && format.ToInt() == kWdFormatRtf;
    if (!format.IsEmpty() && !as_rtf)
      throw AutomationError("Only the RTF format (6) can be named for SaveAs");
    if (as_rtf)
      SaveRtfPieces(name, doc_->content());
    else
      Save(name);
    doc_->path = name;
    return {};
  }

  // As WriteDocument, with what only the document's own form allows: RTF written from it
  // piece by piece, a .pdf of several pastes converted in parts (when qpdf is there), and
  // the conversion's time limit by the pastes (a page each at least).
  void Save(const std::string& name) {
    rtf::MergedDocument& doc = doc_->content();
    const std::string ext = platform::ExtensionOf(name);
    if (ext == ".txt" && !doc.paste_starts().empty() && doc.paste_starts().front() == 0) {
      SaveTextInParts(name, doc);
      return;
    }
    if (ext != ".txt" && (!DocumentFormatNeedsOffice(ext) || (ext == ".doc" && !BinaryDoc()))) {
      SaveRtfPieces(name, doc);
      return;
    }
    LibreOffice* lo = ext == ".txt" ? nullptr : engine_->Office();
    const std::vector<std::uint64_t>& pastes = doc.paste_starts();
    const bool in_parts = lo && pastes.size() >= 2 && pastes.front() == 0;
    if (in_parts && ext == ".pdf") {
      if (std::optional<std::string> qpdf = platform::FindProgram("qpdf")) {
        SaveBytes(name, ConvertInParts(doc, *lo, "pdf", *qpdf));
        return;
      }
    }
    if (in_parts && (ext == ".docx" || ext == ".odt") && DocxJoinAvailable()) {
      try {
        SaveBytes(name, ConvertInParts(doc, *lo, ext.substr(1)));
        return;
      } catch (const JoinImpossible&) {
        // converted whole below
      }
    }
    if (lo) {
      SaveBytes(name, ConvertWith(lo, doc.ToRtf(), ".rtf", ext.substr(1), pastes.size()));
      return;
    }
    WriteDocument(doc.ToRtf(), name, [] { return nullptr; });
  }

  // The text of a document of pastes, read a few pastes at a time: a long batch's text
  // never needs the whole document as RTF, nor its parse, in memory.
  static void SaveTextInParts(const std::string& name, const rtf::MergedDocument& doc) {
    constexpr std::size_t kPastesPerPart = 32;
    const std::size_t pastes = doc.paste_starts().size();
    platform::WriteOutcome written =
        platform::ReplaceFileFromPieces(name, [&](const platform::FileSinks& sinks) {
          rtf::PlainTextWriter text(rtf::LineEnds::kTrimmed);
          for (std::size_t first = 0; first < pastes; first += kPastesPerPart) {
            const std::size_t last = std::min(pastes, first + kPastesPerPart);
            if (!sinks.bytes(platform::Cp1251ToUtf8(text.Add(doc.PastesRtf(first, last)))))
              return std::string();
          }
          sinks.bytes(platform::Cp1251ToUtf8(text.Finish()));
          return std::string();
        });
    // The caller names the file it saves; the reason is the system's, in code page 1251.
    if (!written) throw AutomationError(platform::Cp1251ToUtf8(written.error));
  }

  DocRef doc_;
};

class DocumentsObject : public EngineObject {
 public:
  explicit DocumentsObject(EngineRef engine) : EngineObject(std::move(engine)) {
    Checked("Open", [this](const AutoArgs& a) { return Open(Arg(a, 0).ToText()); });
    Checked("Add", [this](const AutoArgs&) { return Add(std::make_shared<Doc>()); });
    CheckedProperty("Count", [this] {
      return AutoValue(static_cast<std::int64_t>(engine_->documents.size()));
    });
  }

 private:
  AutoValue Open(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    auto doc = std::make_shared<Doc>();
    if (rtf::LooksLikeRtf(bytes)) {
      doc->content() = rtf::MergedDocument(bytes);
    } else {
      std::string ext = platform::ExtensionOf(path);
      doc->content() =
          rtf::MergedDocument(engine_->Convert(bytes, ext.empty() ? ".bin" : ext, "rtf"));
    }
    doc->path = path;
    return Add(std::move(doc));
  }

  AutoValue Add(DocRef doc) {
    engine_->documents.push_back(doc);
    return AutoValue(AutoRef(std::make_shared<DocumentObject>(engine_, std::move(doc))));
  }
};

class SelectionObject : public EngineObject {
 public:
  explicit SelectionObject(EngineRef engine) : EngineObject(std::move(engine)) {
    Checked("WholeStory", [this](const AutoArgs&) {
      engine_->Active()->whole_story = true;
      return AutoValue();
    });
    Checked("Copy", [this](const AutoArgs&) { return Copy(); });
    Checked("Paste", [this](const AutoArgs&) { return Paste(); });
    Checked("insertBreak", [this](const AutoArgs& a) { return InsertBreak(a); });
  }

 private:
  static unsigned RtfFormat() { return RegisterClipboardFormat(kRtfClipboardFormatName); }

  AutoValue Copy() {
    DocRef doc = engine_->Active();
    if (!doc->whole_story)
      throw AutomationError("This command is not available because no text is selected");
    std::string rtf = doc->content().ToRtf();
    std::string text = rtf::PlainText(rtf);
    if (!Clipboard::SetTexts({{RtfFormat(), std::move(rtf)}, {kClipFormatText, std::move(text)}}))
      throw AutomationError("The clipboard cannot be opened");
    return {};
  }

  AutoValue Paste() {
    DocRef doc = engine_->Active();
    // The clipboard's RTF is pasted from its block in place; plain text becomes RTF first.
    const ClipBlock held = Clipboard::GetData(RtfFormat());
    const std::vector<rtf::RepeatedText> repeated =
        held ? ReadRepeatedText(
                   Clipboard::GetData(RegisterClipboardFormat(kRepeatedTextClipboardFormatName)))
             : std::vector<rtf::RepeatedText>();
    std::string converted;
    if (!held) {
      auto text = Clipboard::GetText(kClipFormatText);
      if (!text) throw AutomationError("The clipboard holds nothing that can be pasted");
      converted = TextAsRtf(*text);
    }
    if (doc->whole_story) {  // a selection of everything is replaced
      doc->content() = rtf::MergedDocument();
      doc->whole_story = false;
    }
    doc->content().Paste(held ? BlockText(*held) : std::string_view(converted), repeated);
    engine_->NotifyView();
    return {};
  }

  AutoValue InsertBreak(const AutoArgs& args) {
    DocRef doc = engine_->Active();
    const AutoValue& type = Arg(args, 0);
    if (!type.IsEmpty() && type.ToInt() != kWdPageBreak)
      throw AutomationError("Only the page break (7) is supported by insertBreak");
    if (doc->whole_story) {
      doc->content() = rtf::MergedDocument();
      doc->whole_story = false;
    }
    doc->content().AppendPageBreak();
    engine_->NotifyView();
    return {};
  }
};

class ZoomObject : public EngineObject {
 public:
  explicit ZoomObject(EngineRef engine) : EngineObject(std::move(engine)) {
    CheckedProperty(
        "Percentage", [this] { return AutoValue(engine_->zoom); },
        [this](const AutoValue& v) {
          double percent = v.ToDouble();
          if (!(percent >= kMinZoom && percent <= kMaxZoom))
            throw AutomationError("The zoom percentage must be between 10 and 500");
          engine_->zoom = percent;
          engine_->NotifyView();
        });
  }
};

// ActiveWindow, ActivePane and View: each only leads to the next object.
class ChainObject : public EngineObject {
 public:
  ChainObject(EngineRef engine, std::string_view member, std::function<AutoRef()> next)
      : EngineObject(std::move(engine)) {
    CheckedProperty(member, [next = std::move(next)] { return AutoValue(next()); });
  }
};

class Application : public EngineObject {
 public:
  Application() : EngineObject(std::make_shared<Engine>()) {
    CheckedProperty("Documents", [this] { return Object<DocumentsObject>(); });
    CheckedProperty("Selection", [this] {
      engine_->Active();  // no selection without a document
      return Object<SelectionObject>();
    });
    CheckedProperty("ActiveDocument", [this] {
      return AutoValue(AutoRef(std::make_shared<DocumentObject>(engine_, engine_->Active())));
    });
    CheckedProperty("ActiveWindow", [this] {
      engine_->Active();
      EngineRef engine = engine_;
      auto zoom = [engine] { return AutoRef(std::make_shared<ZoomObject>(engine)); };
      auto view = [engine, zoom] {
        return AutoRef(std::make_shared<ChainObject>(engine, "Zoom", zoom));
      };
      auto pane = [engine, view] {
        return AutoRef(std::make_shared<ChainObject>(engine, "View", view));
      };
      return AutoValue(AutoRef(std::make_shared<ChainObject>(engine, "ActivePane", pane)));
    });
    CheckedProperty(
        "DisplayAlerts", [this] { return AutoValue(engine_->display_alerts); },
        [this](const AutoValue& v) { engine_->display_alerts = v.ToBool(); });
    CheckedProperty(
        "visible", [this] { return AutoValue(engine_->visible); },
        [this](const AutoValue& v) {
          engine_->visible = v.ToBool();
          engine_->NotifyView();
        });
    Checked("Quit", [this](const AutoArgs&) {
      engine_->documents.clear();  // nothing is saved
      engine_->office.reset();     // removes the private LibreOffice folders
      engine_->quit = true;
      return AutoValue();
    });
  }

 private:
  template <typename T>
  AutoValue Object() {
    return AutoValue(AutoRef(std::make_shared<T>(engine_)));
  }
};

}  // namespace

AutoRef NewOfficeEngine() { return std::make_shared<Application>(); }

void SetBinaryDoc(bool binary) {
  std::lock_guard lock(Config().mutex);
  Config().binary_doc = binary;
}

bool BinaryDoc() {
  std::lock_guard lock(Config().mutex);
  return Config().binary_doc;
}

void SetOfficeCores(unsigned cores) {
  std::lock_guard lock(Config().mutex);
  Config().cores = std::max(cores, 1u);
}

unsigned OfficeCores() {
  std::lock_guard lock(Config().mutex);
  return Config().cores;
}

void SetOfficeProgram(std::string configured_path) {
  std::lock_guard lock(Config().mutex);
  Config().office_program = std::move(configured_path);
}

std::string OfficeProgram() {
  std::lock_guard lock(Config().mutex);
  return Config().office_program;
}

void SetOfficeTimeLimit(ConversionLimit limit) {
  std::lock_guard lock(Config().mutex);
  Config().limit = limit;
}

ConversionLimit OfficeTimeLimit() {
  std::lock_guard lock(Config().mutex);
  return Config().limit;
}

void SetOfficeWaitHook(platform::WaitPump hook) {
  std::lock_guard lock(Config().mutex);
  Config().wait_hook = std::move(hook);
}

bool OfficeConverterAvailable() { return platform::FindSoffice(OfficeProgram()).has_value(); }

bool DocumentFormatNeedsOffice(std::string_view ext) {
  return ext == ".doc" || ext == ".docx" || ext == ".odt" || ext == ".pdf" || ext == ".html";
}

ClipBlock RepeatedTextBlock(std::span<const rtf::RepeatedText> parts) {
  ClipBlock block = AllocClipBlock(parts.size_bytes());
  if (block && !parts.empty()) std::memcpy(block->data(), parts.data(), parts.size_bytes());
  return block;
}

std::vector<rtf::RepeatedText> ReadRepeatedText(const ClipBlock& block) {
  std::vector<rtf::RepeatedText> parts;
  if (!block || block->size() % sizeof(rtf::RepeatedText) != 0) return parts;
  parts.resize(block->size() / sizeof(rtf::RepeatedText));
  if (!parts.empty()) std::memcpy(parts.data(), block->data(), block->size());
  return parts;
}

void SaveRtfDocument(const std::string& rtf, const std::string& path1251) {
  std::unique_ptr<LibreOffice> office;
  WriteDocument(rtf, path1251, [&office]() -> LibreOffice* {
    if (!office)
      if (auto soffice = platform::FindSoffice(OfficeProgram()))
        office = std::make_unique<LibreOffice>(*soffice, OfficeTimeLimit());
    return office.get();
  });
}

void SetOfficeViewHook(OfficeViewHook hook) {
  std::lock_guard lock(Config().mutex);
  Config().view_hook = std::move(hook);
}

void SetOfficeStatusHook(OfficeStatusHook hook) {
  std::lock_guard lock(Config().mutex);
  Config().status_hook = std::move(hook);
}

}  // namespace document::office
