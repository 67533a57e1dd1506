#include "registration/class_delete.h"

#include "services/app_state.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "network/change_distribution.h"
#include "network/event_apply.h"
#include "services/operator_boxes.h"
#include "services/status_bar.h"
#include "platform/ini.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/class_sheet.h"
#include "registration/competitor_sheet.h"
#include "results/comments.h"

namespace tikora {

using namespace platform;

namespace {

int Tell(std::string_view text, std::string_view caption, uint32_t type = MB_OK | MB_ICONSTOP) {
  return MessageBox(MainWindow(), text, caption, type);
}

bool Ask(std::string_view text, std::string_view caption) {
  return Tell(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::string Code(int cls) { return std::string(ClassAt(cls).code.data(), 6); }

int MemberCount(int cls) {
  int n = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) n += CompetitorAt(i).classIndex == cls;
  return n;
}

bool deletionWaits = false;  // a received deletion waits for a sheet or dialog to close

// The competitor whose received deletion waits for the comments window shown on him (its
// class and bib then), none: class 0.
struct WaitingForComments {
  int cls = 0, bib = 0;
} waitingForComments;

// The refusals both deletes share: no class, an open sheet, captured times. Another
// workstation's deletion (`quiet`) that waits for a sheet or the comments window is told
// in the log and the status bar, once for the class: a box would stop the operator's work
// for another workstation's doing, at every try.
int Refusal(int cls, const char* sheetText, const char* timesCaption, bool quiet = false) {
  if (cls < 1 || cls > Event().ClassCount()) return -1;
  static int told = -1;
  if (IsClassUnderEdit(cls) || IsClassMemberUnderEdit(cls) || IsClassCommentShown(cls)) {
    char text[96];
    snprintf(text, sizeof text, sheetText, cls, Code(cls).c_str());
    if (!quiet) {
      Tell(text, "Verkkotapahtuma");
      return -2;
    }
    deletionWaits = true;
    if (told != cls) {
      AppendLog(text, "(poistetaan, kun ikkuna suljetaan)");
      PostStatusText(std::string(text) + " (poistetaan, kun ikkuna suljetaan)", 4);
    }
    told = cls;
    return -2;
  }
  if (quiet) told = -1;
  // Another workstation's class deletion leaves the time rows their times (see
  // DeleteCompetitorByBib): nothing to refuse then.
  if (DeletionKeepsTimeRows::Active()) return 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex == cls && CountHeldTimes(i) > 0) {
      Tell("Sarjan kilpailijoita ajanotton\xe4yt\xf6ss\xe4", timesCaption);
      return -3;
    }
  }
  return 0;
}

int DeleteMembers(int cls) {
  int deleted = 0;
  for (int i = Event().CompetitorCount() - 1; i >= 0; --i)
    if (CompetitorAt(i).classIndex == cls && DeleteCompetitor(i, true) >= 0) ++deleted;
  return deleted;
}

bool AllGone(int cls) {
  if (ClassAt(cls).athletes == 0) return true;
  char text[64];
  snprintf(text, sizeof text, "J\xe4i viel\xe4 %d kilpailijaa ?", ClassAt(cls).athletes);
  Tell(text, "Keskeyt\xe4 homma");
  return false;
}

bool ConfirmMembers(int n) {
  if (n < 1) return true;
  char text[64];
  snprintf(text, sizeof text, "%d kilpailijan tiedot poistuvat", n);
  return Ask(text, "Kilpailijat poistetaan");
}

// The class goes for good, so its own comment section goes with it; its competitors'
// sections went with each of them. There is no class left to move them to.
void DropClassCommentSection(int cls) {
  ClassAt(cls).flags[1] &= static_cast<uint8_t>(~kClassHasComment);
  FixCommentFileName();
  if (CommentFile().fileName.empty()) return;
  char code[8];
  const int length = CopyField(code, ClassAt(cls).code.data(), 6);
  if (length < 1) return;
  ProfileWriteString(std::string(code, static_cast<size_t>(length)), std::nullopt, std::nullopt,
                     CommentFile().fileName);
}

// "Nro 12 Virtanen Matti" for each of the class's competitors who has a time row here.
std::vector<std::string> MembersWithTimeRows(int cls) {
  std::vector<std::string> members;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || CountHeldTimes(i) < 1) continue;
    char name[33];
    name[CopyField(name, c.name.data(), 32)] = 0;
    char text[96];
    snprintf(text, sizeof text, "Nro %d %s", c.bib, name);
    members.emplace_back(text);
  }
  return members;
}

void TellTimeRowsKept(std::string code, const std::vector<std::string>& members) {
  code.erase(code.find_last_not_of(' ') + 1);
  std::string where = " (sarja " + code;
  if (!EventApply().source.empty()) where += " <- " + EventApply().source;
  where += ")";
  std::vector<std::string> lines;
  for (const std::string& member : members) lines.push_back(member + where);
  AppendLogLines("Verkko: toisessa ty\xf6" "asemassa poistettu, aikarivi j\xe4i ilman kilpailijaa:", lines);
  char text[160];
  snprintf(text, sizeof text,
           "Aikarivej\xe4 ilman kilpailijaa: %d (sarja %s poistettu toisessa ty\xf6" "asemassa, ks. loki)",
           static_cast<int>(members.size()), code.c_str());
  PostStatusText(text, 4);
}

}  // namespace

