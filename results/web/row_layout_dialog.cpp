/*
 * Edits one HTML row layout of the ini file in a dialog, and saves it. The row list box is the
 * working copy: its order is the column order and its item data packs the field code with the
 * width, so editing, preview and saving all read the list. The command id in the dialog's user
 * data decides which section is loaded and written. Opening fills the list, edits enable the save
 * button, which doubles as the mark for unsaved changes, and SaveRowParams rewrites the section.
 */
#include "results/web/row_layout_dialog.h"

#include <algorithm>
#include <string>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/work_folder.h"
#include "mainwindow/display_settings.h"
#include "mainwindow/file_dialog.h"
#include "mainwindow/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/row_layouts.h"
#include "results/web/template_archives.h"

namespace tikora {

namespace {

using namespace platform;

constexpr int kMaxWidth = 100;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Ties a menu command to the ini section that it edits and to the title its dialog shows.
struct Section {
  int command;
  const char* section;
  const char* title;
};
// 40156 and 40241 name the same section, so a layout saved through one of them is what the other
// opens.
constexpr Section kSections[] = {
    {40189, "OmaHTML", "Tulosrivin sarakem\xe4\xe4ritykset"},
    {40196, "Hirvenhiihto", "Hirvenhiihdon tulosrivin sarakem\xe4\xe4ritykset"},
    {40129, "FISHTML_rivi", "FISHTML_rivin m\xe4\xe4ritykset"},
    {40156, "Startti_rivi", "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset"},
    {40241, "Startti_rivi", "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset"},
    {1461, "Sarjakisa", "Sarjakilpailujen yhteistulosten tulosten muoto"},
};
constexpr Section kOnline{40127, "Online_HTML", "Tulosrivin sarakem\xe4\xe4ritykset"};

// A command not found in the table gets the on-line layout. That covers 40127, but also an unknown
// id or 0, which is why SaveRowParams tests for 0 before asking here.
const Section& SectionOf(int command) {
  for (const Section& s : kSections)
    if (s.command == command) return s;
  return kOnline;
}

int Command(Hwnd dialog) { return static_cast<int>(GetUserData(dialog)); }
Hwnd Rows(Hwnd dialog) { return GetDlgItem(dialog, kRowFieldList); }
// Item data of the row list keeps the width in the low 16 bits and the code in the 8 bits above
// them. Code 5 with width 20 is 5 * 65536 + 20 = 327700, and the shift and the mask give 5 and 20
// back. LoadRowParams fills the same list, so its item data has to follow this packing.
int CodeOf(LParam data) { return static_cast<int>((data >> 16) & 0xFF); }
int WidthOf(LParam data) { return static_cast<int>(data & 0xFFFF); }
LParam RowData(int code, int width) { return static_cast<LParam>((static_cast<uint32_t>(width) & 0xFFFF) | (static_cast<uint32_t>(code) << 16)); }

// The extra fields are tried first; a code that is not among them is looked up in the catalogue.
std::string Label(int code) {
  if (const ExtraField* extra = FindExtraField(code)) return extra->label;
  return FieldCatalogue(code).label;
}

// The enabled save button is what Close looks at to decide whether to ask.
void Changed(Hwnd dialog) { EnableDlgItem(dialog, kRowSave, true); }

// The width typed, 0..100; blank is 0.
int TypedWidth(Hwnd dialog) { return std::clamp(GetDlgItemInt(dialog, kRowWidth), 0, kMaxWidth); }

// A row without a width, and no row at all (-1), leave the field blank, which TypedWidth reads
// back as 0. The dialog procedure ignores EN_CHANGE of this field, so showing a width does not
// mark the layout as changed.
void ShowWidth(Hwnd dialog, int row) {
  int width = row < 0 ? 0 : WidthOf(ListBoxGetItemData(Rows(dialog), row));
  if (width > 0) SetDlgItemInt(dialog, kRowWidth, width);
  else SetDlgItemText(dialog, kRowWidth, "");
}

// The captions and the first competitor's values as the page's cells would hold them.
void Preview(Hwnd dialog) {
  Hwnd rows = Rows(dialog);
  std::string captions, values;
  // With no competitors the captions are still built and the line of values stays empty.
  bool competitor = Event().CompetitorCount() > 0;
  for (int k = 0; k < ListBoxGetCount(rows); ++k) {
    LParam data = ListBoxGetItemData(rows, k);
    int code = CodeOf(data), width = WidthOf(data);
    std::string caption;
    int length = BuildColumnCaptions(code, &caption);
    // The length returned is held between 0 and the size of the text, so the resize can shorten
    // the caption but not lengthen it or take a negative size.
    caption.resize(static_cast<size_t>(std::clamp<int>(length, 0, static_cast<int>(caption.size()))));
    captions += "<" + FieldText(caption.data(), static_cast<int>(caption.size()));
    // A width of 20 adds " wid=20%" inside the brackets; width 0 adds nothing.
    if (width > 0) captions += Format(" wid=%d%%", width);
    captions += ">";
    if (competitor) {
      const Competitor& c = CompetitorAt(0);
      char text[kFieldTextSize] = {};
      int n = FormatFieldValue(code, text, c, c.classIndex, ListPrecision(c.classIndex), 1, true);
      // A negative length from the formatter counts as 0, so the field shows as an empty pair of
      // brackets and keeps its place in the line.
      values += "<" + std::string(text, static_cast<size_t>(std::max(0, n))) + ">";
    }
  }
  SetDlgItemText(dialog, kRowPreviewCaptions, captions);
  SetDlgItemText(dialog, kRowPreviewValues, values);
}

// Item data here is the bare field code, without the packing of the row list; Add reads it without
// CodeOf. The list is emptied first, so a second call would not double its lines.
void FillAvailable(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kRowAvailableList);
  ListBoxResetContent(list);
  auto add = [&](int code) { ListBoxSetItemData(list, ListBoxAddString(list, Label(code)), code); };
  for (int code = 0; code < kFieldCodes; ++code)
    if (FieldCatalogue(code).kind == kFieldKindCompetitor) add(code);
  // These seven codes are added directly, without the test of the catalogue's kind.
  for (int code = 200; code <= 206; ++code) add(code);
}

// A list box without a selection reports -1. The user is then told to choose a line, and the
// caller has to return without touching the list.
bool NeedsSelection(Hwnd dialog, int selected) {
  if (selected >= 0) return true;
  MessageBox(dialog, "Valitse ensin lis\xe4tt\xe4v\xe4/muutettava/poistettava tieto", "Lis\xe4tietoa", MB_OK);
  return false;
}

// The field as row `at` with the width typed, selected.
void PlaceRow(Hwnd dialog, int at, int code) {
  Hwnd rows = Rows(dialog);
  // The index returned is the one used from here on, for the item data as well as for the
  // selection.
  at = ListBoxInsertString(rows, at, Label(code));
  ListBoxSetItemData(rows, at, RowData(code, TypedWidth(dialog)));
  ListBoxSetCurSel(rows, at);
  Changed(dialog);
  Preview(dialog);
}

// Inserts the chosen field after the current row. The same field may be added more than once, as
// nothing compares it with the rows already there.
void Add(Hwnd dialog) {
  Hwnd rows = Rows(dialog), available = GetDlgItem(dialog, kRowAvailableList);
  // SaveRowParams writes no more than this number of rows, so a row added beyond it would be lost
  // on saving.
  if (ListBoxGetCount(rows) >= kHtmlRowCapacity) {
    MessageBox(dialog, "Tietoja on jo maksimim\xe4\xe4r\xe4", "Lis\xe4tietoa", MB_OK);
    return;
  }
  int from = ListBoxGetCurSel(available);
  if (!NeedsSelection(dialog, from)) return;
  // After the selected row, at the top when none.
  PlaceRow(dialog, ListBoxGetCurSel(rows) + 1, static_cast<int>(ListBoxGetItemData(available, from)));
}

// Gives the selected row the width typed and keeps its field code. The change button passes false
// and marks the layout as changed even for an equal width; the set button passes true and then
// does nothing. Typing 150 stores 100, the upper limit.
void SetWidth(Hwnd dialog, bool onlyWhenChanged) {
  Hwnd rows = Rows(dialog);
  int row = ListBoxGetCurSel(rows);
  if (!NeedsSelection(dialog, row)) return;
  LParam data = ListBoxGetItemData(rows, row);
  int width = TypedWidth(dialog);
  if (onlyWhenChanged && width == WidthOf(data)) return;
  ListBoxSetItemData(rows, row, RowData(CodeOf(data), width));
  Changed(dialog);
  Preview(dialog);
}

void Delete(Hwnd dialog) {
  Hwnd rows = Rows(dialog);
  int row = ListBoxGetCurSel(rows);
  if (!NeedsSelection(dialog, row)) return;
  ListBoxDeleteString(rows, row);
  // The index stays and now means the next row; after the last row it falls back by one. Deleting
  // index 3 of four rows gives min(3, 2) = 2. With the list empty it becomes -1, no selection, and
  // ShowWidth blanks the field.
  ListBoxSetCurSel(rows, std::min(row, ListBoxGetCount(rows) - 1));
  ShowWidth(dialog, ListBoxGetCurSel(rows));
  Changed(dialog);
  Preview(dialog);
}

// One place up (delta below 1) or down, taking the width typed along.
void Move(Hwnd dialog, int delta) {
  Hwnd rows = Rows(dialog);
  int row = ListBoxGetCurSel(rows);
  if (!NeedsSelection(dialog, row)) return;
  int to = delta < 1 ? row - 1 : row + 1;
  if (to < 0 || to >= ListBoxGetCount(rows)) return;
  // The code is read before the row is deleted, since its item data goes with it. The target needs
  // no correction: moving row 1 of three down deletes it and inserts at 2, the end of the
  // remaining two. PlaceRow then marks the change and refreshes the preview.
  int code = CodeOf(ListBoxGetItemData(rows, row));
  ListBoxDeleteString(rows, row);
  PlaceRow(dialog, to, code);
}

// If the dialog is cancelled the field stays as it was. A chosen name raises EN_CHANGE on the
// field, and that is how the layout becomes marked as changed.
void Browse(Hwnd dialog, int edit, const char* extension, const char* title, const char* filter) {
  std::string name = GetDlgItemText(dialog, edit);
  if (AskFileName(dialog, 0, extension, title, name, filter)) SetDlgItemText(dialog, edit, name);
}

// Just the face name is taken from the choice; the height and the other font data are dropped,
// because the section stores a name alone.
void ChooseFont(Hwnd dialog) {
  Font initial;
  initial.face = GetDlgItemText(dialog, kRowFont);
  int height = 0;
  std::string face;
  Font chosen;
  if (ChooseFontFor(dialog, &initial, &height, &face, &chosen)) SetDlgItemText(dialog, kRowFont, face);
}

// The section name can start empty: SaveRowParams fills it from the command kept in the user data.
void Save(Hwnd dialog) {
  std::string section;
  SaveRowParams(dialog, &section, Command(dialog), Ini());
  EnableDlgItem(dialog, kRowSave, false);
}

void Close(Hwnd dialog) {
  if (IsWindowEnabled(GetDlgItem(dialog, kRowSave)) &&
      MessageBox(dialog, "Talletanko muutokset", "Varmistus", MB_YESNO) == IDYES)
    Save(dialog);
  EndDialog(dialog, 0);
}

// Sets up the dialog for one command. The command goes into the user data first, where Save later
// finds the section to write.
void Open(Hwnd dialog, int command) {
  SetUserData(dialog, command);
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  SetWindowText(dialog, HtmlRowLayoutTitle(command));
  std::vector<uint8_t> codes(kHtmlRowCapacity);
  std::vector<uint32_t> widths(kHtmlRowCapacity);
  // The call fills the row list itself. The two vectors are buffers for the call and are not read
  // afterwards.
  int n = LoadRowParams(HtmlRowLayoutSection(command), Ini(), codes.data(), widths.data(), kHtmlRowCapacity, dialog,
                        kRowFieldList, true);
  Hwnd rows = Rows(dialog);
  // Starts on the middle row, index 3 of seven, so that Add inserts around the middle of the
  // layout until another row is selected.
  if (n > 0 && ListBoxGetCount(rows) > 0) ListBoxSetCurSel(rows, std::min(n / 2, ListBoxGetCount(rows) - 1));
  ShowWidth(dialog, ListBoxGetCurSel(rows));
  FillAvailable(dialog);
  // The layout can still be edited without competitors; the message explains the empty line of
  // values.
  if (Event().CompetitorCount() < 1) MessageBox(dialog, "Ei kilpailijoita", "Mallirivi\xe4 ei voi n\xe4ytt\xe4\xe4", MB_OK);
  Preview(dialog);
  // Comes last, because edit fields filled during the set-up raise EN_CHANGE and would leave the
  // save button enabled.
  EnableDlgItem(dialog, kRowSave, false);
}

}  // namespace

