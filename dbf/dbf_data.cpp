/*
 * Reads dBASE tables with their memo files and turns the bytes of a record's fields into Variant
 * values, from either a text layout or a typed binary one. Open reads the header and descriptors
 * and settles the record count; First, Next and GoTo then move the position and show a record, and
 * the field methods decode whatever record_ points at. That pointer leads either into the
 * read-ahead window or to record_buffer_, so code that moves the window must show the record
 * again. Memo texts and memo starts are cached until Close or Reset. The explicit Close is also
 * the step that writes the header back for a writable table.
 */
#include "dbf/dbf_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ios>
#include <limits>
#include <optional>
#include <unordered_set>

#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/text.h"
#include "util/strings.h"

namespace dbf {

// Copied into each reader on construction, so a later change does not reach a reader that already
// exists.
std::uint8_t DefaultCodePageMode = 1;

// Only the two DOS marks ask for conversion. The listed Windows marks leave the bytes as they are,
// whatever their code page, and a mark not listed, zero included, takes the caller's
// unmarked_mode.
std::uint8_t CodePageModeOfMarking(std::uint8_t marking, std::uint8_t unmarked_mode) {
  switch (marking) {
    case 0x26:  // Russian MS-DOS, 866
    case 0x65:
      return kCodePageDosToWin;
    case 0x03:  // Windows ANSI 1252
    case 0x57:  // Windows ANSI
    case 0x58:  // Western European Windows 1252
    case 0x59:  // Spanish Windows 1252
    case 0x78:  // Chinese (traditional) Windows 950
    case 0x79:  // Korean Windows 949
    case 0x7A:  // Chinese (simplified) Windows 936
    case 0x7B:  // Japanese Windows 932
    case 0x7C:  // Thai Windows 874
    case 0x7D:  // Hebrew Windows 1255
    case 0x7E:  // Arabic Windows 1256
    case 0xC8:  // Eastern European Windows 1250
    case 0xC9:  // Russian Windows 1251
    case 0xCA:  // Turkish Windows 1254
    case 0xCB:  // Greek Windows 1253
    case 0xCC:  // Baltic Windows 1257
      return kCodePageNone;
    default:
      return unmarked_mode;
  }
}

namespace {

constexpr std::size_t kDescriptorSize = 32;
// Keeps valid indexes within 0..254, so that 255 is free to mean "no such field" and the count
// fits one byte.
constexpr std::size_t kMaxFields = 255;
constexpr std::int64_t kMemoBlockSize = 512;
// The 4 bytes after the text hold the number of the next block: 508 + 4 = 512.
constexpr std::size_t kMemoTextPart = 508;  // typed layout: text bytes before the link
constexpr char kEndOfText = 0x1A;
// A dBASE IV memo block starts with these four bytes and the memo's length (UInt32).
constexpr std::uint8_t kBlockHeaderMark[4] = {0xFF, 0xFF, 0x08, 0x00};
// The four mark bytes and the four length bytes; the text starts right after them.
constexpr std::size_t kBlockHeaderSize = 8;
constexpr char kBlockHeaderFill = 0x1F;
constexpr std::size_t kWindowSize = 256 * 1024;  // read-ahead of the data file
// Subtracted from a stored day number to get days since 30.12.1899, the zero of DateTime: 719163
// becomes 25569, which is 1 January 1970.
constexpr std::int64_t kDayNumberOf18991230 = 693594;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift, since a high byte shifted by 24 as a signed int could
// overflow.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// Little-endian unsigned of up to 8 bytes.
std::uint64_t LeUnsigned(const std::uint8_t* p, std::size_t size) {
  std::uint64_t v = 0;
  // Goes from the highest byte down, so the bytes 01 02 03 give 0x030201. Missing upper bytes
  // count as zero, so there is no sign extension.
  for (std::size_t i = std::min<std::size_t>(size, 8); i-- > 0;) v = (v << 8) | p[i];
  return v;
}

/// Reads until `count` bytes are in or the file gives no more (short reads,
/// the end of the file, errors); returns the bytes read.
std::size_t ReadFully(TFileHandle& file, std::uint8_t* out, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    // Read takes an int, so a large request is split into pieces of at most 1 GiB.
    int chunk = static_cast<int>(std::min<std::size_t>(count - got, 1 << 30));
    int n = file.Read(out + got, chunk);
    if (n <= 0) break;
    // Caps what Read reports at what was asked for, so that got cannot run past count.
    got += static_cast<std::size_t>(std::min(n, chunk));
  }
  return got;
}

// A failed seek returns 0 bytes, which callers handle like the end of the file.
std::size_t ReadFullyAt(TFileHandle& file, std::int64_t position, std::uint8_t* out,
                        std::size_t count) {
  if (file.Seek64(position, kSeekStart) != position) return 0;
  return ReadFully(file, out, count);
}

// Without a NUL, find gives npos and the whole view is kept.
std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

// Upper case of every 1251 byte, the inverse of the lower-case mapping of the
// file layer's case-insensitive names.
constexpr std::array<char, 256> MakeUpperTable() {
  // Built through Unicode because the Cyrillic letters of 1251 do not all lie at one fixed
  // distance from their capitals: 0xFF goes to 0xDF, but 0xB8 goes to 0xA8.
  std::array<char, 256> t{};
  for (int b = 0; b < 256; ++b) {
    char32_t cp = platform::Cp1251CodePoint(static_cast<unsigned char>(b));
    char32_t upper = cp;
    if (cp >= U'a' && cp <= U'z') upper = cp - 0x20;
    if (cp >= 0x0450 && cp <= 0x045F) upper = cp - 0x50;
    if (cp >= 0x0430 && cp <= 0x044F) upper = cp - 0x20;
    if (cp == 0x0491) upper = 0x0490;
    int out = platform::Cp1251ByteOf(upper);
    // A byte whose capital has no place in 1251 maps to itself, so the table is defined for all
    // 256 values.
    t[b] = static_cast<char>(out < 0 ? b : out);
  }
  return t;
}

constexpr std::array<char, 256> kUpper = MakeUpperTable();

std::string Upper1251(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters where char is signed: a Cyrillic byte would otherwise be a
  // negative index.
  for (char& c : out) c = kUpper[static_cast<unsigned char>(c)];
  return out;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// Folds Latin letters only, unlike Upper1251: Cyrillic names that differ in case are different
// here.
bool SameNameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

/// An integer as a date part: leading blanks, an optional sign, digits, nothing
/// after them; nullopt otherwise.
std::optional<int> DatePart(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // Tests the sign and steps past it in one expression; a plus is skipped in the same way.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Reached for an empty or blank part and for a sign alone; the caller then uses its fallback.
  if (i == s.size()) return std::nullopt;
  int value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');  // at most 4 digits
  }
  return negative ? -value : value;
}

/// A memo block number stored as decimal text: digits only, within 32 bits; 0 otherwise.
std::uint32_t BlockNumber(std::string_view trimmed) {
  std::size_t i = 0;
  if (i < trimmed.size() && trimmed[i] == '+') ++i;
  // Empty text or a lone "+" gives 0, which callers take as "no memo".
  if (i == trimmed.size()) return 0;
  std::uint64_t value = 0;
  for (; i < trimmed.size(); ++i) {
    char c = trimmed[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so value stays below ten times 2^32 and the 64-bit sum cannot
    // overflow.
    if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

// The 6-byte Pascal real: exponent byte first with a bias of 129, then a 39-bit fraction, the sign
// in the top bit of the last byte. With p[0] = 0x82, p[5] = 0x20 and zeros between, the fraction
// is 2^37, so the value is (1 + 0.25) * 2 = 2.5. An exponent byte of 0 means zero whatever the
// other bytes hold.
double DecodeReal48(const std::uint8_t* p) {
  if (p[0] == 0) return 0.0;
  std::uint64_t fraction = LeUnsigned(p + 1, 4) | (static_cast<std::uint64_t>(p[5] & 0x7F) << 32);
  double magnitude = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), p[0] - 129);
  return (p[5] & 0x80) ? -magnitude : magnitude;
}

// The 10-byte extended format, where the top bit of the mantissa is the stored integer part.
// Mantissa 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1.
double DecodeExtended(const std::uint8_t* p) {
  std::uint64_t mantissa = LeUnsigned(p, 8);
  int exponent = Le16(p + 8) & 0x7FFF;
  bool negative = (p[9] & 0x80) != 0;
  long double magnitude;
  if (exponent == 0x7FFF) {
    // The shift drops the integer bit, so only the fraction decides between infinity and NaN.
    magnitude = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                     : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // Exponent 0 has the same scale as exponent 1; the 63 accounts for reading the mantissa as a
    // whole number.
    int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    magnitude = std::ldexp(static_cast<long double>(mantissa), e);
  }
  return static_cast<double>(negative ? -magnitude : magnitude);
}

// The sizes are those FloatSize hands out. The 4- and 8-byte forms are copied with memcpy because
// a field may start at any offset, and they rely on the host's little-endian IEEE layout.
double DecodeFloat(const std::uint8_t* p, std::size_t size) {
  switch (size) {
    case 4: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case 6:
      return DecodeReal48(p);
    case 8: {
      double d;
      std::memcpy(&d, p, 8);
      return d;
    }
    case 10:
      return DecodeExtended(p);
    default:
      return 0.0;
  }
}

// The fewest bytes whose unsigned range holds len decimal digits: 4 digits reach 9999 and fit 2
// bytes, 5 digits reach 99999 and need 3. From 17 digits on it stays at 8 bytes. Field offsets are
// summed from these sizes, so a changed limit shifts every later field of the record.
std::uint16_t IntegerSize(std::uint8_t len) {
  if (len <= 2) return 1;
  if (len <= 4) return 2;
  if (len <= 7) return 3;
  if (len <= 9) return 4;
  if (len <= 12) return 5;
  if (len <= 14) return 6;
  if (len <= 16) return 7;
  return 8;
}

// Picks the format by the decimal digits it can carry: about 7 for single, 11 for the 6-byte real,
// 15 for double, and the 10-byte format beyond that.
std::uint16_t FloatSize(std::uint8_t len) {
  if (len <= 7) return 4;
  if (len <= 11) return 6;
  if (len <= 15) return 8;
  return 10;
}

}  // namespace

// Assembled byte by byte, so the result depends neither on struct padding nor on the host's byte
// order.
TDBF_Header TDBF_Header::Decode(const std::uint8_t (&bytes)[32]) {
  TDBF_Header h;
  h.Version = bytes[0];
  h.Year = bytes[1];
  h.Month = bytes[2];
  h.Day = bytes[3];
  h.RecordCount = Le32(bytes + 4);
  h.HeaderLength = Le16(bytes + 8);
  h.RecordLength = Le16(bytes + 10);
  // Bytes 12 to 31 are kept as read, so that Encode can put back what this class does not
  // interpret.
  std::copy(bytes + 12, bytes + 32, h.Reserved.begin());
  return h;
}

// The exact inverse of Decode. Both must change together, or Close would alter header bytes it
// only means to carry over.
void TDBF_Header::Encode(std::uint8_t (&bytes)[32]) const {
  bytes[0] = Version;
  bytes[1] = Year;
  bytes[2] = Month;
  bytes[3] = Day;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(RecordCount >> (8 * i));
  bytes[8] = static_cast<std::uint8_t>(HeaderLength);
  bytes[9] = static_cast<std::uint8_t>(HeaderLength >> 8);
  bytes[10] = static_cast<std::uint8_t>(RecordLength);
  bytes[11] = static_cast<std::uint8_t>(RecordLength >> 8);
  std::copy(Reserved.begin(), Reserved.end(), bytes + 12);
}

// Bytes a field takes in a typed record, where Len is only the declared width. Dates, times and
// memo links take 4 bytes whatever Len says; a type not listed takes Len bytes.
std::uint16_t TypedFieldSize(char field_type, std::uint8_t len, std::uint8_t dec) {
  switch (field_type) {
    case 'B':
    case 'M':
    case 'D':
    case 'T':
      return 4;
    case 'L':
      return 1;
    case 'd':
      return 8;
    case 'P':
      // One byte more than the text, for the leading length byte.
      return static_cast<std::uint16_t>(len + 1);
    case 'I':
      return IntegerSize(len);
    case 'F':
      return FloatSize(len);
    case 'N':
      return dec > 0 ? FloatSize(len) : IntegerSize(len);
    default:
      return len;
  }
}

// Opens the table at once. A missing or locked table does not throw, so callers ask IsOpen
// afterwards; a log file that exists but cannot be opened does throw.
TDBF_Data::TDBF_Data(const std::string& file_name, const std::string& mode, std::uint8_t wait_mode,
                     bool prepare_buffer, bool read_fields, const platform::Clock* clock)
    : clock_(clock),
      data_file_(FileClass->NewFile()),
      memo_file_(FileClass->NewFile()),
      code_page_mode_(DefaultCodePageMode),
      unmarked_code_page_mode_(DefaultCodePageMode) {
  Open(file_name, mode, wait_mode, prepare_buffer, read_fields);
}

// Closes the handles directly and leaves the header on disk untouched; stamping the date takes an
// explicit Close.
TDBF_Data::~TDBF_Data() {
  record_buffer_.clear();
  data_file_->Close();
  memo_file_->Close();
  log_.reset();
}

// Case does not matter, and text that names no writing mode, the empty string included, means read
// only.
int TDBF_Data::ParseMode(std::string_view mode) {
  std::string lower(mode);
  for (char& c : lower) c = platform::LowerCase1251(c);
  if (lower == "rw" || lower == "wr") return kAccessReadWrite;
  if (lower == "w") return kAccessWrite;
  return kAccessRead;
}

bool TDBF_Data::IsOpen() const { return data_file_->IsOpen(); }

// Lets one object open several tables in turn. A new member that describes the current table has
// to be reset here too, or it would carry over into the next one.
void TDBF_Data::Reset() {
  fields_ = TDBF_Fields{};
  upper_names_.clear();
  last_field_name_.clear();
  last_field_index_ = 255;
  data_file_->Close();
  memo_file_->Close();
  log_.reset();
  record_buffer_.clear();
  fields_end_ = 1;
  record_count_ = 0;
  rec_no_ = 1;
  writable_ = false;
  typed_layout_ = false;
  header_ = TDBF_Header{};
  header_read_ = false;
  descriptors_ended_ = false;
  odd_marks_ = 0;
  first_odd_mark_ = 0;
  marks_checked_ = 0;
  // The presumed reason until Open learns more, which is why its missing-file exit sets nothing.
  open_failure_ = TOpenFailure::kNoFile;
  data_size_ = 0;
  memo_ = MemoState{};
  memo_damage_ = TMemoDamage{};
  record_position_ = 0;
  record_ = nullptr;
  shown_position_ = 0;
  window_.clear();
  window_filled_ = 0;
  window_start_ = 0;
}

bool TDBF_Data::Open(const std::string& file_name, const std::string& mode, std::uint8_t wait_mode,
                     bool prepare_buffer, bool read_fields) {
  Reset();
  if (TFileHandle::IsSpecialFile(file_name + ".dbf")) {
    open_failure_ = TOpenFailure::kNotRegularFile;
    return false;
  }
  if (!TFileHandle::FileExists(file_name + ".dbf")) return false;
  int access = ParseMode(mode);
  writable_ = access != kAccessRead;

  // The log is used only if the file is already there; it is not created here.
  if (writable_ && TFileHandle::FileExists(file_name + ".log")) {
    auto log = std::make_unique<TLog>();
    log->File = FileClass->NewFile();
    if (!log->File->Open(file_name + ".log", kAccessWrite))
      throw std::ios_base::failure("cannot open the log file " + file_name + ".log");
    // New entries go after the existing ones.
    log->File->Seek64(0, kSeekEnd);
    log_ = std::move(log);
  }

  // An object whose data file did not open must not keep the log open, hence the reset on failure.
  if (!OpenDataFile(file_name + ".dbf", access, wait_mode)) {
    log_.reset();
    open_failure_ = TOpenFailure::kCannotOpen;
    return false;
  }
  open_failure_ = TOpenFailure::kNone;
  // A memo file that does not open is noted in memo_damage_ and does not fail Open; the table can
  // still be read.
  OpenMemoFile(file_name + ".dbt", access);

  // Must come before the first read: FillWindow limits itself to data_size_, and the 0 left by
  // Reset would make it read nothing.
  data_size_ = data_file_->Size();
  ReadHeaderBytes();
  // Has to be known before the descriptors are read, as AddField computes sizes and offsets from
  // it.
  typed_layout_ = header_.IsTypedLayout();
  code_page_mode_ = CodePageModeOfMarking(header_.LanguageDriver(), unmarked_code_page_mode_);
  if (read_fields) ReadDescriptors();
  ComputeRecordCount();

  record_position_ = header_.HeaderLength;
  rec_no_ = 1;
  // Starts at 1 for the deletion mark, then grows to the end of the furthest field.
  fields_end_ = 1;
  for (const auto& f : fields_.Fields)
    fields_end_ = std::max<std::size_t>(fields_end_,
                                        std::size_t{f.Offset} + (typed_layout_ ? f.Size : f.Len));
  if (prepare_buffer) {
    // Large enough for fields that reach past the record length. The extra byte keeps the buffer
    // non-empty even when the record length is 0, because an empty buffer means that no record is
    // to be read.
    record_buffer_.assign(std::max<std::size_t>(std::size_t{header_.RecordLength} + 1, fields_end_),
                          ' ');
    ReadRecord();
  }
  return true;
}

// The first test that applies names the damage; when the file opens, memo_damage_.file keeps its
// initial value.
void TDBF_Data::OpenMemoFile(const std::string& name, int access) {
  using File = TMemoDamage::File;
  if (TFileHandle::IsSpecialFile(name))
    memo_damage_.file = File::kNotRegularFile;
  else if (!TFileHandle::FileExists(name))
    memo_damage_.file = File::kMissing;
  else if (!memo_file_->Open(name, access))
    memo_damage_.file = File::kCannotOpen;
}

// Retries only with wait_mode 1 and a clock to pause on; otherwise there is a single attempt. The
// pause comes before each retry, so the last failure returns without waiting.
bool TDBF_Data::OpenDataFile(const std::string& name, int access, std::uint8_t wait_mode) {
  int attempts = wait_mode == 1 && clock_ ? kWaitAttempts : 1;
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) clock_->Pause(kWaitPauseMs);
    if (data_file_->Open(name, access)) return true;
  }
  return false;
}

