#pragma once
// One crash-recovery record as a snapshot names it and the interface lists it.
#include <string>

namespace quirewell::docjson {

struct RecoveryInfo {
    std::string id;
    std::string name;
    std::string savedAt;  // ISO-8601 UTC
    bool operator==(const RecoveryInfo&) const = default;
};

}  // namespace quirewell::docjson
