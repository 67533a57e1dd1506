// The import, export and FIS commands in the real program, the tikora binary started on
// the test's own X server over a competition file, driven as an operator drives it: the
// menus by Alt and the menu's letter, the arrows and Enter; the file chooser by a typed
// name; dialogs by clicks on their controls; boxes answered. What the program wrote is
// read back with real readers (xmllint, Python's ElementTree).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "formats/fis_cover.h"
#include "formats/fis_points.h"
#include "formats/tests/xml_check.h"
#include "services/class_selection.h"
#include "mainwindow/main_menu.h"
#include "platform/ini.h"
#include "results/tests/screen/program_home.h"

namespace tikora::program {
namespace {

using tikora::testing::ExpectWellFormedXml;
using tikora::testing::XmlQuery;

// Commands the program greys once a competition is open: the menus' arrows pass them.
const std::set<int> kGreyedWithCompetition = {1018};

class FormatsRealProgramTest : public ProgramHomeTest {
 protected:
  FormatsRealProgramTest() : ProgramHomeTest("formats_real") {}

  void SetUp() override {
    ProgramHomeTest::SetUp();
    if (IsSkipped()) return;
    UseFolder("kisa");
    // The shipped settings, printing into a file, with the column table of the entries
    // files.
    ASSERT_NO_FATAL_FAILURE(WriteShippedSettings());
    for (auto [key, value] : {std::pair{"Field_1", "a"}, {"Field_2", "b"}, {"Field_3", "c"}, {"Field_4", "f"},
                              {"Delimiter", "3B"}, {"Quote", "22"}, {"AddifNotFound", "2"}})
      Setting("Excel", key, value);
    competition_ = Competition();
    const std::string info = (Folder() / "kisa.txt").string();
    for (auto [key, value] : {std::pair{"PLACE", "Vuokatti"}, {"CODEX", "2345"}, {"SEASON", "2027"},
                              {"DAY", "14"}, {"MONTH", "1"}, {"Year", "2027"}, {"FISlist", "5"}})
      platform::ProfileWriteString("RACEINFO", key, value, info);
  }

  // M21 with three finishers of a FIS race and a starter who did not finish; N21 empty,
  // for the entries to come.
  std::string Competition() {
    Event().Reset();
    CreateClass(0, "M21", 0);
    CreateClass(0, "N21", 0);
    ClassAt(1).interval = 30;  // an interval start: F-value 800
    const struct {
      int bib;
      const char* name;
      const char* fis;
      int32_t result;  // hundredths; 0 did not finish
    } runners[] = {{1, "Virtanen Matti", "3421001", 180000},
                   {2, "Laine Pekka", "3421002", 183000},
                   {3, "Niemi Juha", "3421003", 186000},
                   {4, "Koski Ville", "3421004", 0}};
    for (const auto& r : runners) {
      const int i = AddCompetitor(1, r.bib, r.name, false);
      Competitor& c = CompetitorAt(i);
      FillField(c.fisCode.data(), static_cast<int>(c.fisCode.size()), r.fis);
      FillField(c.nation.data(), static_cast<int>(c.nation.size()), "FIN");
      FillField(c.club.data(), static_cast<int>(c.club.size()), "Vuokatin Urheilijat");
      c.gender = 'M';
      c.yearOfBirth = 1995;
      c.startTime = 360000;
      if (r.result) {
        c.finishTime = 360000 + r.result;
        c.totalTime = r.result;
      } else {
        c.flags |= kFlagDidNotFinish | kFlagOutOfResults;
      }
    }
    return SaveCompetition();
  }

  // The program over the competition, its main window found; false when it did not come.
  bool StartProgram() { return static_cast<bool>(StartOn(competition_, {"TIKORA_FILE_CHOOSER=fltk"})); }

  void PointerInto(const XWindow& w) {
    XTestFakeMotionEvent(program_.XDisplay(), -1, w.x + w.width / 2, w.y + w.height / 2, 0);
    XSync(program_.XDisplay(), False);
  }