// True only when the whole range lies in the filled part; a partial overlap counts as a miss.
bool TDBF_Data::InWindow(std::int64_t position, std::size_t count) const {
  return position >= window_start_ && position + static_cast<std::int64_t>(count) <=
                                          window_start_ + static_cast<std::int64_t>(window_filled_);
}

void TDBF_Data::FillWindow(std::int64_t position) {
  // No larger than the rest of the file: a small table reads and holds only its bytes.
  std::size_t size = kWindowSize;
  // At or past the end of the file the size becomes 0, and the window is left empty. A negative
  // data_size_ means the size is unknown, so a full window is tried.
  if (data_size_ >= 0)
    size = static_cast<std::size_t>(
        std::clamp<std::int64_t>(data_size_ - position, 0, std::int64_t{kWindowSize}));
  // The storage only grows, so window_filled_ and not the vector's size tells which bytes are
  // valid. Growing may move the storage and so invalidate a record_ that points into it.
  if (window_.size() < size) window_.resize(size);
  window_filled_ = ReadFullyAt(*data_file_, position, window_.data(), size);
  window_start_ = position;
}

// Returns fewer bytes than asked for at the end of the file, and leaves the rest of out untouched.
// In a file of 100 bytes, 32 bytes asked for at 96 refill the window with 4 and return 4.
std::size_t TDBF_Data::ReadDataAt(std::int64_t position, std::uint8_t* out, std::size_t count) {
  if (position < 0 || count == 0) return 0;
  if (!InWindow(position, count)) {
    // A request at least as large as the window goes straight to the file and leaves the window as
    // it was.
    if (count >= kWindowSize) return ReadFullyAt(*data_file_, position, out, count);
    FillWindow(position);
  }
  std::size_t from = static_cast<std::size_t>(position - window_start_);
  // The inner min keeps the unsigned subtraction from wrapping when the position lies beyond the
  // filled part.
  std::size_t n = std::min(count, window_filled_ - std::min(from, window_filled_));
  if (n > 0) std::memcpy(out, window_.data() + from, n);
  return n;
}

