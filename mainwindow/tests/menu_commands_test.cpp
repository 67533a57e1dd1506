// Menu commands of the main window: the dialogs of other subsystems reach their entry
// points, the own dialogs open, and the handlers that act on the data directly.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/found_changes.h"
#include "core/work_folder.h"
#include "mainwindow/about_box.h"
#include "mainwindow/menu_commands.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "network/connection_threads.h"
#include "services/windows_version.h"
#include "network/change_distribution.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "platform/window/bars.h"
#include "platform/window/joystick.h"
#include "platform/window/menu.h"
#include "registration/licence_db.h"
#include "registration/tests/licence_files.h"

namespace tikora {
namespace {

using namespace platform;

class MenuCommandsTest : public CompetitionWindowTest {};

TEST_F(MenuCommandsTest, DialogsOfOtherSubsystemsReachTheirEntryPoints) {
  std::vector<std::pair<std::string, int>> seen;
  auto recorder = [&seen](const char* owner) {
    return [&seen, owner](Hwnd, int id, WParam, LParam) -> LResult {
      seen.emplace_back(owner, id);
      return 0;
    };
  };
  CommandRoutesData& r = CommandRoutes();
  r.registration = recorder("registration");
  r.starts = recorder("starts");
  r.results = recorder("results");
  r.devices = recorder("devices");
  r.disciplines = recorder("disciplines");
  r.formats = recorder("formats");
  r.network = recorder("network");
  const std::vector<std::pair<std::string, int>> expected = {
      {"registration", 1035}, {"starts", 1093},      {"results", 1073}, {"devices", 1043},
      {"disciplines", 40049}, {"formats", 40132},    {"network", 40078}, {"registration", 1050}};
  for (const auto& e : expected) Command(e.second);
  EXPECT_EQ(seen, expected);
}

TEST_F(MenuCommandsTest, AboutBoxShowsTheVersionMemoryAndSystem) {
  EXPECT_GE(GetWindowsVersionCode(), 6);
  ScriptDialog("AboutBox", [](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kAboutFirstKey + 4), "7.1.0");         // ProductVersion
    EXPECT_EQ(GetDlgItemText(d, kAboutFirstKey + 3), "PrivateBuild");  // no such text: the key stays
    EXPECT_NE(GetDlgItemText(d, kAboutMemory).find(" muistista k\xe4yt\xf6ss\xe4, vapaana "), std::string::npos);
    EXPECT_FALSE(GetDlgItemText(d, kAboutSystem).empty());
    UserClick(GetDlgItem(d, IDOK));
  });
  Command(CmdAbout);
}

TEST_F(MenuCommandsTest, CharsetConversionThereAndBackKeepsTheNames) {
  const std::string before(CompetitorAt(4).name.data(), 32);
  ScriptMessageBox("", "Varmistus", IDYES);
  Command(1096);
  EXPECT_NE(std::string(CompetitorAt(4).name.data(), 32), before);
  ScriptMessageBox("", "Varmistus", IDYES);
  Command(1098);
  EXPECT_EQ(std::string(CompetitorAt(4).name.data(), 32), before);
}

