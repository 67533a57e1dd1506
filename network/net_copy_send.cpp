// The serving side of the network copy: one step per posted command, so the program
// keeps answering while the competition goes out.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/split_point_file.h"
#include "core/xml_records.h"
#include "services/progress_bar.h"
#include "core/aux_class_xml.h"
#include "network/change_order.h"
#include "network/dialog_templates.h"
#include "network/message_block.h"
#include "network/net_copy.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/receive_journal.h"
#include "network/xml_transfer.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

enum : int {
  kStepClass = 371,
  kStepCompetitor = 372,
  kStepSplitClass = 373,
  kStepSplitValues = 374,
  kStepMembers = 375,
};

constexpr int kClassXmlCapacity = 4600;
constexpr size_t kMaxTitle = 259;

struct ServeState {
  platform::SocketHandle socket = platform::kNoSocket;
  Hwnd bar = 0;
  int classes = 0;
  int competitors = 0;
  bool failed = false;
  bool complete = false;  // every record went out: only then the end text
  // For a requester that takes them: what stood and what was held when the copy began,
  // as the records that go out hold it.
  bool stamps = false;
  bool records = false;  // the competitors' records as the file holds them, after the stamps
  std::string stampLines;
  std::vector<Holding> holdings;
  std::string comments;  // the comments file's text
};

ServeState* StateOf(Hwnd dialog) { return reinterpret_cast<ServeState*>(platform::GetUserData(dialog)); }

void Post(Hwnd dialog, int step, int index) { platform::PostMessage(dialog, platform::WM_COMMAND, step, index); }

// One block to the requester. A failure ends the copy without the end text and cuts the
// connection, so the requester cannot take a part for the whole.
bool Send(Hwnd dialog, ServeState& s, const std::string& body, int sequence, bool ack) {
  if (s.failed) return false;
  const int r = SendMsgBlock(s.socket, static_cast<uint32_t>(body.size()), body.data(), sequence, ack,
                             Network().bounds);
  if (r == 0) return true;
  char text[64];
  snprintf(text, sizeof text, "Lähetysvirhe %d (=%x)", r, static_cast<unsigned>(r));
  LogNet("SendCompetition", text);
  s.failed = true;
  shutdown(s.socket, SHUT_RDWR);
  platform::EndDialog(dialog, -1);
  return false;
}

// A text record with its terminator, as the records travel in the copy.
std::string WithNul(std::string text) {
  text.push_back('\0');
  return text;
}

void SendHeader(Hwnd dialog, ServeState& s) {
  char head[32];
  snprintf(head, sizeof head, "KI%3d;%5d;", s.classes, s.competitors);
  // The competition's own file names the copy: a rescue or an interim save open here
  // (files of the working folder) is the competition its outboxes are kept beside.
  std::string title = platform::GetWindowText(platform::GetOwner(dialog));
  const std::string& own = Network().outboxCompetition;
  if (!KeepsOutboxes(title) && KeepsOutboxes(own)) title = own;
  if (title.size() > kMaxTitle) title.resize(kMaxTitle);
  std::string body = head + title;
  body.append(2, '\0');
  if (Send(dialog, s, body, 0, true)) Post(dialog, kStepClass, 0);
}

void SendClass(Hwnd dialog, ServeState& s, int cls) {
  if (cls > Event().ClassCount()) {
    Post(dialog, kStepCompetitor, 0);
    return;
  }
  std::string text;
  // A class goes whole, with what no field code names (the moose best, the estimates, its
  // precision); the header (0) with its own fields, as a copy must hold it (the others are
  // counts or mean other things, and would blank its technique and start place there).
  BuildWholeClassXml(cls, &text, kClassXmlCapacity);
  if (!Send(dialog, s, WithNul(std::move(text)), cls + 1, true)) return;
  if (s.bar) platform::ProgressSetPos(s.bar, cls);
  Post(dialog, kStepClass, cls + 1);
}

