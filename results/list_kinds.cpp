/*
 * Builds the headings of start and result lists and formats the values that go into them. A header
 * function takes its title and caption cells from a table by list kind, handles the remaining
 * kinds in code, and sends the lines to the target, where -1 means the print layer with its page
 * counting. The class heading decides whether a new page is due and then calls one of the two
 * header functions, kinds above 20 being result lists. The finish order and placing rows at the
 * end compute order and places by scanning the competitors.
 */
#include "results/list_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/tag_id.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/list_headings.h"
#include "results/list_page_header.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/row_layouts.h"

namespace tikora {

namespace {

// A caption whose key is its own default text.
std::string Cap(std::string_view key) { return GetHeaderText(key, key); }
// Both forms copy the caption into a string at once, because GetHeaderText reuses its buffer on
// the next call and a heading needs many captions.
std::string Cap(std::string_view key, std::string_view def) { return GetHeaderText(key, def); }

// Columns count from 1 here and from 0 in the settings, so column 0 must not be passed.
std::string ResultColumnCaption(int column) {
  std::string text;
  GetResultColumnCaption(&text, ListSettings().resultColumns[static_cast<size_t>(column - 1)]);
  return text;
}

// Tells the operator that a kind has no layout. The header functions carry on afterwards and print
// the page heading with an empty caption line.
void MissingLayout() {
  platform::MessageBox(PrintState().owner, "Sivunotsikko", "Puuttuu", platform::MB_OK);
}

// Page header, the caption lines, and the gap after them.
void PrintCaptions(int target, int kind, const std::string& title, const ListLine* lines, int count) {
  PrintListPageHeader(target, kind, title);
  for (int k = 0; k < count; ++k) OutputListLine(target, lines[k]);
  if (!(ListSettings().outputOptions & kOutputNoCaptionGap)) OutputListText(target, "");
}

int StartLanes() { return ListSettings().startLanes; }

// Where the text of a caption cell comes from.
enum class From : uint8_t {
  Caption,       // the caption of `key` in the settings, `def` (or the key) by default
  Text,          // `key` as it stands
  ResultColumn,  // the caption of the settings' result column `number`
  StartColumn,   // the caption of the start list's chosen column `number` (1 or 2)
};

struct CaptionCell {
  int line;    // 0 the first caption line, 1 the second
  int column;  // where the text starts, or with `right` where it ends
  bool right;
  From from;
  const char* key;
  const char* def = nullptr;
  int number = 0;
};

// Without a default the key itself is the default text; CellText makes that choice.
CaptionCell At(int column, const char* key, const char* def = nullptr) {
  return {0, column, false, From::Caption, key, def};
}
CaptionCell Right(int column, const char* key) { return {0, column, true, From::Caption, key}; }
CaptionCell Raw(int column, const char* text) { return {0, column, false, From::Text, text}; }
CaptionCell RawRight(int column, const char* text) { return {0, column, true, From::Text, text}; }
// Result columns are placed by their right edge, start columns by their left one.
CaptionCell ResultColumn(int column, int number) { return {0, column, true, From::ResultColumn, "", nullptr, number}; }
CaptionCell StartColumn(int column, int number) { return {0, column, false, From::StartColumn, "", nullptr, number}; }
// Moves a cell to the second caption line. It wraps any of the helpers above, as in Second(At(10,
// "Seura")), which puts the club under the name at column 10.
CaptionCell Second(CaptionCell cell) {
  cell.line = 1;
  return cell;
}

// The title and caption lines of the list kinds that are laid out by the table alone.
struct CaptionLayout {
  std::vector<int> kinds;
  const char* titleKey;  // null: the list's own title
  const char* titleDef;  // null: the key
  std::vector<CaptionCell> cells;
};

const std::vector<CaptionLayout>& StartCaptionLayouts() {
  // Built once, but the cells hold keys and column numbers, not finished texts. The captions are
  // looked up at each printing, so a changed setting shows in the next heading.
  static const std::vector<CaptionLayout> layouts = {
      {{0, 1, 37},
       nullptr,
       nullptr,
       {At(3, "L\xe4ht\xf6"), StartColumn(10, 1), StartColumn(20, 2), At(30, "Nro"), At(36, "Nimi"),
        At(60, "Seura")}},
      {{2, 10, 11},
       nullptr,
       nullptr,
       {At(0, "Sarja"), At(7, "Nro"), At(13, "Nimi"), At(40, "Seura"), Right(78, "L\xe4ht\xf6" "aika")}},
      {{4},
       "ILOT",
       "I L M O I T E T U T",
       {At(1, "Seura"), At(30, "Nro"), At(36, "Sarja"), At(44, "Nimi"), At(71, "Lisenssi")}},
      {{9},
       "SEOT",
       "S E U R A L I S T A",
       {At(0, "Seura"), StartColumn(12, 1), StartColumn(22, 2), At(36, "Nro"), At(40, "Nimi"),
        Right(78, "L\xe4ht\xf6" "aika")}},
  };
  return layouts;
}

// Result column 60 has no caption: kind 21 leaves its first column blank then.
const std::vector<CaptionLayout>& ResultCaptionLayouts() {
  // Kind 37 stands in this table and in the one for start lists. Which layout it gets depends on
  // the header function called; PrintClassHeading sends it here, since 37 is above 20.
  static const std::vector<CaptionLayout> layouts = {
      {{21, 37},
       nullptr,
       nullptr,
       {At(0, "Sija"), At(5, "Nimi"), At(30, "Seura"), ResultColumn(53, 1), ResultColumn(66, 2),
        ResultColumn(79, 3)}},
      {{22},
       nullptr,
       nullptr,
       {At(0, "Sija"), At(5, "Nro"), At(10, "Nimi"), Second(At(10, "Seura")), ResultColumn(53, 1),
        Second(ResultColumn(53, 4)), ResultColumn(66, 2), Second(ResultColumn(66, 5)), ResultColumn(79, 3),
        Second(ResultColumn(79, 6))}},
      {{23},
       "SPRV",
       "T U L O K S E T",
       {At(0, "Sija"), At(5, "Nimi"), At(30, "Seura"), ResultColumn(66, 2), ResultColumn(78, 3)}},
      {{24},
       "V\xe4liajat",
       nullptr,
       {At(0, "Sija"), At(6, "Nro"), At(10, "Nimi"), At(34, "Seura"), Right(69, "V\xe4liaika"),
        ResultColumn(79, 3)}},
      {{25},
       "Kierrokset",
       nullptr,
       {At(0, "Sarja"), At(7, "Nro"), At(13, "Nimi"), At(40, "Seura"), Right(78, "Aika")}},
      {{26, 27, 38},
       "OSOT",
       ".. Vaihtotilanne ..",
       {At(0, "Sija"), At(5, "Joukkue"), Right(39, "V\xe4liaika"), At(40, "Osuustulos "), Right(73, "Osuusaika"),
        At(74, "Sija")}},
      {{28},
       "HHOT",
       "Hirvenhiihto/juoksu",
       {Raw(0, "Sija Nimi                     "), Raw(30, " Nro Piiri    Aika    Arvioint"),
        Raw(60, "i      Ammunta  Yht.")}},
      {{29},
       "HHOT",
       "Hirvenhiihto/juoksu",
       {Raw(0, "Sija   Nro Nimi               "), Raw(30, "        Piiri Arviot       Aik"),
        Raw(60, "a  Ammunta  Pisteet "), Second(Raw(0, "           Seura              ")),
        Second(Raw(30, "        Rasti                 "))}},
      {{30},
       "PISKE",
       "Pistekertym\xe4",
       {Raw(0, "Sarja"), Raw(6, "Lisenssi"), Raw(15, "Nimi"), Raw(20, "Seura"), RawRight(66, "Tulos"),
        RawRight(78, "Pisteet")}},
      {{31},
       "TARKI",
       "Tarkistukset",
       {Raw(1, "Lisenssi"), Raw(10, "Sarja"), Raw(18, "Nimi"), Raw(44, "Seura"), Raw(70, "Tark.")}},
      {{33},
       "OSOT",
       ".. Vaihtotilanne ..",
       {At(5, "Seura"), Right(36, "Tulos"), At(37, "Sarja"), At(43, "Nimi"), Right(74, "Tulos"), At(75, "Sija")}},
      {{35},
       "Ranki",
       "Ranking",
       {Raw(0, "Sija"), Raw(5, "Nimi"), Raw(30, "Seura"), RawRight(66, "Rankipisteet"), Raw(69, "Lisenssi")}},
      {{36},
       "PISTE",
       "P I S T E T I L A N N E",
       {At(2, "Sarja"), At(7, "Nro"), At(12, "Nimi"), At(38, "Pisteet"), At(50, "Tulos")}},
  };
  return layouts;
}

std::string CellText(const CaptionCell& cell) {
  switch (cell.from) {
    case From::Caption: return Cap(cell.key, cell.def ? cell.def : cell.key);
    case From::Text: return cell.key;
    case From::ResultColumn: return ResultColumnCaption(cell.number);
    // The chosen codes are packed four bits each, column 1 in bits 8 to 11 and column 2 in bits 12
    // to 15. With 0x3100 column 1 has code 1, "Matka", and column 2 has code 3, "Lisenssi".
    case From::StartColumn: return GetStartColumnCaption((PrintState().printOptions >> (cell.number == 1 ? 8 : 12)) & 0xF);
  }
  return {};
}

// The kind's title and caption lines from the table; false when the table has no layout
// for it.
bool LayCaptions(const std::vector<CaptionLayout>& layouts, int kind, std::string* title, ListLine* lines,
                 int* count) {
  // The first layout that lists the kind is used. The title is replaced only if the layout names
  // one, so the caller sets its default beforehand. The count grows to 2 when a cell lies on the
  // second line, and the caller must supply two lines.
  for (const CaptionLayout& layout : layouts) {
    if (std::find(layout.kinds.begin(), layout.kinds.end(), kind) == layout.kinds.end()) continue;
    if (layout.titleKey) *title = Cap(layout.titleKey, layout.titleDef ? layout.titleDef : layout.titleKey);
    for (const CaptionCell& cell : layout.cells) {
      ListLine& line = lines[cell.line];
      if (cell.right)
        line.PutRight(cell.column, CellText(cell));
      else
        line.Put(cell.column, CellText(cell));
      *count = std::max(*count, cell.line + 1);
    }
    return true;
  }
  return false;
}

}  // namespace

// The result is the stop signal that PrintClassHeading tests; this function gives false on every
// path. Kinds missing from the table are laid out in the switch because their captions depend on
// settings or repeat per lane.
bool PrintStartListHeader(int target, int kind) {
  ListLine lines[2];
  ListLine& a = lines[0];
  int count = 1;
  std::string title = Cap("LAOT", "L \xc4 H T \xd6 L I S T A");
  if (!LayCaptions(StartCaptionLayouts(), kind, &title, lines, &count)) {
    switch (kind) {
      case 5: {
        title = Cap("MAOT", "MAKSUYHTEENVETO");
        // A "MARI" setting of two or more characters replaces the whole caption line, column
        // positions included. Otherwise the built-in columns are used.
        std::string whole = Cap("MARI", "");
        if (whole.size() >= 2) {
          a.Put(0, whole);
        } else {
          a.Put(1, Cap("Seura"));
          a.Put(38, "M\xe4\xe4r\xe4  Maksut   J-lis\xe4t      Yhteens\xe4");
        }
        break;
      }
      case 7:
        count = 2;
        // A lane takes 20 columns and at most six are captioned, whatever the settings say. The
        // third lane, for example, has its title at column 42 and its number and time captions
        // from column 40.
        for (int lane = 0; lane < std::min(StartLanes(), 6); ++lane) {
          a.Put(2 + 20 * lane, Format("L\xe4ht\xf6karsina %d", lane + 1));
          lines[1].Put(20 * lane, "Nro. L\xe4ht\xf6" "aika");
        }
        break;
      case 8:
        count = 2;
        // This kind has five lanes of 16 columns regardless of the lane setting.
        for (int lane = 0; lane < 5; ++lane) {
          a.Put(1 + 16 * lane, Format("L\xe4ht\xf6karsina %d", lane + 1));
          lines[1].Put(16 * lane, "Nro.  Startti");
        }
        break;
      case 20:
        title = Cap("MIOT", "Oma malli");
        BuildFreeRowCaptionLine(&a);
        break;
      default:
        MissingLayout();
        break;
    }
  }
  PrintCaptions(target, kind, title, lines, count);
  return false;
}

bool PrintResultListHeader(int target, int kind) {
  // This kind gets one blank line and no page heading, so no title is looked up.
  if (kind == kListNoHeading) {
    OutputListText(target, "");
    return false;
  }
  ListLine lines[2];
  int count = 1;
  std::string title = Cap("TUOT", "T U L O K S E T");
  if (!LayCaptions(ResultCaptionLayouts(), kind, &title, lines, &count)) {
    // Kind 32 is the result side of the operator's own row model, as kind 20 is for start lists;
    // both build their captions from the saved row definition.
    if (kind == 32) {
      title = Cap("MIOT", "Oma malli");
      BuildFreeRowCaptionLine(&lines[0]);
    } else {
      MissingLayout();
    }
  }
  PrintCaptions(target, kind, title, lines, count);
  return false;
}

// Finds the caption of a field code in the free row and returns its length, or -1 with an empty
// text for an unknown code. Entries marked fixed, codes 14 and 15, use the key as it stands; the
// others can be replaced in the settings. These codes are a different set from those of
// GetResultColumnCaption: "Tulos" is 105 here and 47 or 48 there.
int BuildColumnCaptions(int code, std::string* text) {
  struct Row {
    int code;
    const char* key;
    const char* def;  // null: the key
    bool fixed;
  };
  static constexpr Row kRows[] = {
      {1, "Maa/Piiri", nullptr, false}, {2, "1Arviorasti", nullptr, false},
      {3, "Arvio1", "Arvio 1", false}, {4, "Arvio2", "Arvio 2", false},
      {5, "Ammunta", nullptr, false}, {6, "2Arviorasti", nullptr, false},
      {7, "2Arvio1", "2Arvio 1", false}, {8, "2Arvio2", "2Arvio 2", false},
      {9, "2Ammunta", nullptr, false}, {12, "FISKoodi", nullptr, false},
      {13, "Fis-pisteet", nullptr, false}, {14, "Synt.vuosi", nullptr, true},
      {15, "Sukup", nullptr, true}, {16, "2tagi", nullptr, false},
      {17, "Aikapisteet", nullptr, false}, {18, "1Arviopisteet", nullptr, false},
      {19, "2Arviopisteet", nullptr, false}, {65, "Kj\xe4rj", nullptr, false},
      {66, "Kisa", nullptr, false}, {67, "Osuus", nullptr, false},
      {68, "k.kpl", nullptr, false}, {69, "Sarjanimi", nullptr, false},
      {70, "Hiihtotapa", nullptr, false}, {71, "Matka", nullptr, false},
      {72, "Sl\xe4ht\xf6" "aika", nullptr, false}, {73, "Ens.nro", nullptr, false},
      {74, "Lv\xe4li", nullptr, false}, {75, "Yaika", nullptr, false},
      {76, "Ilmaksu", nullptr, false}, {77, "Jilmak", nullptr, false},
      {78, "L\xe4ht\xf6", nullptr, false}, {79, "SarTiedot", nullptr, false},
      {80, "Rata", nullptr, false}, {81, "Maxpisteet", nullptr, false},
      {97, "Nro", nullptr, false}, {98, "Sarja", nullptr, false},
      {99, "Nimi", nullptr, false}, {100, "Osuus", nullptr, false},
      {101, "Lisenssi", nullptr, false}, {102, "Seura", nullptr, false},
      {103, "L\xe4ht\xf6" "aika", nullptr, false}, {104, "Maaliaika", nullptr, false},
      {105, "Tulos", nullptr, false}, {106, "SAKKO", "Sakot", false},
      {107, "Joukkue", nullptr, false}, {108, "Arvontaryhm\xe4", nullptr, false},
      {109, "Tiedot", "Tiedot  ", false}, {110, "Sija", nullptr, false},
      {111, "Pisteet", nullptr, false}, {112, "NETTO", "Nettoaika", false},
      {113, "Tunniste", nullptr, false}, {114, "Kierros", nullptr, false},
      {115, "Sakot_yht", nullptr, false}, {116, "Tark.", nullptr, false},
      {117, "LRATA", nullptr, false}, {200, "Ero", nullptr, false},
      {201, "Nopeus", nullptr, false}, {202, "EDE", "Ed. kisa", false},
      {203, "Tulos/ero", nullptr, false}, {204, "V\xe4liajat", nullptr, false},
      {205, "Kierrokset", nullptr, false},
  };
  text->clear();
  for (const Row& row : kRows) {
    if (row.code != code) continue;
    *text = row.fixed ? row.key : Cap(row.key, row.def ? row.def : row.key);
    return static_cast<int>(text->size());
  }
  return -1;
}

// Loads the field codes and positions of the operator's row model and writes a caption for each
// usable field, either separated by tabs or at its own column.
void BuildFreeRowCaptionLine(ListLine* line) {
  uint8_t codes[kFreeRowCapacity];
  uint32_t columns[kFreeRowCapacity];
  int count = LoadRowParams(kFreeRowSection, WorkFilePath("Tikora.ini"), codes, columns, kFreeRowCapacity);
  bool tabs = ListSettings().listOptions & kListTabbedFreeRow;
  if (tabs) line->Clear(); else line->Blank();
  int at = 0;
  bool first = true;
  for (int k = 0; k < count; ++k) {
    std::string caption;
    // Unused entries, codes without a caption and positions below 1 are passed over. A skipped
    // entry gets no tab either, so the tab count follows the captions written.
    if (codes[k] == kNoField || BuildColumnCaptions(codes[k], &caption) < 1 || columns[k] < 1) continue;
    if (tabs) {
      if (!first) at = line->Put(at, "\t");
      at = line->Put(at, caption);
    } else {
      // Positions in the settings count from 1 and those of the line from 0: a field at 31 is put
      // at 30.
      line->Put(static_cast<int>(columns[k]) - 1, caption);
    }
    first = false;
  }
}

// Codes outside the table, among them 60 for an empty column, give an empty text and 0, which
// leaves the column without a heading.
int GetResultColumnCaption(std::string* text, int code) {
  static constexpr struct {
    int code;
    const char* key;
    const char* def;
  } kColumns[] = {
      {47, "Tulos", "Tulos"},       {48, "Tulos", "Tulos"},         {49, "Loppuaika", "Loppuaika"},
      {50, "Lisenssi", "Lisenssi"}, {51, "Ero", "Ero"},             {52, "LNRO", "L\xe4ht\xf6nro"},
      {53, "KMT", "km/t"},          {54, "SAKKO", "Sakot"},         {55, "NETTO", "Nettoaika"},
      {56, "EDE", "Ed. kisa"},      {57, "FIS", "FIS"},             {58, "PISTE", "Pisteet"},
      {59, "RANKI", "Rankipisteet"}, {61, "PIIRI", "Maa/Piiri"},    {62, "SAKKOERI", "Sakkoeritt."},
      {63, "L\xe4ht\xf6" "aika", "L\xe4ht\xf6" "aika"},            {64, "Maaliaika", "Maaliaika"},
  };
  text->clear();
  // The cut at 12 characters keeps a caption from the settings out of the neighbouring column;
  // "Rankipisteet" is exactly that long.
  for (const auto& c : kColumns)
    if (c.code == code) *text = std::string(GetHeaderText(c.key, c.def)).substr(0, 12);
  return static_cast<int>(text->size());
}

std::string GetStartColumnCaption(int code) {
  static constexpr const char* kCaptions[] = {"Tunniste", "Matka", "Sarja", "Lisenssi", "FIS-code", "Maa/Piiri"};
  // Code 6, the empty choice, falls here and gives ten blanks, the distance between the two start
  // columns at 10 and 20 in the plain start list.
  if (code < 0 || code > 5) return std::string(10, ' ');
  return Cap(kCaptions[code]);
}

// Gives the value that belongs under the caption GetStartColumnCaption returns for the same code,
// so the two must be changed together. The column matters for code 0 alone; other codes outside 1
// to 5 give an empty text.
std::string FormatStartColumnValue(int competitor, int code, int column) {
  const Competitor& c = CompetitorAt(competitor);
  switch (code) {
    case 0: {
      // Column 1 shows the first tag and any other column the second one.
      const TagId& tag = column == 1 ? c.tag : c.tag2;
      char digits[32];
      // The first byte is the length and the tag bytes follow it. The cap of 14 bounds what is
      // written: at two digits a byte that is 28 characters in a buffer of 32.
      int n = FormatTagHex(std::min<int>(tag[0], 14), digits, tag.data() + 1);
      std::string text(digits, static_cast<size_t>(std::max(n, 0)));
      size_t first = text.find_first_not_of(' ');
      return first == std::string::npos ? std::string() : text.substr(first);
    }
    case 1: {
      std::string text;
      FormatDistanceKm(&text, ClassAt(c.classIndex).distance, 9);
      return text;
    }
    case 2: return FieldText(ClassAt(c.classIndex).code);
    case 3: return FieldText(c.licence);
    case 4: return FieldText(c.fisCode);
    case 5: return FieldText(c.nation);
    default: return {};
  }
}

// Writes the distance with up to two decimals and no trailing zeros: 7.5 becomes "7.5 km" and 10
// becomes "10 km". The number itself is not shortened to the width; the unit alone is dropped when
// it does not fit.
int FormatDistanceKm(std::string* text, double km, int width) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%7.2f", km);
  std::string s = buffer;
  while (!s.empty() && (s.back() == '0' || s.back() == ' ')) s.pop_back();
  // The point goes after the zeros and stops their removal, so 10.00 is reduced to "10." and then
  // "10", keeping the zero that belongs to the number.
  if (!s.empty() && s.back() == '.') s.pop_back();
  size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  int length = static_cast<int>(s.size());
  // With width 9, "100.25" still gets its unit at exactly nine characters, while "1000.25" stays
  // bare.
  if (length + 3 <= width) {
    s += " km";
    length += 3;
  }
  *text = s;
  return length;
}

