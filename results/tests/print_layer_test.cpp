/*
 * Drives the print layer through its shared print state and checks the bytes, drawn texts and
 * return values it produces. A test picks a destination first: nothing, a text file, a recording
 * printer or a real PDF. It then sets the line number, prints rows and stores each returned number
 * as the next position, because the layer places rows and pads pages from it. Ending the page and
 * then the output closes the sequence, and files are read after closing. Output files opened by
 * handle are a separate route with their own conversion to UTF-8.
 */
#include "results/print_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/text_utils.h"
#include "results/tests/results_fixture.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using testing::ResultsTest;

class PrintLayerTest : public ResultsTest {};

TEST_F(PrintLayerTest, NoDestinationPrintsNothing) {
  PrintStateData& ps = PrintState();
  // A line number of 5 looks like a page in progress, so the kNoPageOpen results must come from
  // the lack of a destination. No dialog may be opened to find one either.
  ps.printLineNo = 5;
  for (int flags : std::initializer_list<int>{kPrintRow, kPrintPageChange, kPrintSheet, kPrintEnd, kPrintRow | kPrintSheet})
    EXPECT_EQ(PrintLine(flags, "text"), kNoPageOpen) << flags;
  EXPECT_TRUE(printed.calls.empty());
  EXPECT_TRUE(dialogCalls.empty());
}

// Flags can be combined and are handled in a fixed order: the row, the page change, then the sheet
// start. A row or a page change returns the line number plus one, a sheet start returns 1 and an
// end returns kNoPageOpen. When sheet and end are given together, the sheet decides the result.
TEST_F(PrintLayerTest, PrintFileFlagsAndReturnValues) {
  struct Case {
    const char* name;
    int flags;
    std::string text;
    int lineNo;
    int expectedReturn;
    std::string expectedBytes;
  };
  // Written as hex digits: 1b and 40 become the escape byte and '@', which the expected bytes show
  // where a sheet starts.
  Setting("Tulostus", "Arkki", "1b40");
  const Case cases[] = {
      {"line", kPrintRow, "abc", 4, 5, "abc\r\n"},
      {"empty line writes the line end only", kPrintRow, "", 4, 5, "\r\n"},
      {"page change", kPrintPageChange, "", 9, 10, "\x0c"},
      {"page change and sheet", kPrintPageChange | kPrintSheet, "", 9, 1, "\x0c\x1b@"},
      {"sheet wins over end", kPrintSheet | kPrintEnd, "", 9, 1, "\x1b@"},
      {"end", kPrintEnd, "", 9, kNoPageOpen, ""},
      {"line then end", kPrintRow | kPrintEnd, "x", 9, kNoPageOpen, "x\r\n"},
  };
  for (const Case& c : cases) {
    // A new file for each case, so that the bytes compared are those of a single call.
    std::string path = UseTextFile();
    PrintState().printLineNo = c.lineNo;
    EXPECT_EQ(PrintLine(c.flags, c.text), c.expectedReturn) << c.name;
    EXPECT_EQ(CloseTextFile(path), c.expectedBytes) << c.name;
  }
}

