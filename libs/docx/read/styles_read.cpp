// The styles part: document defaults, latent styles, styles and table-style parts.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "docx/common/style_names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

using doc::styles::Style;
using doc::styles::StyleKind;
using doc::styles::StyleSheet;

namespace {

constexpr std::uint32_t kLevelOnly = 4294967295u;

bool one_or_true(std::optional<std::string_view> v) { return v && (*v == "1" || *v == "true"); }

std::string normalized_name(std::string_view n) {
    for (auto [a, b] : kBuiltinStyleNames)
        if (n == a) return std::string(b);
    auto digit_form = [&](std::string_view prefix, std::string_view out) -> std::optional<std::string> {
        if (n.size() == prefix.size() + 1 && n.substr(0, prefix.size()) == prefix && n.back() >= '0' && n.back() <= '9')
            return std::string(out) + n.back();
        return std::nullopt;
    };
    if (auto s = digit_form("heading ", "Heading ")) return *s;
    if (auto s = digit_form("toc ", "TOC ")) return *s;
    if (auto s = digit_form("index ", "Index ")) return *s;
    return std::string(n);
}

// Table markup kept for saving again, for all table styles of a file together.
constexpr std::size_t kKeptTableMarkup = 16u << 20;

// The table markup of a table style with the style's own paragraph and character properties,
// or nothing when it has none, holds names the part cannot declare or exceeds what is left of
// `budget`.
std::optional<doc::styles::TableStyleSource> table_markup(const El& style, const doc::Cow<doc::props::ParaProps>& para,
                                                          const doc::Cow<CharProps>& chr, std::size_t& budget,
                                                          props::PropMemo& memo) {
    doc::styles::TableStyleSource out;
    for (const El* c : style.elements()) {
        if (c->name != "w:tblPr" && c->name != "w:trPr" && c->name != "w:tcPr" && c->name != "w:tblStylePr") continue;
        // Used at once: the text is valid only until the memo's next call.
        const std::string* xml = memo.kept_xml(*c);
        if (!xml) return std::nullopt;
        out.xml += *xml;
        if (out.xml.size() > budget) return std::nullopt;
    }
    if (out.xml.empty()) return std::nullopt;
    budget -= out.xml.size();
    out.ownPara = para;
    out.ownChr = chr;
    return out;
}

// The children of a style that are read, each the first of its name, found in one walk.
struct StyleChildren {
    enum Slot {
        name,
        based_on,
        next,
        link,
        ui_priority,
        q_format,
        semi_hidden,
        hidden,
        locked,
        unhide_when_used,
        auto_redefine,
        aliases,
        ppr,
        rpr,
        tbl_pr,
        count
    };
    static constexpr std::array<std::string_view, count> names{
        "w:name",         "w:basedOn",    "w:next",   "w:link",   "w:uiPriority",
        "w:qFormat",      "w:semiHidden", "w:hidden", "w:locked", "w:unhideWhenUsed",
        "w:autoRedefine", "w:aliases",    "w:pPr",    "w:rPr",    "w:tblPr"};
    std::array<const El*, count> at{};

    explicit StyleChildren(const El& style) {
        for (const El* c : style.elements())
            for (std::size_t i = 0; i < count; ++i)
                if (c->name == names[i]) {
                    if (!at[i]) at[i] = c;
                    break;
                }
    }
    const El* operator[](Slot s) const { return at[s]; }
    // An on/off child: nothing without one.
    std::optional<bool> flag(Slot s) const { return at[s] ? std::optional<bool>(units::on_off(*at[s])) : std::nullopt; }
};

}  // namespace

