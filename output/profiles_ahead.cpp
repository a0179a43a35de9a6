#include "output/profiles_ahead.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "document/office/office_engine.h"
#include "output/profile.h"

namespace output {

namespace {

// Batches shorter than this are made on the batch's own thread.
constexpr std::size_t kFewestProfiles = 16;
constexpr unsigned kMostThreads = 2;
constexpr unsigned kMostAsked = 16;

}  // namespace

unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine) {
  if (count < kFewestProfiles) return 0;
  if (machine.profile_threads) return std::min(*machine.profile_threads, kMostAsked);
  // The batch's thread keeps a core busy pasting; two threads more make the profiles about
  // as fast as it takes them.
  const unsigned cores = machine.cores;
  return cores > 2 ? std::min(cores - 2, kMostThreads) : 0;
}

unsigned RowThreadsFor(std::size_t count, const platform::Machine& machine) {
  if (count < kFewestProfiles || machine.profile_threads) return ProfileThreadsFor(count, machine);
  const unsigned cores = machine.cores;
  return cores > 1 ? std::min(cores - 1, kMostThreads) : 0;
}

namespace {

// One thread's share of a batch: a fill of its own over the command's snapshot, a template
// store of its own, and the block the profile being made is filled into.
struct ThreadMaker {
  explicit ThreadMaker(const indicators::CommandSnapshot& command) : fill(command) {}
  indicators::ProfileContext fill;
  TemplateStore store;
  TemplateHooks hooks;
  document::office::ClipBlock block;
  std::vector<document::rtf::RepeatedText> repeated;
};

// The hooks of AssembleProfile on a thread's store: the fill begins in the template as
// WordTemplateHooks begins it, and its text goes into the thread's block, not into WorkText.
TemplateHooks BlockFillHooks(ThreadMaker& maker) {
  TemplateHooks hooks;
  hooks.prepare = [&maker](indicators::ProfileContext&, int template_slot) {
    maker.store.BeginFill(template_slot);
  };
  hooks.publish = [&maker](indicators::ProfileContext&) {
    maker.store.EndFillInto(*maker.block, &maker.repeated);
  };
  return hooks;
}

}  // namespace

std::vector<ProfilesAhead::Make> WordProfileMakers(const indicators::CommandSnapshot& command,
                                                   const Selection& selection, unsigned threads,
                                                   const TemplateStore& templates, bool check) {
  std::vector<ProfilesAhead::Make> makers;
  for (unsigned t = 0; t < threads; ++t) {
    auto maker = std::make_shared<ThreadMaker>(command);
    maker->store = templates;
    maker->fill.Sink = MakeWordSink(maker->fill, maker->store);
    maker->hooks = BlockFillHooks(*maker);
    makers.push_back([maker, &selection, check](std::size_t index, MadeProfile& out) {
      maker->block = document::office::AllocClipBlock(0);
      if (!maker->block) throw std::bad_alloc();
      maker->repeated.clear();
      AssembleProfile(maker->fill, *selection[index], &maker->hooks);
      out.text_block = std::move(maker->block);
      out.repeated = std::move(maker->repeated);
      if (check) out.completeness = CheckEnterprise(maker->fill, *selection[index]);
      out.warnings = std::exchange(maker->fill.Warnings, {});
    });
  }
  return makers;
}

}  // namespace output
