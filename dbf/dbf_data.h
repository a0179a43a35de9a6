// The DBF table reader: an open dBASE table ("name.dbf", with its "name.dbt"
// memo file when there is one), walked record by record in file order.
//
// Usage:
//   dbf::TDBF_Data table(path_without_extension);        // Mode "r", opened at once
//   if (!table.IsOpen()) ...;
//   for (table.First(true); !table.Eof(); table.Next(true)) {
//     util::Variant name = table.FieldText("NAME");      // trimmed text
//     util::Variant code = table.FieldValue(util::Variant(0));  // the first field
//   }
//
// Values are never Null: a missing field, an index beyond the fields or a
// closed table give the empty string. Texts are code page 1251 after the
// conversion chosen by CodePageMode (1: from code page 866, the default).
// Every number of the file is untrusted: no header or descriptor makes the
// reader read outside its buffers, loop without end or allocate without bound.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/file.h"
#include "platform/clock.h"
#include "util/variant.h"

namespace dbf {

/// Bytes of one record and other raw buffers.
using ar_buf = std::vector<std::uint8_t>;

/// The first 32 bytes of a data file; numbers little-endian in the file.
struct TDBF_Header {
  std::uint8_t Version = 0;
  std::uint8_t Year = 0;  // of the last update, year mod 100
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
  std::uint32_t RecordCount = 0;            // as stored, not checked against the file size
  std::uint16_t HeaderLength = 0;           // file offset of record 1
  std::uint16_t RecordLength = 0;           // deletion mark included
  std::array<std::uint8_t, 20> Reserved{};  // bytes 12..31, kept as read

