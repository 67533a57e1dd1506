/*
 * Runs a modal dialog in which one stored e-card's punches are listed, corrected, compared with
 * the courses in Tikora.ini and stored as a competitor's splits. A lookup by card or by bib ends
 * in ListPunches and ShowCompetitorCard, and Accept is enabled once ShowCourse reports the course
 * complete. The controls themselves hold the working state: the chosen card is the combo's item
 * data, the course is the text of a read-only field, and a punch row carries its control code as
 * item data. Edits stay in the list box until ConfirmEdits writes them into the card; until then
 * the enabled Confirm button marks them as pending.
 */
#include "devices/punch_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "devices/courses.h"
#include "devices/emit250.h"
#include "devices/emit_file.h"
#include "core/tag_id.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// The punch list has no LBS_SORT, so its rows stay in card order and a row's index is its ordinal.
// The course list is sorted, which also sets the order in which CheckAllCourses tries the courses.
DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "EMITPURKU";
  t.caption = "EMIT-leimausten purku";
  t.cx = 330;
  t.cy = 216;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "EMIT #", 6, 6, 30, 9),
      ComboBox(kPunchCardCombo, 38, 4, 60, 12),
      Button(kPunchFindCard, "&Etsi", 102, 3, 40, 14),
      Label(-1, "Numero", 150, 6, 30, 9),
      EditBox(kPunchBib, 182, 4, 34, 12),
      Button(kPunchFindBib, "&Hae", 220, 3, 40, 14),
      EditBox(kPunchName, 6, 22, 254, 12, ES_AUTOHSCROLL | ES_READONLY),
      Label(-1, "Leimaukset", 6, 40, 100, 9),
      ListBox(kPunchList, 6, 50, 100, 130, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Kilpailijan rata", 112, 40, 80, 9),
      EditBox(kPunchCompetitorCourse, 112, 50, 80, 12, ES_AUTOHSCROLL | ES_READONLY),
      ListBox(kPunchControls, 112, 66, 80, 114, WS_VSCROLL | WS_BORDER),
      Label(-1, "Rataluettelo", 200, 40, 80, 9),
      ListBox(kPunchCourseList, 200, 50, 60, 130, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Button(kPunchCheck, "&Tarkista leimat", 264, 50, 60, 14),
      Button(kPunchAccept, "Hyv\xe4ksy &v\xe4liajoiksi", 264, 68, 60, 14),
      Label(-1, "Uusi rata", 264, 86, 60, 9),
      EditBox(kPunchCourseName, 264, 96, 60, 12),
      Button(kPunchCopyCourse, "&Kopioi radaksi", 264, 112, 60, 14),
      Button(kPunchRelayLegs, "&Osuusajoiksi", 264, 130, 60, 14),
      EditBox(kPunchEdit, 6, 184, 70, 12),
      EditBox(kPunchOrdinal, 80, 184, 26, 12, ES_NUMBER),
      Button(kPunchChange, "&Muuta", 6, 198, 48, 14),
      Button(kPunchDelete, "&Poista", 58, 198, 48, 14),
      Button(kPunchConfirm, "&Vahvista muutokset", 112, 198, 80, 14),
      CheckBox(kPunchRelayTeam, "Viestijoukkue", 112, 184, 80, 10),
      DefaultButton(kPunchDone, "&Lopetus", 264, 194, 60, 14),
  };
  return t;
}

// Returns 0 when no row is selected, and the callers treat 0 as "no card". The number comes from
// the item data that FillCardCombo stores, not from the row's text.
uint32_t SelectedCard(Hwnd d) {
  const Hwnd combo = GetDlgItem(d, kPunchCardCombo);
  const int row = ComboGetCurSel(combo);
  return row < 0 ? 0 : static_cast<uint32_t>(ComboGetItemData(combo, row));
}

void FillCards(Hwnd d) { FillCardCombo(GetDlgItem(d, kPunchCardCombo)); }

