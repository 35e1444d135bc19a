// The HTML tree builder: element kinds, implied end tags, tag formatting, font and cell
// attributes, inline styles, paragraphs, lists and tables.
#include "formats/html/builder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/text/link.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/flow.hpp"

namespace quirewell::formats::html {
namespace {

using doc::props::Align;
using model::Fmt;
using model::Para;
using model::ParaKind;

// Once this many elements are open, start() pushes no more: the content of a deeper tag goes on in
// the innermost element that is open.
constexpr std::size_t kMaxOpen = 256;
// Counts tables being built inside one another. A ninth nested table opens as a plain block, so
// its text is kept but its grid is not.
constexpr std::size_t kMaxTables = 8;
constexpr std::size_t kMaxRows = 32767;
// Limits only the styles read by apply_declarations(). Border and picture-size lookups pass
// SIZE_MAX and read the whole attribute.
constexpr std::size_t kMaxDeclarations = 64;
// Points for font sizes 1 to 7, indexed by size minus one: size 3 gives 12.
constexpr float kFontSizes[7] = {7.5f, 10, 12, 13.5f, 18, 24, 36};

// The rows a closing table keeps: those that have cells, at most the first 32,767 of them.
std::vector<std::vector<model::Cell>> table_rows_kept(std::vector<std::vector<model::Cell>> rows) {
    std::erase_if(rows, [](const auto& r) { return r.empty(); });
    if (rows.size() > kMaxRows) rows.resize(kMaxRows);
    return rows;
}

bool in(std::string_view tag, std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

std::string lower(std::string_view s) { return base::ascii_lower(s); }
std::string_view trim(std::string_view s) { return base::trim_white_space(s); }

// Reads the whole text as one finite number. from_chars takes no leading "+", so it is cut first,
// and "+-5" is refused rather than read as -5. Empty text and trailing characters ("12abc") fail,
// and the finite check turns away "inf" and "nan", which from_chars accepts.
std::optional<double> number(std::string_view s) {
    s = trim(s);
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Digits only, after an optional "+"; "-5", "1.5" and empty text give nothing.
std::optional<std::uint64_t> unsigned_number(std::string_view s) {
    s = trim(s);
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (!base::is_ascii_digit(c)) return std::nullopt;
        // Clamping at each digit means a long run of digits saturates at 1073741824 instead of
        // wrapping round. The product stays near ten times that at most, well within 64 bits.
        v = std::min<std::uint64_t>(v * 10 + static_cast<std::uint64_t>(c - '0'), 1u << 30);
    }
    return v;
}

std::optional<std::int64_t> signed_int(std::string_view s) {
    s = trim(s);
    std::int64_t v = 0;
    // One sign at most: "+" is skipped here, "-" is read with the digits.
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX || s.empty())
        return std::nullopt;
    return v;
}

// The name is lower-cased, while the value keeps its case, because font names are taken from it.
// Callers lower the value themselves where they compare keywords.
struct Declaration {
    std::string name;
    std::string value;
};

// Splits at semicolons, then at the first colon of each piece, so a value may hold further colons.
// Order and duplicates are kept: callers go through the list in turn, and the last usable
// declaration wins. "color:red;;x" counts as three pieces and yields one declaration.
std::vector<Declaration> declarations(std::string_view style, std::size_t limit) {
    std::vector<Declaration> out;
    std::size_t at = 0;
    // Every piece between semicolons counts towards the limit, one without a colon too.
    for (std::size_t pieces = 0; at <= style.size() && pieces < limit; ++pieces) {
        const std::size_t semi = style.find(';', at);
        const std::string_view d =
            style.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at);
        const std::size_t colon = d.find(':');
        if (colon != std::string_view::npos) {
            std::string_view v = trim(d.substr(colon + 1));
            while (v.ends_with("!important")) v = trim(v.substr(0, v.size() - 10));
            out.push_back({lower(trim(d.substr(0, colon))), std::string(v)});
        }
        if (semi == std::string_view::npos) break;
        at = semi + 1;
    }
    return out;
}

void apply_declarations(El& el, std::string_view style);

// The tag's own formatting, the font and align attributes, then the style attribute.
void apply_formatting(El& el, const Attrs& attrs, ElKind kind) {
    // start() has already copied the parent's format into el.fmt, so what is not set here stays
    // inherited. The order gives precedence: tag, then attributes, then style, each able to
    // overwrite the one before.
    Fmt& f = el.fmt;
    const std::string_view t = el.tag;
    if (t == "a")
        if (auto href = attr(attrs, "href"); href && doc::link::is_safe_href(*href)) f.link = std::string(trim(*href));
    if (t == "b" || t == "strong" || t == "th") f.bold = true;
    if (in(t, {"i", "em", "cite", "var", "dfn", "address"})) f.italic = true;
    if (t == "u" || t == "ins") f.underline = true;
    if (t == "s" || t == "strike" || t == "del") f.strike = true;
    if (t == "sub") f.subscript = true;
    if (t == "sup") f.superscript = true;
    if (in(t, {"code", "tt", "kbd", "samp"})) f.code = true;
    if (t == "mark") f.background = model::Rgb{255, 255, 0};
    if (t == "font") {
        if (auto c = attr(attrs, "color"))
            if (auto rgb = model::parse_color(*c)) f.color = *rgb;
        if (auto face = attr(attrs, "face")) {
            // Only the first family of a list counts: "Arial, Helvetica" gives "Arial". With no
            // comma, find() returns npos and the whole value is taken.
            const std::string_view name = trim(std::string_view(*face).substr(0, face->find(',')));
            if (!name.empty()) {
                if (model::is_mono(name))
                    f.code = true;
                else
                    f.font = std::string(name);
            }
        }
        // Out-of-range sizes are clamped before indexing: 9 becomes 7, which is 36 points, and 0
        // becomes 1, which is 7.5.
        if (auto size = attr(attrs, "size"))
            if (auto n = signed_int(*size)) f.size = kFontSizes[std::clamp<std::int64_t>(*n, 1, 7) - 1];
    }
    // A table's align attribute is left out, since start_para() looks as far as the table element
    // for a cell's alignment and would align the cell text by it.
    if (kind != ElKind::Table)
        if (auto a = attr(attrs, "align")) {
            const std::string v = lower(*a);
            if (v == "left")
                el.align = Align::left;
            else if (v == "center" || v == "middle")
                el.align = Align::center;
            else if (v == "right")
                el.align = Align::right;
            else if (v == "justify")
                el.align = Align::justify;
        }
    if (t == "center") el.align = Align::center;
    if (auto style = attr(attrs, "style")) apply_declarations(el, *style);
}

// What the declarations of a style attribute or rule set on the element.
void apply_declarations(El& el, std::string_view style) {
    // Properties written by plain assignment also switch formatting off: "font-weight:normal"
    // clears bold that came from a parent or from the tag itself. Those guarded by an if leave the
    // inherited value when the text cannot be read.
    Fmt& f = el.fmt;
    for (const auto& d : declarations(style, kMaxDeclarations)) {
        const std::string v = lower(d.value);
        const std::string_view p = d.name;
        if (p == "color") {
            if (auto rgb = model::parse_color(d.value)) f.color = *rgb;
        } else if (p == "background" || p == "background-color") {
            // The shorthand may mix a colour with other words, so the first word that parses as a
            // colour is taken: "no-repeat #ff0000" gives red.
            for (auto w : base::white_space_words(d.value))
                if (auto rgb = model::parse_color(w)) {
                    f.background = *rgb;
                    break;
                }
        } else if (p == "font-size") {
            // Sizes outside 1 to 1638 points are ignored and the inherited size stays; "16px"
            // gives 12.
            if (auto pt = css_len_pt(d.value); pt && *pt >= 1 && *pt <= 1638) f.size = *pt;
        } else if (p == "font-weight") {
            auto n = unsigned_number(v);
            f.bold = v.starts_with("bold") || (n && *n >= 600 && !trim(v).starts_with('-'));
        } else if (p == "font-style") {
            f.italic = v == "italic" || v == "oblique";
        } else if (p == "font-family") {
            // The list is cut at the first comma before the quotes are stripped. A monospaced
            // family sets the code flag and leaves the font name alone; generic names such as
            // "serif" name no real font and are skipped.
            std::string_view name = trim(std::string_view(d.value).substr(0, d.value.find(',')));
            while (!name.empty() && (name.front() == '\'' || name.front() == '"')) name.remove_prefix(1);
            while (!name.empty() && (name.back() == '\'' || name.back() == '"')) name.remove_suffix(1);
            const std::string ln = lower(name);
            if (model::is_mono(name) || ln == "monospace")
                f.code = true;
            else if (!name.empty() && !in(ln, {"serif", "sans-serif", "inherit", "initial"}))
                f.font = std::string(name);
        } else if (p == "text-decoration" || p == "text-decoration-line") {
            // "none" is handled first, so a value that also names a line still ends with that line
            // set. "underline" alone leaves an inherited strike in place.
            if (v.find("none") != std::string::npos) f.underline = f.strike = false;
            if (v.find("underline") != std::string::npos) f.underline = true;
            if (v.find("line-through") != std::string::npos) f.strike = true;
        } else if (p == "vertical-align") {
            // Both flags are assigned, so another value such as "baseline" undoes an inherited
            // superscript or subscript.
            f.superscript = v == "super";
            f.subscript = v == "sub";
        } else if (p == "text-align") {
            if (v == "left" || v == "start")
                el.align = Align::left;
            else if (v == "center")
                el.align = Align::center;
            else if (v == "right" || v == "end")
                el.align = Align::right;
            else if (v == "justify")
                el.align = Align::justify;
        } else if (p == "white-space") {
            // The prefix test takes in "pre-wrap" and "pre-line" as well as "pre"; other values
            // turn space keeping off.
            el.keep_spaces = v.starts_with("pre");
        } else if (p == "page-break-before" || p == "break-before") {
            el.page_break_before = v == "page" || v == "always";
        }
    }
}

// A missing, unreadable or zero span counts as 1, so a cell covers at least itself. Larger values
// are cut to the cap: a colspan of 100 becomes 63.
std::uint32_t span_of(const Attrs& attrs, std::string_view name, std::uint32_t cap) {
    auto a = attr(attrs, name);
    if (!a) return 1;
    auto n = unsigned_number(*a);
    if (!n || *n == 0) return 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, cap));
}

}  // namespace

