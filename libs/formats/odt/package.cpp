// The OpenDocument package: entries, the event pump, metadata, styles and page layouts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/odt/common.hpp"
#include "formats/odt/odt.hpp"
#include "xml/reader.hpp"
#include "xml/tree.hpp"

namespace quirewell::formats::odt {
namespace {

// pump keeps an element's first 128 attributes and drops the rest, so get finds nothing for a
// later one.
constexpr std::size_t kMaxAttrs = 128;
// The limit holds for each of `infos`, `list_defs`, `font_faces` and `roman_faces` on its own.
// Once `infos` is full, even a style whose name is already there is no longer replaced.
constexpr std::size_t kMaxStyles = 100'000;
// Bounds the page layouts and the master pages that read_pages collects, each counted apart.
constexpr std::size_t kMaxLayouts = 10'000;

std::string_view trim(std::string_view s) { return base::trim_white_space(s); }

// Whether a media type's name: a type and a subtype joined by "/", each a letter or digit followed
// by at most 126 letters, digits and "!#$&-^_.+" (so a mimetype entry holding other bytes, a
// picture's say, is not quoted in a message).
bool is_media_type(std::string_view s) {
    auto name = [](std::string_view n) {
        if (n.empty() || n.size() > 127 || !base::is_ascii_alnum(n[0])) return false;
        return std::all_of(n.begin(), n.end(), [](char c) {
            return base::is_ascii_alnum(c) || std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
        });
    };
    // The split is at the first "/". A second one falls into the subtype, whose characters do not
    // include it, so "a/b/c" fails on "b/c".
    const std::size_t slash = s.find('/');
    return slash != std::string_view::npos && name(s.substr(0, slash)) && name(s.substr(slash + 1));
}

// Given on two grounds in parse_tracked: the manifest names encryption data, or the package marks
// content.xml itself as encrypted.
constexpr std::string_view kPasswordProtected =
    "ODT: the document is encrypted with a password, and password-protected OpenDocument files can't be "
    "opened";

constexpr std::string_view kNoMediaType = "ODT: not a valid package (its mimetype entry holds no media type)";

// Begins with a space because the caller puts the part's name in front, as in "ODT: content.xml"
// and then this text.
constexpr std::string_view kUnreadablePart =
    " is not XML, so the file is damaged or encrypted with a password; nothing of it was opened";

// Whether a part reads as XML at all: UTF-8 text whose markup the reader takes to its end, with
// an element in it and nothing but white space before the first. Encrypted or random bytes never
// do; the faults the reader forgives (an element left open, a prefix never declared) it may hold.
bool reads_as_xml(std::string_view text) {
    // The byte order mark goes first, so that the checks for text before the first element begin
    // at the markup itself.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (xml::utf8_fault(text)) return false;
    xml::Reader r(text);
    bool element = false;
    while (r.step()) {
        const auto& e = r.event();
        switch (e.kind) {
        case xml::EventKind::Eof:
            // Reaching the end is not enough: an empty part, or one of comments alone, has no
            // element and does not count as XML.
            return element;
        case xml::EventKind::Start:
        case xml::EventKind::Empty:
            element = true;
            break;
        case xml::EventKind::Text:
            // Once an element has been seen, text may stand anywhere. This forgives text after the
            // root, but not a part that begins with loose characters.
            if (!element && !trim(e.content).empty()) return false;
            break;
        case xml::EventKind::Ref:
            // A line end written CR LF or CR comes as a reference: white space.
            if (!element && r.text()[e.begin] != '\r') return false;
            break;
        case xml::EventKind::CData:
            if (!element) return false;
            break;
        default:
            break;
        }
    }
    // The reader gave up before its end event, so the markup holds a fault it does not forgive.
    return false;
}

// Whether the manifest lists an entry as encrypted: the office suites store a password-protected
// document's parts so, each with its `manifest:encryption-data`. Other writers spell the element
// in another case; that counts too.
bool password_protected(const Package& pkg) {
    auto manifest = pkg.read_entry("META-INF/manifest.xml");
    if (!manifest) return false;
    bool found = false;
    pump(*manifest, [&](Ev& ev) {
        // Prefix and case are both dropped before comparing, so "manifest:Encryption-Data" counts
        // too. The pump has no early stop; the handler just leaves the flag set.
        if (const auto* s = std::get_if<Start>(&ev); s && base::ascii_lower(local(s->name)) == "encryption-data")
            found = true;
    });
    return found;
}

// The first family of a comma-separated list, without its quotes: "'Times New Roman', serif" gives
// "Times New Roman". A value with no comma is taken whole, and one of nothing but quotes gives an
// empty name, which callers must check for.
std::string font_name(std::string_view value) {
    std::string_view n = trim(value.substr(0, value.find(',')));
    while (!n.empty() && (n.front() == '\'' || n.front() == '"')) n.remove_prefix(1);
    while (!n.empty() && (n.back() == '\'' || n.back() == '"')) n.remove_suffix(1);
    return std::string(n);
}

// `faces`: the font faces declared, by name, with the family each names.
void text_properties(FmtDelta& d, const AttrList& a, const std::map<std::string, std::string>& faces) {
    if (auto v = get(a, "fo:font-weight")) {
        auto n = whole_number(*v);
        // "bold" and "700" give true; "normal" and "400" give an explicit false, which is needed
        // to undo a bold parent.
        d.bold = *v == "bold" || (n && *n >= 600);
    }
    if (auto v = get(a, "fo:font-style")) d.italic = *v == "italic" || *v == "oblique";
    if (auto v = get(a, "style:text-underline-style")) d.underline = *v != "none";
    if (auto v = get(a, "style:text-line-through-style")) d.strike = *v != "none";
    // The first word decides and the second, the size of the raised text, is not used. "super 58%"
    // and "33% 58%" are superscript, "-33% 58%" is subscript, and "0% 100%" sets both to false,
    // which undoes a parent's setting.
    if (auto v = get(a, "style:text-position")) {
        auto words = base::white_space_words(*v);
        std::string_view w = words.empty() ? std::string_view() : words[0];
        std::string_view num = w;
        if (num.ends_with('%')) num.remove_suffix(1);
        float f = 0;
        auto r = std::from_chars(num.data(), num.data() + num.size(), f);
        // A number followed by anything else counts as 0, so a malformed position means neither
        // raised nor lowered.
        if (r.ec != std::errc() || r.ptr != num.data() + num.size()) f = 0;
        d.superscript = w == "super" || f > 0;
        d.subscript = w == "sub" || f < 0;
    }
    if (auto v = get(a, "fo:font-variant")) d.small_caps = *v == "small-caps";
    if (auto v = get(a, "fo:text-transform")) d.caps = *v == "uppercase";
    if (auto v = get(a, "fo:color"))
        if (auto c = model::parse_color(*v)) d.color = c;
    if (auto v = get(a, "fo:background-color"))
        if (auto c = model::parse_color(*v)) d.highlight = c;
    // A relative size such as "120%" is refused by length, as the "%" is left over after the
    // number, so the size stays unset. Sizes outside 1 to 1638 points are dropped, not clamped.
    if (auto v = get(a, "fo:font-size"))
        if (auto pt = length(*v); pt && *pt >= 1 && *pt <= 1638) d.size = pt;
    // "fo:font-family" wins over "style:font-name". A face name is looked up among the faces
    // declared so far, and one that is not there is used as the family itself, so the font faces
    // must be read before the styles that name them.
    auto family = get(a, "fo:font-family");
    if (!family)
        if ((family = get(a, "style:font-name")))
            if (auto it = faces.find(*family); it != faces.end()) family = it->second;
    if (family) {
        const std::string name = font_name(*family);
        // A fixed-pitch font is recorded as `code` and its name is not stored. Code that needs the
        // real name, as the list levels do, has to read the attributes again.
        if (model::is_mono(name) || get(a, "style:font-pitch") == std::optional<std::string>("fixed"))
            d.code = true;
        else if (!name.empty())
            d.font = name;
    }
}

// Fills the spacing, indents and line height, each left unset when the element does not give it in
// a usable form, so that a parent's value can be found.
void paragraph_spacing(StyleInfo& info, const AttrList& a) {
    // Percentages of the parent's value are not kept: the parent's value stays in force.
    auto pt = [&](std::string_view name, std::optional<float>& to) {
        if (auto v = get(a, name); v && !v->ends_with('%'))
            if (auto n = length(*v)) to = *n;
    };
    pt("fo:margin-top", info.space_before);
    pt("fo:margin-bottom", info.space_after);
    pt("fo:margin-left", info.indent_left);
    pt("fo:margin-right", info.indent_right);
    pt("fo:text-indent", info.indent_first);
    using LS = doc::props::LineSpacing;
    if (auto v = get(a, "fo:line-height")) {
        const std::string_view t = trim(*v);
        float f = 0;
        if (t == "normal") {
            // "normal" is stored as the default line spacing and not left unset, so it can
            // override a parent's line height.
            info.line_spacing = LS{};
        } else if (t.ends_with('%')) {
            // The range ends one character early to leave out the "%", and the whole of it must be
            // a number. "150%" becomes a multiple of 1.5; 0 and anything over 1000% are ignored.
            auto r = std::from_chars(t.data(), t.data() + t.size() - 1, f);
            if (r.ec == std::errc() && r.ptr == t.data() + t.size() - 1 && f > 0 && f <= 1000)
                info.line_spacing = LS{LS::Rule::multiple, f / 100};
        } else if (auto n = length(t); n && *n > 0) {
            info.line_spacing = LS{LS::Rule::exactly, *n};
        }
    } else if (auto v = get(a, "style:line-height-at-least")) {
        if (auto n = length(*v); n && *n > 0) info.line_spacing = LS{LS::Rule::atLeast, *n};
    }
}

// A line as "fo:border" gives it ("0.5pt solid #000000"); none for "none" or no width.
std::optional<doc::props::Border> border_of(std::string_view value) {
    using S = doc::props::BorderStyle;
    doc::props::Border b;
    b.style = S::single;
    // Becomes true once a width is found. "solid #000000" names a style and a colour but no width,
    // so it gives no line.
    bool any = false;
    // The words may come in any order: "0.06pt double #808080" gives a width of 0.06, a double
    // line and grey. Words that match nothing are passed over, and without a style word the line
    // is single.
    for (std::string_view w : base::white_space_words(value)) {
        if (w == "none" || w == "hidden") return std::nullopt;
        if (w == "solid" || w == "groove" || w == "ridge" || w == "inset" || w == "outset")
            b.style = S::single;
        else if (w == "double")
            b.style = S::double_;
        else if (w == "dotted")
            b.style = S::dotted;
        else if (w == "dashed")
            b.style = S::dashed;
        else if (w == "thin")
            b.width = 0.5f, any = true;
        else if (w == "medium")
            b.width = 1.5f, any = true;
        else if (w == "thick")
            b.width = 3, any = true;
        else if (auto c = model::parse_color(w))
            b.color = c;
        else if (auto n = length(w); n && *n > 0)
            b.width = *n, any = true;
    }
    if (!any) return std::nullopt;
    return b;
}

// Reads the paragraph's lines, with a side's own attribute ahead of "fo:border" and a side's own
// padding ahead of "fo:padding". With "fo:border" at "1pt solid" and "fo:border-top" at "none",
// three sides get a line and the top stays empty.
void paragraph_borders(StyleInfo& info, const AttrList& a) {
    static constexpr std::string_view kSides[] = {"top", "left", "bottom", "right"};
    // Returns a reference to the side, so the assignment at the end of the loop writes into `b`
    // itself. The numbers follow the order of `kSides`.
    auto side = [](doc::props::Borders& b, std::size_t k) -> std::optional<doc::props::Border>& {
        return k == 0 ? b.top : k == 1 ? b.left : k == 2 ? b.bottom : b.right;
    };
    const auto all = get(a, "fo:border");
    const auto pad = get(a, "fo:padding");
    bool said = all.has_value();
    doc::props::Borders b;
    for (std::size_t k = 0; k < 4; ++k) {
        auto v = get(a, "fo:border-" + std::string(kSides[k]));
        said = said || v.has_value();
        if (!v) v = all;
        if (!v) continue;
        auto line = border_of(*v);
        // A side without a line is left empty and its padding is not read, as the padding is
        // stored in the line's `space`.
        if (!line) continue;
        auto p = get(a, "fo:padding-" + std::string(kSides[k]));
        if (!p) p = pad;
        if (p)
            if (auto n = length(*p); n && *n >= 0) line->space = *n;
        side(b, k) = line;
    }
    // `borders` is set as soon as an attribute speaks of lines, even if it says "none". Set but
    // empty means no lines; unset means the style says nothing about them.
    if (said) info.borders = b;
}

// The lines "fo:border" and "fo:border-<side>" give, when they say any ("none" included).
std::optional<doc::props::Borders> lines_of(const AttrList& a) {
    static constexpr std::string_view kSides[] = {"top", "left", "bottom", "right"};
    const auto all = get(a, "fo:border");
    bool said = all.has_value();
    doc::props::Borders b;
    std::optional<doc::props::Border>* sides[] = {&b.top, &b.left, &b.bottom, &b.right};
    for (std::size_t k = 0; k < 4; ++k) {
        auto v = get(a, "fo:border-" + std::string(kSides[k]));
        said = said || v.has_value();
        if (!v) v = all;
        if (v) *sides[k] = border_of(*v);
    }
    if (!said) return std::nullopt;
    return b;
}

void page_number(StyleInfo& info, const AttrList& a) {
    if (auto v = get(a, "style:page-number")) {
        const auto n = whole_number(trim(*v));
        // Both branches have the type of the inner optional, so the outer one becomes set in
        // either case. "auto" gives a set outer value with nothing inside, "5" gives 5, and 40000
        // is cut to 32767. Only a missing attribute leaves the outer one unset.
        info.page_number =
            n ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 32767)))
              : std::nullopt;
    }
}

}  // namespace

