#include "output/word_tools.h"

#include <exception>

#include "document/office/office_engine.h"
#include "platform/text.h"

namespace output {

using platform::AutoArgs;
using platform::AutoValue;

TWordTools WordToolsInst;

namespace {

// Word's constants for a page break in insertBreak and the RTF format of SaveAs.
constexpr int kWdPageBreak = 7;
constexpr int kWdFormatRtf = 6;

}  // namespace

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
    if (LastError.empty()) LastError = "unknown error";
  } catch (...) {  // any failure of the automation calls, whatever its kind
    Succeeded = false;
    LastError = "unknown error";
  }
  return Succeeded;
}

bool TWordTools::Connect() {
  return Run([this] { App = platform::CreateAutomationObject(platform::kOfficeEngineProgId); });
}

bool TWordTools::OpenDocument(const std::string& path) {
  return Run([&] { platform::Call(platform::Get(App, "Documents").ToObject(), "Open", {path}); });
}

bool TWordTools::SelectAll() {
  return Run([this] { platform::Call(platform::Get(App, "Selection").ToObject(), "WholeStory"); });
}

bool TWordTools::CopyPaste(bool paste) {
  return Run([&] {
    platform::Call(platform::Get(App, "Selection").ToObject(), paste ? "Paste" : "Copy");
  });
}

bool TWordTools::CloseDocument() {
  return Run([this] {
    platform::Put(App, "DisplayAlerts", false);
    platform::Call(platform::Get(App, "ActiveDocument").ToObject(), "Close", {false});
    platform::Put(App, "DisplayAlerts", true);
  });
}

bool TWordTools::NewDocument() {
  return Run([this] { platform::Call(platform::Get(App, "Documents").ToObject(), "Add"); });
}

void TWordTools::SetVisible(bool v) {
  if (Run([&] { platform::Put(App, "visible", v); })) WordVisible = v;
}

void TWordTools::SetZoom(double percent) {
  platform::AutoRef window = platform::Get(App, "ActiveWindow").ToObject();
  platform::AutoRef pane = platform::Get(window, "ActivePane").ToObject();
  platform::AutoRef view = platform::Get(pane, "View").ToObject();
  platform::AutoRef zoom = platform::Get(view, "Zoom").ToObject();
  platform::Put(zoom, "Percentage", percent);
}

void TWordTools::InsertPageBreak() {
  platform::Call(platform::Get(App, "Selection").ToObject(), "insertBreak", {kWdPageBreak});
}

bool TWordTools::SaveDocumentAs(const std::string& name) {
  return Run([&] {
    platform::Put(App, "DisplayAlerts", false);
    platform::Call(platform::Get(App, "ActiveDocument").ToObject(), "SaveAs", {name});
    platform::Put(App, "DisplayAlerts", true);
  });
}

bool TWordTools::SaveDocumentAsRtf(const std::string& name) {
  return Run([&] {
    platform::Put(App, "DisplayAlerts", false);
    platform::Call(platform::Get(App, "ActiveDocument").ToObject(), "SaveAs", {name, kWdFormatRtf});
    platform::Put(App, "DisplayAlerts", true);
  });
}

bool TWordTools::QuitWord() {
  return Run([this] {
    platform::Put(App, "DisplayAlerts", false);
    platform::Call(App, "Quit", {false});
  });
}

}  // namespace output