const char* HtmlRowLayoutSection(int commandId) { return SectionOf(commandId).section; }
const char* HtmlRowLayoutTitle(int commandId) { return SectionOf(commandId).title; }

bool SaveRowParams(Hwnd dialog, std::string* section, int commandId, std::string_view iniPath) {
  // What the dialog read is what it writes back.
  if (commandId != 0) *section = HtmlRowLayoutSection(commandId);
  // A write without key and value removes the whole section. Otherwise a layout cut from eight
  // fields to five would keep its old Field_6 to Field_8, and a cleared font or file name would
  // stay in force. Other keys in the section go as well.
  bool ok = ProfileWriteString(*section, std::nullopt, std::nullopt, iniPath);
  auto put = [&](const char* key, const std::string& value) {
    // The write stands before && so that it still runs after an earlier failure; the result
    // remains false once one write has failed.
    ok = ProfileWriteString(*section, key, value, iniPath) && ok;
  };
  std::string font = GetDlgItemText(dialog, kRowFont);
  if (font.size() > 3) put("HTMLFont", font);
  // The lowest three bits are kept, giving a border of 0 to 7; a blank field gives 0.
  int border = GetDlgItemInt(dialog, kRowBorder) & 7;
  put("HTMLReunus", std::to_string(border));
  uint16_t& html = ListSettings().htmlOptions;
  // The border also goes into the settings in memory, where the page writers read it. The other
  // option bits are kept.
  html = static_cast<uint16_t>((html & ~kHtmlBorderMask) | border);
  for (auto [key, id] : {std::pair{"HTMLHeader", kRowHeader}, {"HTMLFooter", kRowFooter}, {"HTMLTyyli", kRowStyle}}) {
    std::string file = GetDlgItemText(dialog, id);
    // Names of five characters or fewer count as blank and get no key.
    if (file.size() > 5) put(key, file);
  }
  Hwnd rows = GetDlgItem(dialog, kRowFieldList);
  for (int k = 0; k < std::min(ListBoxGetCount(rows), kHtmlRowCapacity); ++k) {
    LParam data = ListBoxGetItemData(rows, k);
    // Keys count from 1: row 0 is written as Field_1.
    put(("Field_" + std::to_string(k + 1)).c_str(), RowFieldValue(CodeOf(data), WidthOf(data)));
  }
  return ok;
}

