// The text of the status bar, fitted into it instead of being cut at the window's edge:
// one line in the window font when it fits, else two lines in a smaller font (broken after
// a blank or, in a long path, a slash), and only when even that does not fit shortened in
// the middle, with the whole text as the tooltip.
#pragma once

#include <QLabel>
#include <QString>

namespace shell::gui {

class StatusLine : public QLabel {
 public:
  explicit StatusLine(QWidget* parent);

  /// Shows the text (an empty text clears the line).
  void Show(const QString& text);
  const QString& FullText() const { return text_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();

  QString text_;
};

}  // namespace shell::gui
