/*
 * Enters competitors into the event from their read tags, through a modal dialog. An identifier,
 * typed or delivered as a raw read, goes to Find, which fills the licence, club, name and class
 * controls from the licence data; Add then turns the controls into a competitor. Nothing but the
 * controls passes between the two steps, so the operator can correct a field before adding. Combo
 * and list rows carry class and competitor indexes as item data, which later handlers read back.
 * While open, the dialog is the receiver of reads, and a licence database session runs from
 * WM_INITDIALOG to Leave.
 */
#include "devices/tag_registration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "devices/courses.h"
#include "devices/ecb.h"
#include "devices/emit250.h"
#include "devices/raw_reads.h"
#include "core/tag_id.h"
#include "devices/tag_index.h"
#include "devices/tag_reading_window.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/aux_classes.h"
#include "services/delete_asked.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "registration/licence_update.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kAuxClassesOnly = kNoTeamResult | kNoHeader | kNoRelay | kOnlyAuxiliary;

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "TAGI_ILMO";
  t.caption = "Ilmoittautuminen tunnisteilla";
  t.cx = 400;
  t.cy = 254;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Tunniste", 6, 6, 80, 9),
      EditBox(kTagRegIdentifier, 6, 16, 150, 12),
      Button(kTagRegFind, "&Hae Tunnistetta", 160, 15, 80, 14),
      CheckBox(kTagRegAutoAdd, "Ota mukaan automaattisesti", 6, 32, 150, 10),
      Label(-1, "Lisenssi", 6, 50, 60, 9),
      EditBox(kTagRegLicence, 6, 60, 60, 12),
      Label(-1, "Numero", 72, 50, 40, 9),
      EditBox(kTagRegBib, 72, 60, 40, 12),
      Label(-1, "Nimi", 6, 78, 60, 9),
      EditBox(kTagRegName, 6, 88, 234, 12),
      Label(-1, "Seura", 6, 106, 60, 9),
      EditBox(kTagRegClub, 6, 116, 234, 12),
      Button(kTagRegAdd, "&Ota mukaan", 6, 136, 80, 14),
      Button(kTagRegEdit, "&Korjaa", 90, 136, 60, 14),
      Button(kTagRegDelete, "&Poista", 154, 136, 60, 14),
      Button(kTagRegTagFile, "&M\xe4\xe4rit\xe4 tunnistetiedosto", 6, 156, 120, 14),
      Button(kTagRegNewClass, "&Tyhjenn\xe4 / listaa uusi sarja", 130, 156, 110, 14),
      Label(-1, "Sarja", 248, 6, 40, 9),
      ComboBox(kTagRegClassCombo, 248, 16, 146, 120),
      ListBox(kTagRegCompetitors, 248, 34, 146, 156, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_USETABSTOPS),
      Label(-1, "Lis\xe4sarjat", 6, 176, 80, 9),
      // The model of the auxiliary-class boxes, which replace it one per class.
      CheckBox(kTagRegAuxBoxes, "Lis\xe4sarja", 6, 187, 60, 10, BS_AUTOCHECKBOX),
      DefaultButton(kTagRegDone, "&Valmis", 338, 234, 56, 14),
  };
  return t;
}

// Works from a width, not a terminator, because fields such as the club are padded with spaces to
// their full size.
std::string Trimmed(const char* text, size_t width) {
  return std::string(text, static_cast<size_t>(TrimmedLength(text, static_cast<int>(width))));
}

// Returns 0 when no row is selected. Class indexes start at 1, so callers test for a value below
// 1.
int SelectedClass(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kTagRegClassCombo);
  const int row = ComboGetCurSel(combo);
  return row < 0 ? 0 : static_cast<int>(ComboGetItemData(combo, row));
}

std::string Row(int i) {
  const Competitor& c = CompetitorAt(i);
  char bib[16];
  std::snprintf(bib, sizeof bib, "%d", c.bib);
  std::string row = std::string(bib) + "  " + Trimmed(c.name.data(), c.name.size());
  const std::string club = Trimmed(c.club.data(), c.club.size());
  if (!club.empty()) row += ", " + club;
  return row;
}

// The class's competitors listed and the bib field one above its highest.
void ListClass(Hwnd dialog) {
  const int cls = SelectedClass(dialog);
  const Hwnd list = GetDlgItem(dialog, kTagRegCompetitors);
  ListBoxResetContent(list);
  // Without a class the list stays empty and the bib field keeps its value.
  if (cls < 1) return;
  // Starting from 0 makes an empty class propose bib 1; a class with bibs 4 and 9 proposes 10.
  int highest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    highest = std::max<int>(highest, c.bib);
    // The competitor's index travels with the row, since row numbers skip the other classes and do
    // not match the table.
    ListBoxSetItemData(list, ListBoxAddString(list, Row(i)), i);
  }
  SetDlgItemInt(dialog, kTagRegBib, highest + 1);
}

