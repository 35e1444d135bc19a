#pragma once
// The HTML tree builder: the stack of open elements with the format text inside them takes,
// paragraphs, lists and tables. Driven token by token by the reader's main loop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/model/budget.hpp"
#include "formats/html/reader.hpp"

namespace quirewell::formats::html {

enum class ElKind : std::uint8_t { Inline, Block, Heading, Quote, Pre, List, Item, Table, Row, Cell, Head };

struct El {
    std::string tag;
    model::Fmt fmt;
    ElKind kind = ElKind::Inline;
    std::uint8_t level = 0;  // heading level
    bool numbered = false;   // a numbered list
    bool keep_spaces = false;
    bool page_break_before = false;
    bool started = false;
    std::optional<doc::props::Align> align;
};

// What a tag opens: its kind (with a heading's level and a list's numbering) and whether it first
// closes an open p element; nothing for an inline element.
struct KindOf {
    ElKind kind;
    std::uint8_t level = 0;
    bool numbered = false;
    bool closes_p = false;
};
std::optional<KindOf> block_kind(std::string_view tag);

// Whether an element's attributes declare a visible border; `table` for a table element, whose
// border attribute counts too.
bool declares_border(const Attrs& attrs, bool table);

// A table element, also one nested too deep to build a table: implied and matched end tags stop
// at it. Stopping only at tables being built would let a too-deep table's cell and row tags close
// the enclosing table's cell and row, taking the rest of that table out of the cell it stands in.
inline bool is_table(const El& e) { return e.kind == ElKind::Table || e.tag == "table"; }

struct TableB {
    std::vector<std::vector<model::Cell>> rows;
    std::optional<std::vector<model::Cell>> row;
    bool border = false;
};

enum class Keep : std::uint8_t { unset, off, on };

struct Builder {
    std::vector<std::vector<model::FBlock>> containers{1};
    std::vector<model::Cell> cells;
    std::vector<TableB> tables;
    std::vector<El> open;
    model::Meta meta;
    std::optional<model::Para> para;
    std::optional<std::string> title_buf;
    ImageResolver resolve_image;
    bool continue_item = false;
    bool keep_trailing = false;
    Keep keep_leading = Keep::unset;
    // Paragraphs counted as they end; once it is over, the reader stops.
    doc::budget::Budget budget;

    void start(const std::string& name, const Attrs& attrs, bool self_closing);
    model::Para& start_para();
    void flush();
    void pop_to(std::size_t index);
    const model::Fmt& inner_fmt() const;

private:
    void close(El el);
    std::vector<model::FBlock>& blocks();
    bool any_open(ElKind kind) const;
};

}  // namespace quirewell::formats::html
