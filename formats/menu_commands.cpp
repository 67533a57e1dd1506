/*
 * Dispatches a menu command number from the main window to the routine that serves it, passing the
 * window along as owner. Results of those routines are dropped: a listed command answers 0 whether
 * it succeeded, failed or was cancelled. Nothing is kept between calls.
 */
#include "formats/menu_commands.h"

#include "formats/csv_import.h"
#include "formats/fis_list.h"
#include "formats/fis_cover.h"
#include "formats/fis_points.h"
#include "formats/partner_files.h"
#include "formats/race_xml.h"
#include "formats/ski_xml.h"
#include "formats/template_xml_import.h"
#include "formats/transfer_dialogs.h"
#include "services/class_selection.h"

namespace tikora {

platform::LResult FormatsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  switch (commandId) {
    case kCmdFisList: OpenFisListDialog(window); return 0;
    case 1081: {
      // The main window has chosen the file and loaded the column table.
      const auto* request = reinterpret_cast<const CsvImportRequest*>(lParam);
      // Without a request there is no path to read; the command still counts as served.
      if (!request) return 0;
      // A negative classColumn means the rows name no class, so the currently selected class is
      // passed for them; otherwise 0 is passed.
      ImportCsvFile(window, request->path, request->classColumn,
                    request->classColumn < 0 ? ClassSelection().currentClass : 0);
      return 0;
    }
    case 1143: ShowExcelParamsDialog(window); return 0;
    case 40053: CmdWriteRaceXml(window); return 0;
    case 40070: CmdWriteEntriesXml(window); return 0;
    case 40118: ShowFisPoints(window); return 0;
    case 40120: ShowFisCover(window); return 0;
    case 40221: ShowSkiXml(window); return 0;
    case 40223: WriteWebscorerStartList(window); return 0;
    case 40224: ImportHegoIdentifiersCmd(window); return 0;
    case 40255: ExportHegoData(window); return 0;
    case 40264: ImportXmlWithTemplate(window); return 0;
    case 40268: ShowManipulatorDialog(window); return 0;
    // Lets the caller tell an unlisted number from a command that ran.
    default: return platform::kCommandNotServed;
  }
}

}  // namespace tikora
