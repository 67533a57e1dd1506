// Two workstations that start equal are equal after any operation at one of them. This
// process is workstation A; B's side of the connection is read here as B reads it
// (every block acknowledged), and B is A's starting file with those blocks applied. The
// check is on the saved files of both, in everything the records carry, and on their
// comments files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/tests/change_marks_for_tests.h"
#include "core/event_data.h"
#include "core/aux_class_members.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "core/tag_id.h"
#include "formats/csv_import.h"
#include "formats/fis_cover.h"
#include "formats/fis_list.h"
#include "formats/fis_points.h"
#include "formats/ski_xml.h"
#include "formats/transfer_dialogs.h"
#include "devices/course_planning.h"
#include "disciplines/combined_event.h"
#include "disciplines/moose_entry.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/ranking_dialog.h"
#include "disciplines/series_competitions.h"
#include "disciplines/shooting_windows.h"
#include "devices/courses.h"
#include "devices/emit250.h"
#include "devices/emit_file.h"
#include "devices/punch_check.h"
#include "devices/reader_points.h"
#include "devices/tag_registration.h"
#include "services/class_selection.h"
#include "services/time_assign.h"
#include "network/tests/saved_records.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "core/record_codec.h"
#include "mainwindow/main_menu.h"
#include "mainwindow/main_window.h"
#include "mainwindow/time_view.h"
#include "services/time_list.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "network/xml_transfer.h"
#include "platform/tests/temp_dir.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "platform/window/tests/window_test_support.h"
#include "registration/class_delete.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/bib_check.h"
#include "registration/checks_dialog.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "registration/licence_update.h"
#include "registration/mass_registration.h"
#include "registration/registration_ids.h"
#include "registration/relay_team_records.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_teams_dialog.h"
#include "registration/tests/licence_files.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"
#include "results/placings.h"
#include "results/split_values.h"
#include "results/web/club_groups.h"
#include "results/transfer_params.h"
#include "services/settings.h"
#include "starts/default_start_times.h"
#include "starts/start_dialogs.h"
#include "starts/class_draw.h"
#include "starts/draw_dialog.h"
#include "starts/fis_draw_dialog.h"
#include "starts/tests/sprint_draw_steps.h"
#include "starts/pursuit_dialog.h"
#include "starts/start_parameter_edits.h"
#include "starts/start_order_assign.h"
#include "starts/time_corrections.h"
#include "starts/start_shift_dialog.h"

namespace tikora {
namespace {

// B's end of the connection: every block read, acknowledged when asked, and kept.
class PeerEnd {
 public:
  explicit PeerEnd(int fd) : fd_(fd), thread_([this] { Read(); }) {}
  ~PeerEnd() {
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  // Once A's end is closed: everything that came.
  std::vector<std::string> Bodies() {
    if (thread_.joinable()) thread_.join();
    return bodies_;
  }
  // How many have come so far.
  size_t Count() {
    std::lock_guard<std::mutex> lock(lock_);
    return bodies_.size();
  }

 private:
  void Read() {
    BlockStream stream;
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      stream.Append(buffer, static_cast<size_t>(n));
      BlockHeader header;
      std::string body;
      while (stream.Take(&header, &body) == BlockStream::Next::Block) {
        if (header.ackWanted) {
          const std::string ack = FormatBlockAck(header);
          if (write(fd_, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return;
        }
        std::lock_guard<std::mutex> lock(lock_);
        bodies_.push_back(std::move(body));
      }
    }
  }

  int fd_;
  std::mutex lock_;
  std::vector<std::string> bodies_;
  std::thread thread_;
};

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), static_cast<int>(N))));
}

std::string Code(int cls) { return cls >= 0 && cls < Event().MaxClasses() ? Text(ClassAt(cls).code) : "?"; }

