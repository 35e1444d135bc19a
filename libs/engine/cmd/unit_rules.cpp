/*
 * Both rules only read their arguments and return an answer, leaving the change itself to the
 * caller.
 */
#include "engine/cmd/unit_rules.hpp"

#include "base/ascii.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

doc::Pos paragraph_unit_end(const Session& s, const doc::Pos& pos, uint64_t fallback_end) {
    if (auto next = s.doc.next_para(pos.story, pos.path)) {
        const auto& a = pos.path.ix;
        const auto& b = next->ix;
        // Paths are in the same list when they differ in the last index alone: [3] and [4] are,
        // [3] and [4, 0, 1] are not. The empty test must come before `a.end() - 1`.
        if (a.size() == b.size() && !a.empty() && std::equal(a.begin(), a.end() - 1, b.begin()))
            return doc::Pos{pos.story, *next, 0};
    }
    return doc::Pos{pos.story, pos.path, fallback_end};
}

std::optional<std::string> map_style_ref(const std::vector<doc::styles::Style>& source,
                                         const std::vector<doc::styles::Style>& target,
                                         const std::unordered_map<std::string, std::string>& copied_ids,
                                         std::string_view reference) {
    // The copy's own ids go first, so a same-named target style cannot take over a reference to a
    // style that was copied.
    if (!copied_ids.empty())
        if (auto it = copied_ids.find(std::string(reference)); it != copied_ids.end()) return it->second;
    const doc::styles::Style* src = nullptr;
    for (const auto& st : source)
        if (st.id == reference) {
            src = &st;
            break;
        }
    if (!src || target.empty()) return std::nullopt;
    for (const auto& st : target)
        if (base::ascii_iequal(st.name, src->name)) return st.id;
    return std::nullopt;
}

}  // namespace quirewell::engine::cmd
