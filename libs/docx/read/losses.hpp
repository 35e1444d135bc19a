#pragma once
// What the reader had to leave out of the document because the model cannot hold it, for the
// caller to tell the user: a save over the file it came from loses it for good.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quirewell::docx::read {

// A table with more columns than the model keeps (63): cells and grid columns past it were not read.
struct CutTable {
    std::size_t ordinal = 0;    // its place among the tables of the body (1-based); 0 for one elsewhere
    std::uint32_t columns = 0;  // the columns the file gave it: grid columns or cells of a row, the larger
    std::string text;           // the beginning of its text, for naming it (empty for a table without text)

    bool operator==(const CutTable&) const = default;
};

struct Losses {
    std::vector<CutTable> tables;  // in the order they were read
    bool empty() const { return tables.empty(); }
};

}  // namespace quirewell::docx::read