// Times count hundredths of a second, 6000 to the minute, and the sign is dropped. Minutes run
// past 60 without hours: 372345 gives "  62.03,45" in hundredths.
int FormatMinutesTime(TimeValue time, std::string* text, TimePrecision precision) {
  long t = std::labs(static_cast<long>(time));
  long minutes = t / 6000, rest = t % 6000, seconds = rest / 100;
  // Precisions other than seconds and hundredths take the last branch and show one decimal, cut
  // and not rounded: 45 hundredths become 4 tenths.
  if (precision == kPrecisionSeconds)
    *text = Format("%4ld.%02ld", minutes, seconds);
  else if (precision == kPrecisionHundredths)
    *text = Format("%4ld.%02ld,%02ld", minutes, seconds, rest % 100);
  else
    *text = Format("%4ld.%02ld,%ld", minutes, seconds, rest % 100 / 10);
  return static_cast<int>(text->size());
}

// Puts the name, distance, technique and extra text one after another from the column and returns
// the width used, without the column itself.
int FormatClassHeading(ListLine* line, int column, int cls, std::string_view extra) {
  const ClassRecord& c = ClassAt(cls);
  int at = line->Put(column, FieldText(c.name));
  // A distance of 0.02 km or less counts as not given and is left out.
  if (c.distance > 0.02f) {
    std::string km;
    FormatDistanceKm(&km, c.distance, 12);
    at = line->Put(at, " " + km);
  }
  std::string technique = " ";
  // A class without a technique gets a blank here, so the terminator character does not end up in
  // the line and the part keeps its width of four.
  technique += c.technique ? c.technique : ' ';
  at = line->Put(at, technique + "  ");
  // The cut to 20 characters comes before the trimming, so leading blanks use up part of the 20.
  std::string extraText(extra.substr(0, std::min<size_t>(extra.size(), 20)));
  size_t first = extraText.find_first_not_of(' ');
  extraText = first == std::string::npos ? std::string() : extraText.substr(first);
  while (!extraText.empty() && extraText.back() == ' ') extraText.pop_back();
  at = line->Put(at, extraText);
  return at - column;
}

