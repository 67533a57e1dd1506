// The row-layout editors. Both show the catalogue's competitor fields and the extra
// codes on the left, the layout's fields in order on the right, and a two-line preview
// (captions and the first competitor's values); they differ in capacity, in what the
// number beside a field means and in the page-level settings the HTML rows carry.
#include "results/settings/row_layout_dialog.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/work_folder.h"
#include "services/fonts.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/html_pages.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/row_layouts.h"
#include "results/settings/dialog_helpers.h"
#include "results/web/template_archives.h"

namespace tikora {

using namespace platform;

namespace {

// HTML widths are percentages, hence the top value of 100.
constexpr int kMaxHtmlWidth = 100;
// Characters in the free row's column preview; what falls beyond is cut off.
constexpr size_t kPreviewWidth = 260;
constexpr size_t kMaxTitle = 63;
constexpr const char* kNoSelection = "Valitse ensin lis\xe4tt\xe4v\xe4/muutettava/poistettava tieto";
constexpr const char* kInfoCaption = "Lis\xe4tietoa";

struct SectionOfCommand {
  int commandId;
  const char* section;
  const char* title;
};

// Two commands, 40156 and 40241, edit the same section, so a layout saved through one is what the
// other opens.
constexpr SectionOfCommand kSections[] = {
    {kCmdFreeRowLayout, kFreeRowSection, "Tulostusrivin m\xe4\xe4ritt\xe4minen"},
    {40189, "OmaHTML", "Tulosrivin sarakem\xe4\xe4ritykset"},
    {40196, "Hirvenhiihto", "Hirvenhiihdon tulosrivin sarakem\xe4\xe4ritykset"},
    {40129, "FISHTML_rivi", "FISHTML_rivin m\xe4\xe4ritykset"},
    {40156, "Startti_rivi", "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset"},
    {40241, "Startti_rivi", "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset"},
    {1461, "Sarjakisa", "Sarjakilpailujen yhteistulosten tulosten muoto"},
};
// Used for each command that the table lacks, including the on-line pages' layout when it is not
// listed.
constexpr SectionOfCommand kOtherSection{0, "Online_HTML", "Tulosrivin sarakem\xe4\xe4ritykset"};

// One editor's state, kept in the dialog's user data from opening to destruction.
struct RowEditor {
  bool html = false;
  int commandId = 0;
  std::string section;
  // This and columnLimit hold the free row's values until Open sets them by the kind of editor.
  int capacity = kFreeRowCapacity;
  int columnLimit = kMaxRowColumn;
  bool filling = false;  // the dialog sets its own controls: no change of the operator's
};

// Valid only from Open to WM_DESTROY, since the user data is dereferenced unchecked.
RowEditor& Editor(Hwnd dialog) { return *reinterpret_cast<RowEditor*>(GetUserData(dialog)); }

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Extra fields are looked up first; the catalogue is asked only for codes that are not among them.
std::string FieldLabel(int code) {
  if (const ExtraField* extra = FindExtraField(code)) return extra->label;
  return FieldCatalogue(code).label;
}

// Row items carry (column & 0xFFFF) | code << 16, as LoadRowParams fills them.
LParam RowItem(int code, int column) {
  // Code 5 at column 12 becomes 5 * 65536 + 12 = 327692. Both parts are cast to unsigned so that a
  // stray sign bit cannot spread into the other half.
  return static_cast<LParam>((static_cast<uint32_t>(column) & 0xFFFF) | (static_cast<uint32_t>(code) << 16));
}
// Reverses RowItem: 327692 >> 16 is 5. Only 8 bits of the code come back, so a code above 255
// would not survive the trip.
int ItemCode(LParam data) { return static_cast<int>((static_cast<uint64_t>(data) >> 16) & 0xFF); }
int ItemColumn(LParam data) { return static_cast<int>(static_cast<uint64_t>(data) & 0xFFFF); }

Hwnd Rows(Hwnd dialog) { return GetDlgItem(dialog, kRowFieldsChosen); }

struct RowField {
  int code;
  int column;
};
// The chosen list box is the layout being edited; preview and saving both read it through here, in
// row order.
std::vector<RowField> RowFields(Hwnd dialog) {
  std::vector<RowField> fields;
  const Hwnd rows = Rows(dialog);
  for (int k = 0; k < ListBoxGetCount(rows); ++k) {
    LParam data = ListBoxGetItemData(rows, k);
    fields.push_back({ItemCode(data), ItemColumn(data)});
  }
  return fields;
}

// The edit's number within 0..limit; no number is 0.
int ColumnOfEdit(Hwnd dialog, int limit) {
  bool ok = false;
  int value = GetDlgItemInt(dialog, kRowColumnEdit, &ok);
  // With the HTML limit of 100, an entry of 150 becomes 100.
  return ok ? std::clamp(value, 0, limit) : 0;
}

void ShowColumn(Hwnd dialog, int column) {
  RowEditor& e = Editor(dialog);
  // The old flag is restored instead of cleared because Open calls this while it is still filling;
  // clearing it would let the rest of the opening count as the operator's edits.
  const bool filling = e.filling;
  e.filling = true;
  // In HTML rows 0 means that no width is given, so it is shown as an empty edit, which
  // ColumnOfEdit reads back as 0.
  if (e.html && column == 0) SetDlgItemText(dialog, kRowColumnEdit, "");
  else SetDlgItemInt(dialog, kRowColumnEdit, column);
  e.filling = filling;
}

void SetRowColumn(Hwnd dialog, int item, int column) {
  const Hwnd rows = Rows(dialog);
  // The code and the column share one item value, so the code is taken out and packed again with
  // the new column.
  ListBoxSetItemData(rows, item, RowItem(ItemCode(ListBoxGetItemData(rows, item)), column));
}

std::string Caption(int code) {
  std::string caption;
  int length = BuildColumnCaptions(code, &caption);
  // A negative length gives an empty caption instead of a huge size.
  caption.resize(static_cast<size_t>(std::max(length, 0)));
  return caption;
}

// Formats the first competitor, so the caller must have checked that there is one, as ShowPreview
// does.
std::string Value(int code, bool html) {
  InstallWebColumns();
  const Competitor& c = CompetitorAt(0);
  char text[kFieldTextSize] = {};
  int length = FormatFieldValue(code, text, c, c.classIndex, Clock().defaultPrecision, 0, html);
  // The length is held within the buffer, one short of its size, whatever the formatter returns; a
  // negative one gives an empty text.
  return std::string(text, static_cast<size_t>(std::clamp(length, 0, kFieldTextSize - 1)));
}

// The printed row: at the field's column (0 counts as 1), or after a tab.
void PlaceText(std::string* line, const std::string& text, int column, bool tabs) {
  if (tabs) {
    *line += text + "\t";
    return;
  }
  // Columns count from 1: column 10 writes from index 9. Text starting past the end of the line is
  // dropped.
  size_t at = column > 0 ? static_cast<size_t>(column - 1) : 0;
  if (at >= line->size()) return;
  // Overwrites as many characters as it writes, so the line keeps its width and later fields stay
  // in their columns. In a line of 260, ten characters at column 256 start at index 255 and only
  // five fit. Where fields overlap, the later row of the list wins.
  line->replace(at, std::min(text.size(), line->size() - at), text.substr(0, line->size() - at));
}

void ShowPreview(Hwnd dialog) {
  const RowEditor& e = Editor(dialog);
  const bool values = Event().CompetitorCount() > 0;
  const bool tabs = !e.html && IsDlgButtonChecked(dialog, kRowTabsBox) == BST_CHECKED;
  std::string captions, row;
  // Placing by column needs a full line of spaces to write into; the HTML and tabbed forms are
  // built by appending and start empty.
  if (!e.html && !tabs) captions = row = std::string(kPreviewWidth, ' ');
  for (const RowField& f : RowFields(dialog)) {
    if (e.html) {
      // A caption "Nimi" with width 20 shows as "<Nimi wid=20%>", with width 0 as "<Nimi>".
      captions += "<" + Caption(f.code) + (f.column > 0 ? Format(" wid=%d%%", f.column) : "") + ">";
      if (values) row += "<" + Value(f.code, true) + ">";
    } else {
      PlaceText(&captions, Caption(f.code), f.column, tabs);
      if (values) PlaceText(&row, Value(f.code, false), f.column, tabs);
    }
  }
  // Removes the unused end of the space-filled line; tabs are kept.
  auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  SetDlgItemText(dialog, kRowPreviewCaptions, trimmed(captions));
  SetDlgItemText(dialog, kRowPreviewValues, values ? trimmed(row) : std::string());
}

// Called after each edit of the rows or the tab setting, so that Save and the preview cannot lag
// behind the list.
void Changed(Hwnd dialog) {
  EnableDlgItem(dialog, kRowSave, true);
  ShowPreview(dialog);
}

// Fields are numbered from Field_1 in row order. Both callers erase the section first; otherwise,
// going from five fields to three would leave the old Field_4 and Field_5 in the file to be read
// again.
bool WriteRowFields(Hwnd dialog, const std::string& section, std::string_view ini, int limit) {
  bool ok = true;
  std::vector<RowField> fields = RowFields(dialog);
  for (size_t k = 0; k < fields.size() && static_cast<int>(k) < limit; ++k)
    ok &= ProfileWriteString(section, "Field_" + std::to_string(k + 1), RowFieldValue(fields[k].code, fields[k].column),
                             ini);
  return ok;
}

bool SaveFreeRow(Hwnd dialog) {
  const RowEditor& e = Editor(dialog);
  const std::string ini = Ini();
  // No key and no value removes the whole section, so this has to come before the writes below.
  bool ok = ProfileWriteString(e.section, std::nullopt, std::nullopt, ini);
  const bool tabs = IsDlgButtonChecked(dialog, kRowTabsBox) == BST_CHECKED;
  ok &= ProfileWriteString(e.section, "TABIT", tabs ? "1" : "0", ini);
  uint16_t& options = ListSettings().listOptions;
  // The running program follows the tab choice at once, without reading the file again.
  options = static_cast<uint16_t>(tabs ? (options | kListTabbedFreeRow) : (options & ~kListTabbedFreeRow));
  ok &= WriteRowFields(dialog, e.section, ini, e.capacity);
  // The heading lives in its own section, so erasing the layout's section does not touch it. It is
  // cut to 63 characters.
  ok &= ProfileWriteString("Otsikot", "MIOT", GetDlgItemText(dialog, kRowTitleEdit).substr(0, kMaxTitle), ini);
  return ok;
}

// Save disabled after a good save; a failure is shown and Save stays on.
bool Save(Hwnd dialog) {
  RowEditor& e = Editor(dialog);
  // SaveRowParams may replace the section name through the pointer, which is why it gets the
  // editor's own string.
  bool ok = e.html ? SaveRowParams(dialog, &e.section, e.commandId, Ini()) : SaveFreeRow(dialog);
  if (!ok) {
    ReportSettingsNotSaved(dialog, Ini());
    return false;
  }
  EnableDlgItem(dialog, kRowSave, false);
  return true;
}

void Close(Hwnd dialog) {
  // The enabled Save button is the record of unsaved changes. The order matters: the question
  // comes only when there are some, Save runs only on Yes, and only a failed save keeps the dialog
  // open. No closes without saving.
  if (IsWindowEnabled(GetDlgItem(dialog, kRowSave)) &&
      MessageBox(dialog, "Talletanko muutokset", "Varmistus", MB_YESNO) == IDYES && !Save(dialog))
    return;
  EndDialog(dialog, 1);
}

void FillAvailable(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kRowFieldsAvailable);
  ListBoxResetContent(list);
  // Here the item data is the bare field code, unlike the chosen list, where it is packed with the
  // column.
  auto add = [list](int code) { ListBoxSetItemData(list, ListBoxAddString(list, FieldLabel(code)), code); };
  for (int code = 0; code < kFieldCodes; ++code)
    if (FieldCatalogue(code).kind == kFieldKindCompetitor) add(code);
  // The extra codes are one unbroken range with both ends included; a code added outside it would
  // not be offered.
  for (int code = kFieldDifference; code <= kFieldSeriesRaces; ++code) add(code);
}

void Open(Hwnd dialog, int commandId) {
  auto* e = new RowEditor;
  // Stored before the work below, because ShowColumn and ShowPreview find the state through the
  // dialog.
  SetUserData(dialog, reinterpret_cast<LParam>(e));
  e->filling = true;
  e->commandId = commandId ? commandId : kCmdFreeRowLayout;
  // Each command except the free row's own means HTML rows; capacity and number limit follow from
  // this.
  e->html = e->commandId != kCmdFreeRowLayout;
  e->capacity = e->html ? kHtmlRowCapacity : kFreeRowCapacity;
  e->columnLimit = e->html ? kMaxHtmlWidth : kMaxRowColumn;
  std::string title;
  e->section = RowLayoutSection(e->commandId, &title);
  if (e->html) {
    SetWindowText(dialog, title);
  } else {
    // The free row's preview places text by character position, so captions and values line up
    // only in a fixed-width font.
    const Font preview = CreateFixedFont(16, 0, "Courier New");
    SetWindowFont(GetDlgItem(dialog, kRowPreviewCaptions), preview);
    SetWindowFont(GetDlgItem(dialog, kRowPreviewValues), preview);
  }
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  // LoadRowParams needs room for a full layout, but the editor goes on with the rows it puts in
  // the list box; these arrays are dropped when Open returns.
  std::vector<uint8_t> codes(static_cast<size_t>(e->capacity));
  std::vector<uint32_t> columns(static_cast<size_t>(e->capacity));
  LoadRowParams(e->section, Ini(), codes.data(), columns.data(), e->capacity, dialog, kRowFieldsChosen, true);
  const Hwnd rows = Rows(dialog);
  if (int count = ListBoxGetCount(rows); count > 0) {
    // The middle row is selected, index 2 of five, and its number shown, so the edit and the
    // selection agree from the start.
    ListBoxSetCurSel(rows, count / 2);
    ShowColumn(dialog, ItemColumn(ListBoxGetItemData(rows, count / 2)));
  }
  if (!e->html) SetDlgItemText(dialog, kRowTitleEdit, GetHeaderText("MIOT", "Oma malli"));
  FillAvailable(dialog);
  if (Event().CompetitorCount() < 1) MessageBox(dialog, "Ei kilpailijoita", "Mallirivi\xe4 ei voi n\xe4ytt\xe4\xe4", MB_OK);
  ShowPreview(dialog);
  // Done after all the controls are set, so the dialog opens with nothing to save.
  EnableDlgItem(dialog, kRowSave, false);
  e->filling = false;
}

void AddField(Hwnd dialog) {
  const RowEditor& e = Editor(dialog);
  const Hwnd available = GetDlgItem(dialog, kRowFieldsAvailable);
  const int chosen = ListBoxGetCurSel(available);
  if (chosen < 0) {
    MessageBox(dialog, kNoSelection, kInfoCaption, MB_OK);
    return;
  }
  const Hwnd rows = Rows(dialog);
  // More than the readers take would be saved and then lost.
  if (ListBoxGetCount(rows) >= e.capacity) {
    MessageBox(dialog, "Tietoja on jo maksimim\xe4\xe4r\xe4", kInfoCaption, MB_OK);
    return;
  }
  const int code = static_cast<int>(ListBoxGetItemData(available, chosen));
  const int selected = ListBoxGetCurSel(rows);
  // Goes in below the selected row, or to the top when none is selected: with row 2 selected, the
  // new one is row 3. It is then selected itself, so fields added one after another keep their
  // order.
  const int at = ListBoxInsertString(rows, selected < 0 ? 0 : selected + 1, FieldLabel(code));
  // The new row takes whatever number stands in the edit, held to the editor's limit.
  ListBoxSetItemData(rows, at, RowItem(code, ColumnOfEdit(dialog, e.columnLimit)));
  ListBoxSetCurSel(rows, at);
  Changed(dialog);
}

// Change, delete and set-width work on the selected row; false when there is none.
bool RequireRow(Hwnd dialog, int* item) {
  *item = ListBoxGetCurSel(Rows(dialog));
  if (*item >= 0) return true;
  MessageBox(dialog, kNoSelection, kInfoCaption, MB_OK);
  return false;
}

void DeleteField(Hwnd dialog) {
  int item = 0;
  if (!RequireRow(dialog, &item)) return;
  const Hwnd rows = Rows(dialog);
  // The delete returns the number of rows left. Deleting row 3 of four leaves 3, so row 2 is
  // selected next; deleting row 1 selects the row that took its place. With none left, the edit
  // keeps its number.
  const int left = ListBoxDeleteString(rows, item);
  if (left > 0) {
    const int next = std::min(item, left - 1);
    ListBoxSetCurSel(rows, next);
    ShowColumn(dialog, ItemColumn(ListBoxGetItemData(rows, next)));
  }
  Changed(dialog);
}

// The change button marks the layout changed even when the number is the same; the set-width
// button passes true and leaves Save alone in that case.
void ChangeColumn(Hwnd dialog, bool onlyWhenDifferent) {
  int item = 0;
  if (!RequireRow(dialog, &item)) return;
  const int column = ColumnOfEdit(dialog, Editor(dialog).columnLimit);
  const bool different = ItemColumn(ListBoxGetItemData(Rows(dialog), item)) != column;
  SetRowColumn(dialog, item, column);
  if (different || !onlyWhenDifferent) Changed(dialog);
}

void MoveField(Hwnd dialog, int delta) {
  const RowEditor& e = Editor(dialog);
  const int at = MoveListBoxItem(Rows(dialog), delta);
  if (at < 0) return;
  // In the HTML editor the moved row also takes the number standing in the edit, so a width typed
  // but not yet set is applied by the move. A free row keeps its own column.
  if (e.html) SetRowColumn(dialog, at, ColumnOfEdit(dialog, e.columnLimit));
  Changed(dialog);
}

void ChooseFace(Hwnd dialog) {
  std::string face = GetDlgItemText(dialog, kRowTitleEdit);
  int height = 0;
  Font chosen;
  // Only the face name is kept; the height and the font made for the choice are dropped. The new
  // text raises EN_CHANGE, which enables Save.
  if (ChooseFontFor(dialog, nullptr, &height, &face, &chosen)) SetDlgItemText(dialog, kRowTitleEdit, face);
}

// The number edit is left out on purpose: typing there changes nothing until a button applies it
// to a row.
bool IsPageEdit(const RowEditor& e, int id) {
  if (id == kRowTitleEdit) return true;
  return e.html && (id == kRowBorderEdit || id == kRowStyleEdit || id == kRowHeaderEdit || id == kRowFooterEdit);
}

LResult OnCommand(Hwnd dialog, int id, int code) {
  RowEditor& e = Editor(dialog);
  // Handled before the switch, so edit changes never reach the button cases.
  if (code == static_cast<int>(EN_CHANGE)) {
    if (!e.filling && IsPageEdit(e, id)) EnableDlgItem(dialog, kRowSave, true);
    return 1;
  }
  switch (id) {
    case kRowFieldsChosen:
      if (code == static_cast<int>(LBN_SELCHANGE)) {
        const Hwnd rows = Rows(dialog);
        // Keeps the number edit in step with the selected row, which matters because the change
        // button writes that edit back to the row.
        if (int item = ListBoxGetCurSel(rows); item >= 0) ShowColumn(dialog, ItemColumn(ListBoxGetItemData(rows, item)));
      }
      return 1;
    case kRowAdd: AddField(dialog); return 1;
    case kRowDelete: DeleteField(dialog); return 1;
    case kRowChange: ChangeColumn(dialog, false); return 1;
    case kRowSetWidth:
      // The buttons tested for HTML here and below are absent from the free row's template.
      if (e.html) ChangeColumn(dialog, true);
      return 1;
    case kRowShowPreview: ShowPreview(dialog); return 1;
    case kRowTabsBox:
      if (!e.html) Changed(dialog);
      return 1;
    case kRowSave: Save(dialog); return 1;
    case kRowFontButton:
      if (e.html) ChooseFace(dialog);
      return 1;
    case kRowStyleButton:
      if (e.html) BrowseIntoEdit(dialog, kRowStyleEdit, 0, "Tyylitiedosto", "css-tiedostot|*.css|", "css");
      return 1;
    case kRowHeaderButton:
    case kRowFooterButton:
      if (e.html)
        BrowseIntoEdit(dialog, id == kRowHeaderButton ? kRowHeaderEdit : kRowFooterEdit, 0, "Teksti",
                       "txt-tiedostot|*.txt|", "txt");
      return 1;
    case kRowArchive:
      if (e.html) OpenHtmlTemplateArchive(dialog);
      return 1;
    case kRowDone: Close(dialog); return 1;
    case IDCANCEL:
      // The free row has no Cancel button: Esc closes it as Done does.
      if (e.html) EndDialog(dialog, 0);
      else Close(dialog);
      return 1;
    default: return 0;
  }
}

}  // namespace

