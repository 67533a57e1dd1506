/*
 * Holds the template of the comments dialog and gathers it with the templates of the list, web,
 * settings and situation dialogs into one list. The list holds pointers, not copies.
 */
#include "results/dialog_templates.h"

#include "results/comments.h"
#include "results/list_dialogs.h"
#include "results/settings/dialog_templates.h"
#include "results/situation/situation_templates.h"
#include "results/web/web_templates.h"

namespace tikora {

namespace {

using namespace platform;

const DialogTemplate& CommentsTemplate() {
  // Built on the first call and kept for the life of the program, so the pointer handed out below
  // stays valid.
  static const DialogTemplate t = [] {
    // Accented letters are written as hex escapes. A digit or a letter from a to f straight after
    // one would be read as part of the escape, so the literal has to be split there.
    DialogTemplate d{"OUNASVAARA", "Lis\xe4tiedot/kommentit", 0, 0, 330, 250, {}};
    d.controls = {
        Label(-1, "Valitse ensin sarja, sitten my\xf6s mahdollinen kilpailija. Kommentit n\xe4kyv\xe4t "
                  "alaosassa, jossa voit niit\xe4 korjata. Hyv\xe4ksy lopuksi. \nJos  kilpailijaa ei ole "
                  "valittuna, kommentti koskee t\xe4t\xe4 sarjaa. Ylin sarja on kilpailua koskeva yhteinen "
                  "kommentti.",
              7, 4, 316, 34),
        ComboBox(kCommentClassCombo, 7, 42, 160, 14),
        ListBox(kCommentCompetitorList, 7, 60, 316, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        EditBox(kCommentText, 7, 146, 316, 76, ES_MULTILINE | WS_VSCROLL),
        Button(kCommentAccept, "&Hyv\xe4ksy", 7, 228, 90, 16),
        DefaultButton(kCommentDone, "&Valmis", 233, 228, 90, 16),
    };
    return d;
  }();
  return t;
}

}  // namespace

std::vector<const platform::DialogTemplate*> ResultsDialogTemplates() {
  std::vector<const platform::DialogTemplate*> all{&CommentsTemplate()};
  for (const platform::DialogTemplate* t : ListDialogTemplates()) all.push_back(t);
  for (const platform::DialogTemplate* t : WebDialogTemplates()) all.push_back(t);
  for (const platform::DialogTemplate* t : ResultsSettingsDialogTemplates()) all.push_back(t);
  for (const platform::DialogTemplate* t : SituationDialogTemplates()) all.push_back(t);
  return all;
}

}  // namespace tikora
