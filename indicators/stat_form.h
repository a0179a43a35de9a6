// The six statistical-form slots: each indexes the form names and search paths of the
// settings and the located files and loaded tables of a command.
#pragma once

#include <array>

namespace indicators {

/// The six statistical-form slots, in their fixed order.
enum TStatForm : int { sfP1, sfNiokr, sfNiokrPrev, sfP4, sf3F, sfP3 };

inline constexpr int kStatFormCount = 6;

/// Every slot in order, for range loops.
inline constexpr std::array<TStatForm, kStatFormCount> kAllStatForms = {sfP1, sfNiokr, sfNiokrPrev,
                                                                        sfP4, sf3F,    sfP3};

template <typename T>
using StatFormArray = std::array<T, kStatFormCount>;

}  // namespace indicators
