// The styles part: document defaults, latent styles, styles and table-style parts.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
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

// What came of reading a table style's markup for keeping.
enum class Markup : std::uint8_t {
    none,  // it has none, or holds names the part cannot declare
    kept,  // the text is read
    over,  // it exceeds the budget it was read with
};

// The table markup of a table style (its table, row and cell properties and conditional
// regions) into `xml`, read no further than `budget` bytes.
Markup table_markup(const El& style, std::size_t budget, props::PropMemo& memo, std::string& xml) {
    xml.clear();
    for (const El* c : style.elements()) {
        if (c->name != "w:tblPr" && c->name != "w:trPr" && c->name != "w:tcPr" && c->name != "w:tblStylePr") continue;
        // Used at once: the text is valid only until the memo's next call.
        const std::string* text = memo.kept_xml(*c);
        if (!text) return Markup::none;
        xml += *text;
        if (xml.size() > budget) return Markup::over;
    }
    return xml.empty() ? Markup::none : Markup::kept;
}

// Whether a child of a style is read for a table style's formatting: its own paragraph and run
// properties, and everything its kept markup and conditional parts come from.
bool table_formatting(std::string_view name) {
    return name == "w:pPr" || name == "w:rPr" || name == "w:tblPr" || name == "w:trPr" || name == "w:tcPr" ||
           name == "w:tblStylePr";
}

// Longer formatting is read for each style afresh.
constexpr std::size_t kMaxTableKey = 64u << 10;

// The key of a table style's formatting children: each one's parse state, length and text, in
// order. Elements of equal text begun in one state are equal, and the context does not change
// while the sheet is read, so styles of one key read alike. False (and no key) when a child has
// no text to be known by or the children are too long.
bool table_key(const El& style, std::string& key) {
    key.clear();
    for (const El* c : style.elements()) {
        if (!table_formatting(c->name)) continue;
        if (c->source.empty() || c->source_state == 0 || key.size() + c->source.size() + 16 > kMaxTableKey)
            return false;
        const std::uint64_t head[2] = {c->source_state, c->source.size()};
        key.append(reinterpret_cast<const char*>(head), sizeof head);
        key += c->source;
    }
    return true;
}

// From the length and sixteen words spread over the key: a bucket's keys are compared whole.
struct TableKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::uint64_t h = s.size() * 0x9E3779B97F4A7C15u;
        if (s.size() < 8) {
            for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
            return static_cast<std::size_t>(h);
        }
        const std::size_t step = (s.size() - 8) / 15;
        for (std::size_t i = 0; i < 16; ++i) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + i * step, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9u;
            h ^= h >> 31;
        }
        return static_cast<std::size_t>(h);
    }
};

// What a table style's formatting children give it, the same for every style of equal
// children: they share its records and its kept markup.
struct TableStyleRead {
    doc::Cow<doc::props::ParaProps> own_para;  // the style's own w:pPr
    doc::Cow<CharProps> own_chr;               // the style's own w:rPr
    doc::props::ParaProps para;                // with the whole-table region laid over
    CharProps chr;
    doc::Box<doc::styles::TableStyleParts> table;
    bool own_changed = false;  // whether the whole-table region changed the own properties
    Markup markup = Markup::none;
    std::optional<base::Shared<doc::styles::TableStyleSource>> source;  // when kept
    std::size_t markup_size = 0;
};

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
    // A sheet repeats the same table formatting over many table styles: each is read once.
    std::unordered_map<std::string, TableStyleRead, TableKeyHash, std::equal_to<>> tables;
    std::string key;
    std::string markup;
    // The kept markup of a table style that has it (in `markup`), with what the model made of it.
    auto keep_markup = [&](TableStyleRead& r) {
        doc::styles::TableStyleSource source;
        source.xml = std::move(markup);
        source.ownPara = r.own_para;
        source.ownChr = r.own_chr;
        if (r.own_changed) {
            source.para = r.para;
            source.chr = r.chr;
        } else {
            source.para = r.own_para;
            source.chr = r.own_chr;
        }
        for (auto* c : {&source.ownChr, &source.chr})
            if (!doc::Cow<CharProps>::same(*c, no_chr)) char_pool.share(*c);
        para_pool.share(source.ownPara);
        para_pool.share(source.para);
        if (r.table) source.table = *r.table;
        r.markup_size = source.xml.size();
        r.source = base::Shared<doc::styles::TableStyleSource>(std::move(source));
    };
    using C = StyleChildren;
    auto read_table = [&](const El& s, const StyleChildren& kids) {
        TableStyleRead r;
        // The style's own properties as the memo's shared records, which the markup keeps as
        // they are.
        if (const El* ppr = kids[C::ppr]) {
            r.own_para = memo.ppr(pc, *ppr).first;
            r.para = *r.own_para;
        }
        if (const El* rpr = kids[C::rpr]) {
            r.own_chr = memo.rpr_shared(pc, *rpr);
            r.chr = *r.own_chr;
        }
        r.markup = table_markup(s, kept_budget, memo, markup);
        doc::styles::TableStyleParts parts;
        if (const El* tp = kids[C::tbl_pr]) {
            if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
            if (const El* shd = tp->child("w:shd")) parts.fill = pc.shd_fill(*shd);
            if (const El* m = tp->child("w:tblCellMar")) parts.cellMargins = props::margins(*m);
            if (const El* bs = tp->child("w:tblStyleRowBandSize"))
                if (auto v = units::int_(bs->attr("w:val").value_or("")); v && *v > 0)
                    parts.bandSize = static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 1000));
        }
        int count = 0;
        for (const El* part : s.children("w:tblStylePr")) {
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
                r.chr.overlay(chr);
                if (const El* tp = part->child("w:tblPr"))
                    if (const El* b = tp->child("w:tblBorders")) parts.borders = memo.borders(pc, *b);
                if (const El* ppr = part->child("w:pPr")) r.para.overlay(memo.ppr(pc, *ppr).first);
                r.own_changed = true;
            }
        }
        // Table styles of alike formatting share its records (those of no properties share the
        // one empty record already).
        for (auto* c : {&parts.headerChr, &parts.bandChr, &parts.firstColChr, &parts.totalChr, &parts.lastColChr,
                        &parts.colBandChr})
            if (!doc::Cow<CharProps>::same(*c, no_chr)) char_pool.share(*c);
        if (!(parts == doc::styles::TableStyleParts{})) r.table = std::move(parts);
        if (r.markup == Markup::kept) keep_markup(r);
        return r;
    };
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
        if (st.kind != StyleKind::table) {
            if (const El* ppr = kids[C::ppr]) st.para = *memo.ppr(pc, *ppr).first;
            if (const El* rpr = kids[C::rpr]) st.chr = *memo.rpr_shared(pc, *rpr);
            continue;
        }
        const TableStyleRead* read = nullptr;
        std::optional<TableStyleRead> fresh;
        const bool keyed = table_key(*s, key);
        if (keyed)
            if (auto it = tables.find(std::string_view(key)); it != tables.end()) read = &it->second;
        if (!read) {
            fresh = read_table(*s, kids);
            if (keyed)
                read = &tables.emplace(key, std::move(*fresh)).first->second;
            else
                read = &*fresh;
        }
        st.para = read->para;
        st.chr = read->chr;
        st.table = read->table;
        // The budget only shrinks: markup that exceeded it once always does.
        if (read->markup == Markup::kept && read->markup_size <= kept_budget) {
            kept_budget -= read->markup_size;
            st.source = read->source;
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
