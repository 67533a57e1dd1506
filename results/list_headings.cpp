/*
 * Supplies the texts that head lists and the choices offered for them. A caption is looked up in
 * the settings with a default from the vocabulary table and handed out through one shared buffer,
 * so callers copy it before asking for another. The schedule list uses these captions and then
 * writes a row per class through the print layer. The combo box functions share one filler that
 * stores a numeric code with each entry, and the selection is read back as that code, not as a
 * position.
 */
#include "results/list_headings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "results/list_page_header.h"
#include "results/print_layer.h"

namespace tikora {

namespace {

struct Caption {
  std::string_view key;
  std::string_view text;
};

// Captions whose default is not the key itself.
constexpr Caption kVocabulary[] = {
    {"AIOT", "A I K A T A U L U"},
    {"AIRIY", "   Sarjan  Ensimm\xe4isen   Kilpailijoita     L\xe4ht\xf6-  "},
    {"AIRIA", "   tunnus  l\xe4ht\xf6" "aika    kpl  l\xe4ht\xf6numerot    v\xe4li  "},
    {"LAOT", "L \xc4 H T \xd6 L I S T A"},
    {"ILOT", "I L M O I T E T U T"},
    {"TUOT", "T U L O K S E T"},
    {"SPRV", "T U L O K S E T"},
    {"SEOT", "S E U R A L I S T A"},
    {"PISTE", "P I S T E T I L A N N E"},
    {"OSTI", "O S U U S T I L A N N E"},
    {"YHTEIS", "Y H T E I S T U L O S"},
    {"MAOT", "MAKSUYHTEENVETO"},
    {"MLOT", "MAALI-TULOJ\xc4RJESTYS"},
    {"MIOT", "Oma malli"},
    {"HHOT", "Hirvenhiihto/juoksu"},
    {"OSOT", ".. Vaihtotilanne .."},
    {"KTOT", "Tilanne"},
    {"TARKI", "Tarkistukset"},
    {"PISKE", "Pistekertym\xe4"},
    {"RANKISL", "Seurojen pistetilanne"},
    {"RASTIOT", "Rastiv\xe4liajat"},
    {"YHTTUL", "Kokonaistulokset"},
    {"Ranki", "Ranking"},
    {"Sarjat", "Sarjaluettelo"},
    {"HYL", "Hyl\xe4tyt"},
    {"KESK", "Keskeytt\xe4neet"},
    {"POIS", "Poisj\xe4\xe4neet"},
    {"ULKOP", "Kilpailun ulkopuolella"},
    {"CSP", "Competition suspended"},
    {"LAPPED", "Liputettu"},
    {"RAL", "Sijoittu viimeiseksi"},
    {"NETTO", "Nettoaika"},
    {"SAKKO", "Sakot"},
    {"EDE", "Ed. kisa"},
    {"LISE", "Lisenssi"},
    {"Arvio1", "Arvio 1"},
    {"Arvio2", "Arvio 2"},
    {"2Arvio1", "2Arvio 1"},
    {"2Arvio2", "2Arvio 2"},
    {"Tiedot", "Tiedot  "},
};

struct ComboRow {
  int16_t code;
  const char* text;
};

// The codes are those of GetResultColumnCaption, except 60, the empty column, which has no caption
// there. The rows stand in display order, and FillResultFieldCombo names its default by position:
// a row inserted above "Loppuaika" moves it from position 8.
constexpr ComboRow kResultFieldRows[] = {
    {61, "Maa/Piiri"},
    {56, "Edellinen kisa"},
    {57, "FISpisteet"},
    {51, "Ero k\xe4rkeen"},
    {54, "Hyvitys/Sakko"},
    {52, "Kilpailunumero"},
    {53, "Keskinopeus"},
    {50, "Lisenssinumero"},
    {49, "Loppuaika"},
    {63, "L\xe4ht\xf6" "aika"},
    {64, "Maaliaika"},
    {58, "Pisteet"},
    {59, "Rankipisteet"},
    {62, "Sakkoerittely"},
    {55, "Sakoton aika"},
    {48, "Tulos/ero k\xe4rkeen"},
    {47, "Tulos(aika/pist.)"},
    {60, "Tyhj\xe4"},
};
constexpr ComboRow kExtraRowRows[] = {
    {60, " -ei mit\xe4\xe4n-"},
    {9, "Viestin kokoonpano"},
    {3, "V\xe4liajat"},
    {10, "Osakilpailut"},
    {6, "Tiivis v\xe4liaikarivi"},
    {7, "Edellinen kilpailu"},
    {8, "Joukkuekisan j\xe4senet"},
    {4, "Kierroshistoria"},
    {5, "Rastiv\xe4lit"},
};
// The codes are list kinds: 21, 22 and 32 have result headings in PrintResultListHeader, and 0 is
// a start list kind.
constexpr ComboRow kRowKindRows[] = {
    {21, "Tulosrivi"},
    {22, "Kaksirivinen"},
    {32, "Vapaalista"},
    {0, "L\xe4ht\xf6rivi"},
};

std::array<char, kHeaderTextSize>& CaptionBuffer() {
  static std::array<char, kHeaderTextSize> buffer{};
  return buffer;
}

// Selects the first row whose code equals currentCode, or defaultRow when none does. With the
// result fields, code 49 selects "Loppuaika" by its code, and an unknown code such as 99 lands on
// the same row as the default.
int FillCombo(platform::Hwnd combo, std::span<const ComboRow> rows, int currentCode,
              int defaultRow) {
  platform::ComboResetContent(combo);
  int selected = -1;
  int count = 0;
  for (const ComboRow& row : rows) {
    int index = platform::ComboAddString(combo, row.text);
    platform::ComboSetItemData(combo, index, row.code);
    if (row.code == currentCode && selected < 0) selected = index;
    ++count;
  }
  platform::ComboSetCurSel(combo, selected >= 0 ? selected : defaultRow);
  platform::ComboShowDropDown(combo, false);
  return count;
}

}  // namespace

// The comparison is exact, including case: "Ranki" gives "Ranking", while "RANKI" is not listed
// and comes back unchanged.
std::string_view HeaderDefault(std::string_view key) {
  for (const Caption& caption : kVocabulary)
    if (caption.key == key) return caption.text;
  return key;
}

const char* GetHeaderText(std::string_view key, std::string_view defaultText) {
  std::string text =
      platform::ProfileGetString("Otsikot", key, defaultText, WorkFilePath("Tikora.ini"));
  auto& buffer = CaptionBuffer();
  // One byte is kept for the terminator, so a longer setting is cut to 127 characters.
  size_t length = std::min(text.size(), buffer.size() - 1);
  memcpy(buffer.data(), text.data(), length);
  buffer[length] = 0;
  return buffer.data();
}

const char* GetHeaderText(std::string_view key) { return GetHeaderText(key, HeaderDefault(key)); }

// Prints the page heading, two caption lines between blank lines, and then a fixed-column row for
// each class up to the end marker.
int PrintScheduleList() {
  PrintStateData& ps = PrintState();
  // The title is copied into a string because the later caption lookups overwrite the shared
  // buffer.
  std::string title = GetHeaderText("AIOT");
  PrintListPageHeader(-1, 32, title);
  ps.printLineNo = PrintLine(kPrintRow);
  for (const char* key : {"AIRIY", "AIRIA"}) {
    std::string caption = GetHeaderText(key);
    caption.resize(std::min<size_t>(caption.size(), 50));
    caption.resize(static_cast<size_t>(TrimmedLength(caption.data(), static_cast<int>(caption.size()))));
    ps.printLineNo = PrintLine(kPrintRow, caption);
  }
  ps.printLineNo = PrintLine(kPrintRow);
  for (int c = 1; c <= Event().ClassCount(); ++c) {
    const ClassRecord& cls = ClassAt(c);
    // A class code starting with "XX" ends the list; classes after it are not printed either.
    if (cls.code[0] == 'X' && cls.code[1] == 'X') break;
    // Room for every field at its column; the row is cut to 70 characters.
    char row[128];
    // The fields are copied in without terminators, so the blanks set here fill the gaps between
    // them.
    memset(row, ' ', sizeof row);
    row[0] = cls.startPlace;
    memcpy(row + 3, cls.code.data(), 6);
    char field[kTimeTextSize + 16];
    int n = FormatTime(field, cls.firstStart, kPrecisionHundredths);
    memcpy(row + 11, field, static_cast<size_t>(std::min(n, 8)));  // the fraction left out
    // The format makes 11 characters, of which 9 are used: 45 athletes fill positions 19 to 27,
    // and the next field starts at 28.
    n = snprintf(field, sizeof field, "     %3d   ", cls.athletes);
    memcpy(row + 19, field, static_cast<size_t>(std::min(n, 9)));
    // The last number is derived, assuming consecutive numbers: first number 101 with 20 athletes
    // gives " 101 -- 120  ", 13 characters that end where the interval begins, at 41.
    n = snprintf(field, sizeof field, "%4d -- %3d  ", cls.firstNumber,
                 cls.firstNumber + cls.athletes - 1);
    memcpy(row + 28, field, static_cast<size_t>(std::min(n, 13)));
    n = snprintf(field, sizeof field, "   %3d s ", cls.interval);
    memcpy(row + 41, field, static_cast<size_t>(std::min(n, 29)));
    int length = BlankControls(row, 70);
    if (length == 1 && row[0] == ' ') length = 0;
    ps.printLineNo = PrintLine(kPrintRow, std::string_view(row, static_cast<size_t>(length)));
  }
  return EndPrintPage(0);
}

int FillResultFieldCombo(platform::Hwnd combo, int currentCode) {
  return FillCombo(combo, kResultFieldRows, currentCode, 8);  // "Loppuaika"
}

int FillExtraRowCombo(platform::Hwnd combo, int currentCode) {
  return FillCombo(combo, kExtraRowRows, currentCode, 0);
}

int FillRowKindCombo(platform::Hwnd combo, int currentCode) {
  return FillCombo(combo, kRowKindRows, currentCode, 0);
}

// No entry in the tables above has a negative code, so -1 cannot be mistaken for a choice.
int GetComboSelectionData(platform::Hwnd combo) {
  int selected = platform::ComboGetCurSel(combo);
  if (selected < 0) return -1;
  return static_cast<int>(platform::ComboGetItemData(combo, selected));
}

}  // namespace tikora
