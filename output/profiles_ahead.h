// Profiles of a Word batch made ahead on threads of their own. Each thread fills its own
// copy of the templates in a fill context of its own, over the one snapshot of the command;
// the batch takes the profiles in its order and appends them to its document as if it had
// filled them itself. The workbook's rows are made ahead the same way (MadeAhead of its own
// product).
//
//   ProfilesAhead ahead(selection.size(),
//                       WordProfileMakers(ctx.Command, selection, threads, store));
//   for (i ...) {
//     MadeProfile made = ahead.Next();
//     document.Append(made.text_block, made.repeated);
//   }
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document/office/clipboard.h"
#include "indicators/context.h"
#include "output/batch.h"
#include "output/completeness.h"
#include "output/template_store.h"

namespace output {

/// One filled profile: the block of its text (and a closing zero), the parts of that text
/// that are its template's (the hints of DocumentBuilder::Append), and the warnings its
/// making gave (told by the batch's thread, which alone talks to the user); with the check asked
/// for, which forms of the period the enterprise lacks.
struct MadeProfile {
  document::office::ClipBlock text_block;
  std::vector<document::rtf::RepeatedText> repeated;
  std::vector<std::string> warnings;
  std::optional<EnterpriseCompleteness> completeness;
};

/// Makes the products 0 .. count − 1 (a profile, a workbook row) on threads of their own, at
/// most a few per thread ahead of the one taken last, and hands them out in order: a bounded
/// queue under one mutex, the makers waiting for room and the taker for its next product.
template <typename Made>
class MadeAhead {
 public:
  /// Makes product `index` into `out`; called on one thread only.
  using Make = std::function<void(std::size_t index, Made& out)>;

  /// One thread per maker; std::invalid_argument without any.
  MadeAhead(std::size_t count, std::vector<Make> makers)
      : count_(count), places_(std::max<std::size_t>(1, makers.size()) * kPlacesPerThread) {
    if (makers.empty()) throw std::invalid_argument("no thread to make the profiles on");
    threads_.reserve(makers.size());
    // A thread that cannot be started stops those started (jthread) and is thrown.
    for (Make& make : makers) threads_.emplace_back([this, make = std::move(make)] { Work(make); });
  }
  /// Stops the threads; products not taken are dropped.
  // The stop is a flag under the threads' own mutex, so a thread waiting for room is woken by
  // the very notification it waits for, whatever the thread library makes of stop callbacks
  // (a stopped batch of the Windows window was seen waiting for ever under Wine).
  ~MadeAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    taken_.notify_all();
  }
  MadeAhead(const MadeAhead&) = delete;
  MadeAhead& operator=(const MadeAhead&) = delete;

  /// The next product in order, once it is made. What making it threw is thrown here, at
  /// its turn. Precondition: fewer calls than `count`.
  Made Next() {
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
    return std::move(place.product);
  }

 private:
  // Products made ahead per thread that makes them: enough that the taker seldom waits, few
  // enough that they take little memory (a profile is some tens of kilobytes).
  static constexpr std::size_t kPlacesPerThread = 4;

  struct Place {
    bool made = false;
    Made product;
    std::exception_ptr error;
  };

  void Work(const Make& make) {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        // Room for product i once the taker has taken product i − places.
        taken_.wait(lock, [this] {
          return stopping_ || next_to_make_ >= count_ ||
                 next_to_make_ < next_to_take_ + places_.size();
        });
        if (stopping_ || next_to_make_ >= count_) return;
        index = next_to_make_++;
      }
      Place place;
      try {
        make(index, place.product);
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

  const std::size_t count_;
  std::mutex mutex_;
  std::condition_variable made_;   // a product was made
  std::condition_variable taken_;  // a place was freed, or the taker stops
  bool stopping_ = false;          // the taker ends: the threads make nothing more
  std::vector<Place> places_;      // product i in place i % size, while it waits
  std::size_t next_to_make_ = 0;
  std::size_t next_to_take_ = 0;
  std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

/// The profiles of a Word batch made ahead.
using ProfilesAhead = MadeAhead<MadeProfile>;

/// How many threads make the profiles of a Word batch of `count` enterprises beside the
/// batch itself: none for a short batch or a machine of two cores or fewer; the machine's
/// profile_threads (OBZ_PROFILE_THREADS), when set, says how many instead (0: none).
unsigned ProfileThreadsFor(std::size_t count, const platform::Machine& machine);

/// How many threads make the rows of a workbook of `count` enterprises ahead: as many as
/// ProfileThreadsFor, but also one on a machine of two processors, since the workbook's
/// thread only writes the rows made and leaves the other processor to them.
unsigned RowThreadsFor(std::size_t count, const platform::Machine& machine);

/// The makers of a Word batch on these enterprises, one per thread: each with a fill context
/// of its own over `command` (read only, shared by all), a copy of the templates of
/// `templates` and the Word sink on them; a profile's warnings go with it. The profiles are
/// the ones AssembleProfile makes with WordTemplateHooks; `command` and `selection` must
/// outlive the makers and stay unchanged while they run. With `check` each maker also checks
/// its enterprise's forms (CheckEnterprise on the same tables).
std::vector<ProfilesAhead::Make> WordProfileMakers(const indicators::CommandSnapshot& command,
                                                   const Selection& selection, unsigned threads,
                                                   const TemplateStore& templates,
                                                   bool check = false);

}  // namespace output
