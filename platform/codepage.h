// Code pages at the edges of the program. Text is held as Windows-1252 bytes;
// the screen and UTF-8 files get UTF-8, OEM print files CP850.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tikora::platform {

// Unicode code point of a Windows-1252 byte. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// have no character in the code page and map to the code point of the same number.
uint32_t Cp1252ToCodePoint(unsigned char byte);

// Windows-1252 byte for a code point; false when the code page has no such character.
bool CodePointToCp1252(uint32_t codePoint, unsigned char* byte);

std::string Cp1252ToUtf8(std::string_view text);

// Decodes UTF-8 into Windows-1252. Never reads past the input; a malformed sequence or a
// character the code page lacks becomes '?'. `lossy` (when given) tells whether that
// happened at least once in this call.
std::string Utf8ToCp1252(std::string_view utf8, bool* lossy = nullptr);

// Windows-1252 to the OEM code page 850 and back. A character the other page lacks
// becomes '?'.
unsigned char Cp1252ToCp850(unsigned char byte);
unsigned char Cp850ToCp1252(unsigned char byte);
std::string Cp1252ToCp850(std::string_view text);
std::string Cp850ToCp1252(std::string_view text);

// Case mapping of Windows-1252 letters, including the accented ones (å -> Å, š -> Š).
unsigned char Cp1252ToUpper(unsigned char byte);
unsigned char Cp1252ToLower(unsigned char byte);

// Compares without regard to case, in Windows-1252.
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

}  // namespace tikora::platform
