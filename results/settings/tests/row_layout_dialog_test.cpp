/*
 * Drives the row layout editor through its own controls and checks what reaches the settings file.
 * Each test queues the operator's steps, and the answers to the message boxes it expects, before
 * it opens the dialog, because the call that opens it returns only when it is closed. The checks
 * then read the keys directly or load the row back through LoadRowParams, so the written text and
 * its reading are both covered. The command id decides the section being edited, and the free row
 * has its own template and capacity.
 */
#include "results/settings/row_layout_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/field_catalogue.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "results/list_settings.h"
#include "results/row_layouts.h"
#include "results/settings/tests/settings_dialog_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// A stored code may be a letter or a number: 'a' is 97, 'c' is 99 and 'i' is 105. Tests therefore
// put in "a;10" and find the bib field, while a save writes it as "97;10".
constexpr int kBib = 97, kName = 99, kResult = 105, kDifference = 200;

class RowParamsDialogTest : public testing::SettingsDialogTest {
 protected:
  // Opens the editor of the command; `steps` is what the operator does in it.
  void Edit(int command, std::function<void(Hwnd)> steps) {
    // The one flag picks both the script name and the template, so the queued steps meet the
    // dialog that opens. Every id other than the free row's gets the HTML editor.
    const bool html = command != kCmdFreeRowLayout;
    ScriptDialog(html ? "HTMLRIVIN_PARAMETRIT" : "RIVIN_PARAMETRIT", std::move(steps));
    const DialogTemplate layout = MakeRowLayoutTemplate(html);
    DialogBox(0, layout, RowParamsDlgProc, command);
  }
  // An empty column text is allowed and is stored as 0, meaning no width.
  void AddField(Hwnd d, int code, const char* column) {
    SelectByData(d, kRowFieldsAvailable, code);
    Type(d, kRowColumnEdit, column);
    Click(d, kRowAdd);
  }
  struct Read {
    int count;
    std::vector<int> codes;
    std::vector<int> columns;
  };
  // Only the first count entries are copied out, so unused slots of the buffers never reach a
  // comparison.
  Read Load(const char* section, int capacity) {
    std::vector<uint8_t> codes(static_cast<size_t>(capacity));
    std::vector<uint32_t> columns(static_cast<size_t>(capacity));
    Read r;
    r.count = LoadRowParams(section, Ini(), codes.data(), columns.data(), capacity);
    for (int k = 0; k < r.count; ++k) {
      // Widened to int so that codes compare with the int constants and do not pass for
      // characters.
      r.codes.push_back(codes[static_cast<size_t>(k)]);
      r.columns.push_back(static_cast<int>(columns[static_cast<size_t>(k)]));
    }
    return r;
  }
  static std::string Label(int code) {
    // The extra fields are searched first; the catalogue is asked only for a code they do not
    // have.
    if (const ExtraField* extra = FindExtraField(code)) return extra->label;
    return FieldCatalogue(code).label;
  }
};