void TDBF_Data::ReadHeaderBytes() {
  std::uint8_t bytes[32] = {};  // a file shorter than a header reads as zeros
  // Close writes the header back only if this is true, so a header that was cut short is not
  // replaced by its zero-filled copy.
  header_read_ = ReadDataAt(0, bytes, sizeof bytes) == sizeof bytes;
  header_ = TDBF_Header::Decode(bytes);
}

void TDBF_Data::ReadDescriptors() {
  fields_ = TDBF_Fields{};
  upper_names_.clear();
  // Descriptors follow the 32-byte header in 32-byte slots: two fields stand at 32 and 64, and
  // their 0x0D at 96.
  for (std::int64_t position = 32; fields_.Fields.size() < kMaxFields;
       position += kDescriptorSize) {
    // An empty read leaves the previous descriptor in the buffer, hence the test of got before the
    // first byte is looked at.
    const std::size_t got = ReadDataAt(position, descriptor_, kDescriptorSize);
    // The 0x0D may stand in a slot the end of a small file cuts short.
    if (got > 0 && descriptor_[0] == 0x0D) {
      // Stays false when the list ends by a short read or at the field limit.
      descriptors_ended_ = true;
      break;
    }
    if (got < kDescriptorSize) break;
    AddField(descriptor_);
  }
}

