// A headless workstation in a process of its own, for the network tests and the
// replication benchmark: its own competition (classes H21 and N20), its own network
// tables, and a line protocol on stdin/stdout by which the test drives it.
//
//   listen                      -> "port <n>"      workstations are awaited
//   peer <row> <last> <port> <all>  -> "ok"        a send peer at 127.0.0.<last>
//   connect                     -> "bound <n>"     connects the send peers
//   add <class> <bib> <name>    -> "index <i>"     registers a competitor (announced)
//   finish <class> <bib> <t>    -> "ok"            a finish time in hundredths (announced)
//   state                       -> "state <count>|<class>/<bib>/<name>/<finish>|..."
//   applied                     -> "applied <n>|<record>|..." the received blocks applied
//   count                       -> "count <applied> <sent>" blocks applied and sent
//   boxes                       -> "boxes <n>|<caption>: <text>|..."
//   populate <n>                -> "ok"            a competition of n competitors to copy
//   describe                    -> "competition <classes> <competitors>|<row>|..."
//   classbest <class> <best>    -> "ok"            a class's moose best (its class page's)
//   classes                     -> "classes <code>,<code>,..." the class codes in their order
//   title <text>                -> "ok"            the main window's caption
//   copy                        -> "ok" / "error"  asks send peer 0's workstation for its competition
//   copying                     -> "copying <0|1>" whether a copy is under way here
//   quit                        -> "bye"
//
// A fifth argument "rescue" answers the start-up's offer of the rescued competition
// ("Pelastettu kilpailu") with Yes, as an operator after a kill takes it.
//
// With a third argument "program" and a fourth, the competition file, it is the program
// itself: its own start-up (settings and network roles from Tikora.ini of the folder, the
// competition opened, the real main window) with no test reset of any state, so what
// the program leaves out at start-up is left out here too. The commands then act as the
// operator would through the program's own operations:
//   port                        -> "port <n>"      where its listener listens
//   finish <class> <bib> <t>    -> "ok"            a finish given as the time list gives it
//   add <class> <bib> <name>    -> "index <i>"     a new competitor (announced)
//   populate <n>                -> "ok"            as above, the settings' XML fields kept
//   copy                        -> "ok"            the menu command "Imurointi verkosta"
//   savechoice <path>           -> "ok"            the answer to the next file chooser
//   offered                     -> "offered <n>|<name>|..." names file choosers proposed
//   title                       -> "title <caption>" the main window's caption
//   pending                     -> "pending <n>"   blocks waiting for send peer 0
//   start <class> <bib> <t>     -> "ok"            a start as the time list gives it
//   delete <class> <bib>        -> "ok"            the competitor deleted, as the sheet's delete
//   name <class> <bib> <name>   -> "ok"            the name typed on the competitor sheet, OK
//   comment <class> <bib> <text> -> "ok"           the competitor's comment written and accepted
//   save                        -> "saved <rc>"    "&Entiselle nimelle talteen"
//   interim                     -> "saved <rc>"    the interim save (F2, "valitalletus.tmp")
//   closepeer <row>             -> "ok"            the row closed on the client page ("Sulje valitut")
//   openpeer <row>              -> "ok"            the row connected on the client page ("Yhdist\xe4 valitut")
//   pendingall                  -> "pending <n>"   blocks waiting for all send peers
//   firststart <class> <shift>  -> "ok"            the class's first start and its starts moved by shift
//   state, describe, boxes, copying as above
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/competitor_table.h"
#include "mainwindow/file_commands.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "mainwindow/startup.h"
#include "services/capture.h"
#include "services/time_assign.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/net_copy.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/tests/workstation_setup.h"
#include "platform/socket.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {
namespace {

std::vector<std::string> appliedRecords;
std::vector<std::string> offeredNames;

int SentBlocks() {
  int sent = 0;
  for (const SendPeer& p : Network().sendPeers) sent += std::max(p.blocksSent.load(), 0);
  return sent;
}

std::string Handle(platform::Hwnd main, const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  NetworkState& net = Network();
  if (command == "listen") {
    if (StartReceiving(main) != 0) return "error";
    return "port " + std::to_string(net.listener.port);
  }
  if (command == "peer") {
    int row = 0, last = 0, port = 0, all = 0;
    in >> row >> last >> port >> all;
    SendPeer& p = net.sendPeers[static_cast<size_t>(row)];
    platform::ParseIPv4("127.0.0." + std::to_string(last), &p.address);
    p.port = static_cast<uint16_t>(port);
    p.all = static_cast<uint8_t>(all);
    p.blocksSent = 0;
    return "ok";
  }
  if (command == "connect") {
    net.sendBound = ConnectSendPeers(main);
    return "bound " + std::to_string(net.sendBound);
  }
  if (command == "add") {
    int cls = 0, bib = 0;
    std::string name;
    in >> cls >> bib;
    std::getline(in >> std::ws, name);
    // As the desk: a bib the class holds already (one come from a peer meanwhile) is not
    // given a second time.
    if (FindCompetitorByClassBib(cls, bib) >= 0) return "taken";
    const int index = AddCompetitor(cls, bib, name, false);
    FindChanges();  // as the window thread does after a command
    return "index " + std::to_string(index);
  }
  if (command == "finish") {
    int cls = 0, bib = 0, time = 0;
    in >> cls >> bib >> time;
    const int index = FindCompetitorByClassBib(cls, bib);
    if (index < 0) return "error";
    SetFinishTime(index, time, false);
    RecomputeCompetitor(index);
    FindChanges();
    return "ok";
  }
  if (command == "state") return testing::DescribeCompetitors();
  if (command == "applied") {
    std::string out = "applied " + std::to_string(appliedRecords.size());
    for (const std::string& r : appliedRecords) out += "|" + r;
    return out;
  }
  if (command == "count") {
    return "count " + std::to_string(appliedRecords.size()) + " " + std::to_string(SentBlocks());
  }
  if (command == "populate") {
    int n = 0;
    in >> n;
    testing::PopulateCompetition(n);
    return "ok";
  }
  if (command == "describe") return testing::DescribeCompetition();
  if (command == "classbest") {
    int cls = 0, best = 0;
    in >> cls >> best;
    if (cls < 1 || cls > Event().ClassCount()) return "error";
    ClassAt(cls).orderValue = static_cast<int16_t>(best);
    return "ok";
  }
  if (command == "title") {
    std::string text;
    std::getline(in >> std::ws, text);
    platform::SetWindowText(main, text);
    return "ok";
  }
  if (command == "copy") return StartNetCopy(main) == 0 ? "ok" : "error";
  if (command == "copying") return std::string("copying ") + (net.copyRow >= 0 ? "1" : "0");
  if (command == "classes") {
    std::string out = "classes ";
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
      std::string code(ClassAt(cls).code.data(), 6);
      out += code.substr(0, code.find_last_not_of(' ') + 1) + ",";
    }
    return out;
  }
  if (command == "boxes") {
    const auto& shown = platform::ShownMessageBoxes();
    std::string out = "boxes " + std::to_string(shown.size());
    for (const auto& box : shown) out += "|" + box.caption + ": " + box.text;
    return out;
  }
  return "unknown";
}