  static TDBF_Header Decode(const std::uint8_t (&bytes)[32]);
  void Encode(std::uint8_t (&bytes)[32]) const;
  /// The typed layout: the seven low bits of the version byte all set (0x7F, 0xFF).
  bool IsTypedLayout() const { return (Version & 0x7F) == 0x7F; }
  /// The language-driver byte (offset 29): the code page the table's text is in.
  std::uint8_t LanguageDriver() const { return Reserved[29 - 12]; }
};

/// One field of a table.
struct TDBF_FieldDef {
  std::string Name;          // stored name up to its first NUL, at most 10 characters
  char FieldType = 0;        // stored type letter
  std::uint16_t Offset = 0;  // first byte in the record buffer; 1 for the first field
  std::uint16_t Size = 0;    // bytes in a typed-layout record (P of length 255 takes 256); 0 in
                             // the text layout
  std::uint8_t Len = 0;      // stored field length
  std::uint8_t Dec = 0;      // stored decimal count
  friend bool operator==(const TDBF_FieldDef&, const TDBF_FieldDef&) = default;
};

/// The field descriptors of a table, in descriptor order (at most 255).
struct TDBF_Fields {
  std::vector<TDBF_FieldDef> Fields;
  std::uint8_t Count = 0;
};

/// Bytes the value of a field takes in a typed-layout record.
std::uint16_t TypedFieldSize(char field_type, std::uint8_t len, std::uint8_t dec);

/// The pending line of a table's ".log" file, held open while a writable table is.
struct TLog {
  std::unique_ptr<TFileHandle> File;
  std::string Line;
};

/// Code-page conversion of text values: 1 DosToWin (866 to 1251), 2 WinToDos,
/// any other value none.
enum : std::uint8_t { kCodePageNone = 0, kCodePageDosToWin = 1, kCodePageWinToDos = 2 };

/// Copied into every new reader's CodePageMode; 1 at start.
extern std::uint8_t DefaultCodePageMode;

/// The CodePageMode for a table whose language-driver byte is `marking`: the Russian DOS
/// drivers 0x26 and 0x65 convert from 866; the Windows drivers (0xC9 Russian 1251, 0x57
/// ANSI, 0x03 and the other Windows code pages) take the text as it is; 0 and every other
/// byte keep `unmarked_mode`.
std::uint8_t CodePageModeOfMarking(std::uint8_t marking, std::uint8_t unmarked_mode);

/// Why the last Open of a table failed.
enum class TOpenFailure : std::uint8_t {
  kNone,            // it is open
  kNoFile,          // no ".dbf" file
  kNotRegularFile,  // a FIFO, a directory or a device: never opened, it could block the reads
  kCannotOpen,      // the file exists but the system refused to open it
};

/// What the memo reads of a table found wrong with its memo file.
struct TMemoDamage {
  enum class File : std::uint8_t {
    kOpen,            // the memo file is open (or none was needed)
    kMissing,         // no ".dbt" file
    kNotRegularFile,  // a FIFO, a directory or a device
    kCannotOpen,      // the system refused to open it
  };
  File file = File::kOpen;
  bool block_numbers_shown = false;  // a memo value fell back to its block number
  bool no_header = false;            // the memo file is shorter than its 4-byte header
  bool zeroed_header = false;        // its next free block is 0: the file's blocks bound it
  std::uint32_t past_end = 0;        // memos that point past the end of the memo file
  std::uint32_t first_past_end = 0;  // the block the first of them points to
  std::uint32_t unended = 0;         // memos without an end mark, cut at kMaxMemoText
  std::uint32_t first_unended = 0;
};

/// The longest memo text read: a memo without its end mark stops here.
inline constexpr std::size_t kMaxMemoText = 64 * 1024;

/// Opening attempts of WaitMode 1 and the pause between them.
inline constexpr int kWaitAttempts = 20;
inline constexpr int kWaitPauseMs = 100;

class TDBF_Data {
 public:
  /// Create: sets the initial state (CodePageMode from DefaultCodePageMode) and
  /// calls Open; learn the outcome from IsOpen. FileName has no extension. Open sets
  /// CodePageMode from the table's language-driver byte when it names a code page
  /// (CodePageModeOfMarking).
  /// Mode "r" reads; "w" writes, "rw"/"wr" both (see ParseMode). WaitMode 1
  /// retries a data file that cannot be opened (kWaitAttempts, kWaitPauseMs apart).
  /// `clock` pauses between those attempts and dates the header Close writes; without
  /// one the data file is tried once and a written header keeps its date.
  explicit TDBF_Data(const std::string& file_name, const std::string& mode = "r",
                     std::uint8_t wait_mode = 0, bool prepare_buffer = true,
                     bool read_fields = true, const platform::Clock* clock = nullptr);
  ~TDBF_Data();
  TDBF_Data(const TDBF_Data&) = delete;
  TDBF_Data& operator=(const TDBF_Data&) = delete;

  /// Opens (or reopens) the table; false when no ".dbf" exists, it is no regular
  /// file or it cannot be opened (OpenFailure says which). Throws std::ios_base::failure when a
  /// writable table's ".log" exists but cannot be opened.
  bool Open(const std::string& file_name, const std::string& mode, std::uint8_t wait_mode,
            bool prepare_buffer, bool read_fields);
  /// Writes the header back when writable (dated today by the clock), closes the files and
  /// empties the record buffer; the fields stay.
  void Close();

  /// Record 1; reads it when asked and a record buffer exists.
  void First(bool read_record = true);
  /// The next record; stops moving once past the end (RecNo at most count + 2).
  void Next(bool read_record = true);
  /// Record `rec_no` (1-based) as a walk from First would reach it; the odd deletion marks
  /// are counted afresh from it on, so a walk over a range of records counts those of that
  /// range alone.
  void GoTo(std::uint32_t rec_no, bool read_record = true);
  /// Adds the odd deletion marks `later` met (a walk over the records after this one's) to
  /// this table's, as if this walk had gone on over them.
  void TakeOddMarksOf(const TDBF_Data& later);
  /// RecNo beyond RecordCount().
  bool Eof() const { return rec_no_ > record_count_; }
  std::uint32_t RecNo() const { return rec_no_; }
  /// The record count the walk uses: the header's, but never more records than
  /// the data file holds (a partly present last record counts); 0 when the
  /// record length is 0 or the table is closed.
  std::uint32_t RecordCount() const { return record_count_; }
  /// Byte 0 of the record buffer is "*".
  bool IsDeleted() const { return record_ != nullptr && record_[0] == '*'; }
  bool IsOpen() const;
  TOpenFailure OpenFailure() const { return open_failure_; }
  bool Writable() const { return writable_; }
  bool TypedLayout() const { return typed_layout_; }

