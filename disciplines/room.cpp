/*
 * Connects the moose and ranking code to the shared hooks in a single call, which registers the
 * dialog templates, then sets three list hooks and one link.
 */
#include "disciplines/room.h"

#include "disciplines/dialog_templates.h"
#include "disciplines/moose_html.h"
#include "disciplines/moose_lists.h"
#include "disciplines/ranking_points.h"
#include "disciplines/ranking_web_pages.h"
#include "platform/window/dialog.h"
#include "registration/competitor_sheet.h"
#include "results/list_hooks.h"

namespace tikora {

void InstallDisciplinesRoom() {
  platform::RegisterDialogTemplates(DisciplinesDialogTemplates);

  // Held by reference: assignments to a copy would leave the installed hooks unchanged.
  ListHooksData& lists = InstalledListHooks();
  lists.writeMooseClassRows = WriteMooseClassRows;
  lists.writeTemplateHtml = WriteMooseHtml;
  lists.writeClubGroupRankingHtml = WriteClubGroupRankingHtml;
  InstalledLinks().rankingSection = RankingSection;
}

}  // namespace tikora