std::string HandleProgram(platform::Hwnd main, const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  NetworkState& net = Network();
  if (command == "port") return "port " + std::to_string(net.listener.port);
  if (command == "finish") {
    int cls = 0, bib = 0, time = 0;
    in >> cls >> bib >> time;
    const int index = FindCompetitorByClassBib(cls, bib);
    if (index < 0) return "error";
    const bool taken = SetFinishTimeConfirmed(index, time, false, false) == index;
    FindChanges();
    return taken ? "ok" : "error";
  }
  if (command == "populate") {
    int n = 0;
    in >> n;
    testing::PopulateCompetition(n, false);
    return "ok";
  }
  if (command == "copy") {
    platform::PostMessage(main, platform::WM_COMMAND, kNetCopyMenuCommand, 0);
    return "ok";
  }
  if (command == "savechoice") {
    std::string path;
    std::getline(in >> std::ws, path);
    platform::ScriptFileDialog(path, [](const platform::FileDialogRequest& r) { offeredNames.push_back(r.fileName); });
    return "ok";
  }
  if (command == "offered") {
    std::string out = "offered " + std::to_string(offeredNames.size());
    for (const std::string& name : offeredNames) out += "|" + name;
    return out;
  }
  if (command == "title") return "title " + platform::GetWindowText(main);
  if (command == "pending") return "pending " + std::to_string(PendingBlockCount(0));
  if (command == "start" || command == "delete" || command == "name" || command == "comment") {
    int cls = 0, bib = 0;
    in >> cls >> bib;
    std::string text;
    std::getline(in >> std::ws, text);
    const int index = FindCompetitorByClassBib(cls, bib);
    if (index < 0) return "error";
    if (command == "start")
      return SetStartTimeConfirmed(index, atoi(text.c_str()), false, false) == index ? "ok" : "error";
    if (command == "delete") return DeleteCompetitor(index, true) >= 0 ? "ok" : "error";
    if (command == "name") {
      platform::ScriptDialog("KILPAILIJA", [text](platform::Hwnd sheet) {
        platform::PropSheetSetCurSel(sheet, 0);
        platform::UserSetText(platform::GetDlgItem(platform::PropSheetGetPage(sheet, 0), sheet_ids::kName), text);
        platform::PropSheetPressButton(sheet, platform::PSBTN_OK);
      });
      EditCompetitor(main, index);
      return "ok";
    }
    platform::ScriptDialog("OUNASVAARA", [text](platform::Hwnd d) {
      platform::UserSetText(platform::GetDlgItem(d, kCommentText), text);
      platform::UserClick(platform::GetDlgItem(d, kCommentAccept));
      platform::UserClick(platform::GetDlgItem(d, kCommentDone));
    });
    platform::DialogBox(main, "OUNASVAARA", CommentsDlgProc,
                        platform::MakeLParam(static_cast<uint32_t>(cls), static_cast<uint32_t>(index)));
    return "ok";
  }
  if (command == "save") return "saved " + std::to_string(FileCommand(main, kCmdSaveAgain));
  if (command == "interim") return "saved " + std::to_string(InterimSave(main));
  if (command == "closepeer" || command == "openpeer") {
    int row = 0;
    in >> row;
    if (row < 0 || row >= kSendPeerCount) return "error";
    if (command == "closepeer") {
      EndPeer(row, false);
    } else {
      SendPeer& p = net.sendPeers[static_cast<size_t>(row)];
      if (p.socket == platform::kNoSocket) p.blocksSent = 0;
      ConnectSendPeerRows(main, {row});
    }
    return "ok";
  }
  // For a run that does not become quiet: each send peer's connection as the window sees it.
  if (command == "peerstate") {
    std::string out = "peers";
    for (int row = 0; row < kSendPeerCount; ++row) {
      const SendPeer& p = net.sendPeers[static_cast<size_t>(row)];
      if (p.address == 0) continue;
      out += " | row " + std::to_string(row) + " port " + std::to_string(p.port) +
             (p.socket != platform::kNoSocket ? " open" : " closed") + (p.dropped ? " dropped" : "") +
             (p.connecting ? " connecting" : "") + (p.reconnector.joinable() ? " reconnecting" : "") +
             " sent " + std::to_string(p.blocksSent.load()) + " pending " + std::to_string(PendingBlockCount(row));
    }
    return out;
  }
  if (command == "pendingall") {
    size_t pending = 0;
    for (int row = 0; row < kSendPeerCount; ++row) pending += PendingBlockCount(row);
    return "pending " + std::to_string(pending);
  }
  if (command == "firststart") {
    int cls = 0, shift = 0;
    in >> cls >> shift;
    if (cls < 1 || cls > Event().ClassCount()) return "error";
    // As the operator's move: no start goes before midnight, which no workstation takes.
    bool fits = ClassAt(cls).firstStart + shift >= 0;
    for (int i = 0; i < Event().CompetitorCount() && fits; ++i)
      fits = CompetitorAt(i).classIndex != cls || CompetitorAt(i).startTime + shift >= 0;
    if (!fits) return "ok";
    ClassAt(cls).firstStart += shift;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      if (CompetitorAt(i).classIndex != cls) continue;
      SetStartTime(i, CompetitorAt(i).startTime + shift, false, false);
      RecomputeCompetitor(i);
    }
    return "ok";
  }
  if (command == "add" || command == "state" || command == "describe" || command == "boxes" || command == "copying" ||
      command == "classes")
    return Handle(main, line);
  return "unknown";
}

