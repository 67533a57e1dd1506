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
//   holdings                    -> "holdings <run> <run>:<n> ..." its own run, then of each
//                                                   origin the highest change number held
//                                                   (what it tells a peer's catch-up), hex
//   firststart <class> <shift>  -> "ok"            the class's first start and its starts moved by shift
//   addheld <class> <bib> <name> -> "index <i>"    a new entrant given a bib the class holds all
//                                                   the same ("Annetaanko numero silti?" Yes):
//                                                   the one holding it goes to his clash bib
//   timerow <class> <bib>       -> "ok"            a time row of the time list for the competitor
// Dialogs the operator leaves open: each opening command answers "open" once the dialog
// is up, then serves the other commands while blocks arrive and are applied, until a
// "dialog ..." line for it; the one that closes it gets the opening command's reply.
//   sheet <class> <bib> <name|club> <text>  the competitor sheet, the field typed on its
//       first page; then "dialog apply" ("Käytä", -> "applied"), "dialog name|club <text>"
//       (-> "typed"), "dialog ok" / "dialog cancel" (-> "ok")
//   mass <class> <bib> <name>   "Massailmoittautumiset" (menu), one entry accepted; then
//       "dialog add <bib> <name>" (-> "added"), "dialog done" (-> "ok")
//   draw <class> <0|1>          "Arvonta" (menu): the class drawn, 1 keeping its bibs
//       ("Entiset numerot säilyvät"); then "dialog done" (-> "ok")
//   shift <class> <amount>      "Lähdön siirto" (menu): the class's starts moved by
//       "+TT:MM:SS" ("Muuta"); then "dialog done" (-> "ok")
//   state, describe, boxes, copying as above
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "mainwindow/file_commands.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/mass_registration.h"
#include "registration/sheet_controls.h"
#include "results/comments.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "mainwindow/startup.h"
#include "services/capture.h"
#include "services/class_selection.h"
#include "starts/draw_dialog.h"
#include "starts/start_parameter_edits.h"
#include "starts/start_shift_dialog.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/net_copy.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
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
  if (command == "records") return testing::DescribeRecords();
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

// ---- Dialogs the operator leaves open ----
std::string HandleProgram(platform::Hwnd main, const std::string& line);
bool NextLine(std::string* line);
void Reply(const std::string& text);

// The dialog is up: "open" is told, and the test's lines are served while it stays open
// (what arrives meanwhile is applied by the program's own messages, as in its modal loop)
// until one for the dialog ("dialog ..."), which `act` takes; an empty answer closed it.
void ServeWhileOpen(platform::Hwnd main, const std::function<std::string(const std::string&)>& act) {
  Reply("open");
  for (std::string line; NextLine(&line);) {
    if (line.rfind("dialog ", 0) != 0) {
      Reply(HandleProgram(main, line));
      continue;
    }
    const std::string answer = act(line.substr(7));
    if (answer.empty()) return;
    Reply(answer);
  }
}

// A line's first word and the rest.
std::pair<std::string, std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::string first, rest;
  in >> first;
  std::getline(in >> std::ws, rest);
  return {first, rest};
}

void PickClass(platform::Hwnd combo, int cls) {
  for (int item = 0; item < platform::ComboGetCount(combo); ++item)
    if (platform::ComboGetItemData(combo, item) == cls) platform::UserSelectItem(combo, item);
}

// The sheet of a competitor (as the lists and the time list open it), one field typed.
std::string OpenSheet(platform::Hwnd main, int index, const std::string& field, const std::string& text) {
  platform::ScriptDialog("KILPAILIJA", [main, field, text](platform::Hwnd sheet) {
    platform::PropSheetSetCurSel(sheet, 0);
    const auto type = [sheet](const std::string& f, const std::string& t) {
      const platform::Hwnd page = platform::PropSheetGetPage(sheet, 0);
      platform::UserSetText(platform::GetDlgItem(page, f == "name" ? sheet_ids::kName : sheet_ids::kClub), t);
    };
    type(field, text);
    ServeWhileOpen(main, [&](const std::string& line) -> std::string {
      const auto [what, rest] = Words(line);
      if (what == "apply") return platform::PropSheetPressButton(sheet, platform::PSBTN_APPLYNOW) ? "applied" : "error";
      if (what == "name" || what == "club") {
        type(what, rest);
        return "typed";
      }
      if (what == "ok" || what == "cancel") {
        platform::PropSheetPressButton(sheet, what == "ok" ? platform::PSBTN_OK : platform::PSBTN_CANCEL);
        return "";
      }
      return "unknown";
    });
  });
  EditCompetitor(main, index);
  return "ok";
}

