/*
 * Runs one dialog for two kinds of template, HTML row layouts and transfer columns, through a
 * shared procedure that takes the kind as a parameter. Tikora.ini holds an index from template
 * name to archive file and the archive file holds the template itself, so a selection or a load
 * first looks the file up by name. The values loaded and stored live outside the dialog: in the
 * row dialog kept as user data for the HTML kind, in the transfer parameters for the other.
 * Browsing, storing and deleting refill the list from the index afterwards. The preview and combo
 * box helpers work on their own and share no state with the archive dialog.
 */
#include "results/web/template_archives.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/list_line.h"
#include "results/row_layouts.h"
#include "results/settings/dialog_helpers.h"
#include "results/settings/row_layout_dialog.h"

namespace tikora {

namespace {

using namespace platform;

// Names are cut to this length before the length check and the duplicate search, so both look at
// the name that is really stored.
constexpr size_t kMaxTemplateName = 79;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// The HTML form keeps its row dialog as user data; the transfer form keeps none.
Hwnd RowDialog(Hwnd dialog) { return static_cast<Hwnd>(GetUserData(dialog)); }

// An empty string means nothing is selected; Load and Delete then return without a message.
std::string SelectedTemplate(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kArchiveTemplates);
  int at = ListBoxGetCurSel(list);
  return at < 0 ? std::string() : ListBoxGetText(list, at);
}

// A name without an index entry gives an empty path.
std::string ArchiveOf(ArchiveKind kind, const std::string& name) {
  return ProfileGetString(ArchiveIndexSection(kind), name, "", Ini());
}

// The HTML form shows the rows of its row dialog.
void ShowRowFields(Hwnd dialog) {
  Hwnd from = GetDlgItem(RowDialog(dialog), kRowFieldsChosen), to = GetDlgItem(dialog, kArchiveFields);
  ListBoxResetContent(to);
  for (int k = 0; k < ListBoxGetCount(from); ++k) ListBoxAddString(to, ListBoxGetText(from, k));
}

void Refill(Hwnd dialog, ArchiveKind kind) { FillArchiveList(GetDlgItem(dialog, kArchiveTemplates), kind); }

// The archive file of the path field, made when missing.
bool ArchiveReady(const std::string& path) {
  // A path of one character counts as not given. False therefore means either no usable path or a
  // file that could not be created.
  if (path.size() < 2) return false;
  return FileExists(path) || WriteFileAtomic(path, "");
}

void Browse(Hwnd dialog, ArchiveKind kind) {
  // A cancelled file dialog leaves the path field as it was, and Store relies on that to notice
  // that no new file was chosen.
  if (!BrowseIntoEdit(dialog, kArchivePath, 0, "Arkistotiedosto", "txt-tiedostot|*.txt|", "txt")) return;
  const std::string path = GetDlgItemText(dialog, kArchivePath);
  int added = 0;
  int sections = ReadArchiveFile(kind, path, &added);
  MessageBox(dialog, Format("Tiedostossa oli %d mallia, uusia lis\xe4tty %d", sections, added), path, MB_OK);
  Refill(dialog, kind);
}

void Load(Hwnd dialog, ArchiveKind kind) {
  std::string name = SelectedTemplate(dialog);
  if (name.empty()) return;
  std::string file = ArchiveOf(kind, name);
  if (kind == ArchiveKind::Html) {
    std::vector<uint8_t> codes(kHtmlRowCapacity);
    std::vector<uint32_t> widths(kHtmlRowCapacity);
    // The template is read twice, once into this form's field list and once into the row dialog's.
    // The codes and widths are local buffers and are dropped on return.
    LoadRowParams(name, file, codes.data(), widths.data(), kHtmlRowCapacity, dialog, kArchiveFields, false);
    Hwnd rows = RowDialog(dialog);
    LoadRowParams(name, file, codes.data(), widths.data(), kHtmlRowCapacity, rows, kRowFieldsChosen, true);
    // The row dialog now holds what it has not saved.
    SendDialogMessage(rows, WM_COMMAND, MakeWParam(kRowShowPreview, 0), 0);
    EnableDlgItem(rows, kRowSave, true);
  } else {
    // The field list is filled from the transfer columns in memory, so the parameters have to be
    // read first.
    LoadImportParams(file, name);
    FillTransferFieldList(dialog, kArchiveFields);
  }
}

void Store(Hwnd dialog, ArchiveKind kind) {
  std::string path = GetDlgItemText(dialog, kArchivePath);
  // Ends with a usable archive, with an answer other than yes, or with a browse that left the path
  // unchanged. A new path goes round again, because it too may be one that cannot be created.
  while (!ArchiveReady(path)) {
    if (MessageBox(dialog, "Annatko nimen arkistotiedostolle ?", "Virhe", MB_YESNO) != IDYES) return;
    std::string before = path;
    Browse(dialog, kind);
    path = GetDlgItemText(dialog, kArchivePath);
    if (path == before) return;  // no new name given
  }
  std::string name = GetDlgItemText(dialog, kArchiveName).substr(0, kMaxTemplateName);
  if (name.size() < 2) {
    SetDlgItemText(dialog, kArchiveName, "");
    MessageBox(dialog, "Mallin tunnus liian lyhyt/puuttuu", "Virhe", MB_OK);
    return;
  }
  // No is the default button, so Enter keeps the template already stored under this name.
  if (ListBoxFindStringExact(GetDlgItem(dialog, kArchiveTemplates), -1, name) >= 0 &&
      MessageBox(dialog, "Tunnus on jo, vaihdetaanko sis\xe4lt\xf6?", "Virhe", MB_YESNO | MB_DEFBUTTON2) != IDYES)
    return;
  bool stored;
  if (kind == ArchiveKind::Html) {
    // The index entry is written only after the layout is in the archive file, so a failed save
    // adds no name that points at a missing template.
    stored = SaveRowParams(RowDialog(dialog), &name, 0, path) &&
             ProfileWriteString(ArchiveIndexSection(kind), name, path, Ini());
  } else {
    stored = StoreTransferTemplate(name, path);
  }
  if (!stored) MessageBox(dialog, "Arkistotiedostoa ei voitu kirjoittaa", path, MB_ICONEXCLAMATION);
  Refill(dialog, kind);
}

void Delete(Hwnd dialog, ArchiveKind kind) {
  std::string name = SelectedTemplate(dialog);
  if (name.empty()) return;
  // The file comes from the path field, which selecting a template has filled from the index.
  std::string path = GetDlgItemText(dialog, kArchivePath);
  if (!ArchiveReady(path) || !DeleteArchiveTemplate(kind, name, path)) {
    MessageBox(dialog, "Arkistotiedostoa ei ole annettu/nimi v\xe4\xe4r\xe4\xe4 muotoa", "Virhe", MB_OK);
    return;
  }
  Refill(dialog, kind);
  // The fields shown may be those of the template just deleted.
  ListBoxResetContent(GetDlgItem(dialog, kArchiveFields));
}

void Open(Hwnd dialog, ArchiveKind kind) {
  if (kind == ArchiveKind::Html) SetWindowText(dialog, "Omien HTML-mallien arkisto");
  Hwnd list = GetDlgItem(dialog, kArchiveTemplates);
  // The box sorts its items, so item 0 is the first by name. Its archive is proposed although no
  // template is selected yet.
  std::string path = FillArchiveList(list, kind) > 0 ? ArchiveOf(kind, ListBoxGetText(list, 0)) : DefaultArchiveFile(kind);
  SetDlgItemText(dialog, kArchivePath, path);
  if (kind == ArchiveKind::Html) ShowRowFields(dialog);
  else FillTransferFieldList(dialog, kArchiveFields);
}

LResult ArchiveProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam, ArchiveKind kind) {
  if (message == WM_INITDIALOG) {
    // Has to come before Open, which for the HTML kind already reads the row dialog through this
    // user data.
    SetUserData(dialog, kind == ArchiveKind::Html ? lParam : 0);
    Open(dialog, kind);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  int id = static_cast<int>(LowWord(wParam)), code = static_cast<int>(HighWord(wParam));
  switch (id) {
    case kArchiveTemplates:
      // Name and path follow the selection, so a store or delete after it is aimed at the same
      // template. The field list changes only on a load.
      if (code == static_cast<int>(LBN_SELCHANGE)) {
        std::string name = SelectedTemplate(dialog);
        SetDlgItemText(dialog, kArchiveName, name);
        SetDlgItemText(dialog, kArchivePath, ArchiveOf(kind, name));
      }
      break;
    case kArchiveLoad: Load(dialog, kind); break;
    case kArchiveStore: Store(dialog, kind); break;
    case kArchiveDelete: Delete(dialog, kind); break;
    case kArchiveBrowse: Browse(dialog, kind); break;
    case kArchiveDone:
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: return 0;
  }
  return 1;
}

}  // namespace

