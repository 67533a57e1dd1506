// Club names shortened word by word, and the lists of distinct clubs and of a club's
// competitors, and a club renamed in every competitor.

#include "results/club_names.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/bit_sets.h"
#include "platform/codepage.h"
#include "results/placings.h"

namespace tikora {

namespace {

// Words that have an abbreviation of their own; matched at the head of a word without
// regard to case.
struct ClubWord {
  std::string_view head;
  std::string_view abbreviation;
};
// The first head that matches wins. An abbreviation must not be longer than its head, because it
// is written over the word in place.
constexpr ClubWord kClubWords[] = {
    {"HIIHTOSEURA", "HS"},
    {"URHEILIJAT", "Urh"},
};

// Takes a character already in upper case; a lower-case vowel would pass for a consonant.
bool IsVowel(unsigned char upper) {
  switch (upper) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y':
    case 0xC5: case 0xC4: case 0xD6:  // Å Ä Ö
      return true;
    default:
      return false;
  }
}

bool BeginsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && platform::Cp1252EqualNoCase(text.substr(0, head.size()), head);
}

// Up to the limit of the list, ended by kEndOfOrder.
template <typename Member>
int Collect(std::span<uint16_t> list, Member isMember) {
  // An empty list has no room even for the end mark.
  if (list.empty()) return 0;
  // One element is kept for the end mark, so a list of 100 takes at most 99 competitors.
  const int capacity = static_cast<int>(list.size()) - 1;
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount() && count < capacity; ++i)
    if (isMember(i, CompetitorAt(i))) list[static_cast<size_t>(count++)] = static_cast<uint16_t>(i);
  list[static_cast<size_t>(count)] = kEndOfOrder;
  return count;
}

// Each club is represented by the index of its first accepted competitor. The filter runs before
// the name is recorded, so a rejected competitor does not use up the club for a later one. The set
// holds views into the competitor table, which must not change meanwhile.
int DistinctClubs(std::span<uint16_t> list, bool (*counts)(int, const Competitor&, const void*),
                  const void* context) {
  std::unordered_set<std::string_view> seen;
  return Collect(list, [&](int i, const Competitor& c) {
    return counts(i, c, context) && seen.insert(ClubKey(c.club.data())).second;
  });
}

// Names are compared trimmed but with regard to case. Sorting comes after collecting, so when the
// list is too short it keeps the competitors first in the table, not the first in the sort order.
int ClubMembers(std::span<uint16_t> list, std::string_view club, int sortMode,
                bool (*counts)(int, const Competitor&, const void*), const void* context) {
  const std::string_view key = ClubKey(club.data(), static_cast<int>(std::min<size_t>(club.size(), kClubWidth)));
  const int count = Collect(list, [&](int i, const Competitor& c) {
    return c.classIndex > 0 && counts(i, c, context) && ClubKey(c.club.data()) == key;
  });
  switch (sortMode) {
    case kClubSortNone: break;
    case kClubSortResult: SortOrder(list, count, CompareResultOrPoints); break;
    case kClubSortNameParts: SortOrder(list, count, CompareNameParts); break;
    // Every other mode gives the start order.
    default: SortOrder(list, count, CompareStartOrder); break;
  }
  return count;
}

bool Everyone(int, const Competitor&, const void*) { return true; }

// Handed to InClasses through the untyped context pointer; it need only live as long as the
// listing call.
struct ClassFilter {
  const uint8_t* bitmap;
  bool withResultOnly;
  bool severalWordsOnly;
};

bool InClasses(int i, const Competitor& c, const void* context) {
  const ClassFilter& f = *static_cast<const ClassFilter*>(context);
  // A negative class is turned away before it can be used as a bit number.
  if (c.classIndex < 0 || !TestBit(f.bitmap, c.classIndex)) return false;
  if (f.withResultOnly && !HasResult(i)) return false;
  // The key is trimmed, so only a blank between words counts: "AB CD" passes, "ABCD" with padding
  // does not.
  return !f.severalWordsOnly || ClubKey(c.club.data()).find(' ') != std::string_view::npos;
}

}  // namespace

// Shortens the word in place, fills the rest with blanks and returns the length kept. Words under
// five characters stay whole.
int AbbreviateClubWord(char* word, int length) {
  if (length < 5) return length;
  const std::string_view text(word, static_cast<size_t>(length));
  int kept = length;
  bool replaced = false;
  for (const ClubWord& w : kClubWords) {
    if (!BeginsWithNoCase(text, w.head)) continue;
    std::memcpy(word, w.abbreviation.data(), w.abbreviation.size());
    kept = static_cast<int>(w.abbreviation.size());
    replaced = true;
    break;
  }
  if (!replaced) {
    kept = 0;
    bool afterConsonant = false;
    for (int i = 0; i < length; ++i) {
      const unsigned char upper = platform::Cp1252ToUpper(static_cast<unsigned char>(word[i]));
      if (upper == ' ') break;
      if (IsVowel(upper)) {
        // Cuts before a vowel that follows a consonant, once more than three characters are kept.
        // In "Kotimaan" the i comes when only 3 are kept and stays; the next a comes after m with
        // 5 kept, which leaves "Kotim".
        if (kept > 3 && afterConsonant) break;
        afterConsonant = false;
      } else {
        afterConsonant = true;
      }
      ++kept;
    }
  }
  std::memset(word + kept, ' ', static_cast<size_t>(length - kept));
  return kept;
}

