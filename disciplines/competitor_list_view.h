// What the lap and shooting windows share: a report list view of competitors made in
// place of the template's control, the bib cell, the selected row, the class grid of
// the checked classes, and the arrow hot keys.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCompetitorListTemplate = 1190;
inline constexpr int kClassGridFirst = 3200;
// Hot keys of the list windows.
enum : int { kHotKeyUp = 229, kHotKeyRight = 230, kHotKeyDown = 245, kHotKeyLeft = 246, kHotKeyF6 = 4086 };

// The template's head of a list window: the competitor list at (10, 6), 300 wide and
// `listHeight` high, and beside it the class grid's first box under "Sarjat".
void AddCompetitorListControls(platform::DialogTemplate* t, int listHeight);
// Replaces the template control by a report list view named `name` at (10, 6) with the
// template's size, with columns "Nro" (20) and "Nimi" (`nameWidth`). None on failure.
platform::Hwnd CreateCompetitorListView(platform::Hwnd dialog, const char* name, int bibWidth, int nameWidth);
// "%d *" out of the results, "%d !" with a comment section, else "%d".
std::string BibCellText(int competitor);
// The name without trailing blanks.
std::string CompetitorName(int competitor);
// Class check boxes 3200 + class of the individual classes (with `onlyPenaltyUnit` only
// those with a shooting penalty unit), three to a row from the template box.
int CreateIndividualClassGrid(platform::Hwnd dialog, bool onlyPenaltyUnit);
// The competitors of the checked classes in table order.
std::vector<int> CheckedClassMembers(platform::Hwnd dialog);
// Selects and shows the competitor's row; the row, -1 when not listed.
int HighlightCompetitorRow(platform::Hwnd list, int competitor);
// The widths of the first three columns of `list` (none: nothing) into `widths`,
// those that read as more than 0, to be set again at the next opening.
void KeepColumnWidths(platform::Hwnd list, std::array<int, 3>* widths);
// The competitor of the row; -1 none.
int RowCompetitor(platform::Hwnd list, int row);

}  // namespace tikora
