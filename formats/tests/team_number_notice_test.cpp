// Files written for other systems while two relay teams share a team number (one of them
// under the clash bib): every writer that carries a team's number or bib still writes
// both teams with their own legs, and tells the operator once which teams need a number
// of their own; a team alone under its number gives no such word.
#include "core/team_number_notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "formats/menu_commands.h"
#include "formats/partner_files.h"
#include "formats/ski_xml.h"
#include "core/xml_records.h"
#include "platform/ini.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/export_file.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"
#include "services/app_state.h"
#include "services/status_bar.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

constexpr TimeValue kStart = 10 * 360000;
const char* const kNotice = "Joukkueilla sama joukkuetunniste 5 (V21): Aaa, Bbb (-5); anna toiselle uusi numero (Viestijoukkueen muutokset: Uusi nro), niin se saa oman joukkuetunnisteen";

class TeamNumberNoticeTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    TransferColumns() = TransferColumnsData{};
    XmlFields().Reset();
    Setting("Excel", "Kansio", dir_.path().string());
    info = dir_.File("kisa.txt");
    AppState().mainWindow = 0;  // the comments file is named by `info`, not by a window title
    CommentFile().fileName = info;
    Setting("Hiihtoluokat", "YL", "Yleiset");
    for (auto [key, value] : {std::pair{"PLACE", "Vuokatti"}, {"SEASON", "2027"}, {"DAY", "12"}, {"MONTH", "1"},
                              {"Year", "2027"}})
      ProfileWriteString("RACEINFO", key, value, info);
    ListCompetition::Text(Event().Header().code.data(), 6, "K123");
    main = MakeRecordingWindow(&received);
    ASSERT_EQ(CreateStatusBar(main), 1);
  }
  void TearDown() override {
    AppState().statusBar = 0;
    CommentFile().Reset();
    TransferColumns() = TransferColumnsData{};
    XmlFields().Reset();
    ResultsTest::TearDown();
  }

 public:
  void IniSetting(const char* section, const std::string& key, const std::string& value) {
    Setting(section, key.c_str(), value);
  }
  std::string Read(const std::string& path) { return ReadFile(path); }
  // The relay class V21 of three legs; Aaa under bib 5 and team number 5, with `shared`
  // Bbb too, made at another desk under the same number and so under the clash bib -5,
  // its legs under -105, -205, -305; Ccc of number 6 beside them. Legs "<team>-k".
  void Build(bool shared) {
    relay = build.Class("V21", "Viesti 3 x 5 km", 15, 'V', 3);
    Team("Aaa", 5, 5, 180000);
    if (shared) Team("Bbb", -5, 5, 240000);
    Team("Ccc", 6, 6, 210000);
  }
  void Team(const std::string& name, int bib, int number, TimeValue legTime) {
    const int sign = bib < 0 ? -1 : 1;
    build.Add(relay, bib, name, "Hiihtoseura", kStart, kStart + 3 * legTime, 0, number, 0);
    for (int leg = 1; leg <= 3; ++leg) {
      const TimeValue start = kStart + (leg - 1) * legTime;
      build.Add(relay, sign * LegBib(relay, sign * bib, leg, 3), name + "-" + std::to_string(leg), "Hiihtoseura",
                start, start + legTime, 0, number, leg);
    }
  }

  // The records of the fixture in the order the text names them.
  static std::vector<std::string> NamesIn(const std::string& text) {
    std::vector<std::string> names;
    std::string token;
    for (size_t k = 0; k <= text.size(); ++k) {
      const char ch = k < text.size() ? text[k] : ' ';
      if (isalnum(static_cast<unsigned char>(ch)) || ch == '-') {
        token += ch;
        continue;
      }
      static const std::vector<std::string> teams = {"Aaa", "Bbb", "Ccc"};
      const bool ours = token.size() >= 3 && std::find(teams.begin(), teams.end(), token.substr(0, 3)) != teams.end() &&
                        (token.size() == 3 || (token.size() == 5 && token[3] == '-'));
      // A name written in several columns of one row counts once.
      if (ours && (names.empty() || names.back() != token)) names.push_back(token);
      token.clear();
    }
    return names;
  }
  static std::vector<std::string> Records(bool shared) {
    std::vector<std::string> names;
    for (std::string team : {"Aaa", "Bbb", "Ccc"})
      if (shared || team != "Bbb")
        for (std::string suffix : {"", "-1", "-2", "-3"}) names.push_back(team + suffix);
    return names;
  }

  ListCompetition build;
  std::vector<Received> received;
  Hwnd main = 0;
  std::string info;
  int relay = 0;
};