// Everything the records carry, by identity (class code, bib, leg), not by position;
// a team by its team record's class and bib; times to the hundredth as stored.
std::string Describe() {
  std::vector<std::string> rows;
  char line[512];
  for (int k = 1; k <= Event().ClassCount(); ++k) {
    const ClassRecord& c = ClassAt(k);
    // The place is part of it: lists go in class order.
    snprintf(line, sizeof line, "C %s|%s|legs %d|flags %02x%02x%02x|first %d|int %d|nr %d|par %d|dist %.2f|%c|%s|#%d",
             Code(k).c_str(), Text(c.name).c_str(), c.legs, c.flags[0], c.flags[1], c.flags[2], c.firstStart,
             c.interval, c.firstNumber, c.parallel, static_cast<double>(c.distance), c.technique ? c.technique : ' ',
             Text(c.track).c_str(), k);
    rows.push_back(line);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    std::string team = "-";
    if (TeamNumber(c) != 0) {
      const int t = FindTeamRecordByNumber(TeamNumber(c));
      team = t < 0 ? "?" : Code(CompetitorAt(t).classIndex) + "/" + std::to_string(CompetitorAt(t).bib);
    }
    char tag1[20], tag2[20];
    UnpackTagDigits(8, tag1, c.tag.data());
    UnpackTagDigits(8, tag2, c.tag2.data());
    snprintf(line, sizeof line,
             "K %s|%05d|leg %d|team %s|%s|%s|lic %s|%s,%s|%s|%s|%d%c|s %d|f %d|t %d|p %d|fl %08x|pts %.9g/%.9g|r %d",
             Code(c.classIndex).c_str(), c.bib, c.leg, team.c_str(), Text(c.name).c_str(), Text(c.club).c_str(),
             Text(c.licence).c_str(), tag1, tag2, Text(c.nation).c_str(), Text(c.fisCode).c_str(), c.yearOfBirth,
             c.gender ? c.gender : ' ', c.startTime, c.finishTime, c.totalTime, c.penalty, c.flags,
             static_cast<double>(c.points), static_cast<double>(c.racePoints), c.rounds);
    std::string row = line;
    for (NodeHandle h = c.pointList; h != kNoNode; h = Event().pointNodes[h].next) {
      const PointNode& n = Event().pointNodes[h];
      snprintf(line, sizeof line, "|%c %.3f %u", n.kind, static_cast<double>(n.key), n.value);
      row += line;
    }
    rows.push_back(row);
    for (int k = 1; k <= Event().ClassCount(); ++k)
      if (ClassKindOf(ClassAt(k)) == kKindAuxiliary && IsAuxClassMember(k, i) > 0)
        rows.push_back("A " + Code(k) + "|" + Code(c.classIndex) + "|" + std::to_string(c.bib));
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// The first line where the two differ, with its neighbour, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "A: " + a.substr(start, a.find('\n', at) - start) + "\nB: " + b.substr(start, b.find('\n', at) - start);
}

// The lines only one side has, for the failure message.
std::string LineDifferences(const std::string& a, const std::string& b) {
  const auto lines = [](const std::string& text) {
    std::multiset<std::string> out;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.insert(text.substr(at, end - at));
    return out;
  };
  const std::multiset<std::string> la = lines(a), lb = lines(b);
  std::string out;
  for (const std::string& l : la)
    if (!lb.count(l)) out += "A only: " + l + "\n";
  for (const std::string& l : lb)
    if (!la.count(l)) out += "B only: " + l + "\n";
  return out;
}

// The comments file beside a competition, section by section.
std::string DescribeComments(const std::string& path) {
  std::vector<std::string> rows;
  for (const std::string& section : platform::ProfileSections(path))
    for (const std::string& key : platform::ProfileKeys(section, path))
      rows.push_back("W " + section + "|" + key + "|" + platform::ProfileGetString(section, key, "", path));
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

int Individual(int cls, int bib) { return FindCompetitorByClassBibLeg(cls, bib, 0); }

struct Operation {
  const char* name;
  std::function<void()> run;
};

class ConvergenceTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    EventApply().Reset();
    ResetJournal();
    main_ = testing::SetUpWorkstation(400, 1);
    Times().Reset();
    TimeView().Reset();
    // The main window as the workstation's, and also serving the command the time list
    // posts to it ("Muuta kilpailijaa" opens the competitor's sheet) as the program's
    // main window does, through the command table.
    platform::SetWindowProc(main_, [this](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
      if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
      if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdEditCompetitor) {
        for (const CommandEntry& entry : MainCommandTable())
          if (entry.id == CmdEditCompetitor) return entry.handler(main_, CmdEditCompetitor, w, l);
      }
      if (m == MsgPeerSocketEvent) OnPeerSocketEvent(w, l);
      if (m == MsgNetNotice) OnNetNotice(w, l);
      return platform::DefWindowProc(h, m, w, l);
    });
    CompetitorSheet().Reset();
    ClassSheet().Reset();
    CommentFile().Reset();
    platform::WindowDescription named;
    named.text = Path("a.dat");
    // Titled by the competition file as the main window is: it names the comments file.
    CommentFile().mainWindow = platform::CreateWindowFrom(named);
  }
  void TearDown() override {
    DestroyClassListView();
    Times().Reset();
    TimeView().Reset();
    CommentFile().Reset();
    ClassSelection().Reset();
    XmlFields().Reset();
    TransferColumns() = TransferColumnsData{};
    ListSummary().Reset();
    Network().Reset();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // H21 and N20 with competitors, times, tags and a split; V3, a relay of three legs
  // with two teams; the starting file of both workstations.
  void Fixture() {
    XmlFields().Reset();  // an operation before may have chosen fields of its own
    // Another competition to merge into this one: H21 and a class of its own, with
    // names this one does not have.
    Event().Reset(400, 12);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "M50");
    for (int k = 1; k <= 2; ++k) {
      ClassAt(k).seq = static_cast<uint8_t>(k);
      FillField(ClassAt(k).name.data(), 35, k == 1 ? "Miehet" : "Miehet 50");
    }
    for (int i = 0; i < 4; ++i) AddCompetitor(1 + i % 2, 150 + i, "Toisesta Kisasta " + std::to_string(i), false);
    ASSERT_GE(SaveCompetitionFile(Path("toinen.dat")), 0);
    // Room for the classes of the sprint schemes' stages beside those of other commands.
    Event().Reset(400, 64);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    for (int k = 1; k <= 2; ++k) {
      ClassAt(k).seq = static_cast<uint8_t>(k);
      FillField(ClassAt(k).name.data(), 35, k == 1 ? "Miehet" : "Naiset 20");
    }
    FillField(Event().Header().code.data(), 6, "KISA7");  // the competition's code, which the ranking names
    ClassAt(2).firstStart = 3600000;
    ClassAt(2).interval = 30;
    ClassAt(2).firstNumber = 200;
    ClassAt(2).flags[0] |= kClassDrawn;
    for (int i = 0; i < 12; ++i) {
      const int cls = 1 + i % 2;
      const int c = AddCompetitor(cls, (cls == 1 ? 100 : 200) + i, "Hiihtaja " + std::to_string(i), false);
      Competitor& r = CompetitorAt(c);
      FillField(r.club.data(), 36, "Seura " + std::to_string(i % 3));
      PackTagId(r.tag.data(), ("A0" + std::to_string(i)).c_str(), 8);
      SetStartTime(c, 3600000 + i * 3000, false, false);
      if (i % 3 != 0) {
        SetFinishTime(c, 3600000 + i * 3000 + 150777 + i * 13, false);
        SetPointNode(true, c, 5.0f, static_cast<uint32_t>(3600000 + i * 3000 + 70011), 'V');
      }
      RecomputeCompetitor(c);
    }
    const int aux = CreateClass(-1, "APU", 0);
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
    const int relay = CreateClass(-1, "V3", 0);
    ClassAt(relay).legs = 3;
    ClassAt(relay).flags[0] &= static_cast<uint8_t>(~kClassKindMask);
    relay_ = relay;
    // A second auxiliary class, last, with a member: the first stays empty.
    aux_ = CreateClass(-1, "APU2", 0);
    ClassAt(aux_).flags[0] = static_cast<uint8_t>((ClassAt(aux_).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
    AddAuxClassMember(aux_, Individual(1, 100));
    AddRelayTeam(relay, 31, "Kuopio", "Kuopion Hiihtoseura", 0);
    AddRelayTeam(relay, 32, "Vuokatti", "Vuokatin Urheilijat", 0);
    // A comment of three lines on H21 100, in the comments file of both.
    CompetitorAt(Individual(1, 100)).flags |= kFlagHasComment;
    for (const char* name : {"a.txt", "b.txt"}) {
      std::remove(Path(name).c_str());
      for (const char* key : {"1", "2", "3"})
        platform::ProfileWriteString("H21-100", key, std::string("Rivi ") + key, Path(name));
    }
    Event().changedBitmap.ClearAll();
    for (int k = 0; k <= Event().ClassCount(); ++k) Event().classChangedBitmap.Clear(k);
    ASSERT_GE(SaveCompetitionFile(Path("alku.dat")), 0);
  }

  std::string Path(const char* name) { return WorkFilePath(name); }

  void Open(const std::string& path) {
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(path), 0) << path;
  }

  // B is connected: A's send peer 0 is B's end of a socket pair.
  std::unique_ptr<PeerEnd> ConnectB() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    SendPeer& p = Network().sendPeers[0];
    p.address = testing::LoopbackAddress(2);
    p.port = 1;
    p.blocksSent = 0;
    AdoptSendPeerSocket(0, fds[0]);
    Network().sendBound = 1;
    EventOutputMask() |= kNetworkOutputBit;
    return std::make_unique<PeerEnd>(fds[1]);
  }

  // The operation at A; A's and B's saved competitions, described.
  void RunAtA(const std::function<void()>& operation, std::string* a, std::string* b) {
    Fixture();
    platform::SetWindowText(CommentFile().mainWindow, Path("a.dat"));
    ClassListView().Reset();
    ClassMaintenance().Reset();
    RelayTeams().Reset();
    std::unique_ptr<PeerEnd> peer = ConnectB();
    operation();
    // As the window thread does after every command, closed dialog and applied time.
    FindChanges();
    testing::PumpUntil([] { return platform::PendingMessages() == 0; });
    // The peer's sender thread sends in the background: every block has gone before the
    // connection closes (closing sends only what it can in a short while).
    EXPECT_TRUE(testing::PumpUntil([] {
      SendPeer& p = Network().sendPeers[0];
      std::lock_guard<std::mutex> lock(p.outboxLock);
      return p.outbox.empty();
    })) << "blocks were still waiting for B";
    CloseSendPeer(0);
    SendPeer& p = Network().sendPeers[0];
    p.address = 0;
    p.blocksSent = -1;
    p.outbox.clear();
    p.dropped = false;
    const std::vector<std::string> blocks = peer->Bodies();
    EventOutputMask() = 0;
    ASSERT_GE(SaveCompetitionFile(Path("a.dat")), 0);

    Open(Path("alku.dat"));
    before_ = Describe() + DescribeComments(Path("b.txt"));
    platform::SetWindowText(CommentFile().mainWindow, Path("b.dat"));
    for (std::string body : blocks) ApplyReceivedBlock(body);
    ASSERT_GE(SaveCompetitionFile(Path("b.dat")), 0);

    Open(Path("a.dat"));
    *a = Describe() + DescribeComments(Path("a.txt"));
    Open(Path("b.dat"));
    *b = Describe() + DescribeComments(Path("b.txt"));
  }

  // The class window with the operator's step in it, closed with "&Valmis".
  void ClassWindow(const std::function<void(platform::Hwnd)>& step) {
    platform::ScriptDialog("SARJAHOITO", step);
    platform::ScriptDialog("SARJAHOITO", [](platform::Hwnd d) { platform::UserClick(platform::GetDlgItem(d, kClassDone)); });
    OpenClassMaintenance(main_, 1);
  }
  static int Row(int cls) { return FindListViewClassRow(cls, ClassListView().window); }
  // The class chosen by its code in the class selection that the next command opens.
  static void ChooseClass(std::string code) {
    platform::ScriptDialog("SARJA_VALINTA", [code](platform::Hwnd select) {
      const platform::Hwnd combo = platform::GetDlgItem(select, 201);
      for (int k = 0; k < platform::ComboGetCount(combo); ++k) {
        const std::string text = platform::ComboGetItemText(combo, k);
        const size_t at = text.find(code);
        if (at != std::string::npos && (at + code.size() == text.size() || text[at + code.size()] == ' ')) {
          platform::UserSelectItem(combo, k);
          break;
        }
      }
      platform::UserClick(platform::GetDlgItem(select, platform::IDOK));
    });
  }
  // The comments window on a competitor, or on the class -who, with the text accepted.
  void WriteComment(int who, const std::string& text) {
    const int cls = who < 0 ? -who : CompetitorAt(who).classIndex;
    platform::ScriptDialog("OUNASVAARA", [text](platform::Hwnd d) {
      platform::UserSetText(platform::GetDlgItem(d, kCommentText), text);
      platform::UserClick(platform::GetDlgItem(d, kCommentAccept));
      platform::UserClick(platform::GetDlgItem(d, kCommentDone));
    });
    platform::DialogBox(main_, "OUNASVAARA", CommentsDlgProc,
                        platform::MakeLParam(static_cast<uint32_t>(cls), who < 0 ? 0xFFFFu : static_cast<uint32_t>(who)));
  }

  std::vector<Operation> Operations();

  struct Command {
    int id;  // the main menu's command; 0: a device's time
    const char* name;
    std::function<void()> run;
    // Set: the seeded run does not draw it yet, for the fault named here (alone it
    // reaches B); cleared when the fault is mended.
    const char* heldBack = nullptr;
  };
  std::vector<Command> Commands();
  std::mt19937 random_{4242};
  int step_ = 0;  // the seeded run's step, in names and bibs
  int Draw(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  // A competitor of an individual class, at random; -1 when there is none.
  int Someone() {
    for (int attempt = 0; attempt < 20 && Event().CompetitorCount() > 0; ++attempt) {
      const int i = Draw(Event().CompetitorCount());
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex >= 1 && c.leg == 0 && ClassAt(c.classIndex).legs <= 1 &&
          ClassKindOf(ClassAt(c.classIndex)) != kKindAuxiliary)
        return i;
    }
    return -1;
  }
  // An individual of a class the windows' class grids show (not a class of team
  // results), at random; -1 when there is none.
  int SomeoneOfTheGrids() {
    for (int attempt = 0; attempt < 40; ++attempt)
      if (const int i = Someone();
          i >= 0 && ClassPassesFilter(CompetitorAt(i).classIndex, kNoHeader | kNoTeamResult | kNoAuxiliary | kNoRelay))
        return i;
    return -1;
  }
  // An individual with a split, at random; -1 when there is none.
  int WithSplit() {
    for (int attempt = 0; attempt < 40; ++attempt) {
      const int i = Someone();
      if (i < 0) continue;
      for (NodeHandle h = CompetitorAt(i).pointList; h != kNoNode; h = Event().pointNodes[h].next)
        if (Event().pointNodes[h].kind == 'V') return i;
    }
    return -1;
  }
  // The class of this code now (classes move); -1 when there is none.
  static int ClassOf(const std::string& code) {
    for (int k = 1; k <= Event().ClassCount(); ++k)
      if (Code(k) == code) return k;
    return -1;
  }

  // A command of the main menu as the operator gives it: through the program's command
  // table, to the room that serves it.
  void Menu(int id) {
    for (const CommandEntry& entry : MainCommandTable())
      if (entry.id == id) {
        entry.handler(main_, id, platform::MakeWParam(static_cast<uint32_t>(id), 0), 0);
        return;
      }
    ADD_FAILURE() << id << " is not in the command table";
  }
  static platform::Hwnd Page(platform::Hwnd sheet, int page) {
    EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, page));
    return platform::PropSheetGetPage(sheet, page);
  }
  static void Type(platform::Hwnd page, int id, const std::string& text) {
    EXPECT_TRUE(platform::UserSetText(platform::GetDlgItem(page, id), text)) << id;
  }
  static void Click(platform::Hwnd page, int id) { EXPECT_TRUE(platform::UserClick(platform::GetDlgItem(page, id))) << id; }
  // The competitor sheet on `index`, the operator's edit on its pages, closed with OK.
  void OnCompetitorSheet(int index, const std::function<void(platform::Hwnd)>& steps) {
    platform::ScriptDialog("KILPAILIJA", [steps](platform::Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
    });
    EditCompetitor(main_, index);
  }
  // The class sheet of `cls` from the class window's "Tiedot", the edit, closed with OK.
  void OnClassSheet(int cls, const std::function<void(platform::Hwnd)>& steps) {
    ClassWindow([&](platform::Hwnd dialog) {
      ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(cls), 0));
      platform::ScriptDialog("SARJA", [steps](platform::Hwnd sheet) {
        steps(sheet);
        EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
      });
      platform::UserClick(platform::GetDlgItem(dialog, kClassInfo));
    });
  }

  // N20 drawn again in the draw window, over the results and splits of an earlier race.
  void DrawN20() {
    ListSummary().lastListedClass = 2;
    SeedDrawRandom(1);
    platform::ScriptDialog("ARVONTA", [](platform::Hwnd d) {
      // Asked only of a class drawn before.
      if (ClassCountsAsDrawn(2)) platform::ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", platform::IDYES);
      // The class's bibs from its first number, asked about when another class wears one.
      int count = 0;
      for (int i = 0; i < Event().CompetitorCount(); ++i) count += CompetitorAt(i).classIndex == 2;
      const int classes[] = {2};
      if (FindBibClash(PlannedBibs(ClassAt(2).firstNumber, count), classes).holder >= 0)
        platform::ScriptMessageBox("", "Sama numero toisessa sarjassa", platform::IDYES);
      platform::UserClick(platform::GetDlgItem(d, draw_ids::kDrawThis));
      platform::UserClick(platform::GetDlgItem(d, draw_ids::kDone));
    });
    OpenDrawDialog(main_);
  }

  // A time the list holds, with `competitor` on its row (as the operator types the bib
  // on it), selected; then the command of "Valittu aika" on it.
  void OnTimeRow(int competitor, TimeValue time, int command) {
    TimeEntry* row = InsertNewTimeEntry(time, false);
    ASSERT_TRUE(row);
    row->competitor = static_cast<int16_t>(competitor);
    row->flags |= kEntryInUse;
    int position = 0;
    while (GetTimeEntryAt(position) && GetTimeEntryAt(position) != row) ++position;
    ASSERT_EQ(GetTimeEntryAt(position), row);
    TimeView().firstShown = position;
    TimeView().selectedOffset = 0;
    Menu(command);
    testing::PumpUntil([] { return platform::PendingMessages() == 0; });
  }
  // The questions a finish given with confirmation asks the operator, answered yes.
  static void AnswerFinishQuestions(int i, TimeValue t, bool byKey = false) {
    if (GetStartTime(i) > t + 2000) platform::ScriptMessageBox("", "Varmista", platform::IDYES);
    if (GetFinishTime(i) > 0) platform::ScriptMessageBox("", "Varmista", platform::IDYES);
    if (byKey && !FarFromClassQuestion(i, t - GetStartTime(i)).empty())
      platform::ScriptMessageBox("", "Varmista", platform::IDYES);
    if (CountMissingPoints(i, 'V') > 0) platform::ScriptMessageBox("", "Varmista", platform::IDYES);
  }
  // The question a bib held in another class asks, answered yes (give it all the same).
  static void AnswerBibClash(int bib, int cls) {
    const int bibs[] = {bib}, classes[] = {cls};
    if (bib > 0 && FindBibClash(bibs, classes).holder >= 0)
      platform::ScriptMessageBox("", "Sama numero toisessa sarjassa", platform::IDYES);
  }
  // The same for the registration desks: the bib and class the desk shows.
  static void AnswerDeskBibClash(platform::Hwnd desk) {
    using namespace registration_ids;
    const platform::Hwnd combo = platform::GetDlgItem(desk, kClassCombo);
    const int row = platform::ComboGetCurSel(combo);
    if (row >= 0) AnswerBibClash(platform::GetDlgItemInt(desk, kBibEdit), static_cast<int>(platform::ComboGetItemData(combo, row)));
  }
  // The lowest bib of the class; 0 when it has none.
  static int LowestBib(int cls) {
    int lowest = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls && CompetitorAt(i).bib > 0 && (lowest == 0 || CompetitorAt(i).bib < lowest))
        lowest = CompetitorAt(i).bib;
    return lowest;
  }
  // An individual without a finish, at random, if one is found; else anyone.
  int Unfinished() {
    for (int attempt = 0; attempt < 20; ++attempt)
      if (const int i = Someone(); i >= 0 && GetFinishTime(i) <= 0) return i;
    return Someone();
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::string before_;  // the starting file, described
  int relay_ = 4;
  int aux_ = 3;
};

