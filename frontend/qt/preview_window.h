// The preview window `TForm2`: one read-only rich view `RE` showing the profile of
// the highlighted enterprise.
#pragma once

#include <QLabel>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "frontend/qt/anchors.h"

namespace frontend::qt {

class TForm2 : public QWidget {
 public:
  TForm2();

  /// Empties RE, shows the RTF profile in it, sets the caption and shows the window; the
  /// keyboard stays with the window that was active.
  void ShowProfile(std::string_view rtf, std::string_view caption1251);
  /// Esc pressed in this window (the main window stops its command there).
  std::function<void()> OnEscape;
  /// The line under the profile naming the forms it lacks; hidden when empty.
  void ShowNote(std::string_view note1251);

  AnchoredFrame* Client;
  QTextEdit* RE;
  QLabel* Note;
};

/// The RTF as a Qt document in HTML form: paragraphs with alignment, runs with font,
/// size (times `scale`), bold, italic, underline and colour, tables, page breaks.
QString RichTextHtml(std::string_view rtf, double scale = 1.0);

}  // namespace frontend::qt