TEST_F(PrintLayerTest, PageWithAdvertisementMatchesGoldenBytes) {
  Setting("Tulostus", "Sivu", "10");
  Setting("Tulostus", "Windows", "0");
  Setting("Tulostus", "Arkki", "1B40");
  platform::WriteFileAtomic(dir_.File("kkmainos.txt"), "Mainos 1\r\n\tMainos 2  \n");
  LoadPrintSettings();
  PrintStateData& ps = PrintState();
  std::string path = UseTextFile();
  ps.printLineNo = PrintLine(kPrintSheet);
  ps.printLineNo = PrintLine(kPrintRow, "H\xe4meenlinna");
  ps.printLineNo = PrintLine(kPrintRow);
  EXPECT_EQ(EndPrintPage(1), 2);
  EXPECT_EQ(ps.printLineNo, 3) << "counting prints nothing";
  EXPECT_EQ(EndPrintPage(2), 2);
  EXPECT_EQ(ps.printLineNo, 1);
  ps.printLineNo = PrintLine(kPrintEnd);
  EXPECT_EQ(ps.printLineNo, kNoPageOpen);
  EXPECT_EQ(CloseTextFile(path), ReadFile(::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/print_page.golden"));
}

// The return value is the number of advertisement lines, and the mode decides what is written. The
// sections change the shared page length and remove the advertisement file along the way, so their
// order matters.
TEST_F(PrintLayerTest, EndPrintPageModes) {
  platform::WriteFileAtomic(dir_.File("kkmainos.txt"), "A\nB\nC\n");
  PrintStateData& ps = PrintState();
  ps.pageLines = 64;

  // Nothing open: nothing to end, but the advertisement can still be counted.
  std::string path = UseTextFile();
  EXPECT_EQ(EndPrintPage(0), 0);
  EXPECT_EQ(EndPrintPage(1), 3);
  EXPECT_EQ(CloseTextFile(path), "");

  // Mode 3 changes the page without the advertisement.
  path = UseTextFile();
  ps.printLineNo = 7;
  EXPECT_EQ(EndPrintPage(3), 0);
  EXPECT_EQ(ps.printLineNo, kNoPageOpen);
  EXPECT_EQ(CloseTextFile(path), "\x0c");

  // A long page (100 lines and more) gets no padding.
  ps.pageLines = 100;
  path = UseTextFile();
  ps.printLineNo = 7;
  EXPECT_EQ(EndPrintPage(0), 3);
  EXPECT_EQ(CloseTextFile(path), "A\r\nB\r\nC\r\n\x0c");

  // Without the file there is no advertisement; padding runs to the page end.
  ps.pageLines = 5;
  std::remove(dir_.File("kkmainos.txt").c_str());
  path = UseTextFile();
  ps.printLineNo = 2;
  EXPECT_EQ(EndPrintPage(0), 0);
  EXPECT_EQ(CloseTextFile(path), "\r\n\r\n\r\n\x0c");
}

// A row's height on the paper is (top rows + line number) * line height. With 2 top rows and 41
// units a line, row 1 is drawn at 123 and row 3 at 205.
TEST_F(PrintLayerTest, PrinterRowsAndAdvertisementPlace) {
  platform::WriteFileAtomic(dir_.File("kkmainos.txt"), "ad one\nad two\n");
  Setting("Rivi", "Yl\xe4rivit", "2");
  UseRecordingPrinter();
  ASSERT_EQ(SelectPrinter(true), 1);
  PrintStateData& ps = PrintState();
  EXPECT_EQ(printed.font, "Courier New/41/700");
  // In whole numbers 20 * 10 * 300 / 256 is 234; the division comes last, so the fraction is lost
  // just once.
  EXPECT_EQ(ps.leftMargin, 20 * 10 * 300 / 256);
  ps.printLineNo = 1;
  ps.printLineNo = PrintLine(kPrintRow, "first \xe4");
  ps.printLineNo = PrintLine(kPrintRow);  // an empty row keeps its place
  ps.printLineNo = PrintLine(kPrintRow, "third");
  EndPrintPage(0);
  ps.printLineNo = PrintLine(kPrintEnd);

  ASSERT_EQ(printed.texts.size(), 4u);
  EXPECT_EQ(printed.texts[0].text, "first \xc3\xa4") << "printer text stays in the Windows code page";
  EXPECT_EQ(printed.texts[0].y, (2 + 1) * 41);
  EXPECT_EQ(printed.texts[1].y, (2 + 3) * 41);
  EXPECT_EQ(printed.texts[2].text, "ad one");
  EXPECT_EQ(printed.texts[2].y, (2 + 62) * 41) << "the advertisement ends the page";
  EXPECT_EQ(printed.texts[3].y, (2 + 63) * 41);
  // One document and one page for the whole list: they are opened by printing, not once per row,
  // and closed by the page end and the print end.
  EXPECT_EQ(printed.calls, (std::vector<std::string>{"StartDoc Tikora-lista", "StartPage", "EndPage",
                                                     "EndDoc"}));
  EXPECT_EQ(ps.printerPageState, -1);
}

// The setting that is 0 for the golden text page is 0 here too, but must not touch text for a
// printer. The bytes c4 and e4 have to arrive as the UTF-8 forms of the same two letters.
TEST_F(PrintLayerTest, PrinterTextIsNotConvertedToOem) {
  Setting("Tulostus", "Windows", "0");
  LoadPrintSettings();
  UseRecordingPrinter();
  ASSERT_EQ(SelectPrinter(true), 1);
  PrintState().printLineNo = 1;
  PrintLine(kPrintRow, "\xc4\xe4");
  ASSERT_EQ(printed.texts.size(), 1u);
  EXPECT_EQ(printed.texts[0].text, "\xc3\x84\xc3\xa4");
}

TEST_F(PrintLayerTest, TooLongPageIsShortenedForTheFont) {
  // 41 units a line: the paper holds 66 lines.
  UseRecordingPrinter(66 * 41);
  // 70 lines are asked for and 2706 / 41 = 66 fit, so the page is cut to 65, one below what the
  // paper holds. The box telling the operator comes up inside SelectPrinter, so its answer has to
  // be scripted before that call.
  PrintState().pageLines = 70;
  platform::ScriptMessageBox("Arkin toivottu rivim\xe4\xe4r\xe4 liian suuri", "Lis\xe4tietoa", platform::IDOK);
  ASSERT_EQ(SelectPrinter(true), 1);
  EXPECT_EQ(PrintState().pageLines, 65);
}

// Selecting a printer opens neither a document nor a page. A page change at that point returns 0,
// sends nothing to the printer and leaves a line in the log.
TEST_F(PrintLayerTest, PageChangeWithoutOpenPageIsLoggedNotFailed) {
  UseRecordingPrinter();
  ASSERT_EQ(SelectPrinter(true), 1);
  EXPECT_EQ(Tulosta_Rivi(kPrintPageChange, 5, {}), 0);
  EXPECT_TRUE(printed.calls.empty());
  EXPECT_NE(ReadFile(dir_.File("Tikora.log")).find("Suljetaan arkkia jota ei oltu avattu"), std::string::npos);
}

TEST_F(PrintLayerTest, NoPrinterGivesMinusFour) {
  // A chooser that returns false stands for no printer chosen. The mode is set directly, without
  // SelectPrinter, so printing the row is what runs into the missing printer and returns -4.
  platform::SetPrintDialogChooser([](platform::PrintDialogRequest&) { return false; });
  PrintState().printMode = kPrintModePrinter;
  EXPECT_EQ(Tulosta_Rivi(kPrintRow, 1, "x"), -4);
}

// Switching away returns the page length in use, lets go of the printer and remembers both mode
// and length. Restoring brings back 60 in spite of the 200 set in between. The recorded calls show
// that the first selection asked the operator (false) and the restore took the default printer
// (true).
TEST_F(PrintLayerTest, RestoreAfterPrinterSwitchTakesTheDefaultPrinter) {
  UseRecordingPrinter();
  ASSERT_EQ(SelectPrinter(false), 1);
  PrintState().pageLines = 60;
  EXPECT_EQ(SwitchPrintOutput(kPrintModeFile), 60);
  EXPECT_EQ(PrintState().printer, nullptr);
  PrintState().pageLines = 200;
  EXPECT_EQ(RestorePrintOutput(), 60);
  EXPECT_EQ(dialogCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(PrintState().printMode, kPrintModePrinter);
}

// When nothing was chosen before the switch, restoring must not leave the file mode behind: the
// mode is none again and a row goes nowhere.
TEST_F(PrintLayerTest, RestoreOfNothingPrintsNowhere) {
  SwitchPrintOutput(kPrintModeFile);  // from mode 31
  RestorePrintOutput();
  EXPECT_EQ(PrintState().printMode, kPrintModeNone);
  EXPECT_EQ(PrintLine(kPrintRow, "x"), kNoPageOpen);
}

TEST_F(PrintLayerTest, RestoreToFileAppendsAndKeepsTheLineNumber) {
  std::string path = dir_.File("jatko.txt");
  platform::WriteFileAtomic(path, "old\r\n");
  PrintStateData& ps = PrintState();
  ps.printMode = kPrintModeFile;
  ps.printLineNo = 12;
  SwitchPrintOutput(kPrintModePrinter);
  // Restoring to a file asks for its name again, so the answer is scripted before the call. The
  // file is then continued after its old contents, and line number 12 is kept so the page goes on
  // where it was.
  platform::ScriptFileDialog(path);
  RestorePrintOutput();
  EXPECT_EQ(ps.printMode, kPrintModeFile);
  EXPECT_EQ(ps.printLineNo, 12);
  PrintLine(kPrintRow, "new");
  // The stream belongs to the shared print state. It is closed here to get the row onto the disk
  // before reading, and the pointer is cleared so that nothing uses the closed stream.
  fclose(ps.printStream);
  ps.printStream = nullptr;
  EXPECT_EQ(ReadFile(path), "old\r\nnew\r\n");
}

// Trailing blanks are dropped, the rest is moved to the right edge and leading zeros become
// blanks. "007  " has 3 characters left, so 3 is returned although just the 7 is seen. "000" turns
// wholly blank, while the zeros in "10" and "A0" stay because something stands before them.
TEST_F(PrintLayerTest, RightJustifyField) {
  struct Case {
    const char* source;
    int width;
    const char* expected;
    int copied;
  };
  const Case cases[] = {
      {"007  ", 5, "    7", 3},
      {"000", 5, "     ", 3},
      {"10", 5, "   10", 2},
      {" 1 2", 4, " 1 2", 4},
      {"A0", 3, " A0", 2},
  };
  for (const Case& c : cases) {
    char target[16];
    EXPECT_EQ(RightJustifyField(c.source, static_cast<int>(strlen(c.source)), target, c.width), c.copied)
        << c.source;
    // The string is built from the width, as the field is compared by length and not by an end
    // mark.
    EXPECT_EQ(std::string(target, static_cast<size_t>(c.width)), c.expected) << c.source;
  }
}

// Digits are read in pairs and in either case. Reading stops at the first pair that is not hex, so
// "zz0a" gives nothing, not the line feed after the bad pair.
TEST_F(PrintLayerTest, HexSequences) {
  EXPECT_EQ(HexToBytes("0d0a"), "\r\n");
  EXPECT_EQ(HexToBytes("0C"), "\x0c");
  EXPECT_EQ(HexToBytes("1b4"), "\x1b") << "an odd digit is dropped";
  EXPECT_EQ(HexToBytes("zz0a"), "");
}

// Text arrives in the Windows code page and is stored as UTF-8 after a byte order mark: e4 becomes
// c3 a4, and 80, the euro sign, becomes e2 82 ac. The name on disk gets the new contents at
// closing.
TEST_F(PrintLayerTest, OutputFileIsUtf8WithByteOrderMark) {
  std::string path = dir_.File("out.html");
  platform::WriteFileAtomic(path, "old");
  int handle = OpenOutputFile(path);
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(WriteOutputLine(handle, "H\xe4meenlinna \x80\r\n"));
  // WriteTargetLine adds the line end itself, whereas the text given to WriteOutputLine above
  // carries its own.
  EXPECT_EQ(WriteTargetLine(handle, "second"), kNoPageOpen);
  EXPECT_EQ(ReadFile(path), "old") << "the old file stays until closing";
  std::string name;
  EXPECT_TRUE(CloseOutputFile(handle, &name));
  EXPECT_EQ(name, path);
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBFH\xc3\xa4meenlinna \xe2\x82\xac\r\nsecond\r\n");
  EXPECT_TRUE(PrintState().outputFileName.empty()) << "the closed file's name is forgotten";
  // A file that cannot be created gives -1 and no handle, and writing to a handle that was never
  // opened returns false.
  EXPECT_EQ(OpenOutputFile(dir_.File("no/such/folder/x.html")), -1);
  EXPECT_FALSE(WriteOutputLine(12345, "x"));
}

// The real printer path: the page drawn into a PDF, read back as text.
TEST_F(PrintLayerTest, PrintedPageAsPdf) {
  if (system("pdftotext -v > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: scripts/setup installs it";
  std::string pdf = dir_.File("page.pdf");
  // The chooser answers in place of the operator and names a PDF path, so SelectPrinter(false)
  // ends up with a printer that draws into that file.
  platform::SetPrintDialogChooser([pdf](platform::PrintDialogRequest& request) {
    request.choice.pdfPath = pdf;
    return true;
  });
  ASSERT_EQ(SelectPrinter(false), 1);
  const std::vector<std::string> lines = {
      "Hiihtokilpailu 2024                       T U L O K S E T",
      "  1.  Virtanen Matti        Lahden Hiihtoseura     1.02.03,4",
      "  2.  M\xe4kinen P\xe4ivi          Ounasvaaran Hiihto     1.03.14,0",
  };
  PrintStateData& ps = PrintState();
  ps.printLineNo = 1;
  for (const std::string& line : lines) ps.printLineNo = PrintLine(kPrintRow, line);
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  ASSERT_TRUE(platform::FileExists(pdf));
  platform::ReleasePrintFonts();

  // The character pitch of the font, from the box of the first word: with it pdftotext
  // places every column where the printer drew it.
  std::string boxes = dir_.File("boxes.html");
  ASSERT_EQ(system(("pdftotext -bbox " + pdf + " " + boxes).c_str()), 0);
  std::string box = ReadFile(boxes);
  size_t word = box.find("<word ");
  ASSERT_NE(word, std::string::npos);
  double xMin = atof(box.c_str() + box.find("xMin=\"", word) + 6);
  double xMax = atof(box.c_str() + box.find("xMax=\"", word) + 6);
  // The font has a fixed pitch, so the width of the first word divided by its 14 letters is the
  // width of one column.
  double pitch = (xMax - xMin) / strlen("Hiihtokilpailu");
  std::string txt = dir_.File("page.txt");
  ASSERT_EQ(system(("pdftotext -layout -fixed " + std::to_string(pitch) + " " + pdf + " " + txt).c_str()), 0);
  std::istringstream text(ReadFile(txt));
  std::vector<std::string> got;
  for (std::string line; std::getline(text, line);) {
    // Padding rows and form feeds come out as blank lines and are skipped, leaving the three
    // printed rows to compare.
    if (line.find_first_not_of(" \f") == std::string::npos) continue;
    got.push_back(line);
  }
  std::vector<std::string> expected;
  for (const std::string& line : lines) expected.push_back(AnsiToUtf8(line));
  // pdftotext keeps the left margin as blanks of its own; the columns are what counts.
  ASSERT_EQ(got.size(), expected.size());
  // The first row starts without blanks of its own, so its indent is the margin alone. Cutting the
  // same amount from the others keeps the two blanks that belong to their text.
  size_t indent = got[0].find_first_not_of(' ');
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].substr(indent), expected[i]);

  // A picture for a person to look at, beside the test binary.
  if (system("pdftoppm -v > /dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("pdftoppm -png -r 60 -singlefile " + pdf + " printed_page").c_str()), 0);
  }
}

}  // namespace
}  // namespace tikora