// Lines from the test until it goes or says "quit"; everything that arrived is handled
// before the next command is answered. The lines are read on a thread of their own that
// wakes the window thread as a post does, and the window thread waits as the program's
// loop waits: a block a connection thread posts is applied at once, not at the next look
// at the input.
int Serve(platform::Hwnd main, bool program) {
  struct Input {
    std::mutex lock;
    std::string pending;
    bool ended = false;
  };
  // Left to the process's end: the reader may still wait in read() after "quit".
  auto* input = new Input;
  std::thread([input, main] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      {
        std::lock_guard<std::mutex> guard(input->lock);
        if (n <= 0)
          input->ended = true;  // the test has gone
        else
          input->pending.append(buffer, static_cast<size_t>(n));
      }
      platform::PostMessage(main, platform::WM_NULL, 0, 0);
      if (n <= 0) return;
    }
  }).detach();
  std::string pending;
  for (;;) {
    const auto arrived = [&] {
      std::lock_guard<std::mutex> guard(input->lock);
      return input->ended || input->pending.find('\n') != std::string::npos;
    };
    // A quit message left queued ends the wait at once: then the input is looked at
    // every 2 ms.
    if (!platform::RunNestedLoop(0, arrived) && !arrived()) usleep(2000);
    platform::PumpMessages();
    bool ended;
    {
      std::lock_guard<std::mutex> guard(input->lock);
      pending += input->pending;
      input->pending.clear();
      ended = input->ended;
    }
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line == "quit") {
        printf("bye\n");
        fflush(stdout);
        StopNetworkThreads();
        return 0;
      }
      const std::string reply = program ? HandleProgram(main, line) : Handle(main, line);
      // A command of the program came as the operator's message to its main window, after
      // which the window finds what changed and sends it.
      if (program) FindChanges();
      printf("%s\n", reply.c_str());
      fflush(stdout);
    }
    if (ended) break;
  }
  StopNetworkThreads();
  return 0;
}