  // Alt and the letter of the menu holding `command`, Down to it (the menu opens with its
  // title lit; greyed commands are passed over), Enter.
  bool Menu(int command) {
    for (const auto& popup : MainMenuTemplate().items) {
      int downs = 0;
      bool found = false;
      for (const auto& item : popup.children) {
        if (item.flags & platform::MF_SEPARATOR) continue;
        if (kGreyedWithCompetition.count(item.id)) continue;
        ++downs;
        if (item.id == command) {
          found = true;
          break;
        }
      }
      if (!found) continue;
      const size_t amp = popup.text.find('&');
      if (amp == std::string::npos) return false;
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(popup.text[amp + 1])));
      program_.Focus(main_);
      PointerInto(main_);
      program_.Key(static_cast<KeySym>(letter), Mod1Mask);
      for (int k = 0; k < downs; ++k) program_.Key(XK_Down);
      program_.Key(XK_Return);
      return true;
    }
    return false;
  }

  // A window the step waits for, with a picture of the screen when it does not come.
  XWindow Expect(const std::string& title, const std::string& step, bool pointerInto = true) {
    XWindow w = program_.WaitForWindow(title);
    if (w) {
      // Mapped is not yet drawn: the window gets the keyboard once it has settled.
      Settle();
      program_.Focus(w);
      if (pointerInto) PointerInto(w);
    } else {
      program_.ScreenshotAll("formats_real_missing_" + step);
      ADD_FAILURE() << step << ": no window \"" << title << "\"; windows: " << program_.TitleList() << "\n"
                    << program_.Output();
    }
    return w;
  }

  // The chooser's name field has the keyboard: what was offered goes, `typed` comes (an
  // empty `typed` takes the name offered).
  bool ChooseFile(const std::string& title, const std::string& typed, const std::string& step) {
    XWindow chooser = Expect(title, step, false);
    if (!chooser) return false;
    if (program_.ChooseFile(title, typed, "formats_real_" + step + "_chooser")) return true;
    program_.ScreenshotAll("formats_real_stuck_" + step);
    ADD_FAILURE() << step << ": the chooser stays; windows: " << program_.TitleList();
    return false;
  }

  // Answers a box with its default button.
  bool AnswerBox(const std::string& title, const std::string& step) {
    XWindow box = Expect(title, step);
    if (!box) return false;
    program_.Screenshot(box, "formats_real_" + step);
    program_.Focus(box);
    PointerInto(box);
    program_.Key(XK_Return);
    return program_.WaitForWindowGone(title);
  }

  // Clicks "Ei", the last button of a question's row (each button at least 80 pixels
  // wide, 8 apart, the row in the middle, 44 pixels from the bottom).
  bool AnswerNo(const std::string& title, const std::string& step) {
    XWindow box = Expect(title, step);
    if (!box) return false;
    program_.Screenshot(box, "formats_real_" + step);
    program_.Click(box, box.width / 2 + 44, box.height - 30);
    return program_.WaitForWindowGone(title);
  }

  // Clicks control `id` of a formats dialog, placed as the program lays it out.
  void ClickControl(const XWindow& dialog, std::string_view templateName, int id) {
    EXPECT_TRUE(program_.ClickControl(dialog, templateName, id)) << "no control " << id << " in " << templateName;
  }

  // Clears an edit control of a dialog and types into it.
  void TypeInto(const XWindow& dialog, std::string_view templateName, int id, const std::string& text) {
    ClickControl(dialog, templateName, id);
    program_.Key(XK_a, ControlMask);
    program_.Key(XK_BackSpace);
    program_.Type(text);
  }

  // Lets the program take in what came before: a wait that looks for nothing.
  void Settle() { program_.WaitUntil([] { return false; }, 10); }

  std::string competition_;
};

