// The time row's layout from "Aikarivi", its text for printing, and the display dialog.
#include <string>

#include "core/class_table.h"
#include "core/result_computation.h"
#include "mainwindow/display_settings.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

class TimeRowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    SetWorkFolder(dir.path().string());
  }
  void Layout(const std::string& section) {
    WriteIni(section);
    LoadTimeRowLayout();
  }
  const TimeRowColumn& Column(int i) { return TimeRowLayout().columns[static_cast<size_t>(i)]; }
};

TEST_F(TimeRowTest, LayoutFromTheSettings) {
  EXPECT_EQ(LoadTimeRowLayout(), 0);  // no section: the built-in layout
  EXPECT_EQ(Column(5).start, 20);
  EXPECT_EQ(TimeRowLayout().order[0], 5);  // bib first; the start time shares 114 with the class
  int shown = 0;
  for (uint8_t o : TimeRowLayout().order) shown += o != kNoColumn;
  EXPECT_EQ(shown, 7);

  Layout("[Aikarivi]\r\nx=1\r\n");
  for (int i = 0; i < kTimeRowColumns; ++i) {
    EXPECT_EQ(Column(i).enabled, 0);
    EXPECT_EQ(Column(i).start, 18);
  }

  ScriptMessageBox("5,0", "Sarakkeen oltava suurempi kuin 18", IDOK);
  ScriptMessageBox("190,40", "Loppusarakkeen oltava pienempi kuin 200", IDOK);
  Layout("[Aikarivi]\r\na=5,0\r\n99=30,8\r\n104=190,40\r\ne=5\r\n");
  EXPECT_EQ(Column(5).start, 18);  // 19 - 1
  EXPECT_EQ(Column(5).width, 4);   // the default width kept
  EXPECT_EQ(Column(4).start, 29);
  EXPECT_EQ(Column(4).width, 8);
  EXPECT_EQ(Column(6).width, 199 - 189);
  EXPECT_EQ(Column(0).enabled, 0);  // a one-character value

  // Saving writes the character code and the label; reading it back gives the same.
  SaveTimeRowColumn('c', 4);
  EXPECT_EQ(Ini("Aikarivi", "99"), "30,8\t// Kilpailijan nimi");
}

