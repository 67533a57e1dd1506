// Choosing classes: a combo of class codes under a filter, a grid of class check boxes
// made at run time, rows of a class's competitors for list boxes, and the selection
// dialogs built on them: SARJA_VALINTA (one class), VALINTA_BOXIT (ticked classes, three
// variants) and VALINTA_LISTAAN (classes in an order). Also the move of a class's
// competitors to the classes the licence database gives them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/field_text.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Class filter bits: a set bit leaves classes out. Where the combo and the check-box
// grid read a bit differently, both meanings are given.
enum : int {
  kOnlyAuxiliary = 0x1,     // classes of kind 0 (special kinds only)
  kNoIndividual = 0x2,      // ordinary individual classes (no legs, kind 0)
  kNoRelay = 0x4,
  kNoAuxiliary = 0x8,
  kNoHeader = 0x10,         // class 0, the competition itself
  kNoTeamResult = 0x20,
  kOnlyWithSplits = 0x40,   // combo: classes without split points; grid: without a penalty unit
  kNoSprint = 0x80,
  kOnlySprint = 0x100,      // combo: classes not marked sprint; grid: classes with no sprint phase
  kOnlyFirstPhase = 0x200,  // combo: classes not in sprint phase 1; grid: without split points
  kNoFirstPhase = 0x400,    // combo only: classes in sprint phase 1
};

// A class list handed to and from the dialogs: class indexes ended by this (or by a
// value below 1); the span's size is its capacity, the end mark included.
inline constexpr uint16_t kEndOfClasses = 0xFFFF;

// Check-box ids: kClassBoxBase + class index.
inline constexpr int kClassBoxBase = 3200;
inline constexpr int kClassBoxLimit = 108;
inline constexpr int kIndividualBox = 1428;  // "Yksilösarjat"
inline constexpr int kTeamsBox = 1463;       // "Joukkueet"

struct ClassSelectionData {
  uint8_t filterBoxes = 3;   // bit 0 "Yksilösarjat", bit 1 "Joukkueet", kept while running
  int lastClass = 0;         // the last class used; 0 none yet
  int currentClass = 1;      // of the class maintenance, the import and a new competition
  // The grid's cell, measured from the template box.
  int cellWidth = 0, cellHeight = 0, cellLeft = 0, cellTop = 0;
  platform::Font cellFont;

  void Reset() { *this = ClassSelectionData(); }
};
ClassSelectionData& ClassSelection();

// The code of a class as the combo and the boxes show it: the field's 6 characters.
std::string ClassCodeField(int cls);

bool ClassPassesFilter(int cls, int filter);

// Class codes with the class index as item data. Class 0 to select puts " .ei. " first
// and lists from class 1; else the competition code comes first unless filtered. A
// filtered-out class to select passes the selection to the next class listed. Returns
// the number of items.
int FillClassCombo(platform::Hwnd combo, int selected, int filter);
// The selected item's class, -1 when none is selected, -2 without a combo.
int GetComboSelection(platform::Hwnd combo);
// Selects the class's item: the class, -1 when it is not listed.
int SelectClassInCombo(platform::Hwnd combo, int cls);

// filter -1: measures the template box `firstId` and removes it; -2: removes the grid.
// Otherwise one auto check box per class passing the (grid) filter, id firstId + class,
// at most `limit`; returns how many, -1 when a box cannot be made.
int CreateClassCheckboxes(platform::Hwnd dialog, int firstId, int filter, int columns, int limit,
                          bool ticked);
// The grid with the filter boxes "Yksilösarjat" and "Joukkueet" on top of `baseFilter`.
int InitClassCheckboxes(platform::Hwnd dialog, int columns, int limit, bool ticked, int baseFilter);
int RefilterClassCheckboxes(platform::Hwnd dialog, int columns, int limit, bool ticked);
// The filter the two boxes add.
int FilterOfBoxes(uint8_t boxes);
// The class's box is there and ticked.
bool ClassBoxTicked(platform::Hwnd dialog, int cls);
// Every class box that is there gets the tick `pick` gives its class.
void TickClassBoxes(platform::Hwnd dialog, const std::function<bool(int cls)>& pick);

// "%4d." bib, class code, name and club, tab separated, the competitor as item data;
// the item's index. A competitor below 0 empties the list and returns 0.
int AddCompetitorListRow(platform::Hwnd dialog, int listId, int competitor, bool select);
// Empties the list and adds the competitors of exactly the class; the count.
int ListClassCompetitors(platform::Hwnd dialog, int listId, int cls);
// Selects the competitor's row: its position, -1 when not listed.
int SelectCompetitorRow(platform::Hwnd dialog, int listId, int competitor);

// SARJA_VALINTA: lParam low word the filter, high word the class (0: the last used).
// Ends with the chosen class or 0.
platform::LResult SelectClassDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
int SelectClass(platform::Hwnd owner, int filter, int cls = 0);

// VALINTA_BOXIT for the draw (base filter 0x18) and for outputs (0x10): the list's
// classes ticked at opening, the ticked ones written back in ascending order. The
// number chosen, 0 when cancelled.
int ChooseClassesForDraw(platform::Hwnd owner, std::span<uint16_t> list);
int ChooseOutputClasses(platform::Hwnd owner, std::span<uint16_t> list);
// VALINTA_BOXIT for the classes the bib search skips: the number ticked, 0 cancelled.
int OpenChooseClasses(platform::Hwnd owner);
// VALINTA_LISTAAN: the classes in the operator's order; their number, 0 when cancelled.
int ChooseOutputClassOrder(platform::Hwnd owner, std::span<uint16_t> list);
// The procedures of VALINTA_BOXIT for outputs and of VALINTA_LISTAAN. The parameter is
// the class list they fill (a std::span<uint16_t>*, kept while the dialog is open); the
// dialog ends with the number of classes written, 0 when cancelled.
platform::LResult OutputClassSelectProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LResult OutputClassListSelectProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam);


// Dialog templates of this file.
const platform::DialogTemplate* SelectClassTemplate();       // SARJA_VALINTA
const platform::DialogTemplate* ClassBoxesTemplate();        // VALINTA_BOXIT
const platform::DialogTemplate* ClassOrderTemplate();        // VALINTA_LISTAAN

}  // namespace tikora
