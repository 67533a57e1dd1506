/*
 * Runs the font chooser and builds font descriptions as plain values. The fixed-pitch builder is
 * the base: the Swiss one takes its result and changes pitch and family. The custom colours are
 * one static array, so its callers share their edits.
 */
#include "services/fonts.h"

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

namespace {
constexpr const char* kDefaultFace = "Courier New";
}  // namespace

bool ChooseFontFor(Hwnd owner, const Font* initial, int* height, std::string* face, Font* chosen) {
  FontRequest request;
  request.owner = owner;
  if (initial) {
    request.font = *initial;
  } else {
    request.font.face = face && !face->empty() ? *face : kDefaultFace;
    // A null or non-positive height gives 16.
    request.font.height = height && *height > 0 ? *height : 16;
  }
  // When the chooser returns false the caller's face, height and chosen font stay untouched.
  if (!ChooseFont(request)) return false;
  if (face) *face = request.font.face;
  if (height) *height = request.font.height;
  *chosen = request.font;
  return true;
}

Font CreateFixedFont(int height, int width, const std::string& face) {
  Font font;
  font.height = height;
  font.width = width;
  font.weight = 400;
  font.pitch = FontPitch::Fixed;
  font.face = face;
  return font;
}

Font CreateSwissFont(int height, int width, const std::string& face) {
  Font font = CreateFixedFont(height, width, face);
  font.pitch = FontPitch::Variable;
  font.family = FontFamily::Swiss;
  return font;
}

std::array<Colour, 16>& CustomColours() {
  static std::array<Colour, 16> colours{};
  return colours;
}

}  // namespace tikora