// The fields are the kind, the heading level, whether a list is numbered, and whether the start
// tag ends an open "p". Nothing is returned for a tag that is not a block, and start() then treats
// it as inline.
std::optional<KindOf> block_kind(std::string_view t) {
    if (in(t, {"p", "div", "nav", "dl", "dt", "dd", "main", "form", "aside", "header", "footer", "figure", "center",
               "address", "article", "section", "fieldset"}))
        return KindOf{ElKind::Block, 0, false, true};
    if (in(t, {"body", "html", "thead", "tbody", "tfoot", "caption", "legend", "hgroup", "details", "summary",
               "figcaption"}))
        return KindOf{ElKind::Block};
    // The length check keeps out longer tags such as "hgroup", and the digit range keeps out "hr"
    // and "h7".
    if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6')
        return KindOf{ElKind::Heading, static_cast<std::uint8_t>(t[1] - '0'), false, true};
    if (t == "blockquote") return KindOf{ElKind::Quote, 0, false, true};
    if (t == "pre") return KindOf{ElKind::Pre, 0, false, true};
    if (in(t, {"xmp", "listing", "plaintext"})) return KindOf{ElKind::Pre};
    if (t == "ul") return KindOf{ElKind::List, 0, false, true};
    if (t == "ol") return KindOf{ElKind::List, 0, true, true};
    if (t == "dir" || t == "menu") return KindOf{ElKind::List};
    if (t == "li") return KindOf{ElKind::Item, 0, false, true};
    if (t == "table") return KindOf{ElKind::Table, 0, false, true};
    if (t == "tr") return KindOf{ElKind::Row};
    if (t == "td" || t == "th") return KindOf{ElKind::Cell};
    if (t == "head") return KindOf{ElKind::Head};
    return std::nullopt;
}

