/*
 * Turns data gathered elsewhere into the values commands return: font faces and style sheet
 * entries become JSON arrays of objects, and decoded characters become UTF-8 text. The functions
 * share no state and keep the order of their input.
 */
#include "engine/cmd/format/results.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/keywords.hpp"

namespace quirewell::engine::cmd {

nlohmann::json font::face_entries(const std::vector<std::pair<std::string, std::string>>& faces) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [family, style] : faces) out.push_back({{"family", family}, {"style", style}});
    return out;
}

namespace format::detail {

// The characters of (byte offset, character) pairs joined in list order.
std::string case_text(const std::vector<std::pair<std::size_t, char32_t>>& chars) {
    std::string out;
    // The byte offset of each pair is not used; only the list order decides the text.
    for (const auto& [off, c] : chars) base::utf8::append(out, c);
    return out;
}

}  // namespace format::detail

nlohmann::json styles::style_entries(const doc::styles::StyleSheet& sheet) {
    // Every entry carries all five keys; a style without a base has `basedOn` as null, so readers
    // need not test for a missing key.
    nlohmann::json out = nlohmann::json::array();
    for (const auto& st : sheet.styles)
        out.push_back({{"id", st.id},
                       {"name", st.name},
                       {"kind", std::string(doc::keyword(st.kind))},
                       {"quick", st.quick},
                       {"basedOn", st.basedOn ? nlohmann::json(*st.basedOn) : nlohmann::json(nullptr)}});
    return out;
}

}  // namespace quirewell::engine::cmd