// The operator sets the transfer folder in the transfer format dialog, reads an entries
// file of a spreadsheet from it (a line without a class is rejected and logged, the rest
// go in), and writes the race XML, which names the new entries.
TEST_F(FormatsRealProgramTest, EntriesReadFromASpreadsheetFileShowInTheRaceXml) {
  ASSERT_TRUE(StartProgram());
  const std::filesystem::path transfers = Folder() / "siirrot";
  std::filesystem::create_directories(transfers);

  // Tiedosto > Excel-parametrit ja arkisto: the folder typed, saved, done.
  ASSERT_TRUE(Menu(1143));
  XWindow format = Expect("Siirtotiedoston muoto", "transfer_format");
  ASSERT_TRUE(format);
  TypeInto(format, "EXCEL_PARAMETRIT", 1163, transfers.string());
  Settle();
  program_.Screenshot(format, "formats_real_transfer_format");
  ClickControl(format, "EXCEL_PARAMETRIT", 371);  // "Talleta muutokset"
  if (!program_.WaitUntil([&] { return Ini("Excel", "Kansio") == transfers.string(); })) {
    program_.ScreenshotAll("formats_real_missing_transfer_folder");
    FAIL() << "the folder was not saved: \"" << Ini("Excel", "Kansio") << "\"; windows: " << program_.TitleList();
  }
  ClickControl(format, "EXCEL_PARAMETRIT", platform::IDOK);  // "Valmis"
  ASSERT_TRUE(program_.WaitForWindowGone("Siirtotiedoston muoto"));
  // The columns stay as they were, kept in the settings' own form.
  EXPECT_EQ(Ini("Excel", "Field_1").rfind("97\t", 0), 0u) << Ini("Excel", "Field_1");
  EXPECT_EQ(Ini("Excel", "Field_3").rfind("99;Y\t", 0), 0u) << Ini("Excel", "Field_3");
  EXPECT_EQ(Ini("Excel", "Field_4").rfind("102\t", 0), 0u) << Ini("Excel", "Field_4");

  // The spreadsheet's file: UTF-8 with a byte order mark, a quoted name, a line
  // without a class.
  std::ofstream(transfers / "ilmoittautuneet.csv", std::ios::binary)
      << "\xef\xbb\xbf" "11;N21;M\xc3\xa4ki Aino;Sotkamon Jymy\r\n"
         "12;N21;\"Salo Eeva\";Kainuun Hiihto\r\n"
         "13;;Ilman Sarjaa;Seura\r\n"
         "14;N21;\xc3\x96hman Liisa;Kajaanin Hiihtoseura\r\n";

  // Tiedosto > Lue Excel: the chooser starts in the folder set, the name is typed.
  ASSERT_TRUE(Menu(1081));
  ASSERT_TRUE(ChooseFile("Mist", "ilmoittautuneet.csv", "import"));
  // The line without a class: "go on" is Ei to "katkaistaanko".
  ASSERT_TRUE(AnswerNo("Rivi on hyl", "import_rejected_line"));
  ASSERT_TRUE(AnswerBox("Tilastot", "import_statistics"));
  EXPECT_NE(program_.ReadFile(Folder() / "Tikora.log").find("rivi 3"), std::string::npos)
      << program_.ReadFile(Folder() / "Tikora.log");

  // Tiedosto > Kirjoita XML-tiedosto into the transfer folder.
  const std::string xml = (transfers / "kisa.xml").string();
  ASSERT_TRUE(Menu(40053));
  ASSERT_TRUE(ChooseFile("Minne", "kisa.xml", "race_xml"));
  ASSERT_TRUE(AnswerBox("Lis\xc3\xa4tietoa", "race_xml_written"));
  ASSERT_TRUE(std::filesystem::exists(xml)) << program_.TitleList();
  ExpectWellFormedXml(xml);
  const std::string text = "''.join(root.itertext())";
  for (const char* name : {"M\xc3\xa4ki Aino", "Salo Eeva", "\xc3\x96hman Liisa", "Virtanen Matti"})
    EXPECT_EQ(XmlQuery(xml, "'" + std::string(name) + "' in " + text), "True") << name;
  EXPECT_EQ(XmlQuery(xml, "'Ilman Sarjaa' in " + text), "False");
  EXPECT_EQ(XmlQuery(xml, "'Sotkamon Jymy' in " + text), "True");
  program_.Screenshot(main_, "formats_real_main_after_import");
}

