/*
 * Keeps a QScrollBar and a MemoryScrollBar in step: the memory state owns the values, Mirror
 * copies them to the widget, and the user's moves return through valueChanged.
 */
#include "frontend/qt/qt_scroll_bar.h"

namespace frontend::qt {

QtScrollBar::QtScrollBar(QScrollBar* widget) : widget_(widget), state_(0, 0) {
  state_.SetOnChange([this] {
    Mirror();
    if (on_change_) on_change_();
  });
  Mirror();
  QObject::connect(widget_, &QScrollBar::valueChanged, widget_, [this](int value) {
    if (!mirroring_) state_.SetPosition(value);
  });
}

void QtScrollBar::SetPosition(int position) { state_.SetPosition(position); }

void QtScrollBar::SetMax(int max) {
  state_.SetMax(max);
  Mirror();
}

void QtScrollBar::SetPageSize(int page_size) {
  state_.SetPageSize(page_size);
  Mirror();
}

void QtScrollBar::Mirror() {
  // The setters below can emit valueChanged; the flag keeps those echoes from being written back
  // into the state halfway through the update.
  mirroring_ = true;
  widget_->setRange(0, state_.HighestPosition());
  widget_->setPageStep(state_.PageSize() > 0 ? state_.PageSize() : 1);
  widget_->setValue(state_.Position());
  mirroring_ = false;
}

}  // namespace frontend::qt
