/*
 * Turns tables, parts, sections and page summaries into the JSON records that the inspection
 * commands put in their replies. The functions only read what they are given and share no state;
 * the form of section properties is left to a writer the caller passes in.
 */
#include "engine/cmd/file/inspect_internal.hpp"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::file {

Json cell_text_grid(const doc::table::Table& table) {
    Json rows = Json::array();
    for (const auto& row : table.rows) {
        Json cells = Json::array();
        for (const auto& cell : row.cells) {
            std::string text;
            // A flag rather than a test for empty text, so that a leading empty paragraph still
            // gives its line feed: "" and "a" become "\na".
            bool first = true;
            for (const auto& b : cell.blocks) {
                const auto* p = b->para();
                // Blocks other than paragraphs, such as a nested table, add neither text nor a
                // line feed.
                if (!p) continue;
                if (!first) text += '\n';
                text += p->plain_text();
                first = false;
            }
            cells.push_back(std::move(text));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

Json part_entries(const doc::Document& d) {
    // Indexed by the numeric value of `part.kind`, so order and length must follow that
    // enumeration.
    static constexpr std::array<std::string_view, 6> kKinds = {"header",  "footer",  "footnote",
                                                               "endnote", "comment", "textBox"};
    Json out = Json::array();
    for (const auto& [id, part] : d.parts)
        out.push_back({{"id", id},
                       {"kind", kKinds[static_cast<std::size_t>(part.kind)]},
                       {"text", d.story_text(doc::StoryRef::Part(id), false)}});
    return out;
}

// Without a writer each section still gets its record, with null as "props".
Json section_entries(const doc::Document& d, SectionJson write) {
    Json out = Json::array();
    for (const auto& [end, props] : d.sections())
        out.push_back({{"endBlock", end}, {"props", write ? write(*props) : Json(nullptr)}});
    return out;
}

Json page_entry(const PageSummary& p) {
    auto size = [](float v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); };
    auto part = [](const std::optional<uint32_t>& id) { return id ? Json(*id) : Json(nullptr); };
    return Json{{"number", p.number},       {"w", size(p.w)},          {"h", size(p.h)},
                {"section", p.section},     {"lines", p.lines},        {"firstBlock", p.first_block},
                {"header", part(p.header)}, {"footer", part(p.footer)}};
}

}  // namespace quirewell::engine::cmd::file
