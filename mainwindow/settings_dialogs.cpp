/*
 * Lets the operator edit the capture and print settings, the folders and the program's own clock
 * in three modal dialogs built in code. DialogBox gets a template and a procedure; the procedure
 * fills the controls at WM_INITDIALOG and acts on the buttons at WM_COMMAND. The settings dialog
 * stores to the live settings and the ini file together when OK is accepted, the folders dialog
 * writes the ini file alone, and the clock dialog applies a change as soon as the operator
 * confirms it. While a folder is being browsed, the dialog's user data holds the id of the field
 * that will receive the path.
 */
#include "mainwindow/settings_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "services/window_placement.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

// Ini section of the start keys. The escapes are single bytes of the program's 8-bit code page,
// not UTF-8, so the section is found only if it is spelled with the same bytes everywhere.
constexpr const char* kStart = "L\xe4ht\xf6";

std::string Num(int value) { return std::to_string(value); }

void Write(const char* section, const char* key, const std::string& value) {
  ProfileWriteString(section, key, value, IniPath());
}

// Texts and frames carry id -1 because nothing addresses them. The other controls are reached by
// id in InitSettings and SaveSettings, so a value added here needs a line in both.
DialogTemplate MakeSettingsTemplate() {
  DialogTemplate t;
  t.name = "ASETUKSET";
  t.caption = "Asetusarvot";
  t.cx = 330;
  t.cy = 236;
  // One labelled field: the label sits two units lower than the box to line up with the text in
  // it.
  auto row = [&t](int y, int id, const char* label, int width = 40) {
    t.controls.push_back(Label(-1, label, 7, y + 2, 150, 9));
    t.controls.push_back(EditBox(id, 160, y, width, 12));
  };
  t.controls.push_back(CheckBox(kSetAutoAck, "Automaattinen kuittaus", 7, 7, 110, 10, BS_AUTOCHECKBOX));
  t.controls.push_back(CheckBox(kSetHiddenAck, "N\xe4kym\xe4t\xf6n automerkkaus", 120, 7, 110, 10, BS_AUTOCHECKBOX));
  // The literal is split after \xf6 because a hex escape takes every hex digit that follows:
  // joined, the "a" of "ajan" would be read as part of the escape.
  row(22, kSetStartChannel, "L\xe4ht\xf6" "ajan kanava (1 kpl)", 20);
  row(37, kSetStartTolerance, "Aikaraja l\xe4hd\xf6lle 1/10 sek");
  row(52, kSetFinishChannels, "Maaliaikojen kanavat (max 4)");
  row(67, kSetSplitChannels, "V\xe4liaikojen kanavat (max 20)", 90);
  row(82, kSetLapChannels, "Kierrosaikojen kanavat (max 4)");
  row(97, kSetBeepChannels, "H\xe4lyt\xe4\xe4ni aikakanavista (max 8)", 60);
  row(112, kSetClockDifference, "Kellolaitteen ja PC:n aikaero minuutteina");
  t.controls.push_back(GroupBox(-1, "Tarkkuus", 255, 20, 68, 52));
  // WS_GROUP starts a new set of radio buttons. The sound buttons further down start their own, so
  // choosing a sound does not clear the precision.
  t.controls.push_back(RadioButton(kSetSeconds, "Sekunnit", 260, 30, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP));
  t.controls.push_back(RadioButton(kSetTenths, "Kymmenykset", 260, 43, 60, 10, BS_AUTORADIOBUTTON));
  t.controls.push_back(RadioButton(kSetHundredths, "Sadasosat", 260, 56, 60, 10, BS_AUTORADIOBUTTON));
  t.controls.push_back(CheckBox(kSetBibFromClock, "Kellolta annettua numeroa k\xe4ytet\xe4\xe4n", 7, 130, 150, 10,
                                BS_AUTOCHECKBOX));
  t.controls.push_back(CheckBox(kSetBibAccepted, "aika hyv\xe4ksyt\xe4\xe4n automaattisesti", 160, 130, 150, 10,
                                BS_AUTOCHECKBOX));
  t.controls.push_back(Label(-1, "Puuttuvat numerot lis\xe4t\xe4\xe4n sarjaan", 7, 147, 150, 9));
  t.controls.push_back(ComboBox(kSetMissingClass, 160, 145, 60, 12));
  t.controls.push_back(RadioButton(kSetNewTimeRadio, "Uusi aika", 7, 164, 50, 10, BS_AUTORADIOBUTTON | WS_GROUP));
  t.controls.push_back(EditBox(kSetNewTimeSound, 60, 163, 30, 12));
  t.controls.push_back(RadioButton(kSetOtherRadio, "Muu ilm.", 100, 164, 45, 10, BS_AUTORADIOBUTTON));
  t.controls.push_back(EditBox(kSetOtherSound, 148, 163, 30, 12));
  t.controls.push_back(Button(kSetTestSound, "Testaa", 185, 162, 40, 14));
  row(181, kSetPursuitPens, "Takaa-ajon l\xe4ht\xf6karsinat");
  row(196, kSetSlipLines, "Tulostusliuskan rivim\xe4\xe4r\xe4");
  t.controls.push_back(Label(-1, "Kopiot", 210, 198, 30, 9));
  t.controls.push_back(EditBox(kSetCopies, 245, 196, 25, 12));
  t.controls.push_back(DefaultButton(IDOK, "OK", 205, 216, 55, 14));
  t.controls.push_back(Button(IDCANCEL, "Peruuta", 268, 216, 55, 14));
  return t;
}

