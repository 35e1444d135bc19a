// The styles part: document defaults, the carried latent-style block and one definition per
// style, table styles with their conditional regions.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "docx/common/names.hpp"
#include "docx/common/style_names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace styles = doc::styles;
using doc::props::Borders;
using doc::props::CharProps;
using doc::props::Rgb;

namespace {

// Both arrays are indexed by the value of `StyleKind`, so their order has to follow that
// enumeration.
constexpr std::array<std::string_view, 4> kKindText{"paragraph", "character", "table", "numbering"};
constexpr std::array<std::string_view, 4> kDefaultIds{"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};

void table_style_part(W& w, std::string_view type, const CharProps& chr, const std::optional<Rgb>& fill,
                      const Borders* borders) {
    bool has_chr = !chr.formatting().is_empty();
    // A region without formatting, fill or borders is left out entirely, which lets `style_xml`
    // call this for all regions without checking them first.
    if (!has_chr && !fill && !borders) return;
    w.open("w:tblStylePr", {{"w:type", type}});
    if (has_chr) {
        w.open("w:rPr");
        hooks::rpr_inner(w, chr);
        w.close("w:rPr");
    }
    // Cell properties follow the run properties, and borders come before shading within them, as
    // the schema orders them.
    if (fill || borders) {
        w.open("w:tcPr");
        if (borders) hooks::borders(w, "w:tcBorders", *borders, "w:insideH", {});
        if (fill) w.empty("w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", hex(*fill)}});
        w.close("w:tcPr");
    }
    w.close("w:tblStylePr");
}

// Writes one w:style. The schema fixes the order of its children, from the name down to the table
// regions, so a new element has to go in at its proper place.
void style_xml(W& w, const styles::Style& s, const std::vector<styles::StyleKind>& flagged) {
    auto kind = static_cast<std::size_t>(s.kind);
    Attrs a{{"w:type", std::string(kKindText[kind % 4])}, {"w:styleId", s.id}};
    bool kind_flagged = std::find(flagged.begin(), flagged.end(), s.kind) != flagged.end();
    // A style is its kind's default if it says so, or if it has the usual id and no style of that
    // kind says so. "Normal" is thus marked in a sheet without flags, but not once another
    // paragraph style is flagged.
    if (s.default_ || (s.id == kDefaultIds[kind % 4] && !kind_flagged)) a.emplace_back("w:default", "1");
    if (!s.builtin) a.emplace_back("w:customStyle", "1");
    w.open("w:style", a);
    // The name falls back to the id, so that an unnamed style still gets a w:name.
    w.val("w:name", ooxml_style_name(s.name.empty() ? s.id : s.name));
    if (s.basedOn) w.val("w:basedOn", *s.basedOn);
    if (s.next) w.val("w:next", *s.next);
    if (s.linked) w.val("w:link", *s.linked);
    if (s.priority) w.val("w:uiPriority", std::to_string(*s.priority));
    if (s.hidden) {
        w.empty("w:semiHidden");
        w.empty("w:unhideWhenUsed");
    }
    if (s.quick) w.empty("w:qFormat");
    if (s.locked) w.empty("w:locked");
    // Character styles cannot hold paragraph properties, and numbering styles get no run
    // properties below.
    if (s.kind != styles::StyleKind::character && !(s.para == doc::props::ParaProps{})) {
        w.open("w:pPr");
        hooks::ppr_inner(w, s.para, false, std::nullopt);
        w.close("w:pPr");
    }
    if (s.kind != styles::StyleKind::numbering && !s.chr.formatting().is_empty()) {
        w.open("w:rPr");
        hooks::rpr_inner(w, s.chr);
        w.close("w:rPr");
    }
    if (s.table) {
        const styles::TableStyleParts& t = *s.table;
        if (t.bandSize || t.borders || t.cellMargins) {
            w.open("w:tblPr");
            // A stored band size of 0 is written as 1, since a band needs at least one row.
            if (t.bandSize)
                w.val("w:tblStyleRowBandSize", std::to_string(std::clamp<std::uint32_t>(*t.bandSize, 1, 1000)));
            if (t.borders) hooks::borders(w, "w:tblBorders", *t.borders, "w:insideH", {});
            if (t.cellMargins) hooks::margins(w, "w:tblCellMar", *t.cellMargins);
            w.close("w:tblPr");
        }
        // The top border of the total row can be stored on its own. It fills the gap if the full
        // set has no top, and forms a set by itself if there is none; a top in the full set wins.
        std::optional<Borders> total = t.totalBorders.optional();
        if (!total) {
            if (t.totalBorderTop) {
                total = Borders{};
                total->top = t.totalBorderTop.optional();
            }
        } else if (!total->top) {
            total->top = t.totalBorderTop.optional();
        }
        // The whole-table region carries just the fill: the style's text formatting and table
        // borders were written above.
        table_style_part(w, "wholeTable", CharProps{}, t.fill, nullptr);
        table_style_part(w, "firstRow", t.headerChr, t.headerFill, t.headerBorders.get());
        table_style_part(w, "lastRow", t.totalChr, t.totalFill, total ? &*total : nullptr);
        table_style_part(w, "firstCol", t.firstColChr, t.firstColFill, t.firstColBorders.get());
        table_style_part(w, "lastCol", t.lastColChr, t.lastColFill, t.lastColBorders.get());
        table_style_part(w, "band1Vert", t.colBandChr, t.colBandFill, t.colBandBorders.get());
        table_style_part(w, "band1Horz", t.bandChr, t.bandFill, t.bandBorders.get());
    }
    w.close("w:style");
}

}  // namespace