// Lists the class itself after moving the selection, without waiting for a CBN_SELCHANGE. If no
// row carries the class, the selection stays and its class is listed again.
void ChooseClass(Hwnd dialog, int cls) {
  const Hwnd combo = GetDlgItem(dialog, kTagRegClassCombo);
  for (int row = 0; row < ComboGetCount(combo); ++row)
    if (ComboGetItemData(combo, row) == cls) ComboSetCurSel(combo, row);
  ListClass(dialog);
}

void Find(Hwnd dialog) {
  std::string text = GetDlgItemText(dialog, kTagRegIdentifier);
  if (text.size() > 38) text.resize(38);
  std::string first, second;
  const int n = SplitTwoTokens(text, &first, &second);
  if (n < 1) return;
  int32_t licence = -1;
  // With two tokens the second is looked up first, and the first only if that gives a negative
  // licence. A single token goes straight to the lookup below.
  if (n >= 2) licence = FindLicenceByTag(second);
  if (licence < 0) licence = FindLicenceByTag(first);
  LicenceRecord record;
  // Returning here also skips the automatic Add, so a tag with no licence record is not entered
  // unattended.
  if (licence < 0 || FindLicenceRecord(static_cast<uint32_t>(licence), &record) != 0) {
    SetDlgItemText(dialog, kTagRegName, "Ei tietoa");
    return;
  }
  SetDlgItemInt(dialog, kTagRegLicence, static_cast<int>(record.licence));
  SetDlgItemText(dialog, kTagRegClub, Trimmed(record.club.data(), 36));
  SetDlgItemText(dialog, kTagRegName, Trimmed(record.name.data(), 32));
  // Choosing the class also proposes its next bib, so this must come before Add reads the bib
  // field.
  if (record.suggestedClass > 0) ChooseClass(dialog, record.suggestedClass);
  // Posted, not called, so Add runs from the message loop after Find has returned and takes the
  // same path as a click on the button.
  if (IsDlgButtonChecked(dialog, kTagRegAutoAdd)) PostMessage(dialog, WM_COMMAND, kTagRegAdd, 0);
}

void Add(Hwnd dialog) {
  const EventData& e = Event();
  const std::string licenceText = GetDlgItemText(dialog, kTagRegLicence);
  // An empty field counts as licence 0, which skips the duplicate search.
  const int32_t licence = licenceText.empty() ? 0 : ParseLicenceNumber(licenceText.c_str());
  if (licence > 0) {
    for (int i = 0; i < e.CompetitorCount(); ++i) {
      if (ParseLicenceNumber(CompetitorAt(i).licence.data()) != licence) continue;
      // No is the default button. It hands the index of the competitor already holding the licence
      // to the main window and adds nothing; Yes leaves the loop, so the question comes once even
      // if several share the licence.
      if (MessageBox(dialog, "Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", MB_YESNO | MB_DEFBUTTON2) == IDNO) {
        if (const Hwnd main = GetParent(dialog)) SendMessage(main, WM_COMMAND, 2075, i);
        return;
      }
      break;
    }
  }
  const int cls = SelectedClass(dialog);
  if (cls < 1) return;
  const int bib = GetDlgItemInt(dialog, kTagRegBib);
  const ClassRecord& k = ClassAt(cls);
  const TimeValue start = CalcStartTime(bib, k.firstNumber, k.firstStart, k.parallel, k.interval);
  std::string name = GetDlgItemText(dialog, kTagRegName);
  const int i = AddCompetitor(cls, bib, name, false);
  // A negative index means no record was made, so nothing below may touch the table.
  if (i < 0) {
    MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK);
    return;
  }
  Competitor& c = CompetitorAt(i);
  std::string club = GetDlgItemText(dialog, kTagRegClub);
  // The cut keeps the copy within the 36 bytes blanked below; a shorter club keeps spaces after
  // it.
  if (club.size() > 36) club.resize(36);
  // Control characters become spaces. The cast matters where char is signed: a letter such as \xe4
  // would be negative and pass for a control character.
  for (char& ch : club)
    if (static_cast<unsigned char>(ch) < 32) ch = ' ';
  std::memset(c.club.data(), ' ', 36);
  std::memcpy(c.club.data(), club.data(), club.size());
  c.flags &= ~static_cast<uint32_t>(kFlagThousandths);
  c.startTime = start;
  std::string first, second;
  const int n = SplitTwoTokens(GetDlgItemText(dialog, kTagRegIdentifier), &first, &second);
  // Both tags are cleared first, so a missing token leaves its tag empty.
  c.tag = TagId{};
  c.tag2 = TagId{};
  if (n >= 1) PackTagId(c.tag.data(), first, 8);
  if (n >= 2) PackTagId(c.tag2.data(), second, 8);
  // Gets only the index, so both tags must be in the record by now.
  NoteCompetitorTags(i);
  // A box's id is the base plus the class index, 3203 for class 3. Not every class has a box,
  // hence the test that it exists.
  for (int aux = 1; aux <= Event().ClassCount(); ++aux)
    if (GetDlgItem(dialog, kTagRegAuxBoxes + aux) && IsDlgButtonChecked(dialog, kTagRegAuxBoxes + aux))
      AddAuxClassMember(aux, i);
  // Counts on from the bib just used, not from the highest in the class: after 57 the field shows
  // 58, ready for the next athlete.
  SetDlgItemInt(dialog, kTagRegBib, bib + 1);
  const Hwnd list = GetDlgItem(dialog, kTagRegCompetitors);
  const int row = ListBoxAddString(list, Row(i));
  ListBoxSetItemData(list, row, i);
  ListBoxSetCurSel(list, row);
}

