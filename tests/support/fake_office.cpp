/*
 * Writes a script that reads its options until one argument, the input, is left, then sets the
 * target and runs the given behaviour.
 */
#include "support/fake_office.h"

#include <filesystem>

#include "platform/files.h"
#include "support/file_bytes.h"

namespace testsupport {

void WriteFakeOffice(const std::string& path, const std::string& pidfile,
                     const std::string& behaviour) {
  // The target drops what follows the first colon of the format, so pdf:name gives document.pdf.
  // The pid file's path stands in single quotes and must not contain one.
  WriteFileBytes(path,
                 "#!/bin/sh\n"
                 "pidfile='" +
                     pidfile +
                     "'\n"
                     "while [ $# -gt 1 ]; do\n"
                     "  case \"$1\" in\n"
                     "    --convert-to) fmt=\"$2\"; shift ;;\n"
                     "    --outdir) out=\"$2\"; shift ;;\n"
                     "  esac\n"
                     "  shift\n"
                     "done\n"
                     "target=\"$out/document.${fmt%%:*}\"\n" +
                     behaviour + "\n");
  // A newly written file isn't executable, so the owner gets that right here.
  std::filesystem::permissions(platform::FsPath(path), std::filesystem::perms::owner_all);
}

}  // namespace testsupport