// The program's own start-up in the folder (TIKORA_HOME), on the headless window system.
int RunProgram(const char* folder, const char* competition, bool rescue) {
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});
  if (rescue) platform::ScriptMessageBox("", "Pelastettu kilpailu", platform::IDYES);
  setenv("TIKORA_HOME", folder, 1);
  if (chdir(folder) != 0) return 3;
  int code = 0;
  if (!StartProgram(competition, false, &code)) return 4;
  return Serve(MainWindow(), true);
}

int Run(const char* folder, int last) {
  platform::ResetWindowSystem();
  // Boxes are recorded and answered by the headless layer; the test asks for them.
  platform::SetFailureHook([](const std::string&) {});
  SetWorkFolder(folder);
  const platform::Hwnd main = testing::SetUpWorkstation(2000, last);
  NetworkState& net = Network();
  net.settings.monitor = true;
  net.applyReceivedBlock = [](std::string& body) {
    appliedRecords.push_back(body);
    ApplyReceivedBlock(body);
  };
  EventOutputMask() |= kNetworkOutputBit;
  return Serve(main, false);
}

}  // namespace
}  // namespace tikora

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: test_workstation <folder> <last octet of 127.0.0.x> [program <competition>]\n");
    return 2;
  }
  if (argc >= 5 && std::string(argv[3]) == "program")
    return tikora::RunProgram(argv[1], argv[4], argc >= 6 && std::string(argv[5]) == "rescue");
  return tikora::Run(argv[1], atoi(argv[2]));
}
