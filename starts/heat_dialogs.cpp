#include "starts/heat_dialogs.h"

#include "core/class_table.h"
#include "core/event_data.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "starts/heat_classes.h"

namespace tikora {

using namespace platform;

void FillHeatList(Hwnd dialog, int listId, int cls) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  if (cls < 1 || cls > Event().ClassCount()) return;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, false, false)), i);
}

std::string StageHeatId(std::string_view classCode, int stage, std::string_view letters, char heat) {
  std::string id(classCode);
  MakeHeatClassId(&id, stage, letters, true);
  if (!id.empty()) id.back() = heat;
  return id;
}

void ShowNextBibField(Hwnd dialog, int keepBibsId, int nextBibId, int labelId) {
  const bool keep = IsDlgButtonChecked(dialog, keepBibsId) == BST_CHECKED;
  ShowDlgItem(dialog, nextBibId, !keep);
  ShowDlgItem(dialog, labelId, !keep);
}

void CloseHeatDialog(Hwnd dialog, bool sendChanges) {
  if (sendChanges && EventOutputMask()) SendChangedCompetitorsXml(dialog);
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

int CountClassMembers(int cls) {
  int n = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) n += CompetitorAt(i).classIndex == cls;
  return n;
}

}  // namespace tikora