// A full round trip: type, save, load, and open the editor again on the result.
TEST_F(RowParamsDialogTest, HtmlRowReadsBackAsWritten) {
  Edit(40189, [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "Tulosrivin sarakem\xe4\xe4ritykset");
    EXPECT_FALSE(Enabled(d, kRowSave));
    AddField(d, kBib, "10");
    AddField(d, kName, "140");  // a width is at most 100
    AddField(d, kDifference, "");
    Type(d, kRowBorderEdit, "12");
    Type(d, kRowTitleEdit, "Verdana");
    Type(d, kRowStyleEdit, "/srv/www/tulos.css");
    Type(d, kRowHeaderEdit, "a.txt");  // five characters or fewer: no file
    Type(d, kRowFooterEdit, "/srv/www/loppu.txt");
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions), "<Nro wid=10%><Nimi wid=100%><Ero>");
    Click(d, kRowSave);
    // A successful save switches the button off again, which is how the dialog shows that no
    // change is pending.
    EXPECT_FALSE(Enabled(d, kRowSave));
    Click(d, kRowDone);  // nothing left to ask
  });
  // Cleared first, so that the border bits checked below can only come from the load.
  ListSettings().htmlOptions = 0;
  Read r = Load("OmaHTML", kHtmlRowCapacity);
  EXPECT_EQ(r.codes, (std::vector<int>{kBib, kName, kDifference}));
  EXPECT_EQ(r.columns, (std::vector<int>{10, 100, 0}));
  // The whole border comes back, not its low three bits.
  EXPECT_EQ(Value("OmaHTML", "HTMLReunus"), "12");
  // 12 is 1100 in binary; a mask of three bits would give 4 here.
  EXPECT_EQ(ListSettings().htmlOptions & 0xF, 12);
  // A row is written as code, semicolon, width, two spaces, a tab and the label as a remark. The
  // loader has to stop reading the width before the remark.
  EXPECT_EQ(Value("OmaHTML", "Field_1"), "97;10  \t// " + Label(kBib));
  EXPECT_EQ(Value("OmaHTML", "HTMLFont"), "Verdana");
  EXPECT_EQ(Value("OmaHTML", "HTMLTyyli"), "/srv/www/tulos.css");
  EXPECT_EQ(Value("OmaHTML", "HTMLFooter"), "/srv/www/loppu.txt");
  // Three Field_ keys, HTMLReunus, HTMLFont, HTMLTyyli and HTMLFooter make seven, so the header
  // text "a.txt" left no key behind.
  EXPECT_EQ(ProfileKeys("OmaHTML", Ini()).size(), 7u) << "no header key";

  // Opened again, the editor shows what was written; the middle row is selected.
  Edit(40189, [&](Hwnd d) {
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen), (std::vector<std::string>{Label(kBib), Label(kName), Label(kDifference)}));
    EXPECT_EQ(ListBoxGetCurSel(GetDlgItem(d, kRowFieldsChosen)), 1);
    EXPECT_EQ(GetDlgItemText(d, kRowColumnEdit), "100");
    EXPECT_EQ(GetDlgItemText(d, kRowBorderEdit), "12");
    EXPECT_EQ(GetDlgItemText(d, kRowFooterEdit), "/srv/www/loppu.txt");
    // Filling the controls at opening must not count as a change, or Done would ask about a dialog
    // nobody touched.
    EXPECT_FALSE(Enabled(d, kRowSave));
    Click(d, kRowDone);
  });
}

TEST_F(RowParamsDialogTest, FreeRowReadsBackColumn200AndTheTitle) {
  // The title of the free row lives in its own section and key, apart from the fields.
  Setting("Otsikot", "MIOT", "Rilman lista");
  Edit(kCmdFreeRowLayout, [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kRowTitleEdit), "Rilman lista");
    AddField(d, kBib, "1");
    AddField(d, kName, "6");
    AddField(d, kResult, "250");  // a column is at most 200
    // Captions and the first competitor's values at their columns.
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions).substr(0, 9), "Nro  Nimi");
    // The bib is right-aligned in three characters from column 1 and the name starts at column 6,
    // which is offset 5: 3 + 2 + 14 characters make 19.
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewValues).substr(0, 19), "  1  Virtanen Ville");
    // 250 is held to 200, and column 200 is offset 199, so the five letters of the caption end the
    // line at 204 characters.
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions).size(), 199u + std::string("Tulos").size());
    Click(d, kRowTabsBox);
    // With tabs on, the columns no longer matter: each caption is followed by one tab, the last
    // one too.
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions), "Nro\tNimi\tTulos\t");
    Type(d, kRowTitleEdit, "Oma lista");
    Click(d, kRowSave);
    Click(d, kRowDone);
  });
  // Cleared so that the tab flag expected below must be set by Load from TABIT.
  ListSettings().listOptions = 0;
  Read r = Load(kFreeRowSection, kFreeRowCapacity);
  EXPECT_EQ(r.codes, (std::vector<int>{kBib, kName, kResult}));
  EXPECT_EQ(r.columns, (std::vector<int>{1, 6, 200}));
  EXPECT_TRUE(ListSettings().listOptions & kListTabbedFreeRow);
  EXPECT_EQ(Value("Otsikot", "MIOT"), "Oma lista");
  EXPECT_EQ(Value(kFreeRowSection, "TABIT"), "1");
}

TEST_F(RowParamsDialogTest, AFullRowTakesNoMoreFields) {
  struct Case {
    int command;
    const char* section;
    int capacity;
  } cases[] = {{kCmdFreeRowLayout, kFreeRowSection, kFreeRowCapacity}, {40127, "Online_HTML", kHtmlRowCapacity}};
  for (const Case& c : cases) {
    // The same code fills every slot, so the limit counts rows and not different fields.
    for (int k = 1; k <= c.capacity; ++k) Setting(c.section, ("Field_" + std::to_string(k)).c_str(), "a;" + std::to_string(k));
    ScriptMessageBox("Tietoja on jo maksimim\xe4\xe4r\xe4", "Lis\xe4tietoa", IDOK);
    Edit(c.command, [&](Hwnd d) {
      AddField(d, kName, "5");
      EXPECT_EQ(ListTexts(d, kRowFieldsChosen).size(), static_cast<size_t>(c.capacity)) << c.section;
      // A refused field is no change, so Done closes without a question; no answer is queued for
      // one.
      EXPECT_FALSE(Enabled(d, kRowSave));
      Click(d, kRowDone);
    });
    // Read with 40 slots in both cases, so the count reflects the stored rows and not a buffer cut
    // to the expected size.
    EXPECT_EQ(Load(c.section, 40).count, c.capacity) << c.section;
  }
}

