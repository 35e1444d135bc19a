/*
 * Turns a document into the 2003 single-file XML form by first having the DOCX writer build
 * ordinary package parts and then translating those parts into one element tree. Conv loads the
 * notes, comments, styles, numbering and settings up front, and its node and kids methods call
 * each other down the body, renaming, dropping or rewriting elements. Content that a package keeps
 * in separate parts is pulled in where it is referenced: notes, comments, headers and footers as
 * elements, pictures as base64 text. The walk shares state in Conv: the annotation and shape
 * counters, the pictures waiting to be written, the inlining count and the flag that stops notes
 * inside notes. Styles, lists and settings are converted after the body, and the pieces are then
 * assembled in a fixed order under one root.
 */
#include "docx/forms/wordml2003_write.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include <fmt/core.h>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/write.hpp"
#include "xml/base64.hpp"

namespace quirewell::docx::wordml2003_write {

namespace {

// Budget for stories copied into the output, shared by footnotes, endnotes, comments, headers and
// footers. Each reference copies the whole story again, so without a limit many references to one
// long note would multiply the output. Once the count reaches 50,000, further references are
// dropped.
constexpr uint64_t kMaxInlined = 50'000;
// Limit on distinct embedded pictures. One already embedded can still be referred to after the
// limit is reached; a new one is left out.
constexpr std::size_t kMaxBins = 4096;
// Upper bound in points for a picture's width or height; larger extents are cut to it.
constexpr double kMaxPoints = 31'680;

// Pairs of local names, the Office Open XML spelling first and the 2003 spelling second. A name
// that is the same in both forms needs no entry, since rename passes it through.
constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
    {"bCs", "b-cs"},
    {"iCs", "i-cs"},
    {"szCs", "sz-cs"},
    {"hAnsi", "h-ansi"},
    {"hRule", "h-rule"},
    {"hMerge", "hmerge"},
    {"vMerge", "vmerge"},
    {"eastAsia", "fareast"},
    {"lineRule", "line-rule"},
    {"firstLine", "first-line"},
    {"linePitch", "line-pitch"},
    {"leftChars", "left-chars"},
    {"rightChars", "right-chars"},
    {"hangingChars", "hanging-chars"},
    {"firstLineChars", "first-line-chars"},
};

// Elements whose w:val is a switch, so that attrs may respell it as "on" or "off". A numeric
// property must not be added here: its value 1 would turn into "on". The names are in the Office
// Open XML spelling, because the lookup uses the source element's name.
constexpr std::string_view kOnOff[] = {
    "b",
    "i",
    "cs",
    "bCs",
    "iCs",
    "rtl",
    "caps",
    "bidi",
    "isLgl",
    "strike",
    "shadow",
    "emboss",
    "vanish",
    "noWrap",
    "hidden",
    "locked",
    "dstrike",
    "outline",
    "imprint",
    "noProof",
    "qFormat",
    "kinsoku",
    "titlePg",
    "keepNext",
    "wordWrap",
    "smallCaps",
    "webHidden",
    "keepLines",
    "tblHeader",
    "cantSplit",
    "tcFitText",
    "snapToGrid",
    "specVanish",
    "semiHidden",
    "autoSpaceDE",
    "autoSpaceDN",
    "widowControl",
    "topLinePunct",
    "overflowPunct",
    "mirrorIndents",
    "adjustRightInd",
    "pageBreakBefore",
    "contextualSpacing",
    "suppressLineNumbers",
    "suppressAutoHyphens",
};

// Number format names with the codes that w:nfc takes. The codes stay strings because they are
// copied straight into an attribute.
constexpr std::pair<std::string_view, std::string_view> kNfc[] = {
    {"decimal", "0"},
    {"upperRoman", "1"},
    {"lowerRoman", "2"},
    {"upperLetter", "3"},
    {"lowerLetter", "4"},
    {"ordinal", "5"},
    {"cardinalText", "6"},
    {"ordinalText", "7"},
    {"chicago", "9"},
    {"decimalFullWidth", "14"},
    {"decimalHalfWidth", "15"},
    {"decimalEnclosedCircle", "18"},
    {"decimalZero", "22"},
    {"bullet", "23"},
    {"ganada", "24"},
    {"chosung", "25"},
    {"decimalEnclosedFullstop", "26"},
    {"decimalEnclosedParen", "27"},
    {"none", "255"},
};

// Local names of the w prefix that the generic rule carries over.
constexpr std::string_view kKept[] = {
    "b",
    "i",
    "p",
    "r",
    "t",
    "u",
    "w",
    "br",
    "cr",
    "tr",
    "tc",
    "jc",
    "sz",
    "cs",
    "em",
    "pPr",
    "rPr",
    "tab",
    "sym",
    "tbl",
    "hdr",
    "ftr",
    "shd",
    "ind",
    "top",
    "bar",
    "bCs",
    "iCs",
    "bdr",
    "rtl",
    "tcW",
    "col",
    "lvl",
    "trPr",
    "tcPr",
    "pBdr",
    "tabs",
    "bidi",
    "left",
    "caps",
    "kern",
    "szCs",
    "lang",
    "tblW",
    "pgSz",
    "cols",
    "type",
    "name",
    "next",
    "link",
    "suff",
    "ilvl",
    "pgNum",
    "tblPr",
    "divId",
    "right",
    "tl2br",
    "tr2bl",
    "color",
    "tcMar",
    "pgMar",
    "style",
    "start",
    "isLgl",
    "lvlJc",
    "sectPr",
    "pStyle",
    "bottom",
    "rStyle",
    "rFonts",
    "strike",
    "shadow",
    "emboss",
    "vanish",
    "effect",
    "tblpPr",
    "tblInd",
    "wAfter",
    "hidden",
    "hMerge",
    "vMerge",
    "noWrap",
    "vAlign",
    "locked",
    "legacy",
    "delText",
    "fldChar",
    "tblGrid",
    "gridCol",
    "framePr",
    "kinsoku",
    "spacing",
    "between",
    "insideH",
    "insideV",
    "dstrike",
    "outline",
    "imprint",
    "noProof",
    "fitText",
    "wBefore",
    "titlePg",
    "docGrid",
    "aliases",
    "basedOn",
    "qFormat",
    "lvlText",
    "binData",
    "keepNext",
    "wordWrap",
    "position",
    "tblStyle",
    "trHeight",
    "gridSpan",
    "paperSrc",
    "formProt",
    "instrText",
    "fldSimple",
    "separator",
    "keepLines",
    "smallCaps",
    "webHidden",
    "highlight",
    "vertAlign",
    "tblLayout",
    "cantSplit",
    "tblHeader",
    "gridAfter",
    "tcBorders",
    "tcFitText",
    "pgBorders",
    "lnNumType",
    "pgNumType",
    "noEndnote",
    "rtlGutter",
    "softHyphen",
    "endnoteRef",
    "snapToGrid",
    "outlineLvl",
    "specVanish",
    "tblOverlap",
    "bidiVisual",
    "tblBorders",
    "tblCellMar",
    "gridBefore",
    "semiHidden",
    "tblStylePr",
    "lvlRestart",
    "footnoteRef",
    "autoSpaceDE",
    "autoSpaceDN",
    "lvlOverride",
    "widowControl",
    "topLinePunct",
    "autoRedefine",
    "noBreakHyphen",
    "annotationRef",
    "overflowPunct",
    "mirrorIndents",
    "textAlignment",
    "textDirection",
    "startOverride",
    "adjustRightInd",
    "tblCellSpacing",
    "pageBreakBefore",
    "eastAsianLayout",
    "textboxTightWrap",
    "contextualSpacing",
    "suppressLineNumbers",
    "suppressAutoHyphens",
    "tblStyleRowBandSize",
    "tblStyleColBandSize",
    "continuationSeparator",
};

// Lower-case extensions of the pictures that can be embedded; bin_for lowers a target's extension
// before it looks here.
constexpr std::string_view kPictureExtensions[] = {"png", "jpg", "gif", "bmp", "emf", "wmf", "tif", "jpeg", "tiff"};

// Exact, case-sensitive linear search, so the tables above need no particular order.
template <class Range>
bool contains(const Range& r, std::string_view s) {
    return std::find(std::begin(r), std::end(r), s) != std::end(r);
}

// Brings the switch spellings down to "on" and "off" and hands back anything else unchanged. In
// that last case the result still points into the caller's string, so it must be copied before
// that string is altered.
std::string_view on_off(std::string_view v) {
    if (v == "1" || v == "on" || v == "true") return "on";
    if (v == "0" || v == "off" || v == "false") return "off";
    return v;
}

// Returns the current number and then advances. The counter stops at INT64_MAX instead of
// overflowing, which would be undefined for a signed type; from there on the same number is
// repeated.
int64_t bump(int64_t& counter) {
    int64_t v = counter;
    if (counter < INT64_MAX) ++counter;
    return v;
}

// Reads a drawing extent in EMU and returns points, at 12,700 EMU to the point: "914400" gives 72.
// A missing element or attribute, or text that is not a number, gives 0, and a negative extent is
// raised to 0.
double extent(const El* ext, std::string_view attr) {
    if (!ext) return 0;
    auto v = ext->attr(attr);
    if (!v) return 0;
    std::string_view s = base::trim_white_space(*v);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars stops at the first character it cannot use, so "914400x" would pass as 914400
    // without the end check. It also accepts "inf" and "nan", and a NaN would go through the clamp
    // unchanged.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return 0;
    return std::clamp(d / 12'700.0, 0.0, kMaxPoints);
}

// Follows a chain of child names and gives null as soon as one step is missing, so callers test
// just the final result.
const El* first_path(const El* from, std::initializer_list<std::string_view> path) {
    for (auto step : path) {
        if (!from) return nullptr;
        from = from->child(step);
    }
    return from;
}

// Wraps one element as a node list. Conversion returns lists because a source element may become
// nothing, one element or, when a wrapper is removed, several.
std::vector<Node> one(El e) {
    std::vector<Node> v;
    v.emplace_back(std::move(e));
    return v;
}

}  // namespace

// Respells names with the w prefix through kRenames, so "w:eastAsia" becomes "w:fareast". Names
// with another prefix come back as they are.
std::string rename(std::string_view name) {
    if (name.size() < 2 || !name.starts_with("w:")) return std::string(name);
    std::string_view local = name.substr(2);
    for (const auto& [from, to] : kRenames)
        if (from == local) return "w:" + std::string(to);
    return std::string(name);
}

// Filters and respells the attributes of one source element. What is kept depends on the element:
// attributes with no prefix or a drawing prefix survive just on VML elements, w attributes survive
// on all, and of the xml ones just xml:space. Other prefixes are dropped, r among them, because
// relationship ids mean nothing in a single file.
Attrs attrs(const El& el) {
    const std::string& n = el.name;
    bool vml = n.starts_with("v:") || n.starts_with("o:") || (n.size() >= 4 && n.starts_with("w10:"));
    std::string_view w_local = n.starts_with("w:") ? std::string_view(n).substr(2) : std::string_view();
    bool has_w_local = n.starts_with("w:");
    Attrs out;
    for (const auto& [name, value] : el.attrs) {
        std::size_t colon = name.find(':');
        std::string new_name;
        if (colon == std::string::npos) {
            if (!vml) continue;
            new_name = name;
        } else {
            std::string_view prefix = std::string_view(name).substr(0, colon);
            std::string_view local = std::string_view(name).substr(colon + 1);
            if (prefix == "w") {
                std::string lower = ascii_lower(local);
                // Revision-save ids and theme references go. The output carries no theme, so an
                // attribute such as w:asciiTheme or w:themeColor would have nothing to resolve
                // against.
                if (lower.starts_with("rsid") || lower.find("theme") != std::string::npos) continue;
                new_name = rename(name);
            } else if (prefix == "v" || prefix == "o" || prefix == "w10") {
                if (!vml) continue;
                new_name = name;
            } else if (prefix == "xml") {
                if (local != "space") continue;
                new_name = name;
            } else {
                continue;
            }
        }
        std::string v = value;
        // Respells a value just where it is known to be a switch: w:val on an element of kOnOff,
        // and two attributes of w:style. So w:b with "1" becomes "on", while w:sz with "1" keeps
        // its number.
        bool normalise = (new_name == "w:val" && has_w_local && contains(kOnOff, w_local)) ||
                         (n == "w:style" && (new_name == "w:default" || new_name == "w:customStyle"));
        // The explicit string is needed because on_off may return a view into v itself, the very
        // string being assigned.
        if (normalise) v = std::string(on_off(v));
        out.emplace_back(std::move(new_name), std::move(v));
    }
    return out;
}

// Replaces w:numFmt by w:nfc with a numeric code: "lowerRoman" gives 2. A missing value counts as
// decimal, and a format that is not in the table also falls back to 0, the decimal code.
El nfc(const El& num_fmt) {
    std::string_view value = num_fmt.attr("w:val").value_or("decimal");
    std::string_view code = "0";
    for (const auto& [k, c] : kNfc)
        if (k == value) code = c;
    return El("w:nfc", {{"w:val", std::string(code)}});
}

// Rewrites the children of a w:numPr as a w:listPr. The first w:ilvl and the first w:numId win,
// and the level is written before the list number whatever their order in the source. The number
// becomes w:ilfo, which has to match the w:ilfo that write_package gives the w:list made from the
// same w:num.
El list_pr(const std::vector<Node>& children) {
    El out("w:listPr");
    const El* ilvl = nullptr;
    const El* num_id = nullptr;
    for (const Node& n : children) {
        const El* e = n.el();
        if (!e) continue;
        if (!ilvl && e->name == "w:ilvl") ilvl = e;
        if (!num_id && e->name == "w:numId") num_id = e;
    }
    if (ilvl)
        if (auto v = ilvl->attr("w:val")) out.nodes.emplace_back(El("w:ilvl", {{"w:val", std::string(*v)}}));
    if (num_id)
        if (auto v = num_id->attr("w:val")) out.nodes.emplace_back(El("w:ilfo", {{"w:val", std::string(*v)}}));
    return out;
}

// Takes one attribute on purpose: the caller passes w:val, so any other attributes of the source
// w:tblLook are left behind.
El attr_el(const Attr& attr) { return El("w:tblLook", {attr}); }

// A note property's value as the 2003 form spells it: "lowerRoman" is "lower-roman",
// "eachPage" "each-page", "beneathText" "beneath-text".
std::string hyphenated(std::string_view v) {
    // A hyphen goes in front of a capital unless the output is still empty, so a leading capital
    // is lowered without one: "Decimal" would give "decimal".
    std::string out;
    for (char c : v) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '-';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// Footnote or endnote properties (of a section or of the document) in the 2003 form: the
// position, number format, start and restart, the rest (the separators' references) left out.
El note_props_2003(const El& pr) {
    // The output follows the order of the name list, not that of the source. w:numStart holds a
    // number and is copied as it is; the other three are keywords and are respelled. With none of
    // the four present the element comes back empty, which write_package tests for.
    El out(pr.name);
    for (const char* name : {"w:pos", "w:numFmt", "w:numStart", "w:numRestart"})
        if (const El* c = pr.child(name))
            if (auto v = c->attr("w:val"))
                out.nodes.emplace_back(
                    El(name, {{"w:val", std::string(name) == "w:numStart" ? std::string(*v) : hyphenated(*v)}}));
    return out;
}

// Formats with two decimals and strips what is not needed: 72 gives "72", 100.5 gives "100.5", 0
// gives "0". The zeros of a whole number such as 100 are not eaten, because the formatted text
// always has a point that stops the first loop.
std::string trim_num(double value) {
    std::string s = fmt::format("{:.2f}", value);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Loads what the walk will look up, so that a reference can be replaced by its content on the
// spot. The object keeps a pointer to the package, which must therefore outlive it. A part that is
// absent or cannot be parsed leaves its map or optional empty, and the conversion goes on without
// it.
Conv::Conv(const Package& package, Rels main_rels) : pkg(&package), rels(std::move(main_rels)) {
    Conv& c = *this;
    auto first_of = [&](std::string_view type) -> const Rel* {
        for (const Rel& r : c.rels.list)
            if (rel_is(r.kind, type)) return &r;
        return nullptr;
    };
    // Notes and comments are stored alike, so one table of part type, element name and destination
    // lets a single loop read all three.
    struct StoryPart {
        std::string_view type;
        const char* element;
        std::unordered_map<std::string, El>* map;
        Rels* rels;
    } stories[] = {
        {names::rel_footnotes, "w:footnote", &c.footnotes, &c.footnote_rels},
        {names::rel_endnotes, "w:endnote", &c.endnotes, &c.endnote_rels},
        {names::rel_comments, "w:comment", &c.comments, &c.comment_rels},
    };
    // Each story part brings its own relationships as well. Relationship ids are local to a part,
    // so an id inside a footnote may name a different target than the same id in the main
    // document.
    for (auto& s : stories) {
        const Rel* rel = first_of(s.type);
        if (!rel) continue;
        if (auto root = package.xml(rel->target); root && *root) {
            for (const Node& n : (*root)->nodes) {
                const El* e = n.el();
                // An entry with a w:type is passed over; the separator lines between text and
                // notes are marked that way and are not notes of the text.
                if (!e || e->name != s.element || e->attr("w:type")) continue;
                auto id = e->attr("w:id");
                if (!id) continue;
                // If two entries share an id, the later one wins.
                s.map->insert_or_assign(std::string(*id), *e);
            }
        }
        *s.rels = package.rels(rel->target);
    }
    if (const Rel* rel = first_of(names::rel_styles))
        if (auto root = package.xml(rel->target); root && *root) c.styles = std::move(**root);
    if (const Rel* rel = first_of(names::rel_numbering))
        if (auto root = package.xml(rel->target); root && *root) c.numbering = std::move(**root);
    if (const Rel* rel = first_of(names::rel_settings))
        if (auto root = package.xml(rel->target); root && *root) c.settings = std::move(**root);
}

// Converts the children of an element in order: text is copied, and each element goes through node
// and may yield any number of nodes. The level is raised here, so callers pass their own depth.
// ctx names the parent the children are to be treated as having, which is not el itself when a
// wrapper is being removed.
std::vector<Node> Conv::kids(const El& el, const Rels& rels_, std::string_view ctx, int depth) {
    std::vector<Node> out;
    for (const Node& n : el.nodes) {
        if (const auto* t = n.text()) {
            out.emplace_back(*t);
            continue;
        }
        for (auto& c : node(*n.el(), rels_, ctx, depth + 1)) out.push_back(std::move(c));
    }
    return out;
}

// Gives a source id its number in the output. Bookmarks, comments and revisions may each use the
// id 0 in the source, so the kind is part of the key, while all kinds draw on one counter and
// never collide before it saturates. Asking again with the same kind and id returns the same
// number, which ties a range's start to its end.
int64_t Conv::ann_id(char kind, std::string_view id) {
    auto key = std::make_pair(kind, std::string(id));
    if (auto it = ann_ids.find(key); it != ann_ids.end()) return it->second;
    int64_t n = bump(next_ann);
    ann_ids.emplace(std::move(key), n);
    return n;
}

// Builds the wrapper shared by revisions, bookmarks and comments. An absent content writes no
// aml:content at all, as the range markers need, whereas an empty list still writes an empty
// aml:content.
El Conv::annotation(std::string_view kind, int64_t number, Attrs extras, std::optional<std::vector<Node>> content) {
    El a("aml:annotation", {{"aml:id", std::to_string(number)}});
    for (auto& x : extras) a.attrs.push_back(std::move(x));
    a.attrs.emplace_back("w:type", std::string(kind));
    if (content) a.nodes.emplace_back(El("aml:content", {}, std::move(*content)));
    return a;
}

// Puts the full comment where its reference stood. The reference is dropped when it has no id,
// points at no known comment, is over the budget or lies inside another inlined story; the last
// test also keeps a comment that refers to itself from recursing.
std::vector<Node> Conv::comment(const El& reference, int depth) {
    auto id = reference.attr("w:id");
    if (!id || nested || inlined > kMaxInlined - 1 || comments.empty()) return {};
    auto it = comments.find(std::string(*id));
    if (it == comments.end()) return {};
    El copy = it->second;
    ++inlined;
    Rels own = comment_rels;
    // The same kind letter as for the comment's range markers, so the markers and the comment body
    // carry one number.
    int64_t number = ann_id('c', *id);
    nested = true;
    auto content = kids(copy, own, "w:comment", depth);
    // Plain false is enough here, since the test at the top returns whenever the flag was already
    // set.
    nested = false;
    Attrs extras;
    if (auto v = copy.attr("w:author")) extras.emplace_back("aml:author", std::string(*v));
    if (auto v = copy.attr("w:date")) extras.emplace_back("aml:createdate", std::string(*v));
    if (auto v = copy.attr("w:initials")) extras.emplace_back("w:initials", std::string(*v));
    return one(annotation(names::ann_comment, number, std::move(extras), std::move(content)));
}

// Rebuilds section properties with the headers and footers inside them in place of references. A
// reference that cannot be resolved to a part of the package is skipped, and the remaining
// properties are still converted.
El Conv::section(const El& sect, const Rels& rels_, int depth) {
    std::vector<Node> stories;
    std::vector<Node> rest;
    for (const Node& n : sect.nodes) {
        const El* child = n.el();
        if (!child) continue;
        bool header = child->name == "w:headerReference";
        if (!header && child->name != "w:footerReference") {
            for (auto& c : node(*child, rels_, "w:sectPr", depth + 1)) rest.push_back(std::move(c));
            continue;
        }
        if (inlined > kMaxInlined - 1) continue;
        auto id = child->attr("r:id");
        if (!id || rels_.list.empty()) continue;
        const Rel* rel = rels_.by_id(*id);
        if (!rel || rel->external || !pkg->get(rel->target)) continue;
        auto root = pkg->xml(rel->target);
        if (!root || !*root) continue;
        ++inlined;
        // The header's or footer's own relationships, not those of the referring part; otherwise a
        // letterhead's picture would be looked up under the wrong ids.
        Rels own = pkg->rels(rel->target);
        auto t = child->attr("w:type");
        // The default kind is called "odd" in this form, so a missing type, "default" and any
        // unknown value all end up there.
        std::string type = t == "first" ? "first" : t == "even" ? "even" : "odd";
        // Saved and restored rather than cleared, because section properties can also be reached
        // while a story is already being inlined, and clearing the flag would let notes be inlined
        // inside that story.
        bool saved = nested;
        nested = true;
        auto content = kids(**root, own, header ? "w:hdr" : "w:ftr", depth + 1);
        nested = saved;
        El story(header ? "w:hdr" : "w:ftr", {{"w:type", type}});
        story.nodes = std::move(content);
        stories.emplace_back(std::move(story));
    }
    // Headers and footers come first and the other properties after them, even if the source mixes
    // them.
    El out("w:sectPr");
    out.nodes = std::move(stories);
    for (auto& r : rest) out.nodes.push_back(std::move(r));
    return out;
}

// Returns the name under which a picture is embedded, encoding it at first use. The new w:binData
// is just queued in bins; the caller must write the queue out into the w:pict it is building. No
// name is returned for a target without a known extension, a part that is not in the package or a
// new picture past the limit.
std::optional<std::string> Conv::bin_for(std::string_view target) {
    // A picture used again gets its earlier name and queues nothing, so its bytes are written once
    // however often it appears.
    if (auto it = bin_names.find(std::string(target)); it != bin_names.end()) return it->second;
    std::size_t dot = target.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == target.size()) return std::nullopt;
    std::string ext = ascii_lower(target.substr(dot + 1));
    if (!contains(kPictureExtensions, ext) || bin_names.size() >= kMaxBins) return std::nullopt;
    const std::string* bytes = pkg->get(target);
    if (!bytes) return std::nullopt;
    std::string name = fmt::format("wordml://0300{:04}.{}", bin_names.size() + 1, ext);
    El bin("w:binData", {{"w:name", name}, {"xml:space", "preserve"}});
    push_text(bin, xml::base64::encode(*bytes));
    bins.push_back(std::move(bin));
    bin_names.emplace(std::string(target), name);
    return name;
}

// Turns a DrawingML picture into a VML shape that shows the same image. A drawing without an
// embedded image, such as a chart or a linked picture, yields nothing.
std::vector<Node> Conv::picture(const El& drawing, const Rels& rels_) {
    const El* blip = drawing.find("a:blip");
    if (!blip) return {};
    auto embed = blip->attr("r:embed");
    if (!embed) return {};
    const Rel* rel = rels_.by_id(*embed);
    if (!rel || rel->external) return {};
    auto name = bin_for(rel->target);
    if (!name) return {};
    const El* ext = drawing.find("wp:extent");
    // An extent of 1828800 by 914400 gives "width:144pt;height:72pt". With no wp:extent both sizes
    // are 0.
    std::string style = "width:" + trim_num(extent(ext, "cx")) + "pt;height:" + trim_num(extent(ext, "cy")) + "pt";
    std::string descr;
    if (const El* doc_pr = drawing.find("wp:docPr"))
        if (auto d = doc_pr->attr("descr")) descr = std::string(*d);
    std::string id = "_x0000_i" + std::to_string(bump(next_shape));
    El pict("w:pict");
    // Holds the image data if bin_for has just encoded it, and nothing if the picture was embedded
    // before. The queue is cleared after the move so that the next picture does not write the same
    // entries again.
    for (auto& b : bins) pict.nodes.emplace_back(std::move(b));
    bins.clear();
    El shape("v:shape", {{"id", id},
                         {"style", style},
                         {"coordsize", "21600,21600"},
                         {"o:spt", "75"},
                         {"path", "m0,0l0,21600,21600,21600,21600,0xe"},
                         {"filled", "f"},
                         {"stroked", "f"}});
    if (!descr.empty()) shape.attrs.emplace_back("alt", descr);
    shape.nodes.emplace_back(El("v:imagedata", {{"src", *name}, {"o:title", descr}}));
    pict.nodes.emplace_back(std::move(shape));
    return one(std::move(pict));
}

// Converts one source element. An empty result drops the element with everything below it. The
// special cases come first, since many of those names are not in kKept and would be dropped by the
// general rule at the end. rels_ must belong to the part el came from, and ctx is the source name
// of its parent.
std::vector<Node> Conv::node(const El& el, const Rels& rels_, std::string_view ctx, int depth) {
    if (depth > limits::kMaxTreeDepth) return {};
    const std::string& name = el.name;
    // A content control is replaced by its content. ctx is passed on unchanged, so a paragraph
    // inside is handled as if it stood directly in the outer element.
    if (name == "w:sdt") {
        const El* content = el.child("w:sdtContent");
        return content ? kids(*content, rels_, ctx, depth) : std::vector<Node>();
    }
    // The fallback branch holds the older markup, usually VML, which this form can carry; the
    // other branches are ignored, and without a fallback nothing is written.
    if (name == "mc:AlternateContent") {
        const El* fallback = el.child("mc:Fallback");
        return fallback ? kids(*fallback, rels_, ctx, depth) : std::vector<Node>();
    }
    // A move has no counterpart here, so its new place is written as an insertion and its old
    // place as a deletion.
    bool insertion = name == "w:ins" || name == "w:moveTo";
    if (insertion || name == "w:del" || name == "w:moveFrom") {
        // Inside run or row properties these elements are markers on the paragraph mark or the row
        // and wrap no content, so they are left out.
        if (ctx == "w:rPr" || ctx == "w:trPr") return {};
        int64_t number = ann_id('r', el.attr("w:id").value_or(""));
        Attrs extras;
        if (auto v = el.attr("w:author")) extras.emplace_back("aml:author", std::string(*v));
        if (auto v = el.attr("w:date")) extras.emplace_back("aml:createdate", std::string(*v));
        auto content = kids(el, rels_, ctx, depth);
        return one(annotation(insertion ? names::ann_insertion : names::ann_deletion, number, std::move(extras),
                              std::move(content)));
    }
    if (name == "w:pict") {
        // The children have to be converted first: a v:imagedata among them queues its data in
        // bins, and that data is then written ahead of the shapes that refer to it.
        auto content = kids(el, rels_, "w:pict", depth);
        El pict("w:pict");
        for (auto& b : bins) pict.nodes.emplace_back(std::move(b));
        bins.clear();
        for (auto& c : content) pict.nodes.push_back(std::move(c));
        return one(std::move(pict));
    }
    if (name == "w:drawing") return picture(el, rels_);
    // Just an external relationship gives a w:dest; a link within the document is carried by its
    // anchor. The link's text is kept even when no target can be found.
    if (name == "w:hyperlink") {
        El h("w:hlink");
        if (auto id = el.attr("r:id"))
            if (const Rel* rel = rels_.by_id(*id); rel && rel->external) h.attrs.emplace_back("w:dest", rel->target);
        if (auto v = el.attr("w:anchor")) h.attrs.emplace_back("w:bookmark", std::string(*v));
        if (auto v = el.attr("w:tooltip")) h.attrs.emplace_back("w:screenTip", std::string(*v));
        if (auto v = el.attr("w:tgtFrame")) h.attrs.emplace_back("w:target", std::string(*v));
        h.nodes = kids(el, rels_, "w:hlink", depth);
        return one(std::move(h));
    }
    if (name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
        name == "w:commentRangeEnd") {
        // Without an id the two ends of a range could not be given a common number, so such a
        // marker is dropped.
        auto id = el.attr("w:id");
        if (!id) return {};
        if (name == "w:bookmarkStart")
            return one(annotation(names::ann_bookmark_start, ann_id('b', *id),
                                  {{"w:name", std::string(el.attr("w:name").value_or(""))}}, std::nullopt));
        if (name == "w:bookmarkEnd")
            return one(annotation(names::ann_bookmark_end, ann_id('b', *id), {}, std::nullopt));
        if (name == "w:commentRangeStart")
            return one(annotation(names::ann_comment_start, ann_id('c', *id), {}, std::nullopt));
        return one(annotation(names::ann_comment_end, ann_id('c', *id), {}, std::nullopt));
    }
    // The note itself takes the place of its reference. Two references to one note give two full
    // copies, each counted against the budget. References inside an inlined story are dropped,
    // which also ends a note that refers to itself.
    if (name == "w:footnoteReference" || name == "w:endnoteReference") {
        bool foot = name == "w:footnoteReference";
        auto id = el.attr("w:id");
        auto& map = foot ? footnotes : endnotes;
        if (!id || nested || inlined > kMaxInlined - 1) return {};
        auto it = map.find(std::string(*id));
        if (it == map.end()) return {};
        El copy = it->second;
        ++inlined;
        Rels own = foot ? footnote_rels : endnote_rels;
        nested = true;
        auto content = kids(copy, own, foot ? "w:footnote" : "w:endnote", depth);
        nested = false;
        El note(foot ? "w:footnote" : "w:endnote");
        note.nodes = std::move(content);
        return one(std::move(note));
    }
    if (name == "w:commentReference") return comment(el, depth);
    if (name == "w:sectPr") return one(section(el, rels_, depth));
    // The rewrites of w:numPr and w:numFmt hold just under these parents. Anywhere else the names
    // fall through to the kKept test, which does not list them, and are dropped.
    if (name == "w:numPr" && ctx == "w:pPr") return one(list_pr(el.nodes));
    if (name == "w:numFmt" && ctx == "w:lvl") return one(nfc(el));
    // A section's own note numbering is carried: left out, its notes would come back numbered
    // 1, 2, 3 where they read i, ii, iii or started again on every page.
    if ((name == "w:footnotePr" || name == "w:endnotePr") && ctx == "w:sectPr") return one(note_props_2003(el));
    if (name == "w:tblLook") {
        auto v = el.attr("w:val");
        if (!v) return {};
        return one(attr_el({"w:val", std::string(*v)}));
    }
    if (name == "w:object" || name == "w:txbxContent") return {};

    std::size_t colon = name.find(':');
    if (colon == std::string::npos) return {};
    std::string_view prefix = std::string_view(name).substr(0, colon);
    if (prefix == "w") {
        // The test uses the Office Open XML spelling, so it has to come before rename: the list
        // has "hMerge", not "hmerge".
        if (!contains(kKept, std::string_view(name).substr(colon + 1))) return {};
    } else if (prefix != "o" && prefix != "v" && prefix != "w10") {
        return {};
    }
    // Children are converted later with the source name as their context, not this new one,
    // because the context tests are written in the source spelling.
    El out(rename(name), attrs(el));
    if (name == "v:imagedata") {
        // An image may name its relationship by either attribute, with r:id preferred. If neither
        // leads to a picture that can be embedded, the v:imagedata is dropped, as it would show
        // nothing.
        auto id = el.attr("r:id");
        if (!id) id = el.attr("r:pict");
        if (!id) return {};
        const Rel* rel = rels_.by_id(*id);
        if (!rel) return {};
        auto bin = bin_for(rel->target);
        if (!bin) return {};
        // Any src of the source is replaced by the embedded name, so that the attribute does not
        // appear twice, which would make the XML malformed.
        std::erase_if(out.attrs, [](const Attr& a) { return a.first == "src"; });
        out.attrs.emplace_back("src", *bin);
    }
    out.nodes = kids(el, rels_, name, depth);
    return one(std::move(out));
}

// Merges document-wide default properties into one property container of a style, creating the
// container if needed. The style's own settings win. Properties are compared by element name
// alone: if the style has a w:spacing, the default w:spacing is not added and their attributes are
// not combined.
void fold(El& style, std::string_view container, const std::vector<El>& defaults) {
    if (defaults.empty()) return;
    El* target = nullptr;
    for (Node& n : style.nodes)
        if (El* e = n.el(); e && e->name == container) {
            target = e;
            break;
        }
    if (!target) {
        // Finds the place for a new container so that the children stay in order: w:pPr goes
        // before w:rPr, and both go before the table properties, whose names begin with "w:t".
        // With none of these present it goes at the end.
        auto at = std::find_if(style.nodes.begin(), style.nodes.end(), [&](const Node& n) {
            const El* e = n.el();
            if (!e) return false;
            if (container == "w:pPr" && e->name == "w:rPr") return true;
            return e->name.starts_with("w:t");
        });
        // Inserting can move the vector's elements, so the target is taken from the iterator that
        // insert returns and not from an earlier one.
        at = style.nodes.insert(at, Node(El(std::string(container))));
        target = at->el();
    }
    std::vector<Node> merged;
    for (const El& d : defaults) {
        bool set = false;
        for (const Node& n : target->nodes)
            if (const El* e = n.el(); e && e->name == d.name) set = true;
        if (!set) merged.emplace_back(d);
    }
    for (Node& n : target->nodes) merged.push_back(std::move(n));
    target->nodes = std::move(merged);
}

// The tests reach this step with part lists no document makes (tests/package_writers.hpp).
namespace detail {
DocxResult<std::string> write_package(const PartList& parts, const doc::CoreProps& core) {
    Package pkg;
    for (const auto& [name, data] : parts) pkg.parts.emplace(name, data);

    // The first office document relationship decides which part is the main one. If its target is
    // not in the package, the usual part name is used and later relationships are not tried.
    std::string main(names::part_main);
    for (const Rel& r : pkg.rels("").list) {
        if (!rel_is(r.kind, names::rel_office_document)) continue;
        if (pkg.get(r.target)) main = r.target;
        break;
    }
    Rels main_rels = pkg.rels(main);
    Conv conv(pkg, main_rels);

    // The body is written last but converted first, so annotation numbers and picture names start
    // with it. A missing main part or w:body leaves the body empty instead of failing.
    std::vector<Node> body;
    if (const std::string* bytes = pkg.get(main)) {
        const El root = QW_TRY(parse_ns(*bytes));
        if (const El* b = root.child("w:body")) body = conv.kids(*b, main_rels, "w:body", 1);
    }

    El props("o:DocumentProperties");
    // Rows become elements in this order, and blank values are skipped below. A revision of 0 is
    // turned into an empty string so that it is skipped too.
    const std::pair<const char*, std::string> rows[] = {
        {"o:Title", core.title},
        {"o:Subject", core.subject},
        {"o:Author", core.creator},
        {"o:Keywords", core.keywords},
        {"o:Description", core.description},
        {"o:LastAuthor", core.lastModifiedBy},
        {"o:Revision", core.revision ? std::to_string(core.revision) : std::string()},
        {"o:Created", core.created},
        {"o:LastSaved", core.modified},
        {"o:Category", core.category},
    };
    for (const auto& [el, value] : rows) {
        std::string_view v = base::trim_white_space(value);
        if (!v.empty()) props.nodes.emplace_back(El(el, {}, {std::string(v)}));
    }

    std::optional<El> fonts;
    if (conv.styles)
        if (const El* rfonts = first_path(&*conv.styles, {"w:docDefaults", "w:rPrDefault", "w:rPr", "w:rFonts"})) {
            Attrs a = attrs(*rfonts);
            // attrs removes theme fonts, so defaults that name nothing but theme fonts leave no
            // attributes, and then no w:fonts is written.
            if (!a.empty()) {
                fonts = El("w:fonts");
                fonts->nodes.emplace_back(El("w:defaultFonts", std::move(a)));
            }
        }

    // Numbering takes two passes because definitions must all come before the lists that use them.
    // A w:abstractNum becomes a w:listDef and a w:num becomes a w:list, whose w:ilst holds the id
    // of its definition and whose w:ilfo is the number paragraphs refer to.
    std::optional<El> lists;
    if (conv.numbering) {
        std::vector<Node> defs, insts;
        for (const Node& n : conv.numbering->nodes) {
            const El* abs = n.el();
            if (!abs || abs->name != "w:abstractNum") continue;
            auto id = abs->attr("w:abstractNumId");
            if (!id) continue;
            El def("w:listDef", {{"w:listDefId", std::string(*id)}});
            for (const Node& cn : abs->nodes) {
                const El* c = cn.el();
                if (!c) continue;
                if (c->name == "w:nsid") {
                    def.nodes.emplace_back(El("w:lsid", {{"w:val", std::string(c->attr("w:val").value_or(""))}}));
                } else if (c->name == "w:numStyleLink") {
                    def.nodes.emplace_back(
                        El("w:listStyleLink", {{"w:val", std::string(c->attr("w:val").value_or(""))}}));
                } else if (c->name == "w:multiLevelType") {
                    auto v = c->attr("w:val");
                    // A missing or unknown value counts as "Multilevel".
                    std::string plt = v == "hybridMultilevel" ? "HybridMultilevel"
                                      : v == "singleLevel"    ? "SingleLevel"
                                                              : "Multilevel";
                    def.nodes.emplace_back(El("w:plt", {{"w:val", plt}}));
                } else if (c->name == "w:lvl") {
                    // Levels go through the general conversion, so their number format becomes
                    // w:nfc and their paragraph and run properties are respelled like those of the
                    // body.
                    for (auto& x : conv.node(*c, main_rels, "w:abstractNum", 3)) def.nodes.push_back(std::move(x));
                }
            }
            defs.emplace_back(std::move(def));
        }
        for (const Node& n : conv.numbering->nodes) {
            const El* num = n.el();
            if (!num || num->name != "w:num") continue;
            auto num_id = num->attr("w:numId");
            const El* abs = num->child("w:abstractNumId");
            auto abs_id = abs ? abs->attr("w:val") : std::nullopt;
            // Without its own number no paragraph could refer to the list, and without a
            // definition it would have no levels, so either gap drops it.
            if (!num_id || !abs_id) continue;
            El list("w:list", {{"w:ilfo", std::string(*num_id)}});
            list.nodes.emplace_back(El("w:ilst", {{"w:val", std::string(*abs_id)}}));
            for (const Node& cn : num->nodes)
                if (const El* c = cn.el(); c && c->name == "w:lvlOverride")
                    for (auto& x : conv.node(*c, main_rels, "w:num", 3)) list.nodes.push_back(std::move(x));
            insts.emplace_back(std::move(list));
        }
        if (!defs.empty() || !insts.empty()) {
            lists = El("w:lists");
            for (auto& d : defs) lists->nodes.push_back(std::move(d));
            for (auto& i : insts) lists->nodes.push_back(std::move(i));
        }
    }

    // Written even when the package has no styles, as an empty element.
    El styles("w:styles");
    if (conv.styles) {
        // Collects copies of the default properties at a path. Fonts are left out because they
        // have already gone into w:defaultFonts.
        auto defaults_of = [&](std::initializer_list<std::string_view> path) {
            std::vector<El> out;
            if (const El* c = first_path(&*conv.styles, path))
                for (const El* e : c->els())
                    if (e->name != "w:rFonts") out.push_back(*e);
            return out;
        };
        std::vector<El> run_defaults = defaults_of({"w:docDefaults", "w:rPrDefault", "w:rPr"});
        std::vector<El> para_defaults = defaults_of({"w:docDefaults", "w:pPrDefault", "w:pPr"});
        // The styles are copied because fold changes them, while conv.styles keeps the source as
        // it was read.
        std::vector<El> sources;
        for (const El* s : conv.styles->children("w:style")) sources.push_back(*s);
        for (El& s : sources) {
            auto def = s.attr("w:default");
            // No w:docDefaults is written, so the defaults are folded into the default paragraph
            // style, from which styles based on it inherit them. The attribute is still in its
            // source spelling here, hence the three forms of "on". Folding must come before node,
            // so that the added properties are converted with the rest.
            if (s.attr("w:type") == "paragraph" && (def == "1" || def == "on" || def == "true")) {
                fold(s, "w:pPr", para_defaults);
                fold(s, "w:rPr", run_defaults);
            }
            for (auto& x : conv.node(s, main_rels, "w:styles", 2)) styles.nodes.push_back(std::move(x));
        }
    }

    // The print view at 100 %, then the settings that change what the document shows or lets be
    // done with it, which the reader of this form takes back: the editing restriction without its
    // password hash, whose form differs, the default tab stop, change tracking and the even and
    // odd headers. Left out, a document saved in this form would come back unrestricted, not
    // tracking changes, with the odd pages' header on even pages and its tabs moved.
    El doc_pr("w:docPr");
    doc_pr.nodes.emplace_back(El("w:view", {{"w:val", "print"}}));
    doc_pr.nodes.emplace_back(El("w:zoom", {{"w:percent", "100"}}));
    if (const El* settings = conv.settings ? &*conv.settings : nullptr) {
        if (const El* p = settings->child("w:documentProtection")) {
            Attrs kept;
            for (const char* a : {"w:edit", "w:formatting", "w:enforcement"})
                if (auto v = p->attr(a)) kept.emplace_back(a, std::string(*v));
            doc_pr.nodes.emplace_back(El("w:documentProtection", std::move(kept)));
        }
        if (const El* tab = settings->child("w:defaultTabStop"))
            if (auto v = tab->attr("w:val"))
                doc_pr.nodes.emplace_back(El("w:defaultTabStop", {{"w:val", std::string(*v)}}));
        for (const char* flag : {"w:trackRevisions", "w:evenAndOddHeaders"})
            if (const El* e = settings->child(flag)) {
                // A switch with no value is on. One that is off is left out altogether, so the
                // bare element is enough to mean on.
                const auto v = e->attr("w:val");
                if (!v || (*v != "0" && *v != "false" && *v != "off")) doc_pr.nodes.emplace_back(El(flag));
            }
        // Settings often hold just references to the separator notes here; note_props_2003 leaves
        // those out, and an element that ends up empty is not written.
        for (const char* notes : {"w:footnotePr", "w:endnotePr"})
            if (const El* e = settings->child(notes))
                if (El pr = note_props_2003(*e); !pr.nodes.empty()) doc_pr.nodes.emplace_back(std::move(pr));
    }

    // The prefixes declared here are the ones the conversion can emit. Embedded objects can be
    // given as absent because node drops every w:object. xml:space on the root keeps leading and
    // trailing blanks in text for the whole tree.
    El root(std::string(names::w2003_root_qname), {{"xmlns:w", std::string(names::ns_w2003)},
                                                   {"xmlns:wx", std::string(names::ns_wx2003)},
                                                   {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
                                                   {"xmlns:v", "urn:schemas-microsoft-com:vml"},
                                                   {"xmlns:w10", "urn:schemas-microsoft-com:office:word"},
                                                   {"xmlns:aml", std::string(names::ns_aml)},
                                                   {"w:macrosPresent", "no"},
                                                   {"w:embeddedObjPresent", "no"},
                                                   {"w:ocxPresent", "no"},
                                                   {"xml:space", "preserve"}});
    root.nodes.emplace_back(std::move(props));
    if (fonts) root.nodes.emplace_back(std::move(*fonts));
    if (lists) root.nodes.emplace_back(std::move(*lists));
    root.nodes.emplace_back(std::move(styles));
    root.nodes.emplace_back(std::move(doc_pr));
    // The whole body sits in one wx:sect however many sections it has; the breaks between them
    // remain in their w:sectPr elements.
    root.nodes.emplace_back(El("w:body", {}, {El("wx:sect", {}, std::move(body))}));

    // XML allows nothing before the declaration, and the processing instruction has to stand ahead
    // of the root so that the file is recognised as a word processing document and not as plain
    // XML.
    std::string out(names::xml_declaration);
    out.push_back('\n');
    out.append(names::mso_application_pi).push_back('\n');
    out += root.to_xml();
    return out;
}
}  // namespace detail

// Goes through the ordinary DOCX parts, so this form needs no walk of the document model of its
// own. The core properties are passed separately because they are written from the model, not read
// back from the parts.
DocxResult<std::string> write(const doc::Document& document) {
    return detail::write_package(QW_TRY(write::write_parts(document, Flavor::Document)), document.core);
}

}  // namespace quirewell::docx::wordml2003_write
