// A scroll bar: a position kept within 0..Max (0..Max - PageSize + 1 when a
// page size is set) and a change notification that fires only when the kept
// position actually changes, whether the user or the program moved it.
#pragma once

#include <functional>
#include <utility>

namespace platform {

class ScrollBar {
 public:
  using ChangeHandler = std::function<void()>;

  virtual ~ScrollBar() = default;

  virtual int Position() const = 0;
  /// Clamps the value into the range; notifies when the position changes.
  virtual void SetPosition(int position) = 0;
  virtual int Max() const = 0;
  /// Sets the maximum (negative counts as 0) and re-clamps the position, notifying on change.
  virtual void SetMax(int max) = 0;
  virtual int PageSize() const = 0;
  /// Sets the page size (negative counts as 0) and re-clamps the position, notifying on change.
  virtual void SetPageSize(int page_size) = 0;
  /// Replaces the change notification; an empty handler removes it.
  virtual void SetOnChange(ChangeHandler handler) = 0;
};

/// The scroll bar without a window: for the command line and tests.
class MemoryScrollBar final : public ScrollBar {
 public:
  MemoryScrollBar() = default;
  explicit MemoryScrollBar(int max, int page_size = 0);

  int Position() const override { return position_; }
  void SetPosition(int position) override;
  int Max() const override { return max_; }
  void SetMax(int max) override;
  int PageSize() const override { return page_size_; }
  void SetPageSize(int page_size) override;
  void SetOnChange(ChangeHandler handler) override { on_change_ = std::move(handler); }

  /// The largest position the range allows.
  int HighestPosition() const;

 private:
  void Reclamp();

  int position_ = 0;
  int max_ = 100;
  int page_size_ = 0;
  ChangeHandler on_change_;
};

}  // namespace platform