// Reads the keys of section "RADAT" afresh, so a course just written by CopyAsCourse shows up. The
// list is emptied first, which also drops its selection.
void FillCourses(Hwnd d) {
  const Hwnd list = GetDlgItem(d, kPunchCourseList);
  ListBoxResetContent(list);
  for (const std::string& key : ProfileKeys("RADAT", Ini())) ListBoxAddString(list, key);
}

void ListPunches(Hwnd d, const EmitCard& card) {
  const Hwnd list = GetDlgItem(d, kPunchList);
  ListBoxResetContent(list);
  for (int i = 0; i < kEmitPunches; ++i) {
    // A slot with neither time nor code ends the card. Slot 0 is exempt because a start record may
    // be all zero and still have punches after it.
    if (i > 0 && card.time[i] == 0 && card.code[i] == 0) break;
    // A record at time 0 gets no row, so row numbers can lag slot numbers by one. ReadPunchList
    // allows for that when it writes the rows back.
    if (card.time[i] == 0) continue;
    char time[kTimeTextSize];
    // The card counts whole seconds while FormatTime takes hundredths: 3725 on the card becomes
    // 372500, that is 1 h 2 min 5 s.
    FormatTime(time, card.time[i] * 100, kPrecisionSeconds);
    char row[48];
    std::snprintf(row, sizeof row, "%s  [%d]", time, card.code[i]);
    // The code is kept as item data because CopyAsCourse builds the course from it and does not
    // parse the row text.
    ListBoxSetItemData(list, ListBoxAddString(list, row), card.code[i]);
  }
}

// Lists the course's controls; true when the card completes it.
bool ShowCourse(Hwnd d, const std::string& id, const EmitCard* card, bool* readable) {
  // The list is emptied before the course is read, so an unreadable course leaves it blank and
  // does not leave the previous course's controls standing.
  const Hwnd list = GetDlgItem(d, kPunchControls);
  ListBoxResetContent(list);
  std::array<int16_t, kCourseWords> course{};
  const int words = ReadCourse(id, course);
  *readable = words > 1;
  // Callers must look at `readable` before trusting a false result, which otherwise just means
  // that the card does not complete the course.
  if (!*readable) return false;
  int at = 1;
  // The first word is the number of controls; each control then has a count followed by that many
  // codes. For 2, 1, 31, 2, 32, 33 the rows are "(31)" and "(32;33)", and `at` moves from 1 to 3
  // to 6.
  for (int k = 1; k <= course[0] && at < words; ++k) {
    std::string codes;
    const int n = course[static_cast<size_t>(at)];
    for (int j = 1; j <= n; ++j) codes += (j > 1 ? ";" : "") + std::to_string(course[static_cast<size_t>(at + j)]);
    char row[64];
    std::snprintf(row, sizeof row, "%2d: (%s)", k, codes.c_str());
    ListBoxAddString(list, row);
    at += n + 1;
  }
  // Without a card the controls are still listed, but nothing can be complete.
  if (!card) return false;
  int end = 0;
  CheckPunches(*card, course, &end);
  // CheckPunches reports through `end` how far into the course words it came. The card completes
  // the course when that equals the number of words read.
  return end == words;
}

// The competitor index is the low 16 bits of the search result. A result of 0 means nobody carries
// the card and becomes -1, so callers can test for a negative value.
int CarrierOf(uint32_t number) {
  TagId packed{};
  PackCardNumber(number, packed.data());
  const int found = FindCompetitorByTag(packed, 0);
  return found == 0 ? -1 : (found & 0xFFFF);
}

// A course missing from the list leaves the present selection as it is.
void SelectCourse(Hwnd d, const std::string& id) {
  const Hwnd list = GetDlgItem(d, kPunchCourseList);
  const int row = ListBoxFindStringExact(list, -1, id);
  if (row >= 0) ListBoxSetCurSel(list, row);
}

