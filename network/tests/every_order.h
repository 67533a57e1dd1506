// Concurrent changes applied in every order they could arrive in: each order starts
// from the same state and must end as `expected` says.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tikora::testing {

// Every order of the changes that `arrives` lets through: each order starts from the
// same state and must end as `expected` says.
template <typename Change, typename Fresh, typename Apply, typename State, typename Arrives>
void ExpectEveryOrderWhere(const char* name, const std::vector<Change>& changes, const std::string& expected,
                           Fresh&& fresh, Apply&& apply, State&& state, Arrives&& arrives) {
  std::vector<size_t> order(changes.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  do {
    if (!arrives(order)) continue;
    fresh();
    std::string story;
    for (size_t k : order) {
      apply(changes[k]);
      story += std::string(changes[k].record) + " | ";
    }
    EXPECT_EQ(state(), expected) << name << ", in the order " << story;
  } while (std::next_permutation(order.begin(), order.end()));
}

// Every order the changes could arrive in at one workstation: each workstation's (each
// run's) changes come in the order it made them, as every link carries them; the
// changes of different workstations cross in every way.
template <typename Change, typename Fresh, typename Apply, typename State>
void ExpectEveryArrivalEndsAs(const char* name, const std::vector<Change>& changes, const std::string& expected,
                              Fresh&& fresh, Apply&& apply, State&& state) {
  ExpectEveryOrderWhere(name, changes, expected, fresh, apply, state, [&changes](const std::vector<size_t>& order) {
    for (size_t a = 0; a < order.size(); ++a)
      for (size_t b = a + 1; b < order.size(); ++b)
        if (changes[order[a]].run == changes[order[b]].run && order[a] > order[b]) return false;
    return true;
  });
}

template <typename Change, typename Fresh, typename Apply, typename State>
void ExpectEveryOrderEndsAs(const char* name, const std::vector<Change>& changes, const std::string& expected,
                            Fresh&& fresh, Apply&& apply, State&& state) {
  ExpectEveryOrderWhere(name, changes, expected, fresh, apply, state, [](const std::vector<size_t>&) { return true; });
}

}  // namespace tikora::testing
