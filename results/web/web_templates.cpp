#include "results/web/web_templates.h"

#include "results/web/club_groups.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> WebDialogTemplates() { return {ClubGroupTemplate()}; }

}  // namespace tikora