TEST_F(RowParamsDialogTest, AnUnknownCodeIsShownOnceAndDroppedOnSave) {
  Setting("Online_HTML", "Field_1", "a;5");
  // Code 150 stands between two good rows, to show that the reading goes on after it.
  Setting("Online_HTML", "Field_2", "150;10");
  Setting("Online_HTML", "Field_3", "c;20");
  ScriptMessageBox("Parametreissa viittaus outoon tietoon", "150;10", IDOK);
  Edit(40127, [&](Hwnd d) {
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen), (std::vector<std::string>{Label(kBib), Label(kName)}));
    // The item data packs the width in the low 16 bits and the code above them: 20 | 99 << 16 is
    // 6488084.
    SelectByData(d, kRowFieldsChosen, (20 | kName << 16));
    Type(d, kRowColumnEdit, "20");
    Click(d, kRowSetWidth);
    EXPECT_FALSE(Enabled(d, kRowSave)) << "the same width is no change";
    Type(d, kRowColumnEdit, "25");
    Click(d, kRowSetWidth);
    Click(d, kRowSave);
    Click(d, kRowDone);
  });
  EXPECT_EQ(Value("Online_HTML", "Field_1"), "97;5  \t// " + Label(kBib));
  // The rows are renumbered without a gap: the name moves from Field_3 to Field_2, and the old
  // Field_3 must not survive, or the name would be loaded twice.
  EXPECT_EQ(Value("Online_HTML", "Field_2"), "99;25  \t// " + Label(kName));
  EXPECT_EQ(Value("Online_HTML", "Field_3"), "");
}

TEST_F(RowParamsDialogTest, RowsMoveDeleteAndNeedASelection) {
  Setting("OmaHTML", "Field_1", "a;10");
  Setting("OmaHTML", "Field_2", "c;40");
  // No semicolon and no width: the row loads with width 0, and its caption shows no wid.
  Setting("OmaHTML", "Field_3", "i");
  const char* kNone = "Valitse ensin lis\xe4tt\xe4v\xe4/muutettava/poistettava tieto";
  Edit(40189, [&](Hwnd d) {
    Hwnd rows = GetDlgItem(d, kRowFieldsChosen);
    Hwnd spin = GetDlgItem(d, kRowMoveSpin);
    // The name moves up and takes the width in the box with it; the top is the end.
    Type(d, kRowColumnEdit, "30");
    // With three rows the middle one is selected at opening, so the first step takes it from 1 to
    // 0 and the second finds it at the top.
    EXPECT_TRUE(UserSpin(spin, -1));
    EXPECT_TRUE(UserSpin(spin, -1));
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen), (std::vector<std::string>{Label(kName), Label(kBib), Label(kResult)}));
    EXPECT_EQ(ListBoxGetItemData(rows, 0), 30 | kName << 16);
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions), "<Nimi wid=30%><Nro wid=10%><Tulos>");
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewValues).substr(0, 17), "<Virtanen Ville><");
    EXPECT_TRUE(UserSelectItem(rows, 2));
    EXPECT_TRUE(UserSpin(spin, 1));
    EXPECT_EQ(ListBoxGetCurSel(rows), 2) << "the bottom is the end";
    Click(d, kRowDelete);
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen), (std::vector<std::string>{Label(kName), Label(kBib)}));
    // Deleting the last of three rows leaves the selection on the new last row, 1, and not past
    // the end.
    EXPECT_EQ(ListBoxGetCurSel(rows), 1);
    ListBoxSetCurSel(rows, -1);
    // Delete and Change work on a chosen row but Add on an available field, so both lists must
    // lose their selection for all three to complain.
    ListBoxSetCurSel(GetDlgItem(d, kRowFieldsAvailable), -1);
    for (int button : {kRowDelete, kRowChange, kRowAdd}) {
      ScriptMessageBox(kNone, "Lis\xe4tietoa", IDOK);
      Click(d, button);
    }
    // Added with no row selected: at the top.
    AddField(d, kResult, "");
    EXPECT_EQ(ListTexts(d, kRowFieldsChosen)[0], Label(kResult));
    Click(d, IDCANCEL);  // Cancel leaves without asking
  });
  EXPECT_EQ(Value("OmaHTML", "Field_1"), "a;10") << "nothing saved";
}

