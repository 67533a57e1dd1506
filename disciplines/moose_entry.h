// The moose-skiing entry dialogs: HIRVIARVIOT keeps the correct distances of the
// estimate controls and gives the controls to ranges of bibs; HIRVET takes each
// competitor's estimates and shooting by bib and shows the points at once.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

namespace tikora {

// HIRVIARVIOT controls.
enum : int {
  kEstList = 1393,
  kEstNumber = 1409,
  kEstPair = 1403,
  kEstBibRange = 1400,
  kEstFirstBox = 1404,
  kEstSecondBox = 1406,
  kEstFirstControl = 1407,
  kEstSecondControl = 1408,
  kEstStatus1 = 1402,
  kEstStatus2 = 1410,
  kEstAdd = 1397,
  kEstChange = 1399,
  kEstRemove = 1398,
  kEstAssign = 1401,
  kEstSave = 1405,
  kEstShowUse = 1411,
  kEstClose = 223,
};

// HIRVET controls.
enum : int {
  kMooseBib = 1198,
  kMooseEstimates1 = 1389,
  kMooseEstimates2 = 1391,
  kMooseShooting1 = 616,
  kMooseShooting2 = 617,
  kMooseName = 607,
  kMooseClub = 507,
  kMooseCorrectList = 1393,
  kMooseLog = 1388,
  kMooseStatus = 610,
  kMooseTotal = 1392,
  kMooseResult = 1390,
  kMooseClassBest = 627,
  kMooseBasePoints = 631,
  kMooseUnits = 623,
  kMooseTimePoints = 629,
  kMooseAsErrors = 1413,
  kMooseUseEstimates = 1428,
  kMooseUseShooting = 1429,
  kMooseEnter = 179,  // "&Tyhjää lista", the default button
  kMooseClose = 223,
  // Labels that take the cursor to their field.
  kMooseBibLabel = 1414,
  kMooseEstimates1Label = 1415,
  kMooseShooting1Label = 1416,
  kMooseEstimates2Label = 1417,
  kMooseShooting2Label = 1418,
};

// Bits of MooseEntryFields.
enum : uint8_t { kEntryEstimates = 1, kEntryShooting = 2 };

// What HIRVET keeps while the program runs.
struct MooseEntryStateData {
  uint8_t entryFields = kEntryEstimates | kEntryShooting;  // MooseEntryFields
  bool showEstimateErrors = true;                           // ShowEstimateErrors
  void Reset() { *this = MooseEntryStateData{}; }
};
MooseEntryStateData& MooseEntryState();

const platform::DialogTemplate& CorrectEstimatesTemplate();
const platform::DialogTemplate& MooseScoreEntryTemplate();

platform::LResult CorrectEstimatesProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
platform::LResult MooseScoreEntryProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);

// Menu commands 40092 and 40090.
platform::LResult ShowCorrectEstimates(platform::Hwnd window);
platform::LResult ShowMooseScoreEntry(platform::Hwnd window);

// The first (616, 1389) or second (617, 1391) control's fields of the competitor;
// returns the id of an empty field in use (estimates win), else `fieldId`.
int ShowMooseControl1Entry(platform::Hwnd dialog, int competitor, int fieldId, uint8_t entryFields);
int ShowMooseControl2Entry(platform::Hwnd dialog, int competitor, int fieldId, uint8_t entryFields);
// Recomputes and stores the competitor's total and shows it with the time part.
void ShowMoosePoints(platform::Hwnd dialog, int competitor, int method);
// Selects the list line of the control; the number, -1 for 0.
int SelectEstimatePlace(platform::Hwnd dialog, int listId, int control);

// The competition file, as the main window's title shows it.
std::string CompetitionFilePath();

}  // namespace tikora
