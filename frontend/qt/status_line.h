// The text of the status bar, fitted into it instead of being cut at the window's edge:
// one line in the window font when it fits, else two lines in a smaller font (broken after
// a blank or, in a long path, a slash), and only when even that does not fit two lines cut
// at the end, with the whole text as the tooltip. A text that names a result file keeps
// the file's whole path as its tip, and a click or the context menu opens its folder.
#pragma once

#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

namespace frontend::qt {

class StatusLine : public QLabel {
 public:
  explicit StatusLine(QWidget* parent);

  /// Shows the text (an empty text clears the line); it names no result file.
  void Show(const QString& text);
  const QString& FullText() const { return text_; }
  /// The file (or folder) the text shown names, in full: the tip, and the folder a click
  /// opens.
  void SetResultPath(const QString& path);
  const QString& ResultPath() const { return path_; }
  /// The folder a click opens: the result's own folder, or the result when it is a folder.
  QUrl ResultFolder() const;
  /// Opens the result's folder through OpenUrl.
  void OpenResultFolder();
  /// How a folder is opened (QDesktopServices::openUrl; tests record it instead).
  std::function<void(const QUrl&)> OpenUrl;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Fit();

  QString text_;
  QString path_;
};

}  // namespace frontend::qt
