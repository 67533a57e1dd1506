/*
 * Runs the tag reading dialog: raw blocks from the readers become numbers or ids on a list, and
 * the operator finds, creates or updates the competitor they belong to. A block reaches the main
 * window in OnForeignTag, which opens the dialog if needed and posts the block on to
 * TagReadingDlgProc, where OnRawBlock decodes it. Competitors found go onto a second list whose
 * selected row is what Attach and MarkRelayLegs write to. DeviceState holds the window handle and
 * the Emit slot's saved state; opening changes that slot and Leave restores it, so the two must
 * stay paired.
 */
#include "devices/tag_reading_window.h"
#include "devices/tag_index.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/device_messages.h"
#include "devices/dialog_templates.h"
#include "devices/port_slots.h"
#include "devices/emit250.h"
#include "devices/emit_file.h"
#include "core/tag_id.h"
#include "devices/tag_reads.h"
#include "services/settings.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// The slot state in force while the dialog is open; WM_INITDIALOG saves the previous one and Leave
// puts it back.
constexpr int kEmitRawState = 136;
constexpr int kNameWidth = 32;  // the Emit 250 thread hands frames on unread

// The hex box starts hidden and is shown by its check box. In the captions a \x escape takes in
// every hex digit after it, so a letter a to f directly after one needs a split literal.
DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "TOKENIT";
  t.caption = "Tunnisteiden luenta";
  t.cx = 420;
  t.cy = 200;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Luetut", 6, 4, 80, 9),
      ListBox(kTokenReadList, 6, 14, 90, 120, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Button(kTokenRemove, "&Poista valittu", 6, 138, 90, 14),
      Button(kTokenClearList, "&Tyhj\xe4\xe4 lista", 6, 156, 90, 14),
      Label(-1, "Tunniste", 104, 4, 60, 9),
      EditBox(kTokenIdentifier, 104, 14, 110, 12),
      Label(-1, "Nimi", 104, 32, 60, 9),
      EditBox(kTokenName, 104, 42, 220, 12, ES_AUTOHSCROLL | ES_READONLY),
      Label(-1, "Numero", 104, 60, 50, 9),
      EditBox(kTokenBib, 104, 70, 50, 12),
      Label(-1, "Tunniste kilpailijalla", 164, 60, 80, 9),
      EditBox(kTokenTag, 164, 70, 78, 12),
      Label(-1, "Toinen tunniste", 246, 60, 78, 9),
      EditBox(kTokenTag2, 246, 70, 78, 12),
      CheckBox(kTokenShowHex, "&N\xe4yt\xe4 luentatulos hexana", 104, 88, 150, 10),
      Hidden(EditBox(kTokenHexBox, 104, 102, 220, 68, ES_MULTILINE | ES_READONLY | WS_VSCROLL)),
      ComboBox(kTokenClassCombo, 332, 4, 82, 12),
      ListBox(kTokenCompetitors, 332, 20, 82, 72, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Button(kTokenFindTag, "&Hae tunnistetta", 332, 96, 82, 14),
      Button(kTokenFindBib, "&Etsi numeroa", 332, 112, 82, 14),
      Button(kTokenAttach, "&Kiinnit\xe4", 332, 128, 82, 14),
      Button(kTokenNewCompetitor, "&Lis\xe4\xe4 uusi kilpailija", 332, 144, 82, 14),
      Button(kTokenRelayLegs, "&Merkkaa ajat viestin osuusajoiksi", 104, 156, 220, 14),
      Label(kTokenStatus, "", 6, 182, 300, 9),
      DefaultButton(kTokenDone, "&Valmis", 358, 178, 56, 14),
  };
  return t;
}

std::string Number(long n) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", n);
  return text;
}

// Comparing i + 1 with the size keeps an empty block from wrapping around as size() - 1 would. An
// 18-byte block gives 17 bytes: 16 on the first line and one on the second.
std::string HexDump(std::string_view block) {
  std::string text;
  char byte[8];
  // All but the last byte, 16 to a line.
  for (size_t i = 0; i + 1 < block.size(); ++i) {
    // Without the unsigned cast a byte above 7f could be sign-extended, and its dump would no
    // longer be two digits.
    std::snprintf(byte, sizeof byte, "%02x ", static_cast<unsigned char>(block[i]));
    text += byte;
    if (i % 16 == 15) text += "\r\r\n";
  }
  return text;
}

