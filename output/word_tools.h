// The Word wrapper: every automation call the program makes, in small methods
// that turn any automation failure into a false result (`Succeeded`), except
// InsertPageBreak and SetZoom, whose errors reach the command.
//
// Usage (one Word instance per command, the command's own: BatchGuard holds it):
//   TWordTools word;
//   if (!word.Connect()) { /* "Ошибка подключения к MS Word" */ }
//   word.OpenDocument(path); word.SelectAll(); ...
//   word.QuitWord();
#pragma once

#include <string>

#include "document/office/automation.h"

namespace output {

class TWordTools {
 public:
  /// Not connected; freed without quitting Word.
  TWordTools() = default;
  TWordTools(const TWordTools&) = delete;
  TWordTools& operator=(const TWordTools&) = delete;

  /// A new instance of "Word.Application" (never an attached one) into App.
  bool Connect();
  /// App.Documents.Open(path); the opened document becomes the active one.
  bool OpenDocument(const std::string& path);
  /// App.Selection.WholeStory.
  bool SelectAll();
  /// App.Selection.Paste (paste true) or App.Selection.Copy (paste false).
  bool CopyPaste(bool paste);
  /// DisplayAlerts off, App.ActiveDocument.Close(false), DisplayAlerts on.
  bool CloseDocument();
  /// App.Documents.Add.
  bool NewDocument();
  /// App.visible := v; on success WordVisible := v.
  void SetVisible(bool v);
  /// App.ActiveWindow.ActivePane.View.Zoom.Percentage := percent. Errors propagate.
  void SetZoom(double percent);
  /// App.Selection.insertBreak(7), a page break. Errors propagate.
  void InsertPageBreak();
  /// DisplayAlerts off, App.ActiveDocument.SaveAs(name), DisplayAlerts on.
  bool SaveDocumentAs(const std::string& name);
  /// As SaveDocumentAs, in Word's RTF format whatever the extension: SaveAs(name, 6).
  bool SaveDocumentAsRtf(const std::string& name);
  /// DisplayAlerts off, App.Quit(false). App is not cleared.
  bool QuitWord();

  /// The application object; empty until Connect.
  document::office::AutoRef App;
  /// Result of the last method that reports one.
  bool Succeeded = false;
  /// Why that method failed (the error's text, code page 1251); empty after a success.
  std::string LastError;
  /// The visibility last set with success.
  bool WordVisible = false;

 private:
  template <typename Calls>
  bool Run(Calls&& calls);
};

}  // namespace output
