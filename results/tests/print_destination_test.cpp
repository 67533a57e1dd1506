// Where printed lists go on a machine as it is: without a CUPS printer each list is kept
// as a PDF file of its own in the working folder and the operator is told where; with
// a CUPS destination chosen from "&Valitse kirjoitin" the PDF is handed to `lp`. The
// CUPS case needs scripts/start-cups (a cupsd with the cups-pdf queue "Tikora-PDF").
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

namespace fs = std::filesystem;
using testing::ResultsTest;

const std::vector<std::string> kList = {
    "Ounasvaaran hiihdot                       T U L O K S E T              2.3.2024",
    "  1. Virtanen Ville           Lahden Hiihtoseura           30.00,0",
    "  2. M\xe4kinen P\xe4ivi          Ounasvaaran Hiihto           31.14,0",
};

// One list as a list printer prints it: a page, the advertisement and the end.
void PrintList(const std::vector<std::string>& lines) {
  PrintStateData& ps = PrintState();
  ps.printLineNo = 1;
  for (const std::string& line : lines) ps.printLineNo = PrintLine(kPrintRow, line);
  EndPrintPage(0);
  PrintLine(kPrintEnd);
}

std::string PdfText(const std::string& pdf) {
  std::string txt = pdf + ".txt";
  if (system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()) != 0) return {};
  std::string text;
  platform::ReadWholeFile(txt, &text);
  unlink(txt.c_str());
  return text;
}

std::vector<std::string> PdfFiles(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class PrintDestinationTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    if (system("pdftotext -v > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: scripts/setup installs it";
    PrintState().owner = 0;
  }
  void TearDown() override {
    if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
    ResultsTest::TearDown();
  }
  // A machine without CUPS: lpstat and lp fail as they do when no server answers.
  void WithoutCups() {
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    fs::path bin = dir_.path() / "nocups";
    fs::create_directories(bin);
    for (const char* tool : {"lpstat", "lp"}) {
      std::ofstream((bin / tool).string()) << "#!/bin/sh\nexit 1\n";
      chmod((bin / tool).c_str(), 0755);
    }
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }
  std::string oldPath_;
};

TEST(KeptPdfNameTest, NamesTheListByItsSpacedHeadingAndTheTime) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 2;
  t.tm_mday = 2;
  t.tm_hour = 10;
  t.tm_min = 15;
  t.tm_sec = 7;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"Ounasvaaran hiihdot                       T U L O K S E T              2.3.2024", "TULOKSET"},
      {"Ounasvaaran hiihdot                       L \xc3\x84 H T \xc3\x96 L I S T A          2.3.2024",
       "LAHTOLISTA"},
      {"V A L I A I K A T   1 0   k m", "VALIAIKAT"},  // the longest run
      {"Hiihtokilpailu 2024", "Tikora-lista"},          // no heading: the document's name
      {"", "Tikora-lista"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::KeptPdfName(c.line, "Tikora-lista", when), std::string(c.name) + "_2026-03-02_10-15-07.pdf")
        << c.line;
  }
}

// No CUPS: no box at start, each list a PDF of its own in the working folder, one notice
// per list, and the text of the list in the file.
TEST_F(PrintDestinationTest, WithoutAPrinterEachListIsKeptAsAPdfInTheWorkingFolder) {
  WithoutCups();
  StartPrintOutput();  // no "Ei oletuskirjoitinta": an unexpected box fails the test
  EXPECT_EQ(PrintState().printMode, kPrintModePrinter);
  for (int list = 0; list < 2; ++list) {
    platform::ScriptMessageBox("", "Tulostus", platform::IDOK);
    PrintList(kList);
    const auto& boxes = platform::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), static_cast<size_t>(list + 1));
    EXPECT_EQ(boxes.back().text.rfind("Lista tallennettiin PDF-tiedostoksi\n", 0), 0u) << boxes.back().text;
  }
  // A dialog that printed nothing (the CSV results) ends the output on closing all the
  // same: no box names the last list's file again, and no file is added.
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  EXPECT_EQ(platform::ShownMessageBoxes().size(), 2u);
  std::vector<std::string> files = PdfFiles(dir_.path());
  ASSERT_EQ(files.size(), 2u);
  std::set<std::string> told;
  for (const auto& box : platform::ShownMessageBoxes()) told.insert(box.text.substr(box.text.find('\n') + 1));
  EXPECT_EQ(told, std::set<std::string>(files.begin(), files.end()));
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(fs::path(file).filename().string().rfind("TULOKSET_", 0), 0u);
    std::string text = PdfText(file);
    EXPECT_NE(text.find("T U L O K S E T"), std::string::npos) << text;
    EXPECT_NE(text.find("M\xc3\xa4kinen P\xc3\xa4ivi"), std::string::npos) << text;
  }
  // Nothing half-written is left beside them.
  for (auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tikora-print"), std::string::npos);
  // A page for a person to look at, beside the test binary.
  if (system("pdftoppm -v > /dev/null 2>&1") == 0) {
    EXPECT_EQ(system(("pdftoppm -png -r 60 -singlefile '" + files[0] + "' kept_list_page").c_str()), 0);
  }
}

