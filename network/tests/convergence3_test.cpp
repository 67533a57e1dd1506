// Three workstations, each the program itself in a process of its own, change data at
// the same time while they are killed and started again, their peers closed and opened,
// one started without its file, and the blocks between them held back and cut. Once
// every link is up and quiet, the three saved competitions are equal record for record
// (every record's bytes, by its class, bib and leg) and their companion files byte for
// byte. Each layout of the crew: all send to all; a hub whose peers are marked All; a
// chain A-B-C whose peers are marked All.
//
// CONVERGENCE_SEED runs another seed; CONVERGENCE3_ENABLE=<name>,<name> (or "all")
// runs what kKnownFailing holds back, CONVERGENCE3_DISABLE=<name>,<name> leaves out
// others ("two writers at once", "kills", "cuts", "delays"), to find which one a failure
// needs; CONVERGENCE3_STEPS a longer run, CONVERGENCE3_KEEP=<folder> keeps the
// workstations' folders (a folder for each test), CONVERGENCE3_TRACE=<class>/<bib, five
// digits> follows one competitor's row at each workstation, CONVERGENCE3_STORY=1 prints
// what the run did when it passes too. Peers closed and opened, and
// a class's first start moved, are drawn when the test workstation has the commands for
// them (closepeer, openpeer, pendingall, firststart).
//
// Some of the changes are made in dialogs, as the operator makes them, while another
// workstation changes the same data: a competitor sheet's OK of one field while another
// changes another field of him (both stand everywhere), a class drawn while others
// register into it and time it, a class's start shifted while it is timed, and a dialog
// left open while blocks arrive and are applied (mass registration, the sheet's "Käytä"),
// whose changes go out all the same. Each is left out by its name ("sheet of one field",
// "draw", "draw without its bibs", "start shift", "dialog left open") or by all of them
// ("dialogs").
//
// Each run also makes four situations once, each at a step drawn from the seed: a
// deletion at a clash bib, a bib deleted twice across its new entrant, a change of one not
// held, a deletion against a time row (convergence3_situations.inc tells them). Each is
// left out by its name, or all by "situations"; CONVERGENCE3_STORY=1 tells, among the
// rest, each one made ("situation made: ...").
//
// The committed run is one seed of each layout; a build without sanitizers also runs
// seeds 1-200 of each layout, a process each (scripts/seed-block, ctest label "seeds");
// more are run by hand the same way, e.g. scripts/seed-block build/network_tests hub
// 201 400.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/result_computation.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/tests/convergence3_link.h"
#include "network/tests/saved_records.h"
#include "network/tests/workstation_process.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::three_workstations {
namespace {

// What the committed run leaves out because it fails today, each by the fault it shows.
// Enabled by CONVERGENCE3_ENABLE once mended; the names are those the failures print
// ("hub", "chain", "two writers at once", ...). None today.
// (The change of one not held failed once in four seeds all to all, as seed 8, though the
// program was right: Z had X's creation from Y's catch-up when Y's connection to Z began
// again, Z having been started again meanwhile. The situation now connects Y's rows to Z
// anew and waits for their catch-up before X registers, and at the end tells a competitor
// that came with his creation, by what Z holds of X's changes, from one made of the
// change alone.)
constexpr std::array<const char*, 0> kKnownFailing{};

std::set<std::string> ByHand(const char* variable) {
  std::set<std::string> out;
  const char* text = getenv(variable);
  std::stringstream in(text ? text : "");
  for (std::string name; std::getline(in, name, ',');) out.insert(name);
  return out;
}

bool Enabled(const std::string& name) {
  if (ByHand("CONVERGENCE3_DISABLE").count(name)) return false;
  const std::set<std::string> byHand = ByHand("CONVERGENCE3_ENABLE");
  if (byHand.count("all") || byHand.count(name)) return true;
  return std::none_of(std::begin(kKnownFailing), std::end(kKnownFailing), [&](const char* k) { return name == k; });
}

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), static_cast<int>(N))));
}

std::string Code(int cls) { return cls >= 0 && cls < Event().MaxClasses() ? Text(ClassAt(cls).code) : "?"; }


std::string Points(NodeHandle list, bool withReader) {
  std::string out;
  char node[64];
  for (NodeHandle h = list; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    snprintf(node, sizeof node, "|%c %.3f %u", n.kind, static_cast<double>(n.key), n.value);
    out += node;
    if (withReader && (n.kind == 'A' || n.kind == 'V')) {
      snprintf(node, sizeof node, " %u/%u", n.channel, n.reader);
      out += node;
    }
  }
  return out;
}

// The competition open now, record by record keyed by identity, each with its points
// and its auxiliary classes.
std::map<std::string, testing::SavedRecord> Records() {
  return testing::RecordsHeld([](int k) { return Points(ClassAt(k).pointList, true); },
                              [](int i) {
                                std::string rest = Points(CompetitorAt(i).pointList, false);
                                for (int k = 1; k <= Event().ClassCount(); ++k)
                                  if (ClassKindOf(ClassAt(k)) == kKindAuxiliary && IsAuxClassMember(k, i) > 0)
                                    rest += "|member of " + Code(k);
                                return rest;
                              });
}

// The files beside a competition that travel with it (the comments, the auxiliary
// classes, the split points, the tag reads); a missing one is empty.
constexpr const char* kCompanions[] = {".txt", ".ESR", ".VAJ", ".EMT"};

// A settings-style file's sections, each with its keys as written, in the order of
// their names.
std::string SortedSections(const std::string& path) {
  std::map<std::string, std::string> sections;
  for (const std::string& section : platform::ProfileSections(path)) {
    std::string& text = sections[section];
    for (const std::string& key : platform::ProfileKeys(section, path))
      text += key + "=" + platform::ProfileGetString(section, key, "", path) + "\n";
  }
  std::string out;
  for (const auto& [name, text] : sections) out += "[" + name + "]\n" + text;
  return out;
}

enum class Layout { AllToAll, Hub, Chain, RingOnOneAddress };

struct LayoutCase {
  Layout layout;
  const char* name;
  // Who sends to whom (0 A, 1 B, 2 C), and whether the sender marks the row All.
  std::vector<std::array<int, 3>> links;
  // Every workstation on one address (one PC, or behind one forwarded address).
  bool oneAddress = false;
};

const LayoutCase kLayouts[] = {
    {Layout::AllToAll, "all to all", {{0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {1, 2, 0}, {2, 0, 0}, {2, 1, 0}}},
    {Layout::Hub, "hub", {{0, 1, 1}, {0, 2, 1}, {1, 0, 0}, {2, 0, 0}}},
    {Layout::Chain, "chain", {{0, 1, 1}, {1, 0, 1}, {1, 2, 1}, {2, 1, 1}}},
    // A chain one way, A to B to C, closed back to A so that every change reaches every
    // workstation: each has one send row, marked All, on the address it receives from.
    {Layout::RingOnOneAddress, "ring on one address", {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}}, true},
};

