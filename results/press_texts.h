// Result texts for the news agency (STT): after a title, one paragraph per class that
// starts with the class heading and runs the entries "placing) name club time, "
// together, wrapped at a fixed width. Relay teams may carry their composition with leg
// times. The lines go to the active list output through the print layer.
#pragma once

#include <cstdint>
#include <string>

#include "core/time_value.h"

namespace tikora {

// Time options, one word from the caller.
enum : int {
  kPressDifference = 0x01,       // times after the winner's as the difference to it
  kPressClubMask = 0xF0,
  kPressClubAbbreviated = 0x10,  // club names shortened word by word
  kPressNoClub = 0x20,           // individuals without their club
};

// What the callers read from [Seurat]: the line width ("Leveys"), the best of each
// class ("Parhaat") and the time options ("Erotus" plus 16 when "Seuranimi" is 1, 32
// when it is 2).
struct PressListSettings {
  int width = 74;
  int bestCount = 3;
  int timeOptions = kPressDifference | kPressClubAbbreviated;
};
PressListSettings LoadPressListSettings();

// The best of each class, the list of class numbers ending at the first value below 1
// (numbers outside the class table are passed over). Returns the entries written, -1
// when memory runs out.
int PrintPressTeamList(const int16_t* classes, int width, int bestCount, int timeOptions);

// The same for a club group (one representative competitor per club): the first
// `minimumCount` of each class whatever their club, after them only the group's. The
// class list ends at 65535. Returns the entries written, -1 when memory runs out.
int WritePressTeamList(const int16_t* clubs, int clubCount, const uint16_t* classes, int width, int minimumCount,
                       int timeOptions);

// A result: " 25.30,2", " 1.02.03,45", with whole seconds " 25.30"; a time behind the
// reference as the difference "-0.12,3" under kPressDifference.
std::string FormatPressTime(TimeValue time, TimeValue reference, int timeOptions, TimePrecision precision);
// "12", "12.5", "12.25".
std::string FormatPressPoints(double points);

}  // namespace tikora
