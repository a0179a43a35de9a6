/*
 * Converts a merged document by cutting it into runs of consecutive pastes, having several
 * LibreOffice workers convert these side by side, and joining the results in document order. Both
 * public conversions go through ConvertParts and differ only in the join they hand it: qpdf for
 * PDF, the docx or odt joiner for text documents. Workers take part numbers from a shared counter
 * and write numbered files into a temporary folder, while the calling thread reports progress and
 * runs the wait pump. The first failure, or an exception from the pump, stops the remaining work,
 * and joining starts only after all the workers have ended.
 */
#include "document/office/pdf_parts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "document/office/docx_join.h"
#include "document/rtf/merge.h"
#include "platform/files.h"

namespace document::office {
namespace {

constexpr unsigned kMaxConverters = 8;

// An explicit count is taken as it is; otherwise half the cores, between 1 and kMaxConverters: 1
// core gives 1, 6 give 3, 32 give 8.
unsigned ConverterCount(const PdfPartsPlan& plan) {
  if (plan.converters > 0) return plan.converters;
  return std::clamp(plan.cores / 2, 1u, kMaxConverters);
}

void WriteBytes(const std::string& os_path, std::string_view bytes) {
  std::FILE* out = platform::OpenFile(platform::FsPath(os_path), "wb");
  bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
  // write.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) throw std::runtime_error("не удалось записать " + os_path);
}

// The last non-blank line, cut to 300 bytes so that an error message stays short; empty when the
// output is all whitespace.
std::string LastLine(const std::string& output) {
  const std::size_t end = output.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  std::size_t start = output.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return output.substr(start, std::min<std::size_t>(end + 1 - start, 300));
}

// The parts converted by the workers, their first failure, and the wake-up of the caller.
struct PartsState {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::string failure;  // the first failing part's message
  // Workers that have not finished yet; guarded by the mutex and set before the first thread
  // starts.
  unsigned running = 0;

  void Fail(const std::string& message) {
    std::lock_guard lock(mutex);
    // Once stop is set, later exceptions are mere consequences of it (the "stopped" thrown by
    // stop_check), so they must not replace the first message or pass for a failure after the
    // caller stopped.
    if (failure.empty() && !stop) failure = message;
    stop = true;
  }
};

}  // namespace

// The ranges are half-open, adjoin one another and cover all pastes; none is empty or longer than
// per_part (0 counts as 1).
std::vector<std::pair<std::size_t, std::size_t>> PdfPartRanges(std::size_t pastes,
                                                               std::size_t per_part,
                                                               unsigned converters) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (pastes == 0) return ranges;
  per_part = std::max<std::size_t>(per_part, 1);
  // Whole rounds of the converters: the parts of the last round are no longer than the others,
  // so no converter works alone at the end.
  const std::size_t side = std::max(converters, 1u);
  const std::size_t needed = (pastes + per_part - 1) / per_part;
  // With 10 pastes, 4 per part and 2 converters, needed is 3 and is rounded up to 4 parts: 0-2,
  // 2-5, 5-7, 7-10. The limit of one part per paste keeps ranges from being empty.
  const std::size_t parts = std::min(pastes, (needed + side - 1) / side * side);
  for (std::size_t i = 0; i < parts; ++i)
    ranges.emplace_back(pastes * i / parts, pastes * (i + 1) / parts);
  return ranges;
}

void JoinPdfFiles(const std::string& qpdf, const std::vector<std::string>& parts,
                  const std::string& output) {
  std::vector<std::string> argv = {qpdf, "--empty", "--pages"};
  argv.insert(argv.end(), parts.begin(), parts.end());
  argv.insert(argv.end(), {"--", output});
  // A minute plus one second per part.
  const auto limit = std::chrono::seconds(60 + parts.size());
  platform::TempFolder work_dir;
  platform::ProcessResult run = platform::RunProgram(argv, work_dir.Path(), limit);
  // Exit status 3: written, with warnings about the input.
  if (run.started && !run.timed_out && run.signal == 0 &&
      (run.exit_code == 0 || run.exit_code == 3))
    return;
  std::string message = !run.started ? "не удалось запустить qpdf: " + qpdf
                        : run.timed_out
                            ? "qpdf не закончил работу вовремя"
                            : "qpdf завершился с кодом " + std::to_string(run.exit_code);
  if (std::string line = LastLine(run.output); !line.empty()) message += ": " + line;
  throw std::runtime_error(message);
}

// Returns -1 for every failure, output that is not a number included. Unlike the join, it accepts
// exit status 0 only.
int PdfPageCount(const std::string& qpdf, const std::string& pdf) {
  platform::TempFolder work_dir;
  platform::ProcessResult run =
      platform::RunProgram({qpdf, "--show-npages", pdf}, work_dir.Path(), std::chrono::seconds(60));
  if (!run.started || run.timed_out || run.exit_code != 0) return -1;
  try {
    return std::stoi(run.output);
  } catch (const std::exception&) {
    return -1;
  }
}

