// The class maintenance window SARJAHOITO ("Sarjaluettelo"): the class list view with the
// buttons and the popup menu that create, open, delete, empty, merge and reorder the
// classes of the competition.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdClassMaintenance = 1050;

// Ids of SARJAHOITO and its popup menu OMINAISUUDET.
enum : int {
  kClassInfo = 170,
  kClassNew = 224,
  kClassNewRelay = 40014,
  kClassDelete = 238,
  kClassMerge = 1213,
  kClassHeader = 1090,
  kClassFollow = 1294,
  kClassEmptiesLast = 1295,
  kClassRelaysOnly = 1413,
  kClassDone = 223,
  kClassMenuNew = 1071,
  kClassMenuEmpty = 40266,
  kClassMenuAuxCopy = 40097,
  kClassMenuCopyColumn = 1453,
  kClassMenuMoveMarked = 40141,
  kClassRefresh = 3128,  // internal: lParam 1 creates the list
};

// The window's own state; one window at a time (it is modal).
struct ClassMaintenanceState {
  platform::Hwnd window = 0;
  int16_t currentClass = 1;
  int hitColumn = -1;     // column under the pointer when the popup opened
  int mergeTarget = 0;    // the class chosen last time to merge into
  void Reset() { *this = ClassMaintenanceState{}; }
};
ClassMaintenanceState& ClassMaintenance();

// Opens the window on the class; the class last worked on.
int OpenClassMaintenance(platform::Hwnd owner, int currentClass);

platform::LResult ClassListDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
const platform::DialogTemplate& ClassMaintenanceTemplate();

// The popup menu at a screen point.
void ShowClassPopupMenu(platform::Hwnd window, int x, int y);

// Rewrites a code (6 characters and a terminator) into the first free age-class code of
// its sequence; 0, or -1 when every code of the sequence is taken (the code is then left
// as it came).
int MakeAgeClassCode(char* code, bool relay);
// The field of the column from class `source` to every marked class; the classes touched.
int CopyColumnToMarkedClasses(platform::Hwnd list, int source, int column);
// The marked classes to follow class `target`; the number of classes moved, -1 when
// `target` is no class.
int MoveMarkedClassesAfter(platform::Hwnd list, int target);
// Classes without competitors go behind those that have some; the others keep their
// order. The number of moves.
int MoveEmptyClassesLast();

// A new individual class for a class that an entry names but the competition lacks: the
// competition's own defaults (first bib, first start, interval, parallel starters, fees)
// as the first class made in the class window takes them, with the distance, first
// start, interval and parallel starters of Tikora.ini's [Oletus] when the competition
// holds none of those; never another class's relay legs. The new index; -1 when the
// table is full.
int CreateIndividualClass(std::string_view code);

}  // namespace tikora
