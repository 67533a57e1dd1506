/*
 * Turns auxiliary-class memberships into flat XML records and applies such records to the tables.
 * Adding and removing share one formatter and one parser; only the root tag and the final
 * membership call differ. Records name competitors by class code and bib, and the parser looks up
 * the local indexes again for each record.
 */
#include "core/aux_class_xml.h"

#include <array>
#include <cstdlib>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/flat_xml.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/aux_class_members.h"

namespace tikora {

namespace {

// A field's place here is its place in the parser's values. Entry 0 is the root and is not
// collected.
constexpr std::array<std::string_view, 4> kTags = {"extraclasses", "extclass", "class", "Competitor"};

std::string Code(int cls) {
  const ClassRecord& k = ClassAt(cls);
  char text[8];
  const int n = CopyField(text, k.code.data(), static_cast<int>(k.code.size()));
  return std::string(text, static_cast<size_t>(n));
}

std::string FormatMembership(int auxClass, int competitor, std::string_view root) {
  if (auxClass < 1 || auxClass > Event().ClassCount() || competitor < 0 ||
      competitor >= Event().CompetitorCount())
    return {};
  std::string out = "<" + std::string(root) + "><extclass>";
  AppendXmlEscaped(&out, Code(auxClass));
  out += "</extclass><class>";
  const Competitor& c = CompetitorAt(competitor);
  AppendXmlEscaped(&out, Code(c.classIndex));
  out += "</class><Competitor>" + std::to_string(c.bib) + "</Competitor></" + std::string(root) + ">";
  return out;
}

int ParseMemberships(std::string_view text, bool remove) {
  std::array<std::string, kTags.size()> values;
  int added = 0;
  FlatXmlHandler handler;
  // Fields may come in any order; unknown tags are accepted and ignored.
  handler.field = [&](std::string_view tag, const std::string& value) {
    for (size_t i = 1; i < kTags.size(); ++i)
      if (tag == kTags[i]) values[i] = value;
    return true;
  };
  handler.record = [&](std::string_view) {
    const int aux = FindClassByCode(values[1]);
    const int cls = FindClassByCode(values[2]);
    // FindClassByCode can return 0, the header's record, so a real class has to be at least 1.
    const int competitor = cls >= 1 ? FindCompetitorByClassBib(cls, atoi(values[3].c_str())) : -1;
    if (aux >= 1 && competitor >= 0 &&
        (remove ? RemoveAuxClassMember(aux, competitor) : AddAuxClassMember(aux, competitor)) >= 0) {
      // Counts removals too when remove is set.
      ++added;
    } else {
      AppendLog("Lis\xE4sarja", (values[1] + " " + values[2] + " " + values[3]).c_str());
    }
    // Without this a record lacking a field would take over the value of the one before it.
    values = {};
  };
  const int result = ScanFlatXml(text, handler);
  // An error code replaces the count, but memberships already changed during the scan stay
  // changed.
  return result < 0 ? result : added;
}

}  // namespace

std::string FormatAuxClassMemberXml(int auxClass, int competitor) {
  return FormatMembership(auxClass, competitor, "extraclasses");
}

std::string FormatAuxClassRemovalXml(int auxClass, int competitor) {
  return FormatMembership(auxClass, competitor, "extraclassremoved");
}

int ParseAuxClassMemberXml(std::string_view text) { return ParseMemberships(text, false); }

int ParseAuxClassRemovalXml(std::string_view text) { return ParseMemberships(text, true); }

}  // namespace tikora