// Every operation that writes records, as the operator's command or button runs it.
std::vector<Operation> ConvergenceTest::Operations() {
  const int h21 = 1, n20 = 2;
  return {
      {"finish typed", [&] { SetFinishTimeConfirmed(Individual(h21, 100), 3600000 + 152577, false, false); }},
      {"start typed", [&] { SetStartTimeConfirmed(Individual(n20, 201), 3605000, false, false); }},
      {"finish of a relay leg",
       [&] { SetFinishTimeConfirmed(FindCompetitorByClassBibLeg(relay_, 231, 2), 3600000 + 360077, false, false); }},
      {"new competitor", [&] { AddCompetitor(h21, 150, "Uusi Urho", false); }},
      {"late entry to a drawn class", [&] { AddCompetitor(n20, 230, "My\xf6h\xe4inen Maija", false); }},
      {"delete competitor", [&] { DeleteCompetitor(Individual(h21, 102), true); }},
      {"did not finish", [&] { MarkNotFinished(104); }},
      {"did not start", [&] { MarkNonStarter(106); }},
      {"name, club, tags, birth",
       [&] {
         const int i = Individual(h21, 108);
         Competitor& c = CompetitorAt(i);
         FillField(c.name.data(), 32, "Korjattu Kalle");
         FillField(c.club.data(), 36, "Uusi Seura");
         PackTagId(c.tag2.data(), "FF01", 8);
         c.yearOfBirth = 1988;
         c.gender = 'M';
         for (int sub = 0; sub <= 4; ++sub) AnnounceEvent('U', i, sub, 0);
       }},
      {"penalty",
       [&] {
         const int i = Individual(h21, 110);
         CompetitorAt(i).penalty = 6000;
         RecomputeCompetitor(i);
         AnnounceEvent('H', i, 6000, 0);
       }},
      {"split",
       [&] {
         const int i = Individual(n20, 203);
         SetPointNode(true, i, 7.5f, 3600000 + 99977, 'V');
         AnnounceEvent('V', i, 3600000 + 99977, 7.5f);
       }},
      {"split taken back from its time",
       [&] {
         TimeEntry row;
         row.competitor = static_cast<int16_t>(Individual(n20, 201));
         row.time = 3600000 + 3000 + 70011;
         row.SetUse(kUseSplit);
         UndoTimeAssignment(&row);
       }},
      {"relay team registered in its window",
       [&] {
         ClassSelection().currentClass = static_cast<int16_t>(relay_);
         platform::ScriptDialog("VIESTIT", [](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, kTeamClub), "Lahden Hiihtoseura");
           platform::UserSetText(platform::GetDlgItem(d, kTeamName), "Lahti");
           platform::UserClick(platform::GetDlgItem(d, kTeamRegister));
           platform::UserClick(platform::GetDlgItem(d, kTeamDone));
         });
         OpenRelayTeams(main_);
       }},
      {"relay team registered, the window closed with Esc",
       [&] {
         ClassSelection().currentClass = static_cast<int16_t>(relay_);
         platform::ScriptDialog("VIESTIT", [](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, kTeamName), "Lahti");
           platform::UserClick(platform::GetDlgItem(d, kTeamRegister));
           platform::SendDialogMessage(d, platform::WM_COMMAND, platform::MakeWParam(platform::IDCANCEL, 0), 0);  // Esc
         });
         OpenRelayTeams(main_);
       }},
      {"start shift",
       [&] {
         std::vector<uint8_t> classes(static_cast<size_t>(Event().MaxClasses()), 0);
         classes[n20] = 1;
         ShiftStartTimes(classes, 6000);
       }},
      {"XML push of changed competitors",
       [&] {
         const int i = Individual(h21, 100);
         FillField(CompetitorAt(i).name.data(), 32, "Vaihdettu Ville");
         SetFinishTime(i, 3600000 + 150777, false);
         RecomputeCompetitor(i);
         // Marked changed before the push, as a sweep without workstations leaves it.
         ChangeMarksForTests::Competitor(i);
         XmlFields().fields.reset();
         AddXmlFieldCodes("99,103,104,105,109", &XmlFields().fields);
         SendChangedCompetitorsXml(0);
       }},
      {"delete class", [&] { DeleteClass(n20, false, true, [](int c) { AnnounceEvent('D', c, -1, 0); }); }},
      {"empty class",
       [&] {
         platform::ScriptMessageBox("6 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", platform::IDYES);
         DeleteClassCompetitors(n20);
       }},
      {"class merged in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd dialog) {
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(n20), 0));
           ChooseClass("H21");
           platform::ScriptMessageBox("Sarja N20    poistetaan", "Sarja poistetaan", platform::IDYES);
           platform::UserClick(platform::GetDlgItem(dialog, kClassMerge));
         });
       }},
      {"new class in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd dialog) {
           platform::ScriptDialog("SARJA", [](platform::Hwnd sheet) {
             EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, 0));
             const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
             platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kCode), "D40");
             platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kClassName), "Naiset 40");
             EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
           });
           platform::UserClick(platform::GetDlgItem(dialog, kClassNew));
         });
       }},
      {"empty classes moved last in the class window",
       [&] { ClassWindow([&](platform::Hwnd dialog) { platform::UserClick(platform::GetDlgItem(dialog, kClassEmptiesLast)); }); }},
      {"empty classes moved last, the code not among the chosen XML fields",
       [&] {
         XmlFields().fields.reset(kFieldClassCode);
         ClassWindow([&](platform::Hwnd dialog) { platform::UserClick(platform::GetDlgItem(dialog, kClassEmptiesLast)); });
       }},
      {"class copied to an auxiliary class in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd) {
           ChooseClass("APU");
           platform::ScriptPopupMenu(kClassMenuAuxCopy);
           platform::UserRightClickRow(ClassListView().window, Row(n20), 0);
         });
       }},
      {"first start copied to the marked classes in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd) {
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(n20), 0));
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(h21), 0, platform::MOD_CONTROL));
           int column = -1;
           for (size_t n = 0; n < ClassListView().columns.size(); ++n)
             if (ClassListView().columns[n].code == 'H') column = static_cast<int>(n);
           ASSERT_GE(column, 0);
           platform::ScriptPopupMenu(kClassMenuCopyColumn);
           platform::UserRightClickRow(ClassListView().window, Row(n20), column);
         });
       }},
      {"marked class moved to a new place in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd) {
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(h21), 0));
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(relay_), 0, platform::MOD_CONTROL));
           platform::ScriptPopupMenu(kClassMenuMoveMarked);
           platform::UserRightClickRow(ClassListView().window, Row(h21), 0);
         });
         EXPECT_EQ(Code(2), "V3") << "the relay class moved after H21";
       }},
      {"class moved to the first place on its sheet",
       [&] {
         ClassWindow([&](platform::Hwnd dialog) {
           ASSERT_TRUE(platform::UserClickRow(ClassListView().window, Row(relay_), 0));
           platform::ScriptDialog("SARJA", [](platform::Hwnd sheet) {
             EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, 0));
             const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
             platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kOrderNumber), "1");
             platform::UserClick(platform::GetDlgItem(page, sheet_ids::kMoveClass));
             EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
           });
           platform::UserClick(platform::GetDlgItem(dialog, kClassInfo));
         });
         EXPECT_EQ(Code(1), "V3");
       }},
      {"relay class added in the class window",
       [&] {
         ClassWindow([&](platform::Hwnd dialog) {
           platform::ScriptDialog("SARJA", [](platform::Hwnd sheet) {
             EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
           });
           platform::UserClick(platform::GetDlgItem(dialog, kClassNewRelay));
         });
       }},
      {"comment of a competitor rewritten",
       [&] { WriteComment(Individual(h21, 100), "Kaatui l\xe4hd\xf6ss\xe4"); }},
      {"comment of a class written",
       [&] { WriteComment(-n20, "Latu muuttui\r\nToinen rivi"); }},
      {"comment of a competitor cleared", [&] { WriteComment(Individual(h21, 100), ""); }},
      {"tag clear", [&] { ClearClassTags(h21); }},
      {"pursuit renumbering",
       [&] {
         ListSummary().lastListedClass = static_cast<uint16_t>(h21);
         PursuitState().Reset();
         platform::ScriptDialog("TAKAAAJO", [](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, pursuit_ids::kFirstStart), "14.00.00");
           platform::UserSetText(platform::GetDlgItem(d, pursuit_ids::kFirstBib), "1");
           platform::UserClick(platform::GetDlgItem(d, pursuit_ids::kPursuit));
           platform::UserClick(platform::GetDlgItem(d, pursuit_ids::kDone));
         });
         OpenPursuitDialog(main_);
       }},
      {"class copied in the pursuit window",
       [&] {
         ListSummary().lastListedClass = static_cast<uint16_t>(h21);
         PursuitState().Reset();
         platform::ScriptDialog("TAKAAAJO", [](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, pursuit_ids::kCopyCode), "H21T");
           platform::UserClick(platform::GetDlgItem(d, pursuit_ids::kCopyClass));
           platform::UserClick(platform::GetDlgItem(d, pursuit_ids::kDone));
         });
         OpenPursuitDialog(main_);
       }},
      {"spreadsheet import moving a competitor and adding a class",
       [&] {
         const std::string path = Path("ilmot.csv");
         FILE* f = fopen(path.c_str(), "wb");
         fputs("N20;100;Hiihtaja 0;Seura 0\r\nH35;300;Uusi Urho;Uusi Seura\r\n", f);
         fclose(f);
         TransferColumnsData& t = TransferColumns();
         const int codes[] = {'b', 'a', 'c', 'f'};
         for (size_t k = 0; k < 4; ++k) {
           t.codes[k] = codes[k];
           t.kinds[k] = ' ';
         }
         t.delimiter = ';';
         t.addMissingClass = 1;
         t.key = 'a';
         t.addIfNotFound = 1;
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         ImportCsvFile(main_, path, -1);
       }},
      // Commands whose records reach B in an order of their own (the sweep's): B works
      // the results out from them as A did.
      {"a finish and then a start in one command",
       [&] {
         const int i = Individual(h21, 102);
         SetFinishTime(i, 3600000 + 2 * 3000 + 160011, false);
         SetStartTime(i, 3600000 + 2 * 3000 + 1000, false, false);
         RecomputeCompetitor(i);
       }},
      {"a start moved under a finish that stays",
       [&] {
         const int i = Individual(h21, 104);
         SetStartTime(i, 3600000 + 4 * 3000 - 2000, false, false);
         RecomputeCompetitor(i);
       }},
      {"a relay team's legs finished in one command, the last leg first",
       [&] {
         for (int leg : {3, 1, 2})
           SetFinishTimeConfirmed(FindCompetitorByClassBibLeg(relay_, 231, leg), 3600000 + leg * 180077, false, false);
       }},
      {"a new competitor with a finish in a drawn class",
       [&] {
         const int i = AddCompetitor(n20, 231, "Tuore Tuula", false);
         SetFinishTime(i, CompetitorAt(i).startTime + 170033, false);
         RecomputeCompetitor(i);
       }},
      {"a class's first start changed under its finishes",
       [&] {
         ClassAt(n20).firstStart = 3600000 + 60000;
         for (int i = 0; i < Event().CompetitorCount(); ++i) {
           Competitor& c = CompetitorAt(i);
           if (c.classIndex != n20) continue;
           SetStartTime(i, c.startTime + 60000, false, false);
           RecomputeCompetitor(i);
         }
       }},
      {"a finish at a thousandth and its start in one command",
       [&] {
         const int i = Individual(h21, 108);
         SetFinishTime(i, 36000000 + 8 * 30000 + 1507771, true);
         SetStartTime(i, 3600000 + 8 * 3000 + 100, false, false);
         RecomputeCompetitor(i);
       }},
      // Operations that write records without announcing them: the sweep finds them.
      {"club, name and licence corrected from the licence register",
       [&] {
         Competitor& c = CompetitorAt(Individual(h21, 104));
         FillField(c.club.data(), 36, "Rekisterin Seura");
         FillField(c.name.data(), 32, "Rekisterin Nimi");
         std::memcpy(c.licence.data(), "  123456", 8);
       }},
      {"auxiliary-class membership removed",
       [&] {
         RemoveAuxClassMember(aux_, Individual(h21, 100));
       }},
      {"auxiliary-class membership added without its record",
       [&] { AddAuxClassMember(aux_, Individual(n20, 203)); }},
      {"name trimmed at the registration desk",
       [&] {
         const int i = Individual(n20, 205);
         Competitor& c = CompetitorAt(i);
         FillField(c.name.data(), 32, "hiihtaja   keskimmäinen   viides");
         const int length = TrimMiddleNames(c.name.data(), 32);
         CapitalizeName(c.name.data(), length);
       }},
      {"split times sorted on the split page",
       [&] {
         const int i = Individual(h21, 104);
         SetPointNode(true, i, 2.5f, 3600000 + 4 * 3000 + 90011, 'V');
         SortCompetitorSplitTimes(i);
       }},
      {"laps sorted on the lap page",
       [&] {
         const int i = Individual(n20, 201);
         SetPointNode(true, i, -1.0f, 3600000 + 3000 + 50000, 'C');
         SetPointNode(true, i, -2.0f, 3600000 + 3000 + 30000, 'C');
         RenumberLaps(i);
       }},
      {"bibs of two competitors swapped through a free bib",
       [&] {
         Competitor& a = CompetitorAt(Individual(h21, 100));
         Competitor& b = CompetitorAt(Individual(h21, 102));
         a.bib = 102;
         b.bib = 100;
       }},
      {"competitor moved to another class without its record",
       [&] {
         const int i = Individual(h21, 106);
         CompetitorAt(i).classIndex = static_cast<int16_t>(n20);
         CompetitorAt(i).bib = 299;
         RecountClass(h21);
         RecountClass(n20);
       }},
      {"competitor deleted without its record", [&] { DeleteCompetitor(Individual(n20, 207), true); }},
      // Points of more decimals than the lists show (ranking points), then a whole record
      // for another field: the whole record gives the points as the lists do.
      {"points of three decimals and more, then another field of the whole record",
       [&] {
         const int i = Individual(h21, 100);
         CompetitorAt(i).points = 161.597f;
         CompetitorAt(i).racePoints = 12.3456f;
         FindChanges();
         CompetitorAt(i).teamWord = static_cast<uint16_t>(CompetitorAt(i).teamWord ^ 8);
       }},
      {"new competitor with points of more decimals",
       [&] {
         const int i = AddCompetitor(h21, 150, "Uusi Pisteilla", false);
         CompetitorAt(i).points = 176.4437f;
         RecountClass(h21);
       }},
      {"spreadsheet import of new competitors with their years of birth in a new class",
       [&] {
         const std::string path = Path("syntyneet.csv");
         FILE* f = fopen(path.c_str(), "wb");
         fputs("H35;403;Uusi Urho;Uusi Seura;1990\r\nH35;404;Toinen Uusi;Uusi Seura;1985\r\n", f);
         fclose(f);
         TransferColumnsData& t = TransferColumns();
         const int codes[] = {'b', 'a', 'c', 'f', 14};
         for (size_t k = 0; k < 5; ++k) {
           t.codes[k] = codes[k];
           t.kinds[k] = ' ';
         }
         t.delimiter = ';';
         t.addMissingClass = 1;
         t.key = 'a';
         t.addIfNotFound = 1;
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         ImportCsvFile(main_, path, -1);
       }},
  };
}