LResult HtmlRowParamsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Open(dialog, static_cast<int>(lParam));
    return 1;
  }
  if (message == WM_NOTIFY) {
    const NmHdr* hdr = NotifyHeader(lParam);
    if (hdr->idFrom != kRowSpin || hdr->code != UDN_DELTAPOS) return 0;
    Move(dialog, reinterpret_cast<const NmUpDown*>(lParam)->delta);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  int id = static_cast<int>(LowWord(wParam)), code = static_cast<int>(HighWord(wParam));
  switch (id) {
    case kRowFieldList:
      // A list box sends LBN_SELCHANGE for the user's selection but not for one set by code, so
      // Open and Delete call ShowWidth themselves.
      if (code == static_cast<int>(LBN_SELCHANGE)) ShowWidth(dialog, ListBoxGetCurSel(Rows(dialog)));
      break;
    case kRowAdd: Add(dialog); break;
    case kRowChange: SetWidth(dialog, false); break;
    case kRowSetWidth: SetWidth(dialog, true); break;
    case kRowDelete: Delete(dialog); break;
    case kRowShow: Preview(dialog); break;
    case kRowSave: Save(dialog); break;
    case kRowFontChoose: ChooseFont(dialog); break;
    case kRowStyleBrowse: Browse(dialog, kRowStyle, "css", "Tyylitiedosto", "css-tiedostot|*.css|"); break;
    case kRowHeaderBrowse: Browse(dialog, kRowHeader, "txt", "Teksti", "txt-tiedostot|*.txt|"); break;
    case kRowFooterBrowse: Browse(dialog, kRowFooter, "txt", "Teksti", "txt-tiedostot|*.txt|"); break;
    case kRowArchive: OpenHtmlTemplateArchive(dialog); break;
    case kRowBorder:
    case kRowFont:
    case kRowStyle:
    case kRowHeader:
    case kRowFooter:
      // The width field is not in this group: a typed width takes effect through the buttons that
      // read it.
      if (code == static_cast<int>(EN_CHANGE)) Changed(dialog);
      break;
    case IDOK: Close(dialog); break;
    // Cancel closes without a question and drops the edits made since the last save; what Save has
    // written stays.
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: return 0;
  }
  return 1;
}

