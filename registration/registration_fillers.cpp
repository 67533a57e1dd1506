/*
 * Shows competitors of the event in a registration dialog, either as rows of a name search or as
 * one record spread over the controls. The search compares a stretch of each fixed-width name with
 * the cleaned prefix and stores a licence number or a coded table index with the row.
 * CompetitorOfNameRow turns such a coded index back, and its result can go straight to
 * ShowCompetitorInRegistration, which takes -1 as nobody.
 */
#include "registration/registration_fillers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "registration/aux_classes.h"
#include "registration/competitor_sheet.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kNameWidth = 32;
// A first word longer than this is cut: with no blank in the first 20 characters, the comparison
// starts at position 20.
constexpr int kFirstWordLimit = 20;

// Where the compared part of the name starts: its start, or after its first word.
int CompareFrom(const char* name, bool secondWord) {
  if (!secondWord) return 0;
  int at = 0;
  while (at < kFirstWordLimit && name[at] != ' ' && name[at] != '\0') ++at;
  while (at < kNameWidth && name[at] == ' ') ++at;
  // "ABC DEF" gives 4: the word ends at 3 and the blank is skipped.
  return at;
}

bool NameBegins(const Competitor& c, std::string_view wanted, bool secondWord) {
  const int from = CompareFrom(c.name.data(), secondWord);
  // Keeps the comparison inside the field: from position 30 only 2 characters are left, so a
  // prefix of 5 cannot match.
  if (static_cast<size_t>(kNameWidth - from) < wanted.size()) return false;
  return Cp1252EqualNoCase(std::string_view(c.name.data() + from, wanted.size()), wanted);
}

std::string Row(const Competitor& c, int index, int mode) {
  // The field's 8 characters need a ninth byte for the terminator.
  char licence[9];
  memcpy(licence, c.licence.data(), 8);
  BlankControls(licence, 8);
  licence[8] = 0;
  // Index 12 without a licence number reads "T0012".
  if (mode == kNameRowsByIndex && LicenceValue(c) < 1) snprintf(licence, sizeof licence, "T%04d", index);
  char name[kNameWidth + 1];
  memcpy(name, c.name.data(), kNameWidth);
  BlankControls(name, kNameWidth);
  name[TrimmedLength(name, kNameWidth)] = 0;
  return std::string(licence) + " " + name;
}

}  // namespace

int FillCompetitorNameList(std::string_view prefix, Hwnd dialog, int list, int mode) {
  size_t end = 0;
  while (end < prefix.size() && static_cast<unsigned char>(prefix[end]) >= ' ') ++end;
  while (end > 0 && prefix[end - 1] == ' ') --end;
  std::string_view wanted = prefix.substr(0, end);
  const bool secondWord = !wanted.empty() && wanted[0] == '*';
  // The star only selects the mode: "*ma" looks for "ma".
  if (secondWord) wanted.remove_prefix(1);

  const Hwnd box = GetDlgItem(dialog, list);
  ListBoxResetContent(box);
  int listed = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (!NameBegins(c, wanted, secondWord)) continue;
    const int item = ListBoxAddString(box, Row(c, i, mode));
    // Index 5 is stored as -6, which CompetitorOfNameRow turns back into 5.
    ListBoxSetItemData(box, item, mode == kNameRowsByIndex ? -(static_cast<LParam>(i) + 1) : LicenceValue(c));
    ++listed;
  }
  return listed;
}

int CompetitorOfNameRow(LParam data) { return data < 0 ? static_cast<int>(-data - 1) : -1; }

void ShowCompetitorInRegistration(Hwnd dialog, int index, bool shortForm) {
  using namespace registration_view;
  if (index < 0 || index >= Event().CompetitorCount()) {
    for (int id : {kClassCode, kName, kBib}) SetDlgItemText(dialog, id, "");
    // No competitor shown: no tag of the one shown before either.
    if (!shortForm) SetDlgItemText(dialog, kTags, "");
    return;
  }
  Competitor& c = CompetitorAt(index);
  // A class index outside the table shows an empty code instead of reaching ClassAt.
  const bool knownClass = c.classIndex >= 0 && c.classIndex < Event().MaxClasses();
  SetDlgItemText(dialog, kClassCode, knownClass ? TrimmedField(ClassAt(c.classIndex).code.data(), 6) : "");
  SetDlgItemText(dialog, kName, TrimmedField(c.name.data(), kNameWidth));
  SetDlgItemInt(dialog, kBib, c.bib);
  if (shortForm) return;
  SetDlgItemInt(dialog, kYear, c.yearOfBirth);
  SetDlgItemText(dialog, kFisCode, TrimmedField(c.fisCode.data(), 10));
  // Any value other than 'N' selects the male button.
  CheckRadioButton(dialog, kFemale, kMale, c.gender == 'N' ? kFemale : kMale);
  SetDlgItemText(dialog, kTags, FormatTags(c));
  SetDrawGroup(&c, dialog);
  SetDlgItemInt(dialog, kTotal, Event().CompetitorCount());
  // Each box present is set either way, so no tick of the competitor shown before remains.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (GetDlgItem(dialog, kClassBoxBase + cls))
      CheckDlgButton(dialog, kClassBoxBase + cls, IsAuxClassMember(cls, index) ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace tikora
