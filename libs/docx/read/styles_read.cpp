// The styles part: document defaults, latent styles, styles and table-style parts.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "docx/common/style_names.hpp"
#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"
#include "xml/view.hpp"

namespace quirewell::docx::read {

using doc::styles::Style;
using doc::styles::StyleKind;
using doc::styles::StyleSheet;

namespace {

constexpr std::uint32_t kLevelOnly = 4294967295u;

bool one_or_true(std::optional<std::string_view> v) { return v && (is(*v, "1") || is(*v, "true")); }

std::string normalized_name(std::string_view n) {
    // Every name changed begins with a lower-case letter.
    if (n.empty() || n[0] < 'a' || n[0] > 'z') return std::string(n);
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
        if (!is(c->name, "w:tblPr") && !is(c->name, "w:trPr") && !is(c->name, "w:tcPr") && !is(c->name, "w:tblStylePr"))
            continue;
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
    return is(name, "w:pPr") || is(name, "w:rPr") || is(name, "w:tblPr") || is(name, "w:trPr") || is(name, "w:tcPr") ||
           is(name, "w:tblStylePr");
}

// Longer formatting is read for each style afresh.
constexpr std::size_t kMaxTableFormatting = 64u << 10;

// The formatting children of a table style as they stand in the text: each one's parse state
// and text, in order. Elements of equal text begun in one state are equal, and the context does
// not change while the sheet is read, so styles of equal formatting read alike.
using TableFormatting = std::vector<std::pair<std::uint64_t, std::string_view>>;

std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 31);
}

// The formatting children of `style` into `out`, and a hash of them from their states, lengths
// and a few words of each (equal hashes are compared whole). False when a child has no text to
// be known by or they are too long.
bool table_formatting_of(const El& style, TableFormatting& out, std::uint64_t& hash) {
    out.clear();
    hash = 0x9E3779B97F4A7C15u;
    std::size_t total = 0;
    for (const El* c : style.elements()) {
        if (!table_formatting(c->name)) continue;
        const std::string_view text = c->source;
        total += text.size();
        if (text.empty() || c->source_state == 0 || total > kMaxTableFormatting) return false;
        out.emplace_back(c->source_state, text);
        hash = mix(mix(hash, c->source_state), text.size());
        if (text.size() >= 8) {
            const std::size_t step = (text.size() - 8) / 3;
            for (std::size_t i = 0; i < 4; ++i) {
                std::uint64_t w;
                std::memcpy(&w, text.data() + i * step, 8);
                hash = mix(hash, w);
            }
        }
    }
    return true;
}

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
    std::array<const El*, count> at{};

    explicit StyleChildren(const El& style) {
        for (const El* c : style.elements()) {
            const int i = slot_of(c->name);
            if (i >= 0 && !at[i]) at[i] = c;
        }
    }
    static int slot_of(std::string_view n) {
        switch (n.size()) {
        case 5:
            return is(n, "w:pPr") ? ppr : is(n, "w:rPr") ? rpr : -1;
        case 6:
            return is(n, "w:name") ? name : is(n, "w:next") ? next : is(n, "w:link") ? link : -1;
        case 7:
            return is(n, "w:tblPr") ? tbl_pr : -1;
        case 8:
            return is(n, "w:hidden") ? hidden : is(n, "w:locked") ? locked : -1;
        case 9:
            return is(n, "w:basedOn") ? based_on : is(n, "w:qFormat") ? q_format : is(n, "w:aliases") ? aliases : -1;
        case 12:
            return is(n, "w:uiPriority") ? ui_priority : is(n, "w:semiHidden") ? semi_hidden : -1;
        case 14:
            return is(n, "w:autoRedefine") ? auto_redefine : -1;
        case 16:
            return is(n, "w:unhideWhenUsed") ? unhide_when_used : -1;
        default:
            return -1;
        }
    }
    const El* operator[](Slot s) const { return at[s]; }
    // An on/off child: nothing without one.
    std::optional<bool> flag(Slot s) const { return at[s] ? std::optional<bool>(units::on_off(*at[s])) : std::nullopt; }
};