// Joins the shortened words without blanks: "Kotimaan Urheilijat" gives "KotimUrh". A hyphen
// begins a new word and is kept as its first character. No word grows, so out needs at most length
// + 1 bytes, terminator included.
int AbbreviateClubName(const char* club, int length, char* out) {
  std::string work(club, static_cast<size_t>(std::max(length, 0)));
  const size_t first = work.find_first_not_of(' ');
  work.erase(0, first == std::string::npos ? work.size() : first);
  int written = 0;
  size_t at = 0;
  while (at < work.size()) {
    const unsigned char ch = static_cast<unsigned char>(work[at]);
    if (ch <= ' ') {  // blanks and control characters only separate words
      ++at;
      continue;
    }
    // Starting one further on lets a word that begins with a hyphen advance; otherwise it would
    // have length 0 and the loop would never end.
    size_t end = at + 1;
    while (end < work.size() && static_cast<unsigned char>(work[end]) > ' ' && work[end] != '-') ++end;
    const int kept = AbbreviateClubWord(work.data() + at, static_cast<int>(end - at));
    std::memcpy(out + written, work.data() + at, static_cast<size_t>(kept));
    written += kept;
    at = end;
  }
  out[written] = '\0';
  return written;
}

std::string AbbreviateClubName(std::string_view club) {
  // The extra byte takes the terminator, and the resize then drops it with the unused rest.
  std::string out(club.size() + 1, '\0');
  out.resize(static_cast<size_t>(AbbreviateClubName(club.data(), static_cast<int>(club.size()), out.data())));
  return out;
}

// Cuts blanks and control characters, terminators among them, from both ends; a blank field gives
// an empty key. The result is a view into the caller's field, valid only while that stays
// unchanged.
std::string_view ClubKey(const char* club, int length) {
  int begin = 0;
  int end = length;
  while (begin < end && static_cast<unsigned char>(club[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(club[end - 1]) <= ' ') --end;
  return std::string_view(club + begin, static_cast<size_t>(end - begin));
}

int ListDistinctClubs(std::span<uint16_t> list) { return DistinctClubs(list, Everyone, nullptr); }

int ListDistinctClubsInClasses(std::span<uint16_t> list, const uint8_t* classBitmap, bool withResultOnly,
                               bool severalWordsOnly) {
  const ClassFilter filter{classBitmap, withResultOnly, severalWordsOnly};
  return DistinctClubs(list, InClasses, &filter);
}

int ListClubCompetitors(std::span<uint16_t> list, std::string_view club, int sortMode) {
  return ClubMembers(list, club, sortMode, Everyone, nullptr);
}

int ListClubCompetitorsInClasses(std::span<uint16_t> list, std::string_view club, const uint8_t* classBitmap,
                                 int sortMode, bool withResultOnly) {
  const ClassFilter filter{classBitmap, withResultOnly, false};
  return ClubMembers(list, club, sortMode, InClasses, &filter);
}

// Changes the first occurrence of each entry. The two tables pair by position and each pair must
// be equally long, since the length of the new text is also the length replaced.
void FixClubAbbreviations(char* club, int length) {
  static const char* const kFrom[] = {"If ", "Ik ", "Sk ", "Ifk ", "Aik ", "Vom ", "hs "};
  static const char* const kTo[] = {"IF ", "IK ", "SK ", "IFK ", "AIK ", "VOM ", "HS "};
  std::string work(club, static_cast<size_t>(length));
  work = work.c_str();  // the text ends at a terminator inside the field
  for (size_t k = 0; k < std::size(kFrom); ++k) {
    const size_t at = work.find(kFrom[k]);
    if (at != std::string::npos) work.replace(at, std::strlen(kTo[k]), kTo[k]);
  }
  // When a terminator cut the text short, it and the bytes after it stay as they were in the
  // field.
  std::memcpy(club, work.data(), std::min(work.size(), static_cast<size_t>(length)));
}

int RenameClub(std::string_view oldClub, std::string_view newClub) {
  oldClub = oldClub.substr(0, kClubWidth);
  // An empty name would match every competitor who has a class.
  if (oldClub.empty()) return 0;
  int changed = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1) continue;
    // Compares only as many characters as oldClub has: padded to the field width it must match the
    // whole field, shorter it matches the beginning of a name.
    if (!platform::Cp1252EqualNoCase(std::string_view(c.club.data(), oldClub.size()), oldClub)) continue;
    FillField(c.club.data(), kClubWidth, newClub);
    BlankControls(c.club.data(), kClubWidth);
    ++changed;
  }
  return changed;
}

}  // namespace tikora
