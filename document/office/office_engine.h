// The built-in office engine, registered as "Word.Application": it answers
// the automation calls of the Word wrapper and keeps its documents as RTF.
//
//   App.Documents.Open(path)   a file whose content starts with {\rtf is read
//                              whatever its extension; other formats are
//                              converted to RTF by LibreOffice
//   App.Documents.Add()        a new empty document, the active one
//   App.Selection.WholeStory() / Copy() / Paste() / insertBreak(7)
//                              Copy of the whole story puts Word-style RTF (and
//                              its plain text) on the clipboard; Paste appends the
//                              clipboard's RTF at the end, merging the tables;
//                              insertBreak(7) appends a page break
//   App.ActiveDocument.Close(save) / SaveAs(name [, format])
//                              SaveAs writes by extension: ".rtf" and ".doc" as RTF
//                              (".doc" in the binary Word format through LibreOffice
//                              when SetBinaryDoc asks), ".txt" the plain text in UTF-8,
//                              ".docx", ".odt", ".pdf", ".html" through LibreOffice;
//                              without LibreOffice those fail;
//                              format 6 (Word's RTF) writes RTF whatever the extension.
//                              The file is replaced atomically: a failed save or
//                              conversion leaves the old file as it was
//   App.DisplayAlerts, App.visible, App.Quit(save)
//   App.ActiveWindow.ActivePane.View.Zoom.Percentage
//
// LibreOffice is `soffice` on the PATH or the program set with SetOfficeProgram.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/office/automation.h"
#include "document/office/clipboard.h"
#include "document/office/libreoffice.h"
#include "document/rtf/merge.h"

namespace document::office {

/// The program identifier the engine is registered under.
inline constexpr std::string_view kOfficeEngineProgId = "Word.Application";

/// A new, invisible engine instance with no document open.
AutoRef NewOfficeEngine();

/// The registered name of the RTF clipboard format the engine copies and pastes.
inline constexpr std::string_view kRtfClipboardFormatName = "Rich Text Format";

/// The registered name of the format that may go with the RTF on the clipboard: the parts
/// of that RTF its maker repeats from paste to paste (rtf::RepeatedText, in order), so that
/// a paste need not read them again. The engine's Paste takes it as a hint.
inline constexpr std::string_view kRepeatedTextClipboardFormatName = "Obzornik Repeated Text";

/// A clipboard block of that format holding `parts`; null when it cannot be allocated.
ClipBlock RepeatedTextBlock(std::span<const rtf::RepeatedText> parts);
/// The parts a block of that format holds; none when it holds no whole list.
std::vector<rtf::RepeatedText> ReadRepeatedText(const ClipBlock& block);

/// The LibreOffice program (a path in code page 1251, the settings key Office
/// of section Other); empty: `soffice` on the PATH. Read when an engine first converts.
void SetOfficeProgram(std::string configured_path);
std::string OfficeProgram();

/// Whether SaveAs of a ".doc" converts to the binary Word format through LibreOffice
/// (the settings key BinaryDoc of section Other); by default a .doc holds RTF content.
void SetBinaryDoc(bool binary);
bool BinaryDoc();

/// The processor cores of the machine (1 until set): a PDF made in parts is converted by
/// half of them side by side (PdfPartsPlan).
void SetOfficeCores(unsigned cores);
unsigned OfficeCores();

/// The time one LibreOffice conversion may take before it is killed with everything it
/// started (default: a minute plus 20 seconds per megabyte of the document).
void SetOfficeTimeLimit(ConversionLimit limit);
ConversionLimit OfficeTimeLimit();

/// Runs again and again while a conversion waits for LibreOffice (a window pumps its
/// messages there, e.g. CommandUi::ProcessMessages); null removes it.
void SetOfficeWaitHook(platform::WaitPump hook);

/// True when a LibreOffice program is there for the conversions (OfficeProgram, else
/// `soffice` on the PATH).
bool OfficeConverterAvailable();

/// True for the extensions (lower case, with the dot) SaveAs converts through LibreOffice.
bool DocumentFormatNeedsOffice(std::string_view ext);

/// Writes an RTF document (code page 1251 path) in the format its extension names, as
/// SaveAs of a document does; throws AutomationError when it cannot.
void SaveRtfDocument(const std::string& rtf, const std::string& path1251);

/// What a window showing the document being built needs after each change of
/// the active document (paste, page break, zoom, visibility).
struct OfficeView {
  const rtf::MergedDocument& document;  // the active document; valid during the call
  double zoom_percent;
  bool visible;  // App.visible
};
using OfficeViewHook = std::function<void(const OfficeView&)>;
/// Installs the hook (null removes it). It runs on the calling thread, inside the call.
void SetOfficeViewHook(OfficeViewHook hook);

/// Progress texts of long operations (a LibreOffice conversion), in code page
/// 1251, e.g. for the status line; an empty text when the operation has ended.
using OfficeStatusHook = std::function<void(std::string_view status)>;
void SetOfficeStatusHook(OfficeStatusHook hook);

}  // namespace document::office