class ThreeWorkstations : public platform::WindowTest {
 protected:
  // A run of `seed`'s changes and faults on the layout; every workstation ends equal.
  void RunSeed(const LayoutCase& layout, unsigned seed);
  struct Station {
    char name;
    int last;  // 127.<run>.<last>
    std::string folder;
    std::unique_ptr<testing::WorkstationProcess> process;
    bool withFile = true;
    std::vector<int> outgoing;  // its send peer rows' links, in row order
    bool writer = false;
    int writerIndex = -1;
    bool acted = false;  // made a change of its own in a situation (see below), writer or not
    std::string beforeKill;  // what it held when it was last killed
  };

  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
  }
  void TearDown() override {
    StopAll();
    if (HasFailure() && !kept_) KeepFolders();  // a run that stopped short, as one that ended
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  // The workstations go, then the links. First the links lead nowhere, keeping their
  // ports: a link left leading to a port a workstation has left would hand a peer to
  // whatever listens there next, and a link's port let go of while a workstation still
  // quitting connects to it again could be another test's workstation's by then (it
  // listens on every address); either would take what is not its own.
  void StopAll() {
    for (auto& link : links_) link->SetTarget(0);
    for (Station& s : stations_) s.process.reset();
    links_.clear();
  }

  // CONVERGENCE3_KEEP: the workstations' folders copied to <keep>/<test name>.
  void KeepFolders() {
    namespace fs = std::filesystem;
    const char* keep = getenv("CONVERGENCE3_KEEP");
    if (!keep) return;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path to = fs::path(keep) / name;
    std::error_code ignored;
    fs::remove_all(to, ignored);
    fs::create_directories(to.parent_path(), ignored);
    fs::copy(temp_.path(), to, fs::copy_options::recursive, ignored);
    kept_ = true;
  }

  Station& At(int k) { return stations_[static_cast<size_t>(k)]; }
  std::string Path(const std::string& name) { return (temp_.path() / name).string(); }

  // H21 of twelve and N20 of six, started, some finished, a comment: every
  // workstation's starting file.
  void StartingFile() {
    Event().Reset(400, 16);
    Event().Header().seq = 2;
    FillField(Event().Header().code.data(), 6, "KOLME");
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    ClassAt(2).firstStart = 3600000;
    ClassAt(2).interval = 30;
    ClassAt(2).firstNumber = 200;
    for (int k = 1; k <= 2; ++k) {
      ClassAt(k).seq = static_cast<uint8_t>(k);
      FillField(ClassAt(k).name.data(), 35, k == 1 ? "Miehet" : "Naiset 20");
    }
    for (int i = 0; i < 18; ++i) {
      const int cls = i < 12 ? 1 : 2;
      const int c = AddCompetitor(cls, cls == 1 ? 100 + i : 200 + i - 12, "Hiihtaja " + std::to_string(i), false);
      FillField(CompetitorAt(c).club.data(), 36, "Seura " + std::to_string(i % 3));
      SetStartTime(c, 3600000 + i * 3000, false, false);
      if (i % 3 == 0) SetFinishTime(c, 3600000 + i * 3000 + 150000 + i * 17, false);
      RecomputeCompetitor(c);
    }
    CompetitorAt(0).flags |= kFlagHasComment;
    std::remove(Path("alku.txt").c_str());
    platform::ProfileWriteString("H21-100", "1", "Alkuhuomio", Path("alku.txt"));
    Event().changedBitmap.ClearAll();
    for (int k = 0; k <= Event().ClassCount(); ++k) Event().classChangedBitmap.Clear(k);
    ASSERT_GE(SaveCompetitionFile(Path("alku.dat")), 0);
  }

  void WriteIni(const Station& s) {
    std::ofstream ini(s.folder + "/Tikora.ini", std::ios::binary);
    ini << "[Tulostus]\r\nTiedosto=" << s.folder << "/tuloste.txt\r\n[Network]\r\nListening=1\r\nPortti=0\r\n"
        << "Active=1\r\nKuittaus=1\r\nJatko=1\r\n";
    for (size_t row = 0; row < s.outgoing.size(); ++row) {
      const LinkEnd& l = linkEnds_[static_cast<size_t>(s.outgoing[row])];
      ini << "Send_IP_" << row + 1 << "=" << links_[static_cast<size_t>(s.outgoing[row])]->Address() << " Open"
          << (l.all ? " All" : "") << "\r\n";
    }
  }

  // Started as the operator starts it, with its competition file or without one; the
  // links to it lead to its listener from then on.
  void Start(Station& s, bool withFile, bool rescue = false) {
    s.withFile = withFile;
    if (rescue)
      s.process = std::make_unique<testing::WorkstationProcess>(s.folder, s.folder + "/kisa.dat",
                                                                testing::WorkstationProcess::Rescue{});
    else
      s.process = std::make_unique<testing::WorkstationProcess>(s.folder, withFile ? s.folder + "/kisa.dat" : "");
    const std::string port = s.process->Command("port");
    ASSERT_TRUE(port.rfind("port ", 0) == 0 && port != "port 0") << s.name << " did not start: " << port << "\n"
                                                                 << story_;
    for (size_t k = 0; k < links_.size(); ++k)
      if (linkEnds_[k].to == s.name - 'A') links_[k]->SetTarget(static_cast<uint16_t>(atoi(port.c_str() + 5)));
    story_ += std::string(1, s.name) + (rescue ? " started, the rescued competition taken\n"
                                       : withFile ? " started\n" : " started without its file\n");
    // For the failure message: what it held before it was killed and no longer holds.
    if (withFile && !rescue && !s.beforeKill.empty()) {
      const std::string now = s.process->Command("describe");
      const auto rows = [](const std::string& text) {
        std::set<std::string> out;
        std::stringstream in(text);
        for (std::string row; std::getline(in, row, '|');) out.insert(row);
        return out;
      };
      const std::set<std::string> before = rows(s.beforeKill), after = rows(now);
      for (const std::string& row : before)
        if (!after.count(row)) story_ += "  lost over the restart: " + row + "\n";
      for (const std::string& row : after)
        if (!before.count(row)) story_ += "  new after the restart: " + row + "\n";
    }
  }
  // `save`: what it made itself is saved first; what it received it has in its
  // journal. Without it, killed right after its own change, it has that in its journal.
  void Kill(Station& s, bool save = true) {
    if (save && (s.writer || s.acted) && s.withFile) {
      EXPECT_TRUE(Saved(s.process->Command("save"))) << s.name;
    }
    s.beforeKill = s.withFile ? s.process->Command("describe") : "";
    // No link leads to its port once it is gone (see StopAll).
    for (size_t k = 0; k < links_.size(); ++k)
      if (linkEnds_[k].to == s.name - 'A') links_[k]->SetTarget(0);
    s.process->Kill();
    story_ += std::string(1, s.name) + " killed\n";
  }
  static bool Saved(const std::string& reply) { return reply.rfind("saved ", 0) == 0 && reply.size() > 6 && reply[6] != '-'; }

  int Draw(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // Whose competitor it is when writers keep to their own: N20 is the first writer's;
  // H21's first competitors go round the writers; a writer's own entries carry its
  // hundred of bibs from 500.
  int Owner(int cls, int bib) const {
    if (cls == 2) return 0;
    if (bib >= 500) return (bib - 500) / 100;
    return (bib - 100) % writers_;
  }

  // The competitors the writer sees now (class, bib), those it may change.
  std::vector<std::pair<int, int>> Candidates(Station& s, bool own) {
    const std::string state = s.process->Command("state");
    std::vector<std::pair<int, int>> out;
    std::stringstream in(state);
    std::string row;
    std::getline(in, row, '|');
    while (std::getline(in, row, '|')) {
      const int cls = atoi(row.c_str());
      const int bib = atoi(row.c_str() + row.find('/') + 1);
      if (cls < 1 || bib <= 0) continue;
      if (!own || Owner(cls, bib) == s.writerIndex) out.push_back({cls, bib});
    }
    return out;
  }

  // One change at a writer, as its operator makes it.
  void Change(Station& s, int step) {
    const bool shared = Enabled("same competitor at two workstations");
    const std::vector<std::pair<int, int>> people = Candidates(s, !shared);
    const int what = Draw(7);
    std::string command;
    if (what == 0 || people.empty()) {
      const int cls = shared ? 1 + Draw(2) : 1;
      const int bib = shared ? 500 + Draw(40) : 500 + 100 * s.writerIndex + (step % 100);
      command = "add " + std::to_string(cls) + " " + std::to_string(bib) + " Uusi " + s.name + std::to_string(step);
    } else {
      const auto [cls, bib] = people[static_cast<size_t>(Draw(static_cast<int>(people.size())))];
      const std::string who = std::to_string(cls) + " " + std::to_string(bib) + " ";
      switch (what) {
        case 1: command = "finish " + who + std::to_string(4300000 + Draw(900000)); break;
        case 2:
          // N20's starts are its first writer's, who moves the class's first start.
          if (!shared && cls == 2 && s.writerIndex != 0) return Change(s, step);
          command = "start " + who + std::to_string(3600000 + Draw(6000) * 100);
          break;
        case 3: command = "name " + who + "Nimi " + s.name + std::to_string(step); break;
        case 4: {
          std::string text = "Huomio " + std::string(1, s.name) + std::to_string(step);
          if (Enabled("comments of any text")) {
            const int kind = Draw(4);
            if (kind == 1) text = std::string(253, 'x');
            if (kind == 2) text = "sarkain\tv\xe4li";
            if (kind == 3) text = "   ";
          }
          command = "comment " + who + text;
          break;
        }
        case 5:
          if (people.size() <= 4) return Change(s, step);
          command = "delete " + who;
          break;
        case 6:
          if (!firstStartCommand_ || (!shared && s.writerIndex != 0)) return Change(s, step);
          command = "firststart 2 " + std::to_string(Draw(2) ? 60000 : -30000);
          break;
      }
    }
    const std::string reply = s.process->Command(command);
    if (reply == "unknown") {
      firstStartCommand_ = false;  // an older test workstation
      return;
    }
    if (what == 3 || what == 5) Touched(command);
    story_ += std::string(1, s.name) + ": " + command.substr(0, 60) + " -> " + reply + "\n";
    // A change of a competitor the other writer deleted meanwhile is refused.
    if (!shared && command.rfind("add", 0) != 0) {
      EXPECT_EQ(reply, "ok") << s.name << ": " << command;
    }
  }

  // A writer killed right after its own change, before any save, and started again; or
  // (`rescue`) one that made an interim save, then a change, was killed and is started on
  // the rescued competition (the interim save), which lacks that change. Either gets the
  // change back. Writers without their file (`withoutFile`) are left alone.
  void KillRightAfterChange(int step, bool rescue, const std::map<int, int>& withoutFile) {
    std::vector<int> writers;
    for (int k = 0; k < 3; ++k)
      if (At(k).writer && At(k).withFile && !withoutFile.count(k)) writers.push_back(k);
    if (writers.empty() || !Enabled(rescue ? "rescue" : "killed right after its own change")) return;
    Station& s = At(writers[static_cast<size_t>(Draw(static_cast<int>(writers.size())))]);
    if (rescue) {
      EXPECT_TRUE(Saved(s.process->Command("interim"))) << s.name;
      story_ += std::string(1, s.name) + " interim save\n";
    }
    Change(s, step);
    Kill(s, false);
    Start(s, true, rescue);
  }

  // ---- changes made in dialogs ----
  // A command and its reply, told in the story.
  std::string Say(Station& s, const std::string& command) {
    const std::string reply = s.process->Command(command);
    story_ += std::string(1, s.name) + ": " + command.substr(0, 60) + " -> " + reply + "\n";
    return reply;
  }
  // Whether `s` comes to hold `text` (what a peer changed) within the bound, answered
  // while a dialog of it is open: a block arrived and applied meanwhile. A link cut or
  // a row closed may hold it back; then the dialog closes without it.
  bool Receives(Station& s, const std::string& text) {
    const std::string reply = s.process->CommandUntil(
        "describe", [&](const std::string& d) { return d.find(text) != std::string::npos; }, 250);
    const bool came = reply.find(text) != std::string::npos;
    story_ += std::string(1, s.name) + (came ? " received " : " did not receive ") + text + " with the dialog open\n";
    return came;
  }
  // Two writers with their file, the first drawn to act in the dialog; false without two.
  bool TwoWriters(int* x, int* y) {
    std::vector<int> writers;
    for (int k = 0; k < 3; ++k)
      if (At(k).writer && At(k).withFile && At(k).process && At(k).process->running()) writers.push_back(k);
    if (writers.size() < 2) return false;
    std::shuffle(writers.begin(), writers.end(), random_);
    *x = writers[0];
    *y = writers[1];
    return true;
  }
  // A competitor of the starting file that `s` holds in `cls` (0: any class), drawn; a
  // bib of 0 when none.
  std::pair<int, int> StartingCompetitor(Station& s, int cls) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [c, bib] : Candidates(s, false))
      if (bib < 500 && (cls == 0 || c == cls)) out.push_back({c, bib});
    if (out.empty()) return {cls, 0};
    return out[static_cast<size_t>(Draw(static_cast<int>(out.size())))];
  }
  // A bib of the new entrants that `s` does not hold in the class.
  int FreeBib(Station& s, int cls, int besides = 0) {
    std::set<int> held;
    for (const auto& [c, bib] : Candidates(s, false))
      if (c == cls) held.insert(bib);
    for (int tries = 0; tries < 40; ++tries) {
      const int bib = 500 + Draw(40);
      if (!held.count(bib) && bib != besides) return bib;
    }
    return 0;
  }
  // A name or club changed, or the competitor deleted, at (class, bib): what decides
  // whether the two fields of a sheet's edit can be looked for at the end.
  void Touched(const std::string& command) {
    std::stringstream in(command);
    std::string what;
    int cls = 0, bib = 0;
    in >> what >> cls >> bib;
    ++touches_[{cls, bib}];
  }

  // One of the changes in dialogs (`kind` 0..3, the last of two kinds); false when it
  // cannot be made now (fewer than two writers, or left out), and another change is made
  // instead.
  bool InDialog(int kind, int step) {
    static constexpr const char* kNames[] = {"sheet of one field", "draw", "start shift", "dialog left open",
                                             "dialog left open"};
    if (kind == 3) kind += Draw(2);
    // The first five go through the kinds in a drawn order, so that a run has each.
    if (dialogKinds_.empty()) {
      dialogKinds_ = {0, 1, 2, 3, 4};
      std::shuffle(dialogKinds_.begin(), dialogKinds_.end(), random_);
    }
    if (dialogsMade_ < dialogKinds_.size()) kind = dialogKinds_[dialogsMade_];
    if (!peerCommands_ || !Enabled("dialogs") || !Enabled(kNames[kind])) return false;
    int x = 0, y = 0;
    if (!TwoWriters(&x, &y)) return false;
    Station& s = At(x);
    Station& other = At(y);
    ++dialogsMade_;
    const std::string tag = std::to_string(step);
    switch (kind) {
      case 0: return SheetOfOneField(s, other, tag, false);
      case 1: return DrawWhileRegistered(s, other, tag);
      case 2: return StartShiftWhileTimed(s, other, tag);
      case 3: return SheetOfOneField(s, other, tag, true);
      default: return MassRegistrationWhileReceiving(s, other, tag);
    }
  }

  // `s` opens a competitor's sheet and changes his club; `other` changes his name
  // meanwhile, which reaches `s` before the OK or not. With `apply`, the club is taken
  // with "Käytä" before the block arrives, and the sheet is left as it is until its OK:
  // the club that stands everywhere is the one "Käytä" took, which the received block
  // must not have taken for the peers'. Both fields stand at the end, unless another
  // change touched them.
  bool SheetOfOneField(Station& s, Station& other, const std::string& tag, bool apply) {
    const auto [cls, bib] = StartingCompetitor(s, 0);
    if (bib == 0) return false;
    const std::string who = std::to_string(cls) + " " + std::to_string(bib) + " ";
    std::string club = "Seura " + std::string(1, s.name) + tag;
    const std::string name = "Nimi " + std::string(1, other.name) + tag;
    if (Say(s, "sheet " + who + "club " + club) != "open") return true;
    if (apply) {
      EXPECT_EQ(Say(s, "dialog apply"), "applied") << s.name;
    }
    const bool named = Say(other, "name " + who + name) == "ok";
    if (named && (apply || Draw(2))) Receives(s, name);
    EXPECT_EQ(Say(s, "dialog ok"), "ok") << s.name;
    Touched("sheet " + who);
    if (named) {
      Touched("name " + who);
      sheetEdits_.push_back({cls, bib, name, club});
    }
    return true;
  }

  // `s` draws a class (mostly keeping its bibs); `other` registers into it and times it
  // while the draw dialog is open, and the third, where it writes, times it too.
  bool DrawWhileRegistered(Station& s, Station& other, const std::string& tag) {
    const int cls = 1 + Draw(2);
    const bool sameBibs = Draw(4) != 0 || !Enabled("draw without its bibs");
    if (Say(s, "draw " + std::to_string(cls) + (sameBibs ? " 1" : " 0")) != "open") return true;
    if (!sameBibs) renumbered_.insert(cls);
    const std::string name = "Uusi " + std::string(1, other.name) + tag;
    if (const int bib = FreeBib(other, cls)) Say(other, "add " + std::to_string(cls) + " " + std::to_string(bib) + " " + name);
    for (Station& timer : stations_) {
      if (&timer == &s || !timer.writer || !timer.withFile) continue;
      const auto [c, b] = StartingCompetitor(timer, cls);
      if (b) Say(timer, "finish " + std::to_string(c) + " " + std::to_string(b) + " " + std::to_string(4300000 + Draw(900000)));
    }
    if (Draw(2)) Receives(s, name);
    EXPECT_EQ(Say(s, "dialog done"), "ok") << s.name;
    return true;
  }

  // `s` shifts a class's start; `other` times it and gives one of it a start meanwhile.
  bool StartShiftWhileTimed(Station& s, Station& other, const std::string&) {
    const int cls = 1 + Draw(2);
    const char* amounts[] = {"+00:01:00", "+00:00:30", "-00:00:30"};
    if (Say(s, "shift " + std::to_string(cls) + " " + amounts[Draw(3)]) != "open") return true;
    const auto [c, b] = StartingCompetitor(other, cls);
    const std::string who = std::to_string(c) + " " + std::to_string(b) + " ";
    if (b) Say(other, (Draw(2) ? "finish " + who + std::to_string(4300000 + Draw(900000))
                                : "start " + who + std::to_string(3600000 + Draw(6000) * 100)));
    EXPECT_EQ(Say(s, "dialog done"), "ok") << s.name;
    return true;
  }

  // `s` enters a competitor at the mass registration; `other` renames one meanwhile, which
  // is applied at `s` with the desk open; `s` enters another and closes the desk. Both
  // entries reach every workstation (the comparison at the end shows it).
  bool MassRegistrationWhileReceiving(Station& s, Station& other, const std::string& tag) {
    const int cls = 1 + Draw(2);
    const int first = FreeBib(s, cls);
    const int second = FreeBib(s, cls, first);
    if (!first || !second) return false;
    const std::string entrant = "Joukko " + std::string(1, s.name) + tag;
    if (Say(s, "mass " + std::to_string(cls) + " " + std::to_string(first) + " " + entrant + "a") != "open") return true;
    const auto [c, b] = StartingCompetitor(other, 0);
    const std::string name = "Nimi " + std::string(1, other.name) + tag;
    if (b) {
      const std::string command = "name " + std::to_string(c) + " " + std::to_string(b) + " " + name;
      if (Say(other, command) == "ok") Receives(s, name);
      Touched(command);
    }
    EXPECT_EQ(Say(s, "dialog add " + std::to_string(second) + " " + entrant + "b"), "added") << s.name;
    EXPECT_EQ(Say(s, "dialog done"), "ok") << s.name;
    return true;
  }

  // The sheets' edits whose two fields no other change touched stand as made, in the
  // competition saved at A (equal to the others').
  void CheckBothFieldsStand() {
    if (sheetEdits_.empty() || HasFailure()) return;
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(At(0).folder + "/kisa.dat"), 0);
    for (const SheetEdit& e : sheetEdits_) {
      if (renumbered_.count(e.cls) || touches_[{e.cls, e.bib}] != 2) continue;
      const int index = FindCompetitorByClassBib(e.cls, e.bib);
      ASSERT_GE(index, 0) << Code(e.cls) << " " << e.bib << "\n" << story_;
      EXPECT_EQ(Text(CompetitorAt(index).name), e.name) << Code(e.cls) << " " << e.bib << "\n" << story_;
      EXPECT_EQ(Text(CompetitorAt(index).club), e.club) << Code(e.cls) << " " << e.bib << "\n" << story_;
    }
  }
  struct SheetEdit {
    int cls, bib;
    std::string name, club;
  };
  std::vector<SheetEdit> sheetEdits_;
  std::map<std::pair<int, int>, int> touches_;  // (class, bib) -> name, club and deletion commands
  std::set<int> renumbered_;                      // classes drawn anew without their bibs
  std::vector<int> dialogKinds_;
  size_t dialogsMade_ = 0;
  // ---- end of the changes made in dialogs ----