void TDBF_Data::AddField(const std::uint8_t (&descriptor)[32]) {
  TDBF_FieldDef def;
  std::string_view stored(reinterpret_cast<const char*>(descriptor), 11);
  // At most 10 characters: the name ends at its NUL, and the eleventh byte is ignored.
  def.Name = std::string(UpToNul(stored).substr(0, 10));
  def.FieldType = static_cast<char>(descriptor[11]);
  def.Len = descriptor[16];
  def.Dec = descriptor[17];
  def.Size = typed_layout_ ? TypedFieldSize(def.FieldType, def.Len, def.Dec) : 0;
  if (fields_.Fields.empty()) {
    // Byte 0 of a record is the deletion mark, so the first field starts at 1.
    def.Offset = 1;
  } else {
    const TDBF_FieldDef& prev = fields_.Fields.back();
    // In the text layout, widths of 10 and 5 give the offsets 1 and 11. The largest possible
    // offset, after 254 fields of 256 bytes, is 65025 and fits 16 bits.
    def.Offset = static_cast<std::uint16_t>(prev.Offset + (typed_layout_ ? prev.Size : prev.Len));
  }
  // The first field of a name is the one a lookup finds.
  upper_names_.emplace(Upper1251(def.Name), static_cast<std::uint8_t>(fields_.Fields.size()));
  fields_.Fields.push_back(std::move(def));
  fields_.Count = static_cast<std::uint8_t>(fields_.Fields.size());
}

