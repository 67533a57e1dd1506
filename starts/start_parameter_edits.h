// The start-parameter edits that the class draw and the FIS draw share (same ids in
// both): first bib, first start, interval and parallel starters, the duration of the
// start, and the numbering that follows the previous class; also the class fields both
// fill alike when a class is shown, and the refusal to draw an auxiliary class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

namespace start_edit_ids {
enum : int {
  kPreviousBib = 103, kSpareBibs = 1254, kFirstBib = 1141, kPreviousLatest = 84, kFirstStart = 3045,
  kInterval = 3043, kParallel = 3044, kDuration = 3049,
};
}  // namespace start_edit_ids

// The fields beside the edits that both draws show for the class (same ids in both).
namespace class_field_ids {
enum : int { kMessage = 909, kAthletes = 3048, kClassNumber = 1250, kDrawn = 1213 };
}  // namespace class_field_ids

// A time at whole seconds without leading blanks.
std::string SecondsText(TimeValue t);

struct StartParameters {
  int firstBib = 0;
  int32_t firstStart = 0;
  int parallel = 0;
  int interval = 0;
};

// The numbering in the edits. A value a class record cannot hold is shown and refused.
bool ReadStartParameters(platform::Hwnd dialog, StartParameters* p);
// The edits into the class record; nothing is stored when one is refused.
bool StoreStartParameters(platform::Hwnd dialog, int cls);
// The time from the first to the last start slot of the class, at whole seconds.
void ShowStartDuration(platform::Hwnd dialog, int cls);
// Only the edits change: first bib after the previous highest and the spare bibs, first
// start the same number of intervals after the previous latest start.
void ChainEditsAfterPrevious(platform::Hwnd dialog, int spare);

// The class shown in the edits and fields: the previous class's latest start and highest
// bib (class 1 takes its own first start and first bib), the class's numbering, athletes,
// `spareBibs`, its number and the drawn box. When competitors of the class already have a
// result, the message tells how many ("<count> <withResult>") and the box shows the class
// as drawn; else the message is cleared. Showing writes no record.
void ShowClassStartFields(platform::Hwnd dialog, int cls, std::string_view withResult, int spareBibs);

// A class is drawn when a draw marked it or when competitors of it already have a result.
bool ClassCountsAsDrawn(int cls);
// A drawn class asks "Uusitaanko arvonta" before it is drawn again; true to go on. Ei
// shows kRedrawDeclined in the dialog's message field.
bool ConfirmRedraw(platform::Hwnd dialog, int cls);
inline constexpr const char* kRedrawDeclined = "Arvontaa ei uusittu: l\xe4ht\xf6j\xe4rjestys ennallaan";

// An auxiliary class is not drawn: the operator is told so (true) and nothing is done.
bool RefuseAuxiliaryDraw(platform::Hwnd dialog, int cls);

}  // namespace tikora
