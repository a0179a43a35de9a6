/*
 * Drives the office engine through automation calls that start from the shared App object, so
 * Connect has to come before the others. Methods with a reported result pass their calls to Run,
 * which records the outcome in Succeeded and LastError; these two describe the latest such method
 * and are overwritten by the next. The calls act on the engine's current selection or active
 * document, so what they touch depends on the calls made before.
 */
#include "output/word_tools.h"

#include <exception>

#include "document/office/office_engine.h"
#include "platform/text.h"

namespace output {

using document::office::AutoArgs;
using document::office::AutoValue;
using namespace platform::literals;

namespace {

// Word's constants for a page break in insertBreak and the RTF format of SaveAs.
constexpr int kWdPageBreak = 7;
constexpr int kWdFormatRtf = 6;

}  // namespace

// Clears the earlier outcome first, so an old error cannot outlive a success. No exception passes
// through, and after a failure LastError is never empty: an error without text gets the general
// message.
template <typename Calls>
bool TWordTools::Run(Calls&& calls) {
  Succeeded = true;
  LastError.clear();
  try {
    calls();
  } catch (const std::exception& error) {
    Succeeded = false;
    // The engine's texts are UTF-8 (its paths included); the program shows 1251.
    LastError = platform::Utf8ToCp1251(error.what());
    if (LastError.empty()) LastError = "неизвестная ошибка"_w;
  } catch (...) {  // any failure of the automation calls, whatever its kind
    Succeeded = false;
    LastError = "неизвестная ошибка"_w;
  }
  return Succeeded;
}

bool TWordTools::Connect() {
  return Run([this] {
    App = document::office::CreateAutomationObject(document::office::kOfficeEngineProgId);
  });
}

bool TWordTools::OpenDocument(const std::string& path) {
  return Run([&] {
    document::office::Call(document::office::Get(App, "Documents").ToObject(), "Open", {path});
  });
}

bool TWordTools::SelectAll() {
  return Run([this] {
    document::office::Call(document::office::Get(App, "Selection").ToObject(), "WholeStory");
  });
}

// Works on the current selection, so SelectAll has to precede a copy of the whole document.
bool TWordTools::CopyPaste(bool paste) {
  return Run([&] {
    document::office::Call(document::office::Get(App, "Selection").ToObject(),
                           paste ? "Paste" : "Copy");
  });
}

// The false argument discards unsaved changes, and with alerts off no dialog can hold up the
// program.
bool TWordTools::CloseDocument() {
  return Run([this] {
    document::office::Put(App, "DisplayAlerts", false);
    document::office::Call(document::office::Get(App, "ActiveDocument").ToObject(), "Close",
                           {false});
    document::office::Put(App, "DisplayAlerts", true);
  });
}

bool TWordTools::NewDocument() {
  return Run([this] {
    document::office::Call(document::office::Get(App, "Documents").ToObject(), "Add");
  });
}

// WordVisible changes only when the engine accepted the call, so after a failure it keeps the last
// state applied.
void TWordTools::SetVisible(bool v) {
  if (Run([&] { document::office::Put(App, "visible", v); })) WordVisible = v;
}

// Walks down from the window to its zoom object outside Run. An error is thrown to the caller, and
// Succeeded and LastError keep what an earlier method left there.
void TWordTools::SetZoom(double percent) {
  document::office::AutoRef window = document::office::Get(App, "ActiveWindow").ToObject();
  document::office::AutoRef pane = document::office::Get(window, "ActivePane").ToObject();
  document::office::AutoRef view = document::office::Get(pane, "View").ToObject();
  document::office::AutoRef zoom = document::office::Get(view, "Zoom").ToObject();
  document::office::Put(zoom, "Percentage", percent);
}

void TWordTools::InsertPageBreak() {
  document::office::Call(document::office::Get(App, "Selection").ToObject(), "insertBreak",
                         {kWdPageBreak});
}

bool TWordTools::SaveDocumentAs(const std::string& name) {
  return Run([&] {
    document::office::Put(App, "DisplayAlerts", false);
    document::office::Call(document::office::Get(App, "ActiveDocument").ToObject(), "SaveAs",
                           {name});
    document::office::Put(App, "DisplayAlerts", true);
  });
}

bool TWordTools::SaveDocumentAsRtf(const std::string& name) {
  return Run([&] {
    document::office::Put(App, "DisplayAlerts", false);
    document::office::Call(document::office::Get(App, "ActiveDocument").ToObject(), "SaveAs",
                           {name, kWdFormatRtf});
    document::office::Put(App, "DisplayAlerts", true);
  });
}

// Alerts are not switched back on, as the application they belong to is closing.
bool TWordTools::QuitWord() {
  return Run([this] {
    document::office::Put(App, "DisplayAlerts", false);
    document::office::Call(App, "Quit", {false});
  });
}

}  // namespace output
