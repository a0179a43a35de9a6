// The window of the office engine's document: while a Word batch runs with the
// engine visible, it shows the document as it grows, at the engine's zoom.
#pragma once

#include <QTextEdit>
#include <QWidget>
#include <cstddef>

#include "platform/office/office_engine.h"

namespace shell::gui {

class DocumentWindow : public QWidget {
 public:
  DocumentWindow();

  /// Called by the engine after every change of its active document.
  void Update(const platform::OfficeView& view);
  /// The engine has quit: the window closes and forgets the document.
  void EngineQuit();

  QTextEdit* View;

 private:
  std::size_t shown_bytes_ = 0;  // the part of the document body already shown
};

}  // namespace shell::gui
