#include "engine/cmd/position_json.hpp"

#include <expected>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "docjson/value.hpp"

namespace quirewell::engine::cmd {
namespace {

// A JSON integer that is not negative.
std::optional<uint64_t> whole(const Json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
    return std::nullopt;
}

std::optional<uint32_t> whole32(const Json& v) {
    auto w = whole(v);
    if (!w || *w > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*w);
}

}  // namespace

Json pos_json(const doc::Pos& pos) { return docjson::to_value(pos); }

namespace detail {

// The positions in their order, each as `pos_json` writes it.
Json pos_list_json(const std::vector<doc::Pos>& positions) {
    Json out = Json::array();
    for (const auto& p : positions) out.push_back(pos_json(p));
    return out;
}

}  // namespace detail

namespace detail {

// The position of the document JSON form, or the reading error.
std::expected<doc::Pos, docjson::Error> read_pos(const Json& value) { return docjson::from_value<doc::Pos>(value); }

}  // namespace detail

std::optional<doc::Pos> parse_pos(const Json& value) {
    // A story is "body" or {"part": n} here; the document form's {"body": null} is not taken.
    const Json* story = nullptr;
    if (value.is_object()) {
        if (auto it = value.find("story"); it != value.end()) story = &*it;
    } else if (value.is_array() && value.size() == 3) {
        story = &value[0];
    }
    const bool body_object = story && story->is_object() && story->contains("body");
    if (!body_object)
        if (auto pos = detail::read_pos(value)) return std::move(*pos);
    if (value.is_object()) {
        auto o = value.find("off");
        if (auto b = value.find("block"); b != value.end()) {
            if (auto block = whole32(*b)) {
                uint64_t off = 0;
                if (o != value.end())
                    if (auto w = whole(*o)) off = *w;
                return doc::Pos{doc::StoryRef::Body(), doc::Path{*block}, off};
            }
        }
    }
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd
