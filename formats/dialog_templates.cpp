/*
 * Collects the addresses of five dialog templates; it holds pointers, not copies, so the templates
 * must outlive the returned list.
 */
#include "formats/dialog_templates.h"

#include "formats/fis_cover.h"
#include "formats/fis_points.h"
#include "formats/ski_xml.h"
#include "formats/transfer_dialogs.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> FormatsDialogTemplates() {
  return {&TransferFormatTemplate(), &SearchAndChangeTemplate(), &FisPointsTemplate(), &FisCoverTemplate(),
          &SkiXmlTemplate()};
}

}  // namespace tikora
