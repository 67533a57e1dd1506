// Applying a received event record to this workstation's data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/operator_message.h"

namespace tikora {

// The result: two signed 16-bit halves, a change code and a competitor index (or the
// fixed pairs below).
inline constexpr int32_t MakeEventResult(int high, int low) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) |
                              static_cast<uint16_t>(low));
}
inline constexpr int EventResultCode(int32_t r) { return static_cast<int16_t>(static_cast<uint32_t>(r) >> 16); }
inline constexpr int EventResultIndex(int32_t r) { return static_cast<int16_t>(static_cast<uint32_t>(r) & 0xFFFF); }

// Change codes.
enum : int {
  kChangeDeleted = 512,
  kChangeNotFound = 513,   // index -1 not found, -2 creation refused
  kChangeMoose = 515,
  kChangeMoved = 516,      // index -1 no such class, -2 new bib below 1
  kChangeFinish = 518,
  kChangePenalty = 519,
  kChangePersonal = 524,
  kChangeName = 525,
  kChangeClub = 526,
  kChangeBirth = 527,
  kChangeLicence = 528,
  kChangePoints = 529,
  kChangeStatus = 530,
  kChangeClassPoint = 601,
  kChangeClassShooting = 602,
};

// EventApplyHooks::keysTouched.
inline constexpr int kKeysUntouched = -1;
inline constexpr int kKeysUnknown = -2;
inline constexpr int kKeysNotApplied = -3;

// What applying calls outside the event data; each has a default.
struct EventApplyHooks {
  // Deletes the competitor of the class by the record's bib text ("*": the whole
  // class). The deleted index (the class for "*"), -1 not found, -2 refused. By
  // default what InstalledDeleteCompetitorByBib() holds (registration's room fills it).
  std::function<int(int cls, std::string_view bibText)> deleteCompetitorByBib;
  // The test message of another workstation ('!'): caption "Testisanoma".
  OperatorNotice showTestMessage;
  // A split or lap line of the timing history window.
  std::function<void(int competitor, char kind, int32_t time, float key)> historySplitLine;
  // Tells the operator that a received record named a class or competitor this
  // workstation does not have (by default a status-bar text).
  OperatorNotice tellUnapplied;
  // A workstation that missed blocks is asked whether it takes the whole competition.
  OperatorQuestion offerNetCopy;
  // The workstation the record being applied came from (empty: this one, a file).
  std::string source;
  // Records not applied since the operator was last told; told again from 0.
  int unapplied = 0;
  // While kept blocks are tried again: one that still does not fit is counted, not
  // logged or told again.
  bool quiet = false;
  // While a received record decided in its order is applied: what a dialog still open
  // changed here was kept just before it was decided, and is not looked for again.
  bool ownChangesKept = false;
  // The class whose competitors and record alone the record applied last changed, known
  // for sure (a time, passing, penalty or status of an individual in a class worked out
  // on its own); 0 where it may have reached further.
  int appliedWithinClass = 0;
  // What the records applied since this was set to kKeysNotApplied did to the
  // competitors' classes, bibs and legs, for one who keeps an index of them:
  // kKeysUntouched none changed (and none came or went), 0 or more the index of the one
  // competitor a move changed, kKeysUnknown anything.
  int keysTouched = kKeysUnknown;

  void Reset();
};
EventApplyHooks& EventApply();
// The deletion the rooms installed (registration's), which Reset() puts back; until it
// is filled a received deletion is logged as not applied.
std::function<int(int cls, std::string_view bibText)>& InstalledDeleteCompetitorByBib();

// Applies one record. A record too short for its kind changes nothing (logged) and gives
// (-2, -11), as for an unknown class.
int32_t ApplyEventRecord(std::string_view record);

// A start record says whether the start is the competitor's own, and a workstation
// applying it sets the start-given flag so. An older peer reads the time only and marks
// the start as the competitor's own exactly when it has one. For this workstation's start
// record `record`: the flags record that must follow it for such a peer, so that it keeps
// the competitor's flags as the record says; empty when none is needed.
std::string FlagsAfterStartRecord(std::string_view record);

// What the operator sees of an applied record: a competitor's change refreshes the
// follow window of the competitor's class and, with a change code, adds its journal line.
void ShowAppliedChange(int32_t result);

// The receiving side of a block from another workstation: the record is written to the
// output ports, applied and shown.
void ApplyReceivedBlock(std::string& body);

}  // namespace tikora
