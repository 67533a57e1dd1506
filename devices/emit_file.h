// The e-card store: cards read from the Emit unit or typed in the punch check, kept until
// their punches are accepted for a competitor, and their file ".EMT" beside the
// competition file.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace tikora {

inline constexpr int kEmitPunches = 50;

struct EmitCard {
  EmitCard* next = nullptr;      // the next card of the store, or of the free list
  uint32_t cardNumber = 0;
  uint16_t time[kEmitPunches] = {};  // whole seconds on the card's clock
  uint8_t code[kEmitPunches] = {};
};

// The store: the newest card first. Removed records wait on the free list and are
// zeroed when handed out again; records never move, so a caller may hold one.
struct EmitCardStore {
  EmitCard* head = nullptr;
  EmitCard* freeList = nullptr;
  int count = 0;
  std::deque<EmitCard> records;
  std::unordered_map<uint32_t, EmitCard*> byNumber;

  void Reset();
};
EmitCardStore& EmitCards();

// The stored card of that number, or a new zeroed one at the head of the store.
EmitCard* GetEmitCard(uint32_t cardNumber);
// The stored card or null; never adds one.
EmitCard* FindEmitCard(uint32_t cardNumber);
// Moves the card to the free list; an absent card is no error.
void RemoveEmitCard(uint32_t cardNumber);
// The punches of a card: they end at the first slot after the first whose time and
// code are both 0.
int EmitCardPunchCount(const EmitCard& card);

// Reads the ".EMT" sibling of the competition file into the store: the number of cards
// read, -1 when the file cannot be opened, -2 when no card record can be had (the lines
// from there on are refused). Lines that are no card are refused; the number refused
// and the first of them (1-based) go to the outputs given.
int ReadEmitFile(std::string_view competitionPath, int* refused = nullptr, int* firstRefused = nullptr);
// Replaces the ".EMT" sibling with one line per stored card, newest first; an empty store
// leaves no file. The number of cards written, -2 when the file could not be written (the
// old one is kept and the failure logged).
int WriteEmitFile(std::string_view competitionPath);

}  // namespace tikora
