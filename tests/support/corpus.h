// The real-world DBF tables of the corpus. Its folder is the CMake cache variable
// OBZ_CORPUS_DIR; the corpus is optional, and tests on it skip where it is absent.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

/// The folder of the corpus's tables (OBZ_CORPUS_DIR/dbf), whether or not it exists.
std::string CorpusDbfDir();
/// True when CorpusDbfDir() is a folder.
bool HaveCorpus();

/// A fixture whose tests skip, naming the folder they looked for, without the corpus.
class CorpusTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace testsupport