  std::uint8_t FieldCount() const { return fields_.Count; }
  /// 0-based index of the first field named `name` (A-Z compared ignoring case,
  /// other bytes exactly); 255 when none.
  std::uint8_t FieldIndex(std::string_view name) const;
  /// A copy of a field; all zero (empty name) when `index` is not below FieldCount.
  TDBF_FieldDef GetFieldDef(std::uint8_t index) const;
  const TDBF_Fields& Fields() const { return fields_; }

  /// Value of a field of the current record, by name (ignoring case, Windows-1251
  /// letters included) or by 0-based index. The empty string when there is no
  /// such field or no record buffer.
  util::Variant FieldByName(std::string_view name);
  util::Variant FieldByIndex(std::uint8_t index);
  /// A text key calls FieldByName; any other key is an integer whose low 8 bits
  /// call FieldByIndex.
  util::Variant FieldValue(const util::Variant& key);
  /// FieldByName with a text result trimmed of codes 0..32 at both ends.
  util::Variant FieldText(std::string_view name);

  /// The 32 header bytes as read at Open (the stored record count included).
  TDBF_Header ReadHeader() const { return header_; }
  /// The data file held all 32 header bytes.
  bool HeaderComplete() const { return header_read_; }
  /// Size of the data file at Open; -1 when unknown.
  std::int64_t DataFileSize() const { return data_size_; }
  /// The field descriptors ended with the 0x0D byte (rather than at the end of the file or
  /// after 255 fields).
  bool DescriptorsEnded() const { return descriptors_ended_; }
  /// Records read so far whose deletion mark is neither a blank nor "*", and the number of
  /// the first of them (0 when none): a sign that the records are not where the header
  /// puts them.
  std::uint32_t OddMarkRecords() const { return odd_marks_; }
  std::uint32_t FirstOddMarkRecord() const { return first_odd_mark_; }
  /// What the memo values read so far met: a missing or unreadable memo file, memos that
  /// point past its end or have no end mark.
  const TMemoDamage& MemoDamage() const { return memo_damage_; }

  /// The stored bytes of a field in the current record (Len bytes in the text
  /// layout, Size in the typed one); empty without a record buffer or field.
  std::string_view RawField(std::uint8_t index) const {
    if (record_ == nullptr || index >= fields_.Count) return {};
    const TDBF_FieldDef& def = fields_.Fields[index];
    return std::string_view(reinterpret_cast<const char*>(record_) + def.Offset,
                            typed_layout_ ? def.Size : def.Len);
  }
  /// The current record as read (record length bytes); empty without a buffer.
  std::string_view RecordBytes() const;

  std::uint8_t CodePageMode() const { return code_page_mode_; }
  void SetCodePageMode(std::uint8_t mode) { code_page_mode_ = mode; }
  const std::string& LastFieldName() const { return last_field_name_; }
  std::uint8_t LastFieldIndex() const { return last_field_index_; }

  /// Access of a mode text: "rw"/"wr" 2, "w" 1, anything else 0 (case ignored).
  static int ParseMode(std::string_view mode);

