#include "network/found_change_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>

#include "core/aux_class_xml.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "network/change_distribution.h"
#include "network/change_order.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "results/comments.h"

namespace tikora {

namespace {

void SendClassWhole(int cls) {
  std::string text;
  BuildWholeClassXml(cls, &text, Network().xmlBuffers.classRecord);
  if (SendXmlRecord(text, true, Network().xmlBuffers.classRecord, "Sarja " + std::to_string(cls)) ==
      XmlSendResult::Sent)
    Event().classChangedBitmap.Clear(cls);
}

// The whole record carries the licence and the FIS code without their blanks, and the
// receiver stores the licence as the desks do (a number to the right, other text from the
// left) and the FIS code from the left: a field kept otherwise here also goes as the
// licence record, which carries the fields as they stand.
template <size_t N>
bool StoredAlike(const std::array<char, N>& field, void (*store)(char*, int, std::string_view)) {
  char text[N];
  const int n = CopyField(text, field.data(), static_cast<int>(N));
  char stored[N];
  store(stored, static_cast<int>(N), std::string_view(text, static_cast<size_t>(std::max(n, 0))));
  return std::memcmp(stored, field.data(), N) == 0;
}

bool LicenceNeedsItsRecord(const Competitor& c) {
  return !StoredAlike(c.licence, FillCodeField) || !StoredAlike(c.fisCode, FillField);
}

// The whole record gives the points as the lists show them (two decimals, or whole points
// by this workstation's settings and the class's scoring): points held with more decimals
// (ranking points) go in their own record too, which carries them in full.
bool PointsNeedTheirRecord(const Competitor& c) { return c.points != 0 || c.racePoints != 0; }

// Which personal records ('U' and its sub-kind) follow a competitor's whole record in the
// changes already, so that they are not sent twice.
struct Following {
  bool licence = false;
  bool points = false;
};

void SendCompetitorWhole(int index, Following following = {}) {
  std::string text;
  BuildCompetitorXml(index, &text, AllXmlRecordFields(), kPrecisionHundredths);
  if (SendXmlRecord(text, true, Network().xmlBuffers.competitorRecord,
                    "Kilpailija " + std::to_string(CompetitorAt(index).bib)) == XmlSendResult::Sent)
    Event().changedBitmap.Clear(index);
  if (!following.licence && LicenceNeedsItsRecord(CompetitorAt(index))) AnnounceEvent('U', index, 2, 0);
  if (!following.points && PointsNeedTheirRecord(CompetitorAt(index))) AnnounceEvent('U', index, 3, 0);
}

}  // namespace

void SendFoundChanges(const std::vector<FoundChange>& changes) {
  // A received block kept aside as not fitting may fit the competition now.
  if (!changes.empty()) RetryHeldBlocksLater();
  if (!EventOutputMask()) return;
  // Kept for the peers before the command that made them is answered.
  const SendChangesAtOnce atOnce;
  // A comment goes as its section holds it now: a change found before a received block
  // was applied goes after it, and the block may have written the same section.
  std::set<std::string> sectionsSent;
  for (const FoundChange& f : changes) {
    switch (f.kind) {
      case FoundChange::ClassRenamed: AnnounceClassRename(f.oldCode, f.newCode); break;
      case FoundChange::ClassWhole: SendClassWhole(f.index); break;
      case FoundChange::CompetitorDeleted: SendEventRecord(BuildDeletionRecord(f.oldCode, f.oldBib, f.leg)); break;
      case FoundChange::ClassDeleted: SendEventRecord(BuildClassDeletionRecord(f.oldCode)); break;
      case FoundChange::CompetitorMoved: {
        const SendingOwnMove moving(f.index);
        SendEventRecord(BuildMoveRecord(f.oldCode, f.oldBib, f.leg, f.newCode, f.newBib));
        break;
      }
      case FoundChange::CompetitorNew: {
        // Made at the peers by its name record, then given every field; the times last
        // in their own records, which keep their precision, the finish after the status,
        // as the receiver works the result out at the finish.
        {
          const SendingCreation creation;
          AnnounceEvent('U', f.index, 0, 0);
        }
        SendCompetitorWhole(f.index);
        const Competitor& c = CompetitorAt(f.index);
        if (c.startTime != 0) AnnounceEvent('S', f.index, c.startTime, 0);
        AnnounceEvent('P', f.index, 0, 0);
        if (c.finishTime != 0) AnnounceEvent('L', f.index, c.finishTime, 0);
        break;
      }
      case FoundChange::CompetitorWhole: {
        // The licence's and the points' own records may follow in these changes already.
        const auto follows = [&f, &changes](int32_t personal) {
          return std::any_of(&f + 1, changes.data() + changes.size(), [&f, personal](const FoundChange& g) {
            return g.kind == FoundChange::CompetitorRecord && g.index == f.index && g.record == 'U' && g.value == personal;
          });
        };
        SendCompetitorWhole(f.index, {follows(2), follows(3)});
        break;
      }
      case FoundChange::CompetitorRecord: AnnounceEvent(f.record, f.index, f.value, f.x); break;
      case FoundChange::ClassPoint: AnnounceEvent(f.record, f.index, f.value, f.x); break;
      case FoundChange::AuxAdded: SendEventRecord(FormatAuxClassMemberXml(f.aux, f.index)); break;
      case FoundChange::AuxRemoved: SendEventRecord(FormatAuxClassRemovalXml(f.aux, f.index)); break;
      // Cleared with a text of its own separator, as old peers expect.
      case FoundChange::CommentCleared: {
        AnnounceComment(f.section, "", "\\;");
        FixCommentFileName();
        if (CommentFile().fileName.empty()) break;
        for (const std::string& key : platform::ProfileKeys(f.section, CommentFile().fileName))
          AnnounceComment(f.section, key.c_str(), CommentLineText(f.section, key).c_str());
        sectionsSent.insert(f.section);
        break;
      }
      case FoundChange::CommentLine:
        if (!sectionsSent.count(f.section)) AnnounceComment(f.section, f.line.c_str(), f.text.c_str());
        break;
    }
  }
}

}  // namespace tikora
