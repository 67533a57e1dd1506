/*
 * Checks how the text of an ini file turns into start-up settings, and that missing keys fall back
 * to fixed defaults. A case writes its ini text into a temporary folder, clears the program-wide
 * state, loads the settings and then reads the results through global accessors such as
 * StartupSettings(), Event() and Clock(). Because that state is shared, values have to be read
 * after the load they belong to and copied if they must outlive the next one. The last test
 * compares a settings file from the source tree with a load from empty text.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/window/headless.h"

#include "core/field_catalogue.h"
#include "core/xml_records.h"
#include "mainwindow/tests/program_test_support.h"

namespace tikora {
namespace {

class SettingsTest : public ProgramTest {
 protected:
  // The folder is set before the reset, because the reset helper carries over whatever folder is
  // current. Clearing the state between the two steps keeps one ini text's values from showing
  // through in the next load.
  void Load(const std::string& ini) {
    WriteIni(ini);
    SetWorkFolder(dir.path().string());
    ResetProgramStateKeepingFolder();
    LoadSettings();
  }
  // Takes a copy of the folder name before the reset and puts it back afterwards, so LoadSettings
  // still looks in the test's own folder.
  void ResetProgramStateKeepingFolder() {
    const std::string folder = WorkFolder();
    ResetProgramState();
    SetWorkFolder(folder);
  }
};

// Out-of-range numbers are pulled to the nearest limit instead of being refused: MaximiSarjat=300
// gives 254 and -7 gives 2, while Maximi=99999 gives 32767 and 0 gives 1.
TEST_F(SettingsTest, KeysSetTheirValues) {
  // Bound once and read after every Load in the loop, so StartupSettings() must go on returning
  // the same object across resets.
  const StartupSettingsData& s = StartupSettings();
  struct Case {
    const char* ini;
    // Evaluated only after the case's ini has been loaded. Building the table reads no settings.
    std::function<bool()> holds;
  } cases[] = {
      {"", [] { return Event().MaxCompetitors() == 1200 && Event().MaxClasses() == 101; }},
      {"[Oletus]\r\nMaximiSarjat=300\r\n", [] { return Event().MaxClasses() == 254; }},
      {"[Oletus]\r\nMaximiSarjat=-7\r\n", [] { return Event().MaxClasses() == 2; }},
      {"[Oletus]\r\nMaximi=99999\r\n", [] { return Event().MaxCompetitors() == 32767; }},
      {"[Oletus]\r\nMaximi=0\r\n", [] { return Event().MaxCompetitors() == 1; }},
      {"[Maali]\r\nTarkkuus=1\r\n", [] { return Clock().defaultPrecision == '='; }},
      {"[Maali]\r\nTarkkuus=10\r\n", [] { return Clock().defaultPrecision == '>'; }},
      {"[Maali]\r\nTarkkuus=100\r\nSeurantatarkkuus=1\r\n",
       [&s] { return Clock().defaultPrecision == '?' && s.followPrecision == '='; }},
      {"[L\xe4ht\xf6]\r\nFisraja=15\r\nKarsinat=40\r\n",
       [&s] { return s.startMatchTolerance == 150 && s.qualifyingHeats == 16; }},
      {"[L\xe4ht\xf6]\r\nAutokuittaus=0\r\nPiilokuittaus=256\r\n", [&s] { return (s.captureOptions & 6) == 0; }},
      {"", [&s] { return (s.captureOptions & 6) == 6 && (s.captureOptions & kCapturePointDecimals); }},
      {"[Oletus]\r\nH= 9.30.00,0\r\nL=8,50\r\nM=4.25\r\nF=\r\nAIKAERO=-150\r\n",
       [] {
         // The time is held in hundredths of a second: 9.30.00,0 is 34200 s, hence 3420000. Fees
         // are held in hundredths too, and both comma and dot work as the decimal mark, so 8,50
         // gives 850 and 4.25 gives 425. A key present with no value, F=, gives a space and not
         // the default 'P'.
         const CompetitionHeader& h = Event().Header();
         return h.firstStart == 3420000 && h.fee == 850 && h.lateFee == 425 && h.technique == ' ' &&
                Clock().clockOffset == -150;
       }},
      {"[Oletus]\r\n", [] {
         // A section without keys behaves like missing keys. The default first start 3969000 is
         // 39690 s, or 11.01.30.
         const CompetitionHeader& h = Event().Header();
         return h.technique == 'P' && h.distance == 5.0f && h.firstStart == 3969000 && h.firstNumber == 3 &&
                h.interval == 30 && h.parallel == 1 && h.fee == 800 && h.lateFee == 550 && h.startPlace == 'A';
       }},
      // Channel sets come back as long as the settings dialog lets them be.
      {"[Maali]\r\nPortti=ABCDE\r\nHALYT=123456789\r\n[V\xe4liaikakohta]\r\nPortti=123456789012345\r\n"
       "[Kierros]\r\nPortti=KLMN\r\n",
       [&s] {
         // Longer sets are cut at the end: five finish characters become 4, nine beep characters 8
         // and fifteen split characters 12. KLMN fits and stays whole.
         return s.finishSources == "ABCD" && s.beepSources == "12345678" && s.splitSources == "123456789012" &&
                s.lapSources == "KLMN";
       }},
      {"", [&s] { return s.finishSources == "0" && s.beepSources == "3" && s.splitSources == "V" && s.lapSources == "K"; }},
      {"[Maali]\r\nTalletusraja=60000\r\nAutolis\xe4ys=2\r\n",
       [&s] { return s.saveLimit == 60000 && s.autoAddClass == 2; }},
      {"[Pisteet]\r\nJako=50 40.30,0,120,7\r\n",
       [&s] {
         // Space, dot and comma all separate the numbers. 120 is not accepted and becomes 0 but
         // keeps its place, so the 7 after it lands at index 5. The place after the end of the
         // list is 0.
         return s.placingPoints[0] == 50 && s.placingPoints[1] == 40 && s.placingPoints[2] == 30 &&
                s.placingPoints[3] == 0 && s.placingPoints[4] == 0 && s.placingPoints[5] == 7 && s.placingPoints[6] == 0;
       }},
      {"", [&s] { return s.placingPoints[0] == 30 && s.placingPoints[29] == 1 && s.placingPoints[30] == 0; }},
      {"[EMIT]\r\nECBFILTERLIMIT=3\r\nECBSHOW=1\r\nECBTRY=1\r\nECBNEXTLEG=2\r\nECBOPENCLOSE=4\r\n",
       [&s] {
         // The limit 3 is stored as 300, and the open/close value as the character '4', not the
         // number 4.
         return s.startFilterGap == 300 && EmitOptions().options == (0x80 | kEmitShowOnly) &&
                EmitOptions().nextLeg == 2 && s.emitOpenClose == '4';
       }},
      {"", [] { return XmlFields().fields.count() == 6 && XmlFields().fields.test('B') && XmlFields().fields.test('f'); }},
      {"[XML]\r\nSarja=12,B\r\nKilpailija=200 bc\r\n",
       [] { return XmlFields().fields.count() == 4 && XmlFields().fields.test(12) && XmlFields().fields.test('c'); }},
      {"[Maali]\r\nSMtulostus=1\r\n[Oletus]\r\nDesimaalit=0\r\n",
       [] { return FieldFormat().secondsResults && !FieldFormat().pointsDecimals; }},
      {"[Ruutu]\r\nPalkki=0x0000ff\r\nSeurantatausta=0x112233\r\n",
       [&s] { return s.changeColour == 0x0000FFu && Event().Header().followColours[0] == 0x112233u; }},
      {"[Tulostus2]\r\n", [&s] { return s.listOptions == (kSettingsListRelayTeamLine | kSettingsListRelayRunnerLines) && s.rowModel == "Tulosrivi"; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    Load(c.ini);
    // Several cases share the empty ini text, so the zero-based index is needed to tell which one
    // failed.
    EXPECT_TRUE(c.holds()) << "case " << n << ": " << c.ini;
    ++n;
  }
}

TEST_F(SettingsTest, ChannelColoursOverrideTheListColours) {
  // Colours may be hexadecimal or decimal, separated by a comma or a semicolon. A quote mark
  // before the channel character, as in 'B and "C, is not taken as the channel itself.
  Load("[Ruutu]\r\nTausta=0xEEEEEE\r\nTeksti=0x101010\r\n"
       "[Kanavat]\r\nA=0x0000FF, 0xFFFFFF\r\n'B=0x00FF00\r\n\"C=1;2\r\n");
  const StartupSettingsData& s = StartupSettings();
  // The colour tables start at the space character, code 32, so 'A' (65) is found at index 33.
  auto at = [](char c) { return static_cast<size_t>(c - 32); };
  EXPECT_EQ(s.channelText[at('A')], 0x0000FFu);
  EXPECT_EQ(s.channelBack[at('A')], 0xFFFFFFu);
  // One colour only: the character keeps the list's background.
  EXPECT_EQ(s.channelText[at('B')], 0x00FF00u);
  EXPECT_EQ(s.channelBack[at('B')], 0xEEEEEEu);
  EXPECT_EQ(s.channelText[at('C')], 1u);
  EXPECT_EQ(s.channelBack[at('C')], 2u);
  // D has no line under Kanavat, so it takes both of its colours from the Ruutu section.
  EXPECT_EQ(s.channelText[at('D')], 0x101010u);
  EXPECT_EQ(s.channelBack[at('D')], 0xEEEEEEu);
  // A section that is not in the file yields a count of 0.
  EXPECT_EQ(LoadChannelColorSection("Puuttuu"), 0);
}

TEST_F(SettingsTest, TheStartIsLogged) {
  Load("");
  // The whole log is compared, so the load must write this line once and nothing else. The exact
  // date and time can match only while the test clock stands still.
  EXPECT_EQ(ReadFile("Tikora.log"), "Tikora aloitettu: 02.03.2024  kello 10:00:00  OPS 10\n");
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// The shipped Tikora.ini gives what the program gives without it.
TEST_F(SettingsTest, TheShippedSettingsFileHoldsTheDefaults) {
  const char* source = std::getenv("TIKORA_SOURCE");
  if (!source) GTEST_SKIP() << "TIKORA_SOURCE not set";
  std::filesystem::copy_file(std::string(source) + "/share/Tikora.ini", dir.File("Tikora.ini"));
  // Load() is not used for this first round, since it would write its own ini text before reading.
  SetWorkFolder(dir.path().string());
  // The answers are in place before LoadSettings runs, so a print dialog or the printer message
  // needs no user.
  platform::SetPrintDialogChooser([](platform::PrintDialogRequest&) { return false; });
  platform::ScriptMessageBox("Ei oletuskirjoitinta", "Virhe", platform::IDOK);
  LoadSettings();
  // These are copies on purpose. The Load below resets the shared state, and a reference would end
  // up comparing the defaults with themselves.
  const StartupSettingsData shipped = StartupSettings();
  const CompetitionHeader header = Event().Header();
  const TimePrecision precision = Clock().defaultPrecision;
  const int competitors = Event().MaxCompetitors(), classes = Event().MaxClasses();

  Load("");
  const StartupSettingsData& defaults = StartupSettings();
  EXPECT_EQ(competitors, Event().MaxCompetitors());
  EXPECT_EQ(classes, Event().MaxClasses());
  EXPECT_EQ(header, Event().Header());
  EXPECT_EQ(precision, Clock().defaultPrecision);
  EXPECT_EQ(shipped.finishSources, defaults.finishSources);
  EXPECT_EQ(shipped.splitSources, defaults.splitSources);
  EXPECT_EQ(shipped.lapSources, defaults.lapSources);
  EXPECT_EQ(shipped.beepSources, defaults.beepSources);
  EXPECT_EQ(shipped.startGateSource, defaults.startGateSource);
  EXPECT_EQ(shipped.captureOptions, defaults.captureOptions);
  EXPECT_EQ(shipped.saveLimit, defaults.saveLimit);
  EXPECT_EQ(shipped.changeColour, defaults.changeColour);
  EXPECT_EQ(shipped.channelBack, defaults.channelBack);
  EXPECT_EQ(ParseWindowPlacement(platform::ProfileGetString("Oletus", "window", "", dir.File("Tikora.ini"))),
            ParseWindowPlacement(kDefaultWindowPlacement));
}

}  // namespace
}  // namespace tikora