// Writes the underlined heading of a class, with its comments if it has some. When the space left
// on the page is short, a new page heading comes first. Returns true if that heading asked to
// stop, and then nothing of the class has been written.
bool PrintClassHeading(int target, int kind, int cls, std::string_view extraText, int linesNeeded) {
  // The caller's text may live in the captions' shared buffer, which the page heading reuses.
  const std::string extra(extraText);
  PrintStateData& ps = PrintState();
  int advert = target == -1 ? EndPrintPage(1) : 0;
  if (target == -1 && ps.printLineNo + advert > ps.pageLines - linesNeeded) {
    bool stop = kind > 20 ? PrintResultListHeader(target, kind) : PrintStartListHeader(target, kind);
    if (stop) return true;
  } else {
    OutputListText(target, "");
    OutputListText(target, "");
  }
  int column = kind > 20 ? 5 : 12;
  ListLine line;
  line.Blank();
  int length = FormatClassHeading(&line, column, cls, extra);
  OutputListLine(target, line);
  std::string text = line.Text();
  ListLine rule;
  // The rule starts under the heading and matches its length. The text counts from column 0, so
  // the indent is taken off, and the lower bound of 0 keeps a short text from giving a negative
  // length.
  rule.Put(column, std::string(static_cast<size_t>(std::max(0, static_cast<int>(text.size()) - column)), '='));
  (void)length;
  OutputListLine(target, rule);
  std::string section;
  // The class flag is tested first, so comments are collected just for classes marked as having
  // them; a section without entries writes nothing.
  if ((ClassAt(cls).flags[1] & kClassHasComment) && MakeCommentSection(&section, cls, -1) > 0)
    OutputComments(target, section);
  OutputListText(target, "");
  return false;
}

