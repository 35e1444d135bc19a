#pragma once
// What a reader had to leave out of the document because the model cannot hold it, for the
// caller to tell the user: a save over the file it came from loses it for good. Every reader
// reports its losses in these records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "doc/forward.hpp"
#include "doc/keywords.hpp"

namespace quirewell::doc {

// The most columns a table of the model keeps.
inline constexpr std::uint32_t kMaxTableColumns = 63;

// A table with more columns than the model keeps: cells and grid columns past them were not read.
struct CutTable {
    std::size_t ordinal = 0;    // its place among the tables of the body (1-based); 0 for one elsewhere
    std::uint32_t columns = 0;  // the columns the file gave it: grid columns or cells of a row, the larger
    std::string text;           // the beginning of its text, for naming it (empty for a table without text)

    bool operator==(const CutTable&) const = default;
};

// What a reader passes over whole, by kind: headers, footers, notes (their reference marks with
// them), comments, the text of text boxes, pictures that stood at a position of their own with
// the text wrapping around them and are in line with the text now, and pictures themselves (a
// picture whose data could not be read, or any picture for a writer that keeps no picture data),
// drawings of a kind the model does not draw (older vector drawings the reader passes over).
// `entity`: a reference to an entity whose text the file's document type declares (or none
// does), which no reader expands. `damagedText`: what follows the damage in a damaged file (its
// XML cut short or out of step, a part that could not be read), counted once for the file.
// `body`: a document body after the first, which a file should not have and only the first of
// which is read. `paragraphShading`: a paragraph's background colour, which the lightweight
// formats' readers do not carry.
enum class LeftOut : std::uint8_t {
    header,
    footer,
    footnote,
    endnote,
    comment,
    textBox,
    floatingPicture,
    picture,
    entity,
    drawing,
    damagedText,
    body,
    paragraphShading
};

template <>
struct Keywords<LeftOut> {
    static constexpr std::array<std::string_view, 13> names{
        "header",  "footer", "footnote", "endnote",     "comment", "textBox",         "floatingPicture",
        "picture", "entity", "drawing",  "damagedText", "body",    "paragraphShading"};
};

struct Losses {
    std::vector<CutTable> tables;  // in the order they were read
    // How many of each kind were left out, in the order of `LeftOut`.
    std::array<std::size_t, keyword_count<LeftOut>()> left_out{};

    void leave_out(LeftOut kind, std::size_t count = 1) { left_out[static_cast<std::size_t>(kind)] += count; }
    std::size_t count(LeftOut kind) const { return left_out[static_cast<std::size_t>(kind)]; }
    bool empty() const;
};

// What names a table to the user: its first text, at most 40 characters of it, cut between words
// where it can be, with "…" when there was more.
std::string table_name_text(const table::Table& table);

}  // namespace quirewell::doc
