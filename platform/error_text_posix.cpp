// The reasons of failed system calls on POSIX systems (Windows gives its own Russian texts:
// see OsError in files_win32.cpp).
#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/error_text.h"
#include "platform/text.h"

namespace platform {

using namespace platform::literals;

namespace {

// The program's own texts for the common reasons, empty for the rest.
std::string OwnText(int err) {
  switch (err) {
    case ENOENT:
      return "Нет такого файла или каталога"_w;
    case EACCES:
      return "Отказано в доступе"_w;
    case EPERM:
      return "Операция не разрешена"_w;
    case EEXIST:
      return "Файл уже существует"_w;
    case ENOTDIR:
      return "Указанный путь не является каталогом"_w;
    case EISDIR:
      return "Указанный путь является каталогом"_w;
    case ENOSPC:
      return "Недостаточно места на диске"_w;
    case EDQUOT:
      return "Превышена дисковая квота"_w;
    case EROFS:
      return "Диск доступен только для чтения"_w;
    case EMFILE:
      return "Программа открыла слишком много файлов"_w;
    case ENFILE:
      return "В системе открыто слишком много файлов"_w;
    case ENOMEM:
      return "Недостаточно памяти"_w;
    case EIO:
      return "Ошибка ввода-вывода"_w;
    case ENAMETOOLONG:
      return "Слишком длинное имя файла"_w;
    case ELOOP:
      return "Слишком много уровней символических ссылок"_w;
    case EBUSY:
      return "Устройство или ресурс занят"_w;
    case ETXTBSY:
      return "Файл занят: он выполняется как программа"_w;
    case EFBIG:
      return "Файл слишком велик"_w;
    case EINVAL:
      return "Параметр задан неверно"_w;
    case EXDEV:
      return "Файл нельзя переместить на другой диск"_w;
    case ENOTEMPTY:
      return "Каталог не пуст"_w;
    case EAGAIN:
      return "Ресурс временно недоступен"_w;
    default:
      return {};
  }
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The C library's text in the C locale: English, the same in every process.
std::string UntranslatedText(int err) {
  const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return "error " + std::to_string(err);
  std::string text = ::strerror_l(err, c_locale);
  ::freelocale(c_locale);
  return text;
}

// The C library's text in the process's locale (the window sets the user's), turned into
// code page 1251: from UTF-8 as it is; from any other code page the English text instead.
std::string LibraryText(int err) {
  char buffer[256] = {};
  // The GNU strerror_r: the text may be its own static one rather than the buffer.
  std::string text = ::strerror_r(err, buffer, sizeof buffer);
  if (IsAscii(text)) return text;
  const std::string_view codeset = ::nl_langinfo(CODESET);
  if (codeset == "UTF-8" && IsValidUtf8(text)) return Utf8ToCp1251(text);
  return UntranslatedText(err);
}

}  // namespace

std::string ErrnoText(int err) {
  std::string text = OwnText(err);
  return text.empty() ? LibraryText(err) : text;
}

}  // namespace platform