void PrintRuleLine(int target, char character) {
  OutputListText(target, std::string(118, character));
}

// Writes one finisher's row, after a new page heading if the page is full. The reserve is the
// number of lines to keep free at the foot: with 66 page lines and a reserve of 4, the heading
// comes once the line number reaches 61.
void PrintFinishOrderList(int target, int competitor, int ordinal, int reserve) {
  PrintStateData& ps = PrintState();
  if (target == -1 && ps.printLineNo >= ps.pageLines - reserve - 1)
    PrintListPageHeader(target, 32, Cap("MLOT", "MAALI-TULOJ\xc4RJESTYS"));
  const Competitor& c = CompetitorAt(competitor);
  ListLine line;
  line.Blank();
  line.Put(0, Format("%3d ", ordinal));
  line.Put(4, std::string_view(ClassAt(c.classIndex).code.data(), 6));
  line.Put(10, std::string_view(c.licence.data(), 8));
  line.PutField(19, c.club.data(), 19);
  line.PutField(39, c.name.data(), 24);
  line.Put(63, Format(" %3d ", c.bib));
  // A competitor flagged for thousandths is printed from the stored finish time, the others from
  // GetFinishTime in hundredths. The value and its precision have to be switched together.
  bool thousandths = c.flags & kFlagThousandths;
  line.Put(68, TimeText(thousandths ? c.finishTime : GetFinishTime(competitor),
                        thousandths ? kPrecisionThousandths : kPrecisionHundredths));
  OutputListLine(target, line);
}

