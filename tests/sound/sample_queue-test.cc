// The paced streams' sample queue: addressing by timeline frame, and dropping from
// the front of a long backlog without moving the backlog each time.
#include "sound/sample_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
using sound::SampleQueue;

void AppendRamp(SampleQueue& q, std::uint64_t from_frame, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) q.Tail().push_back(static_cast<std::int16_t>((from_frame + i) % 30000));
}

TEST(SampleQueue, HoldsFramesByTimelinePosition) {
  SampleQueue q;
  q.Restart(1000);
  EXPECT_EQ(q.start(), 1000u);
  EXPECT_EQ(q.end(), 1000u);
  AppendRamp(q, 1000, 500);
  EXPECT_EQ(q.end(), 1500u);
  EXPECT_EQ(q.At(1000), 1000);
  EXPECT_EQ(q.At(1499), 1499);
  q.DropBefore(900);  // before the start: nothing changes
  EXPECT_EQ(q.start(), 1000u);
  q.DropBefore(1100);
  EXPECT_EQ(q.start(), 1100u);
  EXPECT_EQ(q.size(), 400u);
  EXPECT_EQ(q.At(1100), 1100);
  AppendRamp(q, 1500, 100);
  q.DropBefore(1400);  // past half: the storage is compacted
  EXPECT_EQ(q.At(1400), 1400);
  EXPECT_EQ(q.At(1599), 1599);
  q.DropBefore(2000);  // beyond the end: empty, starting there
  EXPECT_EQ(q.size(), 0u);
  EXPECT_EQ(q.start(), 2000u);
  EXPECT_EQ(q.end(), 2000u);
}

// An outside engine hands minutes of speech over at once in 40 ms blocks while the
// timeline drops a little at a time. Each drop used to move the whole backlog: the
// work grew with the square of the text, and a key stopped the speech only after
// all of it was done. Now each sample is moved at most about once.
TEST(SampleQueue, DroppingALittleAtATimeMovesEachSampleAboutOnce) {
  constexpr std::size_t kBlock = 882;     // 40 ms at 22050 Hz
  constexpr std::size_t kBlocks = 6000;   // four minutes
  SampleQueue q;
  q.Restart(0);
  std::uint64_t appended = 0;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    AppendRamp(q, appended, kBlock);
    appended += kBlock;
    q.DropBefore(q.start() + 22);  // about 1 ms of timeline passes between blocks
  }
  EXPECT_EQ(q.end(), appended);
  EXPECT_EQ(q.At(q.start()), static_cast<std::int16_t>(q.start() % 30000));
  EXPECT_LE(q.moved(), appended) << "each sample moved at most once";
  // Then the timeline catches up: the backlog is consumed in small steps.
  while (q.size() > 0) q.DropBefore(q.start() + 441);
  EXPECT_LE(q.moved(), appended);
}

}  // namespace
