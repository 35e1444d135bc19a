#pragma once
// Records of the document inspection and the layout summary: table cell texts, parts,
// sections and pages.
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::file {

using Json = nlohmann::json;

// One list per row of the cells' texts: their paragraphs' plain texts joined by line feeds.
Json cell_text_grid(const doc::table::Table& table);
// {"id", "kind", "text"} per part, by ascending id.
Json part_entries(const doc::Document& d);
// The section properties in the document JSON form.
using SectionJson = Json (*)(const doc::section::SectionProps& props);
// {"endBlock", "props"} per section, in document order.
Json section_entries(const doc::Document& d, SectionJson write);

// What the layout summary reads of one laid-out page.
struct PageSummary {
    uint32_t number = 0;
    float w = 0, h = 0;
    std::size_t section = 0;
    std::size_t lines = 0;  // lines placed by the page's body items
    std::size_t first_block = 0;
    std::optional<uint32_t> header, footer;
};
// {"firstBlock", "footer", "h", "header", "lines", "number", "section", "w"}
Json page_entry(const PageSummary& page);

}  // namespace quirewell::engine::cmd::file
