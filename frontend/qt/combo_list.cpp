#include "frontend/qt/combo_list.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace frontend::qt {
namespace {

// The application style, except that a combo box drops down a list, not a menu.
class ListPopupStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class FixedHeightDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kComboItemHeight);
    return size;
  }
};

QStyle* ComboStyle() {
  // One style for every combo box, owned by the application so it outlives them.
  static QStyle* style = [] {
    auto* s = new ListPopupStyle;
    s->setParent(QCoreApplication::instance());
    return s;
  }();
  return style;
}

}  // namespace

void ShowTwelveItems(QComboBox* combo) {
  combo->setStyle(ComboStyle());
  combo->setItemDelegate(new FixedHeightDelegate(combo));
  combo->setMaxVisibleItems(kComboVisibleItems);
}

}  // namespace frontend::qt
