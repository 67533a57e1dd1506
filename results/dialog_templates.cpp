#include "results/dialog_templates.h"

#include "results/comments.h"

namespace tikora {

namespace {

using namespace platform;

const DialogTemplate& CommentsTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"OUNASVAARA", "Lis\xc3\xa4tiedot/kommentit", 0, 0, 330, 250, {}};
    d.controls = {
        Label(-1, "Valitse ensin sarja, sitten my\xc3\xb6s mahdollinen kilpailija. Kommentit n\xc3\xa4kyv\xc3\xa4t "
                  "alaosassa, jossa voit niit\xc3\xa4 korjata. Hyv\xc3\xa4ksy lopuksi. \nJos  kilpailijaa ei ole "
                  "valittuna, kommentti koskee t\xc3\xa4t\xc3\xa4 sarjaa. Ylin sarja on kilpailua koskeva yhteinen "
                  "kommentti.",
              7, 4, 316, 34),
        ComboBox(kCommentClassCombo, 7, 42, 160, 14),
        ListBox(kCommentCompetitorList, 7, 60, 316, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        EditBox(kCommentText, 7, 146, 316, 76, ES_MULTILINE | WS_VSCROLL),
        Button(kCommentAccept, "&Hyv\xc3\xa4ksy", 7, 228, 90, 16),
        DefaultButton(kCommentDone, "&Valmis", 233, 228, 90, 16),
    };
    return d;
  }();
  return t;
}

}  // namespace

std::vector<const platform::DialogTemplate*> ResultsDialogTemplates() { return {&CommentsTemplate()}; }

}  // namespace tikora
