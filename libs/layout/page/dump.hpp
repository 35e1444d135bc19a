#pragma once
// A readable text form of a laid-out document: per page its size, number, section and body
// area, then its items (paragraph pieces with their lines' text and positions, rules, fills,
// table cells, pictures, shapes and object frames). Tests compare it with expected files.
#include <string>

#include "doc/model/document.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {

// Numbers with at most two decimals; `lines` adds each line of every piece.
std::string dump(const doc::Document& d, const DocLayout& laid, bool lines = true);

}  // namespace quirewell::layout
