// Whole files as bytes, for tests that write fixtures and read results back.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

/// The bytes of a file (an OS path); empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
/// Creates or overwrites a file with the bytes.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace testsupport