bool declares_border(const Attrs& attrs, bool table) {
    // A bare border attribute counts as a border, as does a number above zero. "0" or an
    // unreadable value does not settle it: the style attribute may still declare one.
    if (table)
        if (auto b = attr(attrs, "border")) {
            const std::string_view v = trim(*b);
            if (v.empty()) return true;
            if (auto n = unsigned_number(v); n && *n > 0) return true;
        }
    auto style = attr(attrs, "style");
    if (!style) return false;
    // "!important" is cut as from every declaration: left on, "border:none!important" would read
    // as one word that is not "none", and the table would be drawn with lines the page has not.
    for (const auto& d : declarations(*style, SIZE_MAX)) {
        if (!in(d.name, {"border", "border-top", "border-right", "border-bottom", "border-left"})) continue;
        const std::string v = lower(trim(d.value));
        if (v.empty()) continue;
        bool none = false;
        // One word that means no line cancels the whole declaration, so "0 solid red" draws
        // nothing. Another declaration can still count: "border:none;border-top:1px solid" gives
        // true.
        for (auto w : base::white_space_words(v))
            if (in(w, {"0", "0px", "0pt", "none", "hidden"})) none = true;
        if (!none) return true;
    }
    return false;
}

// Converts a CSS length to points without looking at the surrounding text: em, rem and percent are
// taken against a fixed 12 points, so "1.5em" and "150%" both give 18. Negative lengths pass
// through, so a caller that needs a range must check it, as the font-size branch does.
std::optional<float> css_len_pt(std::string_view text) {
    const std::string t = lower(trim(text));
    struct Unit {
        std::string_view suffix;
        double factor;
    };
    // The first matching suffix ends the search, so "rem" must stand before "em": otherwise "2rem"
    // would be cut to "2r" and fail to parse.
    static constexpr Unit kUnits[] = {{"pt", 1},  {"px", 0.75},      {"rem", 12},       {"em", 12},
                                      {"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"%", 0.12}};
    std::optional<double> v;
    bool done = false;
    for (const auto& u : kUnits)
        if (std::string_view(t).ends_with(u.suffix)) {
            if (auto n = number(std::string_view(t).substr(0, t.size() - u.suffix.size()))) v = *n * u.factor;
            // Set even when the number before the unit is unreadable, so such text gives nothing
            // instead of being tried as a keyword or a bare number.
            done = true;
            break;
        }
    if (!done) {
        static constexpr std::pair<std::string_view, double> kWords[] = {
            {"xx-small", 7}, {"x-small", 7.5}, {"small", 10},   {"medium", 12},
            {"large", 13.5}, {"x-large", 18},  {"xx-large", 24}};
        for (const auto& [w, pt] : kWords)
            if (t == w) {
                v = pt;
                done = true;
            }
    }
    // A bare number is read as pixels: "16" gives 12 points.
    if (!done)
        if (auto n = number(t)) v = *n * 0.75;
    // A length finite as a double may still overflow the float it is given as.
    if (!v || !std::isfinite(static_cast<float>(*v))) return std::nullopt;
    return static_cast<float>(*v);
}

// The reference points into the innermost open element, so it is good only until that element is
// popped or `open` grows. start() copies the format before using it.
const Fmt& Builder::inner_fmt() const {
    static const Fmt kDefault;
    return open.empty() ? kDefault : open.back().fmt;
}

// `containers` is a stack whose top collects the finished blocks. Opening a cell pushes a list and
// closing it pops that list, so a caller need not know whether it writes to the document or to a
// nested cell. The reference must not be held across such a change.
std::vector<model::FBlock>& Builder::blocks() {
    if (containers.empty()) containers.emplace_back();
    return containers.back();
}

// Looks through the whole stack, across table and cell borders, unlike the walk in start_para(),
// which stops at the nearest of them.
bool Builder::any_open(ElKind kind) const {
    return std::any_of(open.begin(), open.end(), [&](const El& e) { return e.kind == kind; });
}

// First ends the elements this tag closes by implication, then deals with tags that hold no
// content and returns, and last pushes a new element. The implied closing must come first, because
// the new element inherits the format of whatever is innermost by then.
void Builder::start(const std::string& name, const Attrs& attrs, bool self_closing) {
    // Tag names are compared as views: against a literal that compares the lengths first.
    const std::string_view t = name;
    if (t == "title") title_buf = std::string();
    if (t == "meta") {
        const std::string name = lower(attr(attrs, "name").value_or(""));
        const std::string content = attr(attrs, "content").value_or("");
        if (name == "author") meta.author = content;
        if (name == "subject") meta.subject = content;
        if (name == "keywords") meta.keywords = content;
        if (name == "description") meta.description = content;
        return;
    }
    const auto bk = block_kind(t);
    if ((bk && bk->closes_p) || t == "hr") {
        // Ends the nearest open "p" together with everything inside it. With "p" and "b" open, a
        // "div" closes both. The walk stops at a quote, list item, table or cell, so a paragraph
        // outside one of these is not closed from within it.
        for (std::size_t i = open.size(); i-- > 0;) {
            const ElKind k = open[i].kind;
            if (std::string_view(open[i].tag) == "p") {
                pop_to(i);
                break;
            }
            if (k == ElKind::Quote || k == ElKind::Item || is_table(open[i]) || k == ElKind::Cell) break;
        }
    }
    // Finds the innermost element that matches, giving up at the first one that stops the search.
    // An element is tested for a match before it is tested as a stop.
    auto search = [&](auto match, auto stop) -> std::optional<std::size_t> {
        for (std::size_t i = open.size(); i-- > 0;) {
            if (match(open[i])) return i;
            if (stop(open[i])) return std::nullopt;
        }
        return std::nullopt;
    };
    if (bk && bk->kind == ElKind::Heading && !open.empty() && open.back().kind == ElKind::Heading)
        pop_to(open.size() - 1);
    // Ends the previous item of the same list. A list met on the way stops the search, so the
    // first item of a nested list leaves the outer item open.
    if (t == "li")
        if (auto i =
                search([](const El& e) { return e.kind == ElKind::Item; },
                       [](const El& e) { return e.kind == ElKind::List || is_table(e) || e.kind == ElKind::Cell; }))
            pop_to(*i);
    if (t == "dt" || t == "dd")
        if (auto i = search([](const El& e) { return e.tag == "dt" || e.tag == "dd"; },
                            [](const El& e) { return is_table(e) || e.kind == ElKind::Cell || e.tag == "dl"; }))
            pop_to(*i);
    if ((t == "td" || t == "th") && !tables.empty())
        if (auto i = search([](const El& e) { return e.kind == ElKind::Cell; },
                            [](const El& e) { return is_table(e) || e.kind == ElKind::Row; }))
            pop_to(*i);
    // Ends the open row and its cell together. With table, tbody, row and cell open, the search
    // finds the cell and the loop steps down to the row, so both are popped and tbody stays.
    if (t == "tr" && !tables.empty())
        if (auto i = search([](const El& e) { return e.kind == ElKind::Row || e.kind == ElKind::Cell; },
                            [](const El& e) { return is_table(e); })) {
            std::size_t low = *i;
            while (low > 0 && (open[low - 1].kind == ElKind::Row || open[low - 1].kind == ElKind::Cell)) --low;
            pop_to(low);
        }

    if (t == "br") {
        // In preformatted text a break ends the paragraph instead of adding a newline to it.
        // start_para() comes first so that a break on an empty line still leaves a paragraph,
        // which flush() keeps when its kind is Code.
        if (any_open(ElKind::Pre)) {
            start_para();
            flush();
        } else {
            const Fmt f = inner_fmt();
            start_para().push_text("\n", f);
        }
        return;
    }
    if (t == "hr") {
        flush();
        // The rule is added directly, since flush() would drop a paragraph that has no inlines.
        Para rule;
        rule.kind = ParaKind::Rule;
        blocks().emplace_back(std::move(rule));
        return;
    }
    if (t == "img") {
        const std::string alt = attr(attrs, "alt").value_or("");
        // Attribute sizes are pixels, with or without "px": "200" gives 150 points. A percentage
        // does not parse and leaves the size unset.
        auto length = [&](std::string_view name) -> std::optional<float> {
            auto a = attr(attrs, name);
            if (!a) return std::nullopt;
            std::string_view v = trim(*a);
            while (v.ends_with("px")) v.remove_suffix(2);
            if (auto n = number(trim(v))) return static_cast<float>(*n * 0.75);
            return std::nullopt;
        };
        std::optional<float> w = length("width"), h = length("height");
        // A size marked "!important" is still the size the page gives the picture.
        if (auto style = attr(attrs, "style"))
            for (const auto& d : declarations(*style, SIZE_MAX)) {
                // Read after the attributes, so a style size replaces theirs; one that cannot be
                // read, such as "auto", leaves them standing.
                if (d.name == "width")
                    if (auto pt = css_len_pt(d.value)) w = pt;
                if (d.name == "height")
                    if (auto pt = css_len_pt(d.value)) h = pt;
            }
        // A data URI is decoded here; other sources go through resolve_image when one is set. If
        // no picture results, the alt text stands in for it, and without alt text no paragraph is
        // started.
        std::optional<model::SharedBytes> bytes;
        if (auto src = attr(attrs, "src")) {
            const std::string_view s = base::trim_white_space_start(*src);
            if (s.starts_with("data:")) {
                if (auto b = model::data_uri(s)) bytes = model::SharedBytes(std::move(*b));
            } else if (resolve_image) {
                bytes = resolve_image(trim(*src));
            }
        }
        std::optional<model::Img> img;
        if (bytes) img = model::make_img(*bytes, w, h, alt);
        if (img) {
            start_para().inlines.emplace_back(std::move(*img));
        } else if (!alt.empty()) {
            const Fmt f = inner_fmt();
            start_para().push_text(alt, f);
        }
        return;
    }
    if (in(t,
           {"area", "base", "link", "basefont", "col", "wbr", "embed", "input", "param", "track", "frame", "source"}))
        return;
    // The anchor's target goes into the paragraph as an inline of its own. flush() counts only
    // empty text as nothing, so a paragraph that holds just a bookmark survives. Anchors inside
    // the head are passed over, as they would start a paragraph there.
    if (t == "a" && !any_open(ElKind::Head)) {
        std::optional<std::string> name = attr(attrs, "id");
        // The name attribute is read only when id is absent; an empty id gives no bookmark even if
        // a name is present.
        if (!name) name = attr(attrs, "name");
        if (name && !name->empty()) start_para().inlines.emplace_back(model::Bookmark{*name});
    }
    // A self-closing inline tag has no content and is not pushed. Blocks, "a" and "span" are
    // opened as if the slash were not there.
    if (self_closing && !bk && t != "a" && t != "span") return;
    if (open.size() >= kMaxOpen) return;

    KindOf k = bk.value_or(KindOf{ElKind::Inline});
    if (k.kind == ElKind::Table && tables.size() >= kMaxTables) k.kind = ElKind::Block;
    // Rows and cells belong to the innermost table element; one that opened as a plain block
    // (too deep) or none at all makes them plain blocks too. Demoting them whenever eight tables
    // are being built would make the eighth table's own rows plain blocks, and that table vanish.
    if (k.kind == ElKind::Row || k.kind == ElKind::Cell) {
        const auto table = std::find_if(open.rbegin(), open.rend(), is_table);
        if (tables.empty() || table == open.rend() || table->kind != ElKind::Table) k.kind = ElKind::Block;
    }
    // Text gathered so far belongs before the new block. It must be flushed before a cell pushes
    // its own container below, or it would land inside that cell.
    if (k.kind != ElKind::Inline) flush();

    El el;
    el.tag = name;
    el.fmt = inner_fmt();
    // Space keeping and format are inherited by copy. Alignment is not: start_para() finds it by
    // walking the open elements.
    el.keep_spaces = !open.empty() && open.back().keep_spaces;
    el.kind = k.kind;
    el.level = k.level;
    el.numbered = k.numbered;
    apply_formatting(el, attrs, k.kind);
    // Comes after the style attribute, so "white-space:normal" on such an element does not turn
    // space keeping off.
    if (k.kind == ElKind::Pre) el.keep_spaces = true;

    if (k.kind == ElKind::Table) {
        tables.push_back(TableB{{}, std::nullopt, declares_border(attrs, true)});
    } else if (k.kind == ElKind::Row) {
        // Finishes a row left over from cells that had no row element. The new row is not created
        // here but when its first cell closes, so a row element without cells adds nothing.
        if (auto& row = tables.back().row) {
            tables.back().rows.push_back(std::move(*row));
            row.reset();
        }
    } else if (k.kind == ElKind::Cell) {
        TableB& tb = tables.back();
        if (declares_border(attrs, false)) tb.border = true;
        bool row_open = false;
        // Only this table's part of the stack is searched, so an outer table's row does not count
        // as open.
        for (std::size_t i = open.size(); i-- > 0;) {
            if (open[i].kind == ElKind::Table) break;
            if (open[i].kind == ElKind::Row) row_open = true;
        }
        if (!row_open) {
            if (tb.row) tb.rows.push_back(std::move(*tb.row));
            tb.row = std::vector<model::Cell>();
        }
        // The cell waits on `cells` while its blocks gather in the container pushed beside it.
        // close() takes one from each, so the two must be pushed together.
        model::Cell cell;
        cell.col_span = span_of(attrs, "colspan", 63);
        cell.row_span = span_of(attrs, "rowspan", 1000);
        cell.header = t == "th";
        if (auto bg = attr(attrs, "bgcolor"))
            if (auto rgb = model::parse_color(*bg)) cell.shading = *rgb;
        // Without a bgcolor, the shading comes from the cell's own style or from a background
        // inherited from its row or further out.
        if (!cell.shading) cell.shading = el.fmt.background;
        cells.push_back(std::move(cell));
        containers.emplace_back();
        // The background is now the cell's shading. Left in the format, it would be inherited by
        // the text in the cell and drawn again as highlighting.
        el.fmt.background.reset();
    }
    open.push_back(std::move(el));
}

// Returns the paragraph being built, or starts one whose properties come from the open elements,
// innermost first. The walk ends at the nearest cell or table, so a list or heading around a table
// does not shape the paragraphs in its cells. The innermost heading, quote or preformatted element
// decides the kind.
Para& Builder::start_para() {
    if (para) return *para;
    std::optional<ParaKind> kind;
    std::uint8_t level = 0;
    std::optional<bool> list_numbered;
    int lists = 0;
    El* item = nullptr;
    std::optional<Align> align;
    for (std::size_t i = open.size(); i-- > 0;) {
        El& e = open[i];
        if (e.kind == ElKind::Table) break;
        if (!kind) {
            if (e.kind == ElKind::Heading) {
                kind = ParaKind::Heading;
                level = static_cast<std::uint8_t>(std::clamp<int>(e.level, 1, 6));
            } else if (e.kind == ElKind::Quote) {
                kind = ParaKind::Quote;
            } else if (e.kind == ElKind::Pre) {
                kind = ParaKind::Code;
            }
        }
        if (e.kind == ElKind::List) {
            if (!list_numbered) list_numbered = e.numbered;
            ++lists;
        }
        if (e.kind == ElKind::Item && !item) item = &e;
        if (!align && e.kind != ElKind::Inline && e.align) align = e.align;
        if (e.kind == ElKind::Cell) {
            // A cell without an alignment of its own takes that of its row, row group or table,
            // and the search goes no further out than the table.
            if (!align)
                for (std::size_t j = i + 1; j-- > 0;) {
                    if (open[j].align) {
                        align = open[j].align;
                        break;
                    }
                    if (open[j].kind == ElKind::Table) break;
                }
            break;
        }
    }
    Para p;
    p.kind = kind.value_or(ParaKind::Normal);
    p.level = level;
    p.align = align;
    // A list mark needs both a list and an item; text directly in a list gets none. Depth counts
    // from zero and is capped at 8, so an item in the second nested list has level 1 when it
    // starts at the top list.
    if (list_numbered && item) {
        p.list = model::ListMark{*list_numbered, static_cast<std::uint8_t>(std::min(lists - 1, 8))};
        // The first paragraph of an item carries the marker. Later ones are flagged so that
        // flush() joins them to it: two "p" elements in one item become one list entry with a
        // break between.
        continue_item = item->started;
        item->started = true;
    } else {
        continue_item = false;
    }
    for (std::size_t i = open.size(); i-- > 0;) {
        if (open[i].page_break_before) {
            p.page_break_before = true;
            break;
        }
        if (open[i].kind == ElKind::Cell) break;
    }
    para = std::move(p);
    return *para;
}

// Finishes the current paragraph and adds it to the innermost container. Without one it returns
// before touching the keep flags, which then wait for the next paragraph.
void Builder::flush() {
    if (!para) return;
    Para p = std::move(*para);
    para.reset();
    // The flags are taken and reset together, before the early returns below, so that they apply
    // to this paragraph alone even if it is dropped.
    const Keep lead = std::exchange(keep_leading, Keep::unset);
    const bool trail = std::exchange(keep_trailing, false);
    const bool cont = std::exchange(continue_item, false);
    if (p.kind != ParaKind::Code) {
        // Where spaces are kept at an end, only line breaks are trimmed there. A paragraph that
        // proves blank is then trimmed in full, so kept spaces alone do not make a line.
        p.trim_with(lead == Keep::on ? U"\r\n" : U" \t\r\n", trail ? U"\r\n" : U" \t\r\n");
        if (base::is_blank(p.text())) p.trim_with(U" \t\r\n", U" \t\r\n");
    }
    // A single no-break space is a common way to ask for a blank line, so it becomes an empty
    // paragraph. This must precede the test below, which drops empty ones.
    if (p.inlines.size() == 1 && p.text() == "\xC2\xA0") {
        p.inlines.clear();
        blocks().emplace_back(std::move(p));
        return;
    }
    const bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& in) {
        const auto* t = std::get_if<model::Text>(&in);
        return t && t->text.empty();
    });
    // Empty code paragraphs are blank lines of the listing, and empty list paragraphs still show
    // their marker, so both are kept.
    if (empty && p.kind != ParaKind::Code && !p.list) return;
    std::size_t text = 0;
    for (const auto& in : p.inlines)
        if (const auto* t = std::get_if<model::Text>(&in)) text += t->text.size();
    // The budget is charged with the text's bytes; when it refuses, the paragraph is dropped.
    if (!budget.paragraph(text)) return;
    auto& list = blocks();
    // Joins only when the last block is a list paragraph of the same level. After a table or a
    // deeper nested list, the text becomes a paragraph of its own.
    if (cont && !list.empty())
        if (Para* last = list.back().para(); last && last->list && p.list && last->list->level == p.list->level) {
            last->join_after_break(std::move(p));
            return;
        }
    list.emplace_back(std::move(p));
}