// Gives usable columns whatever the element holds: one column when the count is missing, 0 or not
// a number, at most 45, and a gap of 36 points when none can be read. The separator is false here,
// as it comes from a "style:column-sep" child that the callers read afterwards.
doc::section::Columns columns_of(const AttrList& a) {
    doc::section::Columns c;
    c.count = 1;
    if (auto v = get(a, "fo:column-count"))
        if (auto n = whole_number(trim(*v)); n && *n > 0)
            c.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 45));
    c.space = 36;
    if (auto v = get(a, "fo:column-gap"))
        if (auto l = length(*v); l && *l >= 0) c.space = std::min(*l, 1584.0f);
    c.separator = false;
    return c;
}

// The element's presence is what asks for a line: one without "style:style" draws it, and "none"
// alone turns it off.
bool column_sep(const AttrList& a) { return get(a, "style:style") != std::optional<std::string>("none"); }

// The nearest style of the chain that has columns gives all of them; count, gap and separator are
// not mixed from several styles.
std::optional<doc::section::Columns> Styles::columns(std::string_view name) const {
    for (const auto& [n, s] : chain(name))
        if (s->columns) return s->columns;
    return std::nullopt;
}

// The package keeps a view of `bytes` and makes no copy, so the caller's buffer must outlive it.
// `why` is written only when opening fails.
std::optional<Package> Package::open(std::string_view bytes, std::string& why) {
    auto a = zip::Archive::open(bytes, 100'000, zip::Repeated::first);
    if (!a) {
        why = a.error().detail;
        return std::nullopt;
    }
    Package p;
    p.bytes_ = bytes;
    p.archive_ = std::move(*a);
    return p;
}

std::expected<std::string, EntryFault> Package::entry(std::string_view name, std::size_t limit,
                                                      std::size_t* read) const {
    // A caller may ask for less than kMaxEntry but not for more. It also means that the `limit +
    // 1` below cannot overflow.
    limit = std::min(limit, kMaxEntry);
    if (read) *read = 0;
    const auto& entries = archive_->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first entry of the name settles the result, since every path after this line
        // returns. A later entry of the same name is not tried, even if the first is encrypted or
        // unreadable.
        if (entries[i].name != name) continue;
        // Bit 0 of a ZIP entry's flags marks it as encrypted.
        if (entries[i].flags & 1) return std::unexpected(EntryFault::encrypted);
        // The declared size is checked before anything is unpacked, so an entry that admits to
        // being too large costs no reading and leaves `*read` at 0.
        if (entries[i].size > limit) return std::unexpected(EntryFault::too_large);
        auto data = archive_->open_entry(i);
        if (!data) return std::unexpected(EntryFault::unreadable);
        // One byte past the limit tells an entry that inflates to more than it declares: it gives
        // nothing, as its bytes up to the limit would open as part of the document, which a save
        // would then write over the whole file.
        auto bytes = archive_->read(*data, limit + 1, static_cast<std::size_t>(entries[i].size));
        if (!bytes) return std::unexpected(EntryFault::unreadable);
        // Set before the size check, so a caller that adds up what it reads also counts the bytes
        // of an entry refused on the next line.
        if (read) *read = bytes->size();
        if (bytes->size() > limit) return std::unexpected(EntryFault::too_large);
        return std::move(*bytes);
    }
    return std::unexpected(EntryFault::missing);
}

// Turns each fault into none, for parts the document can do without. Where the reason matters, as
// for content.xml, entry has to be called instead.
std::optional<std::string> Package::read_entry(std::string_view name) const {
    auto bytes = entry(name);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

// The name is compared with its prefix as written in the file, and the first of two equal names
// wins. The value is a copy, so it may be kept after the event it came from is gone.
std::optional<std::string> get(const AttrList& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return v;
    return std::nullopt;
}

std::optional<std::uint64_t> whole_number(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!base::is_ascii_digit(c)) return std::nullopt;
        // The cap is applied at each digit, so the value is at most 2^30 before it is multiplied
        // by 10 and 64 bits are always enough. "5000000000" gives 1073741824. The sign "-" is not
        // a digit, so negative numbers give none.
        v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(c - '0'), std::uint64_t(1) << 30);
    }
    return v;
}