// Walks the list ParseTagReport builds, a length byte before each id and a zero at the end, and
// puts a comma after each id, the last one too. A packet that is refused or holds no record gives
// an empty text.
std::string TagIdsHex(std::string_view packet) {
  std::string ids;
  if (ParseTagReport(&ids, packet) <= 0) return {};
  std::string text;
  // Sized for the largest length one byte can hold, 255, at two digits a byte plus the terminator.
  char hex[2 * 255 + 1];
  for (size_t at = 0; at < ids.size() && ids[at] != 0;) {
    const int n = static_cast<unsigned char>(ids[at]);
    FormatTagHex(2 * n, hex, reinterpret_cast<const uint8_t*>(ids.data() + at + 1));
    text += hex;
    text += ',';
    at += 1 + static_cast<size_t>(n);
  }
  return text;
}

// Everyone whose tag is the read number, shown in turn (the last stays).
void ShowCarriers(Hwnd dialog, const std::string& number) {
  TagId wanted{};
  if (PackTagId(wanted.data(), number, static_cast<int>(wanted.size())) <= 0) return;
  for (int i : FindTagCarriers(wanted)) {
    const Competitor& c = CompetitorAt(i);
    SetDlgItemText(dialog, kTokenName,
                   std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), kNameWidth))));
    SetDlgItemInt(dialog, kTokenBib, c.bib);
    char tag[2 * 8 + 1];
    UnpackTagDigits(8, tag, c.tag.data());
    SetDlgItemText(dialog, kTokenTag, tag);
  }
}

// The high word of wParam tells the kind of block. ECB text and Emit frames give a number, which
// is listed and looked up; a tag packet only fills the identifier box and leaves number at 0, so
// it skips both.
void OnRawBlock(Hwnd dialog, WParam wParam, LParam lParam) {
  const std::string* block = PayloadValue<std::string>(lParam);
  if (!block) return;
  long number = 0;
  switch (HighWord(wParam)) {
    case kRawEcbText: number = ParseEcbTagNumber(*block); break;
    case kRawTagPacket: SetDlgItemText(dialog, kTokenIdentifier, TagIdsHex(*block)); break;
    case kRawEmitFrame:
      // GetCardNumber gets a bare pointer and no length, so a short frame has to be stopped here.
      if (block->size() >= 5) number = GetCardNumber(reinterpret_cast<const uint8_t*>(block->data()), nullptr);
      break;
    default: break;
  }
  if (number > 0) {
    const std::string text = Number(number);
    const Hwnd list = GetDlgItem(dialog, kTokenReadList);
    // The match must be exact, or 12 could be taken for a listed 123. A repeated read beeps and is
    // not listed again, but it is still shown with its carriers.
    if (ListBoxFindStringExact(list, -1, text) >= 0)
      MessageBeep(StartupSettings().otherBeep);
    else
      ListBoxAddString(list, text);
    SetDlgItemText(dialog, kTokenIdentifier, text);
    ShowCarriers(dialog, text);
  }
  if (IsDlgButtonChecked(dialog, kTokenShowHex)) SetDlgItemText(dialog, kTokenHexBox, HexDump(*block));
}

// The text is read before the row is deleted and stays in the identifier box. The selection then
// keeps its place: with three rows, deleting row 0 selects the new row 0, and deleting row 2
// leaves two rows and selects row 1.
void RemoveSelectedRead(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTokenReadList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  SetDlgItemText(dialog, kTokenIdentifier, ListBoxGetText(list, row));
  const int left = ListBoxDeleteString(list, row);
  if (left > 0) ListBoxSetCurSel(list, row < left ? row : left - 1);
}

// Unhandled reads make the operator confirm; false keeps the list.
bool MayDropReads(Hwnd dialog) {
  if (ListBoxGetCount(GetDlgItem(dialog, kTokenReadList)) == 0) return true;
  // No is the default button, so an accidental Enter keeps the reads.
  return MessageBox(dialog, "Lopetat t\xe4lt\xe4 er\xe4\xe4", "Tunnistelistalla on k\xe4sittelem\xe4tt\xf6mi\xe4 !!",
                    MB_YESNO | MB_DEFBUTTON2) != IDNO;
}