int SelectedCompetitor(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTagRegCompetitors);
  const int row = ListBoxGetCurSel(list);
  // -1 means no selection, because 0 is a valid competitor index.
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

void ChooseTagFile(Hwnd dialog) {
  const std::string ini = WorkFilePath("Tikora.ini");
  FileDialogRequest request;
  request.owner = dialog;
  request.filters = {{"Excel Files", "*.csv"}, {"Text Files", "*.txt"}, {"Paradox Files", "*.prn;*.csv"}};
  request.fileName = ProfileGetString("Tunnisteet", "Kilpailijat", "tunnisteet.csv", ini);
  request.title = "Mist\xe4 haetaan";
  request.defaultExtension = "csv";
  // Cancelling leaves both the tag file in use and the stored setting as they were.
  if (!GetOpenFileName(request)) return;
  CloseTagFile();
  ProfileWriteString("Tunnisteet", "Kilpailijat", request.fileName, ini);
}

void OnRawRead(Hwnd dialog, WParam wParam, LParam lParam) {
  const std::string text = RawReadText(static_cast<int>(HighWord(wParam)), lParam);
  SetDlgItemText(dialog, kTagRegIdentifier, text);
  // An empty read clears the identifier field but starts no lookup.
  if (!text.empty()) Find(dialog);
}

void Leave(Hwnd dialog) {
  // Cleared only while it still names this dialog, so a window that has since taken over the reads
  // keeps them.
  if (Network().readReceiverWindow.load() == dialog) Network().readReceiverWindow = 0;
  Sarjatarkistus();
  EndLicenceDbSession();
  EndDialog(dialog, 0);
}

}  // namespace

const DialogTemplate& TagRegistrationTemplate() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult TagRegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      Network().readReceiverWindow = dialog;
      BeginLicenceDbSession(dialog);
      EditSetLimit(GetDlgItem(dialog, kTagRegName), 33);
      EditSetLimit(GetDlgItem(dialog, kTagRegClub), 37);
      ListBoxSetTabStops(GetDlgItem(dialog, kTagRegCompetitors), {12, 24, 50, 120});
      const Hwnd combo = GetDlgItem(dialog, kTagRegClassCombo);
      for (int c = 1; c <= Event().ClassCount(); ++c) {
        // The code is a fixed-size array that may fill its whole width; strnlen stops at its end
        // where strlen could run on.
        const auto& code = ClassAt(c).code;
        ComboSetItemData(combo, ComboAddString(combo, std::string(code.data(), strnlen(code.data(), code.size()))), c);
      }
      // One box per auxiliary class, in the model box's place.
      CreateClassCheckboxes(dialog, kTagRegAuxBoxes, -1, 3, 0, false);
      if (ComboGetCount(combo) > 0) {
        ComboSetCurSel(combo, 0);
        CreateClassCheckboxes(dialog, kTagRegAuxBoxes, kAuxClassesOnly, 3, Event().MaxClasses(), false);
        ListClass(dialog);
      }
      return 1;
    }
    case WM_DESTROY:
      // However the dialog ends, reads stop coming here.
      if (Network().readReceiverWindow.load() == dialog) Network().readReceiverWindow = 0;
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      // Tested on the low word alone, because the high word carries a value that RawReadText
      // needs.
      if (id == static_cast<int>(CmdRawRead)) {
        OnRawRead(dialog, wParam, lParam);
        return 1;
      }
      switch (id) {
        case kTagRegFind: Find(dialog); return 1;
        case kTagRegAdd: Add(dialog); return 1;
        case kTagRegEdit:
        case kTagRegDelete: {
          const int i = SelectedCompetitor(dialog);
          if (i < 0) return 1;
          if (id == kTagRegEdit) EditCompetitor(dialog, i);
          else DeleteCompetitorAsked(dialog, i);  // followed through what arrives meanwhile
          Sarjatarkistus();
          // The rows hold text and indexes taken before the change, so the list is rebuilt from
          // the table.
          ListClass(dialog);
          return 1;
        }
        case kTagRegTagFile: ChooseTagFile(dialog); return 1;
        case kTagRegNewClass: ListClass(dialog); return 1;
        case kTagRegClassCombo:
          if (HighWord(wParam) == CBN_SELCHANGE) ListClass(dialog);
          return 1;
        case kTagRegDone:
        // Closing the window takes the same way out as the Done button, so the licence session
        // ends in both cases.
        case IDCANCEL: Leave(dialog); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

LResult OpenTagRegistration(Hwnd mainWindow) {
  // Returns only once Leave has ended the dialog. The owner given here is the window that Add
  // reaches through GetParent.
  DialogBox(mainWindow, TagRegistrationTemplate(), TagRegistrationDlgProc, 0);
  return 0;
}

}  // namespace tikora