#include "network/tests/convergence3_situations.inc"

  // A workstation takes the competition of its first send peer by the network copy
  // ("Imurointi verkosta") and saves it over its own file, as an operator replacing a
  // competition gone astray. With no connection up the copy is refused, and told.
  void CopyFromPeer() {
    std::vector<int> stations;
    for (int k = 0; k < 3; ++k)
      if (At(k).withFile) stations.push_back(k);
    if (stations.empty() || !Enabled("network copy")) return;
    Station& s = At(stations[static_cast<size_t>(Draw(static_cast<int>(stations.size())))]);
    // As an operator would, once a connection is up (one just started connects first).
    for (int round = 0; round < 100 && s.process->Command("peerstate").find(" open") == std::string::npos; ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string offered = s.process->Command("offered");
    EXPECT_EQ(s.process->Command("savechoice " + s.folder + "/kisa.dat"), "ok");
    EXPECT_EQ(s.process->Command("copy"), "ok");
    // Each command is answered after the messages that came are handled: once the copy
    // no longer runs, its Save As has come or it will not.
    std::string result = "not taken";
    for (int round = 0; round < 300; ++round) {
      if (s.process->Command("copying") == "copying 1") {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      if (s.process->Command("offered") != offered) result = "taken and saved";
      break;
    }
    story_ += std::string(1, s.name) + " copied the competition of its first send peer: " + result + "\n";
  }

  // Once every link is up and quiet: nothing waits at any workstation, and all three
  // hold the same competition in two looks in a row. False when that did not come within
  // the bound.
  bool Quiet() {
    std::string last;
    for (int round = 0; round < 150; ++round) {
      std::string all;
      bool empty = true;
      std::vector<std::string> described;
      notQuiet_.clear();
      for (Station& s : stations_) {
        const std::string pending = s.process->Command(peerCommands_ ? "pendingall" : "pending");
        empty = empty && pending == "pending 0";
        described.push_back(s.process->Command("describe"));
        notQuiet_ += std::string(1, s.name) + " " + pending + "; ";
      }
      const bool equal = described[0] == described[1] && described[1] == described[2];
      if (!equal) notQuiet_ += "not equal";
      if (empty && equal && described[0] == last) return true;
      last = equal ? described[0] : "";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The three from the starting file, joined as the layout says, with the writers drawn
  // and started in a random order.
  void StartCrew(const LayoutCase& layout, unsigned seed) {
    namespace fs = std::filesystem;
    StartingFile();

    stations_.resize(3);
    for (int k = 0; k < 3; ++k) {
      Station& s = stations_[static_cast<size_t>(k)];
      s.name = static_cast<char>('A' + k);
      s.last = 11 + k;
      s.folder = Path(std::string(1, s.name));
      fs::create_directories(s.folder);
      fs::copy_file(Path("alku.dat"), s.folder + "/kisa.dat");
      fs::copy_file(Path("alku.txt"), s.folder + "/kisa.txt");
    }
    for (const auto& [from, to, all] : layout.links) {
      At(from).outgoing.push_back(static_cast<int>(links_.size()));
      linkEnds_.push_back({from, to, all != 0});
      links_.push_back(std::make_unique<testing::WorkstationLink>(layout.oneAddress ? 11 : 11 + from,
                                                                  layout.oneAddress ? 11 : 11 + to,
                                                                  seed * 7u + links_.size()));
      links_.back()->SetRefuseWhileDown(Enabled("peer not up at start"));
    }
    // Two or three writers.
    writers_ = 2 + Draw(2);
    if (!Enabled("two writers at once")) writers_ = 1;
    std::vector<int> order = {0, 1, 2};
    std::shuffle(order.begin(), order.end(), random_);
    // A lone writer of a hub or chain is C, whose changes reach one of the others only
    // when passed on.
    if (writers_ == 1 && layout.layout != Layout::AllToAll) order = {2, 0, 1};
    for (int w = 0; w < writers_; ++w) {
      stations_[static_cast<size_t>(order[static_cast<size_t>(w)])].writer = true;
      stations_[static_cast<size_t>(order[static_cast<size_t>(w)])].writerIndex = w;
    }
    // Started in a random order.
    std::shuffle(order.begin(), order.end(), random_);
    for (int k : order) {
      WriteIni(At(k));
      Start(At(k), true);
      if (::testing::Test::HasFatalFailure()) return;
    }
    peerCommands_ = At(0).process->Command("pendingall") != "unknown";
  }

  // Once every link is up: quiet, saved, and the three compared.
  void SettleAndCompare() {
    namespace fs = std::filesystem;
    const bool quiet = Quiet();
    // For a run that does not become quiet, the connections as they stand then (the
    // workstations end below).
    std::string connections;
    if (!quiet) {
      for (Station& s : stations_) connections += std::string(1, s.name) + " " + s.process->Command("peerstate") + "\n";
      for (size_t k = 0; k < links_.size(); ++k)
        connections += "link " + std::to_string(k) + " " + std::string(1, static_cast<char>('A' + linkEnds_[k].from)) +
                       "->" + std::string(1, static_cast<char>('A' + linkEnds_[k].to)) + ": " + links_[k]->State() + "\n";
    }

    std::map<std::string, std::string> boxes;
    for (Station& s : stations_) {
      EXPECT_TRUE(Saved(s.process->Command("save"))) << s.name;
      boxes[std::string(1, s.name)] = s.process->Command("boxes");
    }
    StopAll();
    std::string told;
    for (const auto& [name, text] : boxes) told += name + " " + text + "\n";

    KeepFolders();
    std::vector<std::map<std::string, testing::SavedRecord>> records;
    for (Station& s : stations_) {
      ClearCompetition();
      ASSERT_GE(OpenCompetitionFile(s.folder + "/kisa.dat"), 0) << s.name;
      records.push_back(Records());
    }
    for (int k = 1; k < 3; ++k) {
      const std::string differences =
          testing::SavedRecordDifferences(records[0], records[static_cast<size_t>(k)], "A", std::string(1, At(k).name));
      EXPECT_TRUE(differences.empty()) << "A and " << At(k).name << " differ:\n" << differences << told << story_;
      for (const char* extension : kCompanions) {
        std::string a, other;
        platform::ReadWholeFile(CompanionFilePath(At(0).folder + "/kisa.dat", extension), &a);
        platform::ReadWholeFile(CompanionFilePath(At(k).folder + "/kisa.dat", extension), &other);
        if (std::string(extension) == ".txt" && !Enabled("comments file in the same order")) {
          a = SortedSections(CompanionFilePath(At(0).folder + "/kisa.dat", extension));
          other = SortedSections(CompanionFilePath(At(k).folder + "/kisa.dat", extension));
        }
        EXPECT_TRUE(a == other) << extension << " of A and " << At(k).name << " differ:\nA:\n"
                                << a << "\n" << At(k).name << ":\n" << other << "\n" << story_;
      }
    }
    if (!quiet) {
      ADD_FAILURE() << "the three did not become equal and quiet within the bound (last: " << notQuiet_ << ")\n"
                    << connections;
    }
  }

  testing::TempDir temp_;
  std::string notQuiet_;  // what the last look found while not quiet
  std::mt19937 random_;
  std::vector<Station> stations_;
  struct LinkEnd {
    int from, to;
    bool all;
  };
  std::vector<LinkEnd> linkEnds_;
  std::vector<std::unique_ptr<testing::WorkstationLink>> links_;
  int writers_ = 2;
  bool firstStartCommand_ = true;
  bool peerCommands_ = true;
  bool situationsMade_ = true;  // the run makes the situations
  std::string story_;
  bool kept_ = false;
};

class ThreeWorkstationsTest : public ThreeWorkstations, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ThreeWorkstationsTest, ChangingAtOnceWithFaultsEndEqual) {
  RunSeed(GetParam(), getenv("CONVERGENCE_SEED") ? static_cast<unsigned>(atoi(getenv("CONVERGENCE_SEED"))) : 6565u);
}

// The seeds that once failed, each in the layout it failed in, run in every build: each
// showed a fault of its own (a comment of a competitor deleted while his class was drawn
// anew, a new entrant given a bib a draw took another from, a creation come again after
// a copy, a sheet's OK writing back the bib a draw changed, a deletion made before a draw
// whose dialog was still open, a new entrant given the bib of a received one renamed
// since, a rescue, a clash, a change kept aside before a restart, a workstation that
// never started) and keeps it mended. Those that failed before the runs made the
// situations run without them, so that each runs the story it failed in.
struct FailedSeed {
  unsigned seed;
  Layout layout;
  bool situations = false;
};
constexpr FailedSeed kFailedSeeds[] = {
    {17, Layout::Chain}, {26, Layout::Chain}, {42, Layout::RingOnOneAddress}, {45, Layout::Hub},
    {53, Layout::RingOnOneAddress}, {59, Layout::Hub}, {128, Layout::Chain}, {153, Layout::Chain},
    {155, Layout::Hub}, {157, Layout::Chain}, {161, Layout::Hub}, {161, Layout::RingOnOneAddress},
    {168, Layout::Chain}, {200, Layout::Chain}, {212, Layout::Chain}, {219, Layout::RingOnOneAddress}, {309, Layout::RingOnOneAddress},
    {404, Layout::Hub}, {550, Layout::Chain}, {583, Layout::Hub}, {602, Layout::RingOnOneAddress},
    {629, Layout::AllToAll}, {677, Layout::RingOnOneAddress}, {840, Layout::RingOnOneAddress},
    {1131, Layout::Chain}, {1541, Layout::RingOnOneAddress}, {3160, Layout::Chain}, {3261, Layout::Hub},
    {3401, Layout::AllToAll}, {3710, Layout::RingOnOneAddress}, {3861, Layout::RingOnOneAddress},
    // With the situations: a change of one not held whose creation Z got all the same,
    // by Y's catch-up (the situation now keeps to its premise).
    {8, Layout::AllToAll, true},
    // Once in three: C deletes H21 104, A gives 104 to a new entrant, B (its row from A
    // closed) deletes the old 104 too; then the entrant is renamed at A while B's sheet
    // changes his club, C draws H21 anew with new bibs and deletes whoever holds 104
    // then: A ended with one of them under the clash bib -104, C with him under 104.
    {53, Layout::RingOnOneAddress, true},
    // Five in eight on a loaded machine: B's draw of N20 gave 205 to another competitor
    // while C (its way to B cut) still had the old 205; the deletion against a time row
    // took C's 205, rightly not the one B held under 205, and the situation took that
    // as lost. It now picks a bib the three hold for one competitor.
    {14, Layout::Hub, true},
    // Twice in nine runs and once in four: two entrants asked one bib (a draw or a mass
    // registration gave it to one while a desk gave it to the other) and a workstation
    // deleted the one wearing it:
    // the peers gave the bib back to the one under its clash bib, the deleting one left
    // him there.
    {237, Layout::Hub, true},
    {315, Layout::Chain, true},
    // Once in four: B's mass registration desk, still open, entered Joukko under 534
    // when C's new entrant of 534 (made earlier) came; B's entrant stepped aside to -534
    // and his creation then went naming -534, so A and C left him there while B gave
    // him the bib. A creation now goes asking the bib he was given.
    {603, Layout::Chain, true},
    // Once in one to three: the situations not made during the run were tried at its end
    // before the changes on their way had come (C's class drawn anew, renames), so no
    // competitor was held alike by all three and the situation was never made.
    {468, Layout::Hub, true},
    {574, Layout::Chain, true},
    // Twice in five: the deletion against a time row took the bib's wearer, and the one a
    // draw had put aside under its clash bib rightly stepped up to wear it; the situation
    // took him for the one deleted. It now takes a bib nobody stands aside from.
    {913, Layout::Hub, true},
    // Once in three: B's sheet changed the club of C's new entrant under a bib B had
    // deleted (C having seen it) while C renamed him; the entrant's whole record came to B
    // again meanwhile and took the club and sex the sheet had written, so B sent a blank
    // sex, later than C's 'M'. A took the blank for no sex given and kept the 'M'. A blank
    // sex now takes the sex away at the receiver.
    {82, Layout::RingOnOneAddress, true},
};

class FailedSeedsTest : public ThreeWorkstations, public ::testing::WithParamInterface<FailedSeed> {};

TEST_P(FailedSeedsTest, EndEqual) {
  situationsMade_ = GetParam().situations;
  for (const LayoutCase& layout : kLayouts)
    if (layout.layout == GetParam().layout) RunSeed(layout, GetParam().seed);
}

void ThreeWorkstations::RunSeed(const LayoutCase& layout, unsigned seed) {
  namespace fs = std::filesystem;
  const int steps = getenv("CONVERGENCE3_STEPS") ? atoi(getenv("CONVERGENCE3_STEPS")) : 60;
  random_.seed(seed);
  SCOPED_TRACE("CONVERGENCE_SEED=" + std::to_string(seed) + ", " + layout.name);
  StartCrew(layout, seed);
  // A workstation that did not start (its port not told within the bound) ends the run.
  if (HasFatalFailure()) return;
  PlanSituations(seed, steps);
  const bool closing = peerCommands_ && Enabled("peer closed and opened");
  // A workstation that changes nothing of its own is started without its file once, at
  // a step of the first half.
  const int filelessStep = Enabled("started without its file") ? 2 + Draw(std::max(1, steps / 2)) : -1;

  // Rows closed, and at which step each opens again.
  std::map<std::pair<int, int>, int> closed;
  std::map<int, int> withoutFile;  // station -> step its file comes back
  int kills = 0, cuts = 0;
  for (int step = 0; step < steps && !HasFatalFailure(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    for (auto it = closed.begin(); it != closed.end();) {
      if (it->second > step) {
        ++it;
        continue;
      }
      EXPECT_EQ(At(it->first.first).process->Command("openpeer " + std::to_string(it->first.second)), "ok");
      story_ += std::string(1, At(it->first.first).name) + " opened row " + std::to_string(it->first.second) + "\n";
      it = closed.erase(it);
    }
    for (auto it = withoutFile.begin(); it != withoutFile.end();) {
      if (it->second > step) {
        ++it;
        continue;
      }
      Kill(At(it->first));
      Start(At(it->first), true);
      it = withoutFile.erase(it);
    }
    if (const char* traced = getenv("CONVERGENCE3_TRACE")) {
      // A competitor's row ("H21/00110") at each workstation before each step.
      for (Station& s : stations_) {
        const std::string d = s.process && s.process->running() ? s.process->Command("describe") : "";
        const size_t at = d.find(traced);
        story_ += "  " + std::string(1, s.name) + " holds " + (at == std::string::npos ? "-" : d.substr(at, d.find('|', at) - at)) + "\n";
      }
    }
    if (step == filelessStep) {
      for (int k = 0; k < 3; ++k) {
        if (At(k).writer || At(k).acted || withoutFile.count(k)) continue;
        Kill(At(k));
        Start(At(k), false);
        withoutFile[k] = step + 2 + Draw(4);
        break;
      }
    }
    MakeDueSituations(step, false, closed, withoutFile);
    // Each run has a writer killed right after its own change, and a rescue.
    if (step == steps / 3 || step == 2 * steps / 3) KillRightAfterChange(step, step != steps / 3, withoutFile);
    if (step == steps / 2) CopyFromPeer();
    const int what = Draw(40);
    // ---- changes made in dialogs: four of the draws of a change ----
    if (what >= 24 && what < 28 && InDialog(what - 24, step)) continue;
    // ---- end of the changes made in dialogs ----
    if (what < 28) {
      std::vector<int> writers;
      for (int k = 0; k < 3; ++k)
        if (At(k).writer && At(k).withFile) writers.push_back(k);
      if (!writers.empty()) Change(At(writers[static_cast<size_t>(Draw(static_cast<int>(writers.size())))]), step);
    } else if (what < 32) {
      const int k = Draw(3);
      if (!Enabled("kills")) continue;
      if (withoutFile.count(k)) continue;
      Kill(At(k));
      Start(At(k), true);
      ++kills;
    } else if (what < 35) {
      const int k = Draw(static_cast<int>(links_.size()));
      if (!Enabled("cuts")) continue;
      links_[static_cast<size_t>(k)]->Cut();
      story_ += "link " + std::to_string(k) + " cut\n";
      ++cuts;
    } else if (what < 38) {
      const int k = Draw(static_cast<int>(links_.size()));
      if (!Enabled("delays")) continue;
      const int delay = Draw(3) * 15;
      links_[static_cast<size_t>(k)]->SetDelayMs(delay);
      story_ += "link " + std::to_string(k) + " delays up to " + std::to_string(delay) + " ms\n";
    } else if (what == 39) {
      KillRightAfterChange(step, Draw(2) == 1, withoutFile);
    } else if (what == 38 && closing) {
      const int k = Draw(3);
      const int row = Draw(static_cast<int>(At(k).outgoing.size()));
      if (closed.count({k, row})) continue;
      EXPECT_EQ(At(k).process->Command("closepeer " + std::to_string(row)), "ok");
      closed[{k, row}] = step + 1 + Draw(5);
      story_ += std::string(1, At(k).name) + " closed row " + std::to_string(row) + "\n";
    }
  }
  // Every link up and quiet, every workstation with its file; the situations not made
  // yet made then (their rows opened again).
  for (const auto& [row, until] : closed) EXPECT_EQ(At(row.first).process->Command("openpeer " + std::to_string(row.second)), "ok");
  closed.clear();
  for (const auto& [k, until] : withoutFile) {
    if (HasFatalFailure()) return;
    Kill(At(k));
    Start(At(k), true);
  }
  withoutFile.clear();
  // Quiet first, as said: a situation picks a competitor all three hold alike, which
  // changes still on their way (a class drawn anew, a rename) may leave none of.
  if (peerCommands_ && !HasFatalFailure()) Quiet();
  MakeDueSituations(steps, true, closed, withoutFile);
  for (const auto& [row, until] : closed) EXPECT_EQ(At(row.first).process->Command("openpeer " + std::to_string(row.second)), "ok");
  if (HasFatalFailure()) return;
  for (auto& link : links_) link->SetDelayMs(0);
  if (Enabled("kills") && Enabled("cuts")) {
    EXPECT_GT(kills + cuts, 0) << "the seed drew no fault";
  }
  SettleAndCompare();
  CheckBothFieldsStand();
  CheckSituationsMade();
  if (getenv("CONVERGENCE3_STORY")) printf("%s", story_.c_str());
}

// Changes made at two workstations in quick turns, each given before the other's has
// arrived, on the crew of all to all without other faults: the smallest runs that show
// what two writers at once do.
struct CrossingCase {
  const char* name;
  // "<A|B|C>:<command>"; "<A|B|C>~<text>" waits until the workstation's state holds the
  // text, "<A|B|C>!<text>" until it no longer does (what a peer did has reached it);
  // "*<ms>" lets the clocks go on, so that the next change is later by the clock.
  std::vector<std::string> commands;
  const char* knownFailing;           // the name in kKnownFailing that holds it back, or null
};

const CrossingCase kCrossings[] = {
    {"registrations at two, then a deletion",
     {"A:add 1 600 Aaa", "B:add 1 700 Bbb", "A:delete 1 110"},
     "registrations at two workstations at once"},
    {"edits of different competitors in turns",
     {"A:add 1 600 Aaa", "B:add 1 700 Bbb", "A:comment 1 101 Hx", "B:start 1 105 3966400", "A:name 1 103 Nimi",
      "B:finish 1 102 4788011", "A:delete 1 110", "B:comment 1 111 Hy"},
     "registrations at two workstations at once"},
    {"deletions at three at once", {"A:delete 1 104", "B:delete 1 107", "C:delete 1 108"},
     "deletions at two workstations at once"},
    {"finishes and starts of different competitors at three",
     {"A:finish 1 101 4300000", "B:start 1 102 3700000", "C:finish 1 104 4400000", "B:finish 1 102 4500000",
      "A:start 1 105 3800000"},
     nullptr},
    {"the same bib registered at two", {"A:add 1 650 Aaa", "B:add 1 650 Bbb"}, "same competitor at two workstations"},
    {"an edit at one and a deletion at the other", {"A:name 1 105 Nimi", "B:delete 1 105"},
     "same competitor at two workstations"},
    // The one a new entrant took the bib from is deleted at his clash bib elsewhere: he
    // alone goes, never his class.
    {"a held bib given all the same, the one moved deleted at his clash bib",
     {"A:addheld 1 105 Pitaja Aa", "B~|1/-105/", "B:delete 1 -105"}, nullptr},
    // A deletes a no-show, B gives his bib to a new entrant after seeing that, and C,
    // whom neither reached, deletes the no-show later by the clock: the entrant stays.
    {"a bib deleted, given anew, and deleted again by one unaware of both",
     {"A:closepeer 1", "B:closepeer 1", "A:delete 1 104", "B!|1/104/", "B:add 1 104 Uusi Bb", "*300", "C:delete 1 104",
      "A:openpeer 1", "B:openpeer 1"},
     nullptr},
    // Deleted elsewhere while his time row is here: deleted here too, the row keeps its time.
    {"a deletion of one with a time row at another", {"A:timerow 1 106", "B~|1/106/", "B:delete 1 106"}, nullptr},
};

class CrossingChangesTest : public ThreeWorkstations, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(CrossingChangesTest, EndEqual) {
  const CrossingCase& crossing = GetParam();
  random_.seed(6565);
  StartCrew(kLayouts[0], 6565);
  for (const std::string& line : crossing.commands) {
    if (line[0] == '*') {
      std::this_thread::sleep_for(std::chrono::milliseconds(atoi(line.c_str() + 1)));
      continue;
    }
    Station& s = At(line[0] - 'A');
    if (line[1] == '~' || line[1] == '!') {
      const std::string text = line.substr(2);
      const bool holds = line[1] == '~';
      const std::string state = s.process->CommandUntil(
          "state", [&](const std::string& d) { return (d.find(text) != std::string::npos) == holds; }, 120000);
      ASSERT_EQ(state.find(text) != std::string::npos, holds) << line << "\n" << state << "\n" << story_;
      story_ += line + "\n";
      continue;
    }
    story_ += line + " -> " + s.process->Command(line.substr(2)) + "\n";
  }
  SettleAndCompare();
}

// By hand: two saved competitions compared as the run compares them, to look into a
// failure (CONVERGENCE3_COMPARE=<first.dat>,<second.dat>).
TEST(ThreeWorkstationsByHand, DISABLED_CompareTwoSavedCompetitions) {
  const char* paths = getenv("CONVERGENCE3_COMPARE");
  if (!paths || !strchr(paths, ',')) GTEST_SKIP() << "CONVERGENCE3_COMPARE=<first.dat>,<second.dat>";
  const std::string first(paths, strchr(paths, ',')), second(strchr(paths, ',') + 1);
  std::vector<std::map<std::string, testing::SavedRecord>> records;
  for (const std::string& path : {first, second}) {
    ClearCompetition();
    ASSERT_GE(OpenCompetitionFile(path), 0) << path;
    records.push_back(Records());
  }
  const std::string differences = testing::SavedRecordDifferences(records[0], records[1], "first", "second");
  EXPECT_TRUE(differences.empty()) << differences;
}

std::string CaseName(const char* text) {
  std::string name;
  for (const char* c = text; *c; ++c)
    if (isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

// Only what is not held back is registered: a case held back is not run at all (and so
// is never counted as a skipped test), until CONVERGENCE3_ENABLE names it.
std::vector<CrossingCase> EnabledCrossings() {
  std::vector<CrossingCase> out;
  for (const CrossingCase& c : kCrossings)
    if (!c.knownFailing || Enabled(c.knownFailing)) out.push_back(c);
  return out;
}

std::vector<LayoutCase> EnabledLayouts() {
  std::vector<LayoutCase> out;
  for (const LayoutCase& l : kLayouts)
    if (l.layout == Layout::AllToAll || Enabled(l.name)) out.push_back(l);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Crossings, CrossingChangesTest, ::testing::ValuesIn(EnabledCrossings()),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) { return CaseName(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Layouts, ThreeWorkstationsTest, ::testing::ValuesIn(EnabledLayouts()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return CaseName(info.param.name); });

std::string SeedName(const ::testing::TestParamInfo<FailedSeed>& info) {
  for (const LayoutCase& l : kLayouts)
    if (l.layout == info.param.layout)
      return std::to_string(info.param.seed) + CaseName(l.name) + (info.param.situations ? "withsituations" : "");
  return std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FailedSeedsTest, ::testing::ValuesIn(kFailedSeeds), SeedName);

}  // namespace
}  // namespace tikora::three_workstations
