#pragma once
// Crash-recovery records: the order of a record's snapshot files, the listed inventory of
// records, and new record ids.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "docjson/recovery_info.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine::recovery {

using docjson::RecoveryInfo;

namespace desktop {

// One listed record: its description, as read from the listed snapshot file or as last written,
// and the path of that file.
struct Entry {
    RecoveryInfo info;
    std::filesystem::path path;
};

// The generation of a snapshot file "snapshot-<n>.json", or none.
std::optional<uint64_t> generation(const std::filesystem::path& path);
// 32 lower-case hexadecimal digits from 16 bytes of the system's entropy source.
std::expected<std::string, CmdError> new_id();

}  // namespace desktop
}  // namespace quirewell::engine::recovery