// Takes the smaller of the header's count and what the file can hold, so a wrong header cannot
// lead a scan far past the data.
void TDBF_Data::ComputeRecordCount() {
  std::uint64_t count = header_.RecordCount;
  std::uint64_t length = header_.RecordLength;
  // Without a length there are no records, and the division further down must not be reached.
  if (length == 0) {
    count = 0;
  } else if (data_size_ >= 0) {
    std::int64_t body = data_size_ - header_.HeaderLength;
    // A cut last record counts (its missing bytes read as blanks), but a single byte after
    // the whole records is the end-of-file mark, or at most a deletion mark without fields:
    // no record, or a header counting too many would add a blank one.
    std::uint64_t held = 0;
    if (body > 0) {
      const std::uint64_t bytes = static_cast<std::uint64_t>(body);
      // With a length of 10, a body of 35 bytes holds 4 records, the last one cut; a body of 31
      // holds 3, as the one byte left over is not a record.
      held = bytes / length + (bytes % length > 1 ? 1 : 0);
    }
    count = std::min(count, held);
  }
  // RecNo goes up to the count + 2 and must stay representable.
  record_count_ = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max() - 2));
}

// The buffer must hold at least the record length. Past the end of the file it ends up all blanks.
void TDBF_Data::ReadRecordAt(std::int64_t position, ar_buf& buffer) {
  std::size_t length = header_.RecordLength;
  // Bytes the file does not hold read as blanks, never as the previous record's; the bytes
  // of fields that reach past the record length stay blank.
  std::fill(buffer.begin(), buffer.begin() + length, ' ');
  if (position < data_size_ || data_size_ < 0) ReadDataAt(position, buffer.data(), length);
  // An end-of-file mark in the deletion-mark position is blanked, so it does not pass for an odd
  // mark.
  if (length > 0 && buffer[0] == static_cast<std::uint8_t>(kEndOfText)) buffer[0] = ' ';
}

const std::uint8_t* TDBF_Data::RecordInWindow(std::int64_t position) {
  const std::size_t length = header_.RecordLength;
  // In place only when the bytes are what the record buffer would hold: every field within
  // the record (a byte past it reads as a blank), the whole record in the file, no
  // end-of-file mark to blank out.
  if (length == 0 || fields_end_ > length || position < 0 ||
      (data_size_ >= 0 && position + static_cast<std::int64_t>(length) > data_size_))
    return nullptr;
  if (!InWindow(position, length)) FillWindow(position);
  // Still outside after a refill means the read came up short; the caller then builds a
  // blank-padded copy in record_buffer_.
  if (!InWindow(position, length)) return nullptr;
  // Valid only until the window is filled again.
  const std::uint8_t* record = window_.data() + (position - window_start_);
  return record[0] == static_cast<std::uint8_t>(kEndOfText) ? nullptr : record;
}

void TDBF_Data::ShowRecordAt(std::int64_t position) {
  // Kept so that FindMemoStarts can show the same record again after it has moved the window.
  shown_position_ = position;
  record_ = RecordInWindow(position);
  if (record_ == nullptr) {
    ReadRecordAt(position, record_buffer_);
    record_ = record_buffer_.data();
  }
  CheckMark(position);
}

// Counts records whose first byte is neither a blank nor "*". With a header of 97 and a length of
// 10, position 117 has offset 20 and is record 3.
void TDBF_Data::CheckMark(std::int64_t position) {
  const std::int64_t length = header_.RecordLength;
  if (length == 0 || position < header_.HeaderLength) return;
  const std::int64_t offset = position - header_.HeaderLength;
  if (offset % length != 0) return;
  const std::int64_t rec_no = offset / length + 1;
  // Counts only the record right after the last one checked, so going back or showing a record
  // again does not count it twice. Positions beyond the last record are left out as well.
  if (rec_no != std::int64_t{marks_checked_} + 1 || rec_no > record_count_) return;
  marks_checked_ = static_cast<std::uint32_t>(rec_no);
  if (record_[0] == ' ' || record_[0] == '*') return;
  if (odd_marks_++ == 0) first_odd_mark_ = marks_checked_;
}

void TDBF_Data::ReadRecord() {
  ShowRecordAt(record_position_);
  if (log_ && !log_->Line.empty()) log_->Line.clear();
}

void TDBF_Data::First(bool read_record) {
  record_position_ = header_.HeaderLength;
  rec_no_ = 1;
  if (read_record && !record_buffer_.empty()) ReadRecord();
}

// May step up to two past the last record and then stays there. The comparison is made in 64 bits
// so that the + 1 cannot wrap.
void TDBF_Data::Next(bool read_record) {
  if (std::uint64_t{rec_no_} > std::uint64_t{record_count_} + 1) return;
  record_position_ += header_.RecordLength;
  if (read_record && !record_buffer_.empty()) ReadRecord();
  ++rec_no_;
}

// Record numbers start at 1, and 0 is taken as the first record. There is no upper limit here: a
// record past the end reads as blanks.
void TDBF_Data::GoTo(std::uint32_t rec_no, bool read_record) {
  if (rec_no == 0) return First(read_record);
  record_position_ =
      header_.HeaderLength + std::int64_t{rec_no - 1} * std::int64_t{header_.RecordLength};
  rec_no_ = rec_no;
  // Restarts the check of marks at this record, so a scan that begins in the middle counts its own
  // part; TakeOddMarksOf joins such parts.
  marks_checked_ = rec_no - 1;
  odd_marks_ = 0;
  first_odd_mark_ = 0;
  if (read_record && !record_buffer_.empty()) ReadRecord();
}

// The other reader must have scanned later records: the first odd mark of this one wins, and the
// other's is taken only when this one has none.
void TDBF_Data::TakeOddMarksOf(const TDBF_Data& later) {
  if (later.odd_marks_ == 0) return;
  if (odd_marks_ == 0) first_odd_mark_ = later.first_odd_mark_;
  odd_marks_ += later.odd_marks_;
}

