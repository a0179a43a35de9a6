// Combo boxes that drop down a list of twelve items of 16 pixels with a scroll bar for
// the rest, whatever the platform style does (some open a menu of every item instead).
#pragma once

#include <QComboBox>

namespace frontend::qt {

inline constexpr int kComboVisibleItems = 12;
inline constexpr int kComboItemHeight = 16;

void ShowTwelveItems(QComboBox* combo);

}  // namespace frontend::qt
