// Concurrent changes applied in every order they could arrive in: each order starts
// from the same state and must end as `expected` says.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tikora::testing {

template <typename Change, typename Fresh, typename Apply, typename State>
void ExpectEveryOrderEndsAs(const char* name, const std::vector<Change>& changes, const std::string& expected,
                            Fresh&& fresh, Apply&& apply, State&& state) {
  std::vector<size_t> order(changes.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  do {
    fresh();
    std::string story;
    for (size_t k : order) {
      apply(changes[k]);
      story += std::string(changes[k].record) + " | ";
    }
    EXPECT_EQ(state(), expected) << name << ", in the order " << story;
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace tikora::testing