void TDBF_Data::Close() {
  // Only a header that was read whole is written back (a write-only handle reads nothing).
  if (writable_ && header_read_ && data_file_->IsOpen()) {
    if (clock_) {
      const platform::DateParts today = platform::DecodeDate(clock_->Now());
      // The header keeps two digits of the year: 2024 is stored as 24. Without a clock the date
      // stays as it was read.
      header_.Year = static_cast<std::uint8_t>(today.year % 100);
      header_.Month = static_cast<std::uint8_t>(today.month);
      header_.Day = static_cast<std::uint8_t>(today.day);
    }
    std::uint8_t bytes[32];
    header_.Encode(bytes);
    // Writes only if the seek reached the start; at another place these 32 bytes would overwrite
    // records.
    if (data_file_->Seek64(0, kSeekStart) == 0) data_file_->Write(bytes, sizeof bytes);
  }
  data_file_->Close();
  memo_file_->Close();
  log_.reset();
  record_buffer_.clear();
  record_ = nullptr;
  window_.clear();
  window_filled_ = 0;
  // Drops the cached memo texts and starts. The damage notes and odd-mark counts remain, so they
  // can be reported after closing.
  memo_ = MemoState{};
}

std::uint8_t TDBF_Data::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.Fields.size(); ++i)
    if (SameNameAscii(fields_.Fields[i].Name, name)) return static_cast<std::uint8_t>(i);
  return 255;
}

TDBF_FieldDef TDBF_Data::GetFieldDef(std::uint8_t index) const {
  return index < fields_.Count ? fields_.Fields[index] : TDBF_FieldDef{};
}

// Returns an empty string when there is no record, no name or no such field, so the result alone
// does not tell an unknown field from an empty one. Repeated reads of one field skip the map
// through the remembered name.
util::Variant TDBF_Data::FieldByName(std::string_view name) {
  if (record_ == nullptr || name.empty()) return std::string();
  std::string upper = Upper1251(name);
  if (upper == last_field_name_ && last_field_index_ < fields_.Count)
    return ReadField(last_field_index_);
  const auto found = upper_names_.find(upper);
  if (found == upper_names_.end()) return std::string();
  last_field_name_ = std::move(upper);
  last_field_index_ = found->second;
  return ReadField(last_field_index_);
}

util::Variant TDBF_Data::FieldByIndex(std::uint8_t index) {
  if (record_ == nullptr || index >= fields_.Count) return std::string();
  last_field_name_ = Upper1251(fields_.Fields[index].Name);
  last_field_index_ = index;
  return ReadField(index);
}

util::Variant TDBF_Data::FieldValue(const util::Variant& key) {
  switch (key.Type()) {
    case util::VarType::String:
      return FieldByName(key.AsString());
    case util::VarType::WideString:
      return FieldByName(platform::Utf16ToCp1251(key.AsWideString()));
    case util::VarType::Int64:
      // Only the low byte counts: 256 reads field 0, and -1 becomes 255, an index no field can
      // have.
      return FieldByIndex(static_cast<std::uint8_t>(key.AsInt64() & 0xFF));
    case util::VarType::Boolean:  // true is the integer -1
      return FieldByIndex(key.AsBool() ? 255 : 0);
    case util::VarType::Double:
    case util::VarType::DateTime: {
      double d = key.Type() == util::VarType::Double ? key.AsDouble() : key.AsDateTime().days;
      // Tested before the conversion, because turning NaN or a number outside the 64-bit range
      // into an integer is undefined; 9e18 lies just inside it.
      if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::string();
      auto i = static_cast<std::int64_t>(std::nearbyint(d));  // rounds half to even
      return FieldByIndex(static_cast<std::uint8_t>(i & 0xFF));
    }
    case util::VarType::Null:
      break;
  }
  return std::string();
}

// Trims strings only; numbers, dates and logical values pass through unchanged.
util::Variant TDBF_Data::FieldText(std::string_view name) {
  util::Variant v = FieldByName(name);
  if (v.Type() == util::VarType::String) return std::string(util::TrimmedView(v.AsString()));
  return v;
}

std::string_view TDBF_Data::RecordBytes() const {
  if (record_ == nullptr) return {};
  // Includes the deletion mark. The view ends its life when another record is shown, the window
  // moves or the table is closed.
  return std::string_view(reinterpret_cast<const char*>(record_), header_.RecordLength);
}

util::Variant TDBF_Data::ReadField(std::uint8_t index) {
  const TDBF_FieldDef& def = fields_.Fields[index];
  return typed_layout_ ? ReadTypedLayoutField(def) : ReadTextLayoutField(def);
}

// Converts in place, one byte for one byte, so lengths do not change; at most one of the two
// conditions holds.
std::string TDBF_Data::ConvertText(std::string text) const {
  if (code_page_mode_ == kCodePageDosToWin) util::DosToWinInPlace(text.data(), text.size());
  if (code_page_mode_ == kCodePageWinToDos) util::WinToDosInPlace(text.data(), text.size());
  return text;
}

util::Variant TDBF_Data::ReadTextLayoutField(const TDBF_FieldDef& def) {
  std::string_view text =
      UpToNul(std::string_view(reinterpret_cast<const char*>(record_) + def.Offset, def.Len));
  switch (def.FieldType) {
    case 'M': {
      std::string_view trimmed = util::TrimmedView(text);
      // A blank memo field returns its own blanks, not an empty string.
      if (trimmed.empty()) return ConvertText(std::string(text));
      // The number is taken out before ReadMemo runs, since finding the memo starts may move the
      // window that text points into.
      std::uint32_t block = BlockNumber(trimmed);
      return ConvertText(block == 0 ? std::string() : ReadMemo(block));
    }
    case 'D': {
      // Each part falls back on its own: "2024" alone gives 1 January 2024, and a blank field 1
      // January 1900.
      auto part = [&](std::size_t from, std::size_t count, int fallback) {
        if (from >= text.size()) return fallback;
        return DatePart(text.substr(from, count)).value_or(fallback);
      };
      std::optional<double> date =
          platform::EncodeDate(part(0, 4, 1900), part(4, 2, 1), part(6, 2, 1));
      // A combination EncodeDate does not accept, such as a thirteenth month, also ends up as 1
      // January 1900.
      return util::DateTime{date.value_or(*platform::EncodeDate(1900, 1, 1))};
    }
    case 'L':
      return !text.empty() && std::string_view("1TYty").find(text[0]) != std::string_view::npos;
    case 'N':
      return static_cast<double>(util::ParseNumber(text));
    default:
      return ConvertText(std::string(text));
  }
}

