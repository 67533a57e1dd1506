#include "results/web/web_templates.h"

#include "results/web/club_groups.h"
#include "results/web/online_settings.h"
#include "results/web/row_layout_dialog.h"
#include "results/web/template_archives.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> WebDialogTemplates() {
  return {ClubGroupTemplate(), HtmlRowParamsTemplate(), TemplateArchiveTemplate(), OnlineSettingsTemplate()};
}

}  // namespace tikora
