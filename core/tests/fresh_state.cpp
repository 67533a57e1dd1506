// Every test of the event data starts with the hooks and the event output as the program
// starts them: a test that puts a stand-in capturing its own locals there must not leave it
// for the next test of the same process to call.
#include <gtest/gtest.h>

#include "core/service_hooks.h"
#include "network/event_output.h"

namespace tikora {
namespace {

class FreshHooks : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    Services().Reset();
    EventOutput().Reset();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    Services().Reset();
    EventOutput().Reset();
  }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHooks);
  return true;
}();

}  // namespace
}  // namespace tikora