// "style:style" gives "style". The result is a view into `qname` and lives no longer than it.
// Different prefixes can share a local name, so handlers test the prefix too where that matters.
std::string_view local(std::string_view qname) {
    const std::size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Turns the reader's events into starts, ends and text; comments and processing instructions are
// not passed on. An event lives only for the call, so a handler must copy or move what it keeps.
// One stretch of text can arrive in pieces: "a&amp;b" comes as "a", "&" and "b", so handlers that
// collect text have to append.
void pump(std::string_view xml, const std::function<void(Ev&)>& handler, bool notes_entities) {
    xml::Reader r(xml);
    bool root_closed = false;
    while (r.step()) {
        const auto& e = r.event();
        switch (e.kind) {
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
            // Elements after the root closed (an end tag too many) are not the part's text.
            if (root_closed && notes_entities) {
                xml::note_text_left_unread();
                // Switched off so that the loss is noted once, however many elements follow, and
                // not again if the part then ends in a fault.
                notes_entities = false;
            }
            Start s;
            s.name = xml::utf8_lossy(e.content);
            for (const auto& a : r.attrs()) {
                if (s.attrs.size() >= kMaxAttrs) break;
                auto value = xml::normalize_attr_value(a.value);
                // A value that cannot be normalized is kept in its raw form, so the attribute does
                // not vanish.
                s.attrs.emplace_back(xml::utf8_lossy(a.name), value ? std::move(*value) : xml::utf8_lossy(a.value));
            }
            // The name is copied before the start event takes `s` over, because an empty element
            // needs it again for its end event.
            const std::string name = s.name;
            Ev ev(std::move(s));
            handler(ev);
            if (e.kind == xml::EventKind::Empty) {
                // An element written as "<a/>" gives a start and an end, just like "<a></a>", so
                // handlers that count depth or store at the end tag need no case of their own for
                // it.
                Ev end(End{name});
                handler(end);
            }
            break;
        }
        case xml::EventKind::End: {
            // The depth is 0 once the end tag of the outermost element has been taken.
            root_closed = r.depth() == 0;
            Ev ev(End{xml::utf8_lossy(e.content)});
            handler(ev);
            break;
        }
        case xml::EventKind::Text: {
            Ev ev(Text{base::utf8::valid(e.content) ? std::string(e.content) : std::string()});
            handler(ev);
            break;
        }
        case xml::EventKind::CData: {
            Ev ev(Text{xml::utf8_lossy(e.content)});
            handler(ev);
            break;
        }
        case xml::EventKind::Ref: {
            // The five predefined entities and character references become their character.
            // Another entity gives an empty text event, and its loss is noted if this pass is the
            // one that notes.
            std::string t;
            if (auto c = xml::predefined_entity(e.content))
                t = std::string(1, *c);
            else if (auto cp = xml::char_ref(e.content))
                base::utf8::append(t, *cp);
            else if (notes_entities)
                xml::note_entity_left_out();
            Ev ev(Text{std::move(t)});
            handler(ev);
            break;
        }
        case xml::EventKind::Eof:
            // A part cut short ends with elements open: what it held after the cut is missing.
            if (notes_entities && r.depth() > 0) xml::note_text_left_unread();
            return;
        default:
            break;
        }
    }
    // The reading stopped at a fault: the rest of the part is not read.
    if (notes_entities) xml::note_text_left_unread();
}

std::string_view num_format_value(model::FieldNum n) {
    switch (n) {
    case model::FieldNum::decimal:
        return "1";
    case model::FieldNum::lower_roman:
        return "i";
    case model::FieldNum::upper_roman:
        return "I";
    case model::FieldNum::lower_letter:
        return "a";
    case model::FieldNum::upper_letter:
        return "A";
    case model::FieldNum::none:
        break;
    }
    return {};
}

// Goes through num_format_value for each form, so the two functions cannot drift apart. An empty
// value equals none of the five and gives `none`.
model::FieldNum field_num_of(std::string_view value) {
    for (auto n : {model::FieldNum::decimal, model::FieldNum::lower_roman, model::FieldNum::upper_roman,
                   model::FieldNum::lower_letter, model::FieldNum::upper_letter})
        if (num_format_value(n) == value) return n;
    return model::FieldNum::none;
}

// Reads "2.54cm" as 2.54 * 72 / 2.54 = 72 points, and "12" as 12 points. An unknown unit stays
// attached to the number and makes it fail, so "5em" and "50%" give none. Negative lengths are
// accepted; callers that cannot use them have to check the sign.
std::optional<float> length(std::string_view text) {
    std::string_view t = trim(text);
    // Points are the number multiplied by the unit's factor, then divided by its divisor.
    struct Unit {
        std::string_view suffix;
        float factor, divisor;
    };
    static constexpr Unit kUnits[] = {{"pt", 1, 1},      {"in", 72, 1}, {"cm", 72, 2.54f},
                                      {"mm", 72, 25.4f}, {"pc", 12, 1}, {"px", 0.75f, 1}};
    // Stands for a number without a unit, which is taken as points.
    Unit unit{"", 1, 1};
    if (t.size() >= 2) {
        const std::string_view suffix = t.substr(t.size() - 2);
        for (const Unit& u : kUnits)
            if (suffix == u.suffix) {
                unit = u;
                // Trimmed again after the unit is cut off, so "2 cm" reads like "2cm".
                t = trim(t.substr(0, t.size() - 2));
                break;
            }
    }
    float v = 0;
    std::string_view num = t;
    // std::from_chars does not accept a leading "+", so it is taken off here.
    if (num.starts_with('+')) num.remove_prefix(1);
    auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    // The number must fill the text to its end. The finiteness test is there because
    // std::from_chars also reads "inf" and "nan".
    if (num.empty() || r.ec != std::errc() || r.ptr != num.data() + num.size() || !std::isfinite(v))
        return std::nullopt;
    return v * unit.factor / unit.divisor;
}

// Writes the fields this style sets and leaves the others of `f` alone. Several deltas are
// therefore applied from the furthest parent to the nearest style, with the later call winning.
void FmtDelta::apply(model::Fmt& f) const {
    if (bold) {
        f.bold = *bold;
        // Keeps an explicit "not bold" apart from a style that says nothing of weight; both would
        // otherwise leave `bold` false.
        f.not_bold = !*bold;
    }
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (strike) f.strike = *strike;
    if (superscript) f.superscript = *superscript;
    if (subscript) f.subscript = *subscript;
    if (small_caps) f.small_caps = *small_caps;
    if (caps) f.caps = *caps;
    if (code) f.code = *code;
    if (color) f.color = color;
    if (highlight) f.background = highlight;
    if (size) f.size = size;
    if (font) f.font = font;
}

namespace {

// The level a numbering level's element is for ("text:level", 1 to 10), as an index from 0.
std::size_t level_index(const AttrList& a) {
    std::uint64_t level = 1;
    if (auto l = get(a, "text:level"))
        if (auto n = whole_number(*l); n && *n > 0) level = std::min<std::uint64_t>(*n, 10);
    return static_cast<std::size_t>(level - 1);
}

// What a list's or the outline's numbering level says of its number: its form, the text
// around it, how many levels it shows and where it starts.
template <typename Level>
void read_number(const AttrList& a, std::optional<std::string> format, Level& o) {
    o.format = format.value_or("");
    o.prefix = get(a, "style:num-prefix").value_or("");
    o.suffix = get(a, "style:num-suffix").value_or("");
    if (auto v = get(a, "text:display-levels"))
        if (auto n = whole_number(*v); n && *n > 0)
            o.display = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 10));
    // A start of 0 is accepted, unlike a display of 0. The cast loses nothing, as whole_number
    // stops at 2^30.
    if (auto v = get(a, "text:start-value"))
        if (auto n = whole_number(*v)) o.start = static_cast<std::uint32_t>(*n);
}

// A number's form as "style:num-format" names it ("1", "i", "I", "a", "A"); none for another.
std::optional<doc::NumFormat> number_form(std::string_view f) {
    using NF = doc::NumFormat;
    if (f == "1") return NF{NF::decimal};
    if (f == "i") return NF{NF::lowerRoman};
    if (f == "I") return NF{NF::upperRoman};
    if (f == "a") return NF{NF::lowerLetter};
    if (f == "A") return NF{NF::upperLetter};
    return std::nullopt;
}

// "rect(top, right, bottom, left)", the lengths apart by commas or spaces, "auto" for none; none
// when the text is not such a rectangle.
std::optional<std::array<float, 4>> clip_of(std::string_view v) {
    v = trim(v);
    if (!v.starts_with("rect(") || !v.ends_with(')')) return std::nullopt;
    // Takes off the 5 characters of "rect(" and the closing ")". The two tests above ensure at
    // least 6 characters, so the subtraction cannot wrap.
    v = v.substr(5, v.size() - 6);
    std::array<float, 4> out{};
    std::size_t n = 0;
    while (!v.empty() && n < 4) {
        const std::size_t end = v.find_first_of(", ");
        const std::string_view part = v.substr(0, end);
        // A comma followed by a space leaves an empty piece between them, which must not count as
        // a length.
        if (!part.empty()) {
            if (part != "auto") {
                auto len = length(part);
                if (!len) return std::nullopt;
                out[n] = *len;
            }
            // "auto" is counted as well, and its side keeps the 0 it started with.
            ++n;
        }
        if (end == std::string_view::npos) break;
        v.remove_prefix(end + 1);
    }
    if (n != 4) return std::nullopt;
    return out;
}

}  // namespace