DialogTemplate MakeFoldersTemplate() {
  DialogTemplate t;
  t.name = "KANSIOT";
  t.caption = "Tikoran k\xe4ytt\xe4m\xe4t kansiot";
  t.cx = 330;
  t.cy = 250;
  // The on-screen order of the rows. Ini keys and defaults are in kFolderFields, and the two
  // tables are tied by the control ids, so a new row belongs in both.
  const struct {
    int field, button;
    const char* label;
  } rows[] = {{kFolderCompetitions, kBrowseCompetitions, "Kilpailujen kansio"},
              {kFolderPrints, kBrowsePrints, "Tulosteiden kansio"},
              {kFolderExcel, kBrowseExcel, "Excel-siirron kansio"},
              {kFolderClubs, kBrowseClubs, "Seurayhteenvedot"},
              {kFolderWeb, kBrowseWeb, "WEB-tulosteet"},
              {kFileLicences, kBrowseLicences, "Lisenssitiedosto"},
              {kFileAdvert, kBrowseAdvert, "Mainostiedosto"}};
  int y = 7;
  for (const auto& r : rows) {
    t.controls.push_back(Label(-1, r.label, 7, y + 2, 75, 9));
    t.controls.push_back(EditBox(r.field, 85, y, 200, 12));
    t.controls.push_back(Button(r.button, "...", 290, y, 30, 12));
    // Seven rows of 16 units from 7 put the last one at 103 and leave y at 119, just above the
    // path box at 124. An eighth row would run into that box.
    y += 16;
  }
  // Read-only, since Hyväksy copies this text as it stands: the path changes only by stepping
  // through the list below it.
  t.controls.push_back(EditBox(kBrowsePath, 7, 124, 313, 12, ES_AUTOHSCROLL | ES_READONLY));
  t.controls.push_back(Label(-1, "Mahdolliset kansiot (.. = yl\xe4tasolle)", 7, 140, 200, 9));
  t.controls.push_back(ListBox(kBrowseList, 7, 151, 240, 70, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  t.controls.push_back(Button(kBrowseAccept, "Hyv\xe4ksy", 255, 151, 65, 14));
  t.controls.push_back(Button(kBrowseReject, "Hylk\xe4\xe4", 255, 169, 65, 14));
  t.controls.push_back(DefaultButton(IDOK, "Talleta muutokset", 185, 228, 70, 14));
  t.controls.push_back(Button(IDCANCEL, "&Poistu", 260, 228, 60, 14));
  return t;
}

DialogTemplate MakePcClockTemplate() {
  DialogTemplate t;
  t.name = "PC_AIKA";
  t.caption = "Tikoran sis\xe4isen kelloajan muuttaminen";
  t.cx = 220;
  t.cy = 90;
  t.controls = {Label(-1, "Uusi aika", 7, 9, 40, 9),
                EditBox(kPcClockField, 50, 7, 60, 12),
                CheckBox(kPcClockAsDifference, "Erotuksena", 120, 8, 60, 10, BS_AUTOCHECKBOX),
                Button(kPcClockChange, "&Muuta", 7, 28, 60, 14),
                Button(kPcClockToPc, "&Aseta samaksi kuin PC:n aika", 72, 28, 140, 14),
                Button(kPcClockCancel, "&Peruuta", 7, 68, 60, 14),
                DefaultButton(kPcClockDone, "&Valmis", 152, 68, 60, 14)};
  return t;
}

// ---- ASETUKSET ----

std::string Trailing(std::string text) {
  // Cuts the padding spaces at the end: "12  " has its last other character at index 1, so erasing
  // from 2 leaves "12". With nothing but spaces the search gives npos, npos + 1 wraps to 0 and the
  // whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// 0: a number given by the clock is not used, 1: it is used, 2: its time is also accepted
// automatically. The option bit tells only 2 from the rest, so the ini value decides and the bit
// serves when the key is missing. Values out of range are clamped: 7 reads as 2, -1 as 0.
int AcknowledgementMode() {
  const int fallback = (StartupSettings().captureOptions & kCaptureAssignBibTimes) ? 2 : 0;
  return std::clamp(ProfileGetInt("Kello", "nronkuittaus", fallback, IniPath()), 0, 2);
}

// Most fields show the live settings, but the acknowledgement mode, the split channels, the clock
// difference and the copies are read from the ini file.
void InitSettings(Hwnd dialog) {
  const StartupSettingsData& s = StartupSettings();
  SetWindowText(dialog, IniPath());
  CheckDlgButton(dialog, kSetAutoAck, (s.captureOptions & kCaptureAutoAcknowledge) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kSetHiddenAck, (s.captureOptions & kCaptureHiddenAcknowledge) ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(dialog, kSetStartChannel, std::string(1, s.startGateSource));
  // The tolerance is held in hundredths and shown in tenths: 250 shows as 25. SaveSettings
  // multiplies by ten again.
  SetDlgItemInt(dialog, kSetStartTolerance, s.startMatchTolerance / 10);
  const int precisionButton = Clock().defaultPrecision == kPrecisionSeconds ? kSetSeconds
                              : Clock().defaultPrecision == kPrecisionTenths ? kSetTenths
                                                                              : kSetHundredths;
  // Clears all the buttons from the first id to the last and checks one, so the three precision
  // ids must follow each other. A precision that is neither seconds nor tenths shows as
  // hundredths.
  CheckRadioButton(dialog, kSetSeconds, kSetHundredths, precisionButton);
  const int mode = AcknowledgementMode();
  CheckDlgButton(dialog, kSetBibFromClock, mode >= 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kSetBibAccepted, mode == 2 ? BST_CHECKED : BST_UNCHECKED);
  // Automatic acceptance means nothing unless the clock's number is used, so its box is grey in
  // mode 0. SettingsDlgProc keeps this up when the first box is clicked.
  EnableDlgItem(dialog, kSetBibAccepted, mode >= 1);
  SetDlgItemText(dialog, kSetFinishChannels, Trailing(s.finishSources));
  // The limits on typing are the same lengths SaveSettings cuts to, so what fits in the field is
  // stored whole.
  EditSetLimit(GetDlgItem(dialog, kSetFinishChannels), kFinishChannelsMax);
  SetDlgItemText(dialog, kSetSplitChannels,
                 Trailing(ProfileGetString("V\xe4liaikakohta", "Portti", s.splitSources, IniPath()).substr(0, 20)));
  EditSetLimit(GetDlgItem(dialog, kSetSplitChannels), 20);
  SetDlgItemText(dialog, kSetLapChannels, Trailing(s.lapSources));
  EditSetLimit(GetDlgItem(dialog, kSetLapChannels), kLapChannelsMax);
  SetDlgItemText(dialog, kSetBeepChannels, Trailing(s.beepSources));
  EditSetLimit(GetDlgItem(dialog, kSetBeepChannels), kBeepChannelsMax);
  SetDlgItemInt(dialog, kSetClockDifference, ProfileGetInt("Kello", "Offset", 0, IniPath()));
  // A negative class is shown as 0, and SaveSettings likewise stores a negative selection as 0.
  FillClassCombo(GetDlgItem(dialog, kSetMissingClass), std::max<int>(s.autoAddClass, 0), 0);
  SetDlgItemInt(dialog, kSetNewTimeSound, s.captureBeep);
  SetDlgItemInt(dialog, kSetOtherSound, s.otherBeep);
  // These two buttons only choose which sound Testaa plays. The choice is not saved, so the dialog
  // opens with the new-time sound each time.
  CheckRadioButton(dialog, kSetNewTimeRadio, kSetOtherRadio, kSetNewTimeRadio);
  SetDlgItemInt(dialog, kSetPursuitPens, s.qualifyingHeats);
  SetDlgItemInt(dialog, kSetSlipLines, PrintState().pageLines);
  SetDlgItemInt(dialog, kSetCopies, ProfileGetInt("Tulostus", "kopiot", 1, IniPath()));
}

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// Every value is read and every conflict checked before anything is stored, so a
// refused OK leaves the settings as they were.
bool SaveSettings(Hwnd dialog) {
  StartupSettingsData& s = StartupSettings();
  const std::string startText = GetDlgItemText(dialog, kSetStartChannel);
  // An empty field means no start channel, held as a space because the setting is a single
  // character.
  const char start = startText.empty() ? ' ' : startText[0];
  const std::string finish = GetDlgItemText(dialog, kSetFinishChannels).substr(0, kFinishChannelsMax);
  const std::string split = GetDlgItemText(dialog, kSetSplitChannels).substr(0, 20);
  const std::string lap = GetDlgItemText(dialog, kSetLapChannels).substr(0, kLapChannelsMax);
  const std::string beep = GetDlgItemText(dialog, kSetBeepChannels).substr(0, kBeepChannelsMax);

  if (Contains(finish, start)) MessageBox(dialog, "Sama tunnus l\xe4hd\xf6ss\xe4 ja maalissa", "Virhe", MB_OK | MB_ICONWARNING);
  // The one clash that refuses OK. The clashes that involve the finish channels are told to the
  // operator, and the saving goes on.
  if (Contains(lap, start)) {
    MessageBox(dialog, "Sama tunnus kierroksissa ja l\xe4hd\xf6ss\xe4", "Virhe", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Compares up to the first space and stops at the first clash, so the operator gets one box
  // however many channels overlap.
  for (char c : finish) {
    if (c == ' ') break;
    if (Contains(lap, c)) {
      MessageBox(dialog, "Sama tunnus kierroksissa ja maalissa", "Virhe", MB_OK | MB_ICONWARNING);
      break;
    }
  }

  s.startMatchTolerance = GetDlgItemInt(dialog, kSetStartTolerance) * 10;
  s.autoAddClass = static_cast<int16_t>(std::max(GetComboSelection(GetDlgItem(dialog, kSetMissingClass)), 0));
  s.startGateSource = start;
  Write(kStart, "Portti", std::string(1, start));
  // From here on each channel set goes to the running program and to the ini file with the same
  // text, so a restart finds what is now in use.
  SetChannelSet(ChannelSet::Finish, finish);
  Write("Maali", "Portti", finish);
  SetChannelSet(ChannelSet::Split, split);
  Write("V\xe4liaikakohta", "Portti", split);
  SetChannelSet(ChannelSet::Lap, lap);
  Write("Kierros", "Portti", lap);
  SetChannelSet(ChannelSet::Beep, beep);
  Write("Maali", "HALYT", beep);

  const bool autoAck = IsDlgButtonChecked(dialog, kSetAutoAck) == BST_CHECKED;
  const bool hiddenAck = IsDlgButtonChecked(dialog, kSetHiddenAck) == BST_CHECKED;
  // Both bits are cleared before they are set from the boxes: OR alone could never turn an option
  // off. The other capture options keep their values.
  s.captureOptions = (s.captureOptions & ~(kCaptureAutoAcknowledge | kCaptureHiddenAcknowledge)) |
                     (autoAck ? kCaptureAutoAcknowledge : 0u) | (hiddenAck ? kCaptureHiddenAcknowledge : 0u);
  Write(kStart, "Autokuittaus", Num(autoAck));
  Write(kStart, "Piilokuittaus", Num(hiddenAck));
  // The second box counts only when the first is checked, since a greyed box can still hold its
  // check. Both checked give 2, the first alone 1, the second alone 0.
  int mode = 0;
  if (IsDlgButtonChecked(dialog, kSetBibFromClock) == BST_CHECKED)
    mode = IsDlgButtonChecked(dialog, kSetBibAccepted) == BST_CHECKED ? 2 : 1;
  // The bit stands for mode 2 alone. Mode 1 is kept only in the ini file, which is why
  // AcknowledgementMode reads it from there.
  s.captureOptions &= ~kCaptureAssignBibTimes;
  if (mode == 2) s.captureOptions |= kCaptureAssignBibTimes;
  Write("Kello", "nronkuittaus", Num(mode));

  Write("Kello", "Offset", Num(GetDlgItemInt(dialog, kSetClockDifference)));
  // The ini file holds the steps in a second, 1, 10 or 100, while the clock holds its own
  // constants. Whole seconds remain when neither of the finer buttons is checked.
  int precision = 1;
  Clock().defaultPrecision = kPrecisionSeconds;
  if (IsDlgButtonChecked(dialog, kSetHundredths) == BST_CHECKED) {
    precision = 100;
    Clock().defaultPrecision = kPrecisionHundredths;
  } else if (IsDlgButtonChecked(dialog, kSetTenths) == BST_CHECKED) {
    precision = 10;
    Clock().defaultPrecision = kPrecisionTenths;
  }
  Write("Maali", "Tarkkuus", Num(precision));

  Write("Tulostus", "kopiot", Num(GetDlgItemInt(dialog, kSetCopies)));
  // At most 16 heats: 20 typed becomes 16. The ini file gets the capped number, not the typed one.
  s.qualifyingHeats = std::min(GetDlgItemInt(dialog, kSetPursuitPens), 16);
  Write(kStart, "Karsinat", Num(s.qualifyingHeats));
  // Stored first and then written from the stored field, so the ini file has the value after its
  // narrowing to 16 bits. The two sounds below are handled the same way.
  PrintState().pageLines = static_cast<int16_t>(GetDlgItemInt(dialog, kSetSlipLines));
  Write("Tulostus", "Sivu", Num(PrintState().pageLines));
  s.captureBeep = static_cast<uint16_t>(GetDlgItemInt(dialog, kSetNewTimeSound));
  Write("Oletus", "Piip", Num(s.captureBeep));
  s.otherBeep = static_cast<uint16_t>(GetDlgItemInt(dialog, kSetOtherSound));
  Write("Oletus", "Beep", Num(s.otherBeep));
  return true;
}

// ---- KANSIOT ----

struct FolderField {
  // The fallback also tells the kind of the row: null is a folder, browsed in the dialog's own
  // list, and a name is a file, chosen in the file dialog.
  int field, button;
  const char* section;
  const char* key;
  const char* fallback;  // null: the working folder
};

// Filling, saving and the folder buttons all run over this table. The two file rows also have
// their own cases in FoldersProc, which give the title and the filter.
constexpr FolderField kFolderFields[] = {
    {kFolderCompetitions, kBrowseCompetitions, "Oletus", "Kansio", nullptr},
    {kFolderPrints, kBrowsePrints, "Tulostus", "Kansio", nullptr},
    {kFolderExcel, kBrowseExcel, "Excel", "Kansio", nullptr},
    {kFolderClubs, kBrowseClubs, "Seurat", "Kansio", nullptr},
    {kFolderWeb, kBrowseWeb, "Tulostus", "WWWKansio", nullptr},
    {kFileLicences, kBrowseLicences, "Lisenssit", "Kilpailijat", "LISENSSI.DAT"},
    {kFileAdvert, kBrowseAdvert, "Tulostus", "Mainos", "kkmainos.txt"},
};

// Both kinds count, since a stored path may be in Windows or in POSIX form.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Ends a browse whether it was accepted or rejected. Before the first browse the user data is 0,
// and Hylkää then has no field to enable.
void EndBrowsing(Hwnd dialog) {
  EnableDlgItem(dialog, kBrowseAccept, false);
  if (const int field = static_cast<int>(GetUserData(dialog)); field > 0) EnableDlgItem(dialog, field, true);
}

void BrowseFile(Hwnd dialog, int field, const char* title, const char* filter, const char* extension) {
  // The present name is handed to the file dialog, and the field is rewritten only when the dialog
  // reports a choice.
  std::string name = GetDlgItemText(dialog, field);
  if (AskFileName(dialog, 0, extension, title, name, filter)) SetDlgItemText(dialog, field, name);
}

LResult FoldersProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    for (const FolderField& f : kFolderFields) {
      const std::string fallback = f.fallback ? f.fallback : WorkFolder();
      SetDlgItemText(dialog, f.field, ProfileGetString(f.section, f.key, fallback, IniPath()).substr(0, 259));
    }
    // Hyväksy writes to the field named in the user data, so it stays disabled until a browse has
    // set one.
    EnableDlgItem(dialog, kBrowseAccept, false);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  switch (id) {
    case kBrowseLicences:
      BrowseFile(dialog, kFileLicences, "Hiihtoliiton tiedosto", "Lisenssikanta|*.dat|", "dat");
      return 1;
    case kBrowseAdvert:
      BrowseFile(dialog, kFileAdvert, "Mainosteksti", "Tekstitiedosto|*.txt|", "txt");
      return 1;
    case kBrowseList: {
      // A single click only selects. Stepping into a folder takes a double click.
      if (HighWord(wParam) != LBN_DBLCLK) return 0;
      const Hwnd list = GetDlgItem(dialog, kBrowseList);
      const int item = ListBoxGetCurSel(list);
      if (item < 0) return 1;
      std::string path = GetDlgItemText(dialog, kBrowsePath);
      StepFolderPath(path, ListBoxGetText(list, item));
      // Lists before the path is shown, because ListSubfolders may add a closing separator to it.
      ListSubfolders(dialog, kBrowseList, path);
      SetDlgItemText(dialog, kBrowsePath, path);
      return 1;
    }
    case kBrowseAccept:
      SetDlgItemText(dialog, static_cast<int>(GetUserData(dialog)), GetDlgItemText(dialog, kBrowsePath));
      EndBrowsing(dialog);
      return 1;
    case kBrowseReject: EndBrowsing(dialog); return 1;
    case IDOK:
      // Takes what the fields hold, typed or browsed. A path still being browsed is not among them
      // until Hyväksy has copied it over.
      for (const FolderField& f : kFolderFields) Write(f.section, f.key, GetDlgItemText(dialog, f.field));
      EndDialog(dialog, 1);
      return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: break;
  }
  for (const FolderField& f : kFolderFields) {
    // Only the folder buttons get this far with a match: the file buttons have returned above, and
    // their rows are passed over by their fallback.
    if (f.button != id || f.fallback) continue;
    SetUserData(dialog, f.field);
    EnableDlgItem(dialog, kBrowseAccept, true);
    EnableDlgItem(dialog, f.field, false);
    std::string path = GetDlgItemText(dialog, f.field);
    ListSubfolders(dialog, kBrowseList, path);
    SetDlgItemText(dialog, kBrowsePath, path);
    return 1;
  }
  return 0;
}

// ---- PC_AIKA ----

std::string NextWholeMinute() {
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  // Rounds up to a whole minute from hundredths of a second. 12.34.01 is 45241 s, plus 59 makes
  // 45300, or 755 minutes: "12.35.00". An exact 12.34.00 stays as it is, and 23.59.30 gives 1440
  // minutes, which the % 24 turns into "0.00.00".
  const int minutes = (now / 100 + 59) / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%d.%02d.%02d", minutes / 60 % 24, minutes % 60, 0);
  return text;
}

// A confirmed change takes effect at once and there is nothing to undo, so Peruuta, Valmis and Esc
// all just close the dialog.
LResult PcClockProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemText(dialog, kPcClockField, NextWholeMinute());
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kPcClockChange: {
      const std::string typed = GetDlgItemText(dialog, kPcClockField);
      if (IsDlgButtonChecked(dialog, kPcClockAsDifference) != BST_CHECKED) {
        // The typed text is shown back for consent. The field goes to whole seconds, so the
        // hundredths are added as ",00".
        if (MessageBox(dialog, typed, "Uusi Tikoran aika", MB_YESNO) == IDYES) SetProgramClock(typed + ",00");
        return 1;
      }
      const int32_t seconds = ParseSignedSeconds(typed);
      char text[64];
      // Shows the number as it was parsed, so the operator sees how the entry was understood
      // before the clock moves.
      std::snprintf(text, sizeof text, "%d sekuntia nykyisest\xe4", seconds);
      if (MessageBox(dialog, text, "Aikaa siirret\xe4\xe4n", MB_YESNO) != IDYES) return 1;
      // The offset is in hundredths and the entry is added to it: with 500 in force, "-3" leaves
      // 200. The ini file gets the new total, not the step.
      Clock().clockOffset += seconds * 100;
      Write("Oletus", "AIKAERO", Num(Clock().clockOffset));
      AppendLog("Erotus PC:n kelloon", Num(Clock().clockOffset).c_str());
      return 1;
    }
    case kPcClockToPc: {
      // The offset is zeroed just long enough to format the PC's own time. It is put back before
      // the question, so the program's clock keeps its time while the box waits and also after a
      // No.
      const int32_t offset = Clock().clockOffset;
      Clock().clockOffset = 0;
      char pc[32];
      FormatClockTime(pc, false);
      Clock().clockOffset = offset;
      if (MessageBox(dialog, pc, "Tikoran aika samaksi kuin PC:n kello", MB_YESNO) != IDYES) return 1;
      Clock().clockOffset = 0;
      Write("Oletus", "AIKAERO", "0");
      // The logged time is the one shown in the question, not the moment of the answer.
      AppendLog("Ei eroa PC:n kelloon", pc);
      EndDialog(dialog, 1);
      return 1;
    }
    case kPcClockCancel:
    case kPcClockDone:
    case IDCANCEL: EndDialog(dialog, 1); return 1;
    default: return 0;
  }
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointer stays valid. The two
// templates below work the same way.
const DialogTemplate* SettingsTemplate() {
  static const DialogTemplate t = MakeSettingsTemplate();
  return &t;
}

const DialogTemplate* FoldersTemplate() {
  static const DialogTemplate t = MakeFoldersTemplate();
  return &t;
}

const DialogTemplate* PcClockTemplate() {
  static const DialogTemplate t = MakePcClockTemplate();
  return &t;
}

LResult SettingsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    InitSettings(dialog);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kSetBibFromClock:
      // Greys the second box but leaves its check, so switching the first box off and on brings
      // the earlier choice back.
      EnableDlgItem(dialog, kSetBibAccepted, IsDlgButtonChecked(dialog, kSetBibFromClock) == BST_CHECKED);
      return 1;
    case kSetTestSound: {
      const bool newTime = IsDlgButtonChecked(dialog, kSetNewTimeRadio) == BST_CHECKED;
      // Plays the number now in the field, so a sound can be tried before it is saved.
      MessageBeep(static_cast<uint32_t>(GetDlgItemInt(dialog, newTime ? kSetNewTimeSound : kSetOtherSound)));
      return 1;
    }
    case IDOK:
      // After a refusal the dialog stays open with the typed values, ready to be corrected.
      if (SaveSettings(dialog)) EndDialog(dialog, 1);
      return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

LResult FoldersDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return FoldersProc(dialog, message, wParam, lParam);
}

LResult PcClockDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return PcClockProc(dialog, message, wParam, lParam);
}

// Gives 1 when the settings were saved and 0 when the dialog was cancelled; the folders dialog
// does the same.
LParam OpenSettingsDialog(Hwnd owner) { return DialogBox(owner, *SettingsTemplate(), SettingsDlgProc); }
LParam OpenFoldersDialog(Hwnd owner) { return DialogBox(owner, *FoldersTemplate(), FoldersDlgProc); }
// Gives 1 however the dialog is closed, so the result does not tell whether the clock was changed.
LParam OpenPcClockDialog(Hwnd owner) { return DialogBox(owner, *PcClockTemplate(), PcClockDlgProc); }

// Returns the number of lines in the list, ".." included. When the folder cannot be read the
// result is 0 and the list stays empty, without even ".."; the path may still have got its closing
// separator.
int ListSubfolders(Hwnd dialog, int listId, std::string& path) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  // The path must end in a separator because the names are appended to it below. A backslash is
  // used only when the path has backslashes and no slash: "C:\a" becomes "C:\a\", "/a" becomes
  // "/a/", and an empty path becomes the root "/".
  if (path.empty() || !IsSeparator(path.back()))
    path += (path.find('\\') != std::string::npos && path.find('/') == std::string::npos) ? '\\' : '/';
  std::error_code error;
  std::filesystem::directory_iterator it(NativePath(path), error);
  if (error) return 0;
  std::vector<std::string> names;
  for (const auto& entry : it) {
    std::error_code e;
    // With an error code an entry that cannot be examined is skipped instead of throwing.
    // is_directory follows links, so links to folders need the second test to be left out.
    if (!entry.is_directory(e) || entry.is_symlink(e)) continue;
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] != '.') names.push_back(name);
  }
  // A directory is read in no particular order.
  std::sort(names.begin(), names.end());
  ListBoxAddString(list, "..");
  // Each line is a whole path, not a bare name: StepFolderPath takes the chosen line as the new
  // path.
  for (const std::string& name : names) ListBoxAddString(list, path + name);
  return static_cast<int>(names.size()) + 1;
}

void StepFolderPath(std::string& path, const std::string& chosen) {
  // Any line that does not begin with ".." is a full path and replaces the old one.
  if (chosen.rfind("..", 0) != 0) {
    path = chosen;
    return;
  }
  // The closing separator goes first, or the search would find it and not the parent's. "/a/b/"
  // becomes "/a/b", whose last separator is at 2, and erasing from 3 leaves "/a/". The root "/"
  // becomes empty, which ListSubfolders turns back into "/".
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
  const size_t last = path.find_last_of("\\/");
  if (last != std::string::npos) path.erase(last + 1);
}

}  // namespace tikora
