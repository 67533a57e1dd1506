// The template HTML result page: the rows of an HTML row layout ("Hirvenhiihto" for the
// moose-skiing classes, "OmaHTML" for any), ranked rows first and then the groups
// without a placing, with the correct distances of the controls used under a
// moose-skiing page.
#pragma once

#include <cstdint>
#include <string_view>

#include "results/correct_estimates_text.h"
#include "results/list_settings.h"

namespace tikora {

struct HtmlRowLayout;

// Asks the file and writes the classes (ended by an entry below 1) in the layout of
// `section` and the list kind. Returns the competitor rows written; 0 when cancelled,
// without classes or fields, or when the file could not be written.
int WriteMooseHtml(const int16_t* classes, std::string_view section, int kind);

// Rows without a placing of the competitors of `order` that carry the group's flag:
// 'U' outside the competition, 'C' suspended, 'H' disqualified, 'K' not finished,
// 'P' not started, 'V' lapped, 'R' ranked last. Each with its comments row. Returns the
// rows written.
int WriteMooseHtmlRow(int output, const uint16_t* order, int count, const HtmlRowLayout& layout, int cls,
                      char group);

}  // namespace tikora
