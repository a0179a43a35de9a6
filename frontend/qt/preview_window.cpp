/*
 * Lays out a window around a read-only text view and turns RTF into the HTML that view shows.
 * ShowProfile passes the RTF to RichTextHtml, which gets a block model from BuildRichModel and
 * joins the markup that ParagraphHtml and RunHtml make for its parts. ShowNote works apart from
 * it: a new profile leaves the old note standing until ShowNote is called again.
 */
#include "frontend/qt/preview_window.h"

#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "document/rtf/rich_model.h"
#include "frontend/qt/qt_text.h"

namespace frontend::qt {

using frontend::qt::ToQString;
namespace rtf = document::rtf;

TForm2::TForm2() {
  setWindowTitle(QStringLiteral("Form2"));
  setFont(frontend::qt::WindowFont());
  resize(512, 677);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Client = new AnchoredFrame(this);
  Client->SetDesignSize(QSize(512, 677));
  layout->addWidget(Client);
  RE = new QTextEdit(Client);
  RE->setObjectName(QStringLiteral("RE"));
  RE->setReadOnly(true);
  RE->setLineWrapMode(QTextEdit::NoWrap);
  RE->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Client->Anchor(RE, {8, 8, 491, 655}, kAllEdges);
  Note = new QLabel(this);
  Note->setObjectName(QStringLiteral("Note"));
  Note->setWordWrap(true);
  Note->setContentsMargins(8, 0, 8, 6);
  Note->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  Note->hide();
  layout->addWidget(Note);
  layout->setStretch(0, 1);  // the profile takes what the note leaves
  // Shown by a command of the main window, it leaves the keyboard there.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] {
    // OnEscape is looked up at the key press, so it may be set after construction; while it is
    // empty, Esc does nothing.
    if (OnEscape) OnEscape();
  });
}

void TForm2::ShowNote(std::string_view note1251) {
  Note->setText(ToQString(note1251));
  Note->setVisible(!note1251.empty());
}

void TForm2::ShowProfile(std::string_view rtf_text, std::string_view caption1251) {
  RE->clear();
  RE->setReadOnly(false);
  RE->setHtml(RichTextHtml(rtf_text));
  RE->setReadOnly(true);
  setWindowTitle(ToQString(caption1251));
  // Read before show(), because afterwards this window may already be the active one. The QPointer
  // turns null if that widget is destroyed meanwhile, and a preview that was itself active keeps
  // the focus.
  const QPointer<QWidget> active = QApplication::activeWindow();
  show();
  raise();
  // A window manager may activate a new window all the same: the keys go back.
  if (active && active != this) active->activateWindow();
}

namespace {

QString RunHtml(const rtf::Run& run, double scale) {
  // Dividing by 2.0 keeps half sizes: 21 half-points at scale 1.0 give 10.5pt, where an integer
  // division would give 10.
  QString style = QStringLiteral("font-size:%1pt;").arg(run.half_points / 2.0 * scale);
  if (!run.font.empty()) style += QStringLiteral("font-family:'%1';").arg(ToQString(run.font));
  if (run.bold) style += QStringLiteral("font-weight:bold;");
  if (run.italic) style += QStringLiteral("font-style:italic;");
  if (run.underline) style += QStringLiteral("text-decoration:underline;");
  // Six hex digits padded with zeros, so a colour of 0xFF becomes #0000ff.
  if (run.has_color) style += QStringLiteral("color:#%1;").arg(run.color, 6, 16, QLatin1Char('0'));
  // Both values go into one arg() call, so a "%1" within the run's own text is not taken for a
  // placeholder. The escaping has to come before the line breaks are replaced, or the <br> tags
  // would be escaped as well.
  return QStringLiteral("<span style=\"%1\">%2</span>")
      .arg(style,
           ToQString(run.text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

QString ParagraphHtml(const rtf::Paragraph& p, double scale) {
  // Indexed by the numeric value of the paragraph's alignment: the order here must match the
  // enum's, and a new enum value needs an entry.
  static const char* kAlign[] = {"left", "center", "right", "justify"};
  QString html =
      QStringLiteral("<p style=\"margin:0;%1\" align=\"%2\">")
          .arg(p.page_break_before ? QStringLiteral("page-break-before:always;") : QString())
          .arg(QString::fromLatin1(kAlign[static_cast<int>(p.alignment)]));
  for (const rtf::Run& run : p.runs) html += RunHtml(run, scale);
  return html + QStringLiteral("</p>");
}

}  // namespace

QString RichTextHtml(std::string_view rtf_text, double scale) {
  rtf::RichDocument doc = rtf::BuildRichModel(rtf_text);
  QString html = QStringLiteral("<html><body>");
  for (const rtf::Block& block : doc.blocks) {
    if (const auto* p = std::get_if<rtf::Paragraph>(&block)) {
      html += ParagraphHtml(*p, scale);
    } else if (const auto* t = std::get_if<rtf::Table>(&block)) {
      html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
      for (const rtf::Row& row : t->rows) {
        html += QStringLiteral("<tr>");
        for (const rtf::Cell& cell : row.cells) {
          html += QStringLiteral("<td>");
          for (const rtf::Paragraph& para : cell.paragraphs) html += ParagraphHtml(para, scale);
          html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
      }
      html += QStringLiteral("</table>");
    } else {
      // Reached by every block that is neither a paragraph nor a table, so a kind added to the
      // model shows as a rule until it gets its own branch.
      html += QStringLiteral("<hr>");
    }
  }
  return html + QStringLiteral("</body></html>");
}

}  // namespace frontend::qt