// The attributes of a style element that are read, found in one walk as `El::attr` finds
// each: the first of the whole name, else the first of the name after its prefix.
struct StyleAttrs {
    enum Slot { id, type, default_, custom, count };
    std::array<std::optional<std::string_view>, count> at{};

    explicit StyleAttrs(const El& style) {
        std::array<std::optional<std::string_view>, count> bare{};
        for (const auto& [k, v] : style.attrs) {
            const bool prefixed = k.starts_with("w:");
            const int i = slot_of(prefixed ? k.substr(2) : k);
            if (i < 0) continue;
            auto& slot = prefixed ? at[i] : bare[i];
            if (!slot) slot = v;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!at[i]) at[i] = bare[i];
    }
    static int slot_of(std::string_view n) {
        return is(n, "styleId")       ? id
               : is(n, "type")        ? type
               : is(n, "default")     ? default_
               : is(n, "customStyle") ? custom
                                      : -1;
    }
    std::optional<std::string_view> operator[](Slot s) const { return at[s]; }
};

// A sheet's styles at most (the rest are left out).
constexpr std::size_t kMaxStyles = 10000;

// How many styles a sheet's text appears to hold (its "<w:style" tags), at most kMaxStyles.
std::size_t styles_in_text(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("<w:style"); at != std::string_view::npos && n < kMaxStyles;
         at = text.find("<w:style", at + 8)) {
        const char next = at + 8 < text.size() ? text[at + 8] : '\0';
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r') ++n;
    }
    return n;
}

}  // namespace