// Fills the maps in one pass over a part. parse_tracked calls it for styles.xml and then for
// content.xml on the same object, so the second call adds to the first and replaces entries of the
// same name. What is being read is held in the local variables below and stored at its end tag,
// and an element such as "text-properties" goes to whichever of them is open.
void Styles::read(std::string_view xml, bool content) {
    bool in_auto = false;
    // The named style being read. It enters `infos` at its end tag, so a style cut off in the
    // middle is not stored.
    std::optional<std::pair<std::string, StyleInfo>> style;
    std::optional<std::pair<std::string, std::array<bool, 10>>> list;
    bool in_default = false;                // inside the default paragraph style
    std::optional<std::size_t> outline_at;  // the outline level being read
    std::optional<ListLevel> list_def;      // the list level being read, and its index
    std::size_t list_def_at = 0;
    pump(xml, [&](Ev& ev) {
        if (auto* s = std::get_if<Start>(&ev)) {
            const std::string_view ln = local(s->name);
            const auto& a = s->attrs;
            // The prefix is tested because the local name "style" alone could belong to another
            // vocabulary. Inside the default style no named style may start, since it would
            // replace the one held in `style`.
            if (ln == "style" && s->name.starts_with("style:") && !in_default) {
                if (auto name = get(a, "style:name")) {
                    StyleInfo info;
                    info.parent = get(a, "style:parent-style-name");
                    info.display = get(a, "style:display-name");
                    info.master_page = get(a, "style:master-page-name");
                    if (auto lvl = get(a, "style:default-outline-level"))
                        if (auto n = whole_number(*lvl); n && *n <= 255)
                            info.outline_level = static_cast<std::uint8_t>(*n);
                    // Marks the automatic styles of content.xml but not those of styles.xml.
                    // base_fmt and file_styles use the mark so as not to take an automatic style
                    // called "Standard" for the named one.
                    info.automatic = in_auto && content;
                    style = std::pair{*name, std::move(info)};
                }
            } else if (ln == "notes-configuration" && s->name.starts_with("text:")) {
                // A missing class, or one other than "endnote", counts as a footnote's.
                const bool endnote = get(a, "text:note-class") == std::optional<std::string>("endnote");
                NoteNumbering& n = endnote ? endnotes : footnotes;
                if (auto f = get(a, "style:num-format"))
                    if (auto form = number_form(*f)) n.format = form;
                // Endnotes are counted through the whole document; footnotes start again on
                // each page where the file says so.
                if (auto at = get(a, "text:start-numbering-at"); at && !endnote) {
                    if (*at == "page")
                        n.restart = doc::section::NoteRestart::eachPage;
                    else if (*at == "document")
                        n.restart = doc::section::NoteRestart::continuous;
                }
            } else if (ln == "outline-level-style" && s->name.starts_with("text:")) {
                const std::size_t level = level_index(a);
                OutlineLevel o;
                read_number(a, get(a, "style:num-format"), o);
                // Stored at the start tag already. `outline_at` then lets the label alignment
                // inside it change the stored level, until the end tag clears it.
                outline[level] = std::move(o);
                outline_at = level;
            } else if (ln == "list-level-label-alignment" && outline_at) {
                if (auto v = get(a, "text:label-followed-by")) outline[*outline_at]->followed = *v;
            } else if (ln == "font-face" && s->name.starts_with("style:")) {
                auto name = get(a, "style:name");
                auto family = get(a, "svg:font-family");
                // The family is stored with its quotes and any list of alternatives; font_name
                // cleans it when a style uses it.
                if (name && family && font_faces.size() < kMaxStyles) font_faces[*name] = *family;
                // A face of the roman (serif) kind: shown in a serif where it is missing.
                if (family && get(a, "style:font-family-generic") == std::optional<std::string>("roman") &&
                    roman_faces.size() < kMaxStyles)
                    if (std::string f = font_name(*family);
                        !f.empty() && std::find(roman_faces.begin(), roman_faces.end(), f) == roman_faces.end())
                        roman_faces.push_back(std::move(f));
            } else if (ln == "default-style" && s->name.starts_with("style:")) {
                // Only the paragraph family's defaults are kept; "" never names a style.
                if (get(a, "style:family") == std::optional<std::string>("paragraph")) {
                    // Begins from the default style known so far and not from an empty one, so a
                    // second default style adds to what an earlier part gave.
                    style = std::pair{std::string(), paragraph_default};
                    in_default = true;
                }
            } else if (ln == "automatic-styles") {
                in_auto = true;
            } else if (ln == "list-style") {
                if (auto name = get(a, "style:name")) {
                    list = std::pair{*name, std::array<bool, 10>{}};
                    // The entry is made here because the end tag of a level stores into an
                    // existing entry only. When the map is full there is none, and the levels of
                    // this list are dropped.
                    if (list_defs.size() < kMaxStyles) list_defs[*name] = {};
                } else
                    list.reset();
            } else if (list && (ln == "list-level-style-number" || ln == "list-level-style-bullet" ||
                                ln == "list-level-style-image")) {
                const std::size_t level = level_index(a);
                auto fmt = get(a, "style:num-format");
                // A number level with an empty or missing form shows no number and is not counted
                // as numbered; neither are bullets and pictures.
                list->second[level] = ln == "list-level-style-number" && fmt && !fmt->empty();
                ListLevel def;
                def.numbered = list->second[level];
                read_number(a, std::move(fmt), def);
                def.bullet = get(a, "text:bullet-char").value_or("");
                def.text_style = get(a, "text:style-name");
                // Set even when the link is missing: an empty name still tells a picture level
                // from a bullet.
                if (ln == "list-level-style-image") def.picture = get(a, "xlink:href").value_or("");
                list_def = std::move(def);
                list_def_at = level;
            } else if (list_def && ln == "list-level-properties") {
                if (auto v = get(a, "fo:width")) list_def->picture_w = length(*v);
                if (auto v = get(a, "fo:height")) list_def->picture_h = length(*v);
                // The older form: the label's start and its width.
                auto before = get(a, "text:space-before"), width = get(a, "text:min-label-width");
                const float b = before ? length(*before).value_or(0) : 0;
                const float w = width ? length(*width).value_or(0) : 0;
                if (before || width) {
                    // The older form gives the label's start and width, the flow wants the text's
                    // indent and the first line's offset. With 18 points before and a label of 18,
                    // the indent is 36 and the first line -18, which puts the label at 18.
                    list_def->indent = b + w;
                    list_def->first = -w;
                }
            } else if (list_def && ln == "list-level-label-alignment") {
                // This element stands inside "list-level-properties", so it is read after the
                // older attributes and its values win over theirs.
                if (auto v = get(a, "fo:margin-left")) list_def->indent = length(*v);
                if (auto v = get(a, "fo:text-indent")) list_def->first = length(*v);
                if (auto v = get(a, "text:label-followed-by")) list_def->followed = *v;
            } else if (list_def && ln == "text-properties") {
                text_properties(list_def->fmt, a, font_faces);
                auto family = get(a, "fo:font-family");
                if (!family)
                    if ((family = get(a, "style:font-name")))
                        if (auto it = font_faces.find(*family); it != font_faces.end()) family = it->second;
                // The family is read a second time because text_properties stores no name for a
                // fixed-pitch font, while the bullet still needs its own font to be drawn.
                if (family && !font_name(*family).empty()) list_def->font = font_name(*family);
                // text_properties leaves a percentage out, so it is kept here as a share of the
                // text's size: "45%" gives 0.45. More than 1000% is ignored.
                if (auto v = get(a, "fo:font-size"); v && trim(*v).ends_with('%')) {
                    std::string_view t = trim(*v);
                    t.remove_suffix(1);
                    float f = 0;
                    auto r = std::from_chars(t.data(), t.data() + t.size(), f);
                    if (r.ec == std::errc() && r.ptr == t.data() + t.size() && f > 0 && f <= 1000)
                        list_def->size_share = f / 100;
                }
            } else if (style && ln == "text-properties") {
                text_properties(style->second.fmt, a, font_faces);
            } else if (style && ln == "paragraph-properties") {
                if (auto v = get(a, "fo:text-align")) {
                    using A = doc::props::Align;
                    // A value not named here leaves the alignment unset, so the parent's stays in
                    // force.
                    if (*v == "left" || *v == "start") style->second.align = A::left;
                    if (*v == "center") style->second.align = A::center;
                    if (*v == "right" || *v == "end") style->second.align = A::right;
                    if (*v == "justify") style->second.align = A::justify;
                }
                // Both fields come from one attribute. `break_before` can only become true, while
                // `page_break` also keeps an explicit "auto", with which a style can undo its
                // parent's break.
                if (get(a, "fo:break-before") == std::optional<std::string>("page")) style->second.break_before = true;
                if (auto v = get(a, "fo:break-before")) style->second.page_break = *v == "page";
                page_number(style->second, a);
                if (auto b = get(a, "fo:border-bottom"); b && *b != "none") style->second.bottom_border = true;
                if (auto v = get(a, "fo:background-color")) {
                    const auto c = model::parse_color(*v);
                    // "transparent" is no colour and "#ffffff" is the white of the page, so both
                    // give false; another colour gives true.
                    style->second.shaded = c && *c != model::Rgb{0xFF, 0xFF, 0xFF};
                }
                paragraph_spacing(style->second, a);
                paragraph_borders(style->second, a);
                if (auto v = get(a, "fo:keep-with-next")) style->second.keep_next = trim(*v) == "always";
                if (auto v = get(a, "fo:keep-together")) style->second.keep_lines = trim(*v) == "always";
                if (auto v = get(a, "style:contextual-spacing")) style->second.contextual = trim(*v) == "true";
            } else if (style && ln == "graphic-properties") {
                if (auto v = get(a, "fo:clip")) style->second.clip = clip_of(*v);
            } else if (style && ln == "tab-stops" && s->name.starts_with("style:")) {
                // The element alone makes the list, so an empty "style:tab-stops" says that there
                // are no stops, which differs from a style that does not mention them.
                style->second.tabs.emplace();
            } else if (style && ln == "tab-stop" && s->name.starts_with("style:") && style->second.tabs &&
                       style->second.tabs->size() < 64) {
                using TA = doc::props::TabAlign;
                using TL = doc::props::TabLeader;
                doc::props::TabStop t;
                if (auto v = get(a, "style:position")) t.pos = length(*v).value_or(0);
                const auto type = get(a, "style:type").value_or("left");
                t.align = type == "center"  ? TA::center
                          : type == "right" ? TA::right
                          : type == "char"  ? TA::decimal
                                            : TA::left;
                const auto leader = get(a, "style:leader-text"), line = get(a, "style:leader-style");
                // The leader's text is asked first, and a blank one hands over to the leader's
                // style. An unusual character becomes dots, so the line still shows some leader.
                if (leader && !leader->empty() && *leader != " ")
                    t.leader = *leader == "."   ? TL::dot
                               : *leader == "-" ? TL::hyphen
                               : *leader == "_" ? TL::underscore
                                                : TL::dot;
                else if (line && *line != "none")
                    t.leader = *line == "dotted" ? TL::dot : *line == "solid" ? TL::underscore : TL::hyphen;
                // length checks the number before it applies the unit, so the product can still
                // overflow: "3e37in" times 72 is more than a float holds. Such a stop is left out.
                if (std::isfinite(t.pos)) style->second.tabs->push_back(t);
            } else if (style && ln == "table-column-properties") {
                if (auto v = get(a, "style:column-width"))
                    if (auto n = length(*v); n && *n > 0) style->second.column_width = *n;
                if (auto v = get(a, "style:rel-column-width")) {
                    // "1234*": a share of the table's width.
                    std::string_view t = trim(*v);
                    if (t.ends_with('*')) t.remove_suffix(1);
                    float f = 0;
                    auto r = std::from_chars(t.data(), t.data() + t.size(), f);
                    // A share has no unit and counts only against the shares of the table's other
                    // columns, so it is kept as the bare number. It must be finite and above 0.
                    if (r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(f) && f > 0)
                        style->second.rel_column_width = f;
                }
            } else if (style && ln == "table-row-properties") {
                // A fixed height wins over a least one.
                if (auto v = get(a, "style:row-height"); v && length(*v) && *length(*v) > 0)
                    style->second.row_height = model::RowHeight{*length(*v), true};
                else if (auto m = get(a, "style:min-row-height"); m && length(*m) && *length(*m) > 0)
                    style->second.row_height = model::RowHeight{*length(*m), false};
            } else if (style && ln == "table-properties") {
                // A table can carry a page number just as a paragraph can, so the same reader
                // serves both.
                page_number(style->second, a);
                using A = doc::props::Align;
                const auto align = get(a, "table:align");
                if (align == std::optional<std::string>("center")) style->second.table_align = A::center;
                if (align == std::optional<std::string>("right")) style->second.table_align = A::right;
                if (align == std::optional<std::string>("left")) style->second.table_align = A::left;
                // A distance from the left margin has no meaning for a table set to the center or
                // the right, so it is read for the other placements only. A distance of 0 is left
                // unset.
                if (!align || *align == "left" || *align == "margins")
                    if (auto v = get(a, "fo:margin-left"); v && !v->ends_with('%'))
                        if (auto n = length(*v); n && *n != 0) style->second.table_indent = *n;
            } else if (style && ln == "columns" && s->name.starts_with("style:")) {
                style->second.columns = columns_of(a);
            } else if (style && ln == "column-sep" && style->second.columns) {
                // The separator is a child of the columns element, so the columns are already
                // there. Without them the element is passed over.
                style->second.columns->separator = column_sep(a);
            } else if (style && ln == "table-cell-properties") {
                if (auto v = get(a, "fo:background-color"))
                    if (auto c = model::parse_color(*v)) style->second.cell_background = c;
                static constexpr std::string_view kSides[] = {"top", "left", "bottom", "right"};
                const auto all = get(a, "fo:padding");
                // Each side takes its own attribute, else "fo:padding". A side with neither stays
                // unset and can still come from a parent style in Styles::cell_padding.
                for (std::size_t k = 0; k < 4; ++k) {
                    auto v = get(a, "fo:padding-" + std::string(kSides[k]));
                    if (!v) v = all;
                    if (v)
                        if (auto n = length(*v); n && *n >= 0 && *n <= 1584) style->second.cell_padding[k] = *n;
                }
                if (auto lines = lines_of(a)) style->second.cell_borders = lines;
            }
        } else if (auto* e = std::get_if<End>(&ev)) {
            const std::string_view ln = local(e->name);
            if (ln == "outline-level-style") outline_at.reset();
            if (ln == "default-style" && e->name.starts_with("style:")) {
                // Goes to `paragraph_default` and not into `infos`, so chain does not return the
                // default style by itself.
                if (style && in_default) paragraph_default = std::move(style->second);
                if (in_default) style.reset();
                in_default = false;
            } else if (ln == "style" && e->name.starts_with("style:") && !in_default) {
                if (style && infos.size() < kMaxStyles) infos[style->first] = std::move(style->second);
                style.reset();
            } else if (ln == "list-level-style-number" || ln == "list-level-style-bullet" ||
                       ln == "list-level-style-image") {
                // The finished level goes to its place in the list's entry, and the copy is
                // cleared on every path so that later text properties cannot reach it.
                if (list && list_def)
                    if (auto it = list_defs.find(list->first); it != list_defs.end())
                        it->second[list_def_at] = std::move(list_def);
                list_def.reset();
            } else if (ln == "list-style") {
                if (list) list_levels[list->first] = list->second;
                list.reset();
            } else if (ln == "automatic-styles") {
                in_auto = false;
            }
        }
    });
}