TEST_F(ConvergenceTest, AfterEachOperationAtABSavedCompetitionEqualsAs) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    std::string a, b;
    RunAtA(op.run, &a, &b);
    EXPECT_NE(a, before_) << "the operation changed nothing at A";
    EXPECT_EQ(a, b) << FirstDifference(a, b);
    EXPECT_TRUE(platform::UnusedScripts().empty()) << "a dialog or box of the operation did not come";
  }
}

// The draw also clears the splits of the earlier race. No record of the wire removes a
// split, so B keeps them: that stays open until the network's formats carry it. All
// else (bibs, starts, the class's first start, parallel starts and drawn flag) agrees.
TEST_F(ConvergenceTest, ADrawInItsDialogReachesB) {
  std::string a, b;
  RunAtA([&] { DrawN20(); }, &a, &b);
  EXPECT_NE(a, before_) << "the draw changed nothing at A";
  // The draw clears the splits it found: B must lose them too.
  const std::regex split("\\|[A-Za-z] -?[0-9.]+ [0-9]+");
  EXPECT_TRUE(std::regex_search(before_, split)) << "the fixture has no split for the draw to clear";
  EXPECT_EQ(a, b) << FirstDifference(a, b);
}

// Merged, one of the merged competitors renamed here, the same file merged again: the
// file's record under the renamed one's class and bib is not appended a second time, so B
// (which knows records by class, bib and leg) keeps one record there as A does.
TEST_F(ConvergenceTest, AFileMergedAgainAfterARenameHereReachesB) {
  std::string a, b;
  RunAtA(
      [&] {
        const auto merge = [&] {
          platform::ScriptFileDialog(Path("toinen.dat"));
          platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
          Menu(40274);
          FindChanges();
        };
        merge();
        int merged = -1;
        for (int i = 0; i < Event().CompetitorCount(); ++i)
          if (std::string(CompetitorAt(i).name.data(), 17) == "Toisesta Kisasta ") merged = i;
        ASSERT_GE(merged, 0) << "the merge added nobody";
        OnCompetitorSheet(merged, [&](platform::Hwnd s) { Type(Page(s, 0), sheet_ids::kName, "Nimi Vaihdettu"); });
        FindChanges();
        const int count = Event().CompetitorCount();
        merge();
        // The name renamed here is new to this competition again: it is added under a bib
        // of its own, never under the one the renamed record wears.
        EXPECT_EQ(Event().CompetitorCount(), count + 1);
        EXPECT_EQ(TrimmedField(CompetitorAt(merged).name.data(), 32), "Nimi Vaihdettu");
      },
      &a, &b);
  EXPECT_NE(a, before_);
  EXPECT_EQ(a, b) << FirstDifference(a, b);
  EXPECT_TRUE(platform::UnusedScripts().empty()) << "a dialog or box of the operation did not come";
}