// "&Valitse kirjoitin" lists the CUPS destinations and the PDF file; cancelling keeps
// nothing chosen, and the PDF file is there without CUPS.
TEST_F(PrintDestinationTest, SelectPrinterOffersThePdfFileWithoutCups) {
  WithoutCups();
  std::vector<std::string> offered;
  platform::ScriptDialog("VALITSE_KIRJOITIN", [&](platform::Hwnd d) {
    platform::Hwnd list = platform::GetDlgItem(d, 101);
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i) offered.push_back(platform::ListBoxGetText(list, i));
    EXPECT_EQ(platform::ListBoxGetCurSel(list), 0);
    platform::UserPressKey(platform::VK_RETURN);
  });
  OnSelectPrinter();
  EXPECT_EQ(offered, std::vector<std::string>{"PDF-tiedosto"});
  EXPECT_EQ(PrintState().printMode, kPrintModePrinter);

  platform::ScriptDialog("VALITSE_KIRJOITIN", [&](platform::Hwnd) { platform::UserPressKey(platform::VK_ESCAPE); });
  OnSelectPrinter();
  EXPECT_EQ(PrintState().printMode, kPrintModeNone);
}

// The CUPS path: the destination chosen by the operator gets the PDF through `lp`, and
// cups-pdf writes it where scripts/start-cups told it to.
TEST_F(PrintDestinationTest, AListChosenForACupsPrinterReachesItThroughLp) {
  const char* user = getenv("USER");
  std::string spool = std::string("/var/spool/cups-pdf/") + (user && *user ? user : "root");
  if (const char* d = getenv("TIKORA_CUPS_PDF_DIR"); d && *d) spool = d;
  std::vector<std::string> names = platform::PrinterDestinations();
  if (std::find(names.begin(), names.end(), "Tikora-PDF") == names.end())
    GTEST_SKIP() << "no CUPS queue Tikora-PDF: scripts/start-cups makes one";
  std::vector<std::string> before = PdfFiles(spool);
  platform::ScriptDialog("VALITSE_KIRJOITIN", [&](platform::Hwnd d) {
    platform::Hwnd list = platform::GetDlgItem(d, 101);
    int index = -1;
    for (int i = 0; i < platform::ListBoxGetCount(list); ++i)
      if (platform::ListBoxGetText(list, i) == "Tikora-PDF") index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(platform::ListBoxGetText(list, platform::ListBoxGetCount(list) - 1), "PDF-tiedosto");
    platform::UserSelectItem(list, index);
    platform::UserDoubleClickItem(list, index);
  });
  OnSelectPrinter();
  ASSERT_EQ(PrintState().printMode, kPrintModePrinter);
  PrintList(kList);  // no box: the printer has it
  EXPECT_TRUE(PdfFiles(dir_.path()).empty());
  // cups-pdf works in a process of its own: wait (bounded) for its file.
  std::string found;
  for (int i = 0; i < 300 && found.empty(); ++i) {
    for (const std::string& f : PdfFiles(spool)) {
      if (std::find(before.begin(), before.end(), f) == before.end() && PdfText(f).find("T U L O K S E T") != std::string::npos)
        found = f;
    }
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(found.empty()) << "cups-pdf wrote no PDF of the list into " << spool;
  EXPECT_NE(PdfText(found).find("Virtanen Ville"), std::string::npos);
  unlink(found.c_str());
}

}  // namespace
}  // namespace tikora