// The style itself comes first, then its parent and so on, so a caller that wants the nearest
// value takes the first hit. An unknown name gives an empty result and a missing parent ends the
// chain. The pointers lead into `infos` and hold no copies.
std::vector<std::pair<std::string, const StyleInfo*>> Styles::chain(std::string_view name) const {
    std::vector<std::pair<std::string, const StyleInfo*>> out;
    std::string n(name);
    // At most 16 styles are followed, and the test below stops a loop: if A names B as its parent
    // and B names A, the result is A and B.
    while (out.size() < 16) {
        auto it = infos.find(n);
        if (it == infos.end()) break;
        if (std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.first == n; })) break;
        out.emplace_back(n, &it->second);
        if (!it->second.parent) break;
        n = *it->second.parent;
    }
    return out;
}

model::Fmt Styles::text_fmt(std::string_view name, const model::Fmt& base) const {
    model::Fmt f = base;
    auto c = chain(name);
    // Applied from the furthest parent inwards, so the nearest style has the last word. The
    // default paragraph style is not part of the chain; what should count of it has to be in
    // `base`.
    for (auto it = c.rbegin(); it != c.rend(); ++it) it->second->fmt.apply(f);
    return f;
}

// Lays "Standard" over the default paragraph style field by field. Each field of FmtDelta has its
// own line below, so a field added to that struct needs one here, or the value "Standard" gives it
// would be lost.
FmtDelta Styles::base_fmt() const {
    FmtDelta d = paragraph_default.fmt;
    if (auto it = infos.find("Standard"); it != infos.end() && !it->second.automatic) {
        const FmtDelta& s = it->second.fmt;
        auto over = [](auto& to, const auto& from) {
            if (from) to = from;
        };
        over(d.font, s.font);
        over(d.size, s.size);
        over(d.color, s.color);
        over(d.highlight, s.highlight);
        over(d.bold, s.bold);
        over(d.italic, s.italic);
        over(d.underline, s.underline);
        over(d.strike, s.strike);
        over(d.superscript, s.superscript);
        over(d.subscript, s.subscript);
        over(d.small_caps, s.small_caps);
        over(d.caps, s.caps);
        over(d.code, s.code);
    }
    return d;
}

std::optional<model::Rgb> Styles::cell_background(std::string_view name) const {
    for (const auto& [n, s] : chain(name))
        if (s->cell_background) return s->cell_background;
    return std::nullopt;
}