// 0 when the window goes, 1 when the operator keeps it.
LResult Leave(Hwnd dialog) {
  if (!MayDropReads(dialog)) return 1;
  DeviceState& d = Devices();
  // Restored only after the operator has agreed to leave, since a refused close must keep the
  // reader in its raw state. Setting the slot to -1 afterwards keeps a second Leave from writing
  // the saved state again.
  if (d.tokenEmitSlot >= 0) d.slots[static_cast<size_t>(d.tokenEmitSlot)].state = d.tokenEmitSavedState;
  d.tokenEmitSlot = -1;
  // The main window destroys the dialog and clears the stored handle. The message is posted, so
  // this handler has returned before its window goes.
  PostMessage(GetParent(dialog), MsgForeignTag, kForeignTagClose, 0);
  return 0;
}

std::string TagText(const TagId& tag) {
  char text[2 * 8 + 1] = {};
  UnpackTagDigits(8, text, tag.data());
  return text;
}

// Fills the boxes that Attach and the searches later read back. The class row is found by its item
// data, the class index, and the relay button is enabled only for a class with legs; the index is
// tested first because classes are numbered from 1.
void ShowCompetitor(Hwnd dialog, int i) {
  const Competitor& c = CompetitorAt(i);
  SetDlgItemText(dialog, kTokenName, std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), kNameWidth))));
  SetDlgItemInt(dialog, kTokenBib, c.bib);
  SetDlgItemText(dialog, kTokenTag, TagText(c.tag));
  SetDlgItemText(dialog, kTokenTag2, TagText(c.tag2));
  const Hwnd combo = GetDlgItem(dialog, kTokenClassCombo);
  for (int row = 0; row < ComboGetCount(combo); ++row)
    if (ComboGetItemData(combo, row) == c.classIndex) ComboSetCurSel(combo, row);
  EnableDlgItem(dialog, kTokenRelayLegs, c.classIndex >= 1 && ClassAt(c.classIndex).legs > 0);
}

// The row carries the competitor's table index as item data, which SelectedCompetitor reads back;
// the text alone could not identify a competitor when bibs repeat.
int AddCompetitorRow(Hwnd list, int i) {
  const Competitor& c = CompetitorAt(i);
  const int row = ListBoxAddString(
      list, std::to_string(c.bib) + " " + std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), kNameWidth))));
  ListBoxSetItemData(list, row, i);
  return row;
}

// Lists the competitors found; the first is selected and shown.
void ListFound(Hwnd dialog, const std::vector<int>& found) {
  // The old rows go even when nothing was found, so no earlier competitor stays selected for
  // Attach to write to.
  const Hwnd list = GetDlgItem(dialog, kTokenCompetitors);
  ListBoxResetContent(list);
  for (int i : found) AddCompetitorRow(list, i);
  if (found.empty()) {
    SetDlgItemText(dialog, kTokenStatus, "Ei nyt l\xf6ytynyt");
    return;
  }
  ListBoxSetCurSel(list, 0);
  ShowCompetitor(dialog, found[0]);
  char text[48];
  std::snprintf(text, sizeof text, "L\xf6ytyi %d kappaletta", static_cast<int>(found.size()));
  SetDlgItemText(dialog, kTokenStatus, text);
}

// One more competitor on the list, selected and shown.
void AddFound(Hwnd dialog, int i) {
  // Earlier rows stay, where ListFound would clear them.
  const Hwnd list = GetDlgItem(dialog, kTokenCompetitors);
  ListBoxSetCurSel(list, AddCompetitorRow(list, i));
  ShowCompetitor(dialog, i);
}

// A tag box with fewer than four characters counts as not filled in: the identifier box is used
// instead and copied over it, so the operator sees what was searched for.
void FindByTag(Hwnd dialog) {
  std::string text = GetDlgItemText(dialog, kTokenTag);
  if (text.size() < 4) {
    text = GetDlgItemText(dialog, kTokenIdentifier);
    SetDlgItemText(dialog, kTokenTag, text);
  }
  TagId wanted{};
  if (text.empty() || PackTagId(wanted.data(), text, 8) <= 0) {
    SetDlgItemText(dialog, kTokenStatus, "Tunnistenumero puuttuu");
    return;
  }
  ListFound(dialog, FindTagCarriers(wanted));
}