std::string ooxml_style_name(std::string_view display) {
    // The table of built-in names is searched first and without regard to case, so a known name
    // gets its written form however it was typed.
    for (const auto& [written, shown] : kBuiltinStyleNames)
        if (ascii_iequals(display, shown)) return std::string(written);
    auto numbered = [&](std::string_view prefix, std::string_view lower) -> std::optional<std::string> {
        // Takes the exact prefix and one digit: "Heading 3" becomes "heading 3", while "Heading
        // 10" is one character too long and is returned as it stands.
        if (display.size() == prefix.size() + 1 && display.substr(0, prefix.size()) == prefix &&
            display.back() >= '0' && display.back() <= '9')
            return std::string(lower) + display.back();
        return std::nullopt;
    };
    if (auto n = numbered("Heading ", "heading ")) return *n;
    if (auto n = numbered("TOC ", "toc ")) return *n;
    if (auto n = numbered("Index ", "index ")) return *n;
    return std::string(display);
}

std::string styles_xml(const styles::StyleSheet& sheet) {
    W w;
    declaration(w);
    w.open("w:styles", body_ns());
    w.open("w:docDefaults").open("w:rPrDefault").open("w:rPr");
    hooks::rpr_inner(w, sheet.defaultChr);
    w.close("w:rPr").close("w:rPrDefault");
    // An empty w:pPrDefault is kept if the sheet records that it was present, even though it sets
    // nothing.
    if (sheet.defaultParaPresent || !(sheet.defaultPara == doc::props::ParaProps{})) {
        w.open("w:pPrDefault").open("w:pPr");
        hooks::ppr_inner(w, sheet.defaultPara, false, std::nullopt);
        w.close("w:pPr").close("w:pPrDefault");
    }
    w.close("w:docDefaults");
    // The latent styles are written unparsed, and the schema wants them between the defaults and
    // the first style.
    if (sheet.latentStyles) w.raw(sheet.latentStyles->get());
    // Collected over the whole sheet before any style is written, because a flagged default may
    // come after the style with the usual id.
    std::vector<styles::StyleKind> flagged;
    for (const auto& s : sheet.styles)
        if (s.default_ && std::find(flagged.begin(), flagged.end(), s.kind) == flagged.end()) flagged.push_back(s.kind);
    for (const auto& s : sheet.styles) style_xml(w, s, flagged);
    w.close("w:styles");
    return w.take();
}

}  // namespace quirewell::docx::write