void Reader::read_styles() {
    auto name = part_of_type("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
    if (!name) return;
    const std::string* bytes = pkg.get(*name);
    if (!bytes) return;
    // A large sheet is parsed on a thread of its own while its styles are read as they come. A
    // sheet with no style of the id "Normal" has its default paragraph style named so, which
    // changes how every style is read: only its end tells, and such a sheet is read again whole.
    std::optional<xml::BlockStream> stream;
    stream.emplace(*bytes);
    if (!stream->threaded()) stream.reset();
    using A = StyleAttrs;
    while (true) {
        std::optional<xml::Tree> tree;
        std::vector<const El*> style_els;
        std::vector<StyleAttrs> style_attrs;
        if (!stream) {
            auto parsed = pkg.tree(*name);
            if (!parsed) return warn_unreadable("styles", parsed.error());
            if (!*parsed) return;
            tree = std::move(**parsed);
            style_els = tree->children("w:style");
            if (style_els.size() > kMaxStyles) style_els.resize(kMaxStyles);
            style_attrs.reserve(style_els.size());
            for (const El* s : style_els) style_attrs.emplace_back(*s);
            bool has_normal = std::any_of(style_attrs.begin(), style_attrs.end(), [](const StyleAttrs& a) {
                return a[A::id] == std::optional<std::string_view>("Normal");
            });
            if (!has_normal)
                for (const StyleAttrs& a : style_attrs)
                    if (a[A::type] == std::optional<std::string_view>("paragraph") && one_or_true(a[A::default_])) {
                        if (auto id = a[A::id]) pc.style_ids[std::string(*id)] = "Normal";
                        break;
                    }
        }

        // The style ids are settled, so the context no longer changes: a sheet repeats the same
        // few property elements and border sets over its styles, and each is read once.
        memo.clear();
        StyleSheet sheet = StyleSheet::empty();
        auto read_defaults = [&](const El& defaults) {
            sheet.defaultParaPresent = defaults.child("w:pPrDefault") != nullptr;
            if (const El* rd = defaults.child("w:rPrDefault"))
                if (const El* rpr = rd->child("w:rPr")) sheet.defaultChr = memo.rpr(pc, *rpr);
            if (const El* pd = defaults.child("w:pPrDefault"))
                if (const El* ppr = pd->child("w:pPr")) sheet.defaultPara = memo.ppr(pc, *ppr).first;
        };
        auto keep_latent = [&](const El& latent) {
            std::string xml = latent.to_xml();
            if (xml.size() <= 1048576) sheet.latentStyles = std::move(xml);
        };

        // Style records are large (each has room for a table style's conditional parts): a sheet
        // of a few thousand styles must not sit in a vector grown by doubling. The room left over
        // takes the built-in gallery styles that a file without any gets below. A streamed sheet
        // has room for the styles its text appears to hold.
        sheet.styles.reserve(sheet.styles.size() + (stream ? styles_in_text(*bytes) : style_els.size()) + 64);
        // Each style is built where it stays.
        std::vector<Style>& list = sheet.styles.mut();
        // The ids taken, as views of the styles' own (remade should the list outgrow its room).
        std::unordered_set<std::string_view> seen;
        seen.reserve(list.capacity());
        std::size_t kept_budget = kKeptTableMarkup;
        const doc::Cow<CharProps> no_chr;
        // A sheet repeats the same table formatting over many table styles: each is read once.
        struct KnownTable {
            TableFormatting formatting;
            TableStyleRead read;
        };
        std::vector<KnownTable> tables;
        std::unordered_multimap<std::uint64_t, std::size_t> tables_by_hash;
        TableFormatting formatting;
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
                if (is(type_v, "firstRow"))
                    parts.headerFill = fill, parts.headerChr = chr, parts.headerBorders = borders;
                else if (is(type_v, "lastRow")) {
                    parts.totalFill = fill;
                    parts.totalChr = chr;
                    parts.totalBorderTop = borders ? borders->top : std::nullopt;
                    if (borders) borders->top.reset();
                    parts.totalBorders = borders && !(*borders == doc::props::Borders{}) ? borders : std::nullopt;
                } else if (is(type_v, "firstCol"))
                    parts.firstColFill = fill, parts.firstColChr = chr, parts.firstColBorders = borders;
                else if (is(type_v, "lastCol"))
                    parts.lastColFill = fill, parts.lastColChr = chr, parts.lastColBorders = borders;
                else if (is(type_v, "band1Horz"))
                    parts.bandFill = fill, parts.bandChr = chr, parts.bandBorders = borders;
                else if (is(type_v, "band1Vert"))
                    parts.colBandFill = fill, parts.colBandChr = chr, parts.colBandBorders = borders;
                else if (is(type_v, "wholeTable")) {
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
        const std::size_t first_read = list.size();
        auto convert = [&](const El* s, const StyleAttrs& attrs) {
            auto raw_id = attrs[A::id];
            if (!raw_id || raw_id->empty()) return;
            std::string id = pc.style_id(*raw_id);
            if (seen.contains(id)) return;
            if (list.size() == list.capacity()) {
                list.reserve(list.capacity() * 2);
                seen.clear();
                for (std::size_t i = first_read; i < list.size(); ++i) seen.insert(list[i].id);
            }
            Style& st = list.emplace_back();
            st.id = std::move(id);
            seen.insert(st.id);
            auto type = attrs[A::type].value_or("paragraph");
            st.kind = is(type, "character")   ? StyleKind::character
                      : is(type, "table")     ? StyleKind::table
                      : is(type, "numbering") ? StyleKind::numbering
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
            st.builtin = !one_or_true(attrs[A::custom]);
            st.locked = kids.flag(C::locked).value_or(false);
            st.unhideWhenUsed = kids.flag(C::unhide_when_used).value_or(false);
            st.autoRedefine = kids.flag(C::auto_redefine).value_or(false);
            st.hiddenAlways = kids.flag(C::hidden).value_or(false);
            if (const El* a = kids[C::aliases]) st.aliases = std::string(a->attr("w:val").value_or(""));
            static constexpr std::string_view standard[] = {"Normal", "DefaultParagraphFont", "TableNormal", "NoList"};
            st.default_ = one_or_true(attrs[A::default_]) && st.id != standard[static_cast<int>(st.kind)];
            if (st.kind != StyleKind::table) {
                if (const El* ppr = kids[C::ppr]) st.para = *memo.ppr(pc, *ppr).first;
                if (const El* rpr = kids[C::rpr]) st.chr = *memo.rpr_shared(pc, *rpr);
                return;
            }
            const TableStyleRead* read = nullptr;
            std::optional<TableStyleRead> fresh;
            std::uint64_t hash = 0;
            const bool known_by_text = table_formatting_of(*s, formatting, hash);
            if (known_by_text)
                for (auto [it, end] = tables_by_hash.equal_range(hash); it != end && !read; ++it)
                    if (tables[it->second].formatting == formatting) read = &tables[it->second].read;
            if (!read) {
                fresh = read_table(*s, kids);
                if (known_by_text) {
                    tables_by_hash.emplace(hash, tables.size());
                    read = &tables.emplace_back(KnownTable{formatting, std::move(*fresh)}).read;
                } else {
                    read = &*fresh;
                }
            }
            st.para = read->para;
            st.chr = read->chr;
            st.table = read->table;
            // The budget only shrinks: markup that exceeded it once always does.
            if (read->markup == Markup::kept && read->markup_size <= kept_budget) {
                kept_budget -= read->markup_size;
                st.source = read->source;
            }
        };
        if (!stream) {
            if (const El* defaults = tree->child("w:docDefaults")) read_defaults(*defaults);
            if (const El* latent = tree->child("w:latentStyles")) keep_latent(*latent);
            for (std::size_t n = 0; n < style_els.size(); ++n) convert(style_els[n], style_attrs[n]);
        } else {
            using Kind = xml::BlockStream::Item::Kind;
            auto root = stream->next();
            if (!root) return warn_unreadable("styles", root.error());
            bool defaults = false, latent = false, saw_normal = false, decided = false, again = false;
            // The default paragraph style is named "Normal" from where it comes, when no style
            // before it has that id (nor after it: known at the end) and none read before it
            // refers to it.
            std::optional<std::string> renamed;
            std::size_t styles = 0;
            while (true) {
                auto item = stream->next();
                if (!item) return warn_unreadable("styles", item.error());
                if (item->kind != Kind::whole) break;
                const El& e = *item->element;
                if (e.name == "w:docDefaults") {
                    if (!std::exchange(defaults, true)) read_defaults(e);
                } else if (e.name == "w:latentStyles") {
                    if (!std::exchange(latent, true)) keep_latent(e);
                } else if (e.name == "w:style" && styles < kMaxStyles && !again) {
                    ++styles;
                    const StyleAttrs attrs(e);
                    saw_normal = saw_normal || attrs[A::id] == std::optional<std::string_view>("Normal");
                    if (!decided && attrs[A::type] == std::optional<std::string_view>("paragraph") &&
                        one_or_true(attrs[A::default_])) {
                        decided = true;
                        if (auto id = attrs[A::id]; id && !saw_normal) {
                            const std::string named(*id);
                            again = std::any_of(list.begin() + static_cast<std::ptrdiff_t>(first_read), list.end(),
                                                [&](const Style& st) {
                                                    return st.id == named || st.basedOn == named || st.next == named ||
                                                           st.linked == named;
                                                });
                            if (again) continue;
                            pc.style_ids[named] = "Normal";
                            memo.clear();
                            renamed = named;
                        }
                    }
                    convert(&e, attrs);
                }
            }
            // Parsed to its end, so that a malformed part fails as a whole.
            if (auto end = stream->next(); !end) return warn_unreadable("styles", end.error());
            if (again || (renamed && saw_normal)) {
                if (renamed) pc.style_ids.erase(*renamed);
                stream.reset();
                continue;
            }
        }
        if (!sheet.defaultChr.size) sheet.defaultChr.size = 10.0f;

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
        return;
    }
}

}  // namespace quirewell::docx::read
