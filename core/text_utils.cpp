/*
 * Works on fixed-width text fields, which are padded with blanks and need no terminator, and on a
 * few NUL-terminated strings that are edited in place. Field functions take the width from the
 * caller and must never read or write past it, while the string functions rely on the NUL. Blank
 * means a space or any control character when a length is measured, and most measuring goes
 * through one backward scan. Nothing is remembered between calls; code page conversion is handed
 * to the platform layer.
 */
#include "core/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/codepage.h"

namespace tikora {

namespace {

// The cast matters where char is signed: accented letters above 127 would otherwise be negative
// and count as blanks.
bool AboveBlank(char c) { return static_cast<unsigned char>(c) > 32; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

// Scans from the end, so blanks inside the text do not shorten it. An all-blank field gives 0.
int LastAboveBlank(const char* text, int width) {
  int n = width;
  while (n > 0 && !AboveBlank(text[n - 1])) --n;
  return n;
}

// The words of a field (split at blanks), at most `maxWords`; the last one keeps the
// rest of the text so that nothing is lost.
std::vector<std::string> Words(const char* field, int width, size_t maxWords) {
  std::vector<std::string> words;
  const std::string text(field, static_cast<size_t>(TrimmedLength(field, width)));
  size_t pos = text.find_first_not_of(' ');
  while (pos != std::string::npos) {
    // With a limit of 3, "a b c d" gives "a", "b" and "c d".
    if (words.size() + 1 == maxWords) {
      words.push_back(text.substr(pos));
      break;
    }
    const size_t end = text.find(' ', pos);
    words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    pos = end == std::string::npos ? end : text.find_first_not_of(' ', end);
  }
  return words;
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

int ReadInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

}  // namespace

void FillField(char* field, int width, std::string_view text) {
  const int n = std::min<int>(width, static_cast<int>(text.size()));
  // Skipped for empty text, whose view may hold a null pointer that memcpy must not be given. Text
  // longer than the field is cut at the width.
  if (n > 0) memcpy(field, text.data(), static_cast<size_t>(n));
  memset(field + n, ' ', static_cast<size_t>(width - n));
}

// Sets a number to the right and any other code to the left. In a field of 8, "00123" becomes "
// 00123" with its zeros kept, while "0" and "A-1234" start at the left edge. Digits too long for
// the field also go left and are cut.
void FillCodeField(char* field, int width, std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const std::string_view code =
      first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
  const bool digits = !code.empty() && code.find_first_not_of("0123456789") == std::string_view::npos;
  const bool aboveZero = code.find_first_not_of('0') != std::string_view::npos;
  if (digits && aboveZero && static_cast<int>(code.size()) <= width) {
    const int pad = width - static_cast<int>(code.size());
    memset(field, ' ', static_cast<size_t>(pad));
    memcpy(field + pad, code.data(), code.size());
    return;
  }
  FillField(field, width, text);
  BlankControls(field, width);
}

// Moves the text to the left edge and blanks everything from the first control character onwards.
// Only the width less the skipped blanks is written: with two leading blanks in a field of 8, the
// last two bytes of dest stay as they were. Returns the trimmed length.
int CopyField(char* dest, const char* src, int width) {
  int i = 0;
  while (i < width && !AboveBlank(src[i])) ++i;
  const int count = width - i;
  bool blanking = false;
  for (int k = 0; k < count; ++k) {
    if (IsControl(src[i + k])) blanking = true;
    dest[k] = blanking ? ' ' : src[i + k];
  }
  return LastAboveBlank(dest, count);
}

int CopyTextBlankControls(char* dest, const char* src, int width) {
  int copied = width;
  for (int i = 0; i < width; ++i) {
    const char c = src[i];
    // Line breaks pass through; the first other control character ends the text, and its position
    // becomes the result. Without one the result is the full width, trailing blanks included.
    if (copied == width && IsControl(c) && c != '\r' && c != '\n') copied = i;
    dest[i] = i >= copied ? ' ' : c;
  }
  return copied;
}

int TrimmedLength(const char* field, int width) { return LastAboveBlank(field, width); }

// Ends the text at the first control character and turns the blanks before it into NULs. The
// result is at least 1, even for an empty text. When all of the width is used, no terminator is
// written, so the caller must go by the returned length.
int CutAtControl(char* text, int width) {
  int n = 0;
  while (n < width && !IsControl(text[n])) ++n;
  if (n < width) text[n] = '\0';
  while (n > 1 && !AboveBlank(text[n - 1])) text[--n] = '\0';
  return std::max(n, 1);
}

int BlankControls(char* text, int width) {
  for (int i = 0; i < width; ++i)
    if (IsControl(text[i])) text[i] = ' ';
  return std::max(LastAboveBlank(text, width), 1);
}

double ParseDecimal(char* text) {
  // Changes the caller's text, because from_chars accepts only a point whatever the locale: "7,5"
  // is read as 7.5. It takes neither leading blanks nor a plus sign, hence the skipping below, and
  // leaves v at 0 when there is no number.
  if (char* comma = strrchr(text, ',')) *comma = '.';
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  double v = 0;
  std::from_chars(p, p + strlen(p), v);
  return v;
}

// Shortens the text in place; the write position never passes the read position. With a minimum
// run of 2, blank as separator and ';' as replacement, "a b  c  " becomes "a b;c" and 5 is
// returned: short runs turn into blanks, trailing ones are dropped.
int CollapseSeparatorRuns(char* text, int minRun, char replacement, const char* separators) {
  // strchr also finds the terminator, so without the first test a run would go on past the end of
  // the text.
  const auto isSeparator = [&](char c) { return c != '\0' && strchr(separators, c) != nullptr; };
  int out = 0;
  int i = 0;
  while (text[i] != '\0') {
    if (!isSeparator(text[i])) {
      text[out++] = text[i++];
      continue;
    }
    int end = i;
    while (isSeparator(text[end])) ++end;
    if (text[end] == '\0') break;
    const int run = end - i;
    if (run < minRun)
      for (int k = 0; k < run; ++k) text[out++] = ' ';
    else
      text[out++] = replacement;
    i = end;
  }
  text[out] = '\0';
  return out;
}

int SplitTokens(char** tokens, char* text, const char* delimiters, int maximum) {
  // Taken before any delimiter is overwritten with NUL. Unused entries point here, so they read as
  // empty strings and not as stray pointers.
  char* end = text + strlen(text);
  int count = 0;
  char* p = text;
  while (count < maximum) {
    p += strspn(p, delimiters);
    if (*p == '\0') break;
    tokens[count++] = p;
    p += strcspn(p, delimiters);
    if (*p == '\0') break;
    *p++ = '\0';
  }
  for (int i = count; i < maximum; ++i) tokens[i] = end;
  return count;
}

void CapitalizeName(char* text, int length) {
  struct Letter {
    unsigned char win, dos, upper, lower;
  };
  static constexpr Letter kLetters[] = {
      {0xC5, 0x8F, 0xC5, 0xE5}, {0xC4, 0x8E, 0xC4, 0xE4}, {0xD6, 0x99, 0xD6, 0xF6}};
  bool wordStart = true;
  for (int i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const unsigned char lower = c | 0x20;
      text[i] = static_cast<char>(wordStart ? lower - 32 : lower);
      wordStart = false;
      continue;
    }
    bool done = false;
    for (const Letter& l : kLetters)
      if (c == l.win || c == l.dos) {
        text[i] = static_cast<char>(wordStart ? l.upper : l.lower);
        done = true;
      }
    if (done) {
      wordStart = false;
      continue;
    }
    // Only these three start a new word: "anna-liisa" becomes "Anna-Liisa", but a letter after an
    // apostrophe or a digit stays small.
    wordStart = c == ' ' || c == '-' || c == '.';
  }
}

void RotateNameOrder(char* field, int width, bool lastFirst) {
  // From the ninth word on, the rest moves as one piece. With lastFirst, "Matti Virtanen" becomes
  // "Virtanen Matti"; without it the first word goes to the end. Runs of blanks shrink to one, so
  // the result always fits.
  std::vector<std::string> words = Words(field, width, 9);
  if (words.size() < 2) return;
  if (lastFirst)
    std::rotate(words.begin(), words.end() - 1, words.end());
  else
    std::rotate(words.begin(), words.begin() + 1, words.end());
  FillField(field, width, JoinWords(words));
}

int TrimMiddleNames(char* field, int width) {
  // The limit is more words than the width can hold, so the last entry is a single word and never
  // a joined rest. "Anna Maria Niemi" becomes "Anna Niemi", length 10.
  std::vector<std::string> words = Words(field, width, static_cast<size_t>(width) + 1);
  if (words.size() < 2) return TrimmedLength(field, width);
  const std::string text = words.front() + ' ' + words.back();
  FillField(field, width, text);
  return std::min<int>(width, static_cast<int>(text.size()));
}

std::string AnsiToUtf8(std::string_view text) { return platform::Cp1252ToUtf8(text); }

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy) {
  return platform::Utf8ToCp1252(utf8, lossy);
}

int MakeSiblingFileName(std::string_view path, std::string* output,
                        std::optional<std::string_view> newBase,
                        std::optional<std::string_view> newExtension) {
  const size_t sep = path.find_last_of("\\/:");
  const size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
  const std::string_view name = path.substr(nameStart);
  // Searched only after the last separator, so a dot in a folder name is not taken for an
  // extension. The extension includes its dot, and a replacement must bring its own.
  const size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  // Built apart from *output, so path may be a view of the string being replaced. The name is
  // written even when -1 reports that path had no extension.
  std::string out(path.substr(0, nameStart));
  out += newBase ? *newBase : base;
  out += newExtension ? *newExtension : extension;
  *output = std::move(out);
  return dot == std::string_view::npos ? -1 : 0;
}

}  // namespace tikora
