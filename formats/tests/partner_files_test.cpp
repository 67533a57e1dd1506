/*
 * Exercises files exchanged with partner programs: start lists written out, and tag files read
 * back into the competitors. Each test fills the event tables, queues answers for the dialogs and
 * boxes, runs the menu command or the function itself, and compares file bytes, competitor fields,
 * the log or the status bar. The answers must be queued before the call, because the call opens
 * those windows while it runs. Times are in hundredths of a second, so 360000 is one hour.
 */
#include "formats/partner_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "formats/menu_commands.h"
#include "services/app_state.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "network/event_output.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

class PartnerFilesTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    Setting("Excel", "Kansio", dir_.path().string());
  }
  // The club is stored with one byte per letter (\xc4\xe4), while the expected files hold the same
  // letters as two-byte UTF-8, so writing a runner to a file also tests the conversion. Returns
  // the record index, not the bib.
  int Runner(int cls, int bib, const char* name, TimeValue start, const char* licence = "1234") {
    const int i = build.Add(cls, bib, name, "Kiri \xc4\xe4nekoski", start, 0);
    ListCompetition::Text(CompetitorAt(i).licence.data(), 8, licence);
    return i;
  }
  ListCompetition build;
};

// The interval of the first class, 30, decides what goes into the file: H21 and N17 share it,
// while D21 with 60 is left out although the dialog chose all classes.
TEST_F(PartnerFilesTest, TheWebscorerListHoldsTheClassesOfTheFirstClassesInterval) {
  const int h21 = build.Class("H21", "Miehet", 10, 'V'), d21 = build.Class("D21", "Naiset", 5, 'P');
  const int n17 = build.Class("N17", "Tytöt", 5, 'P');
  ClassAt(h21).interval = 30;
  ClassAt(d21).interval = 60;
  ClassAt(n17).interval = 30;
  Runner(h21, 1, "Virtanen Matti", 45 * 6000);  // under an hour: no hour part
  Runner(d21, 2, "Niemi Anna", 360000 * 10);
  Runner(n17, 3, "Koski Aino", 360000 * 10 + 3000);
  const std::string path = dir_.File("webscorer.txt");
  ScriptDialog("VALINTA_BOXIT", [](Hwnd d) {
    UserClick(GetDlgItem(d, 1174));  // "Kaikki"
    UserClick(GetDlgItem(d, IDOK));
  });
  ScriptFileDialog(path);
  EXPECT_EQ(FormatsCommand(0, 40223, 0, 0), 0);
  EXPECT_EQ(ReadFile(path), "\xef\xbb\xbfName\tTeam name\tDistance\tCategory\tBib\tStart time (hh:mm:ss)\r\n"
                            "Virtanen Matti\tKiri \xc3\x84\xc3\xa4nekoski\t10.0 km\tH21\t1\t45:00\r\n"
                            "Koski Aino\tKiri \xc3\x84\xc3\xa4nekoski\t5.0 km\tN17\t3\t10:00:30\r\n");
}

