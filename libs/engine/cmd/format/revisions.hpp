#pragma once
// Tracked formatting: after a successful document-changing command, the formatting changes
// against the document before it are recorded while changes are tracked; the records are
// described as lists of changed members and as a "Formatted: …" line, and accepted or rejected.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"

namespace quirewell::doc {
class Document;
struct Revision;
}  // namespace quirewell::doc
namespace quirewell::doc::para {
struct Paragraph;
}
namespace quirewell::doc::props {
struct CharProps;
struct ParaProps;
struct TableProps;
struct RowProps;
struct CellProps;
}  // namespace quirewell::doc::props
namespace quirewell::doc::section {
struct SectionProps;
}
namespace quirewell::doc::table {
struct Table;
struct Row;
struct Cell;
}  // namespace quirewell::doc::table
namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::fmt_revisions {

using Json = nlohmann::json;

// Records, in the session's document, the formatting that the command `id` changed against
// the document before it, while changes and formatting are tracked. Accepting, rejecting, undo,
// redo, comparing, combining and the file commands record nothing.
void record(Session& s, std::string_view id, const doc::Document& before);
// Marks in the revised paragraph (whose text equals the original's) how its formatting differs
// from the original's, under one format revision of the author and date added to `revisions`
// when first needed.
void compare_formatting(const doc::para::Paragraph& original, doc::para::Paragraph& revised,
                        std::vector<doc::Revision>& revisions, std::string_view author, std::string_view date);

// The members that differ between a record's former properties and its present ones, as
// {"prop", "value"} items: changed and added members by name, then removed ones by name.
std::vector<Json> char_diff(const doc::props::CharProps& props);
std::vector<Json> para_diff(const doc::props::ParaProps& props);
std::vector<Json> table_diff(const doc::props::TableProps& props);
std::vector<Json> row_diff(const doc::props::RowProps& props);
std::vector<Json> cell_diff(const doc::props::CellProps& props);
std::vector<Json> section_diff(const doc::section::SectionProps& props);
// "Formatted", or "Formatted: " and one phrase per item ("Bold", "Not italic", "Size: 12").
std::string describe(const std::vector<Json>& items);

// Accepting keeps the present properties, rejecting brings the former ones back; either way the
// element's record goes. A paragraph's tracked numbering change goes without being restored.
void resolve_char(doc::props::CharProps& props, bool accept);
void resolve_para(doc::props::ParaProps& props, bool accept);
void resolve_row(doc::table::Row& row, bool accept);
void resolve_cell(doc::table::Cell& cell, bool accept);
void resolve_table(doc::table::Table& table, bool accept);
// The header and footer references stay as they are.
void resolve_section(doc::section::SectionProps& props, bool accept);
// Every table, row, cell and section record of the blocks and the tables nested in them (to 16
// levels); paragraph and run records are the caller's.
void resolve_containers(doc::Blocks& blocks, bool accept, std::size_t depth);

}  // namespace quirewell::engine::cmd::fmt_revisions