// The commands that rewrite every name ask first, "Ei" by default: Enter, or "Ei", keeps
// every name and club as it was, and the status bar says nothing was done.
TEST_F(MenuCommandsTest, RewritingEveryNameIsAskedFirstAndEnterKeepsThem) {
  FillField(CompetitorAt(0).club.data(), 36, "Kipin\xe4 & <Co>");
  FillField(CompetitorAt(4).name.data(), 32, "VIRTANEN \xc4IJ\xc4");
  struct Case {
    int command;
    int answer;
    const char* asked;
  };
  const Case cases[] = {
      {40139, kAnswerEnter, "Isot kirjaimet nimist\xe4 pois"},
      {40139, IDNO, "Isot kirjaimet nimist\xe4 pois"},
      {1096, kAnswerEnter, "Muunna DOS-merkist\xf6\xf6n"},
      {1098, IDNO, "Muunna Windows-merkist\xf6\xf6n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const size_t shown = ShownMessageBoxes().size();
    ScriptMessageBox("", "Varmistus", c.answer);
    Command(c.command);
    ASSERT_EQ(ShownMessageBoxes().size(), shown + 1);
    const MessageBoxRequest& box = ShownMessageBoxes().back();
    EXPECT_EQ(box.text.rfind(c.asked, 0), 0u) << box.text;
    EXPECT_NE(box.text.find("(6)"), std::string::npos) << box.text;
    EXPECT_EQ(MessageBoxDefaultButton(box.type), IDNO);
    EXPECT_EQ(TrimmedField(CompetitorAt(0).club.data(), 36), "Kipin\xe4 & <Co>");
    EXPECT_EQ(TrimmedField(CompetitorAt(4).name.data(), 32), "VIRTANEN \xc4IJ\xc4");
    EXPECT_EQ(StatusBarGetText(AppState().statusBar, 0), std::string(c.asked) + ": ei tehty");
  }
}


bool MenuChecked(Hwnd window, int id) {
  return (GetMenuState(GetMenu(window), static_cast<uint32_t>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Command 1003 twice (capture, then release): the boxes shown, the check mark after
// each, and which joysticks end up held by the main window.
TEST_F(MenuCommandsTest, JoystickCaptureFollowsWhatIsPresentAndAsksBeforeReleasing) {
  struct Box {
    const char* text;
    const char* caption;
    int answer = IDOK;
  };
  struct Case {
    const char* what;
    bool present[2];
    bool heldElsewhere[2];  // another window holds the joystick
    std::vector<Box> captureBoxes;
    bool checked;
    bool captured[2];
    std::vector<Box> releaseBoxes;  // empty: not toggled again
    bool checkedAfter;
  } cases[] = {
      {"none present", {false, false}, {false, false}, {{"Ei pelitikun ajureita", "Voi"}}, false, {false, false}, {}, false},
      {"both", {true, true}, {false, false}, {}, true, {true, true},
       {{"Joystickien seuranta loppuu", "Varmistus", IDYES}}, false},
      {"release refused keeps them", {true, false}, {false, false}, {}, true, {true, false},
       {{"Joystickien seuranta loppuu", "Varmistus", IDNO}}, true},
      {"only joystick 2", {false, true}, {false, false}, {}, true, {false, true}, {}, true},
      {"joystick 1 held elsewhere", {true, true}, {true, false}, {{"Cannot capture joystick input", "SetCapture 1"}},
       true, {false, true}, {}, true},
      {"nothing could be captured", {true, true}, {true, true},
       {{"Cannot capture joystick input", "SetCapture 1"}, {"Some joystick error", "SetCapture 2"},
        {"Joystick Error", "No in use"}},
       false, {false, false}, {}, false},
  };
  std::vector<Received> otherLog;
  const Hwnd other = MakeRecordingWindow(&otherLog);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureState().Reset();
    CheckMenuItem(GetMenu(Main()), CmdJoysticks, MF_BYCOMMAND | MF_UNCHECKED);
    for (int j = 0; j < kJoystickCount; ++j) {
      JoyReleaseCapture(j);
      SetJoystickPresent(j, c.present[j]);
      if (c.heldElsewhere[j]) JoySetCapture(other, j);
    }
    for (const Box& b : c.captureBoxes) ScriptMessageBox(b.text, b.caption, b.answer);
    SetStatusText("", 0);
    Command(CmdJoysticks);
    EXPECT_EQ(MenuChecked(Main(), CmdJoysticks), c.checked);
    // The check mark is not all: the status bar says which are followed now.
    if (c.checked)
      EXPECT_NE(StatusBarGetText(AppState().statusBar, 0).find("seuranta aloitettu"), std::string::npos);
    for (int j = 0; j < kJoystickCount; ++j) EXPECT_EQ(JoyCaptureWindow(j) == Main(), c.captured[j]) << j;
    if (c.releaseBoxes.empty()) continue;
    for (const Box& b : c.releaseBoxes) ScriptMessageBox(b.text, b.caption, b.answer);
    Command(CmdJoysticks);
    EXPECT_EQ(MenuChecked(Main(), CmdJoysticks), c.checkedAfter);
    if (!c.checkedAfter) EXPECT_EQ(StatusBarGetText(AppState().statusBar, 0), "Pelitikkujen seuranta lopetettu");
    for (int j = 0; j < kJoystickCount; ++j)
      EXPECT_EQ(JoyCaptureWindow(j) == Main(), c.checkedAfter && c.captured[j]) << j;
  }
  // A captured joystick's button becomes a time row with its source.
  CaptureState().Reset();
  for (int j = 0; j < kJoystickCount; ++j) {
    JoyReleaseCapture(j);
    SetJoystickPresent(j, true);
  }
  Command(CmdJoysticks);
  const int before = CountTimeListRows();
  ASSERT_TRUE(UserJoystickButton(1, 3));
  PumpMessages();
  ASSERT_EQ(CountTimeListRows(), before + 1);
}

TEST_F(MenuCommandsTest, ReclassingByTheLicenceDatabaseMovesOnlyIntoOtherRealClasses) {
  // The season is 2024: licence 100 is a man of 34 (class H), 200 a woman of 34 (N),
  // 300 a man of 16 (H21 is nearest), 400 has no sex (no class fits: the first class).
  const int open = CreateClass(0, "H", 0);
  const int womenOpen = CreateClass(0, "N", 0);
  const int aux = CreateClass(0, "N0", 0);
  ClassAt(aux).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"), {{100, "M", 1990, "\"Mies\"", "\"Seura\"", ""},
                                                        {200, "N", 1990, "\"Nainen\"", "\"Seura\"", ""},
                                                        {300, "M", 2008, "\"Poika\"", "\"Seura\"", ""},
                                                        {400, "X", 1964, "\"Rouva\"", "\"Seura\"", ""}});
  LicenceDb().Reset();
  struct Case {
    int cls, licence, expectedClass;
  } cases[] = {
      {men, 100, open}, {men, 200, womenOpen}, {men, 300, men}, {men, 400, men}, {men, 999, men},
      {men, 0, men},   {women, 100, women},   // not the chosen class
  };
  std::vector<int> indexes;
  for (const Case& c : cases) {
    const int i = AddCompetitor(c.cls, 50 + static_cast<int>(indexes.size()), "Reclass", false);
    char text[9];
    FormatLicenceNumber(text, "", c.licence, true);
    if (c.licence) std::memcpy(CompetitorAt(i).licence.data(), text, 8);
    indexes.push_back(i);
  }
  ScriptDialog("SARJA_VALINTA", [this](Hwnd d) {
    UserSelectItem(GetDlgItem(d, 201), men);  // after " .ei. "
    UserClick(GetDlgItem(d, IDOK));
  });
  // Each move goes to the other workstations as a class change, found after the command:
  // old class and bib, new class and bib.
  TakeAllAsKnown();
  std::vector<std::string> sent;
  EventOutputMask() = 0x80;
  OutputPorts().write = [&sent](int, std::string_view bytes, int*) {
    std::string record(bytes.substr(1, bytes.size() - 2));
    record.resize(strnlen(record.data(), record.size()));
    sent.push_back(record);
    return static_cast<int>(bytes.size());
  };
  Command(40061);
  OutputPorts().Reset();
  EventOutput().Reset();
  auto code = [](int cls) { return std::string(ClassAt(cls).code.data(), 6); };
  int moves = 0;
  for (size_t k = 0; k < indexes.size(); ++k) {
    EXPECT_EQ(CompetitorAt(indexes[k]).classIndex, cases[k].expectedClass) << "licence " << cases[k].licence;
    if (cases[k].expectedClass == cases[k].cls) continue;
    ++moves;
    char bib[8];
    snprintf(bib, sizeof bib, "%04d", 50 + static_cast<int>(k));
    const auto told = std::find_if(sent.begin(), sent.end(), [&](const std::string& r) {
      return r.size() > 18 && r.substr(0, 11) == "X" + code(men) + bib;
    });
    ASSERT_NE(told, sent.end()) << "licence " << cases[k].licence;
    EXPECT_EQ(told->substr(12, 6), code(cases[k].expectedClass));
  }
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& r) { return !r.empty() && r[0] == 'X'; }),
            moves);
  ScriptDialog("SARJA_VALINTA", [](Hwnd d) { UserClick(GetDlgItem(d, IDCANCEL)); });
  EXPECT_EQ(ReclassByLicenceDb(Main()), 0) << "cancelled: nothing chosen, nothing moved";
  LicenceDb().Reset();
}