namespace {

// Converts the parts of `document` to `to` side by side into a private folder and joins
// them with `join` (the parts' OS paths in order, the folder); returns what the join gives.
using PartsJoin =
    std::function<std::string(const std::vector<std::string>& parts, const std::string& folder)>;

std::string ConvertParts(const rtf::MergedDocument& document, const std::string& soffice,
                         const std::string& to, const PartsJoin& join, const ConversionLimit& limit,
                         const PdfPartsPlan& plan, const platform::WaitPump& pump,
                         const PdfPartsProgress& progress) {
  const unsigned converters = ConverterCount(plan);
  const auto ranges =
      PdfPartRanges(document.paste_starts().size(), plan.pastes_per_part, converters);
  if (ranges.empty()) throw std::runtime_error("в документе нет страниц для преобразования");
  platform::TempFolder folder;
  auto part_path = [&folder, &to](std::size_t i) {
    return folder.Path() + "/part" + std::to_string(i + 1) + "." + to;
  };
  PartsState state;
  auto work = [&] {
    try {
      // Each worker has its own converter, created inside the try so that a failure here is
      // reported like that of a part.
      LibreOffice office(soffice, limit);
      // A part stops at once when another one failed or the caller stopped.
      const platform::WaitPump stop_check = [&state] {
        if (state.stop) throw std::runtime_error("stopped");
      };
      // The atomic increment gives each range to one worker, whichever is free first, so parts may
      // finish out of order.
      for (std::size_t i; !state.stop && (i = state.next++) < ranges.size();) {
        const auto [first, last] = ranges[i];
        const std::string bytes =
            office.Convert(document.PastesRtf(first, last), ".rtf", to, stop_check, last - first);
        WriteBytes(part_path(i), bytes);
        ++state.done;
        state.changed.notify_all();
      }
    } catch (const std::exception& e) {
      state.Fail(e.what());
    }
    std::lock_guard lock(state.mutex);
    --state.running;
    state.changed.notify_all();
  };
  const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(converters, ranges.size()));
  std::vector<std::thread> pool;
  state.running = threads;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  std::exception_ptr stopped;  // what the caller's pump threw
  {
    std::unique_lock lock(state.mutex);
    while (state.running > 0) {
      // The 50 ms limit keeps progress and the pump running during long conversions, and also
      // covers a wake-up missed because done changes outside the mutex.
      state.changed.wait_for(lock, std::chrono::milliseconds(50));
      // Workers need the mutex to fail or finish, so it is not held while the caller's callbacks
      // run.
      lock.unlock();
      if (progress) progress(state.done, ranges.size());
      if (pump && !stopped) {
        try {
          pump();
        } catch (...) {
          // The exception is kept until the threads are joined, since they still use this
          // function's locals. The pump is not called again after it.
          stopped = std::current_exception();
          state.stop = true;
        }
      }
      lock.lock();
    }
  }
  for (std::thread& thread : pool) thread.join();
  // The caller's own exception takes precedence over a part's failure.
  if (stopped) std::rethrow_exception(stopped);
  if (!state.failure.empty()) throw std::runtime_error(state.failure);
  std::vector<std::string> parts;
  // Paths are listed by part number, not by order of completion, which keeps the document's order.
  for (std::size_t i = 0; i < ranges.size(); ++i) parts.push_back(part_path(i));
  return join(parts, folder.Path());
}

}  // namespace

std::string ConvertToPdfInParts(const rtf::MergedDocument& document, const std::string& soffice,
                                const std::string& qpdf, const ConversionLimit& limit,
                                const PdfPartsPlan& plan, const platform::WaitPump& pump,
                                const PdfPartsProgress& progress) {
  const PartsJoin join = [&qpdf](const std::vector<std::string>& parts, const std::string& folder) {
    const std::string joined = folder + "/joined.pdf";
    JoinPdfFiles(qpdf, parts, joined);
    std::optional<std::string> bytes = platform::ReadOsFile(joined);
    if (!bytes) throw std::runtime_error("не удалось прочитать " + joined);
    return std::move(*bytes);
  };
  return ConvertParts(document, soffice, "pdf", join, limit, plan, pump, progress);
}

std::string ConvertToTextDocumentInParts(const rtf::MergedDocument& document,
                                         const std::string& soffice, const std::string& to,
                                         const ConversionLimit& limit, const PdfPartsPlan& plan,
                                         const platform::WaitPump& pump,
                                         const PdfPartsProgress& progress) {
  // Checked before any part is converted, so an unsupported format costs no LibreOffice run.
  if (to != "docx" && to != "odt") throw JoinImpossible(to + " documents are not joined");
  const PartsJoin join = [&to](const std::vector<std::string>& parts, const std::string&) {
    return to == "docx" ? JoinDocxParts(parts) : JoinOdtParts(parts);
  };
  return ConvertParts(document, soffice, to, join, limit, plan, pump, progress);
}

}  // namespace document::office