// A sorting list box may order the names differently from the index, so a caller should take a
// name by position from the box, as Open does.
int FillArchiveList(Hwnd list, ArchiveKind kind) {
  ListBoxResetContent(list);
  std::vector<std::string> names = ListArchiveTemplates(kind);
  for (const std::string& name : names) ListBoxAddString(list, name);
  return static_cast<int>(names.size());
}

int FillTransferFieldList(Hwnd dialog, int listId) {
  Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  const TransferColumnsData& t = TransferColumns();
  int n = t.Count();
  for (int k = 0; k < n; ++k)
    ListBoxAddString(list, Format("%2d %s", k + 1, FieldCatalogue(t.codes[static_cast<size_t>(k)]).label));
  // Integer division: seven columns return 3.
  return n / 2;
}

int PreviewTransferFile(Hwnd dialog, int listId, std::string_view path, int maxLines, char delimiter, int charWidth) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) {
    MessageBox(dialog, path, "Tiedostonimi/polku v\xe4\xe4rin", MB_OK);
    return -1;
  }
  // The list box scrolls sideways by itself here: the width per character sizes nothing.
  (void)charWidth;
  // The bytes EF BB BF mark UTF-8. When they are found, reading goes on after them and each line
  // is converted to the ANSI code page.
  char bom[3] = {};
  in.read(bom, 3);
  bool utf8 = in.gcount() == 3 && bom[0] == '\xEF' && bom[1] == '\xBB' && bom[2] == '\xBF';
  if (utf8) {
    MessageBox(dialog, path, "Tiedoksi, tiedosto on UNICODEa", MB_OK);
  } else {
    // A file shorter than three bytes has set the fail flag, and seekg does nothing until it is
    // cleared.
    in.clear();
    in.seekg(0);
  }
  Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  // A control character such as tab would not be readable in the list, so semicolons are shown
  // instead and an extra first item says so. That item is not counted in the result.
  bool control = static_cast<unsigned char>(delimiter) < 32;
  if (control)
    ListBoxAddString(list, Format("erotinMerkki 0x%02X korvataan puolipisteell\xe4 ( ; )", static_cast<unsigned char>(delimiter)));
  auto add = [&](const std::string& text) { ListBoxAddString(list, text); };
  int lines = 0;
  std::string line;
  while (lines < maxLines && std::getline(in, line)) {
    if (line.size() > 499) line.resize(499);
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.pop_back();
    if (utf8) line = Utf8ToAnsi(line);
    if (lines == 0) {
      // With ';' as delimiter, "a;b;c" becomes "1)a;2)b;3)c". This compares against the original
      // delimiter, so it must run before the replacement below.
      std::string numbered = "1)";
      int column = 1;
      for (char c : line) numbered += c == delimiter ? Format(";%d)", ++column) : std::string(1, c);
      add(numbered);
    }
    if (control) std::replace(line.begin(), line.end(), delimiter, ';');
    add(line);
    ++lines;
  }
  return lines;
}

