// The reader points of e-card and tag readers (section "ecbcode": the finish reader and
// eleven split readers, each with its code, channel letter and whether its reads carry
// times), the dialog that places readers on a class's split points and sets the split
// time windows (LUKIJASIJOITTELU), and the dialog in which the operator fits a captured
// time to a split point (VAIKASOVITUS).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

struct TimeEntry;

inline constexpr int kReaderPointCount = 12;

struct ReaderPoint {
  uint32_t handle = 0;      // given by the reader thread that took the slot
  int32_t connection = -1;  // -1 free
  uint8_t code = 0;         // 1..255; 0 the slot is empty
  uint8_t channel = 'E';
  uint8_t times = 'Y';      // 'Y' the reads carry times, 'N' not
};

struct ReaderPointTable {
  std::array<ReaderPoint, kReaderPointCount> points{};
  int inUse = 0;  // slots in use, counted from 0

  void Reset() { *this = ReaderPointTable(); }
};

ReaderPointTable& ReaderPoints();

// Clears the codes and reads the section: a key beginning with 'M' goes to slot 0, the
// others to slots 1.. in key order; values "%d;" + letter + 'Y'/'N'. Every connection
// is set free. The next free slot number.
int LoadReaderPoints(const std::string& section);
int AddReaderConnection(int connection, uint32_t handle);  // the slot, -1 when full
int RemoveReaderConnection(int slot);                      // 0, -1 outside 0..11
int FindReaderPoint(int code);                             // the slot, -1 none

// Command 40261: the modal LUKIJASIJOITTELU. 0.
platform::LResult OpenReaderPlacementDialog(platform::Hwnd owner);
// VAIKASOVITUS for a time-list row whose competitor has the class's split points at
// `distances`: the chosen point's index, `distances.size()` for the finish, -1 none.
int ChooseSplitPoint(platform::Hwnd owner, TimeEntry* row, std::span<const float> distances);

const platform::DialogTemplate& ReaderPlacementTemplate();
const platform::DialogTemplate& SplitFitTemplate();

// Controls.
inline constexpr int kPlacementClassCombo = 201;
inline constexpr int kPlacementFinishSources = 1531;
inline constexpr int kPlacementSplitSources = 1530;
inline constexpr int kPlacementKeep = 1454;
inline constexpr int kPlacementSaveReaders = 1455;
inline constexpr int kPlacementCompute = 1456;
inline constexpr int kPlacementAccept = 1457;
inline constexpr int kPlacementDone = 1453;
inline constexpr int kPlacementMessage = 1373;
inline constexpr int kReaderCodeBase = 8001;
inline constexpr int kReaderChannelBase = 9001;
inline constexpr int kReaderTimesBase = 9101;
inline constexpr int kPointLabelBase = 2000;
inline constexpr int kPointReaderBase = 2100;  // VAIKASOVITUS: the point's button
inline constexpr int kPointElapsedBase = 2200;
inline constexpr int kPointLowerBase = 2300;
inline constexpr int kPointUpperBase = 2400;
inline constexpr int kFitTime = 2701;
inline constexpr int kFitElapsed = 2702;
// Rows of split points the dialogs show, the finish row included.
inline constexpr int kPointRows = 16;

}  // namespace tikora