// An entries file saved by a spreadsheet with its heading row, one row pasted in from a
// Windows file: the heading is passed over, the Windows row read as it was written, and
// the closing box says both; the log has the rows.
TEST_F(FormatsRealProgramTest, AnImportTellsOfItsHeadingRowAndOfARowInTheOtherCodePage) {
  const std::filesystem::path transfers = Folder() / "siirrot";
  std::filesystem::create_directories(transfers);
  platform::ProfileWriteString("Excel", "Kansio", transfers.string(), (Folder() / "Tikora.ini").string());
  std::ofstream(transfers / "otsikolla.csv", std::ios::binary)
      << "\xef\xbb\xbf" "Nro;Sarja;Nimi;Seura\r\n"
         "21;N21;M\xc3\xa4kel\xc3\xa4 Aino;Sotkamon Jymy\r\n"
         "22;N21;M\xe4kel\xe4 J\xe4r\xe4;Kainuun Hiihto\r\n";
  ASSERT_TRUE(StartProgram());

  // Tiedosto > Lue Excel.
  ASSERT_TRUE(Menu(1081));
  ASSERT_TRUE(ChooseFile("Mist", "otsikolla.csv", "import_heading"));
  ASSERT_TRUE(AnswerBox("Tilastot", "import_heading_statistics"));
  const std::string log = program_.ReadFile(Folder() / "Tikora.log");
  EXPECT_NE(log.find("rivi 1: ohitettu: Nro;Sarja;Nimi;Seura"), std::string::npos) << log;
  EXPECT_NE(log.find("rivi 3: ei UTF-8"), std::string::npos) << log;

  // What went in, read from the race XML.
  const std::string xml = (transfers / "otsikolla.xml").string();
  ASSERT_TRUE(Menu(40053));
  ASSERT_TRUE(ChooseFile("Minne", "otsikolla.xml", "race_xml_heading"));
  ASSERT_TRUE(AnswerBox("Lis\xc3\xa4tietoa", "race_xml_heading_written"));
  ExpectWellFormedXml(xml);
  const std::string text = "''.join(root.itertext())";
  for (const char* name : {"M\xc3\xa4kel\xc3\xa4 Aino", "M\xc3\xa4kel\xc3\xa4 J\xc3\xa4r\xc3\xa4"})
    EXPECT_EQ(XmlQuery(xml, "'" + std::string(name) + "' in " + text), "True") << name;
  EXPECT_EQ(XmlQuery(xml, "'Seura' in " + text), "False");
  EXPECT_EQ(XmlQuery(xml, "'M?kel?' in " + text), "False");
}

// The FIS race points of M21 computed and approved in the FIS points dialog, then the FIS
// results XML of the race written from the cover dialog carries them.
TEST_F(FormatsRealProgramTest, FisRacePointsApprovedGoIntoTheFisResultsXml) {
  ASSERT_TRUE(StartProgram());

  // Raportit > FIS-pistelaskenta: M21 ticked, Define, Calculate, Approve, Close.
  ASSERT_TRUE(Menu(40118));
  XWindow points = Expect("FIS, race penalty and points", "fis_points");
  ASSERT_TRUE(points);
  ClickControl(points, "FISPOINTS", kClassBoxBase);  // the first class's box
  ClickControl(points, "FISPOINTS", kFisDefine);
  Settle();
  ClickControl(points, "FISPOINTS", kFisCalculate);
  Settle();
  program_.Screenshot(points, "formats_real_fis_points");
  ClickControl(points, "FISPOINTS", kFisApprove);
  Settle();
  ClickControl(points, "FISPOINTS", kFisClose);
  ASSERT_TRUE(program_.WaitForWindowGone("FIS, race penalty and points"))
      << "the points were not approved";
  const std::string info = (Folder() / "kisa.txt").string();
  EXPECT_EQ(platform::ProfileGetString("RACEINFO", "FVALUE", "", info), "800");

  // Raportit > FIS-Kansilehti: M21 ticked, Write XML, the offered name typed over.
  ASSERT_TRUE(Menu(40120));
  XWindow cover = Expect("FIS-FrontPage", "fis_cover");
  ASSERT_TRUE(cover);
  ClickControl(cover, "FIS_KANSI", kClassBoxBase);
  Settle();
  program_.Screenshot(cover, "formats_real_fis_cover");
  ClickControl(cover, "FIS_KANSI", kCoverWriteXml);
  // The name offered: the transfer folder (here the working folder), place and codex.
  const std::string xml = (Folder() / "Vuokatti_2345.xml").string();
  ASSERT_TRUE(ChooseFile("Minne", "", "fis_xml"));
  ASSERT_TRUE(program_.WaitUntil([&] { return std::filesystem::exists(xml); })) << program_.TitleList();
  program_.Screenshot(cover, "formats_real_fis_cover_written");
  ClickControl(cover, "FIS_KANSI", kCoverExit);
  ASSERT_TRUE(program_.WaitForWindowGone("FIS-FrontPage"));

  ExpectWellFormedXml(xml);
  EXPECT_EQ(XmlQuery(xml, "root.find('Raceheader').find('Codex').text"), "2345");
  // 800 (T / T0 - 1): 0, 13.33, 26.67; the one who did not finish is not classified.
  EXPECT_EQ(XmlQuery(xml, "[(e.find('Rank').text.strip(), e.find('Bib').text.strip(), "
                          "e.find('CC_result').find('Racepoints').text.strip()) "
                          "for e in root.iter('CC_ranked')]"),
            "[('1', '1', '0.00'), ('2', '2', '13.33'), ('3', '3', '26.67')]");
  EXPECT_EQ(XmlQuery(xml, "[(e.get('Status'), e.find('Bib').text.strip()) for e in root.iter('CC_notranked')]"),
            "[('DNF', '4')]");
}

