// The placeholder sink: every profile value leaves the computation through it.
#pragma once

#include <concepts>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace indicators {

/// One call per placeholder: the name exactly as the emitting code spells it
/// (case matters to the Word sink), the value text (empty for a missing value)
/// and isText, true for free text that may hold line breaks (texts of the
/// enterprise record, date and period phrases), false for numbers and other
/// values made by the indicator code. Texts are code page 1251. A sink returns
/// nothing and never stops the sequence.
///
/// A sink may tell which names it keeps: the blocks ask before they make a value, so a
/// name the sink drops costs no lookup and no formatting. Without that test it keeps all.
class TPlaceholderSink {
 public:
  using Put = std::function<void(std::string_view name, std::string_view value, bool isText)>;
  using Keeps = std::function<bool(std::string_view name)>;

  TPlaceholderSink() = default;
  template <typename F>
  requires std::constructible_from<Put, F> &&
      (!std::same_as<std::remove_cvref_t<F>, TPlaceholderSink>)TPlaceholderSink(F&& put)
      : put_(std::forward<F>(put)) {}  // NOLINT: a sink is its call
  TPlaceholderSink(Put put, Keeps keeps) : put_(std::move(put)), keeps_(std::move(keeps)) {}

  explicit operator bool() const noexcept { return static_cast<bool>(put_); }
  void operator()(std::string_view name, std::string_view value, bool isText) const {
    put_(name, value, isText);
  }
  /// False when the name would be dropped (or there is no sink).
  bool KeepsName(std::string_view name) const { return put_ && (!keeps_ || keeps_(name)); }

 private:
  Put put_;
  Keeps keeps_;
};

}  // namespace indicators
