#pragma once
// Addresses in a document: the story (`StoryRef`), the path of indices down to a block
// (`Path`) and a caret position (`Pos`).
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace quirewell::doc {

// The body, or a part by id. The body sorts before every part; parts sort by id.
struct StoryRef {
    bool body = true;
    std::uint32_t id = 0;

    static constexpr StoryRef Body() { return {}; }
    static constexpr StoryRef Part(std::uint32_t id) { return {false, id}; }
    bool is_body() const { return body; }

    // "Body" or "Part(<id>)".
    std::string debug() const;

    friend bool operator==(const StoryRef& a, const StoryRef& b) {
        return a.body == b.body && (a.body || a.id == b.id);
    }
    friend std::strong_ordering operator<=>(const StoryRef& a, const StoryRef& b) {
        if (a.body || b.body) return int(!a.body) <=> int(!b.body);
        return a.id <=> b.id;
    }
};

// Block index, then (row, cell, block) triples for each table level. The empty path means
// the same as the path holding 0. Paths compare element by element, a prefix first.
struct Path {
    std::vector<std::uint32_t> ix;

    Path() = default;
    Path(std::initializer_list<std::uint32_t> l) : ix(l) {}
    explicit Path(std::vector<std::uint32_t> v) : ix(std::move(v)) {}

    static Path top(std::uint32_t i) { return Path{i}; }
    // For a path inside a cell: (table path, row, cell).
    std::optional<struct PathCell> cell() const;
    // A copy with the last index replaced (the empty path stays empty).
    Path with_last(std::uint32_t i) const;
    std::uint32_t last() const { return ix.empty() ? 0 : ix.back(); }
    std::size_t size() const { return ix.size(); }
    bool empty() const { return ix.empty(); }
    // The indices in decimal joined by "/".
    std::string text() const;

    friend bool operator==(const Path&, const Path&) = default;
    friend auto operator<=>(const Path& a, const Path& b) { return a.ix <=> b.ix; }
};

struct PathCell {
    Path table;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
};

struct Pos {
    StoryRef story;
    Path path;
    std::uint64_t off = 0;

    static Pos body(std::uint32_t block, std::uint64_t off) { return {StoryRef::Body(), Path::top(block), off}; }

    friend bool operator==(const Pos&, const Pos&) = default;
    friend auto operator<=>(const Pos& a, const Pos& b) {
        if (auto c = a.story <=> b.story; c != 0) return c;
        if (auto c = a.path <=> b.path; c != 0) return c;
        return a.off <=> b.off;
    }
};

}  // namespace quirewell::doc