// Every competitor's record as saved, byte for byte in hex, by its class code, bib and leg; the
// placing, the team number and the handle of the split list, which each workstation
// works out or hands out for itself, blanked (the splits are compared in Describe).
std::string RecordBytes() {
  std::vector<std::string> rows;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // As saved, so that a difference is named by the record's own field.
    uint8_t bytes[kCompetitorSize];
    testing::ComparableCompetitorBytes(i, bytes);
    char key[32];
    snprintf(key, sizeof key, "%s|%05d|%d|", Code(c.classIndex).c_str(), c.bib, c.leg);
    rows.push_back(key + testing::HexOf(bytes, sizeof bytes));
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// Every class record as saved, byte for byte in hex, by its code (the competition
// header, record 0, as "#"), each with its point list (splits, shootings, laps, lap
// limits, a split point's reader). The latest start and the count of athletes, which each workstation works out
// for itself from its competitors, are blanked; the moose best travels with the class.
std::string ClassBytes() {
  std::vector<std::string> rows;
  for (int k = 0; k <= Event().ClassCount(); ++k) {
    uint8_t bytes[kClassRecordSize];
    ClassRecord c = ClassAt(k);
    c.latestStart = 0;
    c.athletes = 0;
    EncodeClassRecord(c, bytes);
    std::string row = (k == 0 ? std::string("#") : Code(k)) + "|";
    for (uint8_t byte : bytes) {
      char hex[3];
      snprintf(hex, sizeof hex, "%02x", byte);
      row += hex;
    }
    for (NodeHandle h = ClassAt(k).pointList; h != kNoNode; h = Event().pointNodes[h].next) {
      const PointNode& n = Event().pointNodes[h];
      char node[64];
      snprintf(node, sizeof node, "|%c %.3f %u", n.kind, static_cast<double>(n.key), n.value);
      row += node;
      // A split point's reader travels with it.
      if (n.kind == 'A' || n.kind == 'V') {
        snprintf(node, sizeof node, " %u/%u", n.channel, n.reader);
        row += node;
      }
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

// For the failure message: the fields by name in which rows of the same key differ;
// `keys` is the number of '|'-separated fields before the record's hex bytes.
std::string FieldDifferences(const std::string& a, const std::string& b, const RecordLayout& layout, int keys) {
  const auto rows = [keys](const std::string& text) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = text.substr(at, end - at);
      size_t split = 0;
      for (int k = 0; k < keys; ++k) split = line.find('|', split) + 1;
      out[line.substr(0, split)] = line.substr(split, line.find('|', split) - split);
    }
    return out;
  };
  const std::map<std::string, std::string> ra = rows(a), rb = rows(b);
  std::string out;
  for (const auto& [key, hexA] : ra) {
    const auto other = rb.find(key);
    if (other == rb.end()) {
      out += key + " only at A\n";
      continue;
    }
    for (const CodecField& f : layout.fields) {
      const std::string fa = hexA.substr(2u * f.fileOffset, 2u * f.width), fb = other->second.substr(2u * f.fileOffset, 2u * f.width);
      if (fa != fb) out += key + " " + f.name + ": A " + fa + " B " + fb + "\n";
    }
  }
  for (const auto& [key, hexB] : rb)
    if (!ra.count(key)) out += key + " only at B\n";
  return out;
}

// The main menu's command ids, every level.
void MenuIds(const std::vector<platform::MenuTemplateItem>& items, std::set<int>* ids) {
  for (const platform::MenuTemplateItem& item : items) {
    if (item.id) ids->insert(item.id);
    MenuIds(item.children, ids);
  }
}

// A seeded run draws from the commands of the main menu that change data and from the
// times devices give, with A and B killed and started again at random points. A
// restarted from its interim save goes on sending on its connection; B killed loses
// all it had not saved and comes back with its journal, and the blocks whose answers
// it had not sent come again and are applied once. At the end B's saved records and
// comments file equal A's.
// The commands a seeded run draws from, each as the operator gives it: the main menu's
// command (0: a device's time), what it is, and the operator's steps.
std::vector<ConvergenceTest::Command> ConvergenceTest::Commands() {
  static constexpr int h21 = 1, n20 = 2;
  return {
      {0, "finish from a device",
       [&] {
         if (const int i = Someone(); i >= 0)
           SetFinishTimeConfirmed(i, CompetitorAt(i).startTime + 100000 + Draw(90000), false, false);
       }},
      {0, "start from a device",
       [&] {
         if (const int i = Someone(); i >= 0) SetStartTimeConfirmed(i, 3600000 + Draw(60000) * 10, false, false);
       }},
      {0, "split from a device",
       [&] {
         if (const int i = Someone(); i >= 0)
           SetPointNode(true, i, 2.5f * static_cast<float>(1 + Draw(3)), static_cast<uint32_t>(3600000 + 50000 + Draw(40000)), 'V');
       }},
      {0, "split taken back",
       [&] {
         // Someone's split passing, wherever it lies.
         if (const int i = WithSplit(); i >= 0)
           for (NodeHandle h = CompetitorAt(i).pointList; h != kNoNode; h = Event().pointNodes[h].next)
             if (Event().pointNodes[h].kind == 'V') {
               RemovePointNodes(true, i, Event().pointNodes[h].key, 'V');
               break;
             }
       }},
      {1035, "new competitor registered", [&] { AddCompetitor(h21, 300 + step_, "Lis\xe4tty " + std::to_string(step_), false); }},
      {1035, "competitor deleted",
       [&] {
         if (const int i = Someone(); i >= 0) DeleteCompetitor(i, true);
       }},
      {1035, "name corrected",
       [&] {
         if (const int i = Someone(); i >= 0) FillField(CompetitorAt(i).name.data(), 32, "Nimi " + std::to_string(step_));
       }},
      {40044, "penalty entered",
       [&] {
         if (const int i = Someone(); i >= 0) {
           CompetitorAt(i).penalty = Draw(10000);
           RecomputeCompetitor(i);
         }
       }},
      {1035, "did not finish, ticked or cleared on the result page",
       [&] {
         if (const int i = Someone(); i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) { Click(Page(s, 1), sheet_ids::kDnf); });
       }},
      {40088, "comment of a competitor",
       [&] {
         if (const int i = Someone(); i >= 0) WriteComment(i, "Huomio " + std::to_string(step_));
       }},
      {40088, "comment of a class", [&] { WriteComment(-n20, "Latu " + std::to_string(step_) + "\r\nToinen rivi"); }},
      {1050, "empty classes moved last",
       [&] { ClassWindow([&](platform::Hwnd dialog) { platform::UserClick(platform::GetDlgItem(dialog, kClassEmptiesLast)); }); }},
      {40056, "start shift",
       [&] {
         std::vector<uint8_t> classes(static_cast<size_t>(Event().MaxClasses()), 0);
         classes[static_cast<size_t>(n20)] = 1;
         ShiftStartTimes(classes, 100 * (1 + Draw(60)));
       }},
      {1088, "relay team registered in its window",
       [&] {
         ClassSelection().currentClass = static_cast<int16_t>(relay_);
         RelayTeams().Reset();
         platform::ScriptDialog("VIESTIT", [&](platform::Hwnd d) {
           platform::UserSetText(platform::GetDlgItem(d, kTeamClub), "Seura " + std::to_string(step_));
           platform::UserSetText(platform::GetDlgItem(d, kTeamName), "Joukkue " + std::to_string(step_));
           // A team number of its own: the individual classes' bibs never reach it.
           platform::UserSetText(platform::GetDlgItem(d, kTeamNumber), std::to_string(5000 + step_));
           platform::UserClick(platform::GetDlgItem(d, kTeamRegister));
           platform::UserClick(platform::GetDlgItem(d, kTeamDone));
         });
         OpenRelayTeams(main_);
       }},
      {1050, "new class in the class window",
       [&] {
         if (Event().ClassCount() >= Event().MaxClasses() - 2) return;
         const std::string code = "K" + std::to_string(step_);
         ClassWindow([&](platform::Hwnd dialog) {
           platform::ScriptDialog("SARJA", [code](platform::Hwnd sheet) {
             EXPECT_TRUE(platform::PropSheetSetCurSel(sheet, 0));
             const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
             platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kCode), code);
             platform::UserSetText(platform::GetDlgItem(page, sheet_ids::kClassName), "Sarja " + code);
             EXPECT_TRUE(platform::PropSheetPressButton(sheet, platform::PSBTN_OK));
           });
           platform::UserClick(platform::GetDlgItem(dialog, kClassNew));
         });
       }},
      {1093, "class drawn again in the draw window", [&] { DrawN20(); }},
      {1081, "spreadsheet import",
       [&] {
         const std::string path = Path("lisaa.csv");
         FILE* f = fopen(path.c_str(), "wb");
         fprintf(f, "H21;%d;Tuotu %d;Tuontiseura\r\nN20;%d;Tuotu Nainen %d;Tuontiseura\r\n", 500 + step_, step_,
                 600 + step_, step_);
         fclose(f);
         TransferColumnsData& t = TransferColumns();
         const int codes[] = {'b', 'a', 'c', 'f'};
         for (size_t k = 0; k < 4; ++k) {
           t.codes[k] = codes[k];
           t.kinds[k] = ' ';
         }
         t.delimiter = ';';
         t.addMissingClass = 1;
         t.key = 'a';
         t.addIfNotFound = 1;
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         ImportCsvFile(main_, path, -1);
       }},
      // Every page of the competitor sheet, one edit each, closed with OK.
      {1035, "competitor sheet, identity page: name and club",
       [&] {
         if (const int i = Someone(); i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 0);
             Type(page, sheet_ids::kName, "Sivun Nimi " + std::to_string(step_));
             Type(page, sheet_ids::kClub, "Sivun Seura");
           });
       }},
      {1035, "competitor sheet, result page: disqualified ticked",
       [&] {
         if (const int i = Someone(); i >= 0) OnCompetitorSheet(i, [&](platform::Hwnd s) { Click(Page(s, 1), sheet_ids::kDsq); });
       }},
      {1035, "competitor sheet, split page: a split time changed",
       [&] {
         // The page lists the class's split points: someone of a class that has one.
         auto splitRows = [](int k) {
           for (NodeHandle h = ClassAt(CompetitorAt(k).classIndex).pointList; h != kNoNode; h = Event().pointNodes[h].next)
             if (Event().pointNodes[h].kind == 'V') return true;
           return false;
         };
         int i = WithSplit();
         for (int attempt = 0; attempt < 40 && (i < 0 || !splitRows(i)); ++attempt) i = Someone();
         if (i >= 0 && !splitRows(i)) i = -1;
         if (i < 0 && (i = Someone()) >= 0)  // none has a split point: a device gives a passing instead
           SetPointNode(true, i, 5.0f, static_cast<uint32_t>(3600000 + 50000 + Draw(40000)), 'V');
         if (i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 2);
             const platform::Hwnd list = platform::GetDlgItem(page, sheet_ids::kPointList);
             if (platform::ListBoxGetCount(list) == 0) return;
             // A split row (not a shooting's) of a passing, else any split row.
             int row = -1;
             for (bool timed : {true, false})
               for (int k = 0; row < 0 && k < platform::ListBoxGetCount(list); ++k)
                 if (platform::ListBoxGetItemData(list, k) != 'B' &&
                     (!timed || platform::ListBoxGetText(list, k).find('\t') != std::string::npos))
                   row = k;
             if (row < 0) return;
             EXPECT_TRUE(platform::UserSelectItem(list, row));
             Type(page, sheet_ids::kSplitPassing, "10.2" + std::to_string(Draw(10)) + "." + std::to_string(10 + Draw(50)) + ",00");
             Click(page, sheet_ids::kSplitChange);
           });
       }},
      {1035, "competitor sheet, lap page: a lap added (the class's lap limits set first on its sheet)",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         OnClassSheet(CompetitorAt(i).classIndex, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 4);
           Type(page, sheet_ids::kLapCount, "3");
           Type(page, sheet_ids::kLapLower, "60");
           Type(page, sheet_ids::kLapUpper, "3.20");
         });
         OnCompetitorSheet(i, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 3);
             Type(page, sheet_ids::kLapNumber, "1");
             Type(page, sheet_ids::kLapPassing, "10.0" + std::to_string(1 + Draw(9)) + ".00,00");
             Click(page, sheet_ids::kLapAdd);
           });
       }},
      {1035, "competitor sheet, control page: a punch added",
       [&] {
         if (const int i = Someone(); i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 4);
             Type(page, sheet_ids::kPunchControl, std::to_string(31 + Draw(5)));
             Type(page, sheet_ids::kPunchTime, "10.1" + std::to_string(Draw(10)) + ".00,00");
             Click(page, sheet_ids::kPunchAdd);
           });
       }},
      {1035, "competitor sheet, extras page: auxiliary class ticked",
       [&] {
         if (const int i = Someone(); i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 5);
             // The page has a box for each auxiliary class it can show; the first of them.
             for (int k = 1; k <= Event().ClassCount(); ++k)
               if (platform::GetDlgItem(page, sheet_ids::kExtraAuxBoxes + k)) {
                 Click(page, sheet_ids::kExtraAuxBoxes + k);
                 return;
               }
             ADD_FAILURE() << "no auxiliary class on the extras page";
           });
       }},
      // Every page of the class sheet, one edit each, closed with OK.
      {1050, "class sheet, name page: name",
       [&] { OnClassSheet(n20, [&](platform::Hwnd s) { Type(Page(s, 0), sheet_ids::kClassName, "Sarja " + std::to_string(step_)); }); }},
      {1050, "class sheet, start-time page: interval",
       [&] {
         // An interval other than the one the class has.
         int interval = 15 + Draw(60);
         if (interval == ClassAt(n20).interval) interval = interval == 74 ? 15 : interval + 1;
         OnClassSheet(n20, [&](platform::Hwnd s) { Type(Page(s, 1), sheet_ids::kInterval, std::to_string(interval)); });
       }},
      {1050, "class sheet, fee page: fee",
       [&] { OnClassSheet(h21, [&](platform::Hwnd s) { Type(Page(s, 2), sheet_ids::kFee, std::to_string(5 + Draw(20)) + ",5"); }); }},
      {1050, "class sheet, relay page: one bib for the whole team",
       [&] {
         // The relay class wherever the class moves have put it.
         if (const int k = ClassOf("V3"); k > 0)
           OnClassSheet(k, [&](platform::Hwnd s) { Click(Page(s, 3), sheet_ids::kSameBib); });
       }},
      {1050, "class sheet, split page: a split point added",
       [&] {
         OnClassSheet(h21, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 4);
           Type(page, sheet_ids::kSplitDistance, std::to_string(1 + Draw(9)) + ",5");
           Type(page, sheet_ids::kFastest, "300");
           Type(page, sheet_ids::kSlowest, "900");
           Click(page, sheet_ids::kNewSplit);
         });
       }},
      {1050, "class sheet, shooting page: a shooting added",
       [&] {
         OnClassSheet(n20, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 5);
           Type(page, sheet_ids::kShootDistance, std::to_string(1 + Draw(9)));
           Type(page, sheet_ids::kPenaltyPerMiss, "30");
           Click(page, sheet_ids::kAddShooting);
         });
       }},
      {1050, "class sheet, moose page: double estimates",
       [&] { OnClassSheet(h21, [&](platform::Hwnd s) { Click(Page(s, 6), sheet_ids::kMooseDoubleRadio); }); }},
      {1050, "class sheet, course page: a course chosen",
       [&] {
         platform::ProfileWriteString("RADAT", "A-rata", "31;32;33", IniPath());
         platform::ProfileWriteString("RADAT", "B-rata", "41;42", IniPath());
         OnClassSheet(n20, [&](platform::Hwnd s) {
           const platform::Hwnd page = Page(s, 7);
           platform::UserSelectItem(platform::GetDlgItem(page, sheet_ids::kCourseCombo), Draw(2));
           Click(page, sheet_ids::kChangeCourse);
         });
       }},
      // Commands of the menu through the command table.
      {1114, "pursuit renumbering in the pursuit window",
       [&] {
         ListSummary().lastListedClass = static_cast<uint16_t>(h21);
         PursuitState().Reset();
         platform::ScriptDialog("TAKAAAJO", [&](platform::Hwnd d) {
           Type(d, pursuit_ids::kFirstStart, "14.0" + std::to_string(Draw(10)) + ".00");
           Type(d, pursuit_ids::kFirstBib, std::to_string(1 + Draw(50)));
           Click(d, pursuit_ids::kPursuit);
           Click(d, pursuit_ids::kDone);
         });
         Menu(1114);
       }},
      {40082, "mass start set in its window",
       [&] {
         platform::ScriptDialog("YHTEISLAHTO", [&](platform::Hwnd d) {
           Click(d, kClassBoxBase + n20);
           Type(d, start_dialog_ids::kStartTime, "11.0" + std::to_string(Draw(10)) + ".00");
           Click(d, start_dialog_ids::kAccept);
           Click(d, start_dialog_ids::kDone);
         });
         Menu(40082);
       }},
      {1295, "empty classes moved last from the menu (an empty class moved first on its sheet before)",
       [&] {
         int empty = -1;
         for (int k = 1; k <= Event().ClassCount(); ++k)
           if (Code(k) == "APU") empty = k;
         if (empty > 0)
           OnClassSheet(empty, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 0);
             Type(page, sheet_ids::kOrderNumber, "1");
             Click(page, sheet_ids::kMoveClass);
           });
         Menu(1295);
       }},
      {40139, "capitals taken out of the names (one typed in capitals first on the sheet)",
       [&] {
         if (const int i = Someone(); i >= 0)
           OnCompetitorSheet(i, [&](platform::Hwnd s) { Type(Page(s, 0), sheet_ids::kName, "ISOT KIRJAIMET"); });
         platform::ScriptMessageBox("", "Varmistus", platform::IDYES);
         Menu(40139);
       }},
      {1096, "names converted to the DOS character set",
       [&] {
         platform::ScriptMessageBox("", "Varmistus", platform::IDYES);
         Menu(1096);
       }},
      {1098, "names converted to the Windows character set",
       [&] {
         platform::ScriptMessageBox("", "Varmistus", platform::IDYES);
         Menu(1098);
       }},
      {40259, "tags of one class cleared",
       [&] {
         ChooseClass(Draw(2) ? "H21" : "N20");
         Menu(40259);
       }},