struct Written {
  std::string file;    // the file as written
  std::string notice;  // what the writer told: its status text or box
};

struct WriterCase {
  const char* name;
  bool legsFollowTheirTeam;  // the file writes each team row followed by its legs
  std::function<Written(TeamNumberNoticeTest&, const std::string& path, bool shared)> write;
};

// Each writer, run as the operator runs it, with the columns or fields that carry the
// team's bib and number.
std::vector<WriterCase> Writers() {
  return {
      {"Hego relay file", true,
       [](TeamNumberNoticeTest& t, const std::string& path, bool) {
         EXPECT_GE(WriteHegoData(0, path), 0);
         return Written{t.Read(path), StatusBarGetText(AppState().statusBar, 4)};
       }},
      {"WEBscorer start list", false,
       [](TeamNumberNoticeTest& t, const std::string& path, bool) {
         ScriptDialog("VALINTA_BOXIT", [](Hwnd d) {
           UserClick(GetDlgItem(d, 1174));  // "Kaikki"
           UserClick(GetDlgItem(d, IDOK));
         });
         ScriptFileDialog(path);
         FormatsCommand(0, 40223, 0, 0);
         return Written{t.Read(path), StatusBarGetText(AppState().statusBar, 4)};
       }},
      {"delimited export", true,
       [](TeamNumberNoticeTest& t, const std::string& path, bool) {
         int k = 1;
         for (const char* code : {"98", "97", "99", "107", "100"})  // class, bib, name, team, leg
           t.IniSetting("Excel", "Field_" + std::to_string(k++), code);
         ScriptFileDialog(path);
         ScriptDialog("EXCEL_PARAMETRIT", [](Hwnd d) {
           UserClick(GetDlgItem(d, 379));  // "&Kirjoita csv-tiedosto"
           UserClick(GetDlgItem(d, IDOK));
         });
         FormatsCommand(0, 1143, 0, 0);
         return Written{t.Read(path), StatusBarGetText(AppState().statusBar, 4)};
       }},
      {"ski federation XML with bibs and compositions", true,
       [](TeamNumberNoticeTest& t, const std::string& path, bool) {
         std::string status;
         ScriptFileDialog(path);
         ScriptDialog("DOR_KANSI", [&](Hwnd d) {
           UserClick(GetDlgItem(d, kSkiClassBoxes));
           UserClick(GetDlgItem(d, kSkiAllClasses));
           UserClick(GetDlgItem(d, kSkiBibBox));
           UserClick(GetDlgItem(d, kSkiRelayBox));
           UserClick(GetDlgItem(d, kSkiMake));
           status = GetDlgItemText(d, kSkiStatus);
           UserClick(GetDlgItem(d, kSkiExit));
         });
         FormatsCommand(0, 40221, 0, 0);
         return Written{t.Read(path), status};
       }},
      {"race XML with bibs and team numbers", false,
       [](TeamNumberNoticeTest& t, const std::string& path, bool) {
         AddXmlFieldCodes("a k", &XmlFields().fields);
         ScriptFileDialog(path);
         ScriptMessageBox("", "Lis\xe4tietoa", IDOK);
         FormatsCommand(0, 40053, 0, 0);
         return Written{t.Read(path), ShownMessageBoxes().empty() ? "" : ShownMessageBoxes().back().text};
       }},
      {"entries XML with bibs and team numbers", false,
       [](TeamNumberNoticeTest& t, const std::string& path, bool shared) {
         AddXmlFieldCodes("a k", &XmlFields().fields);
         ScriptFileDialog(path);
         const size_t boxes = ShownMessageBoxes().size();
         if (shared) ScriptMessageBox("", "Lis\xe4tietoa", IDOK);  // the file alone ends without a box
         FormatsCommand(0, 40070, 0, 0);
         return Written{t.Read(path), ShownMessageBoxes().size() > boxes ? ShownMessageBoxes().back().text : ""};
       }},
  };
}

