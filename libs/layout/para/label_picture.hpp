#pragma once
// Picture bullets: a list level that shows a picture from the document's media in place of its
// label text. Paragraph layout gives the label the picture's size; the display list draws it.
#include <optional>
#include <string>

#include "doc/model/document.hpp"

namespace quirewell::layout::para {

struct LabelPicture {
    std::string media;
    float w = 0;
    float h = 0;
    bool operator==(const LabelPicture&) const = default;
};

// The picture `level` shows, sized as its numbering definition says (a square of `font_size`
// when it says nothing) but no taller than `rise`, the height the paragraph's text reaches above
// the baseline, so that the bullet never makes the line taller. None when the level has no
// picture or the picture is not in the document's media.
std::optional<LabelPicture> bullet_picture(const doc::Document& doc, const doc::numbering::Level& level, float rise,
                                           float font_size);

// The numbering level of a paragraph (its own or its style's list), or none.
std::optional<doc::numbering::Level> list_level(const doc::Document& doc, const doc::para::Paragraph& p);

}  // namespace quirewell::layout::para
