#pragma once
// Records and orders of the tool and template listings.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/styles/style_sheet.hpp"
#include "engine/json_util.hpp"

namespace quirewell::engine {
class Registry;
}

namespace quirewell::engine::cmd {

using Json = nlohmann::json;

namespace controls {
// An entry of a drop-down list or combo box: {"display", "value"}, the value falling back to the
// display text when it is empty.
Json list_item_record(std::string_view display, std::string_view value);
}  // namespace controls

namespace versions {
struct Entry {
    std::string label;
    std::string date;
};
// [{"date", "index", "label"}, …]
Json listing(const std::vector<Entry>& versions);
}  // namespace versions

namespace insert {
// An icon of the library as listed: {"category", "id", "keywords", "name"}.
struct IconInfo {
    std::string_view id, name, category;
    std::vector<std::string_view> keywords;
};
Json icon_record(const IconInfo& icon);
}  // namespace insert

}  // namespace quirewell::engine::cmd
