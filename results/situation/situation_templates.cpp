/*
 * Describes the situation windows and their context menu as data. Each template is built at the
 * first call in a function-local static, and the returned reference stays valid from then on. The
 * control ids are the link to the window procedures, which look controls up and answer commands by
 * them. Texts hold single-byte characters such as \xe4; a hex escape swallows any hex digit after
 * it, so a following letter from a to f needs a split string.
 */
#include "results/situation/situation_templates.h"

#include "results/situation/competitor_list_view.h"
#include "services/class_selection.h"

namespace tikora {

using namespace platform;

// The access keys marked with & all differ here: Seuraava uses r because s belongs to Seuranta. A
// new button needs a free letter, or one keystroke would match two controls.
const DialogTemplate& SituationTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"SARJATILANNE", "Sarjan tilanne", 0, 0, 480, 300, {}};
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_OVERLAPPEDWINDOW;
    d.controls = {
        ComboBox(kSituationCombo, 2, 2, 80, 14),
        Button(kSituationPrevious, "&Edellinen ", 90, 2, 50, 14),
        Button(kSituationNext, "Seu&raava", 144, 2, 50, 14),
        Hidden(CheckBox(kSituationDifferences, "N\xe4yt\xe4 v\xe4liajat erotuksena", 200, 4, 110, 10)),
        Button(kSituationNameSwap, "&Nimik\xe4\xe4nt\xf6", 2, 282, 48, 14),
        Button(kSituationTrim, "&Trimmaa", 52, 282, 40, 14),
        Button(kSituationSlip, "&Liuska", 94, 282, 40, 14),
        Button(kSituationRenew, "&Uudista", 136, 282, 40, 14),
        Button(kSituationEdit, "&Korjaa", 178, 282, 40, 14),
        Button(kSituationDelete, "&Poista", 220, 282, 40, 14),
        Button(kSituationTeamResult, "&J.tulos", 262, 282, 40, 14),
        Button(kSituationFollow, "&Seuranta", 304, 282, 44, 14),
        DefaultButton(kSituationDone, "&Valmis", 350, 282, 40, 14),
    };
    return d;
  }();
  return t;
}

// The space between the combo row and the buttons at y 170 is for the class check boxes, which the
// dialog procedure creates at run time. Their ids are kClassBoxBase plus the class number, so
// class 5 has kClassBoxBase + 5, and the hidden box holds the base id itself.
const DialogTemplate& SplitPrintsTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"VALIAIKATULOSTEET", "V\xe4liaikatulosteiden tekeminen", 0, 0, 400, 250, {}};
    d.controls = {
        Label(-1, "Alkupiste, 0.0 = l\xe4ht\xf6", 7, 6, 90, 10),
        ComboBox(kSplitPrintFrom, 100, 4, 70, 14),
        Label(-1, "Loppupiste, M = maali", 190, 6, 90, 10),
        ComboBox(kSplitPrintTo, 284, 4, 70, 14),
        Hidden(CheckBox(kClassBoxBase, "XXXXXX", 7, 24, 44, 10)),
        Button(kSplitPrintAll, "&Kaikki", 7, 170, 60, 14),
        Button(kSplitPrintNone, "&Poista merkkaus", 72, 170, 70, 14),
        Button(kSplitPrintComplete, "&Valmiit", 147, 170, 60, 14),
        Button(kSplitPrintFileButton, "&Tiedoston nimi", 7, 190, 70, 14),
        EditBox(kSplitPrintFileName, 82, 190, 310, 14),
        Button(kSplitPrintNormal, "&Normaalituloste", 7, 210, 80, 14),
        Button(kSplitPrintHtml, "&HTML-tuloste", 92, 210, 80, 14),
        DefaultButton(kSplitPrintBack, "&Paluu", 312, 210, 80, 14),
        EditBox(kSplitPrintStatus, 7, 230, 385, 14, ES_READONLY),
    };
    return d;
  }();
  return t;
}

const DialogTemplate& LegStandingsTemplate() {
  static const DialogTemplate t = [] {
    DialogTemplate d{"OSUUDET", "Osuustilanteet", 0, 0, 480, 300, {}};
    // WS_HSCROLL gives the dialog its own scroll bar, which selects the leg; there is no separate
    // control for it.
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_HSCROLL;
    // The list is a placeholder that is destroyed when the window opens. Its rectangle decides the
    // size of the real list, so a change of layout belongs here.
    d.controls = {
        Hidden(CheckBox(kClassBoxBase, "XXXXXX", 2, 4, 44, 10)),
        ListView(kLegPlaceholder, 2, 60, 476, 200),
        Label(-1, "Osuus", 2, 266, 24, 10),
        EditBox(kLegField, 28, 264, 24, 14, ES_READONLY),
        Button(kLegRefresh, "P\xe4ivit\xe4", 56, 264, 44, 14),
        Button(kLegPrint, "&Tulosliuska", 104, 264, 54, 14),
        Button(kLegWeb, "&WEB-sivu", 162, 264, 50, 14),
        Button(kLegBrowse, "Selaa", 216, 264, 40, 14),
        EditBox(kLegFileName, 2, 282, 390, 14),
        DefaultButton(kLegDone, "&Valmis", 400, 282, 60, 14),
    };
    return d;
  }();
  return t;
}

// The edit, name swap and delete entries carry the same ids as the buttons in SituationTemplate,
// so one command handler can serve both.
const MenuTemplate& CompetitorChangeMenu() {
  static const MenuTemplate m{
      "KilpaMuutokset",
      {MenuPopup("&Muutokset",
                 {
                     MenuCommand("&Kilpailijan tiedot", kSituationEdit),
                     MenuCommand("Etu/sukunimi k\xe4\xe4nt\xf6", kSituationNameSwap),
                     MenuCommand("&Poista kisasta", kSituationDelete),
                     MenuCommand("&Lisenssi pois", kMenuLicenceOff),
                     MenuSeparator(),
                     MenuCommand("&Sarake lis\xe4\xe4", kMenuColumnAdd),
                     MenuCommand("&T\xe4m\xe4 sarake pois", kMenuColumnRemove),
                     MenuCommand("Siirr\xe4 saraketta &Vasemmalle", kMenuColumnLeft),
                     MenuCommand("Siirr\xe4 &Oikealle ", kMenuColumnRight),
                     MenuSeparator(),
                     MenuCommand("&N\xe4yt\xf6n asetukset talteen", kMenuColumnsSave),
                 })}};
  return m;
}

// Pointers to the static templates, valid after the vector itself is gone.
std::vector<const DialogTemplate*> SituationDialogTemplates() {
  return {&SituationTemplate(), &SplitPrintsTemplate(), &LegStandingsTemplate(), &ColumnSelectTemplate()};
}

}  // namespace tikora
