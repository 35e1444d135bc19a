#pragma once
// Markdown: the reader (block structure line by line, then inlines with the delimiter-run
// rules of CommonMark) and the writer, both over the interchange flow.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/losses.hpp"
#include "doc/props/section_props.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::markdown {

// The tables cut to the column limit are added to `losses` when one is given. Past the reading
// budget the text is read to its end; `read_on` refuses it instead.
doc::Document import(std::string_view text, doc::Losses* losses = nullptr);
doc::Document import_on(std::string_view text, const doc::section::SectionProps& page, doc::Losses* losses = nullptr);
std::string export_(const doc::Document& d);

// ---- reading ----
// The flow of the text; with `over_budget`, a text of more lines than the reading budget allows
// gives an empty flow and the budget's message there (a long line is held to nothing here: the
// paragraph it makes is held to the budget with the rest of the document).
model::Flow parse(std::string_view text, std::string* over_budget = nullptr);
// The page `import` reads onto: US Letter, one-inch margins, half-inch header and footer.
doc::section::SectionProps default_page();
// `import_on`, refusing a text past the reading budget with the budget's message.
std::expected<doc::Document, std::string> read_on(std::string_view text, const doc::section::SectionProps& page,
                                                  doc::Losses* losses = nullptr);
std::vector<model::Inline> parse_inlines(std::string_view text, const model::Fmt& base, unsigned depth);

struct ListMarker {
    char delim = '-';
    bool ordered = false;
    std::uint64_t start = 1;
    std::size_t end = 0;  // just past the marker
};
std::optional<ListMarker> list_marker(std::string_view line);
std::optional<std::pair<int, std::string>> atx_heading(std::string_view line);
std::optional<std::pair<char, std::size_t>> fence(std::string_view line);
bool interrupts(std::string_view line);
std::string expand_tabs(std::string_view line);
std::vector<std::string> split_row(std::string_view line);
std::string join_lines(const std::vector<std::string>& lines);

// ---- writing ----
std::string escape(std::string_view text);
std::string escape_line_start(std::string_view text);
std::string link_target(std::string_view target);
std::string code_span(std::string_view text);
// A paragraph's inlines as Markdown; `in_table` for a table cell's text.
std::string inlines_md_impl(const std::vector<model::Inline>& inlines, bool in_table);
// A table as pipe-table lines: the first row as the header, the alignment row, the other rows.
void table_md(const model::FTable& t, std::vector<std::string>& lines);

}  // namespace quirewell::formats::markdown
