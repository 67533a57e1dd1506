// Auxiliary-class membership: per auxiliary class a bitmap with one bit per
// competitor index, made on the first member. The class record holds its handle.
#pragma once

namespace tikora {

// Sets the competitor's bit, making the bitmap on first use. Returns the competitor
// index, or -1 when no bitmap could be had. The class's kind is not checked.
int AddAuxClassMember(int auxClass, int competitor);
// Clears the bit; -1 when the class has no bitmap. An emptied bitmap is kept.
int RemoveAuxClassMember(int auxClass, int competitor);
// Nonzero when the bit is set; 0 when it is clear or the class has no bitmap.
int IsAuxClassMember(int cls, int competitor);
// A member of the class for its results: its own class, or a member of an auxiliary
// class, and not out of the results.
bool IsRankedClassMember(int cls, int competitor);
// Gives the bitmap of a class that is going away back; the handle becomes 0.
void FreeAuxClassBitmap(int cls);

}  // namespace tikora