#include "network/tests/convergence_room_draws.inc"
#include "network/tests/convergence_disc_draws.inc"
#include "network/tests/convergence_starts_draws.inc"
#include "network/tests/convergence_formats_draws.inc"
#include "network/tests/convergence_rename_draws.inc"
      {1076, "default start times computed and set",
       [&] {
         platform::ScriptDialog("OLETUS_AJAT", [&](platform::Hwnd d) {
           using namespace default_times_ids;
           Type(d, kFirstBib, std::to_string(1 + Draw(50)));
           Type(d, kFirstStart, "10.0" + std::to_string(Draw(10)) + ".00,00");
           Type(d, kInterval, "30");
           Click(d, kCompute);
           Click(d, kDone);
         });
         Menu(1076);
       }},
      {40022, "competitor added at the mass registration desk",
       [&] {
         ClassSelection().currentClass = static_cast<int16_t>(h21);
         platform::ScriptDialog("MASSAILMO", [&](platform::Hwnd d) {
           Type(d, kMassName, "Massa Matti " + std::to_string(step_));
           Type(d, kMassClub, "Massaseura");
           AnswerBibClash(platform::GetDlgItemInt(d, kMassBib), h21);
           Click(d, kMassAdd);
           Click(d, kMassDone);
         });
         Menu(40022);
       }},
      {40021, "auxiliary membership ticked in the auxiliary class window",
       [&] {
         ClassSelection().currentClass = static_cast<int16_t>(h21);
         platform::ScriptDialog("SARJAEXTRA", [&](platform::Hwnd d) {
           using namespace registration_ids;
           EXPECT_TRUE(platform::UserSelectItem(platform::GetDlgItem(d, kAuxClassList), 0));
           Click(d, kAuxBoxes + ClassOf("APU2"));
           Click(d, kAuxApply);
           Click(d, kAuxDone);
         });
         Menu(40021);
       }},
      {40038, "relay leg's times and the team's name saved in the relay team data window",
       [&] {
         // The relay class wherever the class moves have put it. Commands before may have
         // left a team of it without a leg (a class of its legs deleted or moved): the
         // window tells of the first team's faults as it opens on it, and the edit goes
         // to a team that is whole.
         const int relay = ClassOf("V3");
         ASSERT_GT(relay, 0);
         ClassSelection().currentClass = static_cast<int16_t>(relay);
         std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
         const int listed = CollectClassOrder(relay, order, kPlaceNone, kOrderBib);
         std::vector<int> whole;
         for (int row = 0; row < listed; ++row) {
           std::vector<int16_t> members(static_cast<size_t>(std::max(GetMaxLegCount(), 1)) + 2, -1);
           std::vector<OperatorMessage> told;
           const int team = CheckRelayTeam(order[static_cast<size_t>(row)], members, ClassAt(relay).legs,
                                           [&told](const OperatorMessage& m) { told.push_back(m); });
           if (team >= 1 && told.empty()) whole.push_back(row);
           if (row == 0) {
             for (const OperatorMessage& m : told) platform::ScriptMessageBox("", m.caption, platform::IDOK);
             if (team < 1) platform::ScriptMessageBox("", "Virhe", platform::IDOK);
           }
         }
         ASSERT_FALSE(whole.empty()) << "no team of the relay class is whole";
         platform::ScriptDialog("JOUKKUETIEDOT", [&](platform::Hwnd d) {
           const platform::Hwnd teams = platform::GetDlgItem(d, kDataClassList);
           ASSERT_EQ(platform::ListBoxGetCount(teams), listed);
           EXPECT_TRUE(platform::UserSelectItem(teams, whole[static_cast<size_t>(Draw(static_cast<int>(whole.size())))]));
           Type(d, kDataLegStart, "10.00.00,00");
           Type(d, kDataLegFinish, "10.3" + std::to_string(Draw(10)) + "." + std::to_string(10 + Draw(50)) + ",00");
           Click(d, kDataSaveLeg);
           Type(d, kDataTeamName, "Joukkue " + std::to_string(step_));
           Click(d, kDataSaveTeam);
           Click(d, kDataDone);
         });
         Menu(40038);
       }},
      {40006, "licence numbers found by name from the licence database in the check window",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         // The register knows the competitor by its name, with a number and a club of its own.
         CompetitorAt(i).licence.fill(' ');
         licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                                {{1000 + step_, "\"M21\"", 1960 + Draw(20), "\"" + Text(CompetitorAt(i).name) + "\"",
                                  "\"Rekisteriseura\"", ""}});
         LicenceDb().Reset();
         platform::ScriptDialog("TARKISTUS", [&](platform::Hwnd d) {
           Click(d, kCheckAll);  // only those without a number
           Click(d, kCheckCompareNames);
           Click(d, kCheckDone);
         });
         Menu(40006);
       }},
      {40061, "competitors of a class moved to the classes their ages in the licence register give",
       [&] {
         // A competitor of H21 whose bib N20 does not have; the register has her as a woman
         // of twenty, whom the age check moves to N20.
         const int n20 = ClassOf("N20"), h21 = ClassOf("H21");
         std::vector<int> movable;
         for (int k = 0; k < Event().CompetitorCount(); ++k)
           if (CompetitorAt(k).classIndex == h21 && CompetitorAt(k).leg == 0 &&
               FindCompetitorByClassBib(n20, CompetitorAt(k).bib) < 0)
             movable.push_back(k);
         if (movable.empty()) return;
         const int i = movable[static_cast<size_t>(Draw(static_cast<int>(movable.size())))];
         FillField(CompetitorAt(i).licence.data(), 8, std::to_string(5000 + step_));
         licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                                {{5000 + step_, "\"N21\"", SeasonYear() - 20, "\"" + Text(CompetitorAt(i).name) + "\"",
                                  "\"Rekisteriseura\"", ""}});
         LicenceDb().Reset();
         ChooseClass("H21");
         Menu(40061);
       }},
      {40224, "tags of a competitor read from a Hego identifier file",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         const int bib = CompetitorAt(i).bib;
         std::ofstream(WorkFilePath("hego.txt"), std::ios::binary)
             << bib << ";" << (40000 + step_) << ";" << (50000 + step_) << "\r\n";
         platform::ScriptFileDialog(WorkFilePath("hego.txt"));
         // The same bib in another class: the file's class is asked.
         int holders = 0;
         for (int k = 0; k < Event().CompetitorCount(); ++k) holders += CompetitorAt(k).bib == bib ? 1 : 0;
         if (holders > 1) ChooseClass(Text(ClassAt(CompetitorAt(i).classIndex).code));
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         Menu(40224);
       }},
      {40264, "club of a competitor read from another system's XML file through a model file",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         // The entry updates the competitor found by its bib. (An entry that adds, "$500:U",
         // is left out: it adds a second record under a class and bib that exist.)
         std::ofstream(WorkFilePath("malli.xml"), std::ios::binary)
             << "<?xml version=\"1.0\"?>\n<EntryList>\n  <Entry>$500:H!97\n"
                "    <Bib>$97</Bib><Club>$102</Club>\n  </Entry>\n</EntryList>\n";
         std::ofstream(WorkFilePath("kisa.xml"), std::ios::binary)
             << "<?xml version=\"1.0\"?>\n<EntryList>\n  <Entry><Bib>" << CompetitorAt(i).bib
             << "</Bib><Club>Mallinnettu " << step_ << "</Club></Entry>\n</EntryList>\n";
         platform::ScriptFileDialog(WorkFilePath("malli.xml"));
         platform::ScriptFileDialog(WorkFilePath("kisa.xml"));
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         Menu(40264);
       }},
      {1048, "club renamed in the club window",
       [&] {
         platform::ScriptDialog("SEURA_TULOKSET", [&](platform::Hwnd d) {
           const platform::Hwnd clubs = platform::GetDlgItem(d, kClubAllList);
           ASSERT_GT(platform::ListBoxGetCount(clubs), 0);
           EXPECT_TRUE(platform::UserSelectItem(clubs, Draw(platform::ListBoxGetCount(clubs))));
           Type(d, kClubSelected, "Uusi Seura " + std::to_string(step_));
           platform::ScriptMessageBox("", "Vaihdetaanko", platform::IDYES);
           Click(d, kClubRename);
           Click(d, kClubDone);
         });
         Menu(1048);
       }},
      {1078, "entry of the e-mail desk registered",
       [&] {
         platform::ProfileWriteString("Email", "f", "Seura", IniPath());
         platform::ProfileWriteString("Email", "e", "Lisenssi", IniPath());
         platform::ProfileWriteString("Email", "c", "Nimi", IniPath());
         platform::ProfileWriteString("Email", "b", "Sarja", IniPath());
         std::ofstream(WorkFilePath("posti.txt"), std::ios::binary)
             << "SEURA: Postiseura\r\nLisenssi: 0\r\nNimi: Postinen " << step_ << "\r\nSarja: "
             << (Draw(2) ? "H21" : "N20") << "\r\n\r\n";
         platform::ScriptDialog("LISENSSIT", [&](platform::Hwnd d) {
           using namespace registration_ids;
           platform::ScriptFileDialog(WorkFilePath("posti.txt"));
           Click(d, kSearchButton);
           EXPECT_TRUE(platform::UserSelectItem(platform::GetDlgItem(d, kResultList), 0));
         });
         platform::ScriptDialog("LISENSSIT", [&](platform::Hwnd d) {
           using namespace registration_ids;
           AnswerDeskBibClash(d);
           Click(d, kRegister);
           Click(d, kDone);
         });
         Menu(1078);
       }},
      {40040, "row of the clipboard desk registered",
       [&] {
         platform::SetClipboardText("0\tLiimanen " + std::to_string(step_) + "\t1995\t" + (Draw(2) ? "H21" : "N20") +
                                    "\tLiimaseura\r\n");
         platform::ScriptDialog("LEIKEPOYTA", [&](platform::Hwnd d) {
           using namespace registration_ids;
           EXPECT_TRUE(platform::UserSelectItem(platform::GetDlgItem(d, kResultList), 0));
           AnswerDeskBibClash(d);
           Click(d, kRegister);
         });
         platform::ScriptDialog("LEIKEPOYTA", [&](platform::Hwnd d) { Click(d, registration_ids::kDone); });
         Menu(40040);
       }},
      {40274, "another competition merged into this one",
       [&] {
         platform::ScriptFileDialog(Path("toinen.dat"));
         platform::ScriptMessageBox("", "Tilastot", platform::IDOK);
         Menu(40274);
       }},
      {40151, "athlete registered by a read tag in the tag registration window",
       [&] {
         licence_files::WriteDb(WorkFilePath("LISENSSI.DAT"),
                                {{3000 + step_, "\"M21\"", 1985, "\"Tunnistettu " + std::to_string(step_) + "\"",
                                  "\"Tunnisteseura\"", ""}});
         platform::WriteFileAtomic(WorkFilePath("tunnisteet.csv"),
                                   "E0000" + std::to_string(3000 + step_) + ";" + std::to_string(7000 + step_) + "\r\n");
         CloseTagFile();
         LicenceDb().Reset();
         platform::ScriptDialog("TAGI_ILMO", [&](platform::Hwnd d) {
           Type(d, kTagRegIdentifier, std::to_string(7000 + step_));
           Click(d, kTagRegFind);
           const platform::Hwnd classes = platform::GetDlgItem(d, kTagRegClassCombo);
           for (int k = 0; k < platform::ComboGetCount(classes); ++k)
             if (static_cast<int>(platform::ComboGetItemData(classes, k)) == ClassOf("H21")) platform::UserSelectItem(classes, k);
           Click(d, kTagRegAdd);
           Click(d, kTagRegDone);
         });
         Menu(40151);
         CloseTagFile();
       }},
      {40132, "athlete of the FIS list entered",
       [&] {
         const std::map<std::string, int> columns = {{"FIScode", 1}, {"Surname", 2}, {"Forename", 3}, {"Sex", 4},
                                                     {"Birthdate", 5}, {"Country", 6}, {"Club", 7}, {"FISPoints", 8}};
         for (const auto& [key, value] : columns) platform::ProfileWriteString("FISLIST", key, std::to_string(value), IniPath());
         const std::string path = WorkFilePath("fis.csv");
         std::ofstream(path, std::ios::binary) << "34" << (20000 + step_) << ";LISTALTA;Lasse" << step_
                                               << ";M;12.05.1990;FIN;Listaseura;" << Draw(90) << ",50\r\n";
         platform::ProfileWriteString("FISLIST", "filename", path, IniPath());
         platform::ScriptDialog("FISLIST", [&](platform::Hwnd d) {
           using namespace fis_list_ids;
           Click(d, kSearch);
           const platform::Hwnd list = platform::GetDlgItem(d, kList);
           ASSERT_EQ(platform::ListBoxGetCount(list), 1);
           EXPECT_TRUE(platform::UserSelectItem(list, 0));
           const platform::Hwnd classes = platform::GetDlgItem(d, kRowClass);
           for (int k = 0; k < platform::ComboGetCount(classes); ++k)
             if (platform::ComboGetItemText(classes, k).find("H21") != std::string::npos) platform::UserSelectItem(classes, k);
           // The bib typed: the first above the class's highest that no other class has.
           int bib = HighestBibInClass(ClassOf("H21")) + 1;
           for (;;) {
             const int bibs[] = {bib}, classes[] = {ClassOf("H21")};
             if (FindBibClash(bibs, classes).holder < 0) break;
             ++bib;
           }
           Type(d, kRowBib, std::to_string(bib));
           Click(d, kEnter);
           Click(d, kExit);
         });
         Menu(40132);
       }},
      // The two windows of time-gap corrections over a run of bibs, a row of the list
      // moved to the last or the first place.
      {40209, "starter error corrected over a run of bibs",
       [&] {
         // The run of H21's bibs must hold two different starts, else no start moves: a
         // start from a device for one of the class first when all are alike.
         const int h21 = ClassOf("H21"), low = LowestBib(h21), high = HighestBibInClass(h21);
         const auto starts = [&] {
           std::set<TimeValue> seen;
           for (int k = 0; k < Event().CompetitorCount(); ++k)
             if (CompetitorAt(k).bib >= low && CompetitorAt(k).bib <= high) seen.insert(GetStartTime(k));
           return seen.size();
         };
         if (low <= 0 || high <= low) return;
         if (starts() < 2) {
           const int k = FindCompetitorByClassBib(h21, high);
           ASSERT_GE(k, 0);
           SetStartTimeConfirmed(k, std::max<TimeValue>(GetStartTime(k), 3600000) + 6000 + Draw(600) * 100, false, false);
         }
         platform::ScriptDialog("OLVAR_KORJAUS", [&](platform::Hwnd d) {
           using namespace correction_ids;
           Type(d, kFirstBib, std::to_string(low));
           Type(d, kLastBib, std::to_string(high));
           Click(d, kByBibs);
           const platform::Hwnd list = platform::GetDlgItem(d, kList);
           // A row with a start below it other than its own further down: the starts
           // from it on move one row up (the last row keeps its own).
           std::vector<int> movable;
           const int rows = platform::ListBoxGetCount(list);
           for (int row = 0; row + 1 < rows; ++row)
             for (int below = row; below + 1 < rows; ++below)
               if (GetStartTime(static_cast<int>(platform::ListBoxGetItemData(list, below))) !=
                   GetStartTime(static_cast<int>(platform::ListBoxGetItemData(list, below + 1)))) {
                 movable.push_back(row);
                 break;
               }
           ASSERT_FALSE(movable.empty()) << "no start of the run can move";
           EXPECT_TRUE(platform::UserSelectItem(list, movable[static_cast<size_t>(Draw(static_cast<int>(movable.size())))]));
           Click(d, kToLast);
           Click(d, kDone);
         });
         Menu(40209);
       }},
      {40017, "finish gap corrected over every bib",
       [&] {
         platform::ScriptDialog("OLVAR_KORJAUS", [&](platform::Hwnd d) {
           using namespace correction_ids;
           Type(d, kFirstBib, "1");
           Type(d, kLastBib, "9999");
           Click(d, kByBibs);
           const platform::Hwnd list = platform::GetDlgItem(d, kList);
           if (platform::ListBoxGetCount(list) > 1) {
             // The last row: every finish above it moves one row up.
             EXPECT_TRUE(platform::UserSelectItem(list, platform::ListBoxGetCount(list) - 1));
             Click(d, kToFirst);
           }
           Click(d, kDone);
         });
         Menu(40017);
       }},
      // A time of the time list given to the competitor on its row ("Valittu aika").
      {1281, "time row assigned as a finish (F1)",
       [&] {
         const int i = Unfinished();
         if (i < 0) return;
         const TimeValue t = std::max<TimeValue>(GetStartTime(i), 3600000) + 100000 + Draw(90000);
         AnswerFinishQuestions(i, t, true);
         OnTimeRow(i, t, 1281);
       }},
      {1282, "time row assigned as a start",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         // Within half a minute of the start it has, which the program takes without asking.
         const TimeValue old = GetStartTime(i);
         OnTimeRow(i, old > 0 ? old + 100 * (1 + Draw(25)) : 3600000 + Draw(60000) * 10, 1282);
       }},
      {1283, "time row assigned as a split (F4; the class's split point set on its sheet when it has none)",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         const int cls = CompetitorAt(i).classIndex;
         std::array<float, 64> distances{};
         if (GetClassPointDistances(cls, distances, 'V') < 1)
           OnClassSheet(cls, [&](platform::Hwnd s) {
             const platform::Hwnd page = Page(s, 4);
             Type(page, sheet_ids::kSplitDistance, "5");
             Type(page, sheet_ids::kFastest, "300");
             Type(page, sheet_ids::kSlowest, "900");
             Click(page, sheet_ids::kNewSplit);
           });
         const TimeValue t = std::max<TimeValue>(GetStartTime(i), 0) + 50000 + Draw(40000);
         if (GetFinishTime(i) > 0) platform::ScriptMessageBox("", "Varmista", platform::IDYES);
         // Past every split point: the time is its finish.
         bool passedAll = true;
         const int count = GetClassPointDistances(cls, distances, 'V');
         for (int k = 0; k < count; ++k) {
           uint32_t value = 0;
           if (GetCompetitorPointValue(CompetitorAt(i), distances[static_cast<size_t>(k)], 'V', &value) != 0) passedAll = false;
         }
         if (passedAll && GetStartTime(i) > t + 2000)
           platform::ScriptMessageBox("", "Varmista", platform::IDYES);
         OnTimeRow(i, t, 1283);
       }},
      {1284, "time row assigned as a lap (F6)",
       [&] {
         const int i = Unfinished();
         if (i < 0) return;
         // The lap after its last one (or its start), a minute or two later.
         TimeValue reference = GetStartTime(i);
         int32_t key = 0;
         for (NodeHandle h = CompetitorAt(i).pointList; h != kNoNode; h = Event().pointNodes[h].next)
           if (Event().pointNodes[h].kind == 'C') {
             reference = static_cast<TimeValue>(Event().pointNodes[h].value);
             key = static_cast<int32_t>(Event().pointNodes[h].key);
             break;
           }
         const TimeValue t = std::max<TimeValue>({reference, GetStartTime(i), 0}) + 6000 + Draw(6000) * 10;
         if (GetFinishTime(i) > 0) platform::ScriptMessageBox("", "Varmista", platform::IDYES);
         int32_t lower = 0, upper = 0;
         const int laps = GetLapTimeLimits(CompetitorAt(i).classIndex, &lower, &upper);
         // A class without lap limits (-1 and -1) is not asked about.
         if (upper >= 1 && (t - reference > upper || t - reference < lower))
           platform::ScriptMessageBox("", "", platform::IDYES);
         if (laps > 0 && 1 - key == laps) AnswerFinishQuestions(i, t);
         OnTimeRow(i, t, 1284);
       }},
      {1285, "competitor of a time row changed on its sheet",
       [&] {
         const int i = Someone();
         if (i < 0) return;
         platform::ScriptDialog("KILPAILIJA", [&](platform::Hwnd s) {
           Type(Page(s, 0), sheet_ids::kName, "Rivin Nimi " + std::to_string(step_));
           EXPECT_TRUE(platform::PropSheetPressButton(s, platform::PSBTN_OK));
         });
         OnTimeRow(i, std::max<TimeValue>(GetStartTime(i), 3600000) + 200000 + Draw(90000), 1285);
       }},
  };
}