// Without a database the whole class is one look-up session: the operator is told once,
// not once for every licenced competitor of the class.
TEST_F(MenuCommandsTest, ReclassingWithoutALicenceDatabaseTellsItOnce) {
  const int men = CreateClass(0, "H", 0);
  CreateClass(0, "N", 0);
  for (int licence : {100, 200, 300}) {
    const int i = AddCompetitor(men, licence, "Reclass", false);
    char text[9];
    FormatLicenceNumber(text, "", licence, true);
    std::memcpy(CompetitorAt(i).licence.data(), text, 8);
  }
  std::filesystem::remove(WorkFilePath("LISENSSI.DAT"));
  LicenceDb().Reset();
  ScriptDialog("SARJA_VALINTA", [men](Hwnd d) {
    UserSelectItem(GetDlgItem(d, 201), men);
    UserClick(GetDlgItem(d, IDOK));
  });
  ScriptMessageBox("", "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4", IDOK);
  Command(40061);
  EXPECT_EQ(ShownMessageBoxes().size(), 1u) << "an unscripted box fails the test as well";
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).bib >= 100) { EXPECT_EQ(CompetitorAt(i).classIndex, men); }
  // A later look-up outside the command tells it again.
  LicenceRecord record;
  ScriptMessageBox("", "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4", IDOK);
  EXPECT_NE(FindLicenceRecord(100, &record), 0);
  LicenceDb().Reset();
}

