/*
 * Builds paragraphs, tables and inline objects in one expression each, and lets the test library
 * print paths and positions readably. A list of texts and objects given to pb becomes a paragraph
 * block through para_of, and such blocks nest in table_of or rows_of to any depth a test needs.
 * The functions are inline so that several test sources can include them.
 */
#pragma once
// Small builders for documents in tests.
#include <ostream>
#include <string>
#include <vector>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc {
// The test library finds these by argument-dependent lookup, so they have to stand in the
// namespace of Path and Pos.
inline void PrintTo(const Path& p, std::ostream* os) { *os << "[" << p.text() << "]"; }
inline void PrintTo(const Pos& p, std::ostream* os) {
    *os << p.story.debug() << ":[" << p.path.text() << "]@" << p.off;
}
}  // namespace quirewell::doc

namespace quirewell::doc::testing {

inline const StoryRef kBody = StoryRef::Body();

inline const std::string kObj(chars::kObject);

// A paragraph made of text pieces and objects: each object stands where it is listed.
struct Piece {
    std::string text;
    std::optional<para::InlineObject> object;
    // The constructors are implicit so that a braced list can mix strings and objects, as in
    // pb({"ab", field_end()}).
    Piece(const char* t) : text(t) {}                      // NOLINT
    Piece(std::string t) : text(std::move(t)) {}           // NOLINT
    Piece(para::InlineObject o) : object(std::move(o)) {}  // NOLINT
};

inline para::Paragraph para_of(std::vector<Piece> pieces) {
    para::Paragraph p;
    // Each piece goes in at the current end of the text, read anew every time because an object
    // adds its placeholder there too. When a piece has an object, its text is not looked at.
    for (auto& pc : pieces) {
        if (pc.object) {
            (void)p.insert_object(p.text.size(), std::move(*pc.object), {});
        } else {
            (void)p.insert_text(p.text.size(), pc.text, {});
        }
    }
    return p;
}

inline SharedBlock pb(std::vector<Piece> pieces) { return para_block(para_of(std::move(pieces))); }
inline SharedBlock pb(const char* text) { return para_block(para::Paragraph::with_text(text, {})); }

// A table of the given rows, each of cells holding the given block lists.
inline SharedBlock rows_of(std::vector<std::vector<Blocks>> rows) {
    table::Table t;
    for (auto& cells : rows) {
        table::Row row;
        for (auto& c : cells) {
            table::Cell cell;
            cell.blocks = std::move(c);
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return SharedBlock(Block(std::move(t)));
}

// A table of one row whose cells hold the given block lists.
inline SharedBlock table_of(std::vector<Blocks> cells) { return rows_of({std::move(cells)}); }

// Without a story the shape leads to no text box part, which suits tests that need only its id.
inline para::InlineObject shape_showing(std::optional<std::uint32_t> story, std::uint32_t id = 0) {
    para::obj::Shape s;
    s.story = story;
    s.extra.id = id;
    s.w = 100;
    s.h = 50;
    return s;
}

inline para::InlineObject note_ref(std::uint32_t id, para::NoteKind kind = para::NoteKind::footnote) {
    para::obj::NoteRef n;
    n.id = id;
    n.kind = kind;
    return n;
}

inline para::InlineObject control_start(bool block = false,
                                        control::ControlLock lock = control::ControlLock::unlocked) {
    para::obj::ControlStart cs;
    cs.control.emplace(control::ControlKind::richText);
    cs.control->block = block;
    cs.control->lock = lock;
    return cs;
}

// An end names no start, so which one it closes follows from where it stands.
inline para::InlineObject control_end() { return para::obj::ControlEnd{}; }
inline para::InlineObject field_start(std::string instr = "PAGE") {
    return para::obj::FieldStart{std::move(instr), false};
}
inline para::InlineObject field_end() { return para::obj::FieldEnd{}; }

}  // namespace quirewell::doc::testing
