/*
 * Turns pictures written as text into the surfaces for the main toolbar's buttons. Each picture is
 * one string of 256 letters, made of sixteen adjacent literals that the compiler joins, and a
 * comma ends the picture. A compile-time check of the lengths comes first, because the drawing
 * code cuts rows out of the string by arithmetic alone. MainToolbarImages then walks the table in
 * order, Draw splits each picture into rows and runs of equal letters, and PixelColour gives the
 * colour of a run. Nothing is kept between calls; the table is constant.
 */
#include "services/toolbar_images.h"

#include <string_view>

#include "platform/window/bars.h"

namespace tikora {

using namespace platform;

namespace {

// Each image is 16 rows of 16 pixels, a letter per pixel ('.' lets the button show).
constexpr std::string_view kImages[] = {
    // 0: Uusi kilpailu
    "................"
    "...kkkkkkkk....."
    "...kwwwwwwkk...."
    "...kwwwwwwkwk..."
    "...kwwwwwwkkkk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kwwwwwwwwwk.."
    "...kkkkkkkkkkk.."
    "................"
    ,
    // 1: Avaa
    "................"
    "................"
    ".kkkk..........."
    "kyyyyk.........."
    "kyyyyykkkkkkk..."
    "kyyyyyyyyyyyk..."
    "kyyyyyyyyyyyk..."
    "kyyykkkkkkkkkkkk"
    "kyykYYYYYYYYYYk."
    "kyykYYYYYYYYYYk."
    "kykYYYYYYYYYYk.."
    "kykYYYYYYYYYYk.."
    "kkYYYYYYYYYYk..."
    "kkYYYYYYYYYYk..."
    "kkkkkkkkkkkk...."
    "................"
    ,
    // 2: Talleta
    "................"
    ".kkkkkkkkkkkkkk."
    ".kbkwwwwwwwwkbk."
    ".kbkwwwwwwwwkbk."
    ".kbkwwwwwwwwkbk."
    ".kbkwwwwwwwwkbk."
    ".kbbkkkkkkkkbbk."
    ".kbbbbbbbbbbbbk."
    ".kbbbbbbbbbbbbk."
    ".kbbkkkkkkkkbbk."
    ".kbbklllkkllkbk."
    ".kbbklllkkllkbk."
    ".kbbklllkkllkbk."
    ".kbbklllllllkbk."
    ".kkkkkkkkkkkkkk."
    "................"
    ,
    // 3: Poista aika
    "................"
    ".rr..........rr."
    ".rrr........rrr."
    "..rrr......rrr.."
    "...rrr....rrr..."
    "....rrr..rrr...."
    ".....rrrrrr....."
    "......rrrr......"
    "......rrrr......"
    ".....rrrrrr....."
    "....rrr..rrr...."
    "...rrr....rrr..."
    "..rrr......rrr.."
    ".rrr........rrr."
    ".rr..........rr."
    "................"
    ,
    // 4: Tuplaa aika
    "................"
    ".kkkkkkkk......."
    ".kwwwwwwk......."
    ".kwkkkkwk......."
    ".kwwwwwwk......."
    ".kwkkkkkkkkkk..."
    ".kwwwkwwwwwwk..."
    ".kwkkkwkkkkwk..."
    ".kwwwkwwwwwwk..."
    ".kkkkkwkkkkwk..."
    ".....kwwwwwwk..."
    ".....kwkkkkwk..."
    ".....kwwwwwwk..."
    ".....kkkkkkkk..."
    "................"
    "................"
    ,
    // 5: Siivoa
    "................"
    "...........YY..."
    "..........YY...."
    ".........YY....."
    "........YY......"
    ".......YY......."
    "......YY........"
    ".....YY........."
    "...kkkkk........"
    "..kyyyyyk......."
    ".kyyyyyyyk......"
    ".kyykyykyyk....."
    "kykykykykyk....."
    "kykykykykk......"
    "kkkkkkkkk......."
    "................"
    ,
    // 6: Tulosta
    "................"
    "....kkkkkkkk...."
    "....kwwwwwwk...."
    "....kwkkkkwk...."
    "....kwwwwwwk...."
    "..kkkkkkkkkkkk.."
    ".kllllllllllllk."
    ".kllllllllllGlk."
    ".kllllllllllllk."
    ".kggggggggggggk."
    ".kgkkkkkkkkkkgk."
    ".kkkwwwwwwwwkkk."
    "...kwkkkkkkwk..."
    "...kwwwwwwwwk..."
    "...kkkkkkkkkk..."
    "................"
    ,
    // 7: Tietoja
    "................"
    ".....bbbbbb....."
    "...bbbbbbbbbb..."
    "..bbbwwwwwwbbb.."
    "..bbwwbbbbwwbb.."
    ".bbbbbbbbbwwbbb."
    ".bbbbbbbbwwbbbb."
    ".bbbbbbbwwbbbbb."
    ".bbbbbbwwbbbbbb."
    ".bbbbbbwwbbbbbb."
    "..bbbbbbbbbbbb.."
    "..bbbbbwwbbbbb.."
    "...bbbbwwbbbb..."
    ".....bbbbbb....."
    "................"
    "................"
    ,
    // 8: Arvonta
    "................"
    "................"
    "..kkkkkkkkkkkk.."
    "..kwwwwwwwwwwk.."
    "..kwkkwwwwwwwk.."
    "..kwkkwwwwwwwk.."
    "..kwwwwwwwwwwk.."
    "..kwwwwkkwwwwk.."
    "..kwwwwkkwwwwk.."
    "..kwwwwwwwwwwk.."
    "..kwwwwwwwkkwk.."
    "..kwwwwwwwkkwk.."
    "..kwwwwwwwwwwk.."
    "..kkkkkkkkkkkk.."
    "................"
    "................"
    ,
    // 9: Pelitikku
    "................"
    ".......rr......."
    "......rrrr......"
    "......rrrr......"
    ".......rr......."
    ".......kk......."
    ".......kk......."
    ".......kk......."
    ".......kk......."
    "..kkkkkkkkkkkk.."
    ".kggggggggggrgk."
    ".kggggggggggggk."
    ".kddddddddddddk."
    "..kkkkkkkkkkkk.."
    "................"
    "................"
    ,
    // 10: Ilmoittautumiset
    "................"
    "....kkkk........"
    "...kooook......."
    "...kooook......."
    "...kooook......."
    "....kkkk........"
    "..kkbbbbkk......"
    ".kbbbbbbbbk..GG."
    ".kbbbbbbbbk..GG."
    ".kbbbbbbbbkGGGGG"
    ".kbbbbbbbbkGGGGG"
    ".kbbbbbbbbk..GG."
    ".kbbbbbbbbk..GG."
    ".kkkkkkkkkk....."
    "................"
    "................"
    ,
    // 11: Leikepoyta
    "................"
    ".....kkkkkk....."
    "..YYYkllllkYYY.."
    "..YYkkkkkkkkYY.."
    "..YYwwwwwwwwYY.."
    "..YYwkkkkkwwYY.."
    "..YYwwwwwwwwYY.."
    "..YYwkkkkkkwYY.."
    "..YYwwwwwwwwYY.."
    "..YYwkkkkwwwYY.."
    "..YYwwwwwwwwYY.."
    "..YYwkkkkkkwYY.."
    "..YYwwwwwwwwYY.."
    "..YYYYYYYYYYYY.."
    "................"
    "................"
    ,
    // 12: Maaliseuranta
    "................"
    "................"
    "................"
    ".....kkkkkk....."
    "...kkwwwwwwkk..."
    "..kwwwwbbwwwwk.."
    ".kwwwwbbbbwwwwk."
    "kwwwwbbkkbbwwwwk"
    ".kwwwwbbbbwwwwk."
    "..kwwwwbbwwwwk.."
    "...kkwwwwwwkk..."
    ".....kkkkkk....."
    "................"
    "................"
    "................"
    "................"
    ,
    // 13: Aikaraportti
    "................"
    ".kkkkkkkkkk....."
    ".kwwwwwwwwk....."
    ".kwkkkwkkwk....."
    ".kwwwwwwwwk....."
    ".kwkkwkkkwk....."
    ".kwwwwwwkkkkk..."
    ".kwkkkwkwwwwwk.."
    ".kwwwwkwwwkwwwk."
    ".kwkkwkwwwkwwwk."
    ".kwwwwkwwwkkkwk."
    ".kkkkkkwwwwwwwk."
    ".......kwwwwwk.."
    "........kkkkk..."
    "................"
    "................"
    ,
    // 14: Lahtoaika
    "................"
    "..kGGGGGG......."
    "..kGGGGGGGGG...."
    "..kGGGGGGGGGG..."
    "..kGGGGGGGGG...."
    "..kGGGGGG......."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    ".kkk............"
    "................"
    "................"
    ,
    // 15: Valiaika
    ".......kk......."
    "......kkkk......"
    ".....kkkkkk....."
    "...kkwwwwwwkk..."
    "..kwwwwwwwwwwk.."
    "..kwwwwwrwwwwk.."
    ".kwwwwwwrwwwwwk."
    ".kwwwwwwrwwwwwk."
    ".kwwwwwwkwwwwwk."
    ".kwwwwwwwwwwwwk."
    "..kwwwwwwwwwwk.."
    "..kwwwwwwwwwwk.."
    "...kkwwwwwwkk..."
    ".....kkkkkk....."
    "................"
    "................"
    ,
    // 16: Maaliaika
    "................"
    "..kkkwwwkkkwww.."
    "..kkkwwwkkkwww.."
    "..kwwwkkkwwwkk.."
    "..kwwwkkkwwwkk.."
    "..kkkwwwkkkwww.."
    "..kkkwwwkkkwww.."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    "..k............."
    ".kkk............"
    "................"
    "................"
    ,
    // 17: Aika nyt
    "................"
    ".....kkkkkk....."
    "...kkwwwwwwkk..."
    "..kwwwwkwwwwwk.."
    "..kwwwwkwwwwwk.."
    ".kwwwwwkwwwwwwk."
    ".kwwwwwkwwwwwwk."
    ".kwwwwwkkkkkwwk."
    ".kwwwwwwwwwwwwk."
    ".kwwwwwwwwwwwwk."
    "..kwwwwwwwwwwk.."
    "..kwwwwwwwwwwk.."
    "...kkwwwwwwkk..."
    ".....kkkkkk....."
    "................"
    "................"
    ,
};

// Being constexpr lets the static_assert below run it during the build. The size of a string_view
// made from a literal leaves out the closing zero byte, so a whole picture counts exactly 16 * 16
// = 256.
constexpr bool EveryImageIsWhole() {
  // Walks the table itself, so a picture added to it is checked with no separate count to keep up.
  for (std::string_view pixels : kImages)
    if (pixels.size() != kToolbarImageSize * kToolbarImageSize) return false;
  return true;
}
// Draw relies on this length. A row one letter short gives 255, and a forgotten comma joins two
// pictures into one string of 512; both stop the build. Only the total is compared: a row of 17
// letters beside one of 15 still adds up, and the rows between the two slips would be drawn
// shifted, so keep the literals aligned by eye.
static_assert(EveryImageIsWhole(), "an image of 16 rows of 16 pixels");

// The palette of the pictures. Case matters: 'g' is a grey and 'G' a green, 'y' a light yellow and
// 'Y' a darker one. Changing an entry recolours every picture that uses the letter.
Colour PixelColour(char c) {
  switch (c) {
    case 'k': return Rgb(0, 0, 0);
    case 'w': return Rgb(255, 255, 255);
    case 'l': return Rgb(192, 192, 192);
    case 'g': return Rgb(128, 128, 128);
    case 'd': return Rgb(64, 64, 64);
    case 'r': return Rgb(210, 30, 30);
    case 'G': return Rgb(20, 150, 40);
    case 'b': return Rgb(30, 70, 190);
    case 'y': return Rgb(250, 210, 70);
    case 'Y': return Rgb(200, 150, 30);
    case 'o': return Rgb(240, 180, 130);
    // A letter without an entry still compiles, since the build checks lengths only; it is drawn
    // in magenta, which no entry above uses, so a mistyped letter shows up on the button. The '.'
    // never gets here, because Draw skips it.
    default: return Rgb(255, 0, 255);
  }
}

// Paints one picture from the top row down, each row from left to right. The text must hold the
// full 256 letters, as the static_assert ensures for the table; a shorter one would leave a row
// with fewer letters than the loops index.
Surface Draw(std::string_view pixels) {
  Surface s;
  for (int y = 0; y < kToolbarImageSize; ++y) {
    // Row y begins at letter y * 16: row 2 at 32, the last row, 15, at 240.
    const std::string_view row = pixels.substr(static_cast<size_t>(y * kToolbarImageSize), kToolbarImageSize);
    // A run of one colour is one rectangle.
    for (int x = 0; x < kToolbarImageSize;) {
      // The first letter of the run decides the colour for all of it.
      const char c = row[static_cast<size_t>(x)];
      // The end is one past the run's last letter. It starts at x + 1, so a run has at least one
      // pixel, and the limit is tested before the letter is read, so a run reaching the right edge
      // stops at 16 without reading beyond the row.
      int end = x + 1;
      while (end < kToolbarImageSize && row[static_cast<size_t>(end)] == c) ++end;
      // Right and bottom edges are one past the last pixel, so neighbouring runs meet without
      // overlapping. Row 1 of picture 3, ".rr..........rr.", makes two fills: Rect{1, 1, 3, 2} and
      // Rect{13, 1, 15, 2}. Runs of '.' paint nothing, which leaves those pixels as the surface
      // had them.
      if (c != '.') s.FillRect(Rect{x, y, end, y + 1}, PixelColour(c));
      // The loop header has no step of its own; this moves on to the next run, and as the end is
      // always beyond x the loop finishes.
      x = end;
    }
  }
  return s;
}

}  // namespace

// Draws the whole set anew at each call and hands it to the caller, so keep the result rather than
// asking again for each button.
std::vector<Surface> MainToolbarImages() {
  std::vector<Surface> images;
  // A surface's index is its picture's place in the table, the number in the comment above it.
  // Inserting or reordering pictures shifts the indexes after them, while adding at the end leaves
  // the existing ones alone.
  for (std::string_view pixels : kImages) images.push_back(Draw(pixels));
  return images;
}

}  // namespace tikora
