#pragma once
// The value forms of positions and of the measurement unit: a story is "body" or
// {"part": id}, a path an array of indices, a position {story, path, off} and an equation
// position {path, off}; the unit is one of its five names. Internal to the library.
#include "doc/eq/math_pos.hpp"
#include "doc/model/position.hpp"
#include "docjson/codec.hpp"
#include "geom/units.hpp"

namespace quirewell::docjson::detail {

// "body", or {"body": null}, or {"part": id}.
template <>
struct Codec<doc::StoryRef> {
    static void write(Writer& w, const doc::StoryRef& s);
    static void read(Reader& r, doc::StoryRef& s);
};

template <>
struct Codec<doc::Path> {
    static void write(Writer& w, const doc::Path& p) { write_value(w, p.ix); }
    static void read(Reader& r, doc::Path& p) { read_value(r, p.ix); }
};

template <>
struct Record<doc::Pos> {
    static constexpr std::string_view name = "Pos";
    using R = doc::Pos;
    static constexpr auto fields =
        table(required("story", &R::story), required("path", &R::path), required_sizes("off", &R::off));
};

template <>
struct Record<doc::math_edit::MathPos> {
    static constexpr std::string_view name = "MathPos";
    using R = doc::math_edit::MathPos;
    // Both have defaults: {} and [] are the caret at the start of the top list.
    static constexpr auto fields = table(sizes_field("path", &R::path), sizes_field("off", &R::off));
};

template <>
struct Codec<geom::Unit> {
    static void write(Writer& w, geom::Unit u) { w.string(u.name()); }
    static void read(Reader& r, geom::Unit& u) {
        u = static_cast<geom::Unit::Value>(read_unit_variant(r, geom::Unit::keywords));
    }
};

}  // namespace quirewell::docjson::detail
