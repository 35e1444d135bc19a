/*
 * Builds the JSON records for list items, saved versions and icons; the text is copied into the
 * JSON, so a record outlives the views it was made from.
 */
#include "engine/cmd/tools/listings.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::cmd {

Json controls::list_item_record(std::string_view display, std::string_view value) {
    // An item with display "Red" and an empty value gives "Red" for both members.
    return {{"display", display}, {"value", value.empty() ? display : value}};
}

Json versions::listing(const std::vector<Entry>& versions) {
    Json out = Json::array();
    // The index is the entry's position in the vector passed in, counted from 0, so it is only
    // meaningful against a list in the same order.
    for (std::size_t i = 0; i < versions.size(); ++i)
        out.push_back({{"index", i}, {"label", versions[i].label}, {"date", versions[i].date}});
    return out;
}

Json insert::icon_record(const IconInfo& icon) {
    // Starting from an array makes an icon without keywords list [] rather than null.
    Json kw = Json::array();
    for (auto k : icon.keywords) kw.push_back(k);
    return {{"id", icon.id}, {"name", icon.name}, {"category", icon.category}, {"keywords", std::move(kw)}};
}

}  // namespace quirewell::engine::cmd
