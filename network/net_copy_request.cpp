// The requesting side of the network copy. The records are gathered first and stored
// only when the end text has come: a copy that breaks off leaves this workstation's
// competition as it was, and says so.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/record_codec.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/connection_threads.h"
#include "network/dialog_templates.h"
#include "network/message_block.h"
#include "network/net_copy.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "services/progress_bar.h"

namespace tikora {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

constexpr int kCmdSaveAs = 1015;
constexpr const char* kCopyCaption = "Imurointi verkosta";

// One block as the reading thread got it: the body, or the code of the failure, and
// whether the failure was of the request itself.
struct CopyBlock {
  std::string body;
  int result = 0;
  const char* requestFailed = nullptr;  // the caption of a failed connect or request
};

// Where the copy is asked for, as the window thread saw it when it began.
struct CopySource {
  uint32_t address = 0;
  uint16_t port = 0;
  uint32_t bindAddress = 0;
  int connectMs = 0;
  int sequence = 0;
  bool ack = false;
  BlockBounds bounds;
  int idleMs = 0;
};

struct RequestState {
  int row = -1;
  bool headerSeen = false;
  int classes = 0;
  int competitors = 0;
  std::string title;
  std::vector<std::string> records;
  // The stamps that stand and the holdings of the copy, when the other workstation told
  // them (an older one does not).
  bool stampsTold = false;
  std::string stampLines;
  bool holdingsTold = false;
  std::vector<Holding> holdings;
  bool commentsTold = false;
  std::string comments;  // the text of its comments file
  // The competitors' records as the other workstation's file holds them, whole records
  // one after another (none from an older workstation, or of another size).
  std::string wholeRecords;
  bool recordsUnfit = false;
  Hwnd bar = 0;
};

RequestState* StateOf(Hwnd dialog) { return reinterpret_cast<RequestState*>(platform::GetUserData(dialog)); }

// Asks for the copy on a connection of its own, so the peer's sender goes on with its
// blocks meanwhile; then reads the blocks of the copy as they come and posts each to the
// dialog. Ends after the end text, a block that is not a record, or a failure.
void ReadCopyBlocks(CopySource from, Hwnd dialog) {
  const platform::StopSignal* stop = &Network().copyStop;
  auto fail = [dialog](int result, const char* caption) {
    if (result == platform::kSocketStopped) return;
    CopyBlock block;
    block.result = result;
    block.requestFailed = caption;
    platform::PostOwned(dialog, MsgNetCopyBlock, 0, platform::MakePayload(std::move(block)));
  };
  int error = 0;
  const platform::SocketHandle socket =
      platform::ConnectTcp(from.address, from.port, from.connectMs, &error, from.bindAddress, stop);
  if (socket == platform::kNoSocket) return fail(error, "MakeConnection");
  const int sent = SendMsgBlock(socket, static_cast<uint32_t>(kNetCopyRequestWithRecords.size()),
                                kNetCopyRequestWithRecords.data(), from.sequence, from.ack, from.bounds, stop);
  if (sent != 0) {
    close(socket);
    return fail(sent, "SendMsgBlock data");
  }
  bool first = true;
  for (;;) {
    CopyBlock block;
    block.result = ReceiveMsgBlock(socket, &block.body, from.bounds, stop, from.idleMs);
    if (block.result == platform::kSocketStopped) break;
    const bool last = block.result != 0 || block.body.empty() ||
                      (first ? block.body[0] != 'K' : block.body[0] != '<' && !IsNetCopyStampBlock(block.body));
    platform::PostOwned(dialog, MsgNetCopyBlock, 0, platform::MakePayload(std::move(block)));
    first = false;
    if (last) break;
  }
  close(socket);
}

void Log(const char* label, const char* pattern, int a, int b) {
  char text[96];
  snprintf(text, sizeof text, pattern, a, b);
  LogNet(label, text);
}

// A copy that did not come whole: nothing of it is stored.
void Abandon(Hwnd dialog, const std::string& why) {
  platform::MessageBox(platform::GetOwner(dialog),
                       "Kilpailun kopiointi verkosta keskeytyi: " + why +
                           "\nOmat kilpailutiedot ovat ennallaan.",
                       kCopyCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
  platform::DestroyWindow(dialog);
}

bool TakeHeader(Hwnd dialog, RequestState& s, const std::string& body) {
  if (body.empty() || body[0] != 'K') {
    const std::string text(body.data(), strnlen(body.data(), body.size()));
    AppendLog("Loppu", text.c_str());
    Abandon(dialog, "vastaus ei ole kilpailun otsikko" + (text.empty() ? std::string() : " (" + text.substr(0, 60) + ")"));
    return false;
  }
  const std::string text = body + std::string(12, '\0');
  s.classes = atoi(text.substr(2, 3).c_str());
  s.competitors = atoi(text.substr(6, 5).c_str());
  s.title = std::string(text.c_str() + 12);
  if (s.competitors > Event().MaxCompetitors() || s.classes < 0 || s.competitors < 0) {
    char why[96];
    snprintf(why, sizeof why, "kilpailijoita %d, tilaa %d", s.competitors, Event().MaxCompetitors());
    Abandon(dialog, why);
    return false;
  }
  s.headerSeen = true;
  s.bar = CreateProgressBar(dialog, s.classes + s.competitors);
  platform::SetDlgItemText(dialog, kNetCopyTextField, s.title);
  AppendLog("Kuunnellaan", s.title.c_str());
  return true;
}

// The competition's code and name (empty when both are blank): a copy under the same is
// a copy of the competition held here.
std::string CompetitionName() {
  const CompetitionHeader& h = Event().Header();
  std::string both = std::string(h.code.data(), h.code.size()) + std::string(h.name.data(), h.name.size());
  for (char& c : both)
    if (c == '\0') c = ' ';
  return both.find_first_not_of(' ') == std::string::npos ? std::string() : both;
}

// The name the copy is offered under: the other workstation's file name in this
// workstation's working folder. Its path means nothing here, and on a shared disk it
// would be the other workstation's own file.
std::string LocalTitle(const std::string& title) {
  const size_t slash = title.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? title : title.substr(slash + 1);
  return name.empty() ? WorkFolderTitle() : WorkFilePath(name);
}

// Each competitor stored from the XML gets its record as the other workstation's file
// holds it, byte for byte, where the two are the same competitor in the same place (the
// same class, bib and leg at the same index). The records a field code does not carry
// as it stands (a FIS code to the right, text padded with NULs) come whole so. The
// number of competitors whose record did not match (their XML stays).
int LayRecords(const std::string& records) {
  const int count = static_cast<int>(records.size() / kCompetitorSize);
  int unmatched = 0;
  for (int j = 0; j < count; ++j) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(records.data()) + static_cast<size_t>(j) * kCompetitorSize;
    const Competitor sent = DecodeCompetitor(bytes);
    if (j >= Event().CompetitorCount()) {
      ++unmatched;
      continue;
    }
    Competitor& here = CompetitorAt(j);
    if (sent.classIndex != here.classIndex || sent.bib != here.bib || sent.leg != here.leg) {
      ++unmatched;
      continue;
    }
    // Only the fields of the file's record: what this workstation keeps beside them (the
    // split points, its own handles) stays.
    DecodeRecord(bytes, CompetitorLayout(), &here);
  }
  return unmatched + std::max(0, Event().CompetitorCount() - count);
}

// The whole copy has come: it takes the place of this workstation's competition.
void Store(Hwnd dialog, RequestState& s) {
  // The copy is the other workstation's competition, not a change made here: nothing of
  // it goes back to the peers, and what it leaves is what they hold.
  const ChangeSweepHold hold;
  const Hwnd owner = platform::GetOwner(dialog);
  const std::string heldName = CompetitionName();
  {
    // What the journal keeps is what the copy may lack (applied again below).
    const JournalKeptThroughClearing journalKept;
    ClearCompetition();
  }
  int refused = 0;
  std::string firstRefused;
  for (size_t i = 0; i < s.records.size(); ++i) {
    const std::string& record = s.records[i];
    const std::string_view text(record.data(), strnlen(record.data(), record.size()));
    // A record that stores nothing (0) is as lost as one the parser refuses; the first
    // is the competition's own (class 0), which the class store passes by.
    if (ParseXmlRecord(text) <= 0 && i > 0) {
      AppendLog("Hyl\xe4tty", std::string(text.substr(0, 120)).c_str());
      if (firstRefused.empty()) firstRefused = std::string(text.substr(0, 120));
      ++refused;
    }
  }
  if (!s.wholeRecords.empty() || s.recordsUnfit) {
    const int unmatched = s.recordsUnfit ? -1 : LayRecords(s.wholeRecords);
    if (unmatched != 0) {
      char text[96];
      snprintf(text, sizeof text, "%d kilpailijaa XML-tiedoin", unmatched < 0 ? Event().CompetitorCount() : unmatched);
      AppendLog("Imurointi: tietueet eiv\xe4t t\xe4sm\xe4\xe4,", text);
    }
  }
  const int classes = Event().ClassCount();
  const int competitors = Event().CompetitorCount();
  const int announcedClasses = s.classes;
  const int announcedCompetitors = s.competitors;
  const std::string title = s.title;
  const bool whole = refused == 0 && classes >= announcedClasses && competitors >= announcedCompetitors;
  // The comments file of the copy is the other workstation's, when it told it: the
  // comments come with their competitors, and none of this workstation's stays behind.
  if (owner) platform::SetWindowText(owner, whole ? LocalTitle(title) : WorkFolderTitle());
  if (whole && s.commentsTold) {
    const std::string comments = CompanionFilePath(LocalTitle(title), ".txt");
    std::string error;
    if (s.comments.empty())
      std::remove(platform::NativePath(comments).c_str());
    else if (!platform::WriteFileAtomic(comments, s.comments, &error))
      AppendLog("Huomautustiedoston kirjoitus ep\xe4onnistui:", (comments + " " + error).c_str());
  }
  // What stands goes with the copy: a change the other workstation passed over is passed
  // over here too when it comes, and what reached only this workstation is applied again.
  JournalCompetitionCopied(s.stampsTold ? &s.stampLines : nullptr, s.holdingsTold ? &s.holdings : nullptr,
                           !heldName.empty() && heldName == CompetitionName());
  platform::DestroyWindow(dialog);  // `s` goes with it
  if (!whole) {
    char counts[256];
    snprintf(counts, sizeof counts, "saatiin %d/%d sarjaa ja %d/%d kilpailijaa, %d tietuetta hyl\xe4ttiin",
             classes, announcedClasses, competitors, announcedCompetitors, refused);
    // Records that stored over one another (two with the same key) leave fewer than came.
    std::string why = counts;
    if (competitors < announcedCompetitors && refused == 0)
      why += "; kilpailijatietueita tallentui toistensa p\xe4\xe4lle (sama sarja, numero ja osuus)";
    AppendLog("Imurointi ep\xe4onnistui:", why.c_str());
    std::string text = "Kilpailun kopiointi verkosta ep\xe4onnistui: " + why + ".";
    if (!firstRefused.empty()) text += "\nEnsimm\xe4inen hyl\xe4tty: " + firstRefused;
    text += "\n(ks. loki)";
    platform::MessageBox(owner, text, kCopyCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  // The operator names the copied competition.
  if (owner) platform::PostMessage(owner, platform::WM_COMMAND, kCmdSaveAs, 0);
}

void TakeBlock(Hwnd dialog, RequestState& s, CopyBlock& block) {
  NetworkState& net = Network();
  if (block.requestFailed) {
    Log("CmdNettiKopio", "Lähetysvirhe %d (=%x)", block.result, block.result);
    ShowSocketError(0, block.result, block.requestFailed);
    platform::DestroyWindow(dialog);
    return;
  }
  if (s.row >= 0) ++net.sendPeers[static_cast<size_t>(s.row)].blocksSent;
  if (block.result != 0) {
    Log("NettiKopio", "Vastottovirhe %d (pit %d)", block.result, static_cast<int>(block.body.size()));
    Abandon(dialog, block.result == platform::kSocketClosed ? "yhteys katkesi" : platform::SocketErrorText(block.result));
    return;
  }
  if (!s.headerSeen) {
    TakeHeader(dialog, s, block.body);
    return;
  }
  if (IsNetCopyStampBlock(block.body)) {
    if (block.body[1] == 'V') {
      s.stampsTold = true;
      s.stampLines.append(block.body, 2);
    } else if (block.body[1] == 'C') {
      s.commentsTold = true;
      s.comments.append(block.body, 2);
    } else if (block.body[1] == 'R') {
      char size[5] = {};
      block.body.copy(size, 4, 2);
      const size_t bytes = block.body.size() > 6 ? block.body.size() - 6 : 0;
      if (atoi(size) != kCompetitorSize || bytes % kCompetitorSize != 0) s.recordsUnfit = true;
      else s.wholeRecords.append(block.body, 6);
    } else {
      uint32_t run = 0;
      s.holdingsTold = ParseHoldings(block.body, &run, &s.holdings);
    }
    return;
  }
  if (!block.body.empty() && block.body[0] == '<') {
    s.records.push_back(std::move(block.body));
    if (s.bar) platform::ProgressSetPos(s.bar, std::min<int>(static_cast<int>(s.records.size()), s.classes + s.competitors));
    return;
  }
  if (block.body == kNetCopyEndText) {
    Store(dialog, s);
    return;
  }
  AppendLog("Loppu", std::string(block.body.data(), strnlen(block.body.data(), block.body.size())).c_str());
  Abandon(dialog, "tuntematon sanoma");
}

void BeginCopy(Hwnd dialog, RequestState& s, int row) {
  NetworkState& net = Network();
  SendPeer& peer = net.sendPeers[static_cast<size_t>(row)];
  CopySource from;
  from.address = peer.address;
  from.port = peer.port;
  from.bindAddress = net.bindAddress;
  from.connectMs = net.connectWaitMs;
  from.sequence = peer.blocksSent++;
  from.ack = net.settings.ackImmediate;
  from.bounds = net.bounds;
  from.idleMs = net.copyIdleMs;
  s.row = row;
  net.copyRow = row;
  net.copyStop.Clear();
  net.copyReader = std::thread(ReadCopyBlocks, from, dialog);
}

}  // namespace

void StopNetCopyReader() {
  NetworkState& net = Network();
  net.copyStop.Raise();
  if (net.copyReader.joinable()) net.copyReader.join();
  net.copyStop.Clear();
  net.copyRow = -1;
}

LResult NettiKopio(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      platform::SetUserData(dialog, reinterpret_cast<LParam>(new RequestState));
      return 1;
    case platform::WM_COMMAND:
      if (platform::LowWord(wParam) == CmdStartNetCopy) {
        BeginCopy(dialog, *StateOf(dialog), static_cast<int>(lParam));
        return 1;
      }
      return 0;
    case MsgNetCopyBlock:
      if (CopyBlock* block = platform::PayloadValue<CopyBlock>(lParam)) TakeBlock(dialog, *StateOf(dialog), *block);
      return 1;
    case platform::WM_CLOSE:
      platform::DestroyWindow(dialog);
      return 1;
    case platform::WM_DESTROY:
      StopNetCopyReader();
      delete StateOf(dialog);
      platform::SetUserData(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

namespace {

// The copy's source among several connected workstations: the list of their rows, the
// first chosen; OK (or a double click) takes the chosen one.
LResult ChooseSourceProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  constexpr int kList = 1220;
  const Hwnd list = platform::GetDlgItem(dialog, kList);
  switch (message) {
    case platform::WM_INITDIALOG: {
      for (const int row : *reinterpret_cast<const std::vector<int>*>(lParam)) {
        const int at = platform::ListBoxAddString(list, FormatSendPeerLine(row));
        platform::ListBoxSetItemData(list, at, row);
      }
      platform::ListBoxSetCurSel(list, 0);
      return 1;
    }
    case platform::WM_COMMAND: {
      const int id = platform::LowWord(wParam);
      const bool chosen = id == platform::IDOK || (id == kList && platform::HighWord(wParam) == platform::LBN_DBLCLK);
      if (chosen) {
        const int at = platform::ListBoxGetCurSel(list);
        platform::EndDialog(dialog, at < 0 ? -1 : platform::ListBoxGetItemData(list, at));
        return 1;
      }
      if (id == platform::IDCANCEL) {
        platform::EndDialog(dialog, -1);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

void TellNoConnection(Hwnd window) {
  platform::MessageBox(window, "Ei yht\xe4\xe4n yhteytt\xe4 auki", "Aloita l\xe4hetys jollekin ty\xf6" "asemalle",
                       platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

int StartNetCopy(Hwnd window) {
  NetworkState& net = Network();
  if (net.copyRow >= 0) return -1;
  std::vector<int> rows;
  for (int i = 0; i < kSendPeerCount; ++i) {
    if (net.sendPeers[static_cast<size_t>(i)].socket != platform::kNoSocket) rows.push_back(i);
  }
  if (rows.empty()) {
    TellNoConnection(window);
    return -1;
  }
  // Several connected: the operator says which competition is taken.
  const int row = rows.size() == 1 ? rows[0]
                                   : static_cast<int>(platform::DialogBox(window, NetCopySourceTemplate(), ChooseSourceProc,
                                                                          reinterpret_cast<LParam>(&rows)));
  if (row < 0 || row >= kSendPeerCount) return -1;  // cancelled
  if (net.sendPeers[static_cast<size_t>(row)].socket == platform::kNoSocket) {
    TellNoConnection(window);  // lost while the operator chose
    return -1;
  }
  const Hwnd dialog = platform::CreateDialog(window, NetCopyProgressTemplate(), NettiKopio);
  if (!dialog) return -1;
  platform::ShowWindow(dialog, true);
  platform::PostMessage(dialog, platform::WM_COMMAND, CmdStartNetCopy, row);
  return 0;
}

}  // namespace tikora
