/*
 * Finds the tables below a folder fixed at compile time; a skip in SetUp keeps the test body from
 * running.
 */
#include "support/corpus.h"

#include <filesystem>
#include <system_error>

namespace testsupport {

std::string CorpusDbfDir() { return std::string(OBZ_CORPUS_DIR) + "/dbf"; }

bool HaveCorpus() {
  std::error_code error;
  // With the error code argument, a folder that can't be examined gives false instead of an
  // exception.
  return std::filesystem::is_directory(CorpusDbfDir(), error);
}

void CorpusTest::SetUp() {
  if (!HaveCorpus())
    GTEST_SKIP() << "no DBF corpus at " << CorpusDbfDir()
                 << " (configure with -DOBZ_CORPUS_DIR=... to run these tests)";
}

}  // namespace testsupport