// "Massailmoittautumiset" from the menu, an entry accepted.
std::string OpenMassRegistrationDesk(platform::Hwnd main, int cls, int bib, const std::string& name) {
  platform::ScriptDialog("MASSAILMO", [main, cls, bib, name](platform::Hwnd d) {
    PickClass(platform::GetDlgItem(d, kMassClass), cls);
    const auto enter = [d](int b, const std::string& n) {
      platform::UserSetText(platform::GetDlgItem(d, kMassBib), std::to_string(b));
      platform::UserSetText(platform::GetDlgItem(d, kMassName), n);
      platform::UserSetText(platform::GetDlgItem(d, kMassClub), "Joukkoilmo");
      platform::UserClick(platform::GetDlgItem(d, kMassAdd));
    };
    enter(bib, name);
    ServeWhileOpen(main, [&](const std::string& line) -> std::string {
      const auto [what, rest] = Words(line);
      if (what == "add") {
        const auto [number, text] = Words(rest);
        enter(atoi(number.c_str()), text);
        return "added";
      }
      if (what == "done") {
        platform::UserClick(platform::GetDlgItem(d, kMassDone));
        return "";
      }
      return "unknown";
    });
  });
  platform::SendMessage(main, platform::WM_COMMAND, kCmdMassRegistration, 0);
  return "ok";
}

// "Arvonta" from the menu: the class drawn with "Arvo tämä". A class without a first
// start, an interval, starters side by side or a first bib gets them typed first.
std::string OpenDraw(platform::Hwnd main, int cls, bool sameBibs) {
  platform::ScriptDialog("ARVONTA", [main, cls, sameBibs](platform::Hwnd d) {
    using namespace draw_ids;
    PickClass(platform::GetDlgItem(d, kClassCombo), cls);
    const ClassRecord& k = ClassAt(cls);
    if (k.firstStart <= 0) platform::UserSetText(platform::GetDlgItem(d, kFirstStart), "10.00.00");
    if (k.interval <= 0) platform::UserSetText(platform::GetDlgItem(d, kInterval), "30");
    if (k.parallel <= 0) platform::UserSetText(platform::GetDlgItem(d, kParallel), "1");
    if (k.firstNumber <= 0) platform::UserSetText(platform::GetDlgItem(d, kFirstBib), std::to_string(100 * cls));
    if ((platform::IsDlgButtonChecked(d, kSameBibs) == platform::BST_CHECKED) != sameBibs)
      platform::UserClick(platform::GetDlgItem(d, kSameBibs));
    if (ClassCountsAsDrawn(cls)) platform::ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", platform::IDYES);
    platform::UserClick(platform::GetDlgItem(d, kDrawThis));
    ServeWhileOpen(main, [&](const std::string& line) -> std::string {
      if (line != "done") return "unknown";
      platform::UserClick(platform::GetDlgItem(d, kDone));
      return "";
    });
  });
  platform::SendMessage(main, platform::WM_COMMAND, kCmdDrawDialog, 0);
  return "ok";
}

// "Lähdön siirto" from the menu: only the class ticked, the amount typed, "Muuta".
std::string OpenStartShift(platform::Hwnd main, int cls, const std::string& amount) {
  platform::ScriptDialog("SIIRTO", [main, cls, amount](platform::Hwnd d) {
    platform::UserClick(platform::GetDlgItem(d, shift_ids::kUntickAll));
    platform::UserClick(platform::GetDlgItem(d, kClassBoxBase + cls));
    platform::UserSetText(platform::GetDlgItem(d, shift_ids::kAmount), amount);
    platform::UserClick(platform::GetDlgItem(d, shift_ids::kApply));
    ServeWhileOpen(main, [&](const std::string& line) -> std::string {
      if (line != "done") return "unknown";
      platform::UserClick(platform::GetDlgItem(d, shift_ids::kReturn));
      return "";
    });
  });
  platform::SendMessage(main, platform::WM_COMMAND, kCmdStartShiftDialog, 0);
  return "ok";
}

std::string HandleDialogCommand(platform::Hwnd main, const std::string& command, std::istringstream& in) {
  int cls = 0;
  in >> cls;
  if (cls < 1 || cls > Event().ClassCount()) return "error";
  if (command == "sheet") {
    int bib = 0;
    std::string field, text;
    in >> bib >> field;
    std::getline(in >> std::ws, text);
    const int index = FindCompetitorByClassBib(cls, bib);
    if (index < 0 || (field != "name" && field != "club")) return "error";
    return OpenSheet(main, index, field, text);
  }
  if (command == "mass") {
    int bib = 0;
    std::string name;
    in >> bib;
    std::getline(in >> std::ws, name);
    return OpenMassRegistrationDesk(main, cls, bib, name);
  }
  if (command == "draw") {
    int same = 0;
    in >> same;
    return OpenDraw(main, cls, same != 0);
  }
  std::string amount;
  in >> amount;
  return OpenStartShift(main, cls, amount);
}
// ---- end of the dialogs left open ----