// The title is optional: saving needs only the section and passes none.
std::string RowLayoutSection(int commandId, std::string* title) {
  const SectionOfCommand* found = &kOtherSection;
  for (const SectionOfCommand& s : kSections)
    if (s.commandId == commandId) found = &s;
  if (title) *title = found->title;
  return found->section;
}

bool SaveRowParams(Hwnd dialog, std::string* section, int commandId, std::string_view iniPath) {
  // With command 0 the caller's section is used as it stands, so it must be filled in; otherwise
  // it is replaced by the command's own.
  if (commandId != 0) *section = RowLayoutSection(commandId);
  // Erases the section before anything is written, so keys skipped below are gone from the file
  // too.
  bool ok = ProfileWriteString(*section, std::nullopt, std::nullopt, iniPath);
  auto writeWhenLonger = [&](const char* key, int id, size_t shortest) {
    std::string text = GetDlgItemText(dialog, id);
    // Shorter texts are not written, and as the section was just erased, emptying an edit removes
    // its setting. A font name needs at least 4 characters, the file names at least 6.
    if (text.size() > shortest) ok &= ProfileWriteString(*section, key, text, iniPath);
  };
  writeWhenLonger("HTMLFont", kRowTitleEdit, 3);
  // The whole border field is kept so that it reads back as written.
  int border = std::clamp(GetDlgItemInt(dialog, kRowBorderEdit), 0, static_cast<int>(kHtmlBorderMask));
  ok &= ProfileWriteString(*section, "HTMLReunus", std::to_string(border), iniPath);
  uint16_t& options = ListSettings().htmlOptions;
  // Only the border bits are replaced. The clamp above keeps the number within the mask, so it
  // cannot spill into the other options.
  options = static_cast<uint16_t>((options & ~kHtmlBorderMask) | border);
  writeWhenLonger("HTMLHeader", kRowHeaderEdit, 5);
  writeWhenLonger("HTMLFooter", kRowFooterEdit, 5);
  writeWhenLonger("HTMLTyyli", kRowStyleEdit, 5);
  ok &= WriteRowFields(dialog, *section, iniPath, kHtmlRowCapacity);
  return ok;
}

