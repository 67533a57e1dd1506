/*
 * Drives the row layout and archive dialogs without a screen. A test queues what the user will do,
 * as scripts for dialogs, message boxes and file choices, and then makes the call that opens the
 * dialog and uses them up. A script can click a button that opens a further dialog, whose own
 * script runs before that click returns. The outcome is then checked in the settings, the archive
 * file and the tables in memory.
 */
#include "results/web/row_layout_dialog.h"

#include <gtest/gtest.h>

#include "core/field_catalogue.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/html_pages.h"
#include "results/list_settings.h"
#include "results/row_layouts.h"
#include "results/web/template_archives.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class RowLayoutDialogTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // Each row is a field code with an optional width after the semicolon: n at 10, c at 40 and f
    // with none. The tests that edit OmaHTML count on this order.
    Layout("OmaHTML", {"n;10", "c;40", "f"});
  }
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  // Matches on the item data, which holds the field's code, so a test does not depend on the
  // list's order or wording. A failed ASSERT ends this helper alone; the calling script goes on.
  void SelectAvailable(Hwnd d, int code) {
    Hwnd list = GetDlgItem(d, kRowAvailableList);
    for (int k = 0; k < ListBoxGetCount(list); ++k) {
      if (ListBoxGetItemData(list, k) == code) {
        ASSERT_TRUE(UserSelectItem(list, k));
      }
    }
  }
  std::vector<std::string> Rows(Hwnd d) {
    std::vector<std::string> rows;
    Hwnd list = GetDlgItem(d, kRowFieldList);
    for (int k = 0; k < ListBoxGetCount(list); ++k) rows.push_back(ListBoxGetText(list, k));
    return rows;
  }
  // A missing key and an empty value both read as an empty string.
  std::string Field(const char* section, int n) {
    return ProfileGetString(section, ("Field_" + std::to_string(n)).c_str(), "", Ini());
  }
  bool SaveEnabled(Hwnd d) { return IsWindowEnabled(GetDlgItem(d, kRowSave)); }
};

// The rows start as n, c, f. Adding i below the selected c gives n, c, i, f, and moving it up
// gives n, i, c, f. The saved keys are checked against that last order, and Field_5 must be empty
// because there are four rows.
TEST_F(RowLayoutDialogTest, EditsTheRowAndItsPageSettingsAndSaves) {
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "Tulosrivin sarakem\xe4\xe4ritykset");
    EXPECT_EQ(Rows(d), (std::vector<std::string>{"Sijoitus", FieldCatalogue('c').label, FieldCatalogue('f').label}));
    EXPECT_EQ(ListBoxGetCurSel(GetDlgItem(d, kRowFieldList)), 1);  // the middle one, its width shown
    EXPECT_EQ(GetDlgItemText(d, kRowWidth), "40");
    EXPECT_FALSE(SaveEnabled(d));
    EXPECT_NE(GetDlgItemText(d, kRowPreviewValues).find("<A&B <x>>"), std::string::npos);
    // A result column after the name, its width cut to 100.
    SelectAvailable(d, 'i');
    SetDlgItemText(d, kRowWidth, "150");
    Click(d, kRowAdd);
    EXPECT_EQ(Rows(d)[2], FieldCatalogue('i').label);
    EXPECT_TRUE(SaveEnabled(d));
    EXPECT_NE(GetDlgItemText(d, kRowPreviewCaptions).find(" wid=100%>"), std::string::npos);
    // Up one place with the width typed.
    SetDlgItemText(d, kRowWidth, "25");
    // Imitates a press of the spin button: a change of -1 takes the selected row from index 2 to
    // 1. The move also stores the width just typed, which is why Field_2 is later expected with
    // 25.
    NmUpDown up{{GetDlgItem(d, kRowSpin), kRowSpin, static_cast<int>(UDN_DELTAPOS)}, 0, -1};
    SendDialogMessage(d, WM_NOTIFY, kRowSpin, reinterpret_cast<LParam>(&up));
    EXPECT_EQ(Rows(d)[1], FieldCatalogue('i').label);
    // Without a row chosen nothing can be removed.
    ListBoxSetCurSel(GetDlgItem(d, kRowFieldList), -1);
    // The box opens inside the click, so its answer has to be queued before it.
    ScriptMessageBox("Valitse ensin lis\xe4tt\xe4v\xe4/muutettava/poistettava tieto", "Lis\xe4tietoa", IDOK);
    Click(d, kRowDelete);
    SetDlgItemText(d, kRowBorder, "3");
    SetDlgItemText(d, kRowStyle, "tyyli.css");
    SetDlgItemText(d, kRowHeader, "a.txt");  // too short to be a file: not written
    ScriptMessageBox("Talletanko muutokset", "Varmistus", IDYES);
    Click(d, IDOK);
  });
  // The command number decides the section: 40189 edits OmaHTML, and 40241 in the next test edits
  // Startti_rivi.
  EditHtmlRowParameters(0, 40189);
  EXPECT_EQ(Field("OmaHTML", 1), RowFieldValue('n', 10));
  EXPECT_EQ(Field("OmaHTML", 2), RowFieldValue('i', 25));
  EXPECT_EQ(Field("OmaHTML", 3), RowFieldValue('c', 40));
  EXPECT_EQ(Field("OmaHTML", 5), "");
  EXPECT_EQ(ProfileGetString("OmaHTML", "HTMLReunus", "", Ini()), "3");
  EXPECT_EQ(ProfileGetString("OmaHTML", "HTMLTyyli", "", Ini()), "tyyli.css");
  EXPECT_EQ(ProfileGetString("OmaHTML", "HTMLHeader", "-", Ini()), "-");
  // Saving also updates the options in memory, so the border of 3 is found in the masked bits as
  // well as in the settings file.
  EXPECT_EQ(ListSettings().htmlOptions & kHtmlBorderMask, 3);
}

