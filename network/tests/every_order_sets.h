// What the generated every-order tests share: the wire's four-place bib, every arrival
// order of a set of changes, the views a desk may hold, and the tally of families.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tikora::testing {

// A bib in the four places of a record ("0650", "-650").
inline std::string Bib4(int bib) {
  char text[16];
  if (bib < 0)
    std::snprintf(text, sizeof text, "-%03d", -bib);
  else
    std::snprintf(text, sizeof text, "%04d", bib);
  return text;
}

// What the every-order tests gather: per family, its sets and orders taken, and the story
// of the first of its sets some order of which ended apart.
struct OrderTally {
  std::map<std::string, size_t> sets, orders;
  std::map<std::string, std::string> apart;

  void Report() const {
    size_t total = 0, totalOrders = 0;
    for (const auto& [family, count] : sets) {
      total += count;
      totalOrders += orders.at(family);
    }
    std::printf("%zu sets, %zu orders, %zu families, %zu apart\n", total, totalOrders, sets.size(), apart.size());
    for (const auto& [family, story] : apart) ADD_FAILURE() << family << ":\n  " << story;
  }
};

// Whether a family is taken: every one not left out in `apart`; with
// TIKORA_EVERY_ORDER_ALL set, every family, to see which a left-out one still is.
inline bool Covered(const std::string& family, const std::vector<std::string>& apart) {
  if (std::getenv("TIKORA_EVERY_ORDER_ALL")) return true;
  return std::find(apart.begin(), apart.end(), family) == apart.end();
}

// Every arrival order at one workstation: each desk's changes come in the order it made
// them; the others' cross them in every way, whatever that desk had seen. False from
// `each` stops.
template <typename Change>
bool EveryArrival(const std::vector<Change>& changes, const std::function<bool(const std::vector<size_t>&)>& each) {
  std::vector<size_t> order(changes.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  do {
    bool kept = true;
    for (size_t a = 0; a < order.size() && kept; ++a)
      for (size_t b = a + 1; b < order.size() && kept; ++b)
        if (changes[order[a]].desk == changes[order[b]].desk && order[a] > order[b]) kept = false;
    if (kept && !each(order)) return false;
  } while (std::next_permutation(order.begin(), order.end()));
  return true;
}

// The views a desk may hold when it makes the next change of `set`: what it had seen
// before and its own changes, and any of the others' changes (with what those had seen),
// each taken in the order they were made.
template <typename Set>
std::vector<std::vector<size_t>> DeskViews(const Set& set, int desk) {
  const size_t n = set.changes.size();
  std::vector<std::vector<size_t>> out;
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    bool closed = true;
    for (size_t k = 0; k < n && closed; ++k) {
      const bool in = mask >> k & 1u;
      if (set.changes[k].desk == desk && !in) closed = false;
      if (in)
        for (size_t s : set.changes[k].seen)
          if (!(mask >> s & 1u)) closed = false;
    }
    if (!closed) continue;
    std::vector<size_t> view;
    for (size_t k = 0; k < n; ++k)
      if (mask >> k & 1u) view.push_back(k);
    out.push_back(view);
  }
  return out;
}

}  // namespace tikora::testing