LResult RowParamsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message != WM_INITDIALOG && !GetUserData(dialog)) return 0;  // before opening or after closing
  switch (message) {
    // The dialog's start parameter is the command id, which decides the kind of editor.
    case WM_INITDIALOG: Open(dialog, static_cast<int>(lParam)); return 1;
    case WM_DESTROY:
      delete reinterpret_cast<RowEditor*>(GetUserData(dialog));
      // Cleared after the delete so that late messages stop at the guard at the top.
      SetUserData(dialog, 0);
      return 0;
    case WM_CLOSE: Close(dialog); return 1;
    case WM_NOTIFY: {
      const NmHdr* hdr = NotifyHeader(lParam);
      if (hdr->idFrom != kRowMoveSpin || hdr->code != UDN_DELTAPOS) return 0;
      MoveField(dialog, reinterpret_cast<const NmUpDown*>(lParam)->delta);
      SetDlgMsgResult(dialog, 1);  // the rows moved, not the spin
      return 1;
    }
    case WM_COMMAND:
      return OnCommand(dialog, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
    default: return 0;
  }
}

void ShowRowParamsDialog(Hwnd owner) { DialogBox(owner, *RowParamsTemplate(), RowParamsDlgProc, kCmdFreeRowLayout); }

void EditHtmlRowParameters(Hwnd owner, int commandId) {
  // The procedure takes 0 and 40041 for the free row, which this template cannot show.
  if (commandId == 0 || commandId == kCmdFreeRowLayout) commandId = kCmdOnlineRowLayout;
  // By now the command is not the free row's, so Open chooses the HTML form, which matches this
  // template's controls.
  DialogBox(owner, *HtmlRowParamsTemplate(), RowParamsDlgProc, commandId);
}

}  // namespace tikora
