// Profiles of a Word batch made ahead on threads of their own. Each thread fills its own
// copy of the templates from a context of its own; the batch takes the profiles in its
// order and appends them to its document as if it had filled them itself.
//
//   ProfilesAhead ahead(selection.size(), WordProfileMakers(ctx, selection, threads, store));
//   for (i ...) { MadeProfile made = ahead.Next(); document.Append(made.text_block, ...); }
//   PublishLastMadeProfile(ctx, made);
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/office/clipboard.h"
#include "indicators/context.h"
#include "output/batch.h"
#include "output/clip_words.h"

namespace output {

/// One filled profile as publish puts it on the clipboard: the block of its text and the
/// block of its template's parts (null when it has none), and the warnings its making gave
/// (told by the batch's thread, which alone talks to the user).
struct MadeProfile {
  document::office::ClipBlock text_block;
  document::office::ClipBlock repeated_block;
  std::vector<std::string> warnings;
};

/// Makes the profiles 0 .. count − 1 on threads of their own, at most a few per thread ahead
/// of the one taken last, and hands them out in order: a bounded queue under one mutex, the
/// makers waiting for room and the taker for its next profile.
class ProfilesAhead {
 public:
  /// Makes profile `index` into `out`; called on one thread only.
  using Make = std::function<void(std::size_t index, MadeProfile& out)>;

  /// One thread per maker; std::invalid_argument without any.
  ProfilesAhead(std::size_t count, std::vector<Make> makers);
  /// Stops the threads; profiles not taken are dropped.
  ~ProfilesAhead();
  ProfilesAhead(const ProfilesAhead&) = delete;
  ProfilesAhead& operator=(const ProfilesAhead&) = delete;

  /// The next profile in order, once it is made. What making it threw is thrown here, at
  /// its turn. Precondition: fewer calls than `count`.
  MadeProfile Next();

 private:
  struct Place {
    bool made = false;
    MadeProfile profile;
    std::exception_ptr error;
  };
  void Work(const Make& make);

  const std::size_t count_;
  std::mutex mutex_;
  std::condition_variable made_;   // a profile was made
  std::condition_variable taken_;  // a place was freed, or the batch stops
  bool stopping_ = false;          // the batch ends: the threads make nothing more
  std::vector<Place> places_;      // profile i in place i % size, while it waits
  std::size_t next_to_make_ = 0;
  std::size_t next_to_take_ = 0;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

/// WorkText and the working slot, which nothing reads while the batch appends its profiles,
/// get the text of the last profile only, as publish would have left them.
void PublishLastMadeProfile(indicators::IndicatorContext& ctx, const MadeProfile& made);

/// How many threads make the profiles of a Word batch of `count` enterprises beside the
/// batch itself: none for a short batch or a machine of two cores or fewer; the machine's
/// profile_threads (OBZ_PROFILE_THREADS), when set, says how many instead (0: none).
unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine);

/// The makers of a Word batch on these enterprises, one per thread: each with a copy of the
/// command state of `ctx` (indicators::CommandCopy) on a user interface of its own that only
/// keeps the warnings, a copy of the templates of `templates` and the Word sink on them. The
/// profiles are the ones AssembleProfile makes with WordTemplateHooks; `ctx` and `selection`
/// must outlive the makers.
std::vector<ProfilesAhead::Make> WordProfileMakers(const indicators::IndicatorContext& ctx,
                                                   const Selection& selection, unsigned threads,
                                                   ClipWords& templates);

}  // namespace output
