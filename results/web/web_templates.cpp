/*
 * Gathers the club group and template archive dialog templates into one list of pointers.
 */
#include "results/web/web_templates.h"

#include "results/web/club_groups.h"
#include "results/web/template_archives.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> WebDialogTemplates() {
  return {ClubGroupTemplate(), TemplateArchiveTemplate()};
}

}  // namespace tikora
