// Profiles of a Word batch made ahead on threads of their own. Each thread fills its own
// copy of the templates from a context of its own; the batch takes the profiles in its
// order and publishes and pastes them as if it had filled them itself.
//
//   ProfilesAhead ahead(selection.size(), WordProfileMakers(ctx, selection, threads));
//   for (i ...) { MadeProfile& made = ahead.Next(); PublishMadeProfile(made); ... }
//   PublishLastMadeProfile(ctx, made);
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "document/office/clipboard.h"
#include "document/rtf/merge.h"
#include "indicators/context.h"
#include "output/batch.h"

namespace output {

/// One filled profile as publish puts it on the clipboard: the block of its text and the
/// block of its template's parts (null when it has none).
struct MadeProfile {
  platform::ClipBlock text_block;
  platform::ClipBlock repeated_block;
};

/// Makes the profiles 0 .. count − 1 on threads of their own, a bounded number ahead of
/// the one taken last, and hands them out in order.
class ProfilesAhead {
 public:
  /// Makes profile `index` into `out` (whose memory it may reuse); called on one thread only.
  using Make = std::function<void(std::size_t index, MadeProfile& out)>;

  /// One thread per maker; std::invalid_argument without any.
  ProfilesAhead(std::size_t count, std::vector<Make> makers);
  /// Stops the threads; profiles not taken are dropped.
  ~ProfilesAhead();
  ProfilesAhead(const ProfilesAhead&) = delete;
  ProfilesAhead& operator=(const ProfilesAhead&) = delete;

  /// The next profile in order, once it is made; it stays valid until the next call. What
  /// making it threw is thrown here, at its turn. Precondition: fewer calls than `count`.
  MadeProfile& Next();

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Place {
    std::atomic<std::size_t> made = kNone;  // the profile the place holds, once it is made
    MadeProfile profile;
    std::exception_ptr error;
  };
  void Work(const Make& make);
  // Waits until `ready` holds: a while awake, since waking a sleeping thread costs more than
  // a profile, then asleep, counted in `sleepers`.
  template <typename Ready>
  void WaitUntil(Ready ready, std::atomic<int>& sleepers);
  void WakeIfAsleep(const std::atomic<int>& sleepers);

  const std::size_t count_;
  std::vector<Place> places_;
  std::atomic<std::size_t> next_to_make_ = 0;
  std::size_t taken_ = 0;                  // profiles Next has handed out (its thread only)
  std::atomic<std::size_t> released_ = 0;  // profiles the batch reads no more
  std::atomic<bool> stop_ = false;
  std::mutex sleep_;
  std::condition_variable wake_;
  std::atomic<int> makers_asleep_ = 0;
  std::atomic<int> taker_asleep_ = 0;
  std::vector<std::thread> threads_;
};

/// What publish does with a profile made ahead, while the working slot is the current one:
/// its blocks go on the clipboard. WorkText and the working slot, which nothing reads while
/// the batch pastes, get the text of the last profile only, from PublishLastMadeProfile.
void PublishMadeProfile(const MadeProfile& made);
void PublishLastMadeProfile(indicators::IndicatorContext& ctx, const MadeProfile& made);

/// How many threads make the profiles of a Word batch of `count` enterprises beside the
/// batch itself: none for a short batch or a machine of two cores or fewer; the machine's
/// profile_threads (OBZ_PROFILE_THREADS), when set, says how many instead (0: none).
unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine);

/// The makers of a Word batch on these enterprises, one per thread: each with a copy of the
/// command state of `ctx` (indicators::CommandCopy), a copy of the templates of the store
/// (ClipWordsInst) and the Word sink on them. The profiles are the ones AssembleProfile
/// makes with WordTemplateHooks; `ctx` and `selection` must outlive the makers.
std::vector<ProfilesAhead::Make> WordProfileMakers(const indicators::IndicatorContext& ctx,
                                                   const Selection& selection, unsigned threads);

}  // namespace output