std::array<float, 4> Styles::cell_padding(std::string_view name) const {
    std::array<float, 4> out{};
    // Needed because 0 is a real padding: a style that sets 0 on top must not have it replaced by
    // its parent's 2. With a top of 4 in the style and 2 on all sides in its parent, the result is
    // 4, 2, 2, 2.
    std::array<bool, 4> found{};
    for (const auto& [n, s] : chain(name))
        for (std::size_t k = 0; k < 4; ++k)
            if (!found[k] && s->cell_padding[k]) {
                out[k] = *s->cell_padding[k];
                found[k] = true;
            }
    return out;
}

std::optional<doc::props::Borders> Styles::cell_borders(std::string_view name) const {
    for (const auto& [n, s] : chain(name))
        if (s->cell_borders) return s->cell_borders->any_visible() ? s->cell_borders : std::nullopt;
    return std::nullopt;
}

// Picks three switches out of the settings by name, wherever they stand. One that is missing keeps
// its default: the two for cells stay true and `spacing_adds` stays unset, for which import then
// chooses a value.
void Styles::read_settings(std::string_view xml) {
    std::string item;
    bool in_item = false;
    pump(xml, [&](Ev& ev) {
        if (auto* s = std::get_if<Start>(&ev)) {
            in_item = s->name == "config:config-item";
            item = in_item ? get(s->attrs, "config:name").value_or("") : "";
        } else if (auto* t = std::get_if<Text>(&ev)) {
            if (!in_item) return;
            // Anything but "false" counts as on.
            const bool off = trim(t->text) == "false";
            if (item == "AddParaTableSpacingAtStart") cell_space_above = !off;
            if (item == "AddParaSpacingToTableCells") cell_space_below = !off;
            if (item == "AddParaTableSpacing") spacing_adds = !off;
        } else {
            in_item = false;
        }
    });
}

// The page used where a file gives none, and the starting point that read_pages overwrites: 612 by
// 792 points is 8.5 by 11 inches, with margins of one inch and headers and footers half an inch
// from the edge.
doc::section::SectionProps new_page() {
    doc::section::SectionProps p;
    p.pageW = 612;
    p.pageH = 792;
    p.marginTop = p.marginBottom = p.marginLeft = p.marginRight = 72;
    p.header = p.footer = 36;
    p.gutter = 0;
    return p;
}

namespace {

// An element's start tag, end tag or text as XML again, for reading the content of a header or
// footer as a body of its own.
void append_event(const Ev& ev, std::string& out) {
    // The pump has already turned references into characters, so they must be written as
    // references again. A bare "&" or "<" would break the second reading, and a quote would end
    // the attribute early.
    auto escaped = [&](std::string_view text, bool attr) {
        for (char c : text) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (attr && c == '"')
                out += "&quot;";
            else
                out += c;
        }
    };
    if (const auto* s = std::get_if<Start>(&ev)) {
        out += '<';
        out += s->name;
        for (const auto& [name, value] : s->attrs) {
            out += ' ';
            out += name;
            out += "=\"";
            escaped(value, true);
            out += '"';
        }
        out += '>';
    } else if (const auto* e = std::get_if<End>(&ev)) {
        out += "</";
        out += e->name;
        out += '>';
    } else {
        escaped(std::get<Text>(ev).text, false);
    }
}

// The content of the headers and footers of one master page, by kind: header, header-left,
// header-first, then the same of the footer.
using MarginSlots = std::array<std::optional<std::string>, 6>;

// Says which of the six slots an element opens: "style:header" gives 0, "style:header-first" 2 and
// "style:footer-left" 3 + 1 = 4. Other elements with such a beginning, like "style:header-style",
// give none, as does a header switched off with "style:display".
std::optional<std::size_t> margin_slot(const Start& s) {
    if (!s.name.starts_with("style:")) return std::nullopt;
    const std::string_view ln = local(s.name);
    std::size_t base = 0;
    if (ln.starts_with("header"))
        base = 0;
    else if (ln.starts_with("footer"))
        base = 3;
    else
        return std::nullopt;
    // "header" and "footer" both have six letters, so one cut serves for both.
    const std::string_view rest = ln.substr(6);
    const std::size_t kind = rest.empty() ? 0 : rest == "-left" ? 1 : rest == "-first" ? 2 : 3;
    if (kind == 3) return std::nullopt;
    if (get(s.attrs, "style:display") == std::optional<std::string>("false")) return std::nullopt;
    return base + kind;
}

struct Layout {
    AttrList page;
    std::optional<doc::section::Columns> columns;
    // The properties of its header area and of its footer area.
    std::optional<AttrList> header, footer;
};

}  // namespace

