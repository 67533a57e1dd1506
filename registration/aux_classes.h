// Auxiliary-class membership: per auxiliary class a bitmap with one bit per
// competitor index, made on the first member. The class record holds its handle.
#pragma once

#include <string_view>

namespace tikora {

// Sets the competitor's bit, making the bitmap on first use. Returns the competitor
// index, or -1 when no bitmap could be had. The class's kind is not checked.
int AddAuxClassMember(int auxClass, int competitor);
// AddAuxClassMember made by the operator here: with event output on, the membership is
// sent to the other workstations too.
int AddAnnouncedAuxClassMember(int auxClass, int competitor);
// Sends the membership record of a competitor already added, when event output is on.
void AnnounceAuxClassMember(int auxClass, int competitor);
// Clears the bit; -1 when the class has no bitmap. An emptied bitmap is kept.
int RemoveAuxClassMember(int auxClass, int competitor);
// Nonzero when the bit is set; 0 when it is clear or the class has no bitmap.
int IsAuxClassMember(int cls, int competitor);
// Gives the bitmap of a class that is going away back; the handle becomes 0.
void FreeAuxClassBitmap(int cls);

// The ".ESR" file beside the competition file. Writing returns the lines written, -1
// when there are no memberships (no file is left) and -2 when the file could not be
// written (the old one stays). Reading adds the memberships it finds; a missing file
// adds none. Returns the memberships added.
int WriteAuxClassFile(std::string_view competitionPath);
int ReadAuxClassFile(std::string_view competitionPath);

}  // namespace tikora
