/*
 * Tests the archive of row layouts and transfer columns through its dialogs, with the user's
 * answers queued before the dialogs open. The row dialog's archive button opens the archive from
 * inside the row script, so the two scripts nest. Templates are sections of an archive file, while
 * the settings keep each HTML template's name with the file it is in. The tests check both places,
 * and the row or column table that a loaded template replaces. The last test fills a preview list
 * directly from a transfer file.
 */
#include "results/web/template_archives.h"

#include <gtest/gtest.h>

#include "core/field_catalogue.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "results/html_pages.h"
#include "results/list_settings.h"
#include "results/row_layouts.h"
#include "results/settings/row_layout_dialog.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class TemplateArchiveTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    Layout("OmaHTML", {"n;10", "c;40", "f"});
  }
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  // Gives the chosen fields as shown, top to bottom, so they are compared with catalogue labels
  // and not with codes.
  std::vector<std::string> Rows(Hwnd d) {
    std::vector<std::string> rows;
    Hwnd list = GetDlgItem(d, kRowFieldsChosen);
    for (int k = 0; k < ListBoxGetCount(list); ++k) rows.push_back(ListBoxGetText(list, k));
    return rows;
  }
  bool SaveEnabled(Hwnd d) { return IsWindowEnabled(GetDlgItem(d, kRowSave)); }
};

// The row dialog is cancelled in both rounds, so what is checked afterwards comes from the archive
// dialog and not from saving the row.
TEST_F(TemplateArchiveTest, ArchiveStoresAndRestoresTemplates) {
  std::string archive = dir_.File("omat_mallit.txt");
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    Click(d, kRowArchive);
    Click(d, IDCANCEL);
  });
  ScriptDialog("OMATEXCELIT", [&](Hwnd a) {
    EXPECT_EQ(GetWindowText(a), "Omien HTML-mallien arkisto");
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveFields)), 3);  // the rows being edited
    SetDlgItemText(a, kArchivePath, archive);
    // One character is too short for a name; the refusal also empties the field.
    SetDlgItemText(a, kArchiveName, "X");
    ScriptMessageBox("Mallin tunnus liian lyhyt/puuttuu", "Virhe", IDOK);
    Click(a, kArchiveStore);
    EXPECT_EQ(GetDlgItemText(a, kArchiveName), "");
    SetDlgItemText(a, kArchiveName, "Tulokset & <nimet>");
    Click(a, kArchiveStore);
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveTemplates)), 1);
    // The same name again asks first; Enter, its default, leaves the template as it was.
    ScriptMessageBox("Tunnus on jo, vaihdetaanko sis\xe4lt\xf6?", "Virhe", kAnswerEnter);
    Click(a, kArchiveStore);
    // The default is worked out from the type of the box just answered, the last one shown. It has
    // to be No, since a hasty Enter would otherwise replace a stored template.
    EXPECT_EQ(MessageBoxDefaultButton(ShownMessageBoxes().back().type), IDNO);
    Click(a, kArchiveDone);
  });
  EditHtmlRowParameters(0, 40189);
  // The second row was c with width 40, and the archive keeps it in the same form as a saved row.
  EXPECT_EQ(ProfileGetString("Tulokset & <nimet>", "Field_2", "", archive), RowFieldValue('c', 40));
  EXPECT_EQ(ProfileGetString("omatHTMLmallit", "Tulokset & <nimet>", "", Ini()), archive);

  // Reading the archive twice adds nothing the second time; a template read in changes the row.
  platform::WriteFileAtomic(archive, "[Kaksi]\r\nField_1=c;50\r\nField_2=i;20\r\nHTMLReunus=1\r\n"
                                     "[Muuta]\r\nKey=0\r\n");
  // Deletes the whole section, so the archive list starts empty in the second round.
  ProfileWriteString("omatHTMLmallit", std::nullopt, std::nullopt, Ini());
  ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
    Click(d, kRowArchive);
    EXPECT_EQ(Rows(d), (std::vector<std::string>{FieldCatalogue('c').label, FieldCatalogue('i').label}));
    EXPECT_TRUE(SaveEnabled(d));
    Click(d, IDCANCEL);
  });
  ScriptDialog("OMATEXCELIT", [&](Hwnd a) {
    // Muuta counts towards the 2 found but is not taken in, so the first read adds 1 and the
    // repeat adds 0.
    for (int added : {1, 0}) {
      ScriptFileDialog(archive);
      ScriptMessageBox("Tiedostossa oli 2 mallia, uusia lis\xe4tty " + std::to_string(added), archive, IDOK);
      Click(a, kArchiveBrowse);
    }
    Hwnd list = GetDlgItem(a, kArchiveTemplates);
    ASSERT_EQ(ListBoxGetCount(list), 1);
    // Selecting a template fills in its name, and the load and delete below act on that template.
    ASSERT_TRUE(UserSelectItem(list, 0));
    EXPECT_EQ(GetDlgItemText(a, kArchiveName), "Kaksi");
    Click(a, kArchiveLoad);
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(a, kArchiveFields)), 2);
    Click(a, kArchiveDelete);
    EXPECT_EQ(ListBoxGetCount(list), 0);
    Click(a, kArchiveDone);
  });
  EditHtmlRowParameters(0, 40189);
  // Deleting has to reach the archive file, not just the list in the dialog.
  EXPECT_EQ(ProfileGetString("Kaksi", "Field_1", "", archive), "");
}

// The columns are stored, the table is emptied and the template is loaded, so a full table at the
// end proves the round trip.
TEST_F(TemplateArchiveTest, TransferArchiveKeepsTheColumnTable) {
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
  // The HTML archive opens under the same dialog name, so it is the procedure given here that
  // makes this the transfer archive, as the title checked above shows.
  DialogBox(0, "OMATEXCELIT", ExcelTemplateArchiveDlgProc);  // as the transfer dialog opens it
  EXPECT_EQ(TransferColumns().Count(), 12);
  EXPECT_EQ(TransferColumns().kinds[5], 'Y');
}

TEST_F(TemplateArchiveTest, PreviewNumbersTheColumnsOfTheFirstLine) {
  std::string file = dir_.File("siirto.txt");
  platform::WriteFileAtomic(file, "\xEF\xBB\xBFH21\tVirtanen\tLahti\r\nD21\tM\xc3\xa4kinen\tKainuu\r\n");
  // The dialog is there only to lend its list control; its procedure handles nothing.
  Hwnd dialog = CreateDialog(0, *TemplateArchiveTemplate(), [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  ScriptMessageBox(file, "Tiedoksi, tiedosto on UNICODEa", IDOK);
  // The result counts the 2 lines of the file, not the 4 entries of the list. A file that is
  // missing gives -1 after a message.
  EXPECT_EQ(PreviewTransferFile(dialog, kArchiveFields, file, 10, '\t', 8), 2);
  Hwnd list = GetDlgItem(dialog, kArchiveFields);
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