// Works in two stages. The pass over the XML collects layouts and master pages; the setups are
// built after it, because a page's margins depend on the master page's headers and footers as well
// as on its layout.
Pages read_pages(std::string_view xml) {
    std::optional<std::string> layout;
    std::map<std::string, Layout> layouts;
    // A vector, so that the order of the file is kept: the first master page with a usable layout
    // becomes the page the text begins with.
    std::vector<std::tuple<std::string, std::string, MarginSlots>> masters;
    // The master page that follows each one on the next page, where it names another.
    std::map<std::string, std::string> next_of;
    bool in_master = false;
    // Within a page layout: 1 in its header's style, 2 in its footer's.
    int area_style = 0;
    // The header or footer of a master page being read: its slot, its element and its content.
    std::optional<std::size_t> slot;
    std::string slot_element, slot_xml;
    std::size_t slot_depth = 0;
    pump(xml, [&](Ev& ev) {
        // While a header or footer is open, its events are written back as XML and nothing else
        // looks at them, so an element inside it cannot be taken for a page layout.
        if (slot) {
            // The depth counts the elements opened inside, so an inner element with the same name
            // as the header does not end it.
            if (const auto* e = std::get_if<End>(&ev); e && slot_depth == 0 && e->name == slot_element) {
                if (in_master && !masters.empty()) std::get<2>(masters.back())[*slot] = std::move(slot_xml);
                slot.reset();
                slot_xml.clear();
                return;
            }
            if (std::holds_alternative<Start>(ev)) ++slot_depth;
            if (std::holds_alternative<End>(ev) && slot_depth > 0) --slot_depth;
            append_event(ev, slot_xml);
            return;
        }
        if (std::holds_alternative<Text>(ev)) return;
        if (auto* s = std::get_if<Start>(&ev)) {
            const std::string_view ln = local(s->name);
            if (in_master)
                if (auto k = margin_slot(*s)) {
                    slot = k;
                    slot_element = s->name;
                    slot_depth = 0;
                    return;
                }
            if (ln == "page-layout" && s->name.starts_with("style:")) {
                layout = get(s->attrs, "style:name");
            } else if (ln == "page-layout-properties" && layout && layouts.size() < kMaxLayouts) {
                // Makes the layout's entry. The header and footer areas and the columns are added
                // to an existing entry, so they count only when they come after this element.
                layouts[*layout] = Layout{s->attrs, std::nullopt, std::nullopt, std::nullopt};
            } else if ((ln == "header-style" || ln == "footer-style") && layout) {
                area_style = ln == "header-style" ? 1 : 2;
            } else if (ln == "header-footer-properties" && layout && area_style) {
                if (auto it = layouts.find(*layout); it != layouts.end())
                    (area_style == 1 ? it->second.header : it->second.footer) = s->attrs;
            } else if (ln == "columns" && s->name.starts_with("style:") && layout && !area_style) {
                if (auto it = layouts.find(*layout); it != layouts.end()) it->second.columns = columns_of(s->attrs);
            } else if (ln == "column-sep" && layout && !area_style) {
                if (auto it = layouts.find(*layout); it != layouts.end() && it->second.columns)
                    it->second.columns->separator = column_sep(s->attrs);
            } else if (ln == "master-page" && masters.size() < kMaxLayouts) {
                auto name = get(s->attrs, "style:name");
                auto pl = get(s->attrs, "style:page-layout-name");
                if (name && pl) {
                    masters.emplace_back(*name, *pl, MarginSlots{});
                    // A master page followed by itself is the ordinary case and is not recorded.
                    if (auto next = get(s->attrs, "style:next-style-name"); next && *next != *name)
                        next_of.emplace(*name, *next);
                    in_master = true;
                }
            }
        } else if (auto* e = std::get_if<End>(&ev)) {
            const std::string_view ln = local(e->name);
            if (ln == "page-layout") layout.reset();
            if (ln == "header-style" || ln == "footer-style") area_style = 0;
            if (ln == "master-page") in_master = false;
        }
    });
    Pages pages;
    for (auto& [name, pl, slots] : masters) {
        const auto found = layouts.find(pl);
        // A master page whose layout is unknown is left out, and of two usable ones with the same
        // name the first counts.
        if (found == layouts.end() || pages.masters.contains(name)) continue;
        const Layout& page_layout = found->second;
        const AttrList& a = page_layout.page;
        doc::section::SectionProps p = new_page();
        auto w = get(a, "fo:page-width"), h = get(a, "fo:page-height");
        auto wl = w ? length(*w) : std::nullopt, hl = h ? length(*h) : std::nullopt;
        // Width and height are taken together or not at all, so a readable width is never combined
        // with the default height. Sides under 36 points are refused and sides over 1584 are cut.
        if (wl && hl && *wl >= 36 && *hl >= 36) {
            p.pageW = std::min(*wl, 1584.0f);
            p.pageH = std::min(*hl, 1584.0f);
        }
        auto o = get(a, "style:print-orientation");
        // A stated orientation wins. Without one the page is landscape when it is wider than it is
        // tall. Width and height are not swapped in either case.
        p.landscape = o == std::optional<std::string>("landscape") ||
                      (o != std::optional<std::string>("portrait") && p.pageW > p.pageH);
        // No margin may be larger than the page's longer side.
        const float cap = std::max(p.pageW, p.pageH);
        const std::pair<const char*, float*> margins[] = {{"fo:margin-top", &p.marginTop},
                                                          {"fo:margin-bottom", &p.marginBottom},
                                                          {"fo:margin-left", &p.marginLeft},
                                                          {"fo:margin-right", &p.marginRight}};
        for (const auto& [attr, field] : margins)
            if (auto v = get(a, attr))
                if (auto l = length(*v); l && *l >= 0) *field = std::min(*l, cap);
        // A single column is plain text, so the setup keeps its default columns.
        if (const auto& cols = page_layout.columns; cols && cols->count >= 2) p.columns = *cols;
        // A page with a header has its page margin above the header; the text begins below the
        // header's height and its spacing. The same below, for a footer.
        auto area_length = [](const std::optional<AttrList>& props, const char* attr) {
            if (!props) return 0.0f;
            auto v = get(*props, attr);
            auto l = v ? length(*v) : std::nullopt;
            return l && *l >= 0 ? std::min(*l, 1584.0f) : 0.0f;
        };
        // A least height holds the spacing (as the office suite sets one out); a height of the
        // area's own does not.
        auto area_height = [&](const std::optional<AttrList>& props, const char* spacing) {
            // With a least height of 14 and a spacing of 20 the area takes 20; with a height of 30
            // and a spacing of 10 it takes 40. A least height above 0 wins when both heights are
            // given.
            const float min = area_length(props, "fo:min-height"), gap = area_length(props, spacing);
            return min > 0 ? std::max(min, gap) : area_length(props, "svg:height") + gap;
        };
        const bool header = slots[0] || slots[1] || slots[2], footer = slots[3] || slots[4] || slots[5];
        if (header) {
            // The header takes the page margin before the text's margin grows. With a margin of 36
            // and an area of 28, the header stands at 36 and the text begins at 64. In the other
            // order the header would move down with the text.
            p.header = p.marginTop;
            p.marginTop = std::min(cap, p.marginTop + area_height(page_layout.header, "fo:margin-bottom"));
        }
        if (footer) {
            p.footer = p.marginBottom;
            p.marginBottom = std::min(cap, p.marginBottom + area_height(page_layout.footer, "fo:margin-top"));
        }
        for (std::size_t k = 0; k < slots.size(); ++k) {
            if (!slots[k]) continue;
            auto& set = k < 3 ? p.headers : p.footers;
            // The slots run default, even, first for headers and then for footers, so slot 5 is
            // the footer of the first page. The number stored is the place in `parts` counted from
            // 1, which add_margin_parts later turns into a part id.
            auto& field = k % 3 == 0 ? set.default_ : k % 3 == 1 ? set.even : set.first;
            pages.parts.push_back({k >= 3, std::move(*slots[k])});
            field = part_id(pages.parts.size() - 1);
        }
        // A first page of its own; where it has no header (or footer) of its own, it shows the
        // page's.
        p.titlePage = slots[2] || slots[5];
        if (p.titlePage) {
            if (!p.headers.first) p.headers.first = p.headers.default_;
            if (!p.footers.first) p.footers.first = p.footers.default_;
        }
        if (!pages.first) pages.first = p;
        pages.masters.emplace(name, p);
    }
    // A master page for one page that the next page follows with another (a title page's) is a
    // section whose first page is its own: the first page shows its headers and footers (blank
    // where it has none), the pages after it those of the master page that follows.
    for (const auto& [name, next] : next_of) {
        auto it = pages.masters.find(name);
        auto then = pages.masters.find(next);
        // Passed over when one of the two pages is not usable, or when the first already has a
        // first page of its own, which this step would overwrite.
        if (it == pages.masters.end() || then == pages.masters.end() || it->second.titlePage) continue;
        doc::section::SectionProps& p = it->second;
        const doc::section::SectionProps& after = then->second;
        // If the page that follows has no headers or footers, there is nothing to tell apart and
        // the setup stays as it is.
        if (!after.headers.default_ && !after.footers.default_ && !after.headers.even && !after.footers.even) continue;
        for (auto [own, later] : {std::pair{&p.headers, &after.headers}, std::pair{&p.footers, &after.footers}}) {
            if (!own->default_ && !later->default_ && !later->even) continue;
            if (!own->default_) {
                // An empty part stands for a blank header or footer. Without it the first page
                // would have no value of its own to show in place of the following page's.
                pages.parts.push_back({own == &p.footers, std::string()});
                own->default_ = part_id(pages.parts.size() - 1);
            }
            // The page's own default must move to `first` before the follower's default takes its
            // place.
            own->first = own->default_;
            own->default_ = later->default_;
            own->even = later->even;
        }
        p.titlePage = true;
    }
    // Looked up again in file order, because the step above may have changed the setup after
    // `first` was taken, and because the name is needed too.
    for (const auto& m : masters)
        if (auto first = pages.masters.find(std::get<0>(m)); first != pages.masters.end()) {
            pages.first = first->second;
            pages.first_name = first->first;
            break;
        }
    pages.next = std::move(next_of);
    return pages;
}

// Follows the element that is open and appends the text to the field it stands for. Text after an
// end tag belongs to no element, as `current` is cleared there, so white space between elements is
// not collected.
model::Meta read_meta(std::string_view xml) {
    model::Meta m;
    std::optional<std::string> current;
    std::string initial, creator, keyword;
    bool creator_done = false;
    std::vector<std::string> keywords;
    pump(xml, [&](Ev& ev) {
        if (auto* s = std::get_if<Start>(&ev)) {
            current = s->name;
            if (s->name == "meta:keyword") keyword.clear();
        } else if (auto* e = std::get_if<End>(&ev)) {
            if (e->name == "meta:keyword" && !keyword.empty()) keywords.push_back(keyword);
            // Only the first author with any text counts; an empty element leaves the way open for
            // a later one.
            if (e->name == "dc:creator" && !creator.empty()) creator_done = true;
            current.reset();
        } else if (current) {
            const std::string& t = std::get<Text>(ev).text;
            if (*current == "dc:title") m.title += t;
            if (*current == "dc:subject") m.subject += t;
            if (*current == "dc:description") m.description += t;
            if (*current == "meta:creation-date") m.date += t;
            if (*current == "meta:initial-creator") initial += t;
            if (*current == "dc:creator" && !creator_done) creator += t;
            if (*current == "meta:keyword") keyword += t;
        }
    });
    // The person who first wrote the document goes before the one who last changed it.
    m.author = !initial.empty() ? initial : creator;
    for (std::size_t i = 0; i < keywords.size(); ++i) m.keywords += (i ? ", " : "") + keywords[i];
    if (!m.date.empty() && !m.date.ends_with('Z') && m.date.find('+') == std::string::npos) {
        // A time without a zone is taken as UTC and loses its fraction: one that ends in
        // "T10:20:30.25" then ends in "T10:20:30Z".
        m.date = m.date.substr(0, m.date.find('.')) + "Z";
    }
    return m;
}

