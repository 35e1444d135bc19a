#pragma once
// Helpers for the tests of the editing operations.
#include <string>
#include <vector>

#include "doc/control/ranges.hpp"
#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"
#include "doc_fixtures.hpp"

namespace quirewell::doc::testing {

inline Document doc_of(Blocks body) {
    Document d;
    d.body = std::move(body);
    return d;
}

// The text of every paragraph of the story in reading order, U+FFFC shown as "#".
// A paragraph's text with each object's U+FFFC shown as "#".
inline std::string shown_text(const std::string& text) {
    std::string t;
    for (std::size_t i = 0; i < text.size();) {
        if (chars::object_at(text, i)) {
            t += '#';
            i += chars::kObjectLen;
        } else {
            t += text[i++];
        }
    }
    return t;
}

inline std::vector<std::string> para_texts(const Document& d, StoryRef story = StoryRef::Body()) {
    std::vector<std::string> out;
    for (const auto& path : d.para_paths(story)) out.push_back(shown_text(d.para(story, path)->text));
    return out;
}

// "p" for a paragraph and "t" for a table, for each top-level block.
inline std::string shape_of(const Blocks& blocks) {
    std::string s;
    for (const auto& b : blocks) s += b->is_para() ? 'p' : 't';
    return s;
}

// A table whose own wrapper opens `open` controls and closes `close`.
inline SharedBlock wrapped(SharedBlock table, std::size_t open, std::uint32_t close) {
    auto& t = *unshare(table).table();
    for (std::size_t i = 0; i < open; ++i)
        t.controls.open.push_back(control::ContentControl(control::ControlKind::text));
    t.controls.close = close;
    return table;
}

inline props::CharProps bold() {
    props::CharProps c;
    c.bold = true;
    return c;
}

// Whether every block list of the story pairs its control boundaries.
inline bool balanced(const Document& d, StoryRef story = StoryRef::Body()) {
    control::MarkOrphans marks;
    control::WrapOrphans wraps;
    control::orphans(*d.story_blocks(story), Path{}, 0, marks, wraps);
    return marks.empty() && wraps.empty();
}

}  // namespace quirewell::doc::testing
