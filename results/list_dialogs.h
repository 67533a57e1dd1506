// The list dialogs through which the operator prints lists: start lists (LAHTO_LISTAT),
// the extended printouts (LAAJAT_TULOSTEET), the ticked result slips and ticked start
// lists (TULOKSET), the news-agency settings (STT_TULOKSET) and the whole event's class
// status (KISAHALLINTA); and the menu commands of the web start lists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Controls every list dialog shares.
inline constexpr int kListStatus = 1197;  // the status line of a print run

// LAHTO_LISTAT.
enum : int {
  kStartOwnClubBox = 1500,
  kStartNoTimestampBox = 1501,
  kStartWindowsCharsetBox = 1502,
  kStartLeaveOutBox = 1503,
  kStartDrawGroupGapBox = 1504,
  kStartPageChangeBox = 1505,
  kStartStandardModel = 1510,
  kStartOwnModel = 1511,
  kStartColumn1First = 1520,  // seven radio buttons, codes 0-6
  kStartColumn2First = 1530,
  kStartSaveSettings = 1540,
  kStartChooseBoxes = 1541,
  kStartChooseOrder = 1542,
  kStartPrintPersonal = 1543,
  kStartPrintTeams = 1544,
  kStartPrintLanes = 1545,
  kStartLaneCount = 1546,
  kStartSideBySide = 1547,
  kStartPrintTimeRange = 1548,
  kStartFirstTime = 1549,
  kStartLastTime = 1550,
  kStartWithEmptySlots = 1551,
  kStartSlotInterval = 1552,
  kStartSlotLabel = 1553,
  kStartPrintBibRange = 1554,
  kStartFirstBib = 1555,
  kStartLastBib = 1556,
  kStartPlaceEdit = 1557,
  kStartEditOwnModel = 1558,
  kStartSchedule = 1559,
};

// LAAJAT_TULOSTEET.
enum : int {
  kLargeRowModel = 1600,
  kLargeColumnFirst = 1601,  // six result column combos
  kLargeExtraRow = 1607,
  kLargeWholeSeconds = 1608,
  kLargeLeg = 1609,
  kLargePageLength = 1610,
  kLargePenaltyTimes = 1611,
  kLargeOnlyResults = 1612,
  kLargeRelayTeamLine = 1613,   // "Yhteis"
  kLargeRelayMembers = 1614,    // "Yksilö"
  kLargeFromTime = 1615,
  kLargeDuration = 1616,
  kLargeChooseBoxes = 1620,
  kLargeChooseOrder = 1621,
  kLargePrint = 1622,
  kLargePrintTeams = 1623,
  kLargePrintLeg = 1624,
  kLargePrintRelay = 1625,
  kLargePrintSprintRelay = 1626,
  kLargePrintFinishOrder = 1627,
  kLargeNewSheet = 1628,
  kLargeSaveDefaults = 1629,
};

// TULOKSET (shared with the HTML start lists, which relabel the same controls).
enum : int {
  kSlipsPrint = 1,             // "&Tulosta nämä" / "&Listaa rastitut"
  kSlipsClose = 2,
  kSlipsTickAll = 1174,
  kSlipsUntickAll = 179,
  kSlipsTickComplete = 223,
  kSlipsTickUnprinted = 224,
  kSlipsUntickIncomplete = 226,
  kSlipsUntickPrinted = 227,
  kSlipsPress = 910,           // "&STT:n listaus" / "&Kokoonpanot"
  kSlipsPageChange = 911,      // "Sarjat omille sivuilleen"
  kSlipsOwnModel = 914,        // "&Rilman lista"
  kSlipsChampionship = 1380,   // "SM-maasto" / "&Ryhmäväli"
  kSlipsCopies = 1381,
};

// STT_TULOKSET.
enum : int {
  kSttWidth = 1700,
  kSttBest = 1701,
  kSttTeamName = 1702,
  kSttTeamClub = 1703,
  kSttMembers = 1704,
  kSttOutside = 1705,
  kSttLegTimes = 1706,
  kSttWholeSeconds = 1707,
  kSttClubNormal = 1710,
  kSttClubShort = 1711,
  kSttClubNone = 1712,
  kSttDifference = 1713,
  kSttOwnResult = 1714,
  kSttSave = 1715,
};

// KISAHALLINTA.
enum : int { kStatusList = 119, kStatusToPaper = 1262, kStatusDone = 223 };

// Menu commands of the web start lists and the own-club display.
enum : int {
  kCmdWebResultsByStart = 40230,
  kCmdWebResultsOrdered = 40232,
  kCmdWebSummaryByStart = 40238,
  kCmdWebSummaryOrdered = 40240,
  kCmdWebTeamsByStart = 40245,
  kCmdWebTeamsOrdered = 40246,
  kCmdWebTeamResultsOrdered = 40251,
  kCmdWebTeamResultsByStart = 40252,
  kCmdOwnClubRows = 40321,
};

// Reads the start-list option controls into PrintOptions and ListOptions.
void ReadStartListOptions(platform::Hwnd dialog);

platform::LResult StartListsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
platform::LResult LargeListsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
platform::LResult ResultSlipsPrintDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
platform::LResult TickedStartListsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);
platform::LResult SttResultsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
platform::LResult OverallSituationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);

// The web start-list commands and the own-club toggle; 0.
platform::LResult ChooseListOrder(platform::Hwnd window, int commandId);

// The status of every class, into the list box of the dialog, or printed when the dialog
// is 0. Returns the rows (classes and the totals).
int PrintClassStatusList(platform::Hwnd dialog, int listId);

std::vector<const platform::DialogTemplate*> ListDialogTemplates();

}  // namespace tikora