// Takes an element already removed from `open`. An inline element ends no paragraph; a block
// flushes first, while its cell's container is still on top, so that its last text lands inside
// it.
void Builder::close(El el) {
    if (el.kind == ElKind::Inline) return;
    flush();
    if (el.kind == ElKind::Cell) {
        std::vector<model::FBlock> content;
        // The bottom container is never popped, as it holds the document's own blocks.
        if (containers.size() > 1) {
            content = std::move(containers.back());
            containers.pop_back();
        }
        model::Cell cell;
        if (!cells.empty()) {
            cell = std::move(cells.back());
            cells.pop_back();
        }
        cell.blocks = std::move(content);
        if (!tables.empty()) {
            auto& row = tables.back().row;
            if (!row) row = std::vector<model::Cell>();
            row->push_back(std::move(cell));
        }
    } else if (el.kind == ElKind::Row) {
        if (!tables.empty())
            if (auto& row = tables.back().row) {
                tables.back().rows.push_back(std::move(*row));
                row.reset();
            }
    } else if (el.kind == ElKind::Table) {
        if (tables.empty()) return;
        TableB tb = std::move(tables.back());
        // Popped before the result is stored, so that `tables` again ends with the enclosing
        // table. The finished table goes to blocks(), which is the enclosing cell's list when
        // tables are nested.
        tables.pop_back();
        if (tb.row) tb.rows.push_back(std::move(*tb.row));
        auto rows = table_rows_kept(std::move(tb.rows));
        if (rows.empty()) return;
        model::FTable table;
        table.rows = std::move(rows);
        table.borderless = !tb.border;
        // Run after the rows have been filtered and cut, so it works on the final grid.
        table.insert_covered();
        blocks().emplace_back(std::move(table));
    }
}

// Closes from the innermost outwards until `index` elements remain, which puts a cell into its row
// before the row goes into its table. An index equal to the current size does nothing.
void Builder::pop_to(std::size_t index) {
    while (open.size() > index) {
        El el = std::move(open.back());
        open.pop_back();
        close(std::move(el));
    }
}

}  // namespace quirewell::formats::html