// The built-in columns stand side by side; a field longer than the room up to the next
// column is cut on screen rather than painted under its neighbour.
TEST_F(TimeRowTest, ColumnsDoNotOverlapOnScreen) {
  EXPECT_EQ(LoadTimeRowLayout(), 0);
  const TimeRowLayoutData& layout = TimeRowLayout();
  int previousEnd = 0;
  for (uint8_t index : layout.order) {
    if (index == kNoColumn) continue;
    const TimeRowColumn& c = layout.columns[index];
    EXPECT_GT(c.start, previousEnd) << "column " << kTimeRowLetters[index] << " begins inside the one before";
    previousEnd = c.start + c.width - 1;
  }

  // The operator's own layout may still overlap: a name of 26-45 against a club at 36.
  Layout("[Aikarivi]\r\nc=26,20\r\nf=36,10\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  const int cls = CreateClass(0, "H21", 0);
  const int skier = AddCompetitor(cls, 7, "Virtanen-Korhonen Ville", false);
  SendMessage(Main(), WM_SIZE, 0, 0);
  TimeEntry* row = InsertTimeEntry(3600000, false);
  row->competitor = static_cast<int16_t>(skier);
  row->flags |= kEntryInUse;
  InvalidateWindow(Main());
  UpdateWindow(Main());
  const TimeViewData& view = TimeView();
  bool nameSeen = false;
  for (const DrawnText& t : GetWindowSurface(Main()).TextsAt(view.listArea.top)) {
    if (t.x != 25 * view.charWidth + 10) continue;
    nameSeen = true;
    EXPECT_EQ(t.text, "Virtanen-") << "the name runs into the club at column 36";
  }
  EXPECT_TRUE(nameSeen);
}

TEST_F(TimeRowTest, PrintedRowWritesEveryColumnAndMarksOutCompetitors) {
  Event().Reset(100, 10);
  const int cls = CreateClass(0, "H21", 0);
  AddCompetitor(cls, 7, "Aho", false);
  SetStartTime(0, 3600000, false, false);
  CompetitorAt(0).flags |= kFlagOutOfResults;
  Layout("[Aikarivi]\r\n97=20,4\r\n99=20,10\r\n");
  TimeEntry* row = InsertTimeEntry(3700000, false);
  row->source = 'A';
  row->competitor = 0;
  std::string text;
  BuildTimeRowText(row, text);
  // Both are written at the same column in letter order: the bib after the name wins.
  EXPECT_EQ(text, "  1:A 10.16.40,00  *7");
  std::string field;
  FormatTimeRowField('a', field, 0, ComputeTimeRowValues(0, true));
  EXPECT_EQ(field, "*7");

  // A fitness class shows "Valmis" on screen, the plain result in print.
  ClassAt(cls).flags[0] |= static_cast<uint8_t>(kKindFitness << 3);
  CompetitorAt(0).flags = 0;
  SetFinishTime(0, 3700000, false);
  ComputeResult(0);
  FormatTimeRowField('i', field, 0, ComputeTimeRowValues(0, true));
  EXPECT_EQ(field, "Valmis");
  FormatTimeRowField('i', field, 0, ComputeTimeRowValues(0, false));
  EXPECT_EQ(field, "16.40,0");
}

// The number, its colon, the source letter, the time and its mark all stay whole however
// many digits the number has: a wider number moves the rest on.
TEST_F(TimeRowTest, RowNumbersOfEveryWidthKeepTheirDigitsColonAndLetter) {
  Event().Reset(100, 10);
  struct Case {
    uint32_t sequence;
    bool thousandths;
    const char* shown;
  };
  const Case cases[] = {
      {7, false, "  7:0 10.16.40,00="},
      {999, false, "999:0 10.16.40,00="},
      {1234, false, "1234:0 10.16.40,00="},
      {19984, false, "19984:0 10.16.40,00="},
      {123456, true, "123456:010.16.40,000="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    TimeEntry* row = InsertTimeEntry(c.thousandths ? 37000000 : 3700000, c.thousandths);
    row->source = '0';
    row->sequence = c.sequence;
    row->SetUse(1);
    std::string text;
    FormatTimeListEntry(row, text);
    EXPECT_EQ(text, c.shown);
  }
}

TEST_F(TimeRowTest, DisplayDialogEditsColumnsAndAsksBeforeLeavingUnsaved) {
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  ScriptDialog("NAYTON_PARAMETRIT", [](Hwnd dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 371)));
    // Unticking the name hides its fields at once.
    CheckDlgButton(dialog, 204, BST_UNCHECKED);
    SendMessage(dialog, WM_COMMAND, MakeWParam(204, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 304)));
    EXPECT_EQ(TimeRowLayout().columns[4].enabled, 0);
    // A start of 5 is corrected to 19.
    SetDlgItemText(dialog, 305, "5");
    ScriptMessageBox("Sarakkeen oltava suurempi kuin 18", "Virhe", IDOK);
    SendMessage(dialog, WM_COMMAND, MakeWParam(305, EN_KILLFOCUS), 0);
    EXPECT_EQ(GetDlgItemText(dialog, 305), "19");
    ScriptMessageBox("Talletanko muutokset", "Varmistus", IDYES);
    SendMessage(dialog, WM_COMMAND, 223, 0);
  });
  SendMessage(Main(), WM_COMMAND, CmdDisplayParams, 0);
  EXPECT_EQ(Ini("Aikarivi", "99"), "<none>");
  EXPECT_EQ(Ini("Aikarivi", "97"), "19,4\t// Kilpailijan numero");
  EXPECT_EQ(Ini("Oletus", "Kirjasinlaji"), "Courier New");
}

TEST_F(TimeRowTest, ChannelColourOfARowWithSourceEqualsIsWrittenUnderAt) {
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  Lisaa_Uusi_Aika(3600000, '=', false);
  ScriptColourChooser(true, 0x123456);
  SendMessage(Main(), WM_COMMAND, CmdChannelTextColour, 0);
  EXPECT_EQ(StartupSettings().channelText['=' - 32], 0x123456u);
  EXPECT_EQ(Ini("Kanavat", "'@'"), "0x123456, 0xFFFFFF");
}

}  // namespace
}  // namespace tikora