// Lists finishers in time order without sorting: a pass prints those who finished exactly at the
// current time and finds the next later time for the following pass. For finishes 500, 300 and 500
// in the range 200 to 600, the passes run at 200, 300 and 500 and give three rows. Equal times
// keep the competitors' stored order and get successive ordinals.
int PrintFinishOrderRange(int target, TimeValue fromTime, TimeValue toTime) {
  int reserve = target == -1 ? EndPrintPage(1) : 0;
  int rows = 0;
  TimeValue current = fromTime;
  while (current <= toTime) {
    // Starts beyond the range, so if no later finish turns up within it, the test below ends the
    // loop.
    TimeValue next = toTime + 100;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      TimeValue finish = GetFinishTime(i);
      if (finish == current) PrintFinishOrderList(target, i, ++rows, reserve);
      else if (finish > current && finish < next) next = finish;
    }
    if (next > toTime) break;
    current = next;
  }
  return rows;
}

// Writes a competitor's penalty and net time, each with its place in the class. A place is one
// more than the number of strictly smaller values, so equals share it: with penalties 0, 60, 60
// and 120 the places are 1, 2, 2 and 4.
int WriteCompetitorPlacingRow(int target, int competitor, int cls) {
  const Competitor& c = CompetitorAt(competitor);
  TimeValue first = c.penalty;
  TimeValue net = GetFinishTime(competitor) - GetStartTime(competitor);
  int firstPlace = 1, netPlace = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& o = CompetitorAt(i);
    if (o.classIndex != c.classIndex || (o.flags & kFlagOutOfResults)) continue;
    TimeValue otherNet = GetFinishTime(i) - GetStartTime(i);
    // A negative net time would rank ahead of real ones, so such a competitor is left out of both
    // comparisons, the penalty one included.
    if (otherNet < 0) continue;
    if (o.penalty < first) ++firstPlace;
    if (otherNet < net) ++netPlace;
  }
  TimePrecision precision = ListPrecision(cls);
  ListLine line;
  line.Blank();
  line.Put(30, TimeText(first, precision));
  line.Put(41, Format("(%d.)", firstPlace));
  line.Put(56, TimeText(net, precision));
  line.Put(67, Format("(%d.)", netPlace));
  OutputListLine(target, line);
  OutputListText(target, "");
  // Counts the row alone; the blank line after it is not included.
  return 1;
}

}  // namespace tikora