// Each command of the seeded run's table alone, from the starting file: B's saved
// records, classes and comments file equal A's. A fault here names its command.
TEST_F(ConvergenceTest, EachCommandOfTheSeededRunAloneLeavesBEqualToA) {
  random_.seed(77);
  step_ = 2000;
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    std::string a, b;
    RunAtA(c.run, &a, &b);
    EXPECT_TRUE(platform::UnusedScripts().empty()) << "a dialog or box of the command did not come";
    EXPECT_TRUE(a == b) << LineDifferences(a, b);
    Open(Path("a.dat"));
    const std::string bytesA = RecordBytes(), classesA = ClassBytes();
    Open(Path("b.dat"));
    const std::string bytesB = RecordBytes(), classesB = ClassBytes();
    EXPECT_TRUE(bytesA == bytesB) << FieldDifferences(bytesA, bytesB, CompetitorLayout(), 3);
    EXPECT_TRUE(classesA == classesB) << FieldDifferences(classesA, classesB, ClassRecordLayout(), 1)
                                      << LineDifferences(classesA, classesB);
    ++step_;
  }
}

TEST_F(ConvergenceTest, ASeededRunOfMixedOperationsLeavesBEqualToA) {
  constexpr int kSteps = 160;
  // CONVERGENCE_SEED runs another sequence, to look for faults the fixed one misses.
  random_.seed(getenv("CONVERGENCE_SEED") ? static_cast<unsigned>(atoi(getenv("CONVERGENCE_SEED"))) : 4242u);
  const std::vector<Command> commands = Commands();
  std::vector<Command> drawn;
  std::copy_if(commands.begin(), commands.end(), std::back_inserter(drawn), [](const Command& c) { return !c.heldBack; });
  std::set<int> menu;
  MenuIds(MainMenuTemplate().items, &menu);
  for (const Command& c : commands)
    if (c.id) {
      EXPECT_TRUE(menu.count(c.id)) << c.name << ": " << c.id << " is not a command of the main menu";
    }
  // The commands of the main menu that change no record a peer holds: files written or
  // read for this workstation alone, lists, prints, views, settings, monitors, toggles,
  // the time list (it does not travel) and the clock command to the peers.
  static constexpr int kChangesNoRecord[] = {
      1018, 40319, 40125, 1015, 1027, 1083, 1143, 40053, 40070, 1014,                 // files
      40073, 1052, 40003, 40004,                                                     // registration's lists
      40027, 1063, 40016, 40037, 40045, 40008, 40009, 40031, 1294, 40299, 40011,     // views
      1009, 1010, 1171, 1286, 40019, 40020, 40083, 40084, 40039,                     // the time list
      40279, 40277, 40280, 40285, 40286, 40287, 40288, 40289,                        // event log window
      1043, 1003, 40036, 40043, 40153, 1116, 40079, 40080, 40216, 40074, 40292, 40295, 40298, 40270, 40271,
      1073, 40054, 40001, 40030, 40160, 40077, 40047, 40041, 40010, 1085, 40230, 40232, 40245, 40246,
      40238, 40240, 40252, 40251, 40321, 40145, 40129, 40156, 40189, 40241, 40196, 40190, 40191, 40197,
      40206, 40187, 40188, 40315, 40316, 40317, 40318, 40223, 40255,  // lists and pages
      40052,                                                                         // the combined results list
      40210, 40211, 40212, 40213, 40215, 40195, 40202, 40218,                       // moose lists
      1004, 40024, 40042, 40078, 40267, 40015,  // settings (the missing bibs are one)
      40123, 40076, 40025, 40005, 40007, 40012, 40050, 1001,
      // The whole competition replaced, at this workstation only: peers copy it whole.
      1086, 40071, 40253, 40158,
      // The tag file written from the records' licences and tags, for this workstation.
      40149,
  };
  for (int id : menu) {
    const bool drawn = std::any_of(commands.begin(), commands.end(), [id](const Command& c) { return c.id == id; });
    const bool none = std::find(std::begin(kChangesNoRecord), std::end(kChangesNoRecord), id) != std::end(kChangesNoRecord);
    EXPECT_EQ(drawn + none, 1) << id << ": a command of the main menu must be drawn here, or listed once as one "
                                  "that changes no record";
  }

  Fixture();
  platform::SetWindowText(CommentFile().mainWindow, Path("a.dat"));
  ClassListView().Reset();
  ClassMaintenance().Reset();
  ASSERT_GE(SaveCompetitionFile(Path("a.dat")), 0);
  TakeAllAsKnown();
  std::unique_ptr<PeerEnd> peer = ConnectB();
  // A's end closed whenever the test ends, so that B's end stops reading.
  struct CloseA {
    ~CloseA() { CloseSendPeer(0); }
  } closeA;
  // Everything A sent has reached B's end.
  auto delivered = [&] {
    testing::PumpUntil([] { return platform::PendingMessages() == 0; });
    EXPECT_TRUE(testing::PumpUntil([] {
      SendPeer& p = Network().sendPeers[0];
      std::lock_guard<std::mutex> lock(p.outboxLock);
      return p.outbox.empty();
    })) << "blocks were still waiting for B";
    return peer->Count();
  };
  // B's life: after how many blocks it was killed and started again, and saved.
  std::vector<std::pair<size_t, char>> atB;
  int restartsOfA = 0;
  // Each command once, in the table's order: every one is run, and changes A.
  const auto stateOfA = [&] { return Describe() + RecordBytes() + ClassBytes() + DescribeComments(Path("a.txt")); };
  step_ = 1000;
  for (const Command& c : drawn) {
    SCOPED_TRACE(std::string(c.name) + " in the first round");
    const std::string before = stateOfA();
    c.run();
    FindChanges();
    ASSERT_TRUE(platform::UnusedScripts().empty()) << "a dialog or box of the command did not come";
    EXPECT_TRUE(stateOfA() != before) << c.name << " changed nothing at A";
    ++step_;
  }
  for (step_ = 0; step_ < kSteps; ++step_) {
    const int what = Draw(20);
    if (what == 0) {
      // A killed after its interim save and started again on it.
      ASSERT_GE(SaveCompetitionFile(Path("a.dat")), 0);
      delivered();
      ClearCompetition();
      ClassListView().Reset();
      ClassMaintenance().Reset();
      ASSERT_GE(OpenCompetitionFile(Path("a.dat")), 0);
      ++restartsOfA;
      continue;
    }
    if (what == 1 || what == 2) {
      atB.push_back({delivered(), what == 1 ? 'K' : 'S'});
      continue;
    }
    const Command& c = drawn[static_cast<size_t>(Draw(static_cast<int>(drawn.size())))];
    SCOPED_TRACE(std::string(c.name) + " at step_ " + std::to_string(step_));
    c.run();
    // As the window thread does after every command, closed dialog and applied time.
    FindChanges();
    ASSERT_TRUE(platform::UnusedScripts().empty()) << "a dialog or box of the command did not come";
  }
  EXPECT_GT(restartsOfA, 0);
  EXPECT_GT(std::count_if(atB.begin(), atB.end(), [](const auto& e) { return e.second == 'K'; }), 0);
  delivered();
  CloseSendPeer(0);
  SendPeer& p = Network().sendPeers[0];
  p.address = 0;
  p.blocksSent = -1;
  p.outbox.clear();
  p.dropped = false;
  const std::vector<std::string> blocks = peer->Bodies();
  EventOutputMask() = 0;
  ASSERT_GE(SaveCompetitionFile(Path("a.dat")), 0);

  // B from the starting file, receiving as its listener does: each block journalled,
  // applied and answered in turn.
  const std::string b = Path("b.dat");
  Open(Path("alku.dat"));
  ASSERT_GE(SaveCompetitionFile(b), 0);
  ResetJournal();
  JournalCompetitionOpened(b);
  platform::SetWindowText(CommentFile().mainWindow, b);
  const uint32_t fromA = testing::LoopbackAddress(1);
  constexpr uint32_t kRunOfA = 0x4242;
  uint32_t connection = 1;
  size_t applied = 0;
  auto receive = [&](size_t k) {
    std::string body = blocks[k];
    const JournalResult r = JournalReceivedBlock(body, fromA, static_cast<int>(k + 1), connection, [] {}, kRunOfA);
    if (r == JournalResult::Repeated) return;
    const int before = EventApply().unapplied;
    ApplyReceivedBlock(body);
    JournalBlockApplied(EventApply().unapplied == before);
    ++applied;
  };
  size_t next = 0;
  for (const auto& [upTo, event] : atB) {
    for (; next < upTo && next < blocks.size(); ++next) receive(next);
    if (event == 'S') {
      ASSERT_GE(SaveCompetitionFile(b), 0);
      JournalCompetitionSaved(b);
      continue;
    }
    // Killed: nothing of memory; started again on its file and journal. The answers of
    // the last blocks never reached A, which sends them again on its new connection.
    ResetJournal();
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(b), 0);
    JournalCompetitionOpened(b);
    ++connection;
    for (size_t k = next >= 3 ? next - 3 : 0; k < next; ++k) receive(k);
  }
  for (; next < blocks.size(); ++next) receive(next);
  EXPECT_EQ(HeldBlockCount(), 0u) << "a block did not fit at B";
  ASSERT_GE(SaveCompetitionFile(b), 0);
  JournalCompetitionSaved(b);
  ResetJournal();

  Open(Path("a.dat"));
  const std::string atA = Describe() + DescribeComments(Path("a.txt"));
  const std::string bytesA = RecordBytes();
  const std::string classesA = ClassBytes();
  Open(b);
  const std::string atBEnd = Describe() + DescribeComments(Path("b.txt"));
  EXPECT_TRUE(atA == atBEnd) << LineDifferences(atA, atBEnd);
  const std::string bytesB = RecordBytes();
  EXPECT_TRUE(bytesA == bytesB) << FieldDifferences(bytesA, bytesB, CompetitorLayout(), 3);
  const std::string classesB = ClassBytes();
  EXPECT_TRUE(classesA == classesB) << FieldDifferences(classesA, classesB, ClassRecordLayout(), 1)
                                    << LineDifferences(classesA, classesB);
  // The comments files byte for byte.
  std::string commentsA, commentsB;
  ASSERT_TRUE(platform::ReadWholeFile(Path("a.txt"), &commentsA));
  ASSERT_TRUE(platform::ReadWholeFile(Path("b.txt"), &commentsB));
  EXPECT_TRUE(commentsA == commentsB) << LineDifferences(commentsA, commentsB);
}


