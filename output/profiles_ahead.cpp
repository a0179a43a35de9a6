#include "output/profiles_ahead.h"

#include <algorithm>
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
// Batches shorter than this are made on the batch's own thread.
constexpr std::size_t kFewestProfiles = 16;
constexpr unsigned kMostThreads = 2;
constexpr unsigned kMostAsked = 16;

}  // namespace

ProfilesAhead::ProfilesAhead(std::size_t count, std::vector<Make> makers)
    : count_(count), places_(std::max<std::size_t>(1, makers.size()) * kPlacesPerThread) {
  if (makers.empty()) throw std::invalid_argument("no thread to make the profiles on");
  threads_.reserve(makers.size());
  // A thread that cannot be started stops those started (jthread) and is thrown.
  for (Make& make : makers) threads_.emplace_back([this, make = std::move(make)] { Work(make); });
}

// The stop is a flag under the threads' own mutex, so a thread waiting for room is woken by
// the very notification it waits for, whatever the thread library makes of stop callbacks
// (a stopped batch of the Windows window was seen waiting for ever under Wine).
ProfilesAhead::~ProfilesAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_all();
}

void ProfilesAhead::Work(const Make& make) {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      // Room for profile i once the batch has taken profile i − places.
      taken_.wait(lock, [this] {
        return stopping_ || next_to_make_ >= count_ ||
               next_to_make_ < next_to_take_ + places_.size();
      });
      if (stopping_ || next_to_make_ >= count_) return;
      index = next_to_make_++;
    }
    Place place;
    try {
      make(index, place.profile);
    } catch (...) {
      place.error = std::current_exception();
    }
    place.made = true;
    {
      const std::lock_guard lock(mutex_);
      places_[index % places_.size()] = std::move(place);
    }
    made_.notify_all();
  }
}

MadeProfile ProfilesAhead::Next() {
  Place place;
  {
    std::unique_lock lock(mutex_);
    Place& waiting = places_[next_to_take_ % places_.size()];
    made_.wait(lock, [&waiting] { return waiting.made; });
    place = std::exchange(waiting, Place{});
    ++next_to_take_;
  }
  taken_.notify_all();
  if (place.error) std::rethrow_exception(place.error);
  return std::move(place.profile);
}

void PublishLastMadeProfile(indicators::IndicatorContext& ctx, const MadeProfile& made) {
  ctx.WorkText.assign(made.text_block ? document::office::BlockText(*made.text_block) : "");
  ClipWordsInst.SetSlot(kWorkSlot, ctx.WorkText);
}

unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine) {
  if (count < kFewestProfiles) return 0;
  if (machine.profile_threads) return std::min(*machine.profile_threads, kMostAsked);
  // The batch's thread keeps a core busy pasting; two threads more make the profiles about
  // as fast as it takes them.
  const unsigned cores = machine.cores;
  return cores > 2 ? std::min(cores - 2, kMostThreads) : 0;
}

namespace {

// The user interface of a thread that makes profiles: it only keeps the warnings, which go
// with the profile to the batch's thread. Nothing else of it is used there.
class WarningsUi : public platform::CommandUi {
 public:
  void ShowMessage(std::string_view text) override { warnings_.emplace_back(text); }
  platform::ProgressGauge& Gauge() override { return gauge_; }
  void ProcessMessages() override {}
  void SetStayOnTop(bool) override {}
  void Warn(std::string_view text) override { warnings_.emplace_back(text); }
  std::vector<std::string> TakeWarnings() { return std::exchange(warnings_, {}); }

 private:
  platform::RecordingGauge gauge_;
  std::vector<std::string> warnings_;
};

// One thread's share of a batch: a user interface, a context and a template store of its
// own, and the block the profile being made is filled into.
struct ThreadMaker {
  WarningsUi ui;
  std::unique_ptr<indicators::IndicatorContext> ctx;
  ClipWords store;
  TemplateHooks hooks;
  document::office::ClipBlock block;
  std::vector<document::rtf::RepeatedText> repeated;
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
                                                   const Selection& selection, unsigned threads,
                                                   ClipWords& templates) {
  std::vector<ProfilesAhead::Make> makers;
  for (unsigned t = 0; t < threads; ++t) {
    auto maker = std::make_shared<ThreadMaker>();
    maker->ctx = indicators::CommandCopy(ctx, maker->ui);
    maker->store.CopyTemplatesOf(templates);
    maker->ctx->Sink = MakeWordSink(*maker->ctx, maker->store);
    maker->hooks = BlockFillHooks(*maker);
    makers.push_back([maker, &selection](std::size_t index, MadeProfile& out) {
      maker->block = document::office::AllocClipBlock(0);
      if (!maker->block) throw std::bad_alloc();
      maker->repeated.clear();
      AssembleProfile(*maker->ctx, *selection[index], &maker->hooks);
      out.text_block = std::move(maker->block);
      out.repeated_block =
          maker->repeated.empty() ? nullptr : document::office::RepeatedTextBlock(maker->repeated);
      out.warnings = maker->ui.TakeWarnings();
    });
  }
  return makers;
}

}  // namespace output