// The section starts full, so one more add is refused with a message. Deleting row 0 leaves 29
// rows in the dialog, and Cancel must drop that edit. Field_30 is the telling key, since 29 rows
// would not reach it.
TEST_F(RowLayoutDialogTest, ARowHoldsThirtyFieldsAndCancelKeepsTheSection) {
  std::vector<std::string> many(kHtmlRowCapacity, "c");
  Layout("Startti_rivi", many);
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset");
    SelectAvailable(d, 'a');
    ScriptMessageBox("Tietoja on jo maksimim\xe4\xe4r\xe4", "Lis\xe4tietoa", IDOK);
    Click(d, kRowAdd);
    ListBoxSetCurSel(GetDlgItem(d, kRowFieldList), 0);
    Click(d, kRowDelete);
    EXPECT_TRUE(SaveEnabled(d));
    Click(d, IDCANCEL);
  });
  EditHtmlRowParameters(0, 40241);
  EXPECT_EQ(Field("Startti_rivi", 30), "c");
}

// The first round stores the edited rows as a template; the second reads a new archive, loads a
// template into the row and deletes it.
TEST_F(RowLayoutDialogTest, ArchiveStoresAndRestoresTemplates) {
  std::string archive = dir_.File("omat_mallit.txt");
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    Click(d, kRowArchive);
    Click(d, IDCANCEL);
  });
  ScriptDialog("OMATEXCELIT", [&](Hwnd a) {
    EXPECT_EQ(GetWindowText(a), "Omien HTML-mallien arkisto");
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveFields)), 3);  // the rows being edited
    SetDlgItemText(a, kArchivePath, archive);
    SetDlgItemText(a, kArchiveName, "X");
    ScriptMessageBox("Mallin tunnus liian lyhyt/puuttuu", "Virhe", IDOK);
    Click(a, kArchiveStore);
    EXPECT_EQ(GetDlgItemText(a, kArchiveName), "");
    // The name becomes a section in the archive and a key in the settings, so its special
    // characters must survive in both.
    SetDlgItemText(a, kArchiveName, "Tulokset & <nimet>");
    Click(a, kArchiveStore);
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveTemplates)), 1);
    // The same name again asks first; No leaves the template as it was.
    ScriptMessageBox("Tunnus on jo, vaihdetaanko sis\xe4lt\xf6?", "Virhe", IDNO);
    Click(a, kArchiveStore);
    Click(a, kArchiveDone);
  });
  EditHtmlRowParameters(0, 40189);
  EXPECT_EQ(ProfileGetString("Tulokset & <nimet>", "Field_2", "", archive), RowFieldValue('c', 40));
  EXPECT_EQ(ProfileGetString("omatHTMLmallit", "Tulokset & <nimet>", "", Ini()), archive);

  // Reading the archive twice adds nothing the second time; a template read in changes the row.
  platform::WriteFileAtomic(archive, "[Kaksi]\r\nField_1=c;50\r\nField_2=i;20\r\nHTMLReunus=1\r\n"
                                     "[Muuta]\r\nKey=0\r\n");
  // Without a key the whole section is deleted. The template of the first round is then no longer
  // registered, and the count of 1 below is Kaksi alone.
  ProfileWriteString("omatHTMLmallit", std::nullopt, std::nullopt, Ini());
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    Click(d, kRowArchive);
    // The archive dialog has closed by now, so these are the rows it loaded. Deleting the template
    // after loading it does not take them back.
    EXPECT_EQ(Rows(d), (std::vector<std::string>{FieldCatalogue('c').label, FieldCatalogue('i').label}));
    EXPECT_TRUE(SaveEnabled(d));
    Click(d, IDCANCEL);
  });
  ScriptDialog("OMATEXCELIT", [&](Hwnd a) {
    // The message counts both sections, but only Kaksi is added; Muuta has no Field_ keys. On the
    // second pass Kaksi is already known, so 0 are new.
    for (int added : {1, 0}) {
      ScriptFileDialog(archive);
      ScriptMessageBox("Tiedostossa oli 2 mallia, uusia lis\xe4tty " + std::to_string(added), archive, IDOK);
      Click(a, kArchiveBrowse);
    }
    Hwnd list = GetDlgItem(a, kArchiveTemplates);
    ASSERT_EQ(ListBoxGetCount(list), 1);
    ASSERT_TRUE(UserSelectItem(list, 0));
    EXPECT_EQ(GetDlgItemText(a, kArchiveName), "Kaksi");
    Click(a, kArchiveLoad);
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveFields)), 2);
    Click(a, kArchiveDelete);
    EXPECT_EQ(ListBoxGetCount(list), 0);
    Click(a, kArchiveDone);
  });
  EditHtmlRowParameters(0, 40189);
  EXPECT_EQ(ProfileGetString("Kaksi", "Field_1", "", archive), "");
}