TEST_F(RowParamsDialogTest, DoneAsksBeforeLeavingChanges) {
  struct Case {
    int answer;
    bool saved;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const Case& c : cases) {
    // Without a key or a value the call drops the whole section, so neither round can pass on a
    // row left from before.
    ProfileWriteString(kFreeRowSection, std::nullopt, std::nullopt, Ini());
    ScriptMessageBox("Talletanko muutokset", "Varmistus", c.answer);
    Edit(kCmdFreeRowLayout, [&](Hwnd d) {
      AddField(d, kBib, "3");
      Click(d, kRowDone);
    });
    EXPECT_EQ(Value(kFreeRowSection, "Field_1").empty(), !c.saved) << c.answer;
  }
}

// The file choosers are answered in the order queued, so the style, header and footer buttons must
// be clicked in that same order.
TEST_F(RowParamsDialogTest, FileAndFontChoosersFillTheirEdits) {
  ScriptFontChooser(true, Font{"Arial", 16});
  ScriptFileDialog("/srv/www/tulos.css", [](const FileDialogRequest& r) {
    EXPECT_EQ(r.title, "Tyylitiedosto");
    EXPECT_EQ(r.defaultExtension, "css");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].first, "css-tiedostot");
    EXPECT_EQ(r.filters[0].second, "*.css");
  });
  ScriptFileDialog("/srv/www/alku.txt", [](const FileDialogRequest& r) {
    EXPECT_EQ(r.title, "Teksti");
    EXPECT_EQ(r.fileName, "/srv/www/vanha.txt") << "starts from the edit's text";
  });
  ScriptFileDialog("");  // the footer chooser is cancelled
  Setting("OmaHTML", "HTMLHeader", "/srv/www/vanha.txt");
  Setting("OmaHTML", "HTMLFooter", "/srv/www/loppu.txt");
  Setting("OmaHTML", "Field_1", "a");
  Edit(40189, [&](Hwnd d) {
    Click(d, kRowFontButton);
    EXPECT_EQ(GetDlgItemText(d, kRowTitleEdit), "Arial");
    // A font set by the chooser counts as a change just as typing does.
    EXPECT_TRUE(Enabled(d, kRowSave));
    Click(d, kRowStyleButton);
    Click(d, kRowHeaderButton);
    Click(d, kRowFooterButton);
    EXPECT_EQ(GetDlgItemText(d, kRowStyleEdit), "/srv/www/tulos.css");
    EXPECT_EQ(GetDlgItemText(d, kRowHeaderEdit), "/srv/www/alku.txt");
    // A cancelled chooser leaves the path that was there and does not blank it.
    EXPECT_EQ(GetDlgItemText(d, kRowFooterEdit), "/srv/www/loppu.txt");
    Click(d, kRowSave);
    Click(d, kRowDone);
  });
  EXPECT_EQ(Value("OmaHTML", "HTMLFont"), "Arial");
  EXPECT_EQ(Value("OmaHTML", "HTMLHeader"), "/srv/www/alku.txt");
}

TEST_F(RowParamsDialogTest, WithoutCompetitorsThereIsNoSampleRow) {
  Event().Reset(64, 11);
  Setting(kFreeRowSection, "Field_1", "a;1");
  ScriptMessageBox("Ei kilpailijoita", "Mallirivi\xe4 ei voi n\xe4ytt\xe4\xe4", IDOK);
  Edit(kCmdFreeRowLayout, [&](Hwnd d) {
    // Captions depend on the fields alone, so they are shown even when there is nobody to take
    // values from.
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewCaptions), "Nro");
    EXPECT_EQ(GetDlgItemText(d, kRowPreviewValues), "");
    Click(d, kRowDone);
  });
}