// Walks the whole table and does not stop at the first match, so competitors sharing a bib are all
// listed, in table order.
void FindByBib(Hwnd dialog) {
  const int bib = GetDlgItemInt(dialog, kTokenBib);
  std::vector<int> found;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).bib == bib) found.push_back(i);
  ListFound(dialog, found);
}

int SelectedCompetitor(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kTokenCompetitors);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

// Both checks come before the first write, so a missing selection or a short identifier leaves the
// competitor as it was.
void Attach(Hwnd dialog) {
  const int i = SelectedCompetitor(dialog);
  if (i < 0) {
    SetDlgItemText(dialog, kTokenStatus, "Ei valittua kilpailijaa");
    return;
  }
  const std::string tag = GetDlgItemText(dialog, kTokenIdentifier);
  if (tag.size() < 4) {
    SetDlgItemText(dialog, kTokenStatus, "Tunnistenumero liian lyhyt");
    return;
  }
  Competitor& c = CompetitorAt(i);
  PackTagId(c.tag.data(), tag, 8);
  SetDlgItemText(dialog, kTokenTag, tag);
  // ShowCompetitor filled this box from the record, so a second tag the operator has not touched
  // is written back.
  const std::string second = GetDlgItemText(dialog, kTokenTag2);
  if (second.size() >= 4)
    PackTagId(c.tag2.data(), second, 8);
  else
    SetDlgItemText(dialog, kTokenTag2, "");
  // Must follow the tag writes, because the index reads the record here. Without it a look-up of
  // the new tag would miss this competitor until the next change sweep.
  NoteCompetitorTags(i);
  // The selected read counts as handled and leaves the list, so MayDropReads asks only about the
  // rows that remain.
  RemoveSelectedRead(dialog);
}

// The stored card of the identifier times the legs of the selected competitor's team.
void MarkRelayLegs(Hwnd dialog) {
  // The tags are stored before the card is looked up, so they stay attached even when no card is
  // found or the legs cannot be marked.
  const int i = SelectedCompetitor(dialog);
  if (i < 0) {
    SetDlgItemText(dialog, kTokenStatus, "Ei valittua urheilijaa/joukkuetta");
    return;
  }
  const std::string tag = GetDlgItemText(dialog, kTokenIdentifier);
  if (tag.size() < 4) {
    SetDlgItemText(dialog, kTokenStatus, "Tunnistekent\xe4n 1 tieto liian lyhyt");
    return;
  }
  Competitor& c = CompetitorAt(i);
  PackTagId(c.tag.data(), tag, 8);
  const std::string second = GetDlgItemText(dialog, kTokenTag2);
  if (second.size() >= 4) PackTagId(c.tag2.data(), second, 8);
  NoteCompetitorTags(i);
  // The stored cards are keyed by number, so the identifier text is read as a decimal.
  const uint32_t number = static_cast<uint32_t>(std::strtoul(tag.c_str(), nullptr, 10));
  if (!FindEmitCard(number)) {
    SetDlgItemText(dialog, kTokenStatus, "Tagille ei l\xf6ytynyt leimauksia");
    return;
  }
  // The legs come from the competitor's class, and a negative result means failure. ClassAt relies
  // on the button being enabled only for a class index of 1 or more.
  if (MarkRelayLegsFromCard(i, ClassAt(c.classIndex).legs, c.startTime, number) < 0) {
    SetDlgItemText(dialog, kTokenStatus, "Viestin vaihtoajoissa virhe");
    return;
  }
  SetDlgItemText(dialog, kTokenStatus, "Viestin vaihtoajat merkattu");
}

void NewCompetitor(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kTokenClassCombo);
  const int row = ComboGetCurSel(combo);
  if (row < 0) return;
  const int cls = static_cast<int>(ComboGetItemData(combo, row));
  // The new bib is one above the highest in use: bibs 1, 2 and 250 give 251, and an empty table
  // gives 1.
  int highest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) highest = std::max<int>(highest, CompetitorAt(i).bib);
  const int i = AddCompetitor(cls, highest + 1, "Uusi", false);
  if (i < 0) {
    MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK);
    return;
  }
  // Selects the new competitor, so the read in the identifier box can be attached at once.
  ListFound(dialog, {i});
}

