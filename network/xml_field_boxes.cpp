// The check boxes that the XML transfer pages make at run time in place of one template
// control each: field boxes, class boxes and distance buttons, in columns.
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "network/xml_transfer_sheet.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using platform::Hwnd;

namespace {

// Where the template control was; the boxes go in columns from there.
struct Grid {
  platform::Rect cell;
  platform::Font font;
  uint32_t style = 0;
  // Boxes filled downwards before the next column starts; At divides by it, so TakeTemplate keeps
  // it at 1 or more.
  int perColumn = 1;

  // Cell of box n, counted from 0, with a gap of 2 between neighbours. With 12 a column, box 11
  // ends the first column and box 12 stands at the top of the second, its left edge at the first
  // column's right + 2.
  platform::Rect At(int n) const {
    const int x = cell.left + (cell.Width() + 2) * (n / perColumn);
    const int y = cell.top + (cell.Height() + 2) * (n % perColumn);
    return platform::Rect{x, y, x + cell.Width(), y + cell.Height()};
  }
};

// Takes the template control's place, size, font and style, and removes it.
bool TakeTemplate(Hwnd page, int templateId, int perColumn, Grid* grid) {
  const Hwnd model = platform::GetDlgItem(page, templateId);
  if (!model) return false;
  // Everything must be read before the destroy below, since the control is gone after it.
  grid->cell = platform::GetWindowRect(model);
  grid->font = platform::GetWindowFont(model);
  grid->style = platform::GetWindowStyle(model);
  grid->perColumn = perColumn > 0 ? perColumn : 1;
  // Frees the id too: the callers number their boxes from templateId, so a box may take the
  // template's own.
  platform::DestroyWindow(model);
  return true;
}

// n picks the cell and id the control, separately, because class boxes are numbered with gaps but
// placed without them.
Hwnd MakeBox(Hwnd page, const Grid& grid, int n, int id, const std::string& text, uint32_t style) {
  const Hwnd box = platform::CreateControl(page, platform::WindowKind::AutoCheckBox, id, text, style, grid.At(n));
  if (box) platform::SetWindowFont(box, grid.font);
  return box;
}

// On success (*codes)[n] is the field code of the box with id templateId + n, and the number of
// boxes is returned. On -1 the list lacks its closing 0, and boxes already made stay on the page.
int CreateFieldBoxes(Hwnd page, int kind, int templateId, int perColumn, int maximum, bool checked,
                     std::vector<int>* codes) {
  codes->clear();
  Grid grid;
  if (!TakeTemplate(page, templateId, perColumn, &grid)) return -1;
  const uint32_t style = platform::WS_CHILD | platform::WS_VISIBLE | platform::WS_TABSTOP | platform::BS_AUTOCHECKBOX;
  int made = 0;
  for (int code = 1; code < kFieldCodes && made <= maximum; ++code) {
    const FieldRow& row = FieldCatalogue(code);
    if (row.kind != kind) continue;
    const Hwnd box = MakeBox(page, grid, made, templateId + made, row.key, style);
    if (!box) return -1;
    if (checked) platform::ButtonSetCheck(box, platform::BST_CHECKED);
    codes->push_back(code);
    ++made;
  }
  // Ends the list; codes start at 1, so 0 can't be a field.
  codes->push_back(0);
  return made;
}

}  // namespace

int CreateClassFieldBoxes(Hwnd page, int templateId, int perColumn, int maximum, bool checked,
                          std::vector<int>* codes) {
  return CreateFieldBoxes(page, kFieldKindClass, templateId, perColumn, maximum, checked, codes);
}

int CreateCompetitorFieldBoxes(Hwnd page, int templateId, int perColumn, int maximum, bool checked,
                               std::vector<int>* codes) {
  return CreateFieldBoxes(page, kFieldKindCompetitor, templateId, perColumn, maximum, checked, codes);
}

int CreateSplitClassBoxes(Hwnd page, int templateId, int perColumn, int maximum) {
  Grid grid;
  if (!TakeTemplate(page, templateId, perColumn, &grid)) return 0;
  std::array<float, 64> keys{};
  int made = 0;
  for (int cls = 0; cls <= Event().ClassCount() && made <= maximum; ++cls) {
    // A class without split point distances gets no box and leaves no hole in the columns.
    if (GetClassPointDistances(cls, std::span<float, 64>(keys), 0) == 0) continue;
    char code[8];
    const int n = CopyField(code, ClassAt(cls).code.data(), 6);
    // The id follows the class, the cell the count: classes 1 and 3 get templateId + 1 and + 3 but
    // stand in cells 0 and 1.
    if (!MakeBox(page, grid, made, templateId + cls, std::string(code, static_cast<size_t>(n)), grid.style)) break;
    ++made;
  }
  return made;
}

int CreateDistanceButtons(Hwnd page, int templateId, int perColumn, const float* distances, int count) {
  Grid grid;
  if (!TakeTemplate(page, templateId, perColumn, &grid)) return 0;
  int made = 0;
  for (int i = 0; i < count; ++i) {
    char label[24];
    // %g drops trailing zeros: 2.5 shows as "2.5" and 5.0 as "5".
    snprintf(label, sizeof label, "%g", static_cast<double>(distances[i]));
    // Ids follow the index in distances, so a press leads back to its distance. A failure ends the
    // row, and the boxes made so far are counted.
    if (!MakeBox(page, grid, i, templateId + i, label, grid.style)) break;
    ++made;
  }
  return made;
}

}  // namespace tikora
