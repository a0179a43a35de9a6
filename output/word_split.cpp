/*
 * Makes one document per selected enterprise with a single Word engine and names it after the
 * enterprise's code and short name. The extension decides the path: ".rtf" and ".doc" are saved
 * straight to their target inside the loop, while ".docx", ".odt" and ".pdf" are first saved as
 * RTF in a temporary folder and queued. After the batch is finished, ConvertAll works through that
 * queue with a few threads and puts the results under their final names. Problems found before the
 * loop are collected in the context, and a failed save or conversion ends the command with an
 * error result.
 */
#include "output/word_split.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "document/office/libreoffice.h"
#include "document/office/office_engine.h"
#include "indicators/forms.h"
#include "output/document_builder.h"
#include "output/profile.h"
#include "output/profiles_ahead.h"
#include "output/template_store.h"
#include "platform/files.h"
#include "platform/text.h"

namespace output {

using namespace platform::literals;
using indicators::IndicatorContext;

namespace {

// Upper bound on LibreOffice processes running at once, however many cores the machine has.
constexpr unsigned kMaxConverters = 4;

// Expects the extension with its dot, unlike IsSplitFormat, which takes the bare name.
bool NeedsConverter(std::string_view extension) {
  return extension == ".docx" || extension == ".odt" || extension == ".pdf";
}

// Binary mode hands the RTF bytes to the converter unchanged, with no line-end translation.
std::string ReadOsFile(const std::string& os_path) {
  std::ifstream in(os_path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One document made by the batch and waiting for its conversion: the RTF the engine saved
// and the name it goes to.
struct PendingConversion {
  std::string rtf_os_path;
  // The name asked for. The name written can differ when it is taken, so ConvertAll reports the
  // path from the write's outcome.
  std::string target1251;
};

// Converts the documents with several LibreOffice processes (each with its own profile
// folder) and writes each result under a new name. The names written, in batch order; the
// first failure is thrown after all have run.
std::vector<std::string> ConvertAll(const std::vector<PendingConversion>& pending,
                                    std::string_view extension, bool replace, unsigned cores) {
  std::optional<std::string> soffice = platform::FindSoffice(document::office::OfficeProgram());
  if (!soffice) throw std::runtime_error("LibreOffice (soffice) не найден"_w);
  // Drops the dot, ".pdf" becoming "pdf". The extension must not be empty, which holds because
  // NeedsConverter has accepted it.
  const std::string target_ext(extension.substr(1));
  // Sized up front so that a thread fills the slot of its own document without a lock, and the
  // names keep the batch order whichever conversion ends first.
  std::vector<std::string> written(pending.size());
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  auto work = [&] {
    document::office::LibreOffice office(*soffice, document::office::OfficeTimeLimit());
    // The atomic increment gives an index to one thread only. With 3 documents and 2 threads, 0, 1
    // and 2 are handed out once, then both threads draw 3 or more and stop.
    for (std::size_t i; (i = next++) < pending.size();) {
      try {
        std::string bytes;
        try {
          bytes = office.Convert(ReadOsFile(pending[i].rtf_os_path), ".rtf", target_ext);
        } catch (const std::exception& error) {  // the converter's texts are UTF-8
          throw std::runtime_error(
              SaveFailedMessage(pending[i].target1251, platform::Utf8ToCp1251(error.what())));
        }
        platform::WriteOutcome saved = replace
                                           ? platform::ReplaceFile(pending[i].target1251, bytes)
                                           : platform::WriteNewFile(pending[i].target1251, bytes);
        if (!saved) throw std::runtime_error(SaveFailedMessage(saved.path, saved.error));
        written[i] = saved.path;
      } catch (...) {
        // An exception leaving a thread function would terminate the program, so it is stored
        // here. The first one in time is kept, and the loop goes on with the next document.
        std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // A core count of 0 is taken as 1, and 16 as 4. The loop below also starts no more threads than
  // there are documents.
  const unsigned threads = std::clamp(cores, 1u, kMaxConverters);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, pending.size()); ++t) {
    pool.emplace_back(work);
  }
  // All threads are joined before the rethrow, because they use this function's locals by
  // reference and destroying a joinable thread terminates the program.
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
  return written;
}

// The write test runs only when creating the folder gave no problem. The first problem text found
// is recorded in the context, and false tells the caller to stop.
bool PrepareFolder(IndicatorContext& ctx, std::string_view folder) {
  std::string problem = platform::CreateFolders(folder);
  if (problem.empty()) problem = platform::FolderWriteProblem(folder);
  if (problem.empty()) return true;
  indicators::CommandError error = SaveFailed(folder, problem);
  // Marks the error as one of the folder, so that it can be told from a failure to save a single
  // document.
  error.kind = indicators::CommandErrorKind::kResultFolder;
  ctx.Fail(std::move(error));
  return false;
}

}  // namespace

// The comparison is exact: "pdf" passes, "PDF" and ".pdf" do not.
bool IsSplitFormat(std::string_view format) {
  return format == "rtf" || format == "doc" || format == "docx" || format == "odt" ||
         format == "pdf";
}

// For code "123" and short name Plant "A". the quotes turn into "_" and the final dot is cut,
// giving "123 Plant _A_".
std::string SplitFileStem(const directory::TRecPred& rec) {
  std::string stem = rec.Code + " " + rec.ShortName;
  for (char& c : stem) {
    // The cast matters: Cyrillic letters in code page 1251 lie above 127, and with a signed char
    // they would be negative and pass for control characters.
    const bool refused = static_cast<unsigned char>(c) < 32 ||
                         std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    if (refused) c = '_';
  }
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  return stem;
}

indicators::CommandResult RunWordSplit(IndicatorContext& ctx, const indicators::Settings& settings,
                                       Selection selection, std::uint8_t def_month,
                                       std::string_view folder, std::string_view extension,
                                       bool replace) {
  BatchGuard batch(ctx);
  const bool convert = NeedsConverter(extension);
  BatchGuard::Plan plan;
  plan.check = [&] {
    if (!PrepareFolder(ctx, folder)) return false;
    if (!convert || document::office::OfficeConverterAvailable()) return true;
    ctx.Fail(ConverterMissing(folder, extension));
    return false;
  };
  // The templates the profiles are filled in: the command's own.
  TemplateStore templates;
  // The engine is connected first because the templates are opened through it. They are moved into
  // the outer variable, since the profile maker needs them long after this step.
  plan.open = [&] {
    if (!batch.ConnectWord()) return false;
    std::optional<TemplateStore> opened = OpenTemplates(ctx, batch.Word(), settings);
    if (opened) templates = std::move(*opened);
    return opened.has_value();
  };
  plan.stay_on_top = true;
  if (!batch.Start(selection, settings, def_month, plan)) return ctx.TakeErrors();

  std::string dir(folder);
  // "C:\out" gets a closing backslash. An empty folder stays empty, so the target is then a bare
  // file name.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  // Created only for formats to convert, and held until the function returns, so the RTF files are
  // still there when ConvertAll reads them.
  std::optional<platform::TempFolder> work;
  if (convert) work.emplace();
  std::vector<std::string> written;
  std::vector<PendingConversion> pending;
  std::size_t made = 0;
  // Each profile, made as the Word batch makes it, goes into a document of its own.
  OfficeDocument document(batch.Word());
  const ProfilesAhead::Make make_profile =
      std::move(WordProfileMakers(ctx.Command, selection, 1, templates).front());
  MadeProfile profile;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    const directory::TRecPred& rec = *selection[i];
    document.NewDocument();
    // Starts from an empty profile so that no text or warning of the previous enterprise is
    // carried over.
    profile = MadeProfile{};
    make_profile(i, profile);
    for (const std::string& warning : profile.warnings) ctx.Ui().Warn(warning);
    document.Append(profile.text_block, profile.repeated);
    const std::string target = dir + SplitFileStem(rec) + std::string(extension);
    if (convert) {
      // Saved as RTF now, converted together once the batch is done.
      std::string rtf = work->Path() + "/" + std::to_string(i) + ".rtf";
      // The temporary name is the batch index, so two enterprises with the same stem do not
      // overwrite each other's RTF.
      if (!document.SaveAs(platform::PathFromOs(rtf), DocumentBuilder::Format::kRtf))
        return SaveFailed(target, document.LastError());
      pending.push_back({rtf, target});
    } else if (replace) {
      // Saved as --out is: through a temporary file renamed over the old one.
      if (!document.SaveAs(target)) return SaveFailed(target, document.LastError());
      written.push_back(target);
    } else {
      // A file that cannot be saved fails the command; the files saved before it stay.
      platform::WriteOutcome reserved = platform::ReserveNewFile(target);
      // The name is reserved before the save so that the document goes to a file this command has
      // claimed. When the save fails, the reserved file is removed and leaves no empty document
      // behind.
      if (!reserved || !document.SaveAs(reserved.path)) {
        const std::string reason = reserved ? document.LastError() : reserved.error;
        if (reserved) platform::RemoveFile(reserved.path);
        return SaveFailed(reserved ? reserved.path : target, reason);
      }
      written.push_back(reserved.path);
    }
    document.CloseDocument();
    // Counted after the document is saved or queued. A stop after index 2 of 10 gives 3 made and a
    // stopped result; a stop on the last one does not count as stopped.
    made = i + 1;
    ctx.Ui().Gauge().SetPosition(static_cast<int>(i));
    ctx.Ui().ProcessMessages();
    if (ctx.Ui().StopRequested()) break;
  }
  batch.Finish();
  // Also runs after a stop, so the profiles already queued still become documents.
  if (convert) {
    try {
      for (std::string& name : ConvertAll(pending, extension, replace, ctx.Machine().cores))
        written.push_back(std::move(name));
    } catch (const std::exception& error) {
      return indicators::CommandError{indicators::CommandErrorKind::kSave, std::nullopt,
                                      std::string(folder), error.what()};
    }
  }
  indicators::CommandMade result;
  result.files = std::move(written);
  result.enterprises = made;
  result.stopped = made < selection.size();
  return result;
}

}  // namespace output
