// Path handling of the file layer. Paths inside the program are code page 1251
// and may use "\" or "/"; the OS gets UTF-8 with "/". A path from the OS (the
// current directory, a path typed on the command line) enters through PathFromOs
// of platform/text.h, which carries the characters 1251 lacks, so OsPath gives the
// OS exactly what it named. Like Windows, a name is found case-insensitively when
// the exact one does not exist.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/scratch_file.h"

namespace platform {

/// The lower-case form of a 1251 byte (Latin and Cyrillic letters); others unchanged.
char LowerCase1251(char c);
/// The lower-case form of a 1251 text, the form in which names compare ignoring case.
std::string LowerCase1251(std::string_view text);
/// True when both 1251 texts are equal ignoring the case of Latin and Cyrillic letters.
bool SameText1251(std::string_view a, std::string_view b);

/// The UTF-8 path for the OS. On POSIX "\" becomes "/", and each component
/// that does not exist under its exact name is replaced by the single entry of
/// its folder that matches it ignoring case (with no such entry, or more than
/// one, the exact name is kept and the rest of the path is not searched). On
/// Windows "/" becomes "\" and the file system itself ignores case.
std::string OsPath(std::string_view path1251);

/// The std::filesystem form of a UTF-8 OS path (UTF-16 on Windows, so any name works).
std::filesystem::path FsPath(std::string_view os_path);
/// The UTF-8 OS path of a std::filesystem path.
std::string Utf8Path(const std::filesystem::path& path);

/// The absolute UTF-8 OS path of a path (code page 1251), relative ones taken from the
/// current directory, "." and ".." steps resolved by name: the name to print for the user,
/// whatever folder the command was started from.
std::string AbsoluteOsPath(std::string_view path1251);

/// std::fopen of a path (through the wide-character API on Windows); null when it fails.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

/// The path as a library that opens files with the C runtime's narrow fopen takes it: the
/// UTF-8 OS path itself on POSIX; on Windows the path in the ANSI code page when it has every
/// character of it, else the path with its folder's short name (the file itself may not exist).
std::string CrtPath(std::string_view os_path);

/// The bytes of a file at a UTF-8 OS path; nullopt when it cannot be read.
std::optional<std::string> ReadOsFile(std::string_view os_path);

/// True when something that is no regular file (a folder, a FIFO, a device) has the name.
bool IsSpecialOsFile(std::string_view os_path);

/// Renames a file, replacing an existing target; false when it fails.
bool RenameOsFile(std::string_view old_os_path, std::string_view new_os_path);
/// Deletes a file (never a folder); false when it fails.
bool DeleteOsFile(std::string_view os_path);

/// Makes the folder at a UTF-8 OS path the process's current directory; the reason when it cannot.
std::error_code ChangeDirectory(std::string_view os_path);

/// True when the path names an existing file (a folder is not a file).
bool FileExists(std::string_view path1251);

/// Size in bytes of an existing regular file; -1 when it is missing or not a file.
std::int64_t FileSizeOf(std::string_view path1251);

/// Why a file the program reads whole must not be read, as the end of a sentence that names
/// the file (1251): "не является обычным файлом" (a FIFO would block the read, a device never
/// end it) or "занимает N байт, больше, чем может занимать KIND" when it is larger than
/// `max_bytes` (`kind` a 1251 noun: "шаблон"). Empty when it may be read, and when it is
/// missing.
std::string InputFileProblem(std::string_view path1251, std::int64_t max_bytes,
                             std::string_view kind);

/// The process's current directory (as PathFromOs carries it), without a trailing separator.
std::string CurrentDirectory();

/// Creates or replaces a file with `bytes`, atomically (ReplaceFile); false when it
/// cannot be written whole, and then an existing file is left as it was.
bool WriteTextFile(std::string_view path1251, std::string_view bytes);

/// The outcome of writing a result file.
struct WriteOutcome {
  std::string path;   // the name written, code page 1251 (with its " (N)" when numbered)
  std::string error;  // empty when written; otherwise the OS's reason
  explicit operator bool() const { return error.empty(); }
};

/// Writes `bytes` under `path1251`, replacing the file there: they go into a new
/// temporary file of the same folder (created exclusively, under an unpredictable
/// name, never through a symbolic link), are flushed to the disk, and the temporary
/// file is then renamed over the target (a symbolic link there is replaced, not
/// followed). A failed or interrupted write leaves the old file as it was.
WriteOutcome ReplaceFile(std::string_view path1251, std::string_view bytes);

/// Takes one piece of a file's content; false when it could not be written (then the
/// giver stops).
using PieceSink = std::function<bool(std::string_view piece)>;
/// Gives a file's content to the sink piece by piece, in order; an error text, or empty
/// when all was given.
using PieceSource = std::function<std::string(const PieceSink& write)>;
/// ReplaceFile with the content in pieces, so that it never has to be in memory whole.
/// An error of `content` fails the write as a write error does.
WriteOutcome ReplaceFileInPieces(std::string_view path1251, const PieceSource& content);

/// Where a content given in pieces goes: `bytes` takes pieces as a PieceSink does,
/// `scratch` a part of a scratch file (copied file to file where the system can).
struct FileSinks {
  PieceSink bytes;
  std::function<bool(const ScratchFile& file, std::uint64_t offset, std::uint64_t size)> scratch;
};
/// ReplaceFileInPieces whose content may also give parts of a scratch file.
WriteOutcome ReplaceFileFromPieces(std::string_view path1251,
                                   const std::function<std::string(const FileSinks&)>& content);

/// Makes the whole content of a scratch file the file `path1251`, as ReplaceFile would
/// write it (the mode of a file replaced, flushed to the disk, renamed into place), but
/// without copying it: the scratch file itself gets the name, where the system allows it
/// (POSIX, the scratch file on the target's file system). It is then marked saved. False
/// when this cannot be done, and then nothing has changed.
bool ReplaceFileWithScratch(std::string_view path1251, ScratchFile& file);

/// Writes `bytes` as a new file, never replacing one: under `path1251` when no file
/// has that name, else under the first free NumberedName 2, 3, ...
WriteOutcome WriteNewFile(std::string_view path1251, std::string_view bytes);

/// Creates an empty file under the first free NumberedName of `path1251` (as
/// WriteNewFile names it), so that a later ReplaceFile of that name replaces nothing
/// but the reservation.
WriteOutcome ReserveNewFile(std::string_view path1251);

/// The name with " (n)" before its extension ("out\a.csv", 2 gives "out\a (2).csv");
/// n <= 1 gives the name unchanged.
std::string NumberedName(std::string_view path1251, int n);

/// The extension of the name in lower case, with its dot (".pdf"); "" when it has none.
std::string ExtensionOf(std::string_view path1251);

/// The name with its extension replaced ("a.b\x.pdf", ".rtf" gives "a.b\x.rtf").
std::string WithExtension(std::string_view path1251, std::string_view extension);

/// The folder part of a path, without its trailing separator ("" for a bare name).
std::string FolderOf(std::string_view path1251);

/// True when the path names an existing folder.
bool FolderExists(std::string_view path1251);

/// Why a result cannot be written into `folder1251` ("" is the current directory):
/// empty when it is a folder the program may create files in, else the reason.
std::string FolderWriteProblem(std::string_view folder1251);

/// Creates the folder and its missing parents; empty when it exists afterwards,
/// else the OS's reason.
std::string CreateFolders(std::string_view folder1251);

/// A path as the OS writes it, for messages: "/" for every "\" (code page 1251).
std::string DisplayPath(std::string_view path1251);

/// Removes a file; true when it is gone afterwards.
bool RemoveFile(std::string_view path1251);

}  // namespace platform
