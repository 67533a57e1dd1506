#include "results/list_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
std::string Cap(std::string_view key, std::string_view def) { return GetHeaderText(key, def); }

std::string ResultColumnCaption(int column) {
  std::string text;
  GetResultColumnCaption(&text, ListSettings().resultColumns[static_cast<size_t>(column - 1)]);
  return text;
}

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

}  // namespace

bool PrintStartListHeader(int target, int kind) {
  ListLine lines[2];
  ListLine& a = lines[0];
  int count = 1;
  std::string title = Cap("LAOT", "L \xc4 H T \xd6 L I S T A");
  uint32_t options = PrintState().printOptions;
  int column1 = static_cast<int>((options >> 8) & 0xF), column2 = static_cast<int>((options >> 12) & 0xF);
  switch (kind) {
    case 0: case 1: case 37:
      a.Put(3, Cap("L\xe4ht\xf6"));
      a.Put(10, GetStartColumnCaption(column1));
      a.Put(20, GetStartColumnCaption(column2));
      a.Put(30, Cap("Nro"));
      a.Put(36, Cap("Nimi"));
      a.Put(60, Cap("Seura"));
      break;
    case 2: case 10: case 11:
      a.Put(0, Cap("Sarja"));
      a.Put(7, Cap("Nro"));
      a.Put(13, Cap("Nimi"));
      a.Put(40, Cap("Seura"));
      a.PutRight(78, Cap("L\xe4ht\xf6" "aika"));
      break;
    case 4:
      title = Cap("ILOT", "I L M O I T E T U T");
      a.Put(1, Cap("Seura"));
      a.Put(30, Cap("Nro"));
      a.Put(36, Cap("Sarja"));
      a.Put(44, Cap("Nimi"));
      a.Put(71, Cap("Lisenssi"));
      break;
    case 5: {
      title = Cap("MAOT", "MAKSUYHTEENVETO");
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
      for (int lane = 0; lane < std::min(StartLanes(), 6); ++lane) {
        a.Put(2 + 20 * lane, Format("L\xe4ht\xf6karsina %d", lane + 1));
        lines[1].Put(20 * lane, "Nro. L\xe4ht\xf6" "aika");
      }
      break;
    case 8:
      count = 2;
      for (int lane = 0; lane < 5; ++lane) {
        a.Put(1 + 16 * lane, Format("L\xe4ht\xf6karsina %d", lane + 1));
        lines[1].Put(16 * lane, "Nro.  Startti");
      }
      break;
    case 9:
      title = Cap("SEOT", "S E U R A L I S T A");
      a.Put(0, Cap("Seura"));
      a.Put(12, GetStartColumnCaption(column1));
      a.Put(22, GetStartColumnCaption(column2));
      a.Put(36, Cap("Nro"));
      a.Put(40, Cap("Nimi"));
      a.PutRight(78, Cap("L\xe4ht\xf6" "aika"));
      break;
    case 20:
      title = Cap("MIOT", "Oma malli");
      BuildFreeRowCaptionLine(&a);
      break;
    default:
      MissingLayout();
      break;
  }
  PrintCaptions(target, kind, title, lines, count);
  return false;
}

bool PrintResultListHeader(int target, int kind) {
  if (kind == kListNoHeading) {
    OutputListText(target, "");
    return false;
  }
  ListLine lines[2];
  ListLine& a = lines[0];
  int count = 1;
  std::string title = Cap("TUOT", "T U L O K S E T");
  switch (kind) {
    case 21: case 37:
      a.Put(0, Cap("Sija"));
      a.Put(5, Cap("Nimi"));
      a.Put(30, Cap("Seura"));
      if (ListSettings().resultColumns[0] != 60) a.PutRight(53, ResultColumnCaption(1));
      a.PutRight(66, ResultColumnCaption(2));
      a.PutRight(79, ResultColumnCaption(3));
      break;
    case 22:
      count = 2;
      a.Put(0, Cap("Sija"));
      a.Put(5, Cap("Nro"));
      a.Put(10, Cap("Nimi"));
      lines[1].Put(10, Cap("Seura"));
      for (int k = 0; k < 3; ++k) {
        a.PutRight(53 + 13 * k, ResultColumnCaption(k + 1));
        lines[1].PutRight(53 + 13 * k, ResultColumnCaption(k + 4));
      }
      break;
    case 23:
      title = Cap("SPRV", "T U L O K S E T");
      a.Put(0, Cap("Sija"));
      a.Put(5, Cap("Nimi"));
      a.Put(30, Cap("Seura"));
      a.PutRight(66, ResultColumnCaption(2));
      a.PutRight(78, ResultColumnCaption(3));
      break;
    case 24:
      title = Cap("V\xe4liajat");
      a.Put(0, Cap("Sija"));
      a.Put(6, Cap("Nro"));
      a.Put(10, Cap("Nimi"));
      a.Put(34, Cap("Seura"));
      a.PutRight(69, Cap("V\xe4liaika"));
      a.PutRight(79, ResultColumnCaption(3));
      break;
    case 25:
      title = Cap("Kierrokset");
      a.Put(0, Cap("Sarja"));
      a.Put(7, Cap("Nro"));
      a.Put(13, Cap("Nimi"));
      a.Put(40, Cap("Seura"));
      a.PutRight(78, Cap("Aika"));
      break;
    case 26: case 27: case 38:
      title = Cap("OSOT", ".. Vaihtotilanne ..");
      a.Put(0, Cap("Sija"));
      a.Put(5, Cap("Joukkue"));
      a.PutRight(39, Cap("V\xe4liaika"));
      a.Put(40, Cap("Osuustulos "));
      a.PutRight(73, Cap("Osuusaika"));
      a.Put(74, Cap("Sija"));
      break;
    case 28:
      title = Cap("HHOT", "Hirvenhiihto/juoksu");
      a.Put(0, "Sija Nimi                     ");
      a.Put(30, " Nro Piiri    Aika    Arvioint");
      a.Put(60, "i      Ammunta  Yht.");
      break;
    case 29:
      title = Cap("HHOT", "Hirvenhiihto/juoksu");
      count = 2;
      a.Put(0, "Sija   Nro Nimi               ");
      a.Put(30, "        Piiri Arviot       Aik");
      a.Put(60, "a  Ammunta  Pisteet ");
      lines[1].Put(0, "           Seura              ");
      lines[1].Put(30, "        Rasti                 ");
      break;
    case 30:
      title = Cap("PISKE", "Pistekertym\xe4");
      a.Put(0, "Sarja");
      a.Put(6, "Lisenssi");
      a.Put(15, "Nimi");
      a.Put(20, "Seura");
      a.PutRight(66, "Tulos");
      a.PutRight(78, "Pisteet");
      break;
    case 31:
      title = Cap("TARKI", "Tarkistukset");
      a.Put(1, "Lisenssi");
      a.Put(10, "Sarja");
      a.Put(18, "Nimi");
      a.Put(44, "Seura");
      a.Put(70, "Tark.");
      break;
    case 32:
      title = Cap("MIOT", "Oma malli");
      BuildFreeRowCaptionLine(&a);
      break;
    case 33:
      title = Cap("OSOT", ".. Vaihtotilanne ..");
      a.Put(5, Cap("Seura"));
      a.PutRight(36, Cap("Tulos"));
      a.Put(37, Cap("Sarja"));
      a.Put(43, Cap("Nimi"));
      a.PutRight(74, Cap("Tulos"));
      a.Put(75, Cap("Sija"));
      break;
    case 35:
      title = Cap("Ranki", "Ranking");
      a.Put(0, "Sija");
      a.Put(5, "Nimi");
      a.Put(30, "Seura");
      a.PutRight(66, "Rankipisteet");
      a.Put(69, "Lisenssi");
      break;
    case 36:
      title = Cap("PISTE", "P I S T E T I L A N N E");
      a.Put(2, Cap("Sarja"));
      a.Put(7, Cap("Nro"));
      a.Put(12, Cap("Nimi"));
      a.Put(38, Cap("Pisteet"));
      a.Put(50, Cap("Tulos"));
      break;
    default:
      MissingLayout();
      break;
  }
  PrintCaptions(target, kind, title, lines, count);
  return false;
}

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
    if (codes[k] == kNoField || BuildColumnCaptions(codes[k], &caption) < 1 || columns[k] < 1) continue;
    if (tabs) {
      if (!first) at = line->Put(at, "\t");
      at = line->Put(at, caption);
    } else {
      line->Put(static_cast<int>(columns[k]) - 1, caption);
    }
    first = false;
  }
}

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
  for (const auto& c : kColumns)
    if (c.code == code) *text = std::string(GetHeaderText(c.key, c.def)).substr(0, 12);
  return static_cast<int>(text->size());
}