int DeleteClassCompetitors(int cls) {
  if (const int refused = Refusal(cls, "Sarjan %d (%6.6s) kilpailijat pit\xe4isi poistaa", "Sarjan kilpailijoiden poisto"))
    return refused;
  if (!ConfirmMembers(MemberCount(cls))) return -5;
  const int deleted = DeleteMembers(cls);
  if (!AllGone(cls)) return -6;
  return deleted;
}

int DeleteClass(int cls, bool ask, bool quiet, const std::function<void(int cls)>& gone) {
  if (const int refused = Refusal(cls, "Sarja %d (%6.6s) pit\xe4isi poistaa", "Sarjan poisto", quiet)) return refused;
  const int n = MemberCount(cls);
  if (!quiet && (ask || n >= 1)) {
    char text[64];
    snprintf(text, sizeof text, "Sarja %6.6s poistetaan", std::string(ClassAt(cls).code.data(), 6).c_str());
    if (!Ask(text, "Sarja poistetaan")) return -4;
  }
  if (!quiet && !ConfirmMembers(n)) return -5;
  DeleteMembers(cls);
  if (!AllGone(cls)) return -6;
  if (gone) gone(cls);
  if (ClassAt(cls).flags[1] & kClassHasComment) DropClassCommentSection(cls);
  FreeAuxClassBitmap(cls);
  RemovePointNodes(false, cls, 0.0f, 0);
  const int last = Event().ClassCount();
  const int moved = MoveClass(cls, last);
  FollowClassMove(cls, moved);
  ClassAt(last).athletes = 0;
  ClassAt(last).seq = 0;
  Event().Header().seq = static_cast<uint8_t>(last - 1);
  return last;
}

void RetryDeletionWaitingForEdit() {
  // The comments window closed on one whose deletion waited for it: what the operator
  // wrote on him there goes with him. His comment is dropped here now, as this
  // workstation's own change (the peers drop it by its clear), before the deletion is
  // tried again: the deletion, made before the comment, would keep a later line.
  const WaitingForComments waited = std::exchange(waitingForComments, WaitingForComments{});
  if (waited.cls > 0) {
    const int index = FindCompetitorByClassBib(waited.cls, waited.bib);
    if (index >= 0 && !IsCompetitorCommentShown(index)) MoveCommentSection(-1, index, waited.cls, waited.bib);
  }
  if (!std::exchange(deletionWaits, false)) return;
  RetryHeldBlocksLater();
}

int DeleteCompetitorByBib(int cls, std::string_view bibText) {
  if (!bibText.empty() && bibText[0] == '*') {
    // The count is taken afresh: moves received before the delete do not keep it.
    RecountClass(cls);
    // A member with a time row here is deleted as at every other workstation (kept, he
    // would keep changes the others dropped, and the class could not go): his rows keep
    // their times without a competitor, and the operator is told quietly, in the log and
    // the status bar. A box would stop the timing window and hold this block's answer.
    const std::vector<std::string> timed = MembersWithTimeRows(cls);
    const std::string code = Code(cls);
    int result = 0;
    {
      std::optional<DeletionKeepsTimeRows> keepRows;
      if (!timed.empty()) keepRows.emplace();
      result = DeleteClass(cls, false, true);
    }
    if (result >= 0 && !timed.empty()) TellTimeRowsKept(code, timed);
    return result < 0 ? result : cls;
  }
  const int bib = static_cast<int>(std::strtol(std::string(bibText).c_str(), nullptr, 10));
  // A relay leg deleted alone carries its leg's mark after the bib, which it shares with
  // its team: that leg goes, not the first record of the bib.
  const int leg = LegOfMark("D" + std::string(6, ' ') + std::string(bibText));
  const int index = leg > 0 ? FindCompetitorByClassBibLeg(cls, bib, leg) : FindCompetitorByClassBib(cls, bib);
  if (index < 0) return -1;
  // The received deletion waits for the sheet or the comments dialog shown on the
  // competitor, and is tried again as the competition changes and when it closes: the
  // operator hears of it once for the competitor, not at every try.
  static int told = -1;
  const bool sheet = IsCompetitorUnderEdit(index);
  if (sheet || IsCompetitorCommentShown(index)) {
    deletionWaits = true;
    if (!sheet) waitingForComments = {cls, bib};
    if (told == index) return -2;
    told = index;
    const Competitor& c = CompetitorAt(index);
    char name[33];
    const int length = CopyField(name, c.name.data(), 32);
    name[length] = 0;
    char text[128];
    snprintf(text, sizeof text, "Nro %d (karsina=%d)  %s", bib, index, name);
    // Told quietly: a box here would stop the operator's work on the sheet for another
    // workstation's doing.
    AppendLog("on haluttu poistaa..", text);
    PostStatusText(std::string(text) + (sheet ? " on haluttu poistaa.. (poistetaan, kun kortti suljetaan)"
                                              : " on haluttu poistaa.. (poistetaan, kun huomautukset suljetaan)"),
                   4);
    return -2;
  }
  told = -1;
  const int result = DeleteCompetitor(index, true, {}, NoticeBox(MainWindow()));
  return result < 0 ? result : index;
}

}  // namespace tikora
