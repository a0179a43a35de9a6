/*
 * Turns document bytes into another format by running soffice on a file in a folder made for that
 * run. Convert writes the input there, gets its time limit from ConversionLimit::For, runs the
 * program, then judges the outcome before reading the result back into memory. Failures along this
 * path surface as std::runtime_error, with the last line of the program's output added where it
 * may explain the cause. Runs of one LibreOffice object share its temporary folder, its profile
 * and the counter that names the run folders.
 */
#include "document/office/libreoffice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "document/office/document_check.h"
#include "platform/files.h"

namespace document::office {

namespace fs = std::filesystem;

namespace {

std::string ReadWholeFile(const std::string& os_path) {
  std::optional<std::string> bytes = platform::ReadOsFile(os_path);
  if (!bytes) throw std::runtime_error("не удалось прочитать " + os_path);
  // The move is needed because a value inside an optional is not moved implicitly on return;
  // without it the whole file would be copied.
  return std::move(*bytes);
}

void WriteWholeFile(const std::string& os_path, std::string_view bytes) {
  std::FILE* out = platform::OpenFile(platform::FsPath(os_path), "wb");
  bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here after a
  // successful fwrite.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) throw std::runtime_error("не удалось записать " + os_path);
}

}  // namespace

std::string FileUrl(std::string_view os_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string path(os_path);
#ifdef _WIN32
  for (char& c : path)
    if (c == '\\') c = '/';
#endif
  std::string url = "file://";
  // A drive letter: file:///C:/folder
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    // A drive path lacks the leading slash that a POSIX path brings itself, and its colon must
    // skip the loop below, which would write it as %3A.
    url += '/';
    url += path.substr(0, 2);
    path.erase(0, 2);
  }
  for (char ch : path) {
    // Where char is signed, a byte above 127 would be negative and the shift below would index
    // outside kHex.
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::chrono::milliseconds ConversionLimit::For(std::size_t bytes, std::size_t pages) const {
  constexpr std::size_t kMegabyte = 1024 * 1024;
  // Rounds up to started megabytes: 1.5 MB counts as 2, and empty input as 0.
  const auto megabytes = static_cast<std::int64_t>((bytes + kMegabyte - 1) / kMegabyte);
  const auto n = static_cast<double>(pages);
  const auto by_pages = std::chrono::milliseconds(
      static_cast<std::int64_t>(static_cast<double>(per_page.count()) * n * (1 + n / 2000)));
  // With the defaults, 1.5 MB and 100 pages give 60 s + max(40 s, 42 s) = 102 s.
  return base + std::max(per_mb * megabytes, by_pages);
}

LibreOffice::LibreOffice(std::string soffice, ConversionLimit limit)
    : soffice_(std::move(soffice)), limit_(limit) {}

namespace {

// The last line of a program's output that says something, for a message.
std::string LastLine(const std::string& output) {
  std::size_t end = output.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  // Searching back from the last visible character skips trailing line ends: "a\nb\n" yields "b".
  std::size_t start = output.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return output.substr(start, std::min<std::size_t>(end + 1 - start, 300));
}

std::string WithOutput(std::string message, const std::string& output) {
  std::string line = LastLine(output);
  if (!line.empty()) message += ": " + line;
  return message;
}

}  // namespace

std::string LibreOffice::Convert(std::string_view bytes, std::string_view input_ext,
                                 std::string_view target_ext, const platform::WaitPump& pump,
                                 std::size_t pages) {
  // Each run gets fresh folders, and the input a fixed plain name, so that no
  // name from outside reaches the command line.
  std::string run_dir = folder_.Path() + "/run" + std::to_string(++runs_);
  std::string out_dir = run_dir + "/out";
  fs::create_directories(platform::FsPath(out_dir));
  // Cleans up on return and on a throw alike; the error_code overload keeps a failed removal from
  // throwing out of the destructor.
  struct RemoveRunFolder {
    const std::string& path;
    ~RemoveRunFolder() {
      std::error_code ignored;
      fs::remove_all(platform::FsPath(path), ignored);
    }
  } remove_run_folder{run_dir};
  std::string ext(input_ext);
  if (ext.empty() || ext.front() != '.') ext = "." + ext;
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
      throw std::runtime_error("недопустимое расширение файла");
  std::string input = run_dir + "/document" + ext;
  WriteWholeFile(input, bytes);

  std::vector<std::string> argv = {
      soffice_,       "-env:UserInstallation=" + FileUrl(folder_.Path() + "/profile"),
      "--headless",   "--invisible",
      "--norestore",  "--nologo",
      "--nodefault",  "--nolockcheck",
      "--convert-to", std::string(target_ext),
      "--outdir",     out_dir,
      input};
  const std::chrono::milliseconds limit = limit_.For(bytes.size(), pages);
  platform::ProcessResult run = platform::RunProgram(argv, run_dir, limit, pump);
  // A target may name an export filter after a colon; only the part before it is the extension of
  // the output file.
  std::string target_base(target_ext.substr(0, target_ext.find(':')));
  std::string output = out_dir + "/document." + target_base;
  if (!run.started) throw std::runtime_error("не удалось запустить LibreOffice: " + soffice_);
  if (run.timed_out) {
    // Adding 999 ms rounds up to whole seconds, so 80.5 s is reported as 81.
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(limit + std::chrono::milliseconds(999));
    throw std::runtime_error("LibreOffice не закончил работу за " +
                             std::to_string(seconds.count()) + " с");
  }
  if (run.signal != 0)
    throw std::runtime_error("LibreOffice завершился по сигналу " + std::to_string(run.signal));
  if (run.exit_code != 0)
    throw std::runtime_error(
        WithOutput("LibreOffice завершился с кодом " + std::to_string(run.exit_code), run.output));
  // An exit status of 0 does not prove that a file was written, so its presence is tested
  // separately.
  std::error_code ec;
  if (!fs::is_regular_file(platform::FsPath(output), ec))
    throw std::runtime_error(
        WithOutput("LibreOffice не создал документ " + target_base, run.output));
  std::string converted = ReadWholeFile(output);
  if (std::string problem = DocumentFormatProblem(converted, target_base); !problem.empty())
    throw std::runtime_error("LibreOffice создал повреждённый документ " + target_base + " (" +
                             problem + ")");
  return converted;
}

}  // namespace document::office