void ShowCompetitorCard(Hwnd d, int competitor, const EmitCard* card) {
  const Competitor& c = CompetitorAt(competitor);
  SetDlgItemInt(d, kPunchBib, c.bib);
  // The name is a fixed-width field, so its length is taken from TrimmedLength and not from a
  // terminator.
  SetDlgItemText(d, kPunchName, std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 24))));
  const std::string id = TrimmedTrack(ClassAt(c.classIndex));
  SetDlgItemText(d, kPunchCompetitorCourse, id);
  // A class with legs is a relay. The check box only displays this; MarkRelayLegs takes the leg
  // count from the class itself.
  const bool relay = ClassAt(c.classIndex).legs > 0;
  CheckDlgButton(d, kPunchRelayTeam, relay);
  EnableDlgItem(d, kPunchRelayLegs, relay);
  bool readable = false;
  const bool complete = ShowCourse(d, id, card, &readable);
  // A relay class may lack a readable course without complaint. For other classes the early return
  // leaves Accept as the caller set it, which is disabled, since both lookups run
  // DisableCardActions first.
  if (!readable && ClassAt(c.classIndex).legs == 0) {
    MessageBox(d, "Kilpailijan sarjassa ei rataa", "Virhe", MB_OK);
    return;
  }
  EnableDlgItem(d, kPunchAccept, complete);
  if (complete) SelectCourse(d, id);
}

// Edits not read back into the card yet: the operator may stay to confirm them.
bool StayForEdits(Hwnd d) {
  // The Confirm button doubles as the flag for unconfirmed edits: ChangePunch and DeletePunch
  // enable it, ConfirmEdits disables it. True tells the caller to give up its lookup and leave the
  // list alone.
  if (!IsWindowEnabled(GetDlgItem(d, kPunchConfirm))) return false;
  return MessageBox(d, "Unohtuiko Vahvistus", "Varmistus", MB_YESNO) == IDYES;
}

// Disabling Confirm here also clears the mark of pending edits, so StayForEdits has to be asked
// before this runs.
void DisableCardActions(Hwnd d) {
  for (const int id : {kPunchAccept, kPunchConfirm, kPunchRelayLegs}) EnableDlgItem(d, id, false);
}

void FindByCard(Hwnd d) {
  if (StayForEdits(d)) return;
  DisableCardActions(d);
  const uint32_t number = SelectedCard(d);
  if (number < 1) {
    SetDlgItemText(d, kPunchName, "Ei EMIT-numeroa");
    return;
  }
  // The fields are blanked before the card is looked up, so a card without a carrier does not
  // appear under the previous competitor's bib and name.
  SetDlgItemText(d, kPunchBib, "");
  SetDlgItemText(d, kPunchName, "");
  const EmitCard* card = FindEmitCard(number);
  if (!card) return;
  ListPunches(d, *card);
  const int competitor = CarrierOf(number);
  // With no carrier the punches still stay listed, and they can be checked against the courses or
  // copied as a new course.
  if (competitor >= 0) ShowCompetitorCard(d, competitor, card);
}

uint32_t CardNumberOfCompetitor(const Competitor& c) {
  char digits[2 * 8 + 1] = {};
  // The first tag byte is the length and the data follows it. Zero means no tag, and a length
  // above kMaxTagDigits is refused before it is used for formatting into the fixed buffer.
  if (c.tag[0] == 0 || c.tag[0] > kMaxTagDigits) return 0;
  FormatTagHex(c.tag[0], digits, c.tag.data() + 1);
  // The hex digits are read as decimal digits: the text "204518" gives card number 204518, not the
  // value of 0x204518.
  return static_cast<uint32_t>(std::strtoul(digits, nullptr, 10));
}

