#pragma once
// Steps of the recovery store and the session side: the order of a record's snapshot files, the
// order of the listed records, and a record's JSON form.
#include <filesystem>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/recovery/listing.hpp"

namespace quirewell::engine::recovery {

// A record as the interface lists it: {"id", "name", "savedAt"}.
nlohmann::json info_json(const RecoveryInfo& info);

namespace desktop {

// Sorts snapshot paths newest generation first; paths without one last, in their order.
void sort_newest_first(std::vector<std::filesystem::path>& paths);
// The descriptions sorted as the interface lists them: newest save time first, equal times by id.
std::vector<RecoveryInfo> inventory(std::vector<RecoveryInfo> infos);

}  // namespace desktop
}  // namespace quirewell::engine::recovery