util::Variant TDBF_Data::ReadTypedLayoutField(const TDBF_FieldDef& def) {
  const std::uint8_t* p = record_ + def.Offset;
  auto as_text = [this](std::string s) {
    return std::string(util::TrimmedView(ConvertText(std::move(s))));
  };
  switch (def.FieldType) {
    case 'C':
      return as_text(
          std::string(UpToNul(std::string_view(reinterpret_cast<const char*>(p), def.Size))));
    case 'P': {
      // The first byte is both the length and the XOR key. The min keeps a length larger than the
      // field from reading into its neighbour.
      std::size_t n = std::min<std::size_t>(p[0], def.Size > 0 ? def.Size - 1u : 0u);
      std::string s(n, '\0');
      // The bytes 02 43 40 give "AB": 0x43 ^ 2 = 0x41 and 0x40 ^ 2 = 0x42.
      for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(p[1 + i] ^ p[0]);
      return as_text(std::move(s));
    }
    case 'M': {
      std::uint32_t block = Le32(p);
      return block == 0 ? std::string() : as_text(ReadMemo(block));
    }
    case 'B': {
      std::uint32_t block = Le32(p);
      // Unlike an 'M' field, the content is returned without code page conversion or trimming,
      // because it need not be text.
      return block == 0 ? std::string() : ReadMemo(block);
    }
    case 'L':
      return p[0] != 0;
    case 'I':
      return static_cast<std::int64_t>(LeUnsigned(p, def.Size));
    case 'N':
      if (def.Dec == 0) return static_cast<std::int64_t>(LeUnsigned(p, def.Size));
      return DecodeFloat(p, def.Size);
    case 'F':
      return DecodeFloat(p, def.Size);
    case 'D': {
      auto day = static_cast<std::int32_t>(Le32(p));
      // Day 0 marks an empty date and becomes 0.0; without this case it would turn into -693594.
      return util::DateTime{day == 0 ? 0.0 : static_cast<double>(day - kDayNumberOf18991230)};
    }
    case 'T':
      // Milliseconds since midnight as a part of a day: 43200000 gives 0.5, which is noon.
      return util::DateTime{static_cast<double>(Le32(p)) / 86400000.0};
    case 'd': {
      double d;
      std::memcpy(&d, p, 8);
      return util::DateTime{d};
    }
    default:
      return std::string();
  }
}

// Gives the memo that starts at a block, in the form the table's layout uses, and keeps each text
// read for later calls. An open memo file has its header read once, on the first request.
std::string TDBF_Data::ReadMemo(std::uint32_t block) {
  if (!memo_file_->IsOpen()) {
    memo_damage_.block_numbers_shown = true;
    // Without a memo file the block number itself is returned in place of the text, and the flag
    // records that this happened.
    return std::to_string(block);
  }
  if (!memo_.header_read) {
    std::uint8_t head[4] = {};
    const bool whole = ReadFullyAt(*memo_file_, 0, head, 4) == 4;
    memo_.next_free = whole ? Le32(head) : 0;
    memo_.file_size = memo_file_->Size();
    memo_.header_read = true;
    memo_damage_.no_header = !whole;
    // Block 0 is the header itself, so a next free block of 0 is a zeroed header, not an
    // empty memo file: the memos are bounded by the file's blocks instead.
    if (whole && memo_.next_free == 0 && memo_.file_size > kMemoBlockSize) {
      // Rounds up to whole blocks, so a cut last block still counts: 1300 bytes give 3.
      memo_.next_free = static_cast<std::uint32_t>(std::min<std::int64_t>(
          (memo_.file_size + kMemoBlockSize - 1) / kMemoBlockSize, UINT32_MAX));
      memo_damage_.zeroed_header = true;
    }
  }
  if (memo_.next_free < block ||
      (memo_.file_size >= 0 && std::int64_t{block} * kMemoBlockSize >= memo_.file_size)) {
    if (memo_damage_.past_end++ == 0) memo_damage_.first_past_end = block;
    // Only a block beyond next_free returns here. One that merely starts past the end of the file
    // goes on, reads no bytes and is cached as empty.
    if (memo_.next_free < block) return std::string();
  }
  if (auto known = memo_.texts.find(block); known != memo_.texts.end()) return known->second;
  std::string text = typed_layout_ ? ReadMemoChain(block) : ReadMemoRun(block);
  return memo_.texts.emplace(block, std::move(text)).first->second;
}

std::size_t TDBF_Data::ReadMemoBlock(std::uint32_t block, std::uint8_t* out) {
  return ReadFullyAt(*memo_file_, std::int64_t{block} * kMemoBlockSize, out, kMemoBlockSize);
}

// Text-layout memos lie in consecutive blocks up to a 0x1A, unless the first block carries the
// dBASE IV mark and gives a length instead.
std::string TDBF_Data::ReadMemoRun(std::uint32_t block) {
  std::uint8_t buffer[kMemoBlockSize];
  std::size_t got = ReadMemoBlock(block, buffer);
  if (got >= kBlockHeaderSize && std::memcmp(buffer, kBlockHeaderMark, 4) == 0)
    return ReadBlockHeaderMemo(block, Le32(buffer + 4));
  std::string text;
  for (std::uint32_t current = block;;) {
    std::size_t before = text.size();
    text.append(reinterpret_cast<const char*>(buffer), got);
    // Searches only the bytes just added; the mark is a single byte and cannot be split between
    // two blocks.
    std::size_t end = text.find(kEndOfText, before);
    if (end != std::string::npos) {
      text.resize(end);
      break;
    }
    // The end of the memo file, or a memo longer than any text: its end mark is lost.
    if (got < static_cast<std::size_t>(kMemoBlockSize) || text.size() >= kMaxMemoText) {
      // An empty text is not counted as a memo that lost its end.
      if (!text.empty() && memo_damage_.unended++ == 0) memo_damage_.first_unended = block;
      text.resize(std::min(text.size(), kMaxMemoText));
      break;
    }
    ++current;
    // Stops where another record's memo begins, so a lost end mark does not pull in foreign text.
    // A current of 0 means that the block number has wrapped.
    if (current == 0 || IsOtherMemoStart(block, current)) break;
    got = ReadMemoBlock(current, buffer);
  }
  return text;
}

