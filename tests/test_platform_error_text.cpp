// The reasons of failed system calls: the program's own Russian texts for the common ones,
// the same whatever locale the process runs in, and the C library's text, in code page
// 1251, for the rest.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/error_text.h"
#include "platform/text.h"

namespace {

using namespace platform::literals;

// The process's locale set to `name` for the life of the object (all of it, as the Qt
// window sets it); active() is false when the system lacks that locale.
class ProcessLocale {
 public:
  explicit ProcessLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string before_;
  bool active_ = false;
};

struct OwnReason {
  int err;
  std::string text;
};

const OwnReason kOwnReasons[] = {
    {ENOENT, "Нет такого файла или каталога"_w},
    {EACCES, "Отказано в доступе"_w},
    {EPERM, "Операция не разрешена"_w},
    {EEXIST, "Файл уже существует"_w},
    {ENOTDIR, "Указанный путь не является каталогом"_w},
    {EISDIR, "Указанный путь является каталогом"_w},
    {ENOSPC, "Недостаточно места на диске"_w},
    {EDQUOT, "Превышена дисковая квота"_w},
    {EROFS, "Диск доступен только для чтения"_w},
    {EMFILE, "Программа открыла слишком много файлов"_w},
    {ENFILE, "В системе открыто слишком много файлов"_w},
    {ENOMEM, "Недостаточно памяти"_w},
    {EIO, "Ошибка ввода-вывода"_w},
    {ENAMETOOLONG, "Слишком длинное имя файла"_w},
    {ELOOP, "Слишком много уровней символических ссылок"_w},
    {EBUSY, "Устройство или ресурс занят"_w},
    {ETXTBSY, "Файл занят: он выполняется как программа"_w},
    {EFBIG, "Файл слишком велик"_w},
    {EINVAL, "Параметр задан неверно"_w},
    {EXDEV, "Файл нельзя переместить на другой диск"_w},
    {ENOTEMPTY, "Каталог не пуст"_w},
    {EAGAIN, "Ресурс временно недоступен"_w},
};

// The command line runs in the C locale, the Qt window in the user's: the common reasons
// read the same in both.
TEST(ErrnoText, CommonReasonsAreTheProgramsOwnInEveryLocale) {
  for (const char* locale : {"C", "C.UTF-8", "ru_RU.UTF-8"}) {
    ProcessLocale in(locale);
    if (!in.active()) continue;
    for (const OwnReason& reason : kOwnReasons)
      EXPECT_EQ(platform::ErrnoText(reason.err), reason.text)
          << "errno " << reason.err << " in " << locale;
  }
}

// A rarer reason is the C library's: English in the C locale, and the locale's own text
// turned from UTF-8 into code page 1251 under a Russian UTF-8 locale.
TEST(ErrnoText, OtherReasonsAreTheLibrarysInTheProgramsCodePage) {
  {
    ProcessLocale in("C");
    EXPECT_EQ(platform::ErrnoText(ECONNREFUSED), "Connection refused");
  }
  ProcessLocale in("ru_RU.UTF-8");
  if (!in.active()) GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
  const std::string library = std::strerror(ECONNREFUSED);
  const std::string text = platform::ErrnoText(ECONNREFUSED);
  EXPECT_EQ(platform::Cp1251ToUtf8(text), library) << text;
}

}  // namespace