// Empty parts are skipped: "a||b" adds two items and an empty text adds none.
void AddTokensToCombo(Hwnd combo, std::string_view text) {
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('|', at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) ComboAddString(combo, text.substr(at, end - at));
    at = end + 1;
  }
}

// A dialog procedure has a fixed signature, so each kind has an entry point of its own that
// supplies the kind.
LResult HtmlTemplateArchiveDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return ArchiveProc(dialog, message, wParam, lParam, ArchiveKind::Html);
}

LResult ExcelTemplateArchiveDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return ArchiveProc(dialog, message, wParam, lParam, ArchiveKind::Transfer);
}

void OpenHtmlTemplateArchive(Hwnd rowDialog) {
  // The row dialog is passed twice, as the owner and as the value that WM_INITDIALOG hands over to
  // be kept as user data.
  DialogBox(rowDialog, *TemplateArchiveTemplate(), HtmlTemplateArchiveDlgProc, static_cast<LParam>(rowDialog));
}

const DialogTemplate* TemplateArchiveTemplate() {
  // Built on the first call and kept for the life of the program, so the returned pointer stays
  // valid.
  static const DialogTemplate t = [] {
    // Without LBS_NOTIFY the template list would not report selection changes. Only that list is
    // sorted; the field list must keep the column order.
    constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;
    // This title belongs to the transfer kind; Open replaces it for the HTML kind.
    DialogTemplate d{"OMATEXCELIT", "Omien excel-parametrien arkisto", 0, 0, 330, 230, {}};
    d.controls = {
        Label(-1, "Arkiston mallit", 7, 4, 150, 9),
        ListBox(kArchiveTemplates, 7, 15, 150, 120, kPlainList | LBS_SORT),
        Label(-1, "Mallin tiedot", 165, 4, 158, 9),
        ListBox(kArchiveFields, 165, 15, 158, 120, kPlainList),
        Label(-1, "Mallin tunnus", 7, 140, 60, 9),
        EditBox(kArchiveName, 70, 139, 253, 12),
        Label(-1, "Arkistotiedosto", 7, 156, 60, 9),
        EditBox(kArchivePath, 70, 155, 200, 12),
        Button(kArchiveBrowse, "&Selaa", 275, 154, 48, 14),
        Button(kArchiveLoad, "&Lue muistiin", 7, 175, 100, 14),
        Button(kArchiveStore, "&Talleta muistista arkistoon", 112, 175, 106, 14),
        Button(kArchiveDelete, "&Poista malli arkistosta", 223, 175, 100, 14),
        DefaultButton(kArchiveDone, "&Valmis", 168, 205, 75, 14),
        Button(IDCANCEL, "Cancel", 248, 205, 75, 14),
    };
    return d;
  }();
  return &t;
}

}  // namespace tikora
