#pragma once
// List definitions: abstract lists with their levels, list instances with overrides, the
// built-in list kinds, and the counters that label numbered paragraphs in document order.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "doc/cow_vec.hpp"
#include "doc/error.hpp"
#include "doc/keywords.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/text/num_format.hpp"

namespace quirewell::doc::numbering {

enum class LevelSuffix : std::uint8_t { tab, space, nothing };

struct Level {
    std::uint32_t start = 1;
    NumFormat format{NumFormat::decimal};
    std::string text{};  // label template: %1 … %9 stand for the numbers of levels 0 … 8
    props::Align align = props::Align::left;
    float indent = 0;   // pt
    float hanging = 0;  // pt: the label starts this far left of `indent`
    LevelSuffix suffix = LevelSuffix::tab;
    props::CharProps chr{};
    bool restart = true;  // starts again when a higher level advances (see `restartAfter`)
    std::optional<std::uint8_t> restartAfter{};
    std::optional<float> tab{};
    bool legal = false;  // every level's number written in decimal
    std::optional<std::string> style{};
    // Id of the picture shown as the label (`PicBullet`). Kept because without it such a level
    // draws its fallback text in a symbol font, a wrong glyph, in place of the picture.
    std::optional<std::uint32_t> picBullet{};

    bool operator==(const Level&) const = default;
};

// A picture that bullet levels show as their label.
struct PicBullet {
    std::uint32_t id = 0;
    std::string media{};  // key of the picture in the document's media
    float width = 0;      // pt
    float height = 0;     // pt

    bool operator==(const PicBullet&) const = default;
};

struct AbstractNum {
    std::uint32_t id = 0;
    std::optional<std::string> name{};
    std::vector<Level> levels{};
    std::optional<std::string> nsid{};
    std::optional<std::string> tmpl{};
    std::optional<std::string> multi_level_type{};
    bool operator==(const AbstractNum&) const = default;
};

struct Num {
    std::uint32_t id = 0;
    std::uint32_t abstractId = 0;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> startOverrides{};
    std::vector<std::pair<std::uint8_t, Level>> levelOverrides{};
    bool operator==(const Num&) const = default;
};

// The built-in list kinds that commands name; `bulletChar` is a bullet with its own character.
struct ListKind {
    enum Value : std::uint8_t {
        bullet,
        bulletChar,
        number,
        numberedParen,
        outline,
        upperLetter,
        lowerLetter,
        lowerLetterDot,
        lowerRoman,
        legal,
    };
    Value value = bullet;
    char32_t ch = 0;  // the character of `bulletChar`

    // The kind a word names (exact case), or a bullet of the text's one character.
    static std::optional<ListKind> parse(std::string_view word);

    bool operator==(const ListKind&) const = default;
};

// A bullet level: `indent` (index + 1) × 36 pt, hanging 18 pt, the character as its text and,
// for characters that need one, a font that has it.
Level bullet_level(std::uint8_t index, char32_t ch);
// The nine levels of a built-in list kind.
std::vector<Level> levels_for(ListKind kind);

// The lists are shared between copies of the numbering (an undo step holds the same lists as the
// document until one of them changes): copying costs three pointers. Held by value, every undo
// step and rollback snapshot copied them whole: some 350 KB a copy for a document with many
// lists, 70 MB over 200 undo steps.
struct Numbering {
    CowVec<AbstractNum> abstracts;
    CowVec<Num> nums;
    CowVec<PicBullet> picBullets;

    // The first list instance / abstract list with that id.
    const Num* num(std::uint32_t id) const;
    const AbstractNum* abstract_num(std::uint32_t id) const;
    // The level in force for a list instance: its override, else its abstract list's level.
    std::optional<Level> level(std::uint32_t num, std::uint8_t level) const;
    // Adds an abstract list with these levels and a list instance over it; gives the instance id.
    std::expected<std::uint32_t, DocError> try_add_levels(std::vector<Level> levels, std::optional<std::string> name);
    // A new instance of the same list whose levels start again; gives its id.
    std::optional<std::uint32_t> restart(std::uint32_t num);
    // An existing list instance whose first level looks like the kind's first level.
    std::optional<std::uint32_t> find_kind(ListKind kind) const;

    bool operator==(const Numbering&) const = default;
};

// The labelling state of one pass over paragraphs in reading order; a new pass starts from new
// counters.
struct Counters {
    // Per abstract list: nine counters, each absent (not counted) or the last number given.
    std::unordered_map<std::uint32_t, std::array<std::optional<std::uint32_t>, 9>> counts;
    // The list instances met in this pass (their start overrides have been applied).
    std::unordered_set<std::uint32_t> started;

    struct Label {
        std::string text;
        Level level;
    };
    // The label of one more paragraph at that level of that list, advancing the counters;
    // nothing (counters untouched) when the list, its definition or the level is missing or
    // the level's format is `none`.
    std::optional<Label> next_label(const Numbering& numbering, std::uint32_t num, std::uint8_t level);
    // The nine counters of the instance's abstract list (0 for a level not counted).
    std::optional<std::array<std::uint32_t, 9>> values(const Numbering& numbering, std::uint32_t num) const;
};

}  // namespace quirewell::doc::numbering

namespace quirewell::doc {
template <>
struct Keywords<numbering::LevelSuffix> {
    static constexpr std::array<std::string_view, 3> names{"tab", "space", "nothing"};
};
}  // namespace quirewell::doc