TEST_F(TeamNumberNoticeTest, EveryWriterWritesBothTeamsWithTheirLegsAndTellsOnceOfTheSharedNumber) {
  for (const WriterCase& writer : Writers()) {
    for (bool shared : {true, false}) {
      SCOPED_TRACE(std::string(writer.name) + (shared ? ", two teams of number 5" : ", one team of number 5"));
      Event().Reset(64, 11);
      build = ListCompetition{};
      Build(shared);
      const std::string log = dir_.File("Tikora.log");
      std::remove(log.c_str());
      SetStatusTextColoured("", 4, 0, Rgb(255, 255, 255));
      const Written w = writer.write(*this, dir_.File(std::string(writer.name) + (shared ? "-2" : "-1")), shared);
      ASSERT_FALSE(w.file.empty());
      // Every record once, each leg after its own team where the file writes teams so.
      const std::vector<std::string> names = NamesIn(w.file);
      std::vector<std::string> sorted = names, expected = Records(shared);
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, expected) << w.file;
      if (writer.legsFollowTheirTeam) {
        for (size_t k = 0; k < names.size(); ++k) {
          if (names[k].size() != 3) continue;
          for (size_t leg = 1; leg <= 3; ++leg)
            EXPECT_EQ(k + leg < names.size() ? names[k + leg] : "", names[k] + "-" + std::to_string(leg)) << w.file;
        }
      }
      const std::string logged = ReadFile(log);
      if (shared) {
        EXPECT_NE(w.notice.find(kNotice), std::string::npos) << w.notice;
        EXPECT_NE(logged.find(std::string("Joukkuenumero ") + kNotice), std::string::npos) << logged;
        EXPECT_EQ(logged.find("Joukkuenumero", logged.find("Joukkuenumero") + 1), std::string::npos)
            << "told once: " << logged;
      } else {
        EXPECT_EQ(w.notice.find("numero"), std::string::npos) << w.notice;
        EXPECT_EQ(logged.find("Joukkuenumero"), std::string::npos) << logged;
      }
    }
  }
}

// The lines themselves: each shared number with its classes and teams, each team under a
// clash bib that shares no number, only over the classes the file takes.
TEST_F(TeamNumberNoticeTest, TheNoticeNamesEachSharedNumberAndEachClashTeamOfTheWrittenClasses) {
  struct Case {
    const char* name;
    std::function<void(TeamNumberNoticeTest&)> more;  // after Build(true)
    std::function<bool(int)> written;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"two teams of number 5", {}, {}, {kNotice}},
      {"the class not in the file", {}, [](int) { return false; }, {}},
      {"a third team of number 5 in another class",
       [](TeamNumberNoticeTest& t) {
         const int other = t.build.Class("V35", "Viesti 35", 10, 'P', 1);
         t.build.Add(other, 7, "Ddd", "Seura", kStart, kStart + 100000, 0, 5, 0);
       },
       {},
       {"Joukkueilla sama joukkuetunniste 5 (V21, V35): Aaa, Bbb (-5), Ddd; anna toiselle uusi numero (Viestijoukkueen muutokset: Uusi nro), niin se saa oman joukkuetunnisteen"}},
      {"a team under a clash bib alone under its number, in table order after the shared",
       [](TeamNumberNoticeTest& t) {
         t.relay = t.build.Class("V10", "Viesti 10", 10, 'P', 3);
         t.Team("Eee", -3, 3, 100000);
       },
       {},
       {kNotice, "Joukkue Eee (V10) numerolla -3; anna joukkueelle oma numero"}},
      {"an individual class's competitors carry no team",
       [](TeamNumberNoticeTest& t) {
         const int m21 = t.build.Class("M21", "Miehet", 10, 'P');
         t.build.Add(m21, -5, "Fff", "Seura", kStart, kStart + 100000, 0, 5, 0);
       },
       {},
       {kNotice}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event().Reset(64, 11);
    build = ListCompetition{};
    Build(true);
    if (c.more) c.more(*this);
    EXPECT_EQ(TeamNumberNotices(c.written), c.lines);
  }
}

// The delimited export's notice (the transfer dialog's and the results CSV dialog's):
// only where its columns carry a team's bib or number, over the classes it wrote.
TEST_F(TeamNumberNoticeTest, TheExportsNoticeFollowsItsColumnsAndItsClasses) {
  Build(true);
  std::vector<uint8_t> none(8, 0), relayOnly(8, 0);
  relayOnly[static_cast<size_t>(relay / 8)] = static_cast<uint8_t>(0x80 >> (relay % 8));
  struct Case {
    const char* name;
    std::vector<int> columns;
    const uint8_t* classes;
    bool told;
  } cases[] = {
      {"bib, every class", {'c', 'a', 'b'}, nullptr, true},
      {"team number, the relay class ticked", {'k', 'b'}, relayOnly.data(), true},
      {"bib, the relay class not ticked", {'a', 'b'}, none.data(), false},
      {"neither bib nor team number", {'c', 'b'}, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferColumns() = TransferColumnsData{};
    for (size_t k = 0; k < c.columns.size(); ++k) TransferColumns().codes[k] = c.columns[k];
    TransferColumns().codes[c.columns.size()] = 0;
    const std::string notice = ExportTeamNumberNotice(c.classes);
    EXPECT_EQ(notice.find(kNotice) != std::string::npos, c.told) << notice;
  }
}

}  // namespace
}  // namespace tikora
