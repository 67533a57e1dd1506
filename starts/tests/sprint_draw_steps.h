// Steps of a sprint as the operator takes it, for the tests that drive the sprint
// schemes' dialogs from the main menu over a competition of other classes: a
// qualification class with its results, a heat started in the sprint start dialog and
// run to its finishes, and the classes of an earlier run of the scheme taken away.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "mainwindow/main_window.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "results/placings.h"
#include "services/class_selection.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_dialogs.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"

namespace tikora::sprint_draw_steps {

inline void Click(platform::Hwnd dialog, int id) {
  EXPECT_TRUE(platform::UserClick(platform::GetDlgItem(dialog, id))) << id;
}
inline void Type(platform::Hwnd dialog, int id, const std::string& text) {
  EXPECT_TRUE(platform::UserSetText(platform::GetDlgItem(dialog, id), text)) << id;
}
// A check box brought to `on` as the operator does, by a click when it is not so.
inline void Tick(platform::Hwnd dialog, int id, bool on) {
  if ((platform::IsDlgButtonChecked(dialog, id) != 0) != on) Click(dialog, id);
}

// A command of the main menu, through the program's command table.
inline void Menu(platform::Hwnd main, int id) {
  for (const CommandEntry& entry : MainCommandTable())
    if (entry.id == id) {
      entry.handler(main, id, platform::MakeWParam(static_cast<uint32_t>(id), 0), 0);
      return;
    }
  ADD_FAILURE() << id << " is not in the command table";
}

inline std::string CodeOf(int cls) { return TrimmedField(ClassAt(cls).code.data(), 6); }

inline int ClassByCode(const std::string& code) {
  for (int k = 1; k <= Event().ClassCount(); ++k)
    if (CodeOf(k) == code) return k;
  return -1;
}

// The code of a new run of a scheme: `base` and the digit after that of the run before.
inline std::string NextRunCode(const std::string& base) {
  int digit = 0;
  for (int k = 1; k <= Event().ClassCount(); ++k) {
    const std::string code = CodeOf(k);
    if (code.size() > base.size() && code.rfind(base, 0) == 0 && code[base.size()] >= '0' && code[base.size()] <= '9')
      digit = (code[base.size()] - '0' + 1) % 10;
  }
  return base + std::to_string(digit);
}

// The competitors of the class of the code; -1 when there is no such class.
inline int Members(const std::string& code) {
  const int cls = ClassByCode(code);
  if (cls < 1) return -1;
  int n = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) n += CompetitorAt(i).classIndex == cls;
  return n;
}

// The classes whose codes begin with `prefix` deleted with their competitors, as a
// scheme run before is cleared away before it is run again: a command of its own, after
// which the main window looks for what changed. The time list's rows linked to their
// competitors are unlinked first, as the operator's Del on a row first takes away its
// link (the list does not travel).
inline void RemoveClasses(const std::string& prefix) {
  for (TimeEntry* row = Times().head; row; row = row->next)
    if (row->InUse() && row->competitor >= 0 && row->competitor < Event().CompetitorCount() &&
        CodeOf(CompetitorAt(row->competitor).classIndex).rfind(prefix, 0) == 0)
      row->competitor = -1;
  for (int k = Event().ClassCount(); k >= 1; --k)
    if (CodeOf(k).rfind(prefix, 0) == 0) {
      EXPECT_GE(DeleteClass(k, false, true), 0) << CodeOf(k);
    }
  FindChanges();
}

// A qualification class `code` in the sprint's first phase: `count` sprinters ("<code>
// Sprintteri k", bibs from `firstBib`), each started at noon and finished, the k-th
// fastest `spread` hundredths behind the one before. The class, recounted and complete.
inline int Qualification(const std::string& code, int count, int firstBib, int spread) {
  // An individual class timed by its results, whatever the first class is.
  const int cls = CreateClass(1, code, 0);
  EXPECT_GT(cls, 0) << code;
  if (cls < 1) return cls;
  ClassAt(cls).legs = 0;
  ClassAt(cls).flags[0] &= static_cast<uint8_t>(~(kClassKindMask | kClassByPoints));
  ClassAt(cls).flags[1] |= kClassSprint;
  ClassAt(cls).flags[2] = static_cast<uint8_t>((ClassAt(cls).flags[2] & ~kClassSprintPhaseMask) | 1);
  constexpr TimeValue kNoon = 4320000;
  for (int k = 1; k <= count; ++k) {
    const int i = AddCompetitor(cls, firstBib + k - 1, code + " Sprintteri " + std::to_string(k), false);
    EXPECT_GE(i, 0);
    if (i < 0) continue;
    FillField(CompetitorAt(i).club.data(), 36, "Sprinttiseura " + std::to_string(k % 4));
    SetStartTime(i, kNoon, false, false);
    SetFinishTime(i, kNoon + 18000 + spread * k, false);
    RecomputeCompetitor(i);
  }
  Sarjatarkistus();
  return cls;
}

