#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

std::atomic<int> liveBlocks{0};

struct Block {
  int thread = 0;
  int sequence = 0;
  Block(int t, int s) : thread(t), sequence(s) { ++liveBlocks; }
  Block(const Block&) = delete;
  Block(Block&& o) noexcept : thread(o.thread), sequence(o.sequence) { ++liveBlocks; }
  ~Block() { --liveBlocks; }
};

constexpr uint32_t kMsgBlock = WM_APP + 0x7D;

class QueueTest : public WindowTest {};

TEST_F(QueueTest, PostsFromFourThreadsArriveInOrderPerThreadAndAreAllFreed) {
  liveBlocks = 0;
  std::map<int, std::vector<int>> seen;
  int kept = 0;
  std::vector<std::unique_ptr<Payload>> taken;
  WindowDescription description;
  description.proc = [&](Hwnd, uint32_t m, WParam w, LParam l) -> LResult {
    if (m != kMsgBlock) return 0;
    Block* b = PayloadValue<Block>(l);
    EXPECT_NE(b, nullptr);
    if (!b) return 0;
    EXPECT_EQ(static_cast<int>(w), b->thread);
    seen[b->thread].push_back(b->sequence);
    if (b->sequence % 100 == 0) {
      taken.push_back(TakePayload(l));  // a handler may keep the block
      ++kept;
    }
    return 0;
  };
  Hwnd main = CreateWindowFrom(description);
  Hwnd gone = CreateWindowFrom(description);

  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([=] {
      for (int i = 0; i < kPerThread; ++i) {
        PostOwned(main, kMsgBlock, static_cast<WParam>(t), MakePayload(Block(t, i)));
        // Blocks to a window that is destroyed before they are handled are dropped.
        if (i % 50 == 0) PostOwned(gone, kMsgBlock, static_cast<WParam>(t), MakePayload(Block(t, -1)));
      }
    });
  }
  for (auto& th : threads) th.join();
  DestroyWindow(gone);
  PumpMessages();

  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_EQ(kept, 20);
  EXPECT_EQ(liveBlocks.load(), 20);
  taken.clear();
  EXPECT_EQ(liveBlocks.load(), 0);

  // Blocks still queued when the system is reset are freed as well.
  PostOwned(main, kMsgBlock, 0, MakePayload(Block(0, 1)));
  EXPECT_EQ(liveBlocks.load(), 1);
  ResetWindowSystem();
  EXPECT_EQ(liveBlocks.load(), 0);
}

TEST_F(QueueTest, SendIsADirectCallAndQuitEndsTheLoopWithItsCode) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  log.clear();
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 7, 9), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, WM_USER + 5u);

  PostMessage(w, WM_USER + 6, 0, 0);
  PostQuitMessage(3);
  PostMessage(w, WM_USER + 7, 0, 0);
  EXPECT_EQ(RunMessageLoop(), 3);
  // The loop stops at the quit; later posts wait for the next loop.
  EXPECT_EQ(log.back().message, WM_USER + 6u);
  EXPECT_EQ(PendingMessages(), 1u);
}

// A dialog's loop runs until the dialog ends, however the posts of another thread (a
// peer's blocks) fall between its looks at the queue; only WM_QUIT ends it early.
TEST_F(QueueTest, PostsOfAnotherThreadNeverEndANestedLoopButQuitDoes) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  log.clear();
  constexpr size_t kPosts = 100000;
  std::thread poster([w] {
    for (size_t i = 0; i < kPosts; ++i) {
      PostMessage(w, WM_USER + 8, 0, 0);
      // Now and then the queue runs dry and the loop looks at it again just then.
      for (volatile size_t spin = 0; spin < (i * 7919) % 512; spin = spin + 1) {
      }
    }
  });
  const bool ended = RunNestedLoop(0, [&log] { return log.size() >= kPosts; });
  poster.join();
  EXPECT_TRUE(ended) << "ended after " << log.size() << " of " << kPosts;
  PostQuitMessage(0);
  EXPECT_FALSE(RunNestedLoop(0, [] { return false; }));
  EXPECT_EQ(PendingMessages(), 1u) << "the quit stays for the outer loop";
}

TEST_F(QueueTest, DroppedFilesArriveAsOnePostWithThePaths) {
  std::vector<Received> log;
  Hwnd w = MakeRecordingWindow(&log);
  std::vector<std::string> got;
  SetWindowProc(w, [&](Hwnd, uint32_t m, WParam, LParam l) -> LResult {
    if (m == WM_DROPFILES) got = *GetDroppedFiles(l);
    return 0;
  });
  EXPECT_FALSE(UserDropFiles(w, {"a.dat"}));  // not accepted yet
  DragAcceptFiles(w, true);
  EXPECT_TRUE(UserDropFiles(w, {"a.dat", "b.dat"}));
  PumpMessages();
  EXPECT_EQ(got, (std::vector<std::string>{"a.dat", "b.dat"}));
}

}  // namespace
}  // namespace tikora::platform