void SendCompetitor(Hwnd dialog, ServeState& s, int index) {
  if (index >= Event().CompetitorCount()) {
    Post(dialog, kStepMembers, 0);
    return;
  }
  std::string text;
  BuildCompetitorXml(index, &text, AllXmlRecordFields(), kPrecisionHundredths);
  if (!Send(dialog, s, WithNul(std::move(text)), Event().ClassCount() + index + 1, false)) return;
  if (s.bar) platform::ProgressSetPos(s.bar, s.classes + index);
  Post(dialog, kStepCompetitor, index + 1);
}

void SendMemberships(Hwnd dialog, ServeState& s) {
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (ClassAt(cls).auxMembers == 0) continue;
    for (int j = 0; j < Event().CompetitorCount(); ++j) {
      if (!IsAuxClassMember(cls, j)) continue;
      const std::string text = FormatAuxClassMemberXml(cls, j);
      if (!text.empty() && !Send(dialog, s, text, j, false)) return;
    }
  }
  Post(dialog, kStepSplitClass, 1);
}

// Every competitor's record as the competition file holds it, in the order of the
// competitors, as many whole records to a block as go in one.
bool SendRecords(Hwnd dialog, ServeState& s, int sequence) {
  constexpr int kRecordsPerBlock = 40;
  char size[8];
  snprintf(size, sizeof size, "%04d", kCompetitorSize);
  const int count = Event().CompetitorCount();
  int from = 0;
  do {
    std::string body = std::string("\0R", 2) + size;
    const int to = std::min(count, from + kRecordsPerBlock);
    for (int j = from; j < to; ++j) {
      uint8_t record[kCompetitorSize];
      EncodeCompetitor(CompetitorAt(j), record);
      body.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    if (!Send(dialog, s, body, sequence, true)) return false;
    from = to;
  } while (from < count);
  return true;
}

// What is held of each workstation of origin, then the stamps that stand, in blocks of
// whole lines.
bool SendStamps(Hwnd dialog, ServeState& s) {
  const int sequence = Event().CompetitorCount() + 1;
  if (!Send(dialog, s, HoldingsBlock(WorkstationRun(), s.holdings), sequence, true)) return false;
  constexpr size_t kBytesPerBlock = 8000;
  // The comments file as it is, at least one block (none: an empty file).
  std::string_view comments = s.comments;
  do {
    const size_t take = std::min(comments.size(), kBytesPerBlock);
    if (!Send(dialog, s, std::string("\0C", 2) + std::string(comments.substr(0, take)), sequence, true)) return false;
    comments.remove_prefix(take);
  } while (!comments.empty());
  std::string_view lines = s.stampLines;
  while (!lines.empty()) {
    size_t take = std::min(lines.size(), kBytesPerBlock);
    if (take < lines.size()) {
      const size_t end = lines.rfind('\n', take - 1);
      if (end != std::string_view::npos) take = end + 1;
    }
    if (!Send(dialog, s, std::string("\0V", 2) + std::string(lines.substr(0, take)), sequence, true)) return false;
    lines.remove_prefix(take);
  }
  return !s.records || SendRecords(dialog, s, sequence);
}

int Distances(int cls, std::array<float, 64>* out) {
  return GetClassPointDistances(cls, std::span<float, 64>(*out), 0);
}

void SendSplitClass(Hwnd dialog, ServeState& s, int from) {
  std::array<float, 64> keys{};
  for (int cls = from; cls <= Event().ClassCount(); ++cls) {
    const int n = Distances(cls, &keys);
    if (n == 0) continue;
    for (int i = 0; i < n; ++i) {
      const std::string text = FormatSplitPointXml(cls, -1, keys[static_cast<size_t>(i)]);
      if (!text.empty() && !Send(dialog, s, text, cls, true)) return;
    }
    Post(dialog, kStepSplitValues, cls);
    return;
  }
  if (s.stamps && !SendStamps(dialog, s)) return;
  s.complete = true;
  platform::PostMessage(dialog, platform::WM_CLOSE, 0, 0);
}

void SendSplitValues(Hwnd dialog, ServeState& s, int cls) {
  std::array<float, 64> keys{};
  const int n = Distances(cls, &keys);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < Event().CompetitorCount(); ++j) {
      if (CompetitorAt(j).classIndex != cls) continue;
      const std::string text = FormatSplitPointXml(cls, j, keys[static_cast<size_t>(i)]);
      if (!text.empty() && !Send(dialog, s, text, j, true)) return;
    }
  }
  Post(dialog, kStepSplitClass, cls + 1);
}

}  // namespace

