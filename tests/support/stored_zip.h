// A zip package of stored (uncompressed) entries built in memory: small .docx and .odt
// fixtures without a zip writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

/// The bytes of a zip of these entries (name, contents), in order, each stored.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace testsupport
