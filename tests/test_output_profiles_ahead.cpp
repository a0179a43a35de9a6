// Profiles made ahead on threads of their own: handed out in order, each maker on one
// thread, an error at its turn, and a batch that stops early ends the threads.
#include "output/profiles_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using output::MadeProfile;
using output::ProfilesAhead;

std::string TextOf(const MadeProfile& made) {
  return made.text_block ? std::string(document::office::BlockText(*made.text_block)) : "(none)";
}

// Makers that write the profile's number, some of them slowly, and note their threads.
struct Makers {
  std::mutex mutex;
  std::map<unsigned, std::thread::id> thread_of;  // maker -> the thread it ran on
  bool one_thread_each = true;
  std::atomic<std::size_t> made = 0;

  std::vector<ProfilesAhead::Make> Make(unsigned threads,
                                        std::size_t throw_at = static_cast<std::size_t>(-1)) {
    std::vector<ProfilesAhead::Make> makers;
    for (unsigned t = 0; t < threads; ++t)
      makers.push_back([this, t, throw_at](std::size_t index, MadeProfile& out) {
        Note(t);
        if ((index + t) % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (index == throw_at) throw std::runtime_error("no profile " + std::to_string(index));
        out.text_block = document::office::TextClipBlock(std::to_string(index));
        ++made;
      });
    return makers;
  }
  void Note(unsigned maker) {
    std::lock_guard lock(mutex);
    auto [it, fresh] = thread_of.try_emplace(maker, std::this_thread::get_id());
    if (!fresh && it->second != std::this_thread::get_id()) one_thread_each = false;
  }
};

// The threads follow the machine handed in, not the one the test runs on.
TEST(ProfileThreadsFor, ShortBatchesAndSmallMachinesMakeNoneAheadAndAnAskedNumberHolds) {
  const platform::FixedClock clock(0);
  const struct {
    std::size_t count;
    unsigned cores;
    std::optional<unsigned> asked;
    unsigned threads;
  } cases[] = {
      {15, 15, {}, 0},  {16, 1, {}, 0}, {16, 2, {}, 0},  {16, 3, {}, 1},  {16, 4, {}, 2},
      {500, 15, {}, 2}, {16, 2, 5u, 5}, {15, 15, 5u, 0}, {16, 15, 0u, 0}, {16, 2, 99u, 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output::ProfileThreadsFor(c.count, platform::Machine(clock, c.cores, c.asked)),
              c.threads)
        << c.count << " profiles, " << c.cores << " cores";
}

// The workbook's thread only writes the rows: a machine of two processors makes them on one.
TEST(RowThreadsFor, AMachineOfTwoProcessorsMakesTheRowsOnOneThreadAndAnAskedNumberHolds) {
  const platform::FixedClock clock(0);
  const struct {
    std::size_t count;
    unsigned cores;
    std::optional<unsigned> asked;
    unsigned threads;
  } cases[] = {
      {15, 15, {}, 0},  {16, 1, {}, 0}, {16, 2, {}, 1}, {16, 3, {}, 2}, {16, 4, {}, 2},
      {500, 15, {}, 2}, {16, 2, 5u, 5}, {15, 2, 5u, 0}, {16, 2, 0u, 0}, {16, 2, 99u, 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(output::RowThreadsFor(c.count, platform::Machine(clock, c.cores, c.asked)), c.threads)
        << c.count << " enterprises, " << c.cores << " cores";
}

TEST(ProfilesAhead, HandsOutEveryProfileInOrderWhicheverThreadMadeIt) {
  for (unsigned threads : {1u, 2u, 5u}) {
    Makers makers;
    constexpr std::size_t kCount = 300;
    {
      ProfilesAhead ahead(kCount, makers.Make(threads));
      for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(TextOf(ahead.Next()), std::to_string(i));
    }
    EXPECT_EQ(makers.made, kCount);
    EXPECT_TRUE(makers.one_thread_each);
    // The threads take the next profile as they come free, so on a busy machine one of
    // them may find nothing left to make.
    EXPECT_GE(makers.thread_of.size(), 1u);
    EXPECT_LE(makers.thread_of.size(), threads);
  }
}

TEST(ProfilesAhead, WhatMakingAProfileThrewIsThrownAtItsTurn) {
  Makers makers;
  ProfilesAhead ahead(100, makers.Make(3, 40));
  for (std::size_t i = 0; i < 40; ++i) ASSERT_EQ(TextOf(ahead.Next()), std::to_string(i));
  EXPECT_THROW(ahead.Next(), std::runtime_error);
}

TEST(ProfilesAhead, ABatchThatStopsEarlyEndsTheThreadsWithoutMakingTheRest) {
  Makers makers;
  {
    ProfilesAhead ahead(100000, makers.Make(2));
    for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(TextOf(ahead.Next()), std::to_string(i));
  }
  // Only a bounded number are made ahead of the ones taken.
  EXPECT_LT(makers.made, 100u);
}

}  // namespace
