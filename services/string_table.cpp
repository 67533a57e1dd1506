/*
 * Looks up fixed program texts by number with a binary search in a table built at compile time.
 * LoadString copies the text that Find points to, and a number without an entry gives an empty
 * string, so callers have no null to check.
 */
#include "services/string_table.h"

#include <algorithm>
#include <iterator>

namespace tikora {

namespace {

struct Entry {
  int id;
  // Windows-1252 bytes written as hex escapes. A letter from a to f right after an escape must
  // start a new literal, as in id 1282, or it would be read as part of the number.
  const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {1, "Tulos"},
    {2, "Ohjelma tulospalveluun"},
    {900, "Ikkunan koon tai paikan muutos"},
    {1001, "Tietoja ohjelmasta/tekij\xe4st\xe4"},
    {1003, "Aloita joystickin seuranta"},
    {1009, "Tuplaa merkattu kelloaika"},
    {1010, "Poista merkattu kelloaika"},
    {1011, "Poista turhat roinat n\xe4yt\xf6st\xe4"},
    {1018, "Hakee kilpailun tiedot"},
    {1035, "Uusien kilpailijoiden lis\xe4\xe4minen"},
    {1086, "Uuden kilpailutapahtuman aloittaminen"},
    {1093, "Kilpailun arvonta sarjoittain"},
    {1099, "Ilmoittautumisten k\xe4sittely"},
    {1101, "Sarjatietojen muutokset, arvonta"},
    {1102, "Hirvenhiihdon toimintoja"},
    {1103, "Kilpailun kehittyminen"},
    {1105, "Ajanottolaitteet mukaan"},
    {1107, "Raportit/listaukset"},
    {1109, "Kilpailujen tiedostok\xe4sittely"},
    {1110, "Uudet piirteet"},
    {1112, "Rankikilpailujen hoitamisen toimenpiteet"},
    {1114, "Pursuitin (takaa-ajon) toisen osakilpailun valmistelu"},
    {1281, "Aika loppuajaksi"},
    {1282, "Aika kilpailijalle l\xe4ht\xf6" "ajaksi"},
    {1283, "Aika kilpailijalle v\xe4liajaksi"},
    {1287, "Kilpailijalle aika NYT"},
    {1294, "Aloittaa/lopettaa maaliseurannan"},
    {1340, "Tulosta n\xe4yt\xf6st\xe4 aikaraportti"},
    {40001, "Tulosliuskojen tulostus"},
    {40040, "Leikep\xf6yd\xe4n sis\xe4ll\xf6n k\xe4sittely"},
    {40046, "Emit-leimasimien k\xe4sittelyt (kehitysversio)"},
    {40048, "Tikoran oletustarvojen muuttaminen "},
    {40125, "Kilpailu tallennetaan samalle nimelle, ei tarkistuksia"},
    {61451, "Poistetaan vanhan kilpailun tiedot"},
};

const Entry* Find(int id) {
  // Finds the first id not below the one asked, so the table must stay in rising order. Id 1100
  // lands on 1101 and gives null; 61452 lands on the end, which is tested before the entry is
  // read.
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const Entry& e, int key) { return e.id < key; });
  return it != std::end(kStrings) && it->id == id ? it : nullptr;
}

}  // namespace

std::string LoadString(int id) {
  const Entry* e = Find(id);
  return e ? e->text : std::string();
}

}  // namespace tikora
