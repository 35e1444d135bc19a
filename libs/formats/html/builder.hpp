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
    // A note's reference or its link back: the number it shows is not text of the paragraph.
    bool hidden_text = false;
    std::optional<doc::props::Align> align;
};

// A table element, also one nested too deep to build a table: implied end tags stop at it.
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

    // Notes written as links to the items of a notes list ("<a href="#fn1" role="doc-noteref">"
    // and "<section role="doc-endnotes"><ol><li id="fn1">"): each reference stands in the
    // paragraph as a note without text whose mark is its index here, and is given the item's
    // paragraphs once the whole page is read (`resolve_notes`).
    struct NoteRef {
        std::string target;  // the id of the item it links to
        std::string shown;   // the number it shows, kept as text where no item has that id
    };
    std::vector<NoteRef> note_refs;
    // The notes list being read: the place of its element among the open ones, and each item's
    // id with where its paragraphs begin in the list's own block list.
    struct NoteList {
        std::size_t at = 0;
        bool endnotes = false;
        std::vector<std::pair<std::string, std::size_t>> items;
    };
    std::optional<NoteList> note_list;
    struct NoteBody {
        bool endnote = false;
        bool taken = false;  // given to a reference already
        std::vector<model::Para> paras;
    };
    std::vector<std::pair<std::string, NoteBody>> note_bodies;
    void resolve_notes(std::vector<model::FBlock>& blocks, unsigned depth = 0);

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