// The heat classes started together in the sprint start dialog at `start` (typed as
// the operator types it), their runners kept off the time list; then each runner's
// finish from a device, the k-th of a heat in table order 1 s after the one before and
// heat h 0.1 s slower than heat h - 1; the heats recounted and placed as their result
// lists place them.
inline void RunHeats(platform::Hwnd main, const std::vector<std::string>& codes, const std::string& start) {
  using namespace start_dialog_ids;
  std::vector<int> heats;
  for (const std::string& code : codes)
    if (const int cls = ClassByCode(code); cls > 0) heats.push_back(cls);
  platform::ScriptDialog("SPRINTTISTARTTI", [&](platform::Hwnd d) {
    for (int cls : heats) Click(d, kClassBoxBase + cls);
    Click(d, kFetch);
    Tick(d, kKeepOffTimeList, true);
    Type(d, kStartTime, start);
    Click(d, kAccept);
    Click(d, kDone);
  });
  Menu(main, kCmdSprintStart);
  for (size_t h = 0; h < heats.size(); ++h) {
    int k = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      if (CompetitorAt(i).classIndex != heats[h]) continue;
      SetFinishTimeConfirmed(i, GetStartTime(i) + 20000 + 100 * k++ + 10 * static_cast<TimeValue>(h), false, false);
    }
  }
  Sarjatarkistus();
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  for (int cls : heats) CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
}

// The codes `base` + suffix + 1..n.
inline std::vector<std::string> Heats(const std::string& base, int n) {
  std::vector<std::string> codes;
  for (int k = 1; k <= n; ++k) codes.push_back(base + std::to_string(k));
  return codes;
}

// "Karsinnasta er\xe4vaiheeseen": from the qualification, two heats of the stage
// (`stageRadio`), the first taking the placings `first`, the second `second`.
inline void SprintSchemeStage(platform::Hwnd main, int qualification, int stageRadio, const std::string& first,
                              const std::string& second) {
  using namespace sprint_ids;
  ListSummary().lastListedClass = static_cast<uint16_t>(qualification);
  platform::ScriptDialog("SPRINTTI", [&](platform::Hwnd d) {
    Click(d, stageRadio);
    Click(d, kFirstHeat);
    Type(d, kPlacings, first);
    Click(d, kMovePlacings);
    Click(d, kNextHeat);
    Type(d, kPlacings, second);
    Click(d, kMovePlacings);
    Click(d, kDone);
  });
  Menu(main, kCmdSprintScheme);
}

// "&Alkuer\xe4t" of the FIS sprint: the five quarter-finals made and filled by the rank
// lists.
inline void FisQuarterStage(platform::Hwnd main, int qualification) {
  ListSummary().lastListedClass = static_cast<uint16_t>(qualification);
  platform::ScriptDialog("FISSPRINTTI", [](platform::Hwnd d) {
    Click(d, quarter_ids::kCreate);
    Click(d, quarter_ids::kDistribute);
    Click(d, quarter_ids::kDone);
  });
  Menu(main, kCmdFisSprintQuarters);
}

// "&V\xe4lier\xe4t": the two semi-finals from the two best of each quarter-final and
// the lucky losers.
inline void FisSemiStage(platform::Hwnd main, int qualification) {
  ListSummary().lastListedClass = static_cast<uint16_t>(qualification);
  platform::ScriptDialog("FISSPRINSEMI", [](platform::Hwnd d) {
    Click(d, semi_ids::kCreate);
    Click(d, semi_ids::kTwoBest);
    Click(d, semi_ids::kMoveLuckyLosers);
    Click(d, semi_ids::kDone);
  });
  Menu(main, kCmdFisSprintSemis);
}

// "&Keimola-sprintin karsinnasta v\xe4lieriin": the qualification chosen, `goingOn` of it
// into the five semi-finals of the scheme code by the rank lists.
inline void ThreeRoundSemiStage(platform::Hwnd main, int qualification, const std::string& scheme, int goingOn) {
  using namespace three_round_ids;
  ListSummary().lastListedClass = static_cast<uint16_t>(qualification);
  platform::ScriptDialog("KEIMOLASPRINT", [&](platform::Hwnd d) {
    platform::ScriptDialog("VALINTA_BOXIT", [&](platform::Hwnd boxes) {
      Click(boxes, kClassBoxBase + qualification);
      Click(boxes, platform::IDOK);
    });
    Click(d, kChooseClasses);
    Type(d, kGoingOn, std::to_string(goingOn));
    Type(d, kSchemeCode, scheme);
    Click(d, kCreate);
    Click(d, kMoveAll);
    Click(d, kDone);
  });
  Menu(main, kCmdThreeRoundSemis);
}

// "&V\xe4lierist\xe4 finaaleihin": the five finals of the scheme code made and filled
// from the semi-finals by the destination letters.
inline void ThreeRoundFinalStage(platform::Hwnd main, const std::string& scheme) {
  using namespace three_final_ids;
  platform::ScriptDialog("KEIMOLAFINAALI", [&](platform::Hwnd d) {
    Type(d, kSchemeCode, scheme);
    Click(d, kCreate);
    Click(d, kMoveAll);
    Click(d, kDone);
  });
  Menu(main, kCmdThreeRoundFinals);
}

}  // namespace tikora::sprint_draw_steps
