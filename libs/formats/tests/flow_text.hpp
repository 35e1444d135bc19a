#pragma once
// What the format tests share: a paragraph of one text, and inlines written compactly —
// B(…) bold, I(…) italic, U(…) underlined, S(…) struck, C(…) code, Z<n>(…) size in tenths of a
// point, #<red>(…) coloured, F<font>(…), L<target>(…) linked, IMG(alt), BM(name), EQ(linear).
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/hub/model.hpp"

namespace quirewell::formats::flow_text {

inline model::Para para(std::string_view text, model::Fmt fmt = {}) {
    model::Para p;
    p.push_text(text, fmt);
    return p;
}

inline std::string describe(const std::vector<model::Inline>& inlines) {
    std::string out;
    for (const auto& in : inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) {
            std::string s = t->text;
            if (t->fmt.code) s = "C(" + s + ")";
            if (t->fmt.strike) s = "S(" + s + ")";
            if (t->fmt.underline) s = "U(" + s + ")";
            if (t->fmt.italic) s = "I(" + s + ")";
            if (t->fmt.bold) s = "B(" + s + ")";
            if (t->fmt.size) s = "Z" + std::to_string(static_cast<int>(*t->fmt.size * 10)) + "(" + s + ")";
            if (t->fmt.color) s = "#" + std::to_string(t->fmt.color->r) + "(" + s + ")";
            if (t->fmt.font) s = "F<" + *t->fmt.font + ">(" + s + ")";
            if (t->fmt.link) s = "L<" + *t->fmt.link + ">(" + s + ")";
            out += s;
        } else if (const auto* i = std::get_if<model::Img>(&in)) {
            out += "IMG(" + i->alt + ")";
        } else if (const auto* b = std::get_if<model::Bookmark>(&in)) {
            out += "BM(" + b->name + ")";
        } else if (const auto* e = std::get_if<model::Equation>(&in)) {
            out += "EQ(" + e->linear + ")";
        }
    }
    return out;
}

}  // namespace quirewell::formats::flow_text
