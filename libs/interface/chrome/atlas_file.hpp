#pragma once
// A built font atlas as bytes, so that a later run can take it up instead of rasterising every
// glyph again: the texture, each font's metrics and glyphs, the faces' names and sizes, the
// rectangles the toolkit reserves (its white pixel and lines) and which font each of the
// interface's families uses, after a key that names everything the atlas was made from. The
// bytes carry a checksum over all of them; `read` takes up only bytes that `write` made for the
// same key, whole and undamaged, whose every index and coordinate lies where it must.
//
//   std::string bytes = atlas_file::write(atlas, key, slots);
//   if (!atlas_file::read(bytes, key, other, slots)) ...rasterise as usual...
#include <span>
#include <string>
#include <string_view>

struct ImFontAtlas;

namespace quirewell::interface::fonts::atlas_file {

// The built `atlas` (Build() done, its texture still in memory as one byte a pixel) as bytes;
// `slots` holds for each family the index in atlas.Fonts of its font. Empty when the atlas cannot
// be written (no texture, a colour texture, or a slot that names no font).
std::string write(const ImFontAtlas& atlas, std::string_view key, std::span<const int> slots);

// Makes `atlas` (cleared first) the atlas `write` wrote into `bytes` for the same `key`, built and
// ready to draw with, and fills `slots` (as many as were written); false, with `atlas` cleared,
// when the bytes are not that: another key, another layout, damaged, cut short or inconsistent.
// The faces' font data is not kept: a later Build needs the faces added again (as Clear and a
// new build do).
bool read(std::string_view bytes, std::string_view key, ImFontAtlas& atlas, std::span<int> slots);

}  // namespace quirewell::interface::fonts::atlas_file