// The FIS dialogs keep their values in the competition's companion file: with no
// competition open there is none, and both say so instead of opening.
TEST_F(FormatsRealProgramTest, FisDialogsWithoutACompetitionAskForOne) {
  std::string why;
  ASSERT_TRUE(program_.Start(Folder(), {}, {}, &why)) << why;
  program_.WaitUntil([&] { return !program_.Windows().empty() || !program_.Running(); });
  ASSERT_TRUE(program_.Running()) << program_.Output();
  main_ = program_.Windows().front();
  for (const auto& [command, title] : {std::pair{40118, "FIS, race penalty and points"}, {40120, "FIS-FrontPage"}}) {
    ASSERT_TRUE(program_.MenuCommandByClick(main_, command)) << command;
    const XWindow box = program_.WaitForWindow("Please open race file first");
    ASSERT_TRUE(box) << command << " " << program_.TitleList();
    program_.Screenshot(box, "formats_real_no_race_file_" + std::to_string(command));
    ASSERT_TRUE(program_.AnswerBox("Please open race file first")) << command;
    EXPECT_FALSE(program_.FindWindow(title)) << command;
  }
}

// Race day from an empty companion file: the race's place, codex, date and FIS list are
// typed into the cover and saved, then the FIS results XML of the individual class is
// written.
TEST_F(FormatsRealProgramTest, FisResultsXmlOfARaceDayFromTheCoverAlone) {
  std::filesystem::remove(Folder() / "kisa.txt");
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(Menu(40120));
  XWindow cover = Expect("FIS-FrontPage", "fis_cover_empty");
  ASSERT_TRUE(cover);
  for (const auto& [id, text] : {std::pair{kCoverPlace, "Vuokatti"}, {kCoverCodex, "2346"}, {kCoverDay, "15"},
                                 {kCoverMonth, "1"}, {kCoverYear, "2027"}, {kCoverSeason, "2027"},
                                 {kCoverFisList, "5"}})
    TypeInto(cover, "FIS_KANSI", id, text);
  Settle();
  ClickControl(cover, "FIS_KANSI", kCoverSave);
  const std::string info = (Folder() / "kisa.txt").string();
  ASSERT_TRUE(program_.WaitUntil([&] { return platform::ProfileGetString("RACEINFO", "PLACE", "", info) == "Vuokatti"; }))
      << program_.ReadFile(info);
  ClickControl(cover, "FIS_KANSI", kClassBoxBase);
  Settle();
  program_.Screenshot(cover, "formats_real_fis_cover_typed");
  ClickControl(cover, "FIS_KANSI", kCoverWriteXml);
  const std::string xml = (Folder() / "Vuokatti_2346.xml").string();
  ASSERT_TRUE(ChooseFile("Minne", "", "fis_xml_race_day"));
  ASSERT_TRUE(program_.WaitUntil([&] { return std::filesystem::exists(xml); })) << program_.TitleList();
  ClickControl(cover, "FIS_KANSI", kCoverExit);
  ASSERT_TRUE(program_.WaitForWindowGone("FIS-FrontPage"));

  ExpectWellFormedXml(xml);
  EXPECT_EQ(XmlQuery(xml, "root.find('Raceheader').find('Place').text"), "Vuokatti");
  EXPECT_EQ(XmlQuery(xml, "[e.find('Bib').text.strip() for e in root.iter('CC_ranked')]"), "['1', '2', '3']");
  EXPECT_EQ(XmlQuery(xml, "[(e.get('Status'), e.find('Bib').text.strip()) for e in root.iter('CC_notranked')]"),
            "[('DNF', '4')]");
}

}  // namespace
}  // namespace tikora::program