std::string HandleProgram(platform::Hwnd main, const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  NetworkState& net = Network();
  if (command == "port") return "port " + std::to_string(net.listener.port);
  if (command == "sheet" || command == "mass" || command == "draw" || command == "shift")
    return HandleDialogCommand(main, command, in);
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
  if (command == "addheld") {
    int cls = 0, bib = 0;
    std::string name;
    in >> cls >> bib;
    std::getline(in >> std::ws, name);
    const int index = AddCompetitor(cls, bib, name, false);
    FindChanges();  // as the window thread does after a command
    return "index " + std::to_string(index);
  }
  if (command == "timerow") {
    int cls = 0, bib = 0;
    in >> cls >> bib;
    const int index = FindCompetitorByClassBib(cls, bib);
    if (index < 0) return "error";
    return ReserveTimeRowForCompetitor(index) ? "ok" : "error";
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
  if (command == "holdings") {
    char item[24];
    snprintf(item, sizeof item, "holdings %08X", WorkstationRun());
    std::string out = item;
    for (const Holding& h : JournalHoldings()) {
      snprintf(item, sizeof item, " %08X:%X", h.run, h.highest);
      out += item;
    }
    return out;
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

// What the test wrote that no command has taken yet. The lines are read on a thread of
// their own that wakes the window thread as a post does, and the window thread waits as
// the program's loop waits: a block a connection thread posts is applied at once, not at
// the next look at the input. The loop and the loops of dialogs left open read from it.
struct Input {
  std::mutex lock;
  std::string pending;
  bool ended = false;
  std::atomic<bool> stop{false};
  std::thread reader;
};

// Left to the process's end (a workstation killed or ended otherwise has no reader to join).
Input& Inputs() {
  static Input* input = new Input;
  return *input;
}

Input& TheInput(platform::Hwnd main) {
  Input& input = Inputs();
  if (!input.reader.joinable() && !input.stop)
    input.reader = std::thread([main, &input] {
      char buffer[4096];
      // Looks for the stop between waits, so that the reader ends before the window
      // system goes (StopInput) and never posts to it after.
      while (!input.stop) {
        pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 50) <= 0) continue;
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        {
          std::lock_guard<std::mutex> guard(input.lock);
          if (n <= 0)
            input.ended = true;  // the test has gone
          else
            input.pending.append(buffer, static_cast<size_t>(n));
        }
        platform::PostMessage(main, platform::WM_NULL, 0, 0);
        if (n <= 0) return;
      }
    });
  return input;
}

// The reader ended, before the process ends.
void StopInput() {
  Input& input = Inputs();
  input.stop = true;
  if (input.reader.joinable()) input.reader.join();
}

platform::Hwnd& ServedWindow() {
  static platform::Hwnd main = 0;
  return main;
}

// The next line of the test, with everything that arrived handled first; false once the
// test has gone.
bool NextLine(std::string* line) {
  Input& input = TheInput(ServedWindow());
  static std::string taken;
  for (;;) {
    bool ended;
    {
      std::lock_guard<std::mutex> guard(input.lock);
      taken += input.pending;
      input.pending.clear();
      ended = input.ended;
    }
    if (const size_t end = taken.find('\n'); end != std::string::npos) {
      platform::PumpMessages();
      *line = taken.substr(0, end);
      taken.erase(0, end + 1);
      return true;
    }
    if (ended) return false;
    const auto arrived = [&] {
      std::lock_guard<std::mutex> guard(input.lock);
      return input.ended || input.pending.find('\n') != std::string::npos;
    };
    // A quit message left queued ends the wait at once: then the input is looked at
    // every 2 ms.
    if (!platform::RunNestedLoop(0, arrived) && !arrived()) usleep(2000);
    platform::PumpMessages();
  }
}

void Reply(const std::string& text) {
  printf("%s\n", text.c_str());
  fflush(stdout);
}

// Lines from the test until it goes or says "quit"; everything that arrived is handled
// before the next command is answered.
int Serve(platform::Hwnd main, bool program) {
  ServedWindow() = main;
  for (std::string line; NextLine(&line);) {
    if (line == "quit") {
      Reply("bye");
      StopInput();
      StopNetworkThreads();
      return 0;
    }
    const std::string reply = program ? HandleProgram(main, line) : Handle(main, line);
    // A command of the program came as the operator's message to its main window, after
    // which the window finds what changed and sends it.
    if (program) FindChanges();
    Reply(reply);
  }
  StopInput();
  StopNetworkThreads();
  return 0;
}

// The program's own start-up in the folder (TIKORA_HOME), on the headless window system.
int RunProgram(const char* folder, const char* competition, bool rescue) {
  platform::ResetWindowSystem();
  platform::SetFailureHook([](const std::string&) {});
  // The boxes come in turn: the offer, then the network roles tell they started (once
  // the competition is open).
  if (rescue) {
    platform::ScriptMessageBox("", "Pelastettu kilpailu", platform::IDYES);
    platform::ScriptMessageBox("", "VerkkoServer", platform::IDOK);
    platform::ScriptMessageBox("", "VerkkoClient", platform::IDOK);
  }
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