void Reader::read_styles() {
    auto name = part_of_type("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
    if (!name) return;
    auto parsed = pkg.tree(*name);
    if (!parsed) return warn_unreadable("styles", parsed.error());
    if (!*parsed) return;
    const El& root = **parsed;
    auto style_els = root.children("w:style");
    if (style_els.size() > 10000) style_els.resize(10000);

    bool has_normal = std::any_of(style_els.begin(), style_els.end(), [](const El* s) {
        return s->attr("w:styleId") == std::optional<std::string_view>("Normal");
    });
    if (!has_normal)
        for (const El* s : style_els)
            if (s->attr("w:type") == std::optional<std::string_view>("paragraph") &&
                one_or_true(s->attr("w:default"))) {
                if (auto id = s->attr("w:styleId")) pc.style_ids[std::string(*id)] = "Normal";
                break;
            }

    // The style ids are settled, so the context no longer changes: a sheet repeats the same few
    // property elements and border sets over its styles, and each is read once.
    memo.clear();
    StyleSheet sheet = StyleSheet::empty();
    if (const El* defaults = root.child("w:docDefaults")) {
        sheet.defaultParaPresent = defaults->child("w:pPrDefault") != nullptr;
        if (const El* rd = defaults->child("w:rPrDefault"))
            if (const El* rpr = rd->child("w:rPr")) sheet.defaultChr = memo.rpr(pc, *rpr);
        if (const El* pd = defaults->child("w:pPrDefault"))
            if (const El* ppr = pd->child("w:pPr")) sheet.defaultPara = memo.ppr(pc, *ppr).first;
    }
    if (!sheet.defaultChr.size) sheet.defaultChr.size = 10.0f;
    if (const El* latent = root.child("w:latentStyles")) {
        std::string xml = latent->to_xml();
        if (xml.size() <= 1048576) sheet.latentStyles = std::move(xml);
    }

    // Style records are large (each has room for a table style's conditional parts): a sheet of
    // a few thousand styles must not sit in a vector grown by doubling. The room left over takes
    // the built-in gallery styles that a file without any gets below.
    sheet.styles.reserve(sheet.styles.size() + style_els.size() + 64);
    // Each style is built where it stays.
    std::vector<Style>& list = sheet.styles.mut();
    std::unordered_set<std::string> seen;
    seen.reserve(style_els.size());
    std::size_t kept_budget = kKeptTableMarkup;
    const doc::Cow<CharProps> no_chr;
    for (const El* s : style_els) {
        auto raw_id = s->attr("w:styleId");
        if (!raw_id || raw_id->empty()) continue;
        std::string id = pc.style_id(*raw_id);
        if (!seen.insert(id).second) continue;
        Style& st = list.emplace_back();
        st.id = std::move(id);
        auto type = s->attr("w:type").value_or("paragraph");
        st.kind = type == "character"   ? StyleKind::character
                  : type == "table"     ? StyleKind::table
                  : type == "numbering" ? StyleKind::numbering
                                        : StyleKind::paragraph;
        using C = StyleChildren;
        const StyleChildren kids(*s);
        auto child_val = [&](C::Slot n) -> std::optional<std::string> {
            const El* c = kids[n];
            if (!c) return std::nullopt;
            auto v = c->attr("w:val");
            if (!v || v->empty()) return std::nullopt;
            return pc.style_id(*v);
        };
        const El* name_el = kids[C::name];
        auto name_val = name_el ? name_el->attr("w:val") : std::nullopt;
        st.name = name_val ? normalized_name(*name_val) : st.id;
        st.basedOn = child_val(C::based_on);
        if (st.basedOn == st.id) st.basedOn.reset();
        st.next = child_val(C::next);
        st.linked = child_val(C::link);
        if (const El* p = kids[C::ui_priority])
            if (auto v = units::int_(p->attr("w:val").value_or("")))
                st.priority = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, 4294967295));
        st.quick = kids.flag(C::q_format).value_or(false);
        st.hidden = kids.flag(C::semi_hidden).value_or(false) || kids.flag(C::hidden).value_or(false);
        st.builtin = !one_or_true(s->attr("w:customStyle"));
        st.locked = kids.flag(C::locked).value_or(false);
        st.unhideWhenUsed = kids.flag(C::unhide_when_used).value_or(false);
        st.autoRedefine = kids.flag(C::auto_redefine).value_or(false);
        st.hiddenAlways = kids.flag(C::hidden).value_or(false);
        if (const El* a = kids[C::aliases]) st.aliases = std::string(a->attr("w:val").value_or(""));
        static constexpr std::string_view standard[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
        st.default_ = one_or_true(s->attr("w:default")) && st.id != standard[static_cast<int>(st.kind)];
        // The style's own properties as the memo's shared records, which a table style's markup
        // keeps as they are.
        doc::Cow<doc::props::ParaProps> own_para;
        doc::Cow<CharProps> own_chr;
        if (const El* ppr = kids[C::ppr]) {
            own_para = memo.ppr(pc, *ppr).first;
            st.para = *own_para;
        }
        if (const El* rpr = kids[C::rpr]) {
            own_chr = memo.rpr_shared(pc, *rpr);
            st.chr = *own_chr;
        }
        std::optional<doc::styles::TableStyleSource> source;
        if (st.kind == StyleKind::table) source = table_markup(*s, own_para, own_chr, kept_budget, memo);
        if (st.kind == StyleKind::table) {
            doc::styles::TableStyleParts parts;
            // Whether the whole-table region changed the style's own properties.
            bool own_changed = false;
            if (const El* tp = kids[C::tbl_pr]) {
                if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
                if (const El* shd = tp->child("w:shd")) parts.fill = pc.shd_fill(*shd);
                if (const El* m = tp->child("w:tblCellMar")) parts.cellMargins = props::margins(*m);
                if (const El* bs = tp->child("w:tblStyleRowBandSize"))
                    if (auto v = units::int_(bs->attr("w:val").value_or("")); v && *v > 0)
                        parts.bandSize = static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 1000));
            }
            int count = 0;
            for (const El* part : s->children("w:tblStylePr")) {
                if (++count > 64) break;
                const El* tcpr = part->child("w:tcPr");
                std::optional<doc::props::Rgb> fill;
                std::optional<doc::props::Borders> borders;
                if (tcpr) {
                    if (const El* shd = tcpr->child("w:shd")) fill = pc.shd_fill(*shd);
                    if (const El* b = tcpr->child("w:tcBorders")) borders = memo.borders(pc, *b);
                }
                doc::Cow<CharProps> chr;
                if (const El* rpr = part->child("w:rPr")) chr = memo.rpr_shared(pc, *rpr);
                auto type_v = part->attr("w:type").value_or("");
                if (type_v == "firstRow")
                    parts.headerFill = fill, parts.headerChr = chr, parts.headerBorders = borders;
                else if (type_v == "lastRow") {
                    parts.totalFill = fill;
                    parts.totalChr = chr;
                    parts.totalBorderTop = borders ? borders->top : std::nullopt;
                    if (borders) borders->top.reset();
                    parts.totalBorders = borders && !(*borders == doc::props::Borders{}) ? borders : std::nullopt;
                } else if (type_v == "firstCol")
                    parts.firstColFill = fill, parts.firstColChr = chr, parts.firstColBorders = borders;
                else if (type_v == "lastCol")
                    parts.lastColFill = fill, parts.lastColChr = chr, parts.lastColBorders = borders;
                else if (type_v == "band1Horz")
                    parts.bandFill = fill, parts.bandChr = chr, parts.bandBorders = borders;
                else if (type_v == "band1Vert")
                    parts.colBandFill = fill, parts.colBandChr = chr, parts.colBandBorders = borders;
                else if (type_v == "wholeTable") {
                    if (fill) parts.fill = fill;
                    st.chr.overlay(chr);
                    if (const El* tp = part->child("w:tblPr"))
                        if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
                    if (const El* ppr = part->child("w:pPr")) st.para.overlay(memo.ppr(pc, *ppr).first);
                    own_changed = true;
                }
            }
            // Table styles of alike formatting share its records (those of no properties share the
            // one empty record already).
            for (auto* c : {&parts.headerChr, &parts.bandChr, &parts.firstColChr, &parts.totalChr, &parts.lastColChr,
                            &parts.colBandChr})
                if (!doc::Cow<CharProps>::same(*c, no_chr)) char_pool.share(*c);
            if (!(parts == doc::styles::TableStyleParts{})) st.table = std::move(parts);
            if (source) {
                if (own_changed) {
                    source->para = st.para;
                    source->chr = st.chr;
                } else {
                    source->para = own_para;
                    source->chr = own_chr;
                }
                for (auto* c : {&source->ownChr, &source->chr})
                    if (!doc::Cow<CharProps>::same(*c, no_chr)) char_pool.share(*c);
                para_pool.share(source->ownPara);
                para_pool.share(source->para);
                if (st.table) source->table = *st.table;
                st.source = base::Shared<doc::styles::TableStyleSource>(std::move(*source));
            }
        }
    }

    // Level-only list references take the list of the nearest base that has one.
    std::vector<std::optional<doc::props::NumRef>> fixes(sheet.styles.size());
    std::vector<bool> fix(sheet.styles.size(), false);
    for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
        const Style& st = sheet.styles[i];
        if (!st.para.numbering || st.para.numbering->num != kLevelOnly) continue;
        fix[i] = true;
        if (!st.basedOn) continue;
        auto chain = sheet.chain(*st.basedOn);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if ((*it)->para.numbering && (*it)->para.numbering->num != kLevelOnly) {
                fixes[i] = doc::props::NumRef{(*it)->para.numbering->num, st.para.numbering->level};
                break;
            }
    }
    for (std::size_t i = 0; i < sheet.styles.size(); ++i)
        if (fix[i]) sheet.styles.mut()[i].para.numbering = fixes[i];
    if (sheet.defaultPara.numbering && sheet.defaultPara.numbering->num == kLevelOnly)
        sheet.defaultPara.numbering.reset();

    // A file that marks no style for the gallery gets the built-in gallery.
    if (std::none_of(sheet.styles.begin(), sheet.styles.end(), [](const Style& st) { return st.quick; }))
        sheet.add_default_gallery();

    doc.styles = std::move(sheet);
}

}  // namespace quirewell::docx::read
