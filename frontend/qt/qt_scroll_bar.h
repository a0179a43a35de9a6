// The scroll-bar interface over a QScrollBar: the range rules and the change
// notification are those of MemoryScrollBar; the widget mirrors them and reports
// the user's moves back.
#pragma once

#include <QScrollBar>

#include "platform/ui/scroll_bar.h"

namespace frontend::qt {

class QtScrollBar final : public platform::ScrollBar {
 public:
  explicit QtScrollBar(QScrollBar* widget);

  int Position() const override { return state_.Position(); }
  void SetPosition(int position) override;
  int Max() const override { return state_.Max(); }
  void SetMax(int max) override;
  int PageSize() const override { return state_.PageSize(); }
  void SetPageSize(int page_size) override;
  void SetOnChange(ChangeHandler handler) override { on_change_ = std::move(handler); }

  QScrollBar* Widget() const { return widget_; }

 private:
  void Mirror();

  QScrollBar* widget_;
  platform::MemoryScrollBar state_;
  ChangeHandler on_change_;
  bool mirroring_ = false;
};

}  // namespace frontend::qt