void EditHtmlRowParameters(Hwnd owner, int commandId) {
  DialogBox(owner, *HtmlRowParamsTemplate(), HtmlRowParamsDlgProc, commandId);
}

const DialogTemplate* HtmlRowParamsTemplate() {
  static const DialogTemplate t = [] {
    // LBS_SORT must stay out of this style: the order of the row list is the order of the columns,
    // and sorting would rearrange it.
    constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;
    DialogTemplate d{"HTMLRIVIN_PARAMETRIT", "HTML-Tiedoston tulosrivin m\xe4\xe4ritt\xe4minen", 0, 0, 430, 280, {}};
    d.controls = {
        Label(-1, "Valittavat tiedot", 7, 4, 120, 9),
        ListBox(kRowAvailableList, 7, 15, 120, 150, kPlainList),
        Label(-1, "Rivin tiedot", 190, 4, 120, 9),
        ListBox(kRowFieldList, 190, 15, 120, 150, kPlainList),
        UpDown(kRowSpin, 312, 60, 12, 24, 0),
        Button(kRowAdd, "&Lis\xe4\xe4 >>", 132, 40, 53, 14),
        Button(kRowDelete, "&Poista", 132, 60, 53, 14),
        Button(kRowChange, "&Muuta", 132, 80, 53, 14),
        Button(kRowShow, "&N\xe4yt\xe4 rivi", 132, 100, 53, 14),
        Label(-1, "Valitun sarakkeen leveys %", 330, 15, 93, 9),
        EditBox(kRowWidth, 330, 26, 40, 12),
        Button(kRowSetWidth, "&Aseta", 375, 25, 48, 14),
        Label(-1, "Viivan paksuus, tyhj\xe4 tai 0 - ei kehysviivaa", 330, 45, 93, 18),
        EditBox(kRowBorder, 330, 65, 40, 12),
        Label(-1, "Kirjasin", 330, 82, 93, 9),
        EditBox(kRowFont, 330, 93, 60, 12),
        Button(kRowFontChoose, "&Muuta", 393, 92, 30, 14),
        Label(-1, "Tyylitiedosto", 7, 170, 120, 9),
        EditBox(kRowStyle, 7, 181, 250, 12),
        Button(kRowStyleBrowse, "&Selaa", 262, 180, 100, 14),
        EditBox(kRowHeader, 7, 198, 250, 12),
        Button(kRowHeaderBrowse, "&Header-tiedoston haku", 262, 197, 100, 14),
        EditBox(kRowFooter, 7, 215, 250, 12),
        Button(kRowFooterBrowse, "&Footer-tiedoston haku", 262, 214, 100, 14),
        Label(kRowPreviewCaptions, "", 7, 232, 416, 9),
        Label(kRowPreviewValues, "", 7, 243, 416, 9),
        Button(kRowSave, "&Talleta muutokset", 7, 258, 90, 14),
        Button(kRowArchive, "&K\xe4yt\xe4 arkistoa", 102, 258, 90, 14),
        DefaultButton(IDOK, "&Valmis", 238, 258, 90, 14),
        Button(IDCANCEL, "Cancel", 333, 258, 90, 14),
    };
    return d;
  }();
  return &t;
}

}  // namespace tikora