namespace {

// The headers and footers of the master pages the document's sections use, as parts of the
// document, and the sections naming them by their part ids. Where one master page gives even
// pages a header or footer of their own, the document has even pages apart, and the master pages
// without give theirs their odd pages' one.
void add_margin_parts(doc::Document& d, const Pages& pages, const Styles& styles, const Package& pkg,
                      doc::Losses* losses) {
    if (pages.parts.empty()) return;
    std::vector<doc::section::SectionProps*> sections;
    for (std::size_t i = 0; i < d.body.size(); ++i)
        if (const auto* p = d.body[i]->para(); p && p->section)
            sections.push_back(&*d.body[i].make_mut().para()->section);
    sections.push_back(&d.lastSection);
    bool even = false;
    // Worked out over all sections before any is changed, since the setting for even pages holds
    // for the whole document.
    for (const auto* s : sections) even = even || s->headers.even || s->footers.even;
    std::map<std::uint32_t, std::uint32_t> ids;  // from the number in `pages` to the part id
    const Pages none;
    // Makes the part for a number of `pages` the first time it is asked for and returns the same
    // id afterwards, so sections that share a master page share its parts. A number out of range,
    // or a part that cannot be added, gives none, and the section then has no such header.
    auto id_of = [&](std::uint32_t n) -> std::optional<std::uint32_t> {
        if (n == 0 || n > pages.parts.size()) return std::nullopt;
        if (auto it = ids.find(n); it != ids.end()) return it->second;
        const Pages::MarginPart& part = pages.parts[n - 1];
        // read_body expects a whole content part, so the header's XML is wrapped in the elements
        // that surround a body.
        const std::string xml = "<office:document-content><office:body><office:text>" + part.xml +
                                "</office:text></office:body></office:document-content>";
        BodyResult r = read_body(xml, styles, none, new_page(), pkg, false);
        if (losses)
            for (std::size_t k = 0; k < r.left_out.left_out.size(); ++k) losses->left_out[k] += r.left_out.left_out[k];
        auto blocks = model::part_blocks(d, r.flow.blocks, losses);
        auto id =
            d.try_add_part(part.footer ? doc::PartKind::footer : doc::PartKind::header, doc::Blocks(std::move(blocks)));
        if (!id) return std::nullopt;
        ids.emplace(n, *id);
        return *id;
    };
    for (auto* s : sections)
        for (doc::section::HeaderSet* set : {&s->headers, &s->footers}) {
            // Has to come before the numbers are replaced. `even` then holds a number of `pages`
            // like the others; copied afterwards it would hold a part id, and id_of would map it a
            // second time.
            if (even && !set->even) set->even = set->default_;
            for (std::optional<std::uint32_t>* field : {&set->default_, &set->even, &set->first})
                if (*field) *field = id_of(**field);
        }
    if (even) d.settings.evenOddHeaders = true;
}

// The file's default paragraph style and "Standard" become the document's defaults, and the
// style of the first heading of each level that level's heading style.
void file_styles(doc::Document& d, const Styles& styles, const BodyResult& body) {
    auto& sheet = d.styles;
    const FmtDelta base = styles.base_fmt();
    // A fixed-pitch default is known by `code` and carries no name, so a font found beside it
    // comes from the other of the two styles and is not used.
    if (base.font && !base.code) sheet.defaultChr.font = *base.font;
    if (base.size) sheet.defaultChr.size = *base.size;
    const StyleInfo& def = styles.paragraph_default;
    // Written even when the file says nothing, so that the style sheet's own spacing does not show
    // in the document.
    sheet.defaultPara.spaceBefore = def.space_before.value_or(0);
    sheet.defaultPara.spaceAfter = def.space_after.value_or(0);
    sheet.defaultPara.lineSpacing = def.line_spacing.value_or(doc::props::LineSpacing{});
    for (std::size_t level = 1; level <= body.heading_styles.size(); ++level) {
        const auto& name = body.heading_styles[level - 1];
        if (!name) continue;
        model::Fmt f;
        const auto chain = styles.chain(*name);
        // "Standard" is left out because base_fmt has already put it into the document's defaults.
        // An automatic style of that name is not in them and is applied.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (it->second->automatic || it->first != "Standard") it->second->fmt.apply(f);
        const std::string id = "Heading" + std::to_string(level);
        for (auto& st : sheet.styles.mut()) {
            if (st.id != id) continue;
            // All five are assigned, set or not, so nothing of the built-in heading's look remains
            // where the file gives none.
            st.chr.font = f.font;
            st.chr.size = f.size;
            st.chr.bold = f.bold;
            st.chr.italic = f.italic;
            st.chr.color = f.color ? std::optional(doc::props::TextColor::of(*f.color)) : std::nullopt;
            // The heading's spacing: its own, else none (the paragraphs carry the style's own).
            st.para.spaceBefore.reset();
            st.para.spaceAfter.reset();
            break;
        }
    }
}

}  // namespace

namespace {

// What reading a package gives: the flow (the body's blocks and the metadata), the setup of the
// final section and the change-tracking switch (all in `body`), with the styles, the page record
// and the package that the document's headers, footers and defaults are then made from.
struct Parsed {
    Package package;
    Styles styles;
    Pages pages;
    BodyResult body;
};

// The package steps, the styles, page layouts and metadata, then the walk over the body.
std::expected<Parsed, std::string> parse_tracked(std::string_view bytes) {
    std::string why;
    auto pkg = Package::open(bytes, why);
    if (!pkg) return std::unexpected("ODT: not a valid package (" + why + ")");
    // A package without a mimetype entry is accepted. Only the beginning of the type is compared,
    // so kinds such as text templates pass as well.
    if (auto mt = pkg->read_entry("mimetype")) {
        const std::string t(trim(xml::utf8_lossy(*mt)));
        if (!t.starts_with("application/vnd.oasis.opendocument.text")) {
            if (!is_media_type(t)) return std::unexpected(std::string(kNoMediaType));
            return std::unexpected("ODT: not a text document (" + t + ")");
        }
    }
    // Asked before content.xml is read, so that the user is told of the password and not of
    // damaged XML.
    if (password_protected(*pkg)) return std::unexpected(std::string(kPasswordProtected));
    // Read with entry and not read_entry, because the message depends on the fault.
    auto content = pkg->entry("content.xml");
    if (!content) {
        switch (content.error()) {
        case EntryFault::encrypted:
            return std::unexpected(std::string(kPasswordProtected));
        case EntryFault::too_large:
            // Shifting by 20 bits turns bytes into MiB: 268435456 becomes 256.
            return std::unexpected("ODT: too large to open: content.xml expands to more than " +
                                   std::to_string(kMaxEntry >> 20) + " MiB");
        case EntryFault::missing:
        case EntryFault::unreadable:
            break;
        }
        return std::unexpected(std::string("ODT: content.xml is missing"));
    }
    Styles styles;
    Pages pages;
    // The parts that hold text must read as XML: encrypted bytes do not, and a part read as
    // nothing would open as an empty document that a save then writes over the file.
    if (!reads_as_xml(*content)) return std::unexpected("ODT: content.xml" + std::string(kUnreadablePart));
    // A missing styles.xml is no error; the pages and named styles then keep their defaults. One
    // that is present has to read as XML.
    std::optional<std::string> style_part = pkg->read_entry("styles.xml");
    if (style_part) {
        if (!reads_as_xml(*style_part)) return std::unexpected("ODT: styles.xml" + std::string(kUnreadablePart));
    }
    // The settings say whether paragraph spacing adds up and counts at cells' edges: read without
    // them, compdocfileformat.odt takes 26 pages where the office suite that wrote it gives 25.
    if (auto s = pkg->read_entry("settings.xml")) styles.read_settings(*s);
    if (style_part) {
        styles.read(*style_part, false);
        pages = read_pages(*style_part);
    }
    const doc::section::SectionProps page = pages.first.value_or(new_page());
    // Read after styles.xml, so that the font faces and default style given there are known when
    // the automatic styles of the content are read.
    styles.read(*content, true);
    model::Meta meta;
    if (auto m = pkg->read_entry("meta.xml")) meta = read_meta(*m);
    BodyResult body = read_body(*content, styles, pages, page, *pkg);
    // Going over the reading budget refuses the whole file, so a document that holds just its
    // beginning is never returned.
    if (!body.over_budget.empty()) return std::unexpected("ODT: " + body.over_budget);
    body.flow.meta = std::move(meta);
    return Parsed{std::move(*pkg), std::move(styles), std::move(pages), std::move(body)};
}

}  // namespace

std::expected<doc::Document, std::string> import(std::string_view bytes, doc::Losses* losses) {
    auto parsed = parse_tracked(bytes);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    auto& [pkg, styles, pages, body] = *parsed;
    // Takes the flow out of `body`; its other fields are still whole and are used below.
    doc::Document d = model::to_doc_in(new_page(), std::move(body.flow), losses);
    for (auto& pb : body.picture_bullets) {
        const std::string key =
            d.add_media(std::vector<std::uint8_t>(pb.bytes.begin(), pb.bytes.end()), pb.ext.empty() ? "png" : pb.ext);
        // The bullet keeps the id that the list levels already name, so the levels need no change.
        // A picture without a known extension is stored as "png".
        d.numbering.picBullets.mut().push_back({pb.id, key, pb.w, pb.h});
    }
    if (losses)
        for (std::size_t k = 0; k < body.left_out.left_out.size(); ++k)
            losses->left_out[k] += body.left_out.left_out[k];
    // Must be set before add_margin_parts, which works on the sections in place and replaces the
    // header and footer numbers of the last one too.
    d.lastSection = body.last_section;
    file_styles(d, styles, body);
    add_margin_parts(d, pages, styles, pkg, losses);
    // Settings the file does not mention keep the document's own defaults, here and for the notes
    // below.
    if (body.track_changes) d.settings.trackChanges = *body.track_changes;
    if (styles.footnotes.format) d.settings.footnoteFormat = *styles.footnotes.format;
    if (styles.endnotes.format) d.settings.endnoteFormat = *styles.endnotes.format;
    if (styles.footnotes.restart) d.settings.footnotePr.numRestart = styles.footnotes.restart;
    d.settings.romanFonts = std::move(styles.roman_faces);
    // Without the setting the spaces add up, as the office suite sets such a file out.
    d.settings.sumParagraphSpacing = styles.spacing_adds.value_or(true);
    // Comes last, after the body, its sections and its parts are in place, so a file without any
    // content still gives a usable document.
    d.ensure_nonempty();
    return d;
}

}  // namespace quirewell::formats::odt
