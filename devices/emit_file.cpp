#include "devices/emit_file.h"
#include "devices/tag_index.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/competition_file.h"
#include "core/competitor_index_stores.h"
#include "core/log.h"
#include "platform/files.h"

namespace tikora {

void EmitCardStore::Reset() {
  head = nullptr;
  freeList = nullptr;
  count = 0;
  records.clear();
  byNumber.clear();
}

EmitCardStore& EmitCards() {
  static EmitCardStore store;
  return store;
}

namespace {

// The cards belong to the competition they were read in: when the event data is
// allocated afresh (another competition, or this one cleared) they go with it, so no
// card of the last competition is saved into the next one.
class EmitCardsOfTheEvent final : public CompetitorIndexStore {
 public:
  void OnCompetitorDeleted(int) override {}
  void OnEventReset() override {
    EmitCards().Reset();
    registered = false;
  }
  bool registered = false;
};

EmitCardsOfTheEvent& CardsOfTheEvent() {
  static EmitCardsOfTheEvent store;
  return store;
}

}  // namespace

EmitCard* GetEmitCard(uint32_t cardNumber) {
  if (EmitCard* found = FindEmitCard(cardNumber)) return found;
  EmitCardsOfTheEvent& owner = CardsOfTheEvent();
  if (!owner.registered) {
    RegisterIndexStore(&owner);
    owner.registered = true;
  }
  EmitCardStore& s = EmitCards();
  EmitCard* card;
  if (s.freeList) {
    card = s.freeList;
    s.freeList = card->next;
    *card = EmitCard();
  } else {
    card = &s.records.emplace_back();
  }
  card->cardNumber = cardNumber;
  card->next = s.head;
  s.head = card;
  s.byNumber[cardNumber] = card;
  ++s.count;
  return card;
}

EmitCard* FindEmitCard(uint32_t cardNumber) {
  const EmitCardStore& s = EmitCards();
  auto it = s.byNumber.find(cardNumber);
  return it == s.byNumber.end() ? nullptr : it->second;
}

void RemoveEmitCard(uint32_t cardNumber) {
  EmitCardStore& s = EmitCards();
  EmitCard* card = FindEmitCard(cardNumber);
  if (!card) return;
  for (EmitCard** link = &s.head; *link; link = &(*link)->next) {
    if (*link != card) continue;
    *link = card->next;
    break;
  }
  s.byNumber.erase(cardNumber);
  card->next = s.freeList;
  s.freeList = card;
  --s.count;
}

int EmitCardPunchCount(const EmitCard& card) {
  int n = 0;
  while (n < kEmitPunches && (n == 0 || card.time[n] != 0 || card.code[n] != 0)) ++n;
  return n;
}

int WriteEmitFile(std::string_view competitionPath) {
  const std::string path = CompanionFilePath(competitionPath, ".EMT");
  std::string out;
  int cards = 0;
  char buffer[32];
  for (const EmitCard* card = EmitCards().head; card; card = card->next) {
    snprintf(buffer, sizeof buffer, "E;%u", card->cardNumber);
    out += buffer;
    const int punches = EmitCardPunchCount(*card);
    for (int i = 0; i < punches; ++i) {
      // The time goes out as a signed 16-bit number, as the file has always held it.
      snprintf(buffer, sizeof buffer, "; %d;%d", card->code[i], static_cast<int16_t>(card->time[i]));
      out += buffer;
    }
    out += "\r\n";
    ++cards;
  }
  if (cards == 0) {
    std::remove(platform::NativePath(path).c_str());
    return 0;
  }
  std::string error;
  if (!platform::WriteFileAtomic(path, out, &error)) {
    AppendLog("Virhe:", (path + " " + error).c_str());
    return -2;
  }
  return cards;
}

namespace {

// The integer after the next ';' from `pos`, as the reader has always taken it: blanks
// skipped, digits up to the first other character. False when no ';' is left.
bool NextField(const std::string& line, size_t* pos, long* value) {
  const size_t at = line.find(';', *pos);
  if (at == std::string::npos) return false;
  *value = std::strtol(line.c_str() + at + 1, nullptr, 10);
  *pos = at + 1;
  return true;
}

// "E;<card>" and its punches: the shortest line the writer makes is a card with only its
// start record ("E;7; 0;0").
bool IsCardLine(const std::string& line) {
  if (line.size() < 3 || line[0] != 'E' || line[1] != ';') return false;
  size_t at = 2;
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size() || line[at] < '0' || line[at] > '9') return false;
  return line.find(';', at) != std::string::npos;
}

}  // namespace

int ReadEmitFile(std::string_view competitionPath, int* refused, int* firstRefused) {
  // The store holds the opened competition's cards only, also when it has none; who
  // carries which tag is looked up afresh in the opened competition.
  EmitCards().Reset();
  ResetTagIndex();
  int refusedLines = 0, firstLine = 0;
  auto refuse = [&](int line) {
    if (++refusedLines == 1) firstLine = line;
  };
  auto report = [&] {
    if (refused) *refused = refusedLines;
    if (firstRefused) *firstRefused = firstLine;
  };
  std::string data;
  if (!platform::ReadWholeFile(CompanionFilePath(competitionPath, ".EMT"), &data)) {
    report();
    return -1;
  }
  int cards = 0;
  int lineNumber = 0;
  bool full = false;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    size_t pos = 0;
    long number = 0;
    if (full || !IsCardLine(line) || !NextField(line, &pos, &number)) {
      refuse(lineNumber);
      continue;
    }
    EmitCard* card = GetEmitCard(static_cast<uint32_t>(number));
    if (!card) {
      // No room for more cards: this line and the ones after it are not read.
      full = true;
      refuse(lineNumber);
      continue;
    }
    long code = 0, time = 0;
    for (int i = 0; i < kEmitPunches; ++i) {
      if (!NextField(line, &pos, &code) || !NextField(line, &pos, &time)) break;
      card->code[i] = static_cast<uint8_t>(code);
      card->time[i] = static_cast<uint16_t>(time);
    }
    ++cards;
  }
  report();
  return full ? -2 : cards;
}

}  // namespace tikora