// The first class is preselected so that NewCompetitor has one to use. Stored Emit cards are
// listed before the recent tag reads, and the first row goes to the identifier box. The relay
// button stays disabled until ShowCompetitor has a competitor to judge by.
void FillReadsAndClasses(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kTokenClassCombo);
  for (int c = 1; c <= Event().ClassCount(); ++c) {
    const auto& code = ClassAt(c).code;
    // The code may fill its array with no terminator, so strnlen bounds the copy.
    const int at = ComboAddString(combo, std::string(code.data(), strnlen(code.data(), code.size())));
    ComboSetItemData(combo, at, c);
  }
  if (ComboGetCount(combo) > 0) ComboSetCurSel(combo, 0);
  const Hwnd list = GetDlgItem(dialog, kTokenReadList);
  for (const EmitCard* card = EmitCards().head; card; card = card->next) ListBoxAddString(list, Number(card->cardNumber));
  ListTagReads(dialog, kTokenReadList);
  if (ListBoxGetCount(list) > 0) SetDlgItemText(dialog, kTokenIdentifier, ListBoxGetText(list, 0));
  EnableDlgItem(dialog, kTokenRelayLegs, false);
}

}  // namespace

const DialogTemplate& TagReadingTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult TagReadingDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CheckDlgButton(dialog, kTokenShowHex, 0);
      FillReadsAndClasses(dialog);
      int count = 0;
      DeviceState& d = Devices();
      d.tokenEmitSlot = FindDeviceSlot(kDeviceEmit250, &count);
      if (d.tokenEmitSlot >= 0) {
        PortSlot& slot = d.slots[static_cast<size_t>(d.tokenEmitSlot)];
        // The old state must be saved before the raw one replaces it, or Leave would have nothing
        // to restore.
        d.tokenEmitSavedState = slot.state;
        slot.state = kEmitRawState;
      } else {
        SetDlgItemText(dialog, kTokenStatus, "250-lukija ei ole k\xe4yt\xf6ss\xe4");
      }
      return 1;
    }
    case MsgForeignTag:
      OnRawBlock(dialog, wParam, lParam);
      return 0;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kTokenDone:
        case IDCANCEL: return Leave(dialog);  // a close comes as Cancel
        case kTokenRemove: RemoveSelectedRead(dialog); return 0;
        case kTokenClearList:
          if (MayDropReads(dialog)) ListBoxResetContent(GetDlgItem(dialog, kTokenReadList));
          return 0;
        case kTokenShowHex:
          ShowDlgItem(dialog, kTokenHexBox, IsDlgButtonChecked(dialog, kTokenShowHex) != 0);
          return 0;
        case kTokenFindTag: FindByTag(dialog); return 0;
        case kTokenFindBib: FindByBib(dialog); return 0;
        case kTokenAttach: Attach(dialog); return 0;
        case kTokenNewCompetitor: NewCompetitor(dialog); return 0;
        case kTokenRelayLegs: MarkRelayLegs(dialog); return 0;
        case kTokenCompetitors: {
          const int i = SelectedCompetitor(dialog);
          // The list sends other notifications too, and only a changed selection should refill the
          // boxes.
          if (i >= 0 && HighWord(wParam) == LBN_SELCHANGE) ShowCompetitor(dialog, i);
          return 0;
        }
        case kTokenReadList: {
          const Hwnd list = GetDlgItem(dialog, kTokenReadList);
          const int row = ListBoxGetCurSel(list);
          if (row < 0) return 0;
          SetDlgItemText(dialog, kTokenIdentifier, ListBoxGetText(list, row));
          // A two-tag athlete's recent read names its competitor at once.
          const LParam data = ListBoxGetItemData(list, row);
          // The item data packs two values: the low word marks a recent read and the high word is
          // the competitor's index. With kTagReadRow low and 12 high, competitor 12 is added to
          // the found list.
          if (HighWord(wParam) == LBN_SELCHANGE && LowWord(static_cast<WParam>(data)) == kTagReadRow) {
            const int competitor = static_cast<int>(HighWord(static_cast<WParam>(data)));
            // The index was stored when the list was filled and the table may have shrunk since,
            // so it is checked before use.
            if (competitor < Event().CompetitorCount()) AddFound(dialog, competitor);
          }
          return 0;
        }
        default: return 0;
      }
    default: return 0;
  }
}