TEST_F(PartnerFilesTest, TheHegoFileHasAnIndividualAndARelayLayout) {
  const int n21 = build.Class("N21", "Naiset", 5, 'P'), x = build.Class("X1", "Muut", 5, 'P');
  Runner(n21, 1, "Anna Maria Niemi", 360000 * 10);
  Runner(x, 2, "Yksisana", 360000 * 10);
  const std::string individual = dir_.File("hego.csv");
  // The last word of a name becomes the surname and the words before it the first name; a name of
  // one word fills both. The count returned leaves out the heading row.
  EXPECT_EQ(WriteHegoData(0, individual), 2);
  EXPECT_EQ(ReadFile(individual),
            "\xef\xbb\xbf" "Bib;Cid;Fisno;Cat;Firstname;Surname;Sname;Club;Clas;StartTime_text;Raid;Run\r\n"
            "1;1234;;CCL;Anna Maria;Niemi;Niemi;Kiri \xc3\x84\xc3\xa4nekoski;N21;10:00:00\r\n"
            "2;1234;;;Yksisana;Yksisana;Yksisana;Kiri \xc3\x84\xc3\xa4nekoski;X1;10:00:00\r\n");
  // Once the table holds a relay class, the same call switches to the relay layout. The 3 returned
  // below is the team record, leg 0, plus its two legs.
  const int relay = build.Class("H3", "Viesti", 15, 'V', 2);
  build.Add(relay, 10, "Kiimingin Kiri Viestijoukkue", "Kiri", 0, 0, 0, 1, 0);
  const int first = build.Add(relay, 10, "Eka Osuus", "Kiri", 0, 0, 0, 1, 1);
  const int second = build.Add(relay, 10, "Toka Osuus", "Kiri", 0, 0, 0, 1, 2);
  ListCompetition::Text(CompetitorAt(first).licence.data(), 8, "11");
  ListCompetition::Text(CompetitorAt(second).licence.data(), 8, "22");
  const std::string teams = dir_.File("hego_viesti.csv");
  EXPECT_EQ(WriteHegoData(0, teams), 3);
  const std::string text = ReadFile(teams);
  EXPECT_NE(text.find("\r\n10;;1;1;1;CCM;;Kiimingin Kiri Viestijoukkue;"), std::string::npos) << text;
  // The text searched for spans two rows and so fixes their order: the team row ends with the
  // licences of its legs, 11 and 22, and the row of leg 1 follows with an empty bib column.
  EXPECT_NE(text.find(";Kiri;H3;11;;;22;;;\r\n;1;;11;;CCM;Eka;Osuus;Osuus;Kiri;H3;;;;;;;;;;;;;\r\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("N21"), std::string::npos);  // only relay classes in the relay layout
}

// Bib 5 is in two classes, so the class dialog opens, and accepting its preset picks D21. The
// choice holds for the later rows: bib 6 is only in H21 and is refused.
TEST_F(PartnerFilesTest, AnIdentifierFileGivesBothTagsAndAsksForTheClassOfASharedBib) {
  const int h21 = build.Class("H21", "Miehet", 10, 'V'), d21 = build.Class("D21", "Naiset", 5, 'P');
  const int a = Runner(h21, 5, "Virtanen Matti", 0), b = Runner(d21, 5, "Niemi Anna", 0);
  const int c = Runner(h21, 6, "Koski Aino", 0);
  const std::string path = dir_.File("tunnisteet.txt");
  std::ofstream(path, std::ios::binary) << "5;A1B2;99\r\n6;12345;\r\n77;1;2\r\n\r\n";
  ScriptDialog("SARJA_VALINTA", [&](Hwnd d) { UserClick(GetDlgItem(d, IDOK)); });
  ScriptFileDialog(path);
  // The blank row is not counted, which leaves three: 5 is changed, 6 and 77 are refused.
  ScriptMessageBox("Luettu rivej\xe4 3, lis\xe4tty 0, muutettu 1 kilpailijaa\nHyl\xe4tty 2 rivi\xe4 (katso tikora.log)",
                   "Tilastot", IDOK);
  EXPECT_EQ(FormatsCommand(0, 40224, 0, 0), 0);
  char tag[17];
  UnpackTagDigits(8, tag, CompetitorAt(b).tag.data());
  EXPECT_STREQ(tag, "A1B2");  // preset to the last one found
  UnpackTagDigits(8, tag, CompetitorAt(b).tag2.data());
  EXPECT_STREQ(tag, "99");
  EXPECT_EQ(CompetitorAt(a).tag, TagId{});
  UnpackTagDigits(8, tag, CompetitorAt(c).tag.data());
  EXPECT_STREQ(tag, "");  // bib 6 is in the other class
  ScriptMessageBox("Tiedosto puuttuu", path + "x", IDOK);
  EXPECT_EQ(ReadHegoIdentifierFile(0, path + "x"), -1);
}

// The runner with bib 0 is there to catch a text such as X7 being read as the number 0, which
// would give that runner the row's tags.
TEST_F(PartnerFilesTest, AnIdentifierLineWithABadBibOrTagIsRefusedAndLogged) {
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  const int zero = Runner(h21, 0, "Nollanumero", 0);
  const int five = Runner(h21, 5, "Virtanen Matti", 0);
  const std::string path = dir_.File("tunnisteet.txt");
  std::ofstream(path, std::ios::binary) << "\xef\xbb\xbf" "Bib;Chip1;Chip2\r\n"
                                           "X7;1111;2222\r\n"  // no bib: would be every bib 0
                                           ";3333;\r\n"
                                           "5;12G4;\r\n"       // G is no tag digit
                                           "5;77;8X\r\n"
                                           "5;ABC123;99\r\n";
  EventOutputMask() = 0x80;
  // Takes the two runners as already known, so that FindChanges later reports just what the file
  // changed.
  TakeAllAsKnown();
  std::vector<std::pair<char, int>> announced;
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back({e.kind, e.index}); };
  // The heading is among the 6 rows read: 1 heading, 4 refused, 1 changed. One bad tag refuses the
  // whole row, as 5;77;8X shows.
  ScriptMessageBox("Luettu rivej\xe4 6, lis\xe4tty 0, muutettu 1 kilpailijaa\nHyl\xe4tty 4 rivi\xe4 (katso tikora.log)"
                   "\nOtsikkorivi ohitettu",
                   "Tilastot", IDOK);
  EXPECT_EQ(ReadHegoIdentifierFile(0, path), 6);
  FindChanges();  // as the main window does after every command
  EventOutput().Reset();
  EXPECT_EQ(CompetitorAt(zero).tag, TagId{});
  char tag[17];
  UnpackTagDigits(8, tag, CompetitorAt(five).tag.data());
  EXPECT_STREQ(tag, "ABC123");
  UnpackTagDigits(8, tag, CompetitorAt(five).tag2.data());
  EXPECT_STREQ(tag, "99");
  EXPECT_EQ(announced, (std::vector<std::pair<char, int>>{{'U', five}}));
  const std::string log = ReadFile(dir_.File("Tikora.log"));
  for (const char* line : {"rivi 2: numero ei ole luku: X7;1111;2222", "rivi 3: numero ei ole luku",
                           "rivi 4: tunnisteessa", "rivi 5: tunnisteessa"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A missing leg does not stop the file: the team and the leg it has are written, hence 2, and the
// fault is reported in the status bar, the lamp and the log.
TEST_F(PartnerFilesTest, AHegoRelayFileWithATeamShortOfALegSaysSoInRed) {
  const int relay = build.Class("H3", "Viesti", 15, 'V', 2);
  build.Add(relay, 10, "Kiri", "Kiri", 0, 0, 0, 1, 0);
  build.Add(relay, 10, "Eka Osuus", "Kiri", 0, 0, 0, 1, 1);  // the second leg is missing
  std::vector<Received> received;
  const Hwnd main = MakeRecordingWindow(&received);
  ASSERT_EQ(CreateStatusBar(main), 1);
  // The lamp the competition takes for its relay classes, green until something fails.
  const int lamp = AppState().relayLamp = AllocLamp(15, kLampData);
  ASSERT_GE(lamp, 0);
  const std::string path = dir_.File("hego_viesti.csv");
  EXPECT_EQ(WriteHegoData(0, path), 2);
  const std::string text = StatusBarGetText(AppState().statusBar, 4);
  EXPECT_NE(text.find("Kokoonpanovirhe 1 joukkueella"), std::string::npos) << text;
  EXPECT_EQ(StatusBarGetBkColour(AppState().statusBar), Rgb(255, 0, 0));
  EXPECT_EQ(StatusLamps().state[static_cast<size_t>(lamp)].load(), kLampError) << "the lamp turns red";
  // AppState outlives the test, so the lamp and the status bar handle are put back before later
  // tests can use them.
  FreeLamp(lamp);
  AppState().relayLamp = -1;
  AppState().statusBar = 0;
  EXPECT_NE(ReadFile(dir_.File("Tikora.log")).find("joukkue 10, osuus 2 puuttuu"), std::string::npos);
}

}  // namespace
}  // namespace tikora