// Every command id names the section the editor reads and the save writes; an id outside
// the table never empties another section such as [Tulostus].
TEST_F(RowParamsDialogTest, SaveWritesTheSectionOfTheCommand) {
  // An unrelated key in the section whose name is passed in below; it must outlive the save.
  Setting("Tulostus", "Sivu", "60");
  Setting("Online_HTML", "Field_1", "c;50");
  const DialogTemplate layout = MakeRowLayoutTemplate(true);
  // Opened modeless so that the test can call SaveRowParams itself on the live window. The id
  // 40999 is not in the table and falls back to Online_HTML.
  Hwnd d = CreateDialog(0, layout, RowParamsDlgProc, 40999);
  EXPECT_EQ(ListTexts(d, kRowFieldsChosen), std::vector<std::string>{Label(kName)});
  std::string section = "Tulostus";
  EXPECT_TRUE(SaveRowParams(d, &section, 40999, Ini()));
  // The section name is both input and output: for a command id the save replaces it with the
  // section it wrote.
  EXPECT_EQ(section, "Online_HTML");
  EXPECT_EQ(Value("Tulostus", "Sivu"), "60");
  EXPECT_EQ(Value("Online_HTML", "Field_1"), "99;50  \t// " + Label(kName));

  // Id 0 writes the section named, into the file given: a template archive.
  section = "Oma malli 1";
  std::string archive = dir_.File("omat_mallit.txt");
  EXPECT_TRUE(SaveRowParams(d, &section, 0, archive));
  // The border was never typed, yet its key is written, as 0.
  EXPECT_EQ(ProfileGetString("Oma malli 1", "HTMLReunus", "", archive), "0");
  EXPECT_EQ(ProfileGetString("Oma malli 1", "Field_1", "", archive), "99;50  \t// " + Label(kName));
  DestroyWindow(d);

  struct Case {
    int command;
    const char* section;
  } cases[] = {{40041, "Vapaa_rivi"}, {40189, "OmaHTML"},       {40196, "Hirvenhiihto"}, {40129, "FISHTML_rivi"},
               {40156, "Startti_rivi"}, {40241, "Startti_rivi"}, {1461, "Sarjakisa"},     {40127, "Online_HTML"}};
  for (const Case& c : cases) EXPECT_EQ(RowLayoutSection(c.command), c.section) << c.command;
}

// The menu's and the other dialogs' entry opens the HTML editor on the command's section;
// an id of the free row is no way into the printed row's section from there.
TEST_F(RowParamsDialogTest, TheHtmlEntryEditsTheSectionOfTheCommand) {
  struct Case {
    int command;
    const char* section;
    const char* title;
  } cases[] = {
      {40196, "Hirvenhiihto", "Hirvenhiihdon tulosrivin sarakem\xe4\xe4ritykset"},
      {1461, "Sarjakisa", "Sarjakilpailujen yhteistulosten tulosten muoto"},
      {40241, "Startti_rivi", "L\xe4ht\xf6rivin sarakem\xe4\xe4ritykset"},
      {kCmdFreeRowLayout, "Online_HTML", "Tulosrivin sarakem\xe4\xe4ritykset"},
      {0, "Online_HTML", "Tulosrivin sarakem\xe4\xe4ritykset"},
  };
  for (const Case& c : cases) {
    // Two cases share Online_HTML; without this the second would find the Field_2 written by the
    // first.
    ProfileWriteString(c.section, std::nullopt, std::nullopt, Ini());
    Setting(c.section, "Field_1", "c;40");
    ScriptDialog("HTMLRIVIN_PARAMETRIT", [&](Hwnd d) {
      EXPECT_EQ(GetWindowText(d), c.title) << c.command;
      EXPECT_EQ(ListTexts(d, kRowFieldsChosen), std::vector<std::string>{Label(kName)}) << c.command;
      AddField(d, kBib, "10");
      Click(d, kRowSave);
      Click(d, kRowDone);
    });
    // This entry opens the dialog itself, so the script is queued above without going through
    // Edit.
    EditHtmlRowParameters(0, c.command);
    EXPECT_EQ(Value(c.section, "Field_2"), "97;10  \t// " + Label(kBib)) << c.command;
  }
  EXPECT_EQ(Value(kFreeRowSection, "Field_1"), "");
}

TEST_F(RowParamsDialogTest, AFailedSaveIsReportedAndSaveStaysOn) {
  // The settings file's folder is gone: nothing can be written.
  SetWorkFolder(dir_.File("missing"));
  ScriptMessageBox("", "Tallennus", IDOK);
  // Answered after the failure report, when the dialog is closed. No lets it close without a
  // second attempt to write.
  ScriptMessageBox("Talletanko muutokset", "Varmistus", IDNO);
  Edit(kCmdFreeRowLayout, [&](Hwnd d) {
    AddField(d, kBib, "1");
    Click(d, kRowSave);
    // The change is still unsaved, so the button stays on and closing has a reason to ask.
    EXPECT_TRUE(Enabled(d, kRowSave));
    SendDialogMessage(d, WM_CLOSE, 0, 0);  // closing asks as Done does
  });
}

}  // namespace
}  // namespace tikora
