#include "starts/heat_classes.h"

#include <algorithm>
#include <cstdio>

#include "core/event_data.h"
#include "core/time_value.h"
#include "mainwindow/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

int SprintPhase(const ClassRecord& k) { return k.flags[2] & kClassSprintPhaseMask; }

bool IsHeatClass(const ClassRecord& k) { return (k.flags[1] & kClassSprint) && SprintPhase(k) > 1; }

}  // namespace

std::string FormatHeatListRow(int competitor, bool rankForm, bool club) {
  const Competitor& c = CompetitorAt(competitor);
  char head[64];
  if (c.totalTime > 0) {
    char time[kTimeTextSize];
    FormatTime(time, c.totalTime, kPrecisionHundredths);
    std::snprintf(head, sizeof head, "%s %3d. %3d ", time, c.rank, c.bib);
  } else if (rankForm) {
    std::snprintf(head, sizeof head, "%03d. %3d ", c.rank, c.bib);
  } else {
    std::snprintf(head, sizeof head, "%2d: %3d ", StartTrack(c) + 1, c.bib);
  }
  std::string row = head + TrimmedField(c.name.data(), static_cast<int>(c.name.size()));
  if (club) row += "; " + TrimmedField(c.club.data(), static_cast<int>(c.club.size()));
  return row;
}

int CreateHeatClassCheckboxes(Hwnd dialog, int templateId, int perRow, int maximum, bool ticked) {
  const Hwnd model = GetDlgItem(dialog, templateId);
  if (!model) return -1;
  const Rect r = GetWindowRect(model);
  const Font font = GetWindowFont(model);
  DestroyWindow(model);
  perRow = std::max(perRow, 1);
  int made = 0;
  for (int cls = 1; cls <= Event().ClassCount() && made < maximum; ++cls) {
    const ClassRecord& k = ClassAt(cls);
    if (!IsHeatClass(k)) continue;
    const int x = r.left + (r.Width() + 2) * (made % perRow);
    const int y = r.top + (r.Height() + 2) * (made / perRow);
    char text[8];
    std::snprintf(text, sizeof text, "%6.6s", ClassCodeField(cls).c_str());
    const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, templateId + cls, text,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   Rect{x, y, x + r.Width(), y + r.Height()});
    if (!box) return -1;
    SetWindowFont(box, font);
    if (ticked) ButtonSetCheck(box, BST_CHECKED);
    if ((k.flags[0] & kClassComplete) || k.athletes == 0) EnableWindow(box, false);
    ++made;
  }
  return made;
}

}  // namespace tikora
