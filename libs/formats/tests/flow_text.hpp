#pragma once
// What the format tests share: a paragraph of one text, and inlines written compactly —
// B(…) bold, I(…) italic, U(…) underlined, S(…) struck, C(…) code, Z<n>(…) size in tenths of a
// point, #<red>(…) coloured, F<font>(…), L<target>(…) linked, IMG(alt), BM(name), EQ(linear);
// and a table style whose heading row is bold.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/styles/style_sheet.hpp"
#include "formats/hub/model.hpp"

namespace quirewell::formats::flow_text {

// A table style named `name` whose heading row's text is bold.
inline doc::styles::Style bold_heading_style(std::string name) {
    doc::styles::Style style;
    style.id = style.name = std::move(name);
    style.kind = doc::styles::StyleKind::table;
    doc::styles::TableStyleParts parts;
    doc::props::CharProps head;
    head.bold = true;
    parts.headerChr = head;
    style.table = parts;
    return style;
}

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

// A table as "T[a|b/1|2]": rows separated by "/", cells by "|", each cell its paragraphs' inlines.
inline std::string table_of(const model::FTable& t) {
    std::string s = "T[";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        if (r) s += "/";
        for (std::size_t c = 0; c < t.rows[r].size(); ++c) {
            if (c) s += "|";
            for (const auto& cb : t.rows[r][c].blocks)
                if (cb.para()) s += describe(cb.para()->inlines);
        }
    }
    return s + "]";
}

// The blocks written one per entry: "P:", "H2:", "Q:", "C:", "R", "L0-:", "L1#:" (a list
// paragraph by level and kind, "L0-/H2:" for a list heading), "T[a|b/1|2]" for a table of rows.
inline std::vector<std::string> blocks_of(const std::vector<model::FBlock>& blocks) {
    std::vector<std::string> out;
    for (const auto& b : blocks) {
        if (const auto* t = b.table()) {
            out.push_back(table_of(*t));
            continue;
        }
        const model::Para& p = *b.para();
        std::string kind;
        if (p.list) kind = "L" + std::to_string(p.list->level) + (p.list->ordered ? "#" : "-");
        if (!kind.empty() && p.kind != model::ParaKind::Normal) kind += "/";
        switch (p.kind) {
        case model::ParaKind::Heading:
            kind += "H" + std::to_string(p.level);
            break;
        case model::ParaKind::Quote:
            kind += "Q";
            break;
        case model::ParaKind::Code:
            kind += "C";
            break;
        case model::ParaKind::Rule:
            kind += "R";
            break;
        default:
            if (kind.empty()) kind = "P";
        }
        out.push_back(p.kind == model::ParaKind::Rule ? kind : kind + ":" + describe(p.inlines));
    }
    return out;
}

}  // namespace quirewell::formats::flow_text