NetCopyRequest::~NetCopyRequest() {
  if (socket != platform::kNoSocket) close(socket);
  if (finished) finished->Raise();
}

bool IsNetCopyStampBlock(std::string_view body) {
  return body.size() >= 2 && body[0] == '\0' &&
         (body[1] == 'V' || body[1] == 'Y' || body[1] == 'C' || body[1] == 'R');
}

bool IsNetCopyRequest(std::string_view body) { return body.substr(0, kNetCopyRequestText.size()) == kNetCopyRequestText; }

void ReadNetCopyRequest(std::string_view body, NetCopyRequest* request) {
  request->records = body == kNetCopyRequestWithRecords;
  request->stamps = request->records || body == kNetCopyRequestWithStamps;
}

LResult SendCompetitionDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ServeState* s = StateOf(dialog);
  switch (message) {
    case platform::WM_INITDIALOG: {
      s = new ServeState;
      platform::SetUserData(dialog, reinterpret_cast<LParam>(s));
      s->socket = reinterpret_cast<NetCopyRequest*>(lParam)->socket;
      s->stamps = reinterpret_cast<NetCopyRequest*>(lParam)->stamps;
      s->records = reinterpret_cast<NetCopyRequest*>(lParam)->records;
      if (s->stamps) {
        s->stampLines = ChangeOrderLines();
        s->holdings = JournalHoldingsApplied();
        platform::ReadWholeFile(CompanionFilePath(platform::GetWindowText(platform::GetOwner(dialog)), ".txt"),
                                &s->comments);
      }
      s->classes = Event().ClassCount();
      s->competitors = Event().CompetitorCount();
      platform::ShowWindow(dialog, true);
      s->bar = CreateProgressBar(dialog, s->classes + s->competitors);
      SendHeader(dialog, *s);
      return 1;
    }
    case platform::WM_COMMAND: {
      if (!s || s->failed) return 1;
      const int index = static_cast<int>(lParam);
      switch (platform::LowWord(wParam)) {
        case kStepClass: SendClass(dialog, *s, index); return 1;
        case kStepCompetitor: SendCompetitor(dialog, *s, index); return 1;
        case kStepMembers: SendMemberships(dialog, *s); return 1;
        case kStepSplitClass: SendSplitClass(dialog, *s, index); return 1;
        case kStepSplitValues: SendSplitValues(dialog, *s, index); return 1;
        default: return 0;
      }
    }
    case platform::WM_CLOSE:
      if (s && s->complete && !s->failed) {
        Send(dialog, *s, std::string(kNetCopyEndText), Event().CompetitorCount() + 1, false);
      } else if (s && !s->failed) {
        // Closed before the end: the requester must not take what came for the whole.
        LogNet("SendCompetition", "keskeytetty");
        s->failed = true;
        shutdown(s->socket, SHUT_RDWR);
      }
      platform::EndDialog(dialog, s && s->failed ? -1 : 0);
      return 1;
    case platform::WM_DESTROY:
      delete s;
      platform::SetUserData(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

void ServeNetCopy(NetCopyRequest& request) {
  // A workstation started without its competition file has no competition to give (what
  // it shows is no one's): the requester is told so and keeps its own.
  if (ReceivedBlocksHeld()) {
    LogNet("SendCompetition", std::string(kNetCopyNoCompetitionText).c_str());
    SendMsgBlock(request.socket, static_cast<uint32_t>(kNetCopyNoCompetitionText.size()),
                 kNetCopyNoCompetitionText.data(), 0, false, Network().bounds);
    return;
  }
  platform::DialogBox(Network().mainWindow, NetCopyProgressTemplate(), SendCompetitionDlgProc,
                      reinterpret_cast<LParam>(&request));
}

}  // namespace tikora
