// The design of the two windows, shared by their front ends: captions, the controls' names,
// texts, places and anchors at the design size, what is hidden at start, the hints, the tab
// order, the month list and the holding choices.
// Texts are UTF-8 here; each front end converts them for its controls.
#pragma once

#include <array>

#include "frontend/window/anchors.h"

namespace frontend::window {

inline constexpr const char* kMainCaption = "Обзорник v1.2";
/// The application title: the caption of every message box.
inline constexpr const char* kApplicationTitle = "Зорвиль";

/// Says that a control is hidden when the window opens.
inline constexpr bool kHiddenAtStart = true;

struct ControlDesign {
  const char* name;
  const char* text;  // the caption, empty for none
  Rect rect;         // in the parent's client area at its design size
  unsigned edges;
  bool hidden = false;    // hidden when the window opens
  const char* hint = "";  // the tooltip, empty for none
};

/// The main window TForm1.
namespace form1 {

/// The client size the controls are designed for, and the smallest that cuts none.
inline constexpr Size kDesignSize{333, 698};
inline constexpr Size kMinimumSize{333, 698 - 394 + 120};
/// The status bar StatB along the bottom; Panel3 takes the rest.
inline constexpr int kStatusHeight = 26;
inline constexpr Size kPanel3Design{333, 672};

inline constexpr ControlDesign kLabel1{"Label1", "Фильтр:", {6, 582, 49, 16}, kLeft | kBottom};
inline constexpr ControlDesign kLabel2{
    "Label2", "Отчётный месяц (П-3, П-4)", {16, 105, 159, 16}, kDefaultAnchors, kHiddenAtStart};
inline constexpr ControlDesign kLabel3{
    "Label3", "Отчётный месяц", {16, 80, 97, 16}, kDefaultAnchors};
inline constexpr ControlDesign kLabel4{"Label4", "Отчётный год", {16, 57, 81, 16}, kDefaultAnchors};
inline constexpr ControlDesign kG{
    "G", "", {6, 634, 217, 32}, kLeft | kRight | kBottom, kHiddenAtStart};
inline constexpr ControlDesign kLabel5{
    "Label5", "Формирование:", {130, 614, 93, 16}, kRight | kBottom};
inline constexpr ControlDesign kE{"E", "", {61, 581, 265, 24}, kLeft | kRight | kBottom};
inline constexpr ControlDesign kPanel1{"Panel1", "", {6, 135, 309, 394}, kAllEdges};
inline constexpr ControlDesign kButton1{"Button1", "Word", {229, 611, 97, 24}, kRight | kBottom};
inline constexpr ControlDesign kCB1{
    "CB1", "Информация для \"Обзорника\"", {16, 26, 193, 17}, kDefaultAnchors, kHiddenAtStart};
inline constexpr ControlDesign kCBMp34{
    "CBMp34", "", {225, 105, 104, 24}, kDefaultAnchors, kHiddenAtStart};
inline constexpr ControlDesign kCBM{"CBM", "", {225, 81, 104, 24}, kDefaultAnchors};
inline constexpr ControlDesign kCBYear{"CBYear", "", {225, 49, 64, 24}, kDefaultAnchors};
inline constexpr ControlDesign kCB2{.name = "CB2",
                                    .text = "Отчёт на текущую дату",
                                    .rect = {16, 9, 225, 16},
                                    .edges = kDefaultAnchors,
                                    .hint = "Последняя полученная информация"};
inline constexpr ControlDesign kButton2{
    "Button2", ">", {317, 135, 12, 394}, kTop | kRight | kBottom};
inline constexpr ControlDesign kButton3{.name = "Button3",
                                        .text = "CSV",
                                        .rect = {229, 641, 97, 25},
                                        .edges = kRight | kBottom,
                                        .hint = "Правый щелчок: выгрузка в XLSX"};
inline constexpr const char* kButton3MenuXlsx = "XLSX (Excel, LibreOffice Calc)";
inline constexpr const char* kButton3MenuTotals = "Итоги по группам (XLSX)";
inline constexpr ControlDesign kCBNir{
    "CBNir", "Мес. НИОКР-ов", {215, 8, 114, 17}, kDefaultAnchors, kHiddenAtStart};
/// Below the tree: it goes down with the tree's lower edge and widens with it.
inline constexpr ControlDesign kRGPri{
    "RGPri", "Пренадлежность", {8, 536, 313, 39}, kLeft | kRight | kBottom};
inline constexpr std::array<const char*, 3> kRGPriItems{"Любая", "Вегаком", "Ладорс"};
/// The radio button `index` of RGPri, in the group box.
constexpr Rect RGPriItemRect(int index) { return {8 + index * 102, 16, 98, 18}; }
/// Shown beside the gauge while a batch runs: stops it after the enterprise in hand.
inline constexpr ControlDesign kStop{
    "Stop", "Стоп", {6, 610, 80, 22}, kLeft | kBottom, kHiddenAtStart};

/// A stop of the tab order: a control, or the radio button `radio` of RGPri. Panel1 stands
/// for the tree inside it.
struct TabStop {
  const ControlDesign* control;
  int radio = -1;
};
/// The tab order follows the screen from top to bottom.
inline constexpr std::array<TabStop, 11> kTabOrder{{{&kCB2},
                                                    {&kCBYear},
                                                    {&kCBM},
                                                    {&kPanel1},
                                                    {&kButton2},
                                                    {&kRGPri, 0},
                                                    {&kRGPri, 1},
                                                    {&kRGPri, 2},
                                                    {&kE},
                                                    {&kButton1},
                                                    {&kButton3}}};

inline constexpr std::array<const char*, 12> kMonths{"Январь",   "Февраль", "Март",   "Апрель",
                                                     "Май",      "Июнь",    "Июль",   "Август",
                                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

/// Inside Panel1 with a frame `frame` pixels wide: the tree canvas and its two bars.
inline constexpr int kScrollBarWidth = 16;
inline constexpr int kScrollBarHeight = 21;
constexpr Rect TreeCanvasRect(int frame) {
  const Size p{kPanel1.rect.width, kPanel1.rect.height};
  return {frame, frame, p.width - 2 * frame - kScrollBarWidth,
          p.height - 2 * frame - kScrollBarHeight};
}
constexpr Rect SBXRect(int frame) {
  const Size p{kPanel1.rect.width, kPanel1.rect.height};
  return {frame, p.height - frame - kScrollBarHeight, p.width - 2 * frame - kScrollBarWidth,
          kScrollBarHeight};
}
constexpr Rect SBYRect(int frame) {
  const Size p{kPanel1.rect.width, kPanel1.rect.height};
  return {p.width - frame - kScrollBarWidth, frame, kScrollBarWidth,
          p.height - 2 * frame - kScrollBarHeight};
}
inline constexpr unsigned kTreeCanvasEdges = kAllEdges;
inline constexpr unsigned kSBXEdges = kLeft | kRight | kBottom;
inline constexpr unsigned kSBYEdges = kTop | kRight | kBottom;

}  // namespace form1

/// The preview window TForm2.
namespace form2 {

inline constexpr const char* kCaption = "Form2";
inline constexpr Size kDesignSize{512, 677};
inline constexpr ControlDesign kRE{"RE", "", {8, 8, 491, 655}, kAllEdges};

}  // namespace form2

}  // namespace frontend::window