// The card number of the bib's competitor, and the competitor; 0 when there is no such
// competitor or the competitor has no card, the operator told which.
uint32_t CardOfBib(Hwnd d, int bib, int* competitor) {
  *competitor = bib >= 1 ? FindCompetitorByBib(bib, 0) : -1;
  // The caller gets 0 for both failures and shows no box of its own, because the operator has been
  // told here which one it was.
  if (*competitor < 0) {
    MessageBox(d, "Kilpailijaa ei ole", "Varmistus", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  const uint32_t number = CardNumberOfCompetitor(CompetitorAt(*competitor));
  if (number == 0) MessageBox(d, "Kilpailijalla ei ole Tagia", "Varmistus", MB_OK | MB_ICONEXCLAMATION);
  return number;
}

void FindByBib(Hwnd d) {
  if (StayForEdits(d)) return;
  DisableCardActions(d);
  // Read as a signed number, so that "-5" arrives as -5 and is refused below.
  const int bib = GetDlgItemInt(d, kPunchBib, nullptr, true);
  if (bib < 1) {
    MessageBox(d, "Numeron pit\xe4\xe4 olla > 0", "Varmistus", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  int competitor = -1;
  const uint32_t number = CardOfBib(d, bib, &competitor);
  if (number == 0) return;
  const EmitCard* card = FindEmitCard(number);
  if (!card) {
    MessageBox(d, "Ei leimauksia ??", "Varmistus", MB_OK);
    return;
  }
  // The combo is moved to the card found, because ConfirmEdits, CheckAllCourses and MarkRelayLegs
  // all take their card from its selection.
  const Hwnd combo = GetDlgItem(d, kPunchCardCombo);
  for (int row = 0; row < ComboGetCount(combo); ++row)
    if (static_cast<uint32_t>(ComboGetItemData(combo, row)) == number) ComboSetCurSel(combo, row);
  ListPunches(d, *card);
  ShowCompetitorCard(d, competitor, card);
}

// Declared ahead because CheckAllCourses can confirm pending edits before it compares.
void ConfirmEdits(Hwnd d);

// Tries the listed courses in turn and stops at the first one the card completes. Answering No to
// the question compares the card as stored, without the edits in the list.
void CheckAllCourses(Hwnd d) {
  if (IsWindowEnabled(GetDlgItem(d, kPunchConfirm)) &&
      MessageBox(d, "Vahvistetaanko leimamuutokset ensin ?", "Varmistus", MB_YESNO) == IDYES)
    ConfirmEdits(d);
  const EmitCard* card = FindEmitCard(SelectedCard(d));
  if (!card) return;
  const Hwnd courses = GetDlgItem(d, kPunchCourseList);
  for (int row = 0; row < ListBoxGetCount(courses); ++row) {
    const std::string id = ListBoxGetText(courses, row);
    bool readable = false;
    const bool complete = ShowCourse(d, id, card, &readable);
    // An unreadable course ends the whole search with its name in the box's caption; the courses
    // after it are not tried.
    if (!readable) {
      MessageBox(d, "T\xe4m\xe4 rata virheellinen", id, MB_OK);
      return;
    }
    if (complete) {
      ListBoxSetCurSel(courses, row);
      // Accept reads the course name from this field, so the match has to be written here and not
      // only selected in the list.
      SetDlgItemText(d, kPunchCompetitorCourse, id);
      EnableDlgItem(d, kPunchAccept, true);
      return;
    }
  }
  ListBoxResetContent(GetDlgItem(d, kPunchControls));
  SetDlgItemText(d, kPunchCompetitorCourse, "Ei t\xe4sm\xe4\xe4 ratoihin");
}

void Accept(Hwnd d) {
  int competitor = -1;
  // The competitor and the card number both come from the bib field, not from the card combo, so
  // the splits go to the competitor whose number is shown.
  const uint32_t number = CardOfBib(d, GetDlgItemInt(d, kPunchBib, nullptr, true), &competitor);
  if (number == 0) return;
  const std::string id = GetDlgItemText(d, kPunchCompetitorCourse);
  std::array<int16_t, kCourseWords> course{};
  // The field can also hold the "no match" text or nothing. Anything that does not read as a
  // course of more than one word is refused before splits are stored.
  if (id.size() < 2 || ReadCourse(id, course) <= 1) {
    MessageBox(d, "Radan nimi ei kelpaa", "Virhe", MB_OK);
    return;
  }
  // The competitor is flagged as checked only after the splits were stored; a nonzero result
  // leaves the flag and the Accept button untouched.
  if (StoreCardPunches(number, competitor, course) != 0) return;
  CompetitorAt(competitor).flags |= kFlagChecked;
  FillCards(d);
  EnableDlgItem(d, kPunchAccept, false);
}

void CopyAsCourse(Hwnd d) {
  const EmitCard* card = FindEmitCard(SelectedCard(d));
  const std::string id = GetDlgItemText(d, kPunchCourseName);
  // The check shows its own refusal, including the one for a missing card, so nothing more is said
  // here.
  if (!MayMakeCourseFromCard(d, card, id, GetDlgItem(d, kPunchCourseList))) return;
  const Hwnd punches = GetDlgItem(d, kPunchList);
  std::string value;
  // The course is made from the rows as listed, edits not yet confirmed included. Rows with codes
  // 31, 32 and 100 give the value "(31),(32),(100)", one control per punch.
  for (int row = 0; row < ListBoxGetCount(punches); ++row) {
    if (!value.empty()) value += ',';
    value += "(" + std::to_string(ListBoxGetItemData(punches, row)) + ")";
  }
  ProfileWriteString("RADAT", id, value, Ini());
  FillCourses(d);
}

// The code after '[' of a punch row.
int CodeOfRow(const std::string& row) {
  // atoi stops at the closing bracket, so "10.32.15  [31]" gives 31. A row without '[' gives 0.
  const size_t at = row.find('[');
  return at == std::string::npos ? 0 : std::atoi(row.c_str() + at + 1);
}

// The punch rows back into the card: the code after '[', the time from the row's clock
// text in whole seconds; the slots after the last row emptied. The card's first record at
// time 0 (its start, never listed) stays first: the legs and splits are reckoned from it.
void ReadPunchList(Hwnd d, EmitCard& card) {
  const Hwnd list = GetDlgItem(d, kPunchList);
  const int first = card.time[0] == 0 ? 1 : 0;
  // Limits the rows to the slots left: when slot 0 holds the start, one row fewer fits on the
  // card.
  const int rows = std::min(ListBoxGetCount(list), kEmitPunches - first);
  for (int i = first; i < kEmitPunches; ++i) {
    // Emptied slots matter because ListPunches ends the card at the first slot with no time and no
    // code; old punches left there would reappear after a deletion.
    if (i - first >= rows) {
      card.time[i] = 0;
      card.code[i] = 0;
      continue;
    }
    const std::string row = ListBoxGetText(list, i - first);
    const size_t end = row.find('[');
    const TimeValue t = ParseTime(std::string_view(row).substr(0, end == std::string::npos ? row.size() : end),
                                  kPrecisionSeconds);
    // ParseTime's hundredths go back to seconds: "10.32.15" is 3793500 and is stored as 37935. A
    // negative result is stored as 0.
    card.time[i] = static_cast<uint16_t>(std::max<TimeValue>(0, t) / 100);
    card.code[i] = static_cast<uint8_t>(std::clamp(CodeOfRow(row), 0, 255));
  }
}

void ConfirmEdits(Hwnd d) {
  EmitCard* card = FindEmitCard(SelectedCard(d));
  if (!card) return;
  ReadPunchList(d, *card);
  // Listed again from the card, so the operator sees what was stored, not what was typed.
  ListPunches(d, *card);
  EnableDlgItem(d, kPunchConfirm, false);
}

// Strips spaces only, no tabs. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// A punch row as the list shows it: the card's clock in whole seconds (hours, minutes
// and seconds, or minutes and seconds, parted by '.' or ':'), then the code in brackets,
// 0-255. Anything else would be read back as another time, or as no punch at all.
bool IsPunchRow(const std::string& row) {
  const size_t open = row.find('[');
  // With no '[' the search starts at 0 just to have a valid position; the next test refuses the
  // row anyway.
  const size_t close = row.find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos || !Trimmed(row.substr(close + 1)).empty()) return false;
  const std::string_view code = std::string_view(row).substr(open + 1, close - open - 1);
  // The length and digit tests come before stoi, which would throw on empty or non-numeric text.
  if (code.empty() || code.size() > 3 || code.find_first_not_of("0123456789") != std::string_view::npos ||
      std::stoi(std::string(code)) > 255)
    return false;
  std::vector<int> fields;
  std::string_view time = Trimmed(std::string_view(row).substr(0, open));
  while (true) {
    const size_t end = time.find_first_of(".:");
    // When no separator is left, `end` is npos and substr takes the rest as the last field. An
    // empty field, as in "10..15" or "10.32.", is refused.
    const std::string_view field = time.substr(0, end);
    if (field.empty() || field.size() > 2 || field.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    fields.push_back(std::stoi(std::string(field)));
    if (end == std::string_view::npos) break;
    time.remove_prefix(end + 1);
  }
  if (fields.size() < 2 || fields.size() > 3) return false;
  // Two fields are minutes and seconds, so hour 0 is put in front: "32.15" becomes 0, 32, 15 and
  // then 1935 seconds.
  if (fields.size() == 2) fields.insert(fields.begin(), 0);
  if (fields[1] > 59 || fields[2] > 59) return false;
  const int seconds = fields[0] * 3600 + fields[1] * 60 + fields[2];
  // The largest time that passes is 18.12.15, which is 65535 seconds; 18.12.16 is refused.
  return seconds > 0 && seconds <= 0xFFFF;  // what a card's clock holds; 0 is no punch
}

void ChangePunch(Hwnd d) {
  const Hwnd list = GetDlgItem(d, kPunchList);
  const int ordinal = GetDlgItemInt(d, kPunchOrdinal, nullptr, false);
  if (ordinal < 1 || ordinal > ListBoxGetCount(list)) {
    MessageBox(d, ("Leimauksen j\xe4rjestysnumero " + std::to_string(ordinal) + " ei ole listassa (1-" +
                   std::to_string(ListBoxGetCount(list)) + ")").c_str(),
               "Leimaukset", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string text = GetDlgItemText(d, kPunchEdit);
  if (!IsPunchRow(text)) {
    MessageBox(d, ("Leimaus \"" + text + "\" ei kelpaa: anna kellonaika ja koodi, esim. 10.32.15  [31]").c_str(),
               "Leimaukset", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The row is replaced by deleting it and inserting the new text at the same index, so it keeps
  // its ordinal even if the new time is out of sequence.
  ListBoxDeleteString(list, ordinal - 1);
  const int row = ListBoxInsertString(list, ordinal - 1, text);
  // The inserted row starts without the old row's item data, and CopyAsCourse needs the code
  // there.
  ListBoxSetItemData(list, row, CodeOfRow(text));
  ListBoxSetCurSel(list, row);
  EnableDlgItem(d, kPunchConfirm, true);
}

void DeletePunch(Hwnd d) {
  const Hwnd list = GetDlgItem(d, kPunchList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  // The deleted row's text is put in the edit box before the row goes, so the operator can still
  // see what was removed.
  SetDlgItemText(d, kPunchEdit, ListBoxGetText(list, row));
  ListBoxDeleteString(list, row);
  EnableDlgItem(d, kPunchDelete, false);
  EnableDlgItem(d, kPunchConfirm, true);
}

void MarkRelayLegs(Hwnd d) {
  const int bib = GetDlgItemInt(d, kPunchBib, nullptr, true);
  if (bib < 1) {
    SetDlgItemText(d, kPunchName, "Ei annettua urheilijan numeroa");
    return;
  }
  const uint32_t number = SelectedCard(d);
  if (number < 1) {
    SetDlgItemText(d, kPunchName, "Ei annettua tunnistinta");
    return;
  }
  // The legs are marked for the carrier of the chosen card. The bib field is only required to hold
  // a number; it does not choose the competitor.
  const int competitor = CarrierOf(number);
  if (competitor < 0) {
    SetDlgItemText(d, kPunchName, "Ei l\xf6ytynyt EMITin haltijaa");
    return;
  }
  const Competitor& c = CompetitorAt(competitor);
  const int r = MarkRelayLegsFromCard(competitor, ClassAt(c.classIndex).legs, GetStartTime(competitor), number);
  SetDlgItemText(d, kPunchName, r < 0 ? "Viestin vaihtoajoissa virhe" : "Viestin vaihtoajat merkattu");
}

LResult PunchCheckProc(Hwnd d, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillCourses(d);
      FillCards(d);
      EditSetLimit(GetDlgItem(d, kPunchCourseName), 13);
      // These buttons start disabled and are enabled by what makes them meaningful: a complete
      // course, an edited text, a selected row, a pending edit or a relay class.
      for (const int id : {kPunchAccept, kPunchChange, kPunchDelete, kPunchConfirm, kPunchRelayLegs})
        EnableDlgItem(d, id, false);
      return 1;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kPunchList:
          if (HighWord(wParam) == LBN_SELCHANGE) {
            const Hwnd list = GetDlgItem(d, kPunchList);
            const int row = ListBoxGetCurSel(list);
            if (row >= 0) {
              SetDlgItemText(d, kPunchEdit, ListBoxGetText(list, row));
              SetDlgItemInt(d, kPunchOrdinal, row + 1);
              EnableDlgItem(d, kPunchDelete, true);
              // Has to follow the setting of the edit text, because an EN_CHANGE raised by that
              // enables Change again although nothing was typed.
              EnableDlgItem(d, kPunchChange, false);
            }
          }
          return 0;
        case kPunchEdit:
          if (HighWord(wParam) == EN_CHANGE) EnableDlgItem(d, kPunchChange, true);
          return 0;
        case kPunchBib:
          if (HighWord(wParam) == EN_CHANGE) EnableDlgItem(d, kPunchConfirm, false);
          return 0;
        case kPunchChange: ChangePunch(d); return 0;
        case kPunchDelete: DeletePunch(d); return 0;
        case kPunchConfirm: ConfirmEdits(d); return 0;
        case kPunchRelayLegs: MarkRelayLegs(d); return 0;
        case kPunchCardCombo:
          if (HighWord(wParam) == CBN_SELCHANGE) FindByCard(d);
          return 0;
        case kPunchFindCard: FindByCard(d); return 0;
        case kPunchFindBib: FindByBib(d); return 0;
        case kPunchCheck: CheckAllCourses(d); return 0;
        case kPunchAccept: Accept(d); return 0;
        case kPunchCopyCourse: CopyAsCourse(d); return 0;
        case kPunchDone:
        case IDCANCEL: EndDialog(d, 0); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

int FillCardCombo(Hwnd combo) {
  ComboResetContent(combo);
  // The number is attached to the index ComboAddString returns, so text and item data stay
  // together wherever the combo places the row.
  for (const EmitCard* card = EmitCards().head; card; card = card->next)
    ComboSetItemData(combo, ComboAddString(combo, std::to_string(card->cardNumber)), card->cardNumber);
  if (ComboGetCount(combo) > 0) ComboSetCurSel(combo, 0);
  return ComboGetCount(combo);
}

bool MayMakeCourseFromCard(Hwnd dialog, const EmitCard* card, const std::string& id, Hwnd courses) {
  // The reasons are tried in order and only the first is told. The null test for the card comes
  // first, and a null `refusal` means the course may be made.
  const char* refusal = !card ? "Valitse ensin EMIT"
                        : id.size() < 2 ? "Reitille tunnus"
                        : ListBoxFindStringExact(courses, -1, id) >= 0 ? "Rata on jo"
                                                                        : nullptr;
  if (refusal) MessageBox(dialog, refusal, "Virhe", MB_OK);
  return refusal == nullptr;
}

const DialogTemplate& PunchCheckTemplate() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult OpenPunchCheck(Hwnd owner) {
  DialogBox(owner, PunchCheckTemplate(), PunchCheckProc, 0);
  return 0;
}

}  // namespace tikora
