/*
 * Renders story and path addresses as text and builds the error values that carry them. Each error
 * factory fills the one field its kind needs, and `message` reads that same field back when the
 * wording is wanted.
 */
#include "doc/model/position.hpp"
#include "doc/error.hpp"

namespace quirewell::doc {

std::string StoryRef::debug() const { return body ? "Body" : "Part(" + std::to_string(id) + ")"; }

std::optional<PathCell> Path::cell() const {
    // Up to three indices cannot hold a whole (row, cell, block) triple below a table. For {4, 1,
    // 0, 2} the result is table {4}, row 1, cell 0; the final block index is dropped.
    if (ix.size() <= 3) return std::nullopt;
    std::size_t n = ix.size();
    return PathCell{Path(std::vector<std::uint32_t>(ix.begin(), ix.end() - 3)), ix[n - 3], ix[n - 2]};
}

Path Path::with_last(std::uint32_t i) const {
    Path p = *this;
    if (!p.ix.empty()) p.ix.back() = i;
    return p;
}

std::string Path::text() const {
    std::string s;
    for (std::size_t i = 0; i < ix.size(); ++i) {
        if (i) s += '/';
        s += std::to_string(ix[i]);
    }
    return s;
}

DocError DocError::bad_offset(std::uint64_t offset) {
    DocError e;
    e.kind_ = Kind::badOffset;
    e.offset_ = offset;
    return e;
}

DocError DocError::no_paragraph(const Path& path) {
    DocError e;
    e.kind_ = Kind::noParagraph;
    // Stored already rendered, such as "4/1/0/2", so the error keeps no Path.
    e.text_ = path.text();
    return e;
}

DocError DocError::no_story(StoryRef story) {
    DocError e;
    e.kind_ = Kind::noStory;
    e.story_ = story;
    return e;
}

DocError DocError::msg(std::string text) {
    DocError e;
    e.kind_ = Kind::message;
    e.text_ = std::move(text);
    return e;
}

std::string DocError::message() const {
    switch (kind_) {
    case Kind::badOffset:
        return "offset " + std::to_string(offset_) + " is not a character boundary in the paragraph";
    case Kind::noParagraph:
        return "no paragraph at " + text_;
    case Kind::noStory:
        return "no story " + story_.debug();
    case Kind::message:
        return text_;
    }
    return text_;
}

}  // namespace quirewell::doc
