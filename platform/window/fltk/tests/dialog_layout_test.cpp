// Every dialog template of the program laid out as the screen backend lays it out, with
// its real fonts: no text wider than the control that shows it (a label, a button, a
// check box, a group box's caption, the dialog's own caption), no two controls over each
// other except a group box and what it frames. Every finding is listed in one message.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "devices/dialog_templates.h"
#include "disciplines/dialog_templates.h"
#include "formats/dialog_templates.h"
#include "mainwindow/dialog_templates.h"
#include "network/dialog_templates.h"
#include "platform/print_surface.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "registration/dialog_templates.h"
#include "results/dialog_templates.h"
#include "starts/dialog_templates.h"

namespace tikora::platform {
namespace {

using fltkui::kDialogFontSize;

struct Room {
  const char* name;
  std::function<std::vector<const DialogTemplate*>()> templates;
};

std::vector<Room> Rooms() {
  return {
      {"platform", [] { return std::vector<const DialogTemplate*>{&PrinterChoiceTemplate()}; }},
      {"devices", tikora::DevicesDialogTemplates},
      {"disciplines", tikora::DisciplinesDialogTemplates},
      {"formats", tikora::FormatsDialogTemplates},
      {"mainwindow", tikora::MainWindowDialogTemplates},
      {"services", tikora::ServicesDialogTemplates},
      {"network", tikora::NetworkDialogTemplates},
      {"registration", tikora::RegistrationDialogTemplates},
      {"results", tikora::ResultsDialogTemplates},
      {"starts", tikora::StartsDialogTemplates},
  };
}

// A control's box on the screen, in pixels, as the mirror places it.
struct Box {
  int x, y, w, h;
};

Box Place(const ControlTemplate& c) {
  Rect r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
  auto sx = [](int v) { return static_cast<int>(std::lround(v * fltkui::DialogScaleX())); };
  auto sy = [](int v) { return static_cast<int>(std::lround(v * fltkui::DialogScaleY())); };
  return Box{sx(r.left), sy(r.top), sx(r.Width()), sy(r.Height())};
}

// The text as drawn: '&' marks the underlined letter and is not drawn; "&&" is one '&'.
std::string Drawn(const std::string& cp1252) {
  std::string out;
  for (size_t i = 0; i < cp1252.size(); ++i) {
    if (cp1252[i] == '&' && i + 1 < cp1252.size()) {
      ++i;
    }
    out += cp1252[i];
  }
  return fltkui::Utf8(out);
}

int TextWidth(const std::string& utf8) { return static_cast<int>(std::ceil(fl_width(utf8.c_str()))); }

// Lines the text takes when broken at blanks to `width`; a word wider than the width
// alone counts as too wide (-1).
int WrappedLines(const std::string& utf8, int width) {
  int lines = 0;
  std::istringstream paragraphs(utf8);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    std::istringstream words(paragraph);
    std::string line, word;
    ++lines;
    while (words >> word) {
      if (TextWidth(word) > width) return -1;
      std::string longer = line.empty() ? word : line + " " + word;
      if (TextWidth(longer) > width) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
    }
  }
  return std::max(lines, 1);
}

// What is wrong with one control's text, empty when it fits.
std::string TextFault(const ControlTemplate& c) {
  if (c.text.empty() || !(c.style & WS_VISIBLE)) return {};
  const Box b = Place(c);
  const std::string text = Drawn(c.text);
  fl_font(FL_HELVETICA, kDialogFontSize);
  const int width = TextWidth(text);
  const int lineHeight = fl_height();
  std::ostringstream why;
  switch (c.kind) {
    case WindowKind::Static: {
      if (c.style & SS_NOTIFY && c.text.empty()) return {};
      // FLTK keeps 3 pixels clear on each side of a label; a tall label wraps.
      const int room = b.w - 6;
      const int lines = WrappedLines(text, room);
      const int fits = std::max(1, (b.h + 2) / lineHeight);
      if (lines < 0 || lines > fits)
        why << "label \"" << text << "\" needs " << width << " px on one line, has " << room << " x " << fits
            << " line(s)";
      break;
    }
    case WindowKind::PushButton:
    case WindowKind::DefPushButton:
      if (width + 8 > b.w) why << "button \"" << text << "\" needs " << width + 8 << " px, has " << b.w;
      break;
    case WindowKind::CheckBox:
    case WindowKind::AutoCheckBox:
    case WindowKind::RadioButton:
    case WindowKind::AutoRadioButton: {
      const int mark = std::min(13, b.h) + 4;
      const int room = b.w - mark;
      const bool twoLines = b.h >= 2 * lineHeight;
      const int lines = twoLines ? WrappedLines(text, room) : (width <= room ? 1 : -1);
      if (lines < 0 || lines > std::max(1, b.h / lineHeight))
        why << "check or radio \"" << text << "\" needs " << width + mark << " px, has " << b.w;
      break;
    }
    case WindowKind::GroupBox:
      if (width + 14 > b.w) why << "group caption \"" << text << "\" needs " << width + 14 << " px, has " << b.w;
      break;
    default:
      break;
  }
  return why.str();
}

std::vector<std::string> Findings(const DialogTemplate& t) {
  std::vector<std::string> found;
  auto name = [](const ControlTemplate& c) {
    return std::to_string(c.id) + (c.text.empty() ? std::string() : " \"" + Drawn(c.text) + "\"");
  };
  for (const ControlTemplate& c : t.controls) {
    std::string fault = TextFault(c);
    if (!fault.empty()) found.push_back("control " + std::to_string(c.id) + ": " + fault);
  }
  for (const ControlOverlap& o : FindOverlappingControls(t)) {
    found.push_back("controls " + name(t.controls[o.firstIndex]) + " and " + name(t.controls[o.secondIndex]) +
                    " overlap");
  }
  // The caption on the title bar, beside the close button.
  if (!t.caption.empty()) {
    fl_font(FL_HELVETICA_BOLD, kDialogFontSize);
    const int width = TextWidth(Drawn(t.caption)) + 40;
    const int window = static_cast<int>(std::lround(DialogUnitsToPixels(0, 0, t.cx, t.cy).Width() * fltkui::DialogScaleX()));
    if (t.cx > 0 && width > window)
      found.push_back("caption \"" + Drawn(t.caption) + "\" needs " + std::to_string(width) + " px, the dialog is " +
                      std::to_string(window));
  }
  return found;
}

// Every room's templates, measured with the screen's own fonts: a text cut or two
// controls on top of each other fail, each finding listed.
TEST(DialogLayoutTest, TextsFitTheirControlsAndControlsDoNotOverlap) {
  if (!screen::XServer::Get().Ready()) GTEST_SKIP() << screen::XServer::Get().Why();
  std::string error;
  ASSERT_TRUE(OpenFltkDisplay(&error)) << error;
  std::ostringstream own, others;
  int ownCount = 0, otherCount = 0, templates = 0;
  for (const Room& room : Rooms()) {
    for (const DialogTemplate* t : room.templates()) {
      ++templates;
      for (const std::string& f : Findings(*t)) {
        std::ostringstream& out = std::string(room.name) == "platform" ? own : others;
        (std::string(room.name) == "platform" ? ownCount : otherCount)++;
        out << "  " << room.name << " " << t->name << ": " << f << "\n";
      }
    }
  }
  EXPECT_GT(templates, 1);
  EXPECT_EQ(ownCount, 0) << "platform's own dialogs:\n" << own.str();
  EXPECT_EQ(otherCount, 0) << otherCount << " layout findings in " << templates << " templates:\n"
                           << others.str();
}

// The check finds what it should: a cut label, a cut button, overlapping fields.
TEST(DialogLayoutTest, TheCheckFindsCutTextsAndOverlaps) {
  if (!screen::XServer::Get().Ready()) GTEST_SKIP() << screen::XServer::Get().Why();
  std::string error;
  ASSERT_TRUE(OpenFltkDisplay(&error)) << error;
  DialogTemplate bad{"BAD", "Aseta j\xe4rjestysnumero kaikille", 0, 0, 100, 60,
                     {Label(1, "Aseta j\xe4rjestysnumero", 5, 5, 20, 9), Button(2, "&Peruuta", 5, 20, 20, 14),
                      EditBox(3, 30, 20, 40, 12), EditBox(4, 60, 25, 30, 12),
                      GroupBox(5, "Oma ajanottotarkkuus", 0, 40, 100, 20)}};
  std::vector<std::string> found = Findings(bad);
  std::string all;
  for (auto& f : found) all += f + "\n";
  EXPECT_NE(all.find("control 1:"), std::string::npos) << all;
  EXPECT_NE(all.find("control 2:"), std::string::npos) << all;
  EXPECT_NE(all.find("controls 3 and 4 overlap"), std::string::npos) << all;
  EXPECT_NE(all.find("caption"), std::string::npos) << all;
  EXPECT_EQ(all.find("control 5:"), std::string::npos) << all;
  DialogTemplate good{"GOOD", "Hyv\xe4", 0, 0, 200, 60,
                      {Label(1, "&Nimi:", 5, 5, 60, 9), Button(2, "OK", 5, 20, 50, 14),
                       CheckBox(3, "Hyv\xe4ksytty", 60, 20, 80, 10)}};
  EXPECT_TRUE(Findings(good).empty()) << Findings(good).front();
}

}  // namespace
}  // namespace tikora::platform
