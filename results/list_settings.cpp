/*
 * Holds the settings shared by the list printers and fills them from Tikora.ini. LoadListSettings
 * turns column and row model names into codes through the two tables, limits some numbers to a
 * range, and packs the yes/no settings into option words. Results go to two places: the
 * ListSettings object and the print layer's printOptions. A key that is absent takes the default
 * given beside it.
 */
#include "results/list_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "results/print_layer.h"

namespace tikora {

namespace {

struct NamedCode {
  const char* name;
  int code;
};

// Names are matched byte for byte, with the Finnish letters as single bytes. The literal for code
// 63 is split because a hex escape takes in every hex digit that follows, and the "a" of "aika"
// would become part of it.
constexpr NamedCode kResultColumnNames[] = {
    {"Tulos(aika/pist.)", 47}, {"Tulos/ero k\xe4rkeen", 48}, {"Loppuaika", 49},
    {"Lisenssinumero", 50},    {"Ero k\xe4rkeen", 51},       {"Kilpailunumero", 52},
    {"Keskinopeus", 53},       {"Hyvitys/Sakko", 54},        {"Sakoton aika", 55},
    {"Edellinen kisa", 56},    {"FISpisteet", 57},           {"Pisteet", 58},
    {"Rankipisteet", 59},      {"Tyhj\xe4", 60},             {"Maa/Piiri", 61},
    {"Sakkoerittely", 62},     {"L\xe4ht\xf6" "aika", 63},   {"Maaliaika", 64},
};

constexpr NamedCode kRowModels[] = {
    {"Tulosrivi", 21}, {"Kaksirivinen", 22}, {"Vapaalista", 32}, {"L\xe4ht\xf6rivi", 0}};

int Lookup(const NamedCode* table, size_t n, const char* name, int otherwise) {
  for (size_t i = 0; i < n; ++i)
    if (strcmp(table[i].name, name) == 0) return table[i].code;
  return otherwise;
}

}  // namespace

// One object for the whole program, built with its defaults on the first call, so it is usable
// even before LoadListSettings has run.
ListSettingsData& ListSettings() {
  static ListSettingsData settings;
  return settings;
}

int ResultColumnCode(const char* name) {
  return Lookup(kResultColumnNames, std::size(kResultColumnNames), name, 60);
}

// An unknown name gives 60, which is no row model in the table, so callers can tell it from
// "Lähtörivi", whose code is 0.
int RowModelCode(const char* name) { return Lookup(kRowModels, std::size(kRowModels), name, 60); }

// A class number outside 1..MaxClasses-1 never reaches ClassAt. A stored precision of 0 means the
// class has none of its own.
TimePrecision ListPrecision(int cls) {
  uint8_t own = cls > 0 && cls < Event().MaxClasses() ? ClassAt(cls).precision : 0;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

void LoadListSettings() {
  const std::string ini = WorkFilePath("Tikora.ini");
  auto text = [&](const char* section, const char* key, const char* def) {
    return platform::ProfileGetString(section, key, def, ini);
  };
  auto number = [&](const char* section, const char* key, int def) {
    return platform::ProfileGetInt(section, key, def, ini);
  };
  ListSettingsData& s = ListSettings();
  const char* defaults[6] = {"Tyhj\xe4", "Loppuaika", "Ero k\xe4rkeen", "Tyhj\xe4", "Tyhj\xe4", "Tyhj\xe4"};
  // Reads Sarake_1 to Sarake_6. With no keys set the codes become 60, 49, 51, 60, 60, 60, the same
  // as the defaults in ListSettingsData.
  for (int k = 0; k < 6; ++k) {
    char key[16];
    snprintf(key, sizeof key, "%s_%d", "Sarake", k + 1);
    s.resultColumns[static_cast<size_t>(k)] =
        static_cast<uint8_t>(ResultColumnCode(text("Tulostus", key, defaults[k]).c_str()));
  }
  // Start-up reads these from whatever the settings file holds: a model it does not
  // know is the default row, a row length outside the lines' room is held inside it.
  int rowModel = RowModelCode(text("Tulostus", "Rivimalli", "Tulosrivi").c_str());
  if (rowModel == 60) rowModel = RowModelCode("Tulosrivi");
  s.resultRowModel = static_cast<uint8_t>(rowModel);
  // Any text other than "Tiivistetty" selects 29.
  s.mooseRowModel = text("Tulostus", "Hirvimalli", "Monirivinen") == "Tiivistetty" ? 28 : 29;
  // Must follow the fallback above, so that the dialog starts from a known row model.
  s.rowKind = s.resultRowModel;
  s.resultDetailKind = static_cast<uint8_t>(number("Tulostus", "HISTORIA", kDetailNone));
  s.wholeSeconds = number("Maali", "SMtulostus", 0) != 0;
  s.pointsDecimals = number("Oletus", "Desimaalit", 1) != 0;
  s.startLanes = std::clamp(number("L\xe4ht\xf6", "Karsinat", 5), 1, 16);
  s.rowLength = std::clamp(number("Oletus", "Rivipituus", 80), 1, 260);
  // Changes one bit and keeps the others, so options not read here survive a reload. The cast is
  // needed because arithmetic on a 16-bit word yields a wider type.
  auto setBit = [](auto& word, auto bit, bool on) {
    word = static_cast<std::remove_reference_t<decltype(word)>>(on ? (word | bit) : (word & ~bit));
  };
  setBit(s.listOptions, kListOnlyResults, number("Tulostus", "Vaintulos", 0) > 0);
  setBit(s.listOptions, kListRelayTeamLine, number("Tulostus", "SPVIESTIJOUKKUE", 1) != 0);
  setBit(s.listOptions, kListRelayMemberLines, number("Tulostus", "SPVIESTIVIEJ\xc4", 1) != 0);

  uint32_t& print = PrintState().printOptions;
  setBit(print, kPrintPageChangeBetweenClasses, number("Tulostus", "Sivunvaihto", 0) != 0);
  setBit(print, kPrintLeaveOutNonStarters, number("Tulostus", "Poisj\xe4\xe4neet", 0) != 0);
  setBit(print, kPrintDrawGroupGaps, number("Tulostus", "Arvontaryhm\xe4t", 0) != 0);
  // Each of these three values gets four bits, so the mask keeps a large number from spilling into
  // its neighbour: 17 is stored as 1.
  uint32_t model = static_cast<uint32_t>(number("Tulostus", "L\xe4ht\xf6listamalli", 0)) & 0xF;
  uint32_t column1 = static_cast<uint32_t>(number("Tulostus", "L\xe4ht\xf6listasarake1", 2)) & 0xF;
  uint32_t column2 = static_cast<uint32_t>(number("Tulostus", "L\xe4ht\xf6listasarake2", 3)) & 0xF;
  // The mask clears bits 4-15 and keeps the flags set just above in bits 1-3, along with bit 0 and
  // the upper half. The defaults 0, 2 and 3 add 0x3200.
  print = (print & 0xFFFF000F) | (model << 4) | (column1 << 8) | (column2 << 12);
}

}  // namespace tikora
