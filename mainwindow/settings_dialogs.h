// The settings dialogs: ASETUKSET ("Asetusarvot": channels, acknowledgements,
// precision, sounds, print copies and slip length, pursuit pens), KANSIOT (folders and
// data files) and PC_AIKA (the program clock's offset from the PC clock). Each stores
// what the operator changes and writes it to Tikora.ini at once.
#pragma once

#include <string>

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

inline constexpr int CmdSettings = 1004;
inline constexpr int CmdFolders = 40024;
inline constexpr int CmdPcClock = 40153;

// Control ids the tests drive.
enum : int {
  kSetAutoAck = 121,
  kSetHiddenAck = 122,
  kSetStartChannel = 323,
  kSetStartTolerance = 321,
  kSetSeconds = 61,
  kSetTenths = 62,
  kSetHundredths = 63,
  kSetBibFromClock = 1132,
  kSetBibAccepted = 1133,
  kSetFinishChannels = 324,
  kSetSplitChannels = 1530,
  kSetLapChannels = 325,
  kSetClockDifference = 187,
  kSetBeepChannels = 326,
  kSetMissingClass = 202,
  kSetNewTimeSound = 1197,
  kSetOtherSound = 1198,
  kSetNewTimeRadio = 1427,
  kSetOtherRadio = 1428,
  kSetTestSound = 1261,
  kSetPursuitPens = 322,
  kSetSlipLines = 186,
  kSetCopies = 1323,
};

// KANSIOT fields, browse buttons and the folder browser.
enum : int {
  kFolderCompetitions = 1158,
  kFolderPrints = 1161,
  kFolderExcel = 1163,
  kFolderClubs = 1169,
  kFolderWeb = 1170,
  kFileLicences = 1165,
  kFileAdvert = 1167,
  kBrowseCompetitions = 1156,
  kBrowsePrints = 1157,
  kBrowseExcel = 1162,
  kBrowseClubs = 1168,
  kBrowseWeb = 1171,
  kBrowseLicences = 1164,
  kBrowseAdvert = 1166,
  kBrowsePath = 1160,
  kBrowseList = 1159,
  kBrowseAccept = 1382,
  kBrowseReject = 1383,
};

// PC_AIKA.
enum : int {
  kPcClockField = 902,
  kPcClockChange = 1453,
  kPcClockAsDifference = 1459,
  kPcClockToPc = 1455,
  kPcClockCancel = 1454,
  kPcClockDone = 1456,
};

platform::LParam OpenSettingsDialog(platform::Hwnd owner);
platform::LParam OpenFoldersDialog(platform::Hwnd owner);
platform::LParam OpenPcClockDialog(platform::Hwnd owner);

platform::LResult SettingsDlgProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult FoldersDlgProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult PcClockDlgProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);

// The path's subfolders into the list ("..", then full paths); their number, 0 when
// the folder cannot be searched.
int ListSubfolders(platform::Hwnd dialog, int listId, std::string& path);
// ".." cuts the path after its last backslash (a trailing one first); any other entry
// replaces it.
void StepFolderPath(std::string& path, const std::string& chosen);

const platform::DialogTemplate* SettingsTemplate();  // ASETUKSET ("Asetukset")
const platform::DialogTemplate* FoldersTemplate();   // KANSIOT ("Kansiot")
const platform::DialogTemplate* PcClockTemplate();   // PC_AIKA

}  // namespace tikora