// The stored handle can outlive its window, so it is checked with IsWindow and a dead one counts
// as none.
Hwnd TokenWindow() {
  const Hwnd w = Devices().tokenWindow;
  return w && IsWindow(w) ? w : 0;
}

LResult OnForeignTag(Hwnd mainWindow, WParam wParam, LParam lParam) {
  Hwnd& token = Devices().tokenWindow;
  if (wParam == kForeignTagClose) {
    if (const Hwnd open = TokenWindow()) DestroyWindow(open);
    token = 0;
    return 0;
  }
  Hwnd window = TokenWindow();
  if (!window) {
    // WM_INITDIALOG runs inside CreateDialog, so the lists are filled and the Emit slot switched
    // before the block posted below arrives.
    window = CreateDialog(mainWindow, TagReadingTemplate(), TagReadingDlgProc, 0);
    if (!window) {
      ShowLastError(mainWindow, "Ikkunan luonti");
      return -1;
    }
    token = window;
  }
  // The first read that opens the window is shown in it too, not dropped.
  std::unique_ptr<Payload> block = TakePayload(lParam);
  // Ownership passes from lParam to this pointer and on into the new message; block is empty after
  // the move.
  if (block)
    PostOwned(window, MsgForeignTag, wParam, std::move(block));
  else
    PostMessage(window, MsgForeignTag, wParam, 0);
  return 0;
}

// Only one such window may be open: a second would save the raw state as the slot's old one, and
// closing would then not bring back the real one.
LResult OpenTagReading(Hwnd mainWindow) {
  if (TokenWindow()) return 0;
  const Hwnd window = CreateDialog(mainWindow, TagReadingTemplate(), TagReadingDlgProc, 0);
  if (!window) return -1;
  Devices().tokenWindow = window;
  return 0;
}

// Fields end at a semicolon, CR or LF, and the text ends at ETX. The first field starting with N
// decides: "A1;N500123;B2" skips A1 and gives 500123. With no such field the result is 0, which
// OnRawBlock takes as no number.
long ParseEcbTagNumber(std::string_view text) {
  constexpr char kEtx = 3;
  size_t at = 0;
  while (at < text.size() && text[at] != kEtx) {
    size_t end = at;
    while (end < text.size() && text[end] != ';' && text[end] != '\r' && text[end] != '\n' && text[end] != kEtx) ++end;
    if (end > at && text[at] == 'N') {
      // Copied because strtol needs a terminated string, which a view does not promise.
      const std::string field(text.substr(at + 1, end - at - 1));
      return std::strtol(field.c_str(), nullptr, 10);
    }
    if (end < text.size() && text[end] == kEtx) break;
    at = end + 1;
  }
  return 0;
}

// Returns the number of ids taken, -1 when byte 6 is not a quote mark, or -2 when the header is
// cut short or the low bit of byte 8 is clear; out is untouched on both errors. Two-byte values
// have the high byte first.
int ParseTagReport(std::string* out, std::string_view packet) {
  auto byte = [&packet](size_t i) { return static_cast<unsigned char>(packet[i]); };
  constexpr size_t kHeader = 11;
  if (packet.size() < 7 || packet[6] != '"') return -1;
  if (packet.size() < kHeader || !(byte(8) & 1)) return -2;
  const int records = byte(9) << 8 | byte(10);
  int taken = 0;
  size_t at = kHeader;
  // The announced count is only an upper limit: a packet that ends early gives the records that
  // fit.
  for (; taken < records && at + 5 <= packet.size(); ++taken) {
    const size_t length = static_cast<size_t>(byte(at) << 8 | byte(at + 1));
    const size_t n = byte(at + 4);
    // A record shorter than its identifier or past the packet ends the list.
    if (length < 5 + n || at + 5 + n > packet.size()) break;
    out->push_back(static_cast<char>(n));
    // The id bytes are stored in reverse. A record 00 07 xx xx 02 34 12 has length 7, its five
    // fixed bytes included, and n = 2; it adds 02 12 34 to out.
    for (size_t i = n; i >= 1; --i) out->push_back(packet[at + 4 + i]);
    at += length;
  }
  // The closing zero is added even when no record was taken; it is the mark TagIdsHex stops at.
  out->push_back(0);
  return taken;
}

}  // namespace tikora
