// Fixed-width text fields, numbers read from them, tokens, personal names, code-page
// conversions at the edges and companion file names. Fields are Windows-1252, blank
// padded and not terminated; `width` is their size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tikora {

// Copies `text` into the field, cut to the width and padded with blanks.
void FillField(char* field, int width, std::string_view text);
// A licence as the registration desks keep it: a number above 0 that fits is
// right-aligned, its digits as given; any other text from the left, its control
// characters blanked. `text` may carry blanks around it.
void FillCodeField(char* field, int width, std::string_view text);

// Copies the field without its leading blanks and control characters; from the first
// control character or zero byte on, blanks. Skipped characters use up the width.
// Returns the length up to the last character above blank; callers terminate there.
int CopyField(char* dest, const char* src, int width);
// Copies exactly `width` characters; CR and LF are kept, the first other control
// character and everything after it become blanks. Returns the characters copied
// before that point.
int CopyTextBlankControls(char* dest, const char* src, int width);
// Length without trailing characters of 32 or below.
int TrimmedLength(const char* field, int width);
// Cuts at the first control character and turns trailing blanks and control characters
// into zero bytes, never the first character. Returns the remaining length (at least 1).
int CutAtControl(char* text, int width);
// Every character below 32 becomes a blank; returns the index of the last character
// above blank plus 1 (1 when there is none).
int BlankControls(char* text, int width);

// The last ',' becomes '.', then the text is read as a decimal number (0 when none).
double ParseDecimal(char* text);
// Runs of separator characters: shorter than `minRun` become as many blanks, longer
// ones one `replacement`; a run at the end is dropped. Returns the new length.
int CollapseSeparatorRuns(char* text, int minRun, char replacement, const char* separators);
// Splits the terminated text in place at any delimiter, empty tokens skipped, into at
// most `maximum` tokens. The entries after the last token point to an empty text.
// Returns the number of tokens.
int SplitTokens(char** tokens, char* text, const char* delimiters, int maximum);

// Each word upper case first, lower case after (a-z, A-Z and Å Ä Ö, also in their DOS
// codes); words begin after a blank, '-' or '.'.
void CapitalizeName(char* text, int length);
// With two words or more: the last word to the front (lastFirst), or the first to the
// end. Single blanks between words, padded to the width.
void RotateNameOrder(char* field, int width, bool lastFirst);
// Keeps the first and the last word; returns the length.
int TrimMiddleNames(char* field, int width);

// Windows-1252 to UTF-8 and back, with the code page's own characters (0x80 is the
// euro sign). `lossy` reports a character the code page lacks or a malformed sequence,
// which becomes '?'; the caller tells the operator ("Liian iso merkkiarvo").
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view utf8, bool* lossy = nullptr);
inline constexpr const char* kCharTooLargeCaption = "Liian iso merkkiarvo";

// Folder of `path`, then the new base name or the path's own, then the new extension
// (with its point) or the path's own. Both slash styles. Returns 0 when the path had
// an extension, else -1.
int MakeSiblingFileName(std::string_view path, std::string* output,
                        std::optional<std::string_view> newBase,
                        std::optional<std::string_view> newExtension);

}  // namespace tikora