// The handlers that act on the data themselves: each case prepares, runs its command
// and checks what it should have done.
TEST_F(MenuCommandsTest, DirectHandlers) {
  std::vector<std::string> queued;
  CommandRoutes().netMessage = [&queued](Hwnd, int, WParam, LParam l) -> LResult {
    queued.push_back(PayloadValue<NetMessage>(l)->body);
    return 0;
  };
  Network().mainWindow = Main();
  std::unique_ptr<Payload> record;
  struct Case {
    const char* what;
    int command;
    std::function<LParam()> prepare;
    std::function<void(LResult)> check;
  };
  const std::vector<Case> cases = {
      {"40139 writes names and clubs as words with capitals", 40139,
       [] {
         ScriptMessageBox("", "Varmistus", IDYES);
         FillField(CompetitorAt(0).name.data(), 32, "VIRTANEN mATTI");
         FillField(CompetitorAt(0).club.data(), 36, "ounasvaaran HIIHTOSEURA");
         return LParam{0};
       },
       [this](LResult) {
         EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Virtanen Matti");
         EXPECT_EQ(TrimmedField(CompetitorAt(0).club.data(), 36), "Ounasvaaran Hiihtoseura");
       }},
      {"40039 flips the time for a typed bib and its check mark", 40039,
       [] {
         StartupSettings().captureOptions &= ~static_cast<uint32_t>(kCaptureTimeFromNumber);
         return LParam{0};
       },
       [this](LResult) {
         EXPECT_TRUE(StartupSettings().captureOptions & kCaptureTimeFromNumber);
         EXPECT_TRUE(MenuChecked(Main(), 40039));
       }},
      {"40043 sends the clock in whole seconds as '@'", 40043,
       [&queued] {
         queued.clear();
         EventOutputMask() = kNetworkOutputBit;
         return LParam{0};
       },
       [&queued](LResult) {
         PumpMessages();
         ASSERT_EQ(queued.size(), 1u);
         EXPECT_EQ(queued[0][0], '@');
         EventOutputMask() = 0;
       }},
      {"898 forwards a record naming nobody and applies nothing", CmdApplyEventRecord,
       [&queued, &record] {
         queued.clear();
         EventOutputMask() = kNetworkOutputBit;
         record = MakePayload(std::string("L XXXXXX9999 10:00:00"));
         return reinterpret_cast<LParam>(record.get());
       },
       [&queued](LResult result) {
         EXPECT_EQ(result, 0);
         PumpMessages();
         ASSERT_EQ(queued.size(), 1u);
         EXPECT_EQ(queued[0], "L XXXXXX9999 10:00:00");
         EventOutputMask() = 0;
       }},
      {"40027 fetches the next starter without a row", CmdFetchNextArrival,
       [] { return LParam{0}; },
       [](LResult) {
         ASSERT_EQ(CountTimeListRows(), 1);
         EXPECT_EQ(Times().head->competitor, 0) << "all start together: the first in the table";
         EXPECT_TRUE(Times().head->InUse());
       }},
      // The row fetched by the case before.
      {"1294 follows the class of the selected row", CmdFollowClassOfRow,
       [] {
         SetSelectedTimeRow(0);
         Times().head->competitor = static_cast<int16_t>(FindCompetitorByBib(21, 0));
         return LParam{0};
       },
       [this](LResult) {
         PumpMessages();
         EXPECT_NE(ClassAt(women).followWindow, 0u);
         EXPECT_EQ(ClassAt(men).followWindow, 0u);
       }},
      {"1050 opens class maintenance at a clamped current class and keeps its answer", 1050,
       [this] {
         ClassSelection().currentClass = 99;
         CommandRoutes().registration = [this](Hwnd, int id, WParam, LParam l) -> LResult {
           EXPECT_EQ(id, 1050);
           EXPECT_EQ(l, Event().ClassCount()) << "clamped to the last class";
           return men;
         };
         return LParam{0};
       },
       [this](LResult) { EXPECT_EQ(ClassSelection().currentClass, men); }},
      {"40277 stores the chosen journal font", CmdJournalFont,
       [] {
         Font font;
         font.face = "DejaVu Sans";
         font.height = 20;
         ScriptFontChooser(true, font);
         return LParam{0};
       },
       [this](LResult result) {
         EXPECT_EQ(result, 0);
         EXPECT_EQ(Ini("Journal", "Kirjasinlaji"), "DejaVu Sans");
         EXPECT_EQ(Ini("Journal", "Korkeus"), "20");
       }},
      {"40277 cancelled stores nothing", CmdJournalFont,
       [this] {
         ScriptFontChooser(false, Font{});
         platform::ProfileWriteString("Journal", "Korkeus", "16", dir.File("Tikora.ini"));
         return LParam{0};
       },
       [this](LResult result) {
         EXPECT_EQ(result, -1);
         EXPECT_EQ(Ini("Journal", "Korkeus"), "16");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LParam lParam = c.prepare();
    c.check(Command(c.command, lParam));
  }
}

// Commands that open no window tell in the status bar what they did, or why there was
// nothing to do: the operator is never left wondering whether the command was given.
TEST_F(MenuCommandsTest, CommandsWithoutAWindowTellWhatTheyDidInTheStatusBar) {
  const auto status = [] { return StatusBarGetText(AppState().statusBar, 0); };
  // F2 says where it saved, and that the competition file itself was not written.
  const std::string interim =
      "V\xe4litalletus tiedostoon " + WorkFilePath("valitalletus.tmp") + ", kilpailutiedostoon ei talletettu";
  struct Case {
    int command;
    std::function<void()> prepare;
    const char* told;
  };
  const std::vector<Case> cases = {
      // The rewrites of every name are asked first.
      {1096, [] { ScriptMessageBox("", "Varmistus", IDYES); }, "Nimet muunnettu DOS-merkist\xf6\xf6n: 6 kilpailijaa"},
      {1098, [] { ScriptMessageBox("", "Varmistus", IDYES); }, "Nimet muunnettu Windows-merkist\xf6\xf6n: 6 kilpailijaa"},
      {40139, [] { ScriptMessageBox("", "Varmistus", IDYES); }, "Isot kirjaimet poistettu nimist\xe4: 6 kilpailijaa"},
      {40289, {}, "Tapahtumaloki ei ole auki"},
      // The time list is empty: no time is selected.
      {1282, {}, "L\xe4ht\xf6" "ajaksi: ei valittua aikaa"},
      {1283, {}, "V\xe4liajaksi: ei valittua aikaa"},
      {1281, {}, "Maaliajaksi: ei valittua aikaa"},
      {1284, {}, "Kierrosajaksi: ei valittua aikaa"},
      {1009, {}, "Tee ajasta kopio: ei valittua aikaa"},
      {1010, {}, "Poista t\xe4m\xe4 aika: ei valittua aikaa"},
      {1286, {}, "Tulokset kilpailijan sarjasta: ei valittua aikaa"},
      {40020, {}, "Ennusta v\xe4liaikaa: ei valittua aikaa"},
      {40083, {}, "Tekstin v\xe4rin vaihto: ei valittua aikaa"},
      {40084, {}, "N\xe4yt\xf6n taustav\xe4rin vaihto: ei valittua aikaa"},
      {1027, {}, interim.c_str()},
      {1294, {}, "Aloita sarjan seuranta: ei valittua aikaa"},
      // The menu's toggles say what they are now; a second time, the other way.
      {40039, {}, "Aika numerosy\xf6t\xf6st\xe4: k\xe4yt\xf6ss\xe4"},
      {40039, {}, "Aika numerosy\xf6t\xf6st\xe4: ei k\xe4yt\xf6ss\xe4"},
      {40298, {}, "Tunnisteiden luenta: Taustalla"},
      {40298, {}, "Tunnisteiden luenta: Ruudulle"},
      {40295, {}, "F1-kuittaus: K\xe4yt\xf6ss\xe4"},
      {40295, {}, "F1-kuittaus: Ei, F1-kuittaus k\xe4sin"},
      {40218, {}, "Hirvenhiihto: Ei oikeita arvioita"},
      {40218, {}, "Hirvenhiihto: Oikeat arviot mukaan"},
      // A captured time that nobody has yet.
      {1286,
       [this] {
         PostMessage(Main(), MsgAddTime, TimeMessageWParam('N', false), H(10, 1, 2));
         PumpMessages();
         SetSelectedTimeRow(0);
       },
       "Tulokset kilpailijan sarjasta: valitulla ajalla ei ole kilpailijaa"},
      {1281, {}, "Maaliajaksi: valitulla ajalla ei ole kilpailijaa"},
      // A finisher without a split time: there is nothing to forecast from.
      {40020,
       [this] {
         PostMessage(Main(), MsgAddTime, TimeMessageWParam('N', false), H(10, 2, 3));
         PumpMessages();
         SetSelectedTimeRow(0);
         GetTimeEntryAt(0)->competitor = 0;
       },
       "Ennusta v\xe4liaikaa: kilpailijalla ei ole v\xe4liaikaa"},
      // Everyone has finished: nobody is on the way.
      {40027,
       [this] {
         for (int i = 0; i < Event().CompetitorCount(); ++i) Finish(i, H(10, 0, i));
       },
       "Ei haettavia tulijoita"},
      // An empty class before one with a competitor goes last; then there is nothing to move.
      {1295,
       [this] {
         CreateClass(0, "M40", 0);
         AddCompetitor(CreateClass(0, "N40", 0), 41, "Hiiht\xe4j\xe4 41", false);
         Sarjatarkistus();
       },
       "Tyhj\xe4t sarjat siirretty viimeisiksi: 1 siirtoa"},
      {1295, {}, "Ei siirrett\xe4vi\xe4 tyhji\xe4 sarjoja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.prepare) c.prepare();
    SetStatusText("", 0);
    Command(c.command);
    PumpMessages();
    EXPECT_EQ(status(), c.told);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("valitalletus.tmp")));
  EXPECT_EQ(std::string(ClassAt(3).code.data(), 3), "N40");
  EXPECT_EQ(std::string(ClassAt(4).code.data(), 3), "M40");
  EXPECT_EQ(CompetitorAt(FindCompetitorByBib(41, 0)).classIndex, 3);
  // Nothing to answer but the questions before every name is rewritten.
  ASSERT_EQ(ShownMessageBoxes().size(), 3u);
  for (const MessageBoxRequest& box : ShownMessageBoxes()) EXPECT_EQ(box.caption, "Varmistus") << box.text;
}

TEST_F(MenuCommandsTest, PrintingTheTimeListAndSwitchingToAFile) {
  PostMessage(Main(), MsgAddTime, TimeMessageWParam('N', false), H(10, 1, 2));
  PumpMessages();
  Command(1340);
  const std::string printed = ReadFile("tuloste.txt");
  EXPECT_NE(printed.find("Tilanne"), std::string::npos);
  std::string row;
  BuildTimeRowText(Times().head, row);
  EXPECT_NE(printed.find(row), std::string::npos) << printed;

  const std::string other = dir.File("toinen.txt");
  ScriptFileDialog(other);
  Command(1085);
  EXPECT_NE(GetMenuString(GetMenu(Main()), 1085, MF_BYCOMMAND).find("toinen.txt"), std::string::npos);
  Command(1340);
  EXPECT_NE(ReadFile("toinen.txt").find("Tilanne"), std::string::npos);
}

// The chosen print file is appended to, as the file of the settings is at start-up: what
// was printed there before stays. A file that cannot be opened is told, and the output
// stays where it was.
TEST_F(MenuCommandsTest, PrintToFileAppendsAndTellsAFileThatCannotBeOpened) {
  std::ofstream(dir.File("kertyva.txt"), std::ios::binary) << "aiempi tuloste\r\n";
  ScriptFileDialog(dir.File("kertyva.txt"));
  Command(1085);
  Command(1340);
  const std::string printed = ReadFile("kertyva.txt");
  EXPECT_EQ(printed.rfind("aiempi tuloste\r\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("Tilanne"), std::string::npos);

  // The print layer then asks where printing goes on, as it does after any failed switch.
  const std::string unreachable = dir.File("puuttuu/tuloste.txt");
  ScriptFileDialog(unreachable);
  ScriptMessageBox("", "Virhe", IDOK);
  ScriptFileDialog(dir.File("kertyva.txt"));
  Command(1085);
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text.rfind(unreachable, 0), 0u);
  EXPECT_NE(GetMenuString(GetMenu(Main()), 1085, MF_BYCOMMAND).find("kertyva.txt"), std::string::npos);
  Command(1340);
  EXPECT_EQ(ReadFile("kertyva.txt").rfind("aiempi tuloste\r\n", 0), 0u);
}

TEST_F(MenuCommandsTest, ExcelImportAsksForTheFileAndTheClass) {
  std::ofstream(dir.File("osallistujat.csv")) << "x\r\n";
  std::string seenPath;
  int seenColumn = 0;
  CommandRoutes().formats = [&](Hwnd, int id, WParam, LParam l) -> LResult {
    EXPECT_EQ(id, 1081);
    const auto* request = reinterpret_cast<const CsvImportRequest*>(l);
    seenPath = request->path;
    seenColumn = request->classColumn;
    return 0;
  };
  ScriptFileDialog("", [](const FileDialogRequest& r) { EXPECT_EQ(r.title, "Mist\xe4 siirret\xe4\xe4n"); });
  Command(1081);
  EXPECT_TRUE(seenPath.empty()) << "cancelled: nothing read";
  ScriptFileDialog(dir.File("osallistujat.csv"));
  ScriptDialog("SARJA_VALINTA", [this](Hwnd d) {
    UserSelectItem(GetDlgItem(d, 201), women);
    UserClick(GetDlgItem(d, IDOK));
  });
  Command(1081);
  EXPECT_EQ(seenPath, dir.File("osallistujat.csv"));
  EXPECT_EQ(seenColumn, -1);
  EXPECT_EQ(ClassSelection().currentClass, women);
}

// A file that is not there is told at once, in a box and in the log, before the class
// is asked for: nothing is read.
TEST_F(MenuCommandsTest, ExcelImportOfAFileThatIsNotThereIsTold) {
  const std::string missing = dir.File("puuttuu.csv");
  const int before = Event().CompetitorCount();
  ScriptFileDialog(missing);
  ScriptMessageBox("Tiedosto puuttuu", missing, IDOK);
  Command(1081);
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(Event().CompetitorCount(), before);
  const std::string log = ReadFile("Tikora.log");
  EXPECT_NE(log.find("Tiedosto puuttuu"), std::string::npos) << log;
  EXPECT_NE(log.find(missing), std::string::npos) << log;
}

}  // namespace
}  // namespace tikora