 private:
  void Reset();
  bool OpenDataFile(const std::string& name, int access, std::uint8_t wait_mode);
  void OpenMemoFile(const std::string& name, int access);
  void ReadHeaderBytes();
  void ReadDescriptors();
  void AddField(const std::uint8_t (&descriptor)[32]);
  void ComputeRecordCount();
  void SeekRecord(std::uint32_t rec_no);
  void ReadRecord();
  void ShowRecordAt(std::int64_t position);
  void CheckMark(std::int64_t position);
  const std::uint8_t* RecordInWindow(std::int64_t position);
  void ReadRecordAt(std::int64_t position, ar_buf& buffer);
  bool InWindow(std::int64_t position, std::size_t count) const;
  void FillWindow(std::int64_t position);
  std::size_t ReadDataAt(std::int64_t position, std::uint8_t* out, std::size_t count);
  util::Variant ReadField(std::uint8_t index);
  util::Variant ReadTextLayoutField(const TDBF_FieldDef& def);
  util::Variant ReadTypedLayoutField(const TDBF_FieldDef& def);
  std::string ReadMemo(std::uint32_t block);
  std::size_t ReadMemoBlock(std::uint32_t block, std::uint8_t* out);
  std::string ReadMemoRun(std::uint32_t block);
  std::string ReadMemoChain(std::uint32_t block);
  std::string ReadBlockHeaderMemo(std::uint32_t block, std::uint32_t length);
  void FindMemoStarts();
  bool IsOtherMemoStart(std::uint32_t start, std::uint32_t block);
  std::uint32_t NextMemoStart(std::uint32_t block);
  std::string ConvertText(std::string text) const;

  const platform::Clock* clock_;
  std::string last_field_name_;
  std::uint8_t last_field_index_ = 255;
  TDBF_Fields fields_;
  std::unordered_map<std::string, std::uint8_t> upper_names_;  // upper-case name -> first field
  bool writable_ = false;
  bool typed_layout_ = false;
  std::uint32_t rec_no_ = 1;
  std::uint32_t record_count_ = 0;
  std::unique_ptr<TFileHandle> data_file_;
  std::unique_ptr<TFileHandle> memo_file_;
  TDBF_Header header_;
  bool header_read_ = false;  // all 32 header bytes were read at Open
  bool descriptors_ended_ = false;
  std::uint32_t odd_marks_ = 0;
  std::uint32_t first_odd_mark_ = 0;
  std::uint32_t marks_checked_ = 0;  // records 1..marks_checked_ have had their mark checked
  TOpenFailure open_failure_ = TOpenFailure::kNoFile;
  std::uint8_t descriptor_[32] = {};
  ar_buf record_buffer_;        // record length + 1 bytes (more when fields reach past it)
  std::size_t fields_end_ = 1;  // the record bytes the fields span, the deletion mark included
  std::unique_ptr<TLog> log_;
  std::uint8_t code_page_mode_ = 1;
  std::uint8_t unmarked_code_page_mode_ = 1;  // DefaultCodePageMode at creation

  // What the memo reads of the open table know of the memo file. A memo never runs
  // into a block where another record's memo starts (`starts`, gathered from every
  // record the first time a memo runs past its first block), nor, in the typed layout,
  // into a block another memo's chain has read (`owner`): so reading every memo of a
  // table reads each block of the memo file about once, whatever the file holds.
  struct MemoState {
    bool header_read = false;
    std::uint32_t next_free = 0;
    std::int64_t file_size = -1;
    bool starts_found = false;
    std::vector<std::uint32_t> starts;                       // sorted, unique
    std::unordered_map<std::uint32_t, std::uint32_t> owner;  // block -> first block of its memo
    // Every memo read, by its first block: the memos of a table do not overlap, so these
    // hold at most about the memo file, and a memo shared by records is read once.
    std::unordered_map<std::uint32_t, std::string> texts;
  };
  MemoState memo_;
  TMemoDamage memo_damage_;

  std::int64_t data_size_ = 0;        // size of the data file at Open
  std::int64_t record_position_ = 0;  // file offset of the current record
  // The bytes of the record shown: in the window when they are all there as read, else in
  // record_buffer_; nullptr without a record buffer. Read from shown_position_.
  const std::uint8_t* record_ = nullptr;
  std::int64_t shown_position_ = 0;
  ar_buf window_;  // read-ahead bytes of the data file: window_filled_ of them from window_start_
  std::size_t window_filled_ = 0;
  std::int64_t window_start_ = 0;
};

}  // namespace dbf