// Emptying the table between store and load means that the 12 columns, with Y at index 5, can only
// have come back from the archive.
TEST_F(RowLayoutDialogTest, TransferArchiveKeepsTheColumnTable) {
  std::string archive = dir_.File("omat_excelit.txt");
  SetDefaultImportColumns();
  ScriptDialog("OMATEXCELIT", [&](Hwnd a) {
    EXPECT_EQ(GetWindowText(a), "Omien excel-parametrien arkisto");
    EXPECT_EQ(ListBoxGetText(GetDlgItem(a, kArchiveFields), 0), std::string(" 1 ") + FieldCatalogue('B').label);
    SetDlgItemText(a, kArchivePath, archive);
    SetDlgItemText(a, kArchiveName, "Perus");
    Click(a, kArchiveStore);
    TransferColumns().Reset();
    ASSERT_TRUE(UserSelectItem(GetDlgItem(a, kArchiveTemplates), 0));
    Click(a, kArchiveLoad);
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveFields)), 12);
    Click(a, kArchiveDone);
  });
  OpenExcelTemplateArchive(0);
  EXPECT_EQ(TransferColumns().Count(), 12);
  EXPECT_EQ(TransferColumns().kinds[5], 'Y');
}

TEST_F(RowLayoutDialogTest, PreviewNumbersTheColumnsOfTheFirstLine) {
  std::string file = dir_.File("siirto.txt");
  platform::WriteFileAtomic(file, "\xEF\xBB\xBFH21\tVirtanen\tLahti\r\nD21\tM\xc3\xa4kinen\tKainuu\r\n");
  // A window procedure that does nothing leaves just the template's controls, so the list holds
  // only what the preview puts there.
  Hwnd dialog = CreateDialog(0, *TemplateArchiveTemplate(), [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  ScriptMessageBox(file, "Tiedoksi, tiedosto on UNICODEa", IDOK);
  EXPECT_EQ(PreviewTransferFile(dialog, kArchiveFields, file, 10, '\t', 8), 2);
  Hwnd list = GetDlgItem(dialog, kArchiveFields);
  // Two file lines give four entries: the note on the separator, the first line with its columns
  // numbered, and the lines themselves.
  ASSERT_EQ(ListBoxGetCount(list), 4);
  EXPECT_EQ(ListBoxGetText(list, 0), "erotinMerkki 0x09 korvataan puolipisteell\xe4 ( ; )");
  EXPECT_EQ(ListBoxGetText(list, 1), "1)H21;2)Virtanen;3)Lahti");
  EXPECT_EQ(ListBoxGetText(list, 3), "D21;M\xe4kinen;Kainuu");
  ScriptMessageBox(dir_.File("puuttuu.txt"), "Tiedostonimi/polku v\xe4\xe4rin", IDOK);
  EXPECT_EQ(PreviewTransferFile(dialog, kArchiveFields, dir_.File("puuttuu.txt"), 10, ';', 8), -1);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace tikora