// The same as two processes, each the program itself started by its own start-up: A
// sends to B, which listens. B is killed (SIGKILL) at random points and started again,
// catching up from its journal and from what A keeps in its outbox; A is killed after
// its save ("&Entiselle nimelle talteen") and started again on it, sending what waited.
// At the end both save, and B's records, classes and comments file equal A's byte for
// byte.
TEST_F(ConvergenceTest, TwoProgramProcessesKilledAtRandomPointsEndEqual) {
  namespace fs = std::filesystem;
  const auto Saved = [](const std::string& reply) { return reply.rfind("saved ", 0) == 0 && reply[6] != '-'; };
  Fixture();
  const std::string a = (temp_.path() / "a").string(), b = (temp_.path() / "b").string();
  for (const std::string& folder : {a, b}) {
    fs::create_directories(folder);
    fs::copy_file(Path("alku.dat"), folder + "/kisa.dat");
    fs::copy_file(Path("a.txt"), folder + "/kisa.txt");
  }
  const auto ini = [](const std::string& folder, const std::string& network) {
    std::ofstream(folder + "/Tikora.ini", std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << folder << "/tuloste.txt\r\n[Network]\r\n" << network;
  };
  ini(b, "Listening=1\r\nPortti=0\r\n");
  auto B = std::make_unique<testing::WorkstationProcess>(b, b + "/kisa.dat");
  const std::string port = B->Command("port");
  ASSERT_TRUE(port.rfind("port ", 0) == 0 && port != "port 0") << port;
  ini(b, "Listening=1\r\nPortti=" + port.substr(5) + "\r\n");  // B comes back on the same port
  ini(a, "Active=1\r\nSend_IP_1=127.0.0.1:" + port.substr(5) + " Open\r\nKuittaus=1\r\nJatko=1\r\n");
  auto A = std::make_unique<testing::WorkstationProcess>(a, a + "/kisa.dat");
  ASSERT_TRUE(A->running());

  std::mt19937 random(5252);
  auto draw = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // The individuals A has, by class and bib.
  std::vector<std::pair<int, int>> people;
  for (int i = 0; i < 12; ++i) people.push_back({1 + i % 2, (i % 2 == 0 ? 100 : 200) + i});
  int killsOfA = 0, killsOfB = 0;
  std::string story;  // what happened, for a failure
  constexpr int kSteps = 60;
  for (int step = 0; step < kSteps; ++step) {
    const int what = draw(24);
    SCOPED_TRACE("step " + std::to_string(step));
    if (what == 0) {
      ASSERT_TRUE(Saved(A->Command("save")));
      A->Kill();
      A = std::make_unique<testing::WorkstationProcess>(a, a + "/kisa.dat");
      ++killsOfA;
      story += "A killed and started\n";
      continue;
    }
    if (what <= 2) {
      B->Kill();
      B = std::make_unique<testing::WorkstationProcess>(b, b + "/kisa.dat");
      ASSERT_EQ(B->Command("port"), port);
      ++killsOfB;
      story += "B killed and started\n";
      continue;
    }
    const auto [cls, bib] = people[static_cast<size_t>(draw(static_cast<int>(people.size())))];
    const std::string who = std::to_string(cls) + " " + std::to_string(bib) + " ";
    std::string command;
    switch (what % 6) {
      // Finishes after the latest start drawn, which the program would refuse otherwise.
      case 0: command = "finish " + who + std::to_string(4300000 + draw(900000)); break;
      case 1: command = "start " + who + std::to_string(3600000 + draw(6000) * 100); break;
      case 2: command = "name " + who + "Nimi " + std::to_string(step); break;
      case 3: command = "comment " + who + "Huomio " + std::to_string(step); break;
      case 4: {
        const int added = 500 + step;
        ASSERT_EQ(A->Command("add " + std::to_string(1 + draw(2)) + " " + std::to_string(added) + " Uusi " +
                             std::to_string(step))
                      .rfind("index ", 0),
                  0u);
        story += "added " + std::to_string(added) + "\n";
        continue;
      }
      case 5:
        if (people.size() > 4) {
          command = "delete " + who;
          people.erase(std::find(people.begin(), people.end(), std::make_pair(cls, bib)));
        } else {
          command = "finish " + who + "4400000";
        }
        break;
    }
    ASSERT_EQ(A->Command(command), "ok") << command;
    story += command + " (" + A->Command("pending") + ")\n";
  }
  // Each was killed at least once in this seed.
  EXPECT_GT(killsOfA, 0);
  EXPECT_GT(killsOfB, 0);
  EXPECT_EQ(A->CommandUntil("pending", [](const std::string& r) { return r == "pending 0"; }, 30000), "pending 0");
  ASSERT_TRUE(Saved(A->Command("save")));
  ASSERT_TRUE(Saved(B->Command("save")));
  const std::string boxesA = A->Command("boxes"), boxesB = B->Command("boxes");
  A.reset();
  B.reset();

  Open(Path("alku.dat"));
  const std::string start = Describe();
  Open(a + "/kisa.dat");
  const std::string atA = Describe(), bytesA = RecordBytes(), classesA = ClassBytes();
  EXPECT_NE(atA, start) << "A changed nothing";
  Open(b + "/kisa.dat");
  const std::string atB = Describe(), bytesB = RecordBytes(), classesB = ClassBytes();
  EXPECT_TRUE(atA == atB) << LineDifferences(atA, atB) << story << "\nA: " << boxesA << "\nB: " << boxesB;
  EXPECT_TRUE(bytesA == bytesB) << FieldDifferences(bytesA, bytesB, CompetitorLayout(), 3);
  EXPECT_TRUE(classesA == classesB) << FieldDifferences(classesA, classesB, ClassRecordLayout(), 1)
                                    << LineDifferences(classesA, classesB);
  std::string commentsA, commentsB;
  ASSERT_TRUE(platform::ReadWholeFile(a + "/kisa.txt", &commentsA));
  ASSERT_TRUE(platform::ReadWholeFile(b + "/kisa.txt", &commentsB));
  EXPECT_TRUE(commentsA == commentsB) << LineDifferences(commentsA, commentsB) << story;
}

}  // namespace
}  // namespace tikora
