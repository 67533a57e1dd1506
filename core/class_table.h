// Operations on the class table: creating classes from a template, their long names
// from codes, finding and checking codes, moving classes and their competitors,
// auxiliary classes, and the recounts.
#pragma once

#include <string_view>
#include <vector>

namespace tikora {

// A new class after the last one; -1 when the table is full. A template outside
// 0..N means the last class. The code is upper-cased.
int CreateClass(int templateClass, std::string_view code, int nameMode);
// An empty class record after the last one, its place as its number; -1 when full.
int AppendEmptyClass();
// A new relay class (mass start, 4 legs unless the template has legs); -1 when full.
// A template outside 0..N means the competition header.
int CreateRelayClass(int templateClass, std::string_view code);
// The class whose code matches (upper case, 6 characters), searched from the last
// class down to the header (the competition code); -1 when none.
int FindClassByCode(std::string_view code);
// 0 when the code is free, the index of another class that has it, -1 when `self` is
// a class and the code does not begin with a letter ('A' or above), -2 when the code
// is shorter than two characters.
int CheckClassCode(int self, std::string_view code);
// The long name of a class code into the 35-character name field; 1, or -1 when
// the code's letter is not a known one.
int MakeClassLongName(std::string_view code, char* name, int nameMode);
// Moves class `from` to position `to`, the classes between shift one place toward
// `from`; competitors and the class change bits follow. Returns `to`, or `from` when
// either is outside 1..N or they are equal.
int MoveClass(int from, int to);
// Every competitor of `from` into `to`; returns how many, -1 when from is not a class.
int MoveClassCompetitors(int to, int from);
// Zeroes both tags of every competitor of the class (0: all); returns how many.
int ClearClassTags(int cls);
// Every competitor of `cls` becomes a member of the auxiliary class; returns how many
// joined; -1 when either is not a class, -2 when `aux` is no auxiliary class.
int AddClassToAuxClass(int aux, int cls);
// Count, lowest bib, earliest and latest start of the class; returns the count. The
// competition header (0) is counted but not written: its fields are the defaults.
int RecountClass(int cls);
// RecountClass for each class whose place in `which` is true (1 and above), in one
// walk of the competitors.
void RecountClasses(const std::vector<bool>& which);
// Recounts and checks every class; returns the competitors in valid classes. A
// competitor in no valid class is logged ("Sarjatarkistus") and stays in the table.
int Sarjatarkistus();

}  // namespace tikora