std::string GetStartColumnCaption(int code) {
  static constexpr const char* kCaptions[] = {"Tunniste", "Matka", "Sarja", "Lisenssi", "FIS-code", "Maa/Piiri"};
  if (code < 0 || code > 5) return std::string(10, ' ');
  return Cap(kCaptions[code]);
}

std::string FormatStartColumnValue(int competitor, int code, int column) {
  const Competitor& c = CompetitorAt(competitor);
  switch (code) {
    case 0: {
      const TagId& tag = column == 1 ? c.tag : c.tag2;
      char digits[32];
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

int FormatDistanceKm(std::string* text, double km, int width) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%7.2f", km);
  std::string s = buffer;
  while (!s.empty() && (s.back() == '0' || s.back() == ' ')) s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  size_t first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  int length = static_cast<int>(s.size());
  if (length + 3 <= width) {
    s += " km";
    length += 3;
  }
  *text = s;
  return length;
}

int FormatMinutesTime(TimeValue time, std::string* text, TimePrecision precision) {
  long t = std::labs(static_cast<long>(time));
  long minutes = t / 6000, rest = t % 6000, seconds = rest / 100;
  if (precision == kPrecisionSeconds)
    *text = Format("%4ld.%02ld", minutes, seconds);
  else if (precision == kPrecisionHundredths)
    *text = Format("%4ld.%02ld,%02ld", minutes, seconds, rest % 100);
  else
    *text = Format("%4ld.%02ld,%ld", minutes, seconds, rest % 100 / 10);
  return static_cast<int>(text->size());
}

int FormatClassHeading(ListLine* line, int column, int cls, std::string_view extra) {
  const ClassRecord& c = ClassAt(cls);
  int at = line->Put(column, FieldText(c.name));
  if (c.distance > 0.02f) {
    std::string km;
    FormatDistanceKm(&km, c.distance, 12);
    at = line->Put(at, " " + km);
  }
  std::string technique = " ";
  technique += c.technique ? c.technique : ' ';
  at = line->Put(at, technique + "  ");
  std::string extraText(extra.substr(0, std::min<size_t>(extra.size(), 20)));
  size_t first = extraText.find_first_not_of(' ');
  extraText = first == std::string::npos ? std::string() : extraText.substr(first);
  while (!extraText.empty() && extraText.back() == ' ') extraText.pop_back();
  at = line->Put(at, extraText);
  return at - column;
}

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
  rule.Put(column, std::string(static_cast<size_t>(std::max(0, static_cast<int>(text.size()) - column)), '='));
  (void)length;
  OutputListLine(target, rule);
  std::string section;
  if ((ClassAt(cls).flags[1] & kClassHasComment) && MakeCommentSection(&section, cls, -1) > 0)
    OutputComments(target, section);
  OutputListText(target, "");
  return false;
}

void PrintRuleLine(int target, char character) {
  OutputListText(target, std::string(118, character));
}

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
  bool thousandths = c.flags & kFlagThousandths;
  line.Put(68, TimeText(thousandths ? c.finishTime : GetFinishTime(competitor),
                        thousandths ? kPrecisionThousandths : kPrecisionHundredths));
  OutputListLine(target, line);
}

int PrintFinishOrderRange(int target, TimeValue fromTime, TimeValue toTime) {
  int reserve = target == -1 ? EndPrintPage(1) : 0;
  int rows = 0;
  TimeValue current = fromTime;
  while (current <= toTime) {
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

int WriteCompetitorPlacingRow(int target, int competitor, int cls) {
  const Competitor& c = CompetitorAt(competitor);
  TimeValue first = c.penalty;
  TimeValue net = GetFinishTime(competitor) - GetStartTime(competitor);
  int firstPlace = 1, netPlace = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& o = CompetitorAt(i);
    if (o.classIndex != c.classIndex || (o.flags & kFlagOutOfResults)) continue;
    TimeValue otherNet = GetFinishTime(i) - GetStartTime(i);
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
  return 1;
}

}  // namespace tikora
