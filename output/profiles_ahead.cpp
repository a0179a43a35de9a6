#include "output/profiles_ahead.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "document/office/office_engine.h"
#include "output/clip_words.h"
#include "output/profile.h"

namespace output {

namespace {

// Profiles made ahead per thread that makes them: enough that the batch seldom waits, few
// enough that they take little memory (a profile is some tens of kilobytes).
constexpr std::size_t kPlacesPerThread = 4;
// The threads that wait for free places are woken this often as the batch takes profiles.
constexpr std::size_t kWakeEvery = 4;
// A thread that waits keeps asking this long before it sleeps.
constexpr auto kAwake = std::chrono::milliseconds(1);
// Batches shorter than this are made on the batch's own thread.
constexpr std::size_t kFewestProfiles = 16;
constexpr unsigned kMostThreads = 2;
constexpr unsigned kMostAsked = 16;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

ProfilesAhead::ProfilesAhead(std::size_t count, std::vector<Make> makers)
    : count_(count), places_(std::max<std::size_t>(1, makers.size()) * kPlacesPerThread) {
  if (makers.empty()) throw std::invalid_argument("no thread to make the profiles on");
  threads_.reserve(makers.size());
  try {
    for (Make& make : makers) threads_.emplace_back([this, make = std::move(make)] { Work(make); });
  } catch (...) {
    stop_ = true;
    WakeIfAsleep(makers_asleep_);
    for (std::thread& thread : threads_) thread.join();
    throw;
  }
}

ProfilesAhead::~ProfilesAhead() {
  stop_ = true;
  WakeIfAsleep(makers_asleep_);
  for (std::thread& thread : threads_) thread.join();
}

template <typename Ready>
void ProfilesAhead::WaitUntil(Ready ready, std::atomic<int>& sleepers) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + kAwake;
  for (unsigned spins = 0; !ready(); ++spins) {
    if (spins < 64) {
      Pause();
      continue;
    }
    if (spins % 16 == 0 && Clock::now() > give_up) break;
    std::this_thread::yield();
  }
  std::unique_lock lock(sleep_);
  ++sleepers;
  wake_.wait(lock, ready);
  --sleepers;
}

void ProfilesAhead::WakeIfAsleep(const std::atomic<int>& sleepers) {
  if (sleepers.load() == 0) return;
  { const std::lock_guard lock(sleep_); }  // a thread between its test and its sleep gets there
  wake_.notify_all();
}

void ProfilesAhead::Work(const Make& make) {
  for (;;) {
    const std::size_t index = next_to_make_.fetch_add(1);
    if (index >= count_ || stop_) return;
    // The place is free once the batch has gone past the profile a round of places before.
    WaitUntil([&] { return stop_.load() || index < released_.load() + places_.size(); },
              makers_asleep_);
    if (stop_) return;
    Place& place = places_[index % places_.size()];
    place.error = nullptr;
    try {
      make(index, place.profile);
    } catch (...) {
      place.error = std::current_exception();
    }
    place.made.store(index);
    WakeIfAsleep(taker_asleep_);
  }
}

MadeProfile& ProfilesAhead::Next() {
  const std::size_t index = taken_;
  released_.store(index);  // the profile handed out before is no longer read
  if (index % kWakeEvery == 0) WakeIfAsleep(makers_asleep_);
  Place& place = places_[index % places_.size()];
  auto made = [&] { return place.made.load() == index; };
  if (!made()) {
    // The thread making it may itself wait for a place this batch has just freed.
    WakeIfAsleep(makers_asleep_);
    WaitUntil(made, taker_asleep_);
  }
  taken_ = index + 1;
  if (place.error) std::rethrow_exception(place.error);
  return place.profile;
}

void PublishMadeProfile(const MadeProfile& made) {
  ClipWordsInst.PublishBlocks(made.text_block, made.repeated_block);
}

void PublishLastMadeProfile(indicators::IndicatorContext& ctx, const MadeProfile& made) {
  ctx.WorkText.assign(made.text_block ? platform::BlockText(*made.text_block) : "");
  ClipWordsInst.SetSlot(kWorkSlot, ctx.WorkText);
}

unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine) {
  if (count < kFewestProfiles) return 0;
  if (machine.profile_threads) return std::min(*machine.profile_threads, kMostAsked);
  // The batch's thread and the paste thread keep two cores busy; two threads more make the
  // profiles as fast as those two take them.
  const unsigned cores = machine.cores;
  return cores > 2 ? std::min(cores - 2, kMostThreads) : 0;
}

namespace {

// One thread's share of a batch: a context and a template store of its own, and the block
// the profile being made is filled into.
struct ThreadMaker {
  std::unique_ptr<indicators::IndicatorContext> ctx;
  ClipWords store;
  TemplateHooks hooks;
  platform::ClipBlock block;
  std::vector<platform::rtf::RepeatedText> repeated;

  // The block of the place's profile before when nobody else holds it any more, else a new one.
  void TakeBlock(platform::ClipBlock& earlier) {
    block = earlier.use_count() == 1 ? std::move(earlier) : platform::AllocClipBlock(0);
    earlier.reset();
    // A holder on another thread let it go: what it did with it comes first.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (!block) throw std::bad_alloc();
  }
};

// The hooks of AssembleProfile on a thread's store: the fill begins in the template slot as
// WordTemplateHooks begins it, and its text goes into the thread's block, not into the slots
// or onto the clipboard.
TemplateHooks BlockFillHooks(ThreadMaker& maker) {
  TemplateHooks hooks;
  hooks.prepare = [&maker](indicators::IndicatorContext&, int template_slot) {
    maker.store.BeginFill(static_cast<std::uint8_t>(template_slot));
  };
  hooks.publish = [&maker](indicators::IndicatorContext&) {
    maker.store.EndFillInto(*maker.block, &maker.repeated);
  };
  return hooks;
}

}  // namespace

std::vector<ProfilesAhead::Make> WordProfileMakers(const indicators::IndicatorContext& ctx,
                                                   const Selection& selection, unsigned threads) {
  std::vector<ProfilesAhead::Make> makers;
  for (unsigned t = 0; t < threads; ++t) {
    auto maker = std::make_shared<ThreadMaker>();
    maker->ctx = indicators::CommandCopy(ctx);
    maker->store.CopyTemplatesOf(ClipWordsInst);
    maker->ctx->Sink = MakeWordSink(*maker->ctx, maker->store);
    maker->hooks = BlockFillHooks(*maker);
    makers.push_back([maker, &selection](std::size_t index, MadeProfile& out) {
      maker->TakeBlock(out.text_block);
      maker->repeated.clear();
      AssembleProfile(*maker->ctx, *selection[index], &maker->hooks);
      out.text_block = std::move(maker->block);
      out.repeated_block =
          maker->repeated.empty() ? nullptr : platform::RepeatedTextBlock(maker->repeated);
    });
  }
  return makers;
}

}  // namespace output
