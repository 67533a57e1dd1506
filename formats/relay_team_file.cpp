/*
 * Reads a delimited text file into relay teams: each row finds or makes its relay class, adds a
 * team and names the runners on the records right after it. MatchRelayRunner looks each runner up
 * in the licence database, and those without exactly one match go on the list box and the printed
 * check list. Refused rows are collected in the ImportReport, and for most refusals the operator
 * chooses whether to go on. The look-up session is opened before the first row and closed after
 * the loop, whichever way the loop ends.
 */
#include "formats/relay_team_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "formats/import_report.h"
#include "platform/files.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/checks_dialog.h"
#include "registration/licence_db.h"
#include "registration/relay_team_records.h"
#include "results/list_line.h"
#include "results/print_layer.h"
#include "results/transfer_params.h"
#include "services/progress_bar.h"

namespace tikora {

namespace {

// The record fields have a fixed width and may fill it without a closing zero, so the width is
// taken first and the text then cut at a zero, if there is one. Trailing blanks and control
// characters go, leading ones stay.
std::string Field(const char* field, size_t width) {
  std::string text(field, width);
  if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

// Runs of two blanks or more as ';'.
std::string ListText(const std::string& a, const std::string& b, const std::string& c) {
  // The parts are joined with two blanks, so each joint turns into ';' while single blanks inside
  // a name survive: "Ab Cd", "Seura" and "123" give " Ab Cd;Seura;123". An empty middle part
  // leaves one run of four blanks and so a single ';'.
  std::string text = " " + a + "  " + b + "  " + c;
  std::string out;
  for (size_t k = 0; k < text.size();) {
    if (text[k] == ' ' && k + 1 < text.size() && text[k + 1] == ' ') {
      while (k < text.size() && text[k] == ' ') ++k;
      out += ';';
    } else {
      out += text[k++];
    }
  }
  return out;
}

void AddListLine(platform::Hwnd owner, int listId, const std::string& text) {
  // When the owner has no such list box, the line is dropped silently.
  if (const platform::Hwnd list = platform::GetDlgItem(owner, listId)) platform::ListBoxAddString(list, text);
}

// The leg class code: the relay code up to its first blank, '-' or '_' (kept), at most four
// characters, then the leg number.
std::string LegClassCode(const std::string& relayCode, int leg) {
  // "H21-V" with leg 2 gives "H21-2"; "D100-V" reaches four characters before the hyphen and gives
  // "D1002".
  std::string code;
  for (char ch : relayCode) {
    if (ch == ' ' || code.size() >= 4) break;
    code += ch;
    if (ch == '-' || ch == '_') break;
  }
  return code + std::to_string(leg);
}

// Makes the relay class and one class per leg, and returns the relay class's number, or -1 when it
// cannot be made. The leg count in the event header is set first and stays set even then.
int MakeRelayClass(platform::Hwnd owner, const std::string& code, int legs) {
  Event().Header().legs = static_cast<uint8_t>(legs);
  const int cls = CreateRelayClass(0, code);
  if (cls < 1) return -1;
  ClassAt(cls).legs = static_cast<uint8_t>(legs);
  platform::MessageBox(owner, code, "Uusi sarja on lis\xe4tty", platform::MB_OK);
  // A copy, not a reference: the loop below adds classes to the table while it still reads the
  // relay's name, code and distance.
  const ClassRecord relay = ClassAt(cls);
  const std::string relayName = Field(relay.name.data(), relay.name.size());
  for (int leg = 1; leg <= legs; ++leg) {
    const int legClass = CreateClass(cls, LegClassCode(Field(relay.code.data(), 6), leg), 0);
    // A leg class that cannot be made ends the loop, but the relay class and the legs made so far
    // stay and are returned as a success.
    if (legClass < 1) break;
    ClassRecord& k = ClassAt(legClass);
    // Zero legs makes this an ordinary class; a count above zero marks a relay.
    k.legs = 0;
    char name[64];
    snprintf(name, sizeof name, "%s, %s %d", relayName.c_str(), "Osuus", leg);
    FillField(k.name.data(), 35, name);
    // The relay's distance is shared evenly: 30 over 4 legs gives 7.5 for each.
    k.distance = legs ? relay.distance / static_cast<float>(legs) : 0;
    k.fee = k.lateFee = 0;
    if (leg >= 2) k.firstStart = 0;
  }
  return cls;
}

}  // namespace

// Changes the runner's record only when exactly one licence record matches; with several there is
// no telling which is right. The result stops at `capacity`, so a return of 10 with capacity 10
// can mean more.
int MatchRelayRunner(int leg, int capacity, platform::Hwnd owner, int listId) {
  Competitor& c = CompetitorAt(leg);
  const std::string name = Field(c.name.data(), c.name.size());
  std::vector<LicenceRecord> found;
  long position = 0;
  // An empty name is not searched for, so it ends up among the runners with no match.
  while (static_cast<int>(found.size()) < capacity && !name.empty()) {
    LicenceRecord r;
    // The returned position goes back in as the start of the next search, so each round continues
    // after the previous hit; a negative one means there are no more.
    position = FindLicenceRecordByName(name, &r, position, 2200, false);
    if (position < 0) break;
    found.push_back(r);
  }
  const std::string classCode = c.classIndex >= 1 && c.classIndex <= Event().ClassCount()
                                    ? Field(ClassAt(c.classIndex).code.data(), 6)
                                    : std::string();
  auto listed = [](const LicenceRecord& r) {
    return ListText(Field(r.name.data(), r.name.size()), Field(r.club.data(), r.club.size()), std::to_string(r.licence));
  };
  if (found.size() == 1) {
    const LicenceRecord& r = found[0];
    c.gender = r.sex;
    c.yearOfBirth = r.birthYear;
    FillField(c.fisCode.data(), 10, Field(r.fisCode.data(), r.fisCode.size()));
    char licence[16];
    // The number is right-aligned in eight characters, 12345 becoming three blanks and the digits,
    // and is copied without a closing zero.
    snprintf(licence, sizeof licence, "%8u", r.licence);
    memcpy(c.licence.data(), licence, 8);
    // A database name that begins with '*' also replaces the runner's own name, star included, and
    // gets a row on the check list.
    if (r.name[0] == '*') {
      FillField(c.name.data(), 32, Field(r.name.data(), r.name.size()));
      PrintCheckRow(static_cast<int32_t>(r.licence), classCode.c_str(), r.name.data(), r.club.data(), "Vanha");
    }
  } else if (found.empty()) {
    // With no match the runner's own data is put in the form of a licence record, so that the list
    // shows it with the same columns as a hit.
    LicenceRecord own;
    MakeCheckRecord(c, &own);
    AddListLine(owner, listId, listed(own));
  } else {
    for (const LicenceRecord& r : found) {
      PrintCheckRow(static_cast<int32_t>(r.licence), classCode.c_str(), r.name.data(), r.club.data(),
                    "L\xf6ytyi");
      AddListLine(owner, listId, listed(r));
    }
  }
  return static_cast<int>(found.size());
}

// Columns counted from 0: class code in 0, club in 2, the team's own mark in 3, fee in 5 and the
// runners' names in 6, 8, 10 and so on.
int ImportRelayTeamsFile(platform::Hwnd owner, std::string_view path, int listId) {
  std::string data;
  if (!platform::ReadWholeFile(platform::NativePath(path), &data)) {
    platform::MessageBox(owner, "Tiedosto puuttuu", path, platform::MB_OK);
    return -1;
  }
  const TransferColumnsData& t = TransferColumns();
  const char delimiter = static_cast<char>(t.delimiter);
  const platform::Hwnd bar = owner ? CreateProgressBar(owner, static_cast<int>(data.size())) : 0;
  const bool utf8 = data.compare(0, 3, "\xef\xbb\xbf") == 0;
  ImportReport report;
  std::vector<std::string> lines;
  // A last line without a line feed is kept as well. A carriage return stays on the line here and
  // goes with the trailing blanks later.
  for (size_t at = utf8 ? 3 : 0; at < data.size();) {
    size_t end = data.find('\n', at);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  // One look-up session for the file: a missing database is told once.
  BeginLicenceDbSession(owner);
  int lastLeg = 0;
  size_t done = 0;
  for (size_t n = 1; n < lines.size(); ++n) {  // the first line is a heading
    done += lines[n].size() + 1;
    if (bar) platform::ProgressSetPos(bar, static_cast<int>(done));
    std::string what;
    std::string record = DecodeImportLine(lines[n], utf8, &what);
    while (!record.empty() && static_cast<unsigned char>(record.back()) <= ' ') record.pop_back();
    // Rows too short to hold anything are counted too, then passed over without a refusal.
    ++report.lines;
    if (record.size() < 2) continue;
    const int lineNo = static_cast<int>(n) + 1;
    if (!what.empty()) report.Mangle(lineNo, what, record);
    if (t.spaces > 1) {
      // The zero closes the text for a call that works on the bare buffer; the returned length
      // then cuts the record to what is left.
      record.push_back('\0');
      record.resize(static_cast<size_t>(CollapseSeparatorRuns(record.data(), t.spaces, delimiter, " \t")));
    }
    std::vector<std::string> fields;
    // Empty fields are kept, so "a;;b" gives three and the columns hold their places. There is at
    // least one field, which makes fields[0] valid.
    for (size_t at = 0;;) {
      size_t end = record.find(delimiter, at);
      fields.push_back(record.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    // With 13 fields this gives (13 - 5) / 2 = 4 legs, whose names are in 6, 8, 10 and 12.
    const int legs = (static_cast<int>(fields.size()) - 5) / 2;
    std::string code = fields[0].substr(0, 10);
    if (code.find("-V") == std::string::npos) code += "-V";
    // A positive answer is the number of a class that already has this code and is used as it is.
    // Zero lets a new class be made, provided the row has room for at least one runner.
    const int check = CheckClassCode(Event().ClassCount() + 1, code);
    int cls = check > 0 ? check : check == 0 && legs >= 1 ? MakeRelayClass(owner, code, legs) : -1;
    if (cls < 1) {
      report.Refuse(lineNo, "viestisarjaa ei voi tehd\xe4", record);
      // Enter goes on with the next row; stopping halfway is the operator's choice.
      if (platform::MessageBox(owner, record, "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?",
                               platform::MB_YESNO | platform::MB_DEFBUTTON2) == platform::IDNO)
        continue;
      AppendLog("Katkaistu", record.c_str());
      break;
    }
    const std::string club = fields.size() > 2 ? fields[2] : "";
    std::string teamName = club;
    if (fields.size() > 3 && !fields[3].empty()) teamName += " " + fields[3];
    const int team = AddRelayTeam(cls, 0, club, teamName,
                                  static_cast<int>(NextTeamId(0, Event().CompetitorCount())));
    // Tested before the general failure, since another row may still fit: this one names its
    // reason and lets the operator go on, while a full table below ends the import.
    if (team == kTeamBibDoesNotFit) {
      // The bib the class gives the team would give its legs bibs the field cannot hold.
      const int bib = RelayTeamBib(cls, 0);
      char reason[96];
      snprintf(reason, sizeof reason, "joukkueen nro %d: osuuksien numerot eiv\xe4t mahdu (suurin %d)", bib,
               LargestFittingTeamBib(cls));
      report.Refuse(lineNo, reason, record);
      if (platform::MessageBox(owner, record, "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?",
                               platform::MB_YESNO | platform::MB_DEFBUTTON2) == platform::IDNO)
        continue;
      AppendLog("Katkaistu", record.c_str());
      break;
    }
    if (team < 0) {
      report.Refuse(lineNo, "Ei en\xe4\xe4 tilaa", record);
      platform::MessageBox(owner, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", platform::MB_OK);
      break;
    }
    ++report.added;
    // The fee belongs to the class, so each row overwrites it and the last team's value stays.
    if (fields.size() > 5) ClassAt(cls).fee = static_cast<int16_t>(atoi(fields[5].c_str()));
    const int classLegs = ClassAt(cls).legs;
    // The shorter of the row and the class decides: four names for a class of three legs leave the
    // fourth unread. The last test keeps the runner inside the competitor table.
    for (int leg = 1; leg <= std::min(legs, classLegs) && team + leg < Event().CompetitorCount(); ++leg) {
      const int runner = team + leg;
      Competitor& c = CompetitorAt(runner);
      const size_t field = static_cast<size_t>(4 + 2 * leg);
      FillField(c.name.data(), 32, field < fields.size() ? fields[field].substr(0, 32) : "");
      // A runner the licence database does not know, or knows several times, goes on the
      // printed check list for the office to settle.
      if (const int matches = MatchRelayRunner(runner, 10, owner, listId); matches != 1) {
        PrintCheckRow(0, Field(ClassAt(cls).code.data(), 6).c_str(), c.name.data(), club.c_str(),
                      matches == 0 ? "Ei lis #" : "Etsitty");
        OutputListText(-1, "");
      }
      // Leg number and bib are the ones AddRelayTeam gave by the class's rule, alternating
      // legs with their runner's bib.
      ++report.added;
      // This is a leg number, not a total: after several teams it holds the last leg handled.
      lastLeg = leg;
    }
  }
  EndLicenceDbSession();
  if (bar) platform::DestroyWindow(bar);
  Sarjatarkistus();
  // The check list printed on the way is ended, so that its page comes out now.
  if (PrintState().printLineNo != kNoPageOpen) {
    EndPrintPage(0);
    PrintState().printLineNo = PrintLine(kPrintEnd);
  }
  report.Show(owner);
  return lastLeg;
}

}  // namespace tikora
