#include "engine/cmd/tools/listings.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "engine/command.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd {

namespace {
std::vector<std::string> chars_of(std::string_view word) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < word.size();) {
        auto d = base::utf8::decode(word, i);
        out.emplace_back(word.substr(i, d.len));
        i += d.len;
    }
    return out;
}
}  // namespace

namespace tools::detail {

// The AutoCorrect case fixes of a word: TWo INitial CApitals and cAPS LOCK.
std::string fix_two_initial_caps(std::string_view word) {
    auto cs = chars_of(word);
    std::string out;
    for (std::size_t i = 0; i < cs.size(); ++i) out += i == 1 ? unicode::to_lower(cs[i]) : cs[i];
    return out;
}

std::string fix_caps_lock(std::string_view word) {
    auto cs = chars_of(word);
    std::string out;
    for (std::size_t i = 0; i < cs.size(); ++i) out += i == 0 ? unicode::to_upper(cs[i]) : unicode::to_lower(cs[i]);
    return out;
}

}  // namespace tools::detail

Json controls::list_item_record(std::string_view display, std::string_view value) {
    return {{"display", display}, {"value", value.empty() ? display : value}};
}

Json versions::listing(const std::vector<Entry>& versions) {
    Json out = Json::array();
    for (std::size_t i = 0; i < versions.size(); ++i)
        out.push_back({{"index", i}, {"label", versions[i].label}, {"date", versions[i].date}});
    return out;
}

Json insert::icon_record(const IconInfo& icon) {
    Json kw = Json::array();
    for (auto k : icon.keywords) kw.push_back(k);
    return {{"id", icon.id}, {"name", icon.name}, {"category", icon.category}, {"keywords", std::move(kw)}};
}

}  // namespace quirewell::engine::cmd
