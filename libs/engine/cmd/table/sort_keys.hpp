#pragma once
// The text of a table cell, as the table commands read it.
#include <string>

#include "doc/model/block.hpp"

namespace quirewell::engine::cmd::table {

// The plain text of a cell: its paragraphs' plain texts joined with line feeds.
std::string cell_text(const doc::table::Cell& cell);

}  // namespace quirewell::engine::cmd::table