// The stored length is only an upper limit: it is cut to what the file holds, and then to where
// the next memo starts.
std::string TDBF_Data::ReadBlockHeaderMemo(std::uint32_t block, std::uint32_t length) {
  const std::int64_t start = std::int64_t{block} * kMemoBlockSize + kBlockHeaderSize;
  std::uint64_t limit = length;
  if (memo_.file_size >= 0)
    limit = std::min<std::uint64_t>(
        limit, static_cast<std::uint64_t>(std::max<std::int64_t>(memo_.file_size - start, 0)));
  // Up to 504 bytes stay within the memo's own block, so the scan of all records for memo starts
  // is not needed.
  if (limit > kMemoBlockSize - kBlockHeaderSize) {
    if (std::uint32_t next = NextMemoStart(block); next != 0)
      limit = std::min<std::uint64_t>(limit, std::int64_t{next} * kMemoBlockSize - start);
  }
  std::string text;
  // One seek is enough, as the reads that follow continue from there.
  if (limit == 0 || memo_file_->Seek64(start, kSeekStart) != start) return text;
  // Read in steps, so that a length the file does not back costs no memory.
  constexpr std::size_t kStep = 64 * 1024;
  while (text.size() < limit) {
    std::size_t before = text.size();
    std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(kStep, limit - before));
    text.resize(before + step);
    std::size_t n =
        ReadFully(*memo_file_, reinterpret_cast<std::uint8_t*>(text.data()) + before, step);
    // Drops the part of the step that was not filled, so a short read leaves no NULs at the end.
    text.resize(before + n);
    if (n < step) break;
  }
  // dBASE IV fills the rest of the stored length with 0x1F.
  text.resize(std::min(text.size(), text.find(kBlockHeaderFill)));
  return text;
}

// Typed-layout memos are chains: 508 bytes of text, then the number of the next block. A chain
// ends at a 0x1A, at a zero or impossible link, or where it would enter another memo.
std::string TDBF_Data::ReadMemoChain(std::uint32_t block) {
  std::string text;
  std::uint8_t buffer[kMemoBlockSize];
  std::unordered_set<std::uint32_t> visited;
  for (std::uint32_t current = block;;) {
    visited.insert(current);
    // emplace keeps an earlier owner, so the first memo to reach a block holds it and later chains
    // stop before it.
    memo_.owner.emplace(current, block);
    std::size_t got = ReadMemoBlock(current, buffer);
    std::size_t before = text.size();
    text.append(reinterpret_cast<const char*>(buffer), std::min(got, kMemoTextPart));
    if (text.find(kEndOfText, before) != std::string::npos) break;
    if (got < static_cast<std::size_t>(kMemoBlockSize)) break;  // end of the memo file
    std::uint32_t link = Le32(buffer + kMemoTextPart);
    // The visited set stops a chain that links back to itself, which would otherwise never end.
    if (link == 0 || link > memo_.next_free || visited.count(link)) break;
    auto owner = memo_.owner.find(link);
    if (owner != memo_.owner.end() && owner->second != block) break;
    if (IsOtherMemoStart(block, link)) break;
    current = link;
  }
  return text.substr(0, text.find(kEndOfText));
}

bool TDBF_Data::IsOtherMemoStart(std::uint32_t start, std::uint32_t block) {
  FindMemoStarts();
  return block != start && std::binary_search(memo_.starts.begin(), memo_.starts.end(), block);
}

std::uint32_t TDBF_Data::NextMemoStart(std::uint32_t block) {
  FindMemoStarts();
  auto next = std::upper_bound(memo_.starts.begin(), memo_.starts.end(), block);
  // 0 can stand for "none", as FindMemoStarts does not record block 0.
  return next == memo_.starts.end() ? 0 : *next;
}

void TDBF_Data::FindMemoStarts() {
  if (memo_.starts_found) return;
  // Set before the work, so a table without memo fields is not examined again either.
  memo_.starts_found = true;
  std::vector<const TDBF_FieldDef*> memo_fields;
  for (const TDBF_FieldDef& f : fields_.Fields)
    if (f.FieldType == 'M' || (typed_layout_ && f.FieldType == 'B')) memo_fields.push_back(&f);
  if (memo_fields.empty()) return;
  // Each record as ReadRecord has it, so that every start is one a value read gives.
  ar_buf record(std::max<std::size_t>(record_buffer_.size(), header_.RecordLength + 1u), ' ');
  // Reads the whole table once, which is why the callers ask for the starts only when a memo goes
  // beyond its first block.
  for (std::uint32_t r = 0; r < record_count_; ++r) {
    ReadRecordAt(header_.HeaderLength + std::int64_t{r} * header_.RecordLength, record);
    for (const TDBF_FieldDef* f : memo_fields) {
      const std::uint8_t* p = record.data() + f->Offset;
      // The same decoding as in the field readers, so a number that would be shown as a memo is
      // also known as a start.
      std::uint32_t start = typed_layout_ ? Le32(p)
                                          : BlockNumber(util::TrimmedView(UpToNul(std::string_view(
                                                reinterpret_cast<const char*>(p), f->Len))));
      if (start != 0) memo_.starts.push_back(start);
    }
  }
  // Sorted for the binary searches above; duplicates appear when several records point to one
  // memo.
  std::sort(memo_.starts.begin(), memo_.starts.end());
  memo_.starts.erase(std::unique(memo_.starts.begin(), memo_.starts.end()), memo_.starts.end());
  // The walk moved the window: a record shown in place is shown again from its new bytes.
  if (record_ != nullptr && record_ != record_buffer_.data()) ShowRecordAt(shown_position_);
}

}  // namespace dbf
