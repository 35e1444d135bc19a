// The OpenDocument text writer: the manifest, content with its automatic styles, the common
// styles with a page layout and a master page (with its headers and footers) for each section
// that starts a page, metadata and the pictures, as a package.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <span>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/text/link.hpp"
#include "formats/html/mathml.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/hub/flow.hpp"
#include "formats/odt/common.hpp"
#include "formats/odt/odt.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::odt {
namespace {

using model::FBlock;
using model::Para;
using model::ParaKind;

constexpr std::string_view kMono = "Courier New";
constexpr unsigned kMaxTableDepth = 8;

constexpr std::string_view kNs =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:dc="http://purl.org/dc/elements/1.1/" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" )"
    R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
    R"(xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.3")";

std::string line_height(const std::optional<doc::props::LineSpacing>& ls);

// A number's form as "style:num-format" gives it.
std::string_view num_format_of(doc::NumFormat f) {
    using F = doc::NumFormat;
    return f == F::none          ? ""
           : f == F::lowerRoman  ? "i"
           : f == F::upperRoman  ? "I"
           : f == F::lowerLetter ? "a"
           : f == F::upperLetter ? "A"
                                 : "1";
}

// A label template ("(%1.%2)") as the text before its first number, the text after its last
// and how many levels' numbers it shows (0 for none).
struct LabelParts {
    std::string prefix, suffix;
    std::size_t shown = 0;
};
LabelParts label_parts(const std::string& t) {
    LabelParts p;
    std::size_t first = std::string::npos, last = 0;
    for (std::size_t k = 0; k + 1 < t.size(); ++k)
        if (t[k] == '%' && t[k + 1] >= '1' && t[k + 1] <= '9') {
            if (first == std::string::npos) first = k;
            ++p.shown;
            last = k + 2;
        }
    if (p.shown == 0) {
        p.prefix = t;
        return p;
    }
    p.prefix = t.substr(0, first);
    p.suffix = t.substr(last);
    return p;
}

// The names of the text styles that give list labels their looks ("ListLabel_20_1"…), each by
// its properties: shared by the body and the headers and footers, written with the common styles.
using LabelStyles = std::vector<std::string>;
std::string level_style(const doc::numbering::Level& l, int k, bool numbered, std::uint32_t start, LabelStyles* labels);

std::string_view followed_by(doc::numbering::LevelSuffix s) {
    using S = doc::numbering::LevelSuffix;
    return s == S::space ? "space" : s == S::nothing ? "nothing" : "listtab";
}

std::string hex(const model::Rgb& c) { return fmt::format("{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

// The name a style of the user's is written under: its name with every character a name of the
// format cannot hold as its code in hexadecimal between underscores ("Quote Block" is
// "Quote_20_Block"). One that could be a name of the styles written here of our own (the fixed
// ones, and the automatic ones: letters then a number) ends with an underscore, which no name so
// coded ends with after letters or digits.
std::string user_style_name(std::string_view display) {
    std::string out;
    for (std::size_t i = 0; i < display.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(display[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
        const bool later = c == '-' || c == '.' || (c >= '0' && c <= '9');
        if (letter || (later && !out.empty()))
            out += static_cast<char>(c);
        else
            out += fmt::format("_{:x}_", c);
    }
    static constexpr std::string_view kOwn[] = {"Standard",   "Heading", "Title",
                                                "Quotations", "Outline", "Preformatted_20_Text"};
    const auto digits = std::find_if_not(out.begin(), out.end(), base::is_ascii_letter);
    const bool numbered =
        digits != out.begin() && digits != out.end() && std::all_of(digits, out.end(), base::is_ascii_digit);
    if (numbered || std::find(std::begin(kOwn), std::end(kOwn), out) != std::end(kOwn) ||
        out.starts_with("Heading_20_") || out.starts_with("Contents_20_") || out.starts_with("ListLabel_20_"))
        out += '_';
    return out;
}

// The text properties that give text the look `f` where its styles give it `styled`: what
// differs, with what the styles switch on and the text does not switched off.
std::string text_props(const model::Fmt& f, const model::Fmt& styled);

// The look text has from a paragraph style of the user's and a character style over it.
model::Fmt styled_fmt(const model::FStyle* para, const model::FStyle* chr) {
    model::Fmt f = para ? para->fmt : model::Fmt{};
    if (!chr) return f;
    const model::Fmt& c = chr->fmt;
    f.bold = f.bold || c.bold;
    f.italic = f.italic || c.italic;
    f.underline = f.underline || c.underline;
    f.strike = f.strike || c.strike;
    f.superscript = f.superscript || c.superscript;
    f.subscript = f.subscript || c.subscript;
    f.small_caps = f.small_caps || c.small_caps;
    f.caps = f.caps || c.caps;
    f.code = f.code || c.code;
    if (c.font) f.font = c.font;
    if (c.size) f.size = c.size;
    if (c.color) f.color = c.color;
    if (c.background) f.background = c.background;
    return f;
}

struct Picture {
    std::string path;
    model::SharedBytes bytes;
    std::string mime;
};

// Text escaped for element content and attribute values: the five characters of markup as their
// references; control characters other than tab and line feed dropped, and U+FFFE and U+FFFF.
std::string x(std::string_view text) {
    static constexpr std::string_view kMarkup = "&<>\"'";
    static constexpr std::string_view kRefs[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const char32_t c = d.cp;
        const std::size_t ref = c < 0x80 ? kMarkup.find(static_cast<char>(c)) : std::string_view::npos;
        // U+FFFE and U+FFFF are no characters of XML: written, the part would not parse and the
        // file would not open elsewhere.
        if (ref != std::string_view::npos)
            out += kRefs[ref];
        else if (c == '\t' || c == '\n' || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c != 0xFFFE && c != 0xFFFF))
            out.append(text, i, len);
        i += len;
    }
    return out;
}

// A length in points as written: two decimals at most, trailing zeros dropped, and "pt".
std::string pt(float v) {
    std::string s = fmt::format("{:.2f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    // A negative value that rounds to zero is "0": "-0pt" is no valid value of the lengths that
    // may not be negative (spacing above and below, widths, page margins).
    if (s == "-0") s = "0";
    return s + "pt";
}

// An insertion whose change start is written and whose end is not: its mark and region id.
using OpenInsertion = std::optional<std::pair<model::RevMark, std::string>>;

void ins_close(OpenInsertion& slot, std::string& out) {
    if (!slot) return;
    out += "<text:change-end text:change-id=\"" + slot->second + "\"/>";
    slot.reset();
}

// One piece of a paragraph's content on the tracked path: an inline, or the paragraph mark of
// a paragraph of a group (inline null), with the changes it carries.
struct Item {
    const model::Inline* in = nullptr;
    const model::RevMark* ins = nullptr;
    const model::RevMark* del = nullptr;
};

bool same_mark(const model::RevMark* a, const model::RevMark* b) { return a && b ? *a == *b : a == b; }

struct Writer {
    // Begins the names of its automatic styles and pictures: the headers and footers have
    // theirs in the styles part, apart from the body's.
    std::string prefix;
    struct TextStyle {
        std::string props, name;
        std::string parent{};  // the character style of the user's it is over
    };
    std::vector<TextStyle> text_styles;
    // The styles of the user's the flow names, and the one of the paragraph being written.
    const std::vector<model::FStyle>* user_styles = nullptr;
    const model::FStyle* para_user = nullptr;
    const model::FStyle* find_user(std::string_view name, bool character) const {
        if (name.empty() || !user_styles) return nullptr;
        for (const auto& st : *user_styles)
            if (st.name == name && st.character == character) return &st;
        return nullptr;
    }
    const model::FStyle* user_of(const Para& p) const {
        if (p.kind != ParaKind::Normal && p.kind != ParaKind::Rule) return nullptr;
        if (p.toc || p.toc_level != 0) return nullptr;
        return find_user(p.style, false);
    }
    std::vector<std::pair<std::string, std::string>> graphic_styles;  // (clip, name) of cropped pictures
    struct ParaStyle {
        std::string parent, props, attrs, name;  // attrs: of the style element itself
        std::string children{};                  // elements inside the paragraph properties
    };
    std::vector<ParaStyle> para_styles;
    // The master page (and first page number) that the next paragraph or table of the body
    // starts: the first of a section that begins a page.
    std::optional<std::string> next_master;
    std::optional<std::uint32_t> next_page_number;
    // Per table: the attributes of its style element and its properties, where it starts a section.
    std::vector<std::pair<std::string, std::string>> table_masters;
    // The main story's sections in order (the last one the document's last section), the one
    // being written, whether its start is still to be written, and whether it is an open
    // text section (a section that does not start a page).
    const std::vector<const doc::section::SectionProps*>* sections = nullptr;
    std::size_t section = 0;
    bool section_pending = true, section_open = false;
    // The text sections written: their columns.
    std::vector<doc::section::Columns> text_sections;

    static std::string master_name(std::size_t k) {
        return k == 0 ? std::string("Standard") : "Section" + std::to_string(k + 1);
    }

    // How the section that begins at a block starts: the section of the first paragraph from there
    // on that ends one, else the last section.
    template <typename Units>
    doc::section::SectionStart next_start(const Units& units, std::size_t from) const {
        for (std::size_t k = from; k < units.size(); ++k) {
            const Para* p = units[k].group.empty() ? units[k].block->para() : units[k].group.back();
            if (p && p->section) return p->section->start;
        }
        return sections->back()->start;
    }

    // Before a block of the main story: the start of the section it opens. A section without a
    // page of its own is a text section: without one its break and columns are lost through
    // .odt (SectionsThroughRtfAndOdt.ASectionWithoutAPageOfItsOwn; test_2006ml.docx's columns).
    void start_unit(std::string& out) {
        if (!sections || !section_pending || section >= sections->size()) return;
        section_pending = false;
        const doc::section::SectionProps& s = *(*sections)[section];
        if (section != 0 && s.start == doc::section::SectionStart::continuous) {
            text_sections.push_back(s.columns);
            const std::size_t n = text_sections.size();
            out += fmt::format(R"(<text:section text:style-name="Sect{0}" text:name="Section{0}">)", n);
            section_open = true;
        } else if (section != 0 || s.pageNumStart) {
            next_master = master_name(section);
            next_page_number = s.pageNumStart;
        }
    }

    // After a block of the main story: the end of its section where it ends one.
    void end_unit(const Para* last, std::string& out) {
        if (!sections || !last || !last->section) return;
        if (section_open) out += "</text:section>\n";
        section_open = false;
        ++section;
        section_pending = true;
    }
    // One list style per run of list paragraphs: whether each level is numbered, and where it starts.
    struct ListStyle {
        std::array<bool, 9> numbered{};
        std::array<std::uint32_t, 9> start{};
        // The document's own definition of a level, where its list has one.
        std::array<std::optional<doc::numbering::Level>, 9> defined{};
        // The picture a level shows as its bullet: its path in the package and its size.
        struct Bullet {
            std::string path;
            float w = 0, h = 0;
        };
        std::array<std::optional<Bullet>, 9> pictures{};
    };
    const doc::numbering::Numbering* numbering = nullptr;
    const std::map<std::string, doc::Bytes>* media = nullptr;
    // The picture of a picture bullet in the package, written once.
    std::optional<ListStyle::Bullet> bullet_picture(const doc::numbering::Level& l) {
        if (!l.picBullet || !numbering || !media) return std::nullopt;
        for (const auto& pb : numbering->picBullets) {
            if (pb.id != *l.picBullet) continue;
            auto it = media->find(pb.media);
            if (it == media->end() || it->second->empty()) return std::nullopt;
            const auto dot = pb.media.rfind('.');
            std::string ext = dot == std::string::npos ? "png" : base::ascii_lower(pb.media.substr(dot + 1));
            if (ext == "jpeg") ext = "jpg";
            const std::string path = "Pictures/" + prefix + "bullet" + std::to_string(pb.id) + "." + ext;
            if (std::none_of(pictures.begin(), pictures.end(), [&](const Picture& p) { return p.path == path; }))
                pictures.push_back({path, it->second, std::string(model::mime_of(ext == "jpg" ? "jpeg" : ext))});
            const bool sized = std::isfinite(pb.width) && std::isfinite(pb.height) && pb.width > 0 && pb.height > 0;
            return ListStyle::Bullet{path, sized ? pb.width : 10.0f, sized ? pb.height : 10.0f};
        }
        return std::nullopt;
    }
    std::vector<ListStyle> list_styles;
    LabelStyles* label_styles = nullptr;
    std::uint32_t check_boxes = 0;                            // form check boxes written so far
    std::uint32_t footnotes = 0, endnotes = 0;                // notes written so far, by class
    std::uint32_t footnote_numbers = 0, endnote_numbers = 0;  // of them, those cited by number
    std::set<std::uint32_t> comments_open;                    // comments written whose ranges have not ended
    std::vector<std::vector<float>> tables;
    // The cells' looks, one style each: shading and padding.
    struct CellLook {
        std::optional<model::Rgb> shading;
        std::optional<std::array<float, 4>> margins;
        std::string lines;  // the cell's line attributes
        bool operator==(const CellLook&) const = default;
    };
    std::vector<CellLook> cell_styles;
    std::vector<model::RowHeight> row_styles;
    std::vector<Picture> pictures;
    // The formula objects: their folders in the package and their MathML.
    std::vector<std::pair<std::string, std::string>> formulas;
    // Tracked changes: the changed regions written so far, and the insertion open in the body.
    std::vector<std::string> regions;
    std::string cur_style;
    bool outline_numbered = false;  // the styles number the outline's headings
    std::vector<std::string> group_styles;
    std::size_t group_index = 0;
    OpenInsertion open_insertion;

    std::string para_style(const Para& p) {
        std::string base;
        switch (p.kind) {
        case ParaKind::Heading:
            base = "Heading_20_" + std::to_string(p.level >= 1 && p.level <= 5 ? p.level : 6);
            break;
        case ParaKind::Title:
            base = "Title";
            break;
        case ParaKind::Quote:
            base = "Quotations";
            break;
        case ParaKind::Code:
            base = "Preformatted_20_Text";
            break;
        default:
            base = "Standard";
        }
        if (p.toc_level >= 1 && p.toc_level <= 9)
            base = "Contents_20_" + std::to_string(p.toc_level);
        else if (p.toc)
            base = "Contents_20_Heading";
        // In a style of the user's, the paragraph's own is what differs from the style's.
        const model::FStyle* user = user_of(p);
        if (user) base = user_style_name(user->name);
        const auto own = [&](const auto& mine, const auto& style) {
            return user && mine == style ? std::decay_t<decltype(mine)>{} : mine;
        };
        const auto align = own(p.align, user ? user->align : std::nullopt);
        std::string props;
        if (align) {
            using A = doc::props::Align;
            const char* v = *align == A::center  ? "center"
                            : *align == A::right ? "end"
                            : *align == A::left  ? "start"
                                                 : "justify";
            props += std::string(" fo:text-align=\"") + v + "\"";
        }
        if (p.page_break_before) props += " fo:break-before=\"page\"";
        if (p.kind == ParaKind::Rule) props += " fo:border-bottom=\"0.75pt solid #a0a0a0\" fo:padding-bottom=\"1pt\"";
        // Spacing and indents the paragraph sets itself.
        auto length = [&](const char* name, const std::optional<float>& v) {
            if (v && std::isfinite(*v)) props += std::string(" ") + name + "=\"" + pt(*v) + "\"";
        };
        const model::FStyle none;
        const model::FStyle& us = user ? *user : none;
        length("fo:margin-top", own(p.space_before, us.space_before));
        length("fo:margin-bottom", own(p.space_after, us.space_after));
        length("fo:margin-left", own(p.indent_left, us.indent_left));
        length("fo:margin-right", own(p.indent_right, us.indent_right));
        length("fo:text-indent", own(p.indent_first, us.indent_first));
        props += line_height(own(p.line_spacing, us.line_spacing));
        if (p.contextual.value_or(false)) props += " style:contextual-spacing=\"true\"";
        if (p.borders && p.kind != ParaKind::Rule) {
            const auto& b = *p.borders;
            const std::pair<const char*, const std::optional<doc::props::Border>*> sides[] = {
                {"top", &b.top}, {"left", &b.left}, {"bottom", &b.bottom}, {"right", &b.right}};
            for (const auto& [name, line] : sides) {
                if (!*line || (*line)->style == doc::props::BorderStyle::none || !((*line)->width > 0)) continue;
                using S = doc::props::BorderStyle;
                const S st = (*line)->style;
                const char* kind = st == S::double_  ? "double"
                                   : st == S::dotted ? "dotted"
                                   : st == S::dashed ? "dashed"
                                                     : "solid";
                props += fmt::format(" fo:border-{}=\"{} {} #{}\" fo:padding-{}=\"{}\"", name, pt((*line)->width), kind,
                                     hex((*line)->color.value_or(model::Rgb{0, 0, 0})), name, pt((*line)->space));
            }
        }
        const std::string attrs = take_master(props);
        std::string children;
        if (p.tabs && !p.tabs->empty()) {
            // Positions from the paragraph's left indent.
            const float from = p.indent_left.value_or(0);
            using TA = doc::props::TabAlign;
            using TL = doc::props::TabLeader;
            children = "<style:tab-stops>";
            for (const auto& t : *p.tabs) {
                if (t.align == TA::clear || t.align == TA::bar) continue;
                children += "<style:tab-stop style:position=\"" + pt(t.pos - from) + "\"";
                if (t.align == TA::center) children += " style:type=\"center\"";
                if (t.align == TA::right) children += " style:type=\"right\"";
                if (t.align == TA::decimal) children += " style:type=\"char\" style:char=\".\"";
                if (t.leader != TL::none)
                    children += std::string(" style:leader-style=\"") +
                                (t.leader == TL::dot || t.leader == TL::middleDot ? "dotted"
                                 : t.leader == TL::underscore                     ? "solid"
                                                                                  : "dash") +
                                "\" style:leader-text=\"" +
                                (t.leader == TL::dot || t.leader == TL::middleDot ? "."
                                 : t.leader == TL::underscore                     ? "_"
                                                                                  : "-") +
                                "\"";
                children += "/>";
            }
            children += "</style:tab-stops>";
        }
        if (props.empty() && attrs.empty() && children.empty()) return base;
        for (const auto& st : para_styles)
            if (st.parent == base && st.props == props && st.attrs == attrs && st.children == children) return st.name;
        const std::string name = prefix + "P" + std::to_string(para_styles.size() + 1);
        para_styles.push_back({base, props, attrs, name, children});
        return name;
    }

    // The master page attribute for the style of the block that starts a section, with the
    // page number it restarts at among the properties; nothing for other blocks.
    std::string take_master(std::string& props) {
        if (!next_master) return {};
        std::string attrs = " style:master-page-name=\"" + x(*next_master) + "\"";
        props += next_page_number ? " style:page-number=\"" + std::to_string(*next_page_number) + "\""
                                  : std::string(" style:page-number=\"auto\"");
        // A break before the paragraph is the master page's own.
        if (const std::size_t at = props.find(" fo:break-before=\"page\""); at != std::string::npos)
            props.erase(at, std::string_view(" fo:break-before=\"page\"").size());
        next_master.reset();
        next_page_number.reset();
        return attrs;
    }

    void plain_inlines(const std::vector<model::Inline>& inlines, std::string& out) {
        bool space = true;
        // The spaces that end the last text are written as elements: a reader drops the white
        // space characters a paragraph ends with.
        const model::Inline* last_text = nullptr;
        for (const auto& in : inlines)
            if (std::holds_alternative<model::Text>(in)) last_text = &in;
        for (const auto& in : inlines) {
            if (const auto* t = std::get_if<model::Text>(&in)) {
                std::string tmp;
                std::size_t run = 0;
                auto end_run = [&](bool at_end) {
                    if (run == 0) return;
                    if (space || (at_end && &in == last_text)) {
                        tmp += fmt::format("<text:s text:c=\"{}\"/>", run);
                    } else {
                        tmp += ' ';
                        if (run > 1) tmp += fmt::format("<text:s text:c=\"{}\"/>", run - 1);
                    }
                    run = 0;
                    if (at_end) space = true;
                };
                for (std::size_t i = 0; i < t->text.size();) {
                    const auto d = base::utf8::decode(t->text, i);
                    const std::size_t len = std::max<std::size_t>(d.len, 1);
                    const char32_t c = d.cp;
                    if (c == ' ') {
                        ++run;
                        i += len;
                        continue;
                    }
                    end_run(false);
                    if (c == '\t') {
                        tmp += "<text:tab/>";
                        space = false;
                    } else if (c == '\n') {
                        tmp += "<text:line-break/>";
                        space = true;
                    } else if (c == 0x0C || c == 0x0B || c == '\r' || c == 0x0E) {
                        space = false;
                    } else {
                        tmp += x(std::string_view(t->text).substr(i, len));
                        space = false;
                    }
                    i += len;
                }
                end_run(true);
                const auto& f = t->fmt;
                // Page numbers and counts as fields, which the office suite fills in on each page;
                // the count of a section's pages has no form here and stays its number.
                std::string num;
                if (const std::string_view v = num_format_value(f.field_num); !v.empty())
                    num = " style:num-format=\"" + std::string(v) + "\"";
                if (f.field == model::FieldKind::page) {
                    tmp = "<text:page-number" + num + " text:select-page=\"current\">" + tmp + "</text:page-number>";
                } else if (f.field == model::FieldKind::pages) {
                    tmp = "<text:page-count" + num + ">" + tmp + "</text:page-count>";
                } else if (f.field == model::FieldKind::date) {
                    // Today's date in the field's own picture, or a fixed date with its value,
                    // where its text gives one under the picture; else it stays its text.
                    const auto picture = f.field_code ? model::date_picture(*f.field_code) : std::nullopt;
                    const auto value = f.field_locked && picture ? date_value(*picture, t->text) : std::nullopt;
                    if (!f.field_locked || value) {
                        std::string attrs;
                        if (auto style = date_style(f)) attrs += " style:data-style-name=\"" + *style + "\"";
                        if (value) attrs += " text:date-value=\"" + *value + "\" text:fixed=\"true\"";
                        tmp = "<text:date" + attrs + ">" + tmp + "</text:date>";
                    }
                } else if (f.field == model::FieldKind::check_box) {
                    // A form's check box, as the office suite keeps one: a field mark of its
                    // own, named apart from every other, with the box's name and state. Its
                    // namespace is declared on it, the roots declaring only the common ones.
                    const auto data =
                        doc::form::read(f.form ? std::string_view(*f.form) : std::string_view(), "FORMCHECKBOX");
                    const bool checked = data ? data->checked : t->text == "\u2612";
                    std::string params;
                    if (data && !data->name.empty())
                        params += R"(<field:param field:name="Checkbox_Name" field:value=")" + x(data->name) + "\"/>";
                    if (checked) params += R"(<field:param field:name="Checkbox_Checked" field:value="true"/>)";
                    tmp = fmt::format(
                        R"(<field:fieldmark xmlns:field="urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0" text:name="__Fieldmark__{}{}" field:type="vnd.oasis.opendocument.field.FORMCHECKBOX")",
                        prefix, ++check_boxes);
                    tmp += params.empty() ? "/>" : ">" + params + "</field:fieldmark>";
                } else if (f.field == model::FieldKind::chapter) {
                    // The name of the nearest heading of a level; other style references stay
                    // their text.
                    if (const auto level = f.field_code ? model::heading_level(*f.field_code) : 0)
                        tmp = std::string("<text:chapter text:display=\"") +
                              (model::shows_number(*f.field_code) ? "number" : "name") + "\" text:outline-level=\"" +
                              std::to_string(level) + "\">" + tmp + "</text:chapter>";
                }
                const bool link = f.link && doc::link::is_safe_href(*f.link);
                if (link) out += "<text:a xlink:type=\"simple\" xlink:href=\"" + x(*f.link) + "\">";
                const model::FStyle* chr = find_user(f.style, true);
                const std::string props = text_props(f, styled_fmt(para_user, chr));
                const std::string parent = chr ? user_style_name(chr->name) : std::string();
                if (!props.empty()) {
                    std::string name;
                    for (const auto& st : text_styles)
                        if (st.props == props && st.parent == parent) name = st.name;
                    if (name.empty()) {
                        name = prefix + "T" + std::to_string(text_styles.size() + 1);
                        text_styles.push_back({props, name, parent});
                    }
                    out += "<text:span text:style-name=\"" + name + "\">" + tmp + "</text:span>";
                } else if (!parent.empty()) {
                    out += "<text:span text:style-name=\"" + parent + "\">" + tmp + "</text:span>";
                } else {
                    out += tmp;
                }
                if (link) out += "</text:a>";
            } else if (const auto* img = std::get_if<model::Img>(&in)) {
                const model::Img pic = model::readable_picture(*img);
                const std::string ext = pic.format == "jpeg" ? "jpg" : pic.format;
                const std::size_t n = pictures.size() + 1;
                const std::string path = "Pictures/" + prefix + "image" + std::to_string(n) + "." + ext;
                pictures.push_back({path, pic.data, std::string(model::mime_of(pic.format))});
                // A crop is a clip of the frame's graphic style, in lengths of the picture's own
                // size.
                std::string style;
                const std::array<float, 4> crop = model::kept_crop(pic.crop);
                if (crop != std::array<float, 4>{})
                    if (auto whole = model::natural_size(*pic.data)) {
                        const std::string clip =
                            fmt::format("rect({}, {}, {}, {})", pt(crop[1] * whole->second), pt(crop[2] * whole->first),
                                        pt(crop[3] * whole->second), pt(crop[0] * whole->first));
                        std::string name;
                        for (const auto& [c, named] : graphic_styles)
                            if (c == clip) name = named;
                        if (name.empty()) {
                            name = prefix + "G" + std::to_string(graphic_styles.size() + 1);
                            graphic_styles.emplace_back(clip, name);
                        }
                        style = " draw:style-name=\"" + name + "\"";
                    }
                out += fmt::format(
                    R"(<draw:frame draw:name="{}Image{}"{} text:anchor-type="as-char" svg:width="{}" svg:height="{}" draw:z-index="0">)",
                    prefix, n, style, pt(img->width), pt(img->height));
                out += "<draw:image xlink:href=\"" + path +
                       R"(" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>)";
                if (!img->alt.empty()) out += "<svg:desc>" + x(img->alt) + "</svg:desc>";
                out += "</draw:frame>";
                space = false;
            } else if (const auto* eq = std::get_if<model::Equation>(&in)) {
                // A formula object of its own in the package, its MathML keeping the linear text;
                // as that text, the office suite would show it instead of the drawn equation.
                if (eq->linear.empty()) continue;
                const std::string name = "Object " + prefix + std::to_string(formulas.size() + 1);
                formulas.emplace_back(name, mathml::linear_to_mathml(eq->linear, eq->display));
                out += fmt::format(
                    R"(<draw:frame draw:name="{}" text:anchor-type="as-char" draw:z-index="0"><draw:object xlink:href="./{}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame>)",
                    x(name), x(name));
                space = false;
            } else if (const auto* b = std::get_if<model::Bookmark>(&in)) {
                using E = model::Bookmark::Edge;
                const char* element = b->edge == E::start ? "bookmark-start"
                                      : b->edge == E::end ? "bookmark-end"
                                                          : "bookmark";
                out += std::string("<text:") + element + " text:name=\"" + x(b->name) + "\"/>";
            } else if (const auto* n = std::get_if<model::Note>(&in)) {
                const std::uint32_t k = ++(n->endnote ? endnotes : footnotes);
                const char* cls = n->endnote ? "endnote" : "footnote";
                // A note cited by a mark of its own carries it as the citation's label, and is
                // not counted among the numbered ones.
                const std::uint32_t numbered =
                    n->mark.empty() ? ++(n->endnote ? endnote_numbers : footnote_numbers) : 0;
                const std::string citation = n->mark.empty() ? std::to_string(numbered) : x(n->mark);
                out += fmt::format(
                    R"(<text:note text:id="{}{}" text:note-class="{}"><text:note-citation{}>{}</text:note-citation><text:note-body>)",
                    n->endnote ? "edn" : "ftn", k, cls, n->mark.empty() ? "" : " text:label=\"" + citation + "\"",
                    citation);
                for (const auto& np : n->paras) {
                    out += "<text:p>";
                    plain_inlines(np.inlines, out);
                    out += "</text:p>";
                }
                if (n->paras.empty()) out += "<text:p/>";
                out += "</text:note-body></text:note>";
                space = false;
            } else if (const auto* c = std::get_if<model::CommentMark>(&in)) {
                // A comment where its range starts, named so that its end can close the range.
                const std::string name = "comment" + std::to_string(c->id);
                if (c->end) {
                    if (comments_open.erase(c->id)) out += "<office:annotation-end office:name=\"" + name + "\"/>";
                    continue;
                }
                if (!comments_open.insert(c->id).second) continue;
                out += "<office:annotation office:name=\"" + name + "\">";
                if (!base::is_blank(c->author)) out += "<dc:creator>" + x(c->author) + "</dc:creator>";
                if (!base::is_blank(c->date)) out += "<dc:date>" + x(c->date) + "</dc:date>";
                for (const auto& cp : c->paras) {
                    out += "<text:p>";
                    plain_inlines(cp.inlines, out);
                    out += "</text:p>";
                }
                if (c->paras.empty()) out += "<text:p/>";
                out += "</office:annotation>";
            }
        }
    }

    std::string region(std::string_view kind, const model::RevMark& mark, std::string_view content) {
        const std::string id = prefix + "ct" + std::to_string(regions.size() + 1);
        std::string date = mark.date;
        if (base::is_blank(date)) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            date = model::iso_utc(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        }
        std::string r = "<text:changed-region text:id=\"" + id + "\"><text:" + std::string(kind) +
                        "><office:change-info><dc:creator>" + x(mark.author) + "</dc:creator><dc:date>" + x(date) +
                        "</dc:date></office:change-info>";
        r += content;
        r += "</text:" + std::string(kind) + "></text:changed-region>";
        regions.push_back(std::move(r));
        return id;
    }

    void ins_open(OpenInsertion& slot, const model::RevMark& mark, std::string& out) {
        if (slot && slot->first == mark) return;
        ins_close(slot, out);
        const std::string id = region("insertion", mark, {});
        out += "<text:change-start text:change-id=\"" + id + "\"/>";
        slot = std::pair{mark, id};
    }

    // The inlines of some items, written as they read.
    void item_inlines(std::span<const Item> items, std::string& out) {
        std::vector<model::Inline> inlines;
        for (const Item& it : items)
            if (it.in) inlines.push_back(*it.in);
        plain_inlines(inlines, out);
    }

    // The deleted text of a deletion run, as paragraphs cut at its paragraph marks.
    std::string deleted_content(std::span<const Item> run) {
        std::string out;
        OpenInsertion slot;
        bool first = true;
        std::size_t at = 0;
        while (true) {
            std::size_t end = at;
            while (end < run.size() && run[end].in) ++end;
            if (!first) ++group_index;
            first = false;
            const std::string& style = group_index < group_styles.size() ? group_styles[group_index] : cur_style;
            out += "<text:p text:style-name=\"" + style + "\">";
            for (std::size_t k = at; k < end;) {
                std::size_t e = k + 1;
                while (e < end && same_mark(run[e].ins, run[k].ins)) ++e;
                if (run[k].ins)
                    ins_open(slot, *run[k].ins, out);
                else
                    ins_close(slot, out);
                item_inlines(run.subspan(k, e - k), out);
                k = e;
            }
            const bool at_mark = end < run.size();
            if (at_mark && run[end].ins)
                ins_open(slot, *run[end].ins, out);
            else
                ins_close(slot, out);
            out += "</text:p>";
            if (!at_mark) break;
            at = end + 1;
        }
        return out;
    }

    // A paragraph, or a group of paragraphs that deleted paragraph marks join, with its changes.
    void para_in(const Para& p, std::span<const Para* const> group, std::string& out) {
        group_styles.clear();
        for (const Para* q : group) group_styles.push_back(para_style(*q));
        group_index = 0;
        cur_style = group.empty() ? para_style(p) : group_styles.front();
        para_user = user_of(p);
        const bool heading = p.kind == ParaKind::Heading;
        if (heading) {
            const int level = std::clamp<int>(p.level == 0 ? 1 : p.level, 1, 6);
            // Where the outline is numbered, a heading without a number is marked as such: left
            // unmarked it would read back, here and in other office suites, with a number it
            // does not have.
            out += fmt::format("<text:h text:style-name=\"{}\" text:outline-level=\"{}\"{}>", cur_style, level,
                               outline_numbered && !p.list ? " text:is-list-header=\"true\"" : "");
        } else {
            out += "<text:p text:style-name=\"" + cur_style + "\">";
        }
        const bool marked = std::any_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& in) {
            const auto* t = std::get_if<model::Text>(&in);
            const auto* n = std::get_if<model::Note>(&in);
            return (t && (t->fmt.ins || t->fmt.del)) || (n && (n->ins || n->del));
        });
        if (group.empty() && !marked) {
            ins_close(open_insertion, out);
            plain_inlines(p.inlines, out);
        } else {
            std::vector<Item> items;
            const Para* const single[] = {&p};
            const std::span<const Para* const> paras = group.empty() ? std::span<const Para* const>(single) : group;
            for (std::size_t k = 0; k < paras.size(); ++k) {
                for (const auto& in : paras[k]->inlines) {
                    const auto* t = std::get_if<model::Text>(&in);
                    const auto* n = std::get_if<model::Note>(&in);
                    items.push_back({&in,
                                     t   ? t->fmt.ins.get()
                                     : n ? n->ins.get()
                                         : nullptr,
                                     t   ? t->fmt.del.get()
                                     : n ? n->del.get()
                                         : nullptr});
                }
                if (k + 1 < paras.size()) items.push_back({nullptr, paras[k]->ins.get(), paras[k]->del.get()});
            }
            // Runs of plain content, of one insertion, and of one deletion: text and notes carry
            // their changes.
            auto is_text = [](const Item& it) {
                return !it.in || std::holds_alternative<model::Text>(*it.in) ||
                       std::holds_alternative<model::Note>(*it.in);
            };
            for (std::size_t k = 0; k < items.size();) {
                const Item& head = items[k];
                std::size_t e = k + 1;
                if (head.del) {
                    while (e < items.size() && is_text(items[e]) && same_mark(items[e].del, head.del)) ++e;
                    const std::span<const Item> run(items.data() + k, e - k);
                    const std::string content = deleted_content(run);
                    out += "<text:change text:change-id=\"" + region("deletion", *head.del, content) + "\"/>";
                } else if (head.ins) {
                    while (e < items.size() && is_text(items[e]) && !items[e].del && same_mark(items[e].ins, head.ins))
                        ++e;
                    ins_open(open_insertion, *head.ins, out);
                    item_inlines(std::span<const Item>(items.data() + k, e - k), out);
                } else {
                    while (e < items.size() && !items[e].ins && !items[e].del) ++e;
                    ins_close(open_insertion, out);
                    item_inlines(std::span<const Item>(items.data() + k, e - k), out);
                }
                k = e;
            }
        }
        // An inserted paragraph mark carries the insertion on into the next paragraph.
        const Para& last = group.empty() ? p : *group.back();
        if (last.ins)
            ins_open(open_insertion, *last.ins, out);
        else
            ins_close(open_insertion, out);
        out += heading ? "</text:h>" : "</text:p>";
        group_styles.clear();
    }

    void blocks(const std::vector<FBlock>& source, std::string& out, unsigned depth) {
        // A deleted paragraph mark joins its paragraph with the next: each block, or each group
        // of paragraphs so joined, is written as one.
        struct Unit {
            const FBlock* block;
            std::vector<const Para*> group;  // two or more paragraphs, or empty
        };
        std::vector<Unit> blocks;
        for (std::size_t i = 0; i < source.size();) {
            Unit u{&source[i], {}};
            if (const Para* p = source[i].para(); p && p->del) {
                u.group.push_back(p);
                while (u.group.back()->del && i + 1 < source.size() && source[i + 1].para())
                    u.group.push_back(source[++i].para());
                if (u.group.size() < 2) u.group.clear();
            }
            blocks.push_back(std::move(u));
            ++i;
        }
        const bool main = depth == 0 && sections;
        auto last_of = [&](std::size_t k) -> const Para* {
            return blocks[k].group.empty() ? blocks[k].block->para() : blocks[k].group.back();
        };
        for (std::size_t i = 0; i < blocks.size();) {
            const FBlock& b = *blocks[i].block;
            if (main) start_unit(out);
            if (const auto* t = b.table()) {
                if (depth < kMaxTableDepth) table(*t, out, depth);
                ++i;
                continue;
            }
            const Para& p = *b.para();
            // As an index: written as plain paragraphs, the office suite draws toc.docx's re-saved
            // contents page differently (10.6 % of page 1; OdtKeptLooks.TheOfficeSuiteKeepsThem).
            if (p.toc && blocks[i].group.empty()) {
                i = contents(blocks, i, out, main);
                continue;
            }
            // A numbered heading is numbered by the outline, not by a list: inside one, our re-read of
            // compdocfileformat.odt's re-save numbers "1.1.2" as "1.a.2" (OdtLook.OurOwnFileReadsBack…).
            if (!p.list || p.kind == ParaKind::Heading) {
                para_in(p, blocks[i].group, out);
                out += '\n';
                if (main) end_unit(last_of(i), out);
                ++i;
                continue;
            }
            // A list: its paragraphs until the level-0 kind changes, a level starts counting
            // again or something else comes.
            ListStyle style;
            style.numbered.fill(p.list->ordered);
            style.start.fill(1);
            std::array<bool, 9> seen{};
            model::ListRun run;
            std::size_t end = i;
            for (; end < blocks.size(); ++end) {
                const Para* q = blocks[end].block->para();
                if (!q || !q->list || q->kind == ParaKind::Heading) break;
                // Running on, feature_bullets_numbering.odt's re-save reads back "2.", "3." for its
                // "5.", "6." (OdtLabels.OurOwnFileKeepsTheLabelsLook).
                if (run.breaks(*q->list) && end > i) break;
                // A list ends with a section that is a text section, and before one: running on, its
                // text:section would open in one list item and close in another, not well-formed
                // (SectionsThroughRtfAndOdt.AListEndsAtATextSection).
                if (main && end > i && last_of(end - 1) && last_of(end - 1)->section &&
                    (last_of(end - 1)->section->start == doc::section::SectionStart::continuous ||
                     next_start(blocks, end) == doc::section::SectionStart::continuous))
                    break;
                const std::size_t lvl = std::min<std::size_t>(q->list->level, 8);
                if (lvl == 0 && seen[0] && style.numbered[0] != q->list->ordered) break;
                if (!seen[lvl]) {
                    seen[lvl] = true;
                    style.numbered[lvl] = q->list->ordered;
                    // Without the start, compdocfileformat.odt's re-save reads back "1)" for its
                    // "2)", "3)" (OdtLook.OurOwnFileReadsBackTheSame).
                    if (q->list->ordered && q->list->number != 0) style.start[lvl] = q->list->number;
                    // The levels' own forms: without them the office suite draws the re-save of
                    // feature_bullets_numbering.odt with other labels (8-10 % of each page), and
                    // without its picture bullets bullet-picture.docx's (3 %; OdtLabels.OurOwn…).
                    if (numbering && q->list->num)
                        if (auto l = numbering->level(q->list->num, static_cast<std::uint8_t>(lvl));
                            l && (l->format == doc::NumFormat::bullet) != q->list->ordered) {
                            if (!q->list->ordered) style.pictures[lvl] = bullet_picture(*l);
                            style.defined[lvl] = std::move(l);
                        }
                }
            }
            list_styles.push_back(style);
            const std::string name = prefix + "L" + std::to_string(list_styles.size());
            std::vector<bool> open;  // item open, per level
            auto close_level = [&] {
                if (open.back()) out += "</text:list-item>";
                out += "</text:list>";
                open.pop_back();
            };
            for (; i < end; ++i) {
                const Para& q = *blocks[i].block->para();
                const std::size_t d = std::min<std::size_t>(q.list->level, 8) + 1;
                while (open.size() > d) close_level();
                while (open.size() < d) {
                    if (!open.empty() && !open.back()) {
                        out += "<text:list-item>";
                        open.back() = true;
                    }
                    out += open.empty() ? "<text:list text:style-name=\"" + name + "\">" : "<text:list>";
                    open.push_back(false);
                }
                if (open.back()) out += "</text:list-item>";
                out += "<text:list-item>";
                open.back() = true;
                // A section that starts a page may end and begin within a list.
                if (main) start_unit(out);
                para_in(q, blocks[i].group, out);
                if (main && i + 1 < end) end_unit(last_of(i), out);
            }
            while (!open.empty()) close_level();
            out += '\n';
            if (main) end_unit(last_of(i - 1), out);
        }
    }

    // A table of contents from its title paragraph at `i`: the title, then the entries that follow
    // it, as an index whose source rebuilds them from the outline; the block after it.
    template <typename Units>
    std::size_t contents(const Units& units, std::size_t i, std::string& out, bool main) {
        const Para& title = *units[i].block->para();
        // A table whose field starts in its first entry has no title of its own.
        const bool titled = title.toc_level == 0;
        std::size_t end = i + 1;
        // The entries, up to the end of a section.
        if (!title.section)
            while (end < units.size() && units[end].group.empty()) {
                const Para* q = units[end].block->para();
                if (!q || q->toc_level == 0 || q->toc) break;
                ++end;
                if (q->section) break;
            }
        const std::string& instr = *title.toc;
        // The outline levels from the "\o" switch ("1-3"), all of them without one.
        std::uint32_t levels = 9;
        if (const std::size_t o = instr.find("\\o"); o != std::string::npos) {
            const std::size_t dash = instr.find('-', o);
            if (dash != std::string::npos && dash + 1 < instr.size() && instr[dash + 1] >= '1' &&
                instr[dash + 1] <= '9')
                levels = static_cast<std::uint32_t>(instr[dash + 1] - '0');
        }
        const bool links = instr.find("\\h") != std::string::npos;
        const bool numbers = instr.find("\\n") == std::string::npos;
        // The leader of the entries' page-number tab, as the first entry has it.
        std::string leader;
        if (const std::size_t at = titled ? i + 1 : i; end > at)
            if (const Para* first = units[at].block->para(); first && first->tabs && !first->tabs->empty()) {
                using TL = doc::props::TabLeader;
                const TL l = first->tabs->back().leader;
                leader = l == TL::dot || l == TL::middleDot ? "."
                         : l == TL::hyphen                  ? "-"
                         : l == TL::underscore              ? "_"
                                                            : " ";
            }
        const std::size_t n = ++contents_tables;
        out += fmt::format(R"(<text:table-of-content text:protected="false" text:name="{}Table of Contents{}">)",
                           prefix, n);
        out += fmt::format(
            R"(<text:table-of-content-source text:outline-level="{}" text:use-index-marks="false"><text:index-title-template text:style-name="Contents_20_Heading">)",
            levels);
        std::string title_text;
        for (const auto& in : title.inlines)
            if (const auto* t = std::get_if<model::Text>(&in); t && titled) title_text += t->text;
        out += x(title_text) + "</text:index-title-template>";
        for (std::uint32_t l = 1; l <= 10; ++l) {
            out += fmt::format(
                R"(<text:table-of-content-entry-template text:outline-level="{0}" text:style-name="Contents_20_{1}">)",
                l, std::min<std::uint32_t>(l, 9));
            if (links) out += "<text:index-entry-link-start/>";
            out += "<text:index-entry-chapter/><text:index-entry-text/>";
            if (numbers) {
                out += "<text:index-entry-tab-stop style:type=\"right\"";
                if (!leader.empty()) out += " style:leader-char=\"" + x(leader) + "\"";
                out += "/><text:index-entry-page-number/>";
            }
            if (links) out += "<text:index-entry-link-end/>";
            out += "</text:table-of-content-entry-template>";
        }
        out += "</text:table-of-content-source><text:index-body>";
        if (titled) {
            out += fmt::format(R"(<text:index-title text:name="{}Table of Contents{}_Head">)", prefix, n);
            para_in(title, {}, out);
            out += "</text:index-title>";
        } else {
            para_in(title, {}, out);
        }
        for (std::size_t k = i + 1; k < end; ++k) para_in(*units[k].block->para(), {}, out);
        ins_close(open_insertion, out);
        out += "</text:index-body></text:table-of-content>\n";
        if (main) end_unit(units[end - 1].block->para(), out);
        return end;
    }
    std::size_t contents_tables = 0;

    // The lines of a cell: its own; else none where the table's lines are the cells' own or it
    // has none, else a thin black line all round.
    static std::string cell_lines(const model::FTable& t, const model::Cell& cell) {
        if (!cell.borders)
            return t.cell_lines || t.borderless ? " fo:border=\"none\"" : " fo:border=\"0.5pt solid #000000\"";
        const auto& b = *cell.borders;
        const std::pair<const char*, const std::optional<doc::props::Border>*> sides[] = {
            {"top", &b.top}, {"left", &b.left}, {"bottom", &b.bottom}, {"right", &b.right}};
        std::string out;
        for (const auto& [name, line] : sides) {
            if (!*line || (*line)->style == doc::props::BorderStyle::none || !((*line)->width > 0)) {
                out += fmt::format(" fo:border-{}=\"none\"", name);
                continue;
            }
            using S = doc::props::BorderStyle;
            const S st = (*line)->style;
            const char* kind = st == S::double_  ? "double"
                               : st == S::dotted ? "dotted"
                               : st == S::dashed ? "dashed"
                                                 : "solid";
            out += fmt::format(" fo:border-{}=\"{} {} #{}\"", name, pt((*line)->width), kind,
                               hex((*line)->color.value_or(model::Rgb{0, 0, 0})));
        }
        return out;
    }

    void table(const model::FTable& t, std::string& out, unsigned depth) {
        auto span = [](std::uint32_t s) { return s == 0 ? 1u : std::min<std::uint32_t>(s, 63); };
        std::size_t c = 1;
        for (const auto& row : t.rows) {
            std::size_t sum = 0;
            for (const auto& cell : row) sum += span(cell.col_span);
            c = std::max(c, sum);
        }
        std::vector<float> widths(c, 468.0f / static_cast<float>(c));
        if (t.widths.size() == c &&
            std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return std::isfinite(w) && w > 0; }))
            widths = t.widths;
        ins_close(open_insertion, out);
        tables.push_back(widths);
        std::string props;
        // A section that begins with this table names its master page here: left for the next
        // paragraph, the break before the table is lost and the two sections come back as one.
        const std::string attrs = take_master(props);
        table_masters.emplace_back(attrs, props);
        const std::size_t n = tables.size();
        out += fmt::format("<table:table table:name=\"{1}Table{0}\" table:style-name=\"{1}Table{0}\">", n, prefix);
        for (std::size_t j = 1; j <= c; ++j)
            out += fmt::format("<table:table-column table:style-name=\"{}Table{}.C{}\"/>", prefix, n, j);
        // The rows that repeat on each page: a heading row that only looks like one does not
        // (bib-chernigovka_17459.docx's table would repeat its first row on every page).
        std::size_t h = 0;
        for (const auto& row : t.rows) {
            if (row.empty() || !std::all_of(row.begin(), row.end(), [](const model::Cell& x) { return x.header; }))
                break;
            ++h;
        }
        if (t.repeated_rows) h = std::min<std::size_t>(h, *t.repeated_rows);
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            if (h != 0 && r == 0) out += "<table:table-header-rows>";
            // A row of a height of its own has a style that gives it (without, the office suite
            // sets foreignElementSplit.odt re-saved on 2 pages for its 3).
            if (r < t.heights.size() && t.heights[r] && std::isfinite(t.heights[r]->value) && t.heights[r]->value > 0) {
                std::size_t style = 0;
                for (; style < row_styles.size(); ++style)
                    if (row_styles[style] == *t.heights[r]) break;
                if (style == row_styles.size()) row_styles.push_back(*t.heights[r]);
                out += fmt::format(R"(<table:table-row table:style-name="{}Row{}">)", prefix, style + 1);
            } else {
                out += "<table:table-row>";
            }
            std::size_t used = 0;
            for (const auto& cell : t.rows[r]) {
                const std::uint32_t s = span(cell.col_span);
                used += s;
                if (cell.covered) {
                    for (std::uint32_t k = 0; k < s; ++k) out += "<table:covered-table-cell/>";
                    continue;
                }
                std::size_t style = 0;
                const CellLook look{cell.shading, cell.margins, cell_lines(t, cell)};
                for (; style < cell_styles.size(); ++style)
                    if (cell_styles[style] == look) break;
                if (style == cell_styles.size()) cell_styles.push_back(look);
                out += fmt::format("<table:table-cell table:style-name=\"{}Cell{}\" office:value-type=\"string\"",
                                   prefix, style + 1);
                if (s > 1) out += fmt::format(" table:number-columns-spanned=\"{}\"", s);
                if (cell.row_span > 1) out += fmt::format(" table:number-rows-spanned=\"{}\"", cell.row_span);
                out += ">";
                if (cell.blocks.empty()) out += "<text:p text:style-name=\"Standard\"/>";
                blocks(cell.blocks, out, depth + 1);
                ins_close(open_insertion, out);
                out += "</table:table-cell>";
                for (std::uint32_t k = 1; k < s; ++k) out += "<table:covered-table-cell/>";
            }
            for (; used < c; ++used)
                out += "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>";
            out += "</table:table-row>";
            if (r + 1 == h) out += "</table:table-header-rows>";
        }
        out += "</table:table>\n";
    }

    // The parts of a date style for a date picture ("dd MMMM yyyy"): days, weekdays, months,
    // years, hours, minutes, seconds and AM/PM; the rest, quoted or escaped letters among it, as
    // text. Empty when the picture names none of them.
    static std::string date_style_parts(std::string_view picture) {
        std::string out, text;
        bool any = false;
        auto part = [&](const std::string& xml) {
            if (!text.empty()) out += "<number:text>" + x(text) + "</number:text>";
            text.clear();
            out += xml;
            any = true;
        };
        for (std::size_t i = 0; i < picture.size();) {
            const char c = picture[i];
            if (c == '\\') {  // one character as it is
                text += picture.substr(i + 1, 1);
                i += 2;
                continue;
            }
            if (c == '\'') {  // quoted text
                std::size_t end = picture.find('\'', i + 1);
                if (end == std::string_view::npos) end = picture.size();
                text += picture.substr(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            if (picture.substr(i, 5) == "AM/PM" || picture.substr(i, 5) == "am/pm") {
                part("<number:am-pm/>");
                i += 5;
                continue;
            }
            std::size_t n = 1;
            while (i + n < picture.size() && picture[i + n] == c) ++n;
            const std::string style = n >= 2 ? " number:style=\"long\"" : "";
            const std::string wide = n >= 4 ? " number:style=\"long\"" : "";
            if (c == 'd')
                part(n >= 3 ? "<number:day-of-week" + wide + "/>" : "<number:day" + style + "/>");
            else if (c == 'M')
                part(n >= 3 ? "<number:month" + wide + " number:textual=\"true\"/>" : "<number:month" + style + "/>");
            else if (c == 'y')
                part(std::string("<number:year") + (n >= 3 ? " number:style=\"long\"" : "") + "/>");
            else if (c == 'H' || c == 'h')
                part("<number:hours" + style + "/>");
            else if (c == 'm')
                part("<number:minutes" + style + "/>");
            else if (c == 's')
                part("<number:seconds" + style + "/>");
            else
                text += picture.substr(i, n);
            i += n;
        }
        if (!text.empty()) out += "<number:text>" + x(text) + "</number:text>";
        return any ? out : std::string();
    }

    // The date and time a date's text shows under its picture ("2024-03-05", "2024-03-05T09:05:00"),
    // where the text matches the picture and names a whole date: numbers, English month names,
    // weekday names passed over.
    static std::optional<std::string> date_value(std::string_view picture, std::string_view text) {
        static constexpr std::string_view kMonths[] = {"january",   "february", "march",    "april",
                                                       "may",       "june",     "july",     "august",
                                                       "september", "october",  "november", "december"};
        int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
        bool pm = false, twelve = false;
        std::size_t at = 0;
        auto number = [&](std::size_t most) -> int {
            std::size_t n = 0;
            int v = 0;
            while (n < most && at < text.size() && text[at] >= '0' && text[at] <= '9')
                v = v * 10 + (text[at++] - '0'), ++n;
            return n ? v : -1;
        };
        auto word = [&]() {
            std::string w;
            while (at < text.size() && ((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z')))
                w += static_cast<char>(text[at++] | 0x20);
            return w;
        };
        auto literal = [&](std::string_view lit) {
            if (text.substr(at, lit.size()) != lit) return false;
            at += lit.size();
            return true;
        };
        for (std::size_t i = 0; i < picture.size();) {
            const char c = picture[i];
            if (c == '\\' || c == '\'') {
                std::size_t end = c == '\\' ? std::min(i + 2, picture.size()) : picture.find('\'', i + 1);
                if (end == std::string_view::npos) end = picture.size();
                if (!literal(picture.substr(i + 1, end - i - 1))) return std::nullopt;
                i = c == '\\' ? end : end + 1;
                continue;
            }
            if (picture.substr(i, 5) == "AM/PM" || picture.substr(i, 5) == "am/pm") {
                const std::string w = word();
                if (w != "am" && w != "pm") return std::nullopt;
                pm = w == "pm";
                twelve = true;
                i += 5;
                continue;
            }
            std::size_t n = 1;
            while (i + n < picture.size() && picture[i + n] == c) ++n;
            if (c == 'd' && n >= 3) {
                if (word().empty()) return std::nullopt;
            } else if (c == 'M' && n >= 3) {
                const std::string w = word();
                month = -1;
                for (int k = 0; k < 12; ++k)
                    if (w.size() >= 3 && kMonths[k].substr(0, w.size()) == w) month = k + 1;
                if (month < 0) return std::nullopt;
            } else if (c == 'd' || c == 'M' || c == 'y' || c == 'H' || c == 'h' || c == 'm' || c == 's') {
                const int v = number(c == 'y' ? 4 : 2);
                if (v < 0) return std::nullopt;
                (c == 'd'   ? day
                 : c == 'M' ? month
                 : c == 'y' ? year
                 : c == 'm' ? minute
                 : c == 's' ? second
                            : hour) = c == 'y' && n <= 2 ? (v < 30 ? 2000 + v : 1900 + v) : v;
            } else if (!literal(picture.substr(i, n))) {
                return std::nullopt;
            }
            i += n;
        }
        if (at != text.size() || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
            minute > 59 || second > 59)
            return std::nullopt;
        if (twelve && hour == 12) hour = 0;
        if (pm) hour += 12;
        std::string out = fmt::format("{:04}-{:02}-{:02}", year, month, day);
        if (hour || minute || second) out += fmt::format("T{:02}:{:02}:{:02}", hour, minute, second);
        return out;
    }

    // Without them the office suite shows a date field in its own short form (Strict01.docx:
    // "1/5/27" for "Tuesday, January 5, 2027").
    // The date styles the document's date fields name ("N1", "N2"…), shared by the body and the
    // headers and footers: their parts.
    std::vector<std::string>* date_styles = nullptr;
    std::optional<std::string> date_style(const model::Fmt& f) {
        if (!date_styles || !f.field_code) return std::nullopt;
        const auto picture = model::date_picture(*f.field_code);
        const std::string parts = picture ? date_style_parts(*picture) : std::string();
        if (parts.empty()) return std::nullopt;
        for (std::size_t k = 0; k < date_styles->size(); ++k)
            if ((*date_styles)[k] == parts) return "N" + std::to_string(k + 1);
        date_styles->push_back(parts);
        return "N" + std::to_string(date_styles->size());
    }
};

// The columns of a page layout or a text section.
std::string columns_xml(const doc::section::Columns& c) {
    std::string out = fmt::format(R"(<style:columns fo:column-count="{}" fo:column-gap="{}">)",
                                  std::clamp<std::uint32_t>(c.count, 1, 45), pt(c.space));
    if (c.separator)
        out +=
            R"(<style:column-sep style:style="solid" style:width="0.5pt" style:color="#000000" style:height="100%"/>)";
    return out + "</style:columns>";
}

// The automatic styles a writer's text uses, and the styles of its text sections.
std::string automatic_styles(const Writer& w) {
    std::string out;
    for (const auto& st : w.text_styles)
        out += "<style:style style:name=\"" + st.name + "\" style:family=\"text\"" +
               (st.parent.empty() ? std::string() : " style:parent-style-name=\"" + st.parent + "\"") +
               "><style:text-properties" + st.props + "/></style:style>";
    for (const auto& [clip, name] : w.graphic_styles)
        out += "<style:style style:name=\"" + name +
               "\" style:family=\"graphic\"><style:graphic-properties fo:clip=\"" + clip + "\"/></style:style>";
    for (const auto& st : w.para_styles) {
        out += "<style:style style:name=\"" + st.name + "\" style:family=\"paragraph\" style:parent-style-name=\"" +
               st.parent + "\"" + st.attrs + ">";
        if (!st.children.empty())
            out += "<style:paragraph-properties" + st.props + ">" + st.children + "</style:paragraph-properties>";
        else if (!st.props.empty())
            out += "<style:paragraph-properties" + st.props + "/>";
        out += "</style:style>";
    }
    for (std::size_t n = 0; n < w.list_styles.size(); ++n) {
        out += "<text:list-style style:name=\"" + w.prefix + "L" + std::to_string(n + 1) + "\">";
        for (int k = 1; k <= 9; ++k) {
            const int m = (k - 1) % 3;
            const auto& style = w.list_styles[n];
            const std::size_t lvl = static_cast<std::size_t>(k - 1);
            if (const auto& l = style.defined[lvl]) {
                if (const auto& pic = style.pictures[lvl])
                    out += fmt::format(
                        R"(<text:list-level-style-image text:level="{}" xlink:href="{}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment" fo:width="{}" fo:height="{}" style:vertical-pos="middle" style:vertical-rel="line"><style:list-level-label-alignment text:label-followed-by="{}" text:list-tab-stop-position="{}" fo:text-indent="{}" fo:margin-left="{}"/></style:list-level-properties></text:list-level-style-image>)",
                        k, x(pic->path), pt(pic->w), pt(pic->h), followed_by(l->suffix), pt(l->indent), pt(-l->hanging),
                        pt(l->indent));
                else
                    out += level_style(*l, k, style.numbered[lvl], style.start[lvl], w.label_styles);
                continue;
            }
            if (style.numbered[lvl])
                out += fmt::format(
                    R"(<text:list-level-style-number text:level="{}" style:num-suffix="." style:num-format="{}"{}>)", k,
                    m == 0   ? "1"
                    : m == 1 ? "a"
                             : "i",
                    style.start[lvl] > 1 ? fmt::format(R"( text:start-value="{}")", style.start[lvl]) : "");
            else
                out += fmt::format(R"(<text:list-level-style-bullet text:level="{}" text:bullet-char="{}">)", k,
                                   m == 0   ? "\xE2\x80\xA2"
                                   : m == 1 ? "\xE2\x97\xA6"
                                            : "\xE2\x96\xAA");
            out += fmt::format(
                R"(<style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" text:list-tab-stop-position="{0}" fo:text-indent="-18pt" fo:margin-left="{0}"/></style:list-level-properties>)",
                pt(36.0f * static_cast<float>(k)));
            out += style.numbered[lvl] ? "</text:list-level-style-number>" : "</text:list-level-style-bullet>";
        }
        out += "</text:list-style>";
    }
    for (std::size_t n = 0; n < w.tables.size(); ++n) {
        float sum = 0;
        for (float v : w.tables[n]) sum += v;
        out += fmt::format(
            R"(<style:style style:name="{}Table{}" style:family="table"{}><style:table-properties style:width="{}" table:align="margins"{}/></style:style>)",
            w.prefix, n + 1, w.table_masters[n].first, pt(sum), w.table_masters[n].second);
        for (std::size_t j = 0; j < w.tables[n].size(); ++j)
            out += fmt::format(
                R"(<style:style style:name="{}Table{}.C{}" style:family="table-column"><style:table-column-properties style:column-width="{}"/></style:style>)",
                w.prefix, n + 1, j + 1, pt(w.tables[n][j]));
    }
    for (std::size_t n = 0; n < w.cell_styles.size(); ++n) {
        out +=
            fmt::format(R"(<style:style style:name="{}Cell{}" style:family="table-cell"><style:table-cell-properties)",
                        w.prefix, n + 1);
        // Without margins of its own a cell keeps the padding it has always been given. Its own
        // margins and lines: with 4 pt and a black line for every cell, the office suite sets
        // bib-chernigovka_17459.docx re-saved on 14 pages for its 12.
        const auto& m = w.cell_styles[n].margins;
        if (!m)
            out += " fo:padding=\"4pt\"";
        else if ((*m)[0] == (*m)[1] && (*m)[0] == (*m)[2] && (*m)[0] == (*m)[3])
            out += " fo:padding=\"" + pt((*m)[0]) + "\"";
        else
            out +=
                fmt::format(R"( fo:padding-top="{}" fo:padding-left="{}" fo:padding-bottom="{}" fo:padding-right="{}")",
                            pt((*m)[0]), pt((*m)[1]), pt((*m)[2]), pt((*m)[3]));
        out += w.cell_styles[n].lines;
        if (w.cell_styles[n].shading) out += " fo:background-color=\"#" + hex(*w.cell_styles[n].shading) + "\"";
        out += "/></style:style>";
    }
    for (std::size_t n = 0; n < w.row_styles.size(); ++n)
        out += fmt::format(
            R"(<style:style style:name="{}Row{}" style:family="table-row"><style:table-row-properties {}="{}"/></style:style>)",
            w.prefix, n + 1, w.row_styles[n].exact ? "style:row-height" : "style:min-row-height",
            pt(w.row_styles[n].value));
    for (std::size_t n = 0; n < w.text_sections.size(); ++n)
        out += fmt::format(R"(<style:style style:name="Sect{}" style:family="section"><style:section-properties>)",
                           n + 1) +
               columns_xml(w.text_sections[n]) + "</style:section-properties></style:style>";
    return out;
}

// The page layout of a section: its page, margins and columns, and the areas of its header and
// footer, whose page margins are their distances from the edges; the text begins where the
// section's margins put it unless they hold more.
std::string page_layout(const doc::section::SectionProps& s, std::size_t k, bool header, bool footer) {
    std::string out = "<style:page-layout style:name=\"pm" + std::to_string(k + 1) + "\"><style:page-layout-properties";
    out += " fo:page-width=\"" + pt(s.pageW) + "\" fo:page-height=\"" + pt(s.pageH) + "\"";
    const float top = header ? std::min(s.header, s.marginTop) : s.marginTop;
    const float bottom = footer ? std::min(s.footer, s.marginBottom) : s.marginBottom;
    out += " fo:margin-top=\"" + pt(top) + "\" fo:margin-bottom=\"" + pt(bottom) + "\"";
    out += " fo:margin-left=\"" + pt(s.marginLeft) + "\" fo:margin-right=\"" + pt(s.marginRight) + "\"";
    out += std::string(" style:print-orientation=\"") + (s.pageW > s.pageH ? "landscape" : "portrait") + "\"";
    // Vertical text: top to bottom, its lines from right to left.
    if (s.textDirection == doc::props::TextDirection::down) out += " style:writing-mode=\"tb-rl\"";
    if (s.columns.count > 1)
        out += ">" + columns_xml(s.columns) + "</style:page-layout-properties>";
    else
        out += "/>";
    if (header)
        out += "<style:header-style><style:header-footer-properties fo:min-height=\"" + pt(s.marginTop - top) +
               "\" fo:margin-bottom=\"0pt\"/></style:header-style>";
    if (footer)
        out += "<style:footer-style><style:header-footer-properties fo:min-height=\"" + pt(s.marginBottom - bottom) +
               "\" fo:margin-top=\"0pt\"/></style:footer-style>";
    return out + "</style:page-layout>";
}

}  // namespace

namespace {

// The label's own colour, size and font, as text properties; nothing without any.
std::string label_props(const doc::numbering::Level& l) {
    std::string props;
    if (l.chr.color && l.chr.color->rgb) props += " fo:color=\"#" + hex(*l.chr.color->rgb) + "\"";
    if (l.chr.size && *l.chr.size >= 1 && *l.chr.size <= 1638) props += " fo:font-size=\"" + pt(*l.chr.size) + "\"";
    if (l.chr.font && !l.chr.font->empty()) props += " fo:font-family=\"'" + x(*l.chr.font) + "'\"";
    return props;
}

// The label's look as the level's own text properties, and the text style that gives it, which
// is where the office suite looks for a label's colour and size.
std::string label_look(const doc::numbering::Level& l) {
    const std::string props = label_props(l);
    return props.empty() ? std::string() : "<style:text-properties" + props + "/>";
}
std::string label_style_attr(const doc::numbering::Level& l, LabelStyles* labels) {
    const std::string props = label_props(l);
    if (props.empty() || !labels) return {};
    auto it = std::find(labels->begin(), labels->end(), props);
    if (it == labels->end()) it = labels->insert(labels->end(), props);
    return " text:style-name=\"ListLabel_20_" + std::to_string(it - labels->begin() + 1) + "\"";
}

// The common text styles of the list labels.
std::string label_styles_xml(const LabelStyles& labels) {
    std::string out;
    for (std::size_t k = 0; k < labels.size(); ++k)
        out += fmt::format(
            R"(<style:style style:name="ListLabel_20_{0}" style:display-name="ListLabel {0}" style:family="text"><style:text-properties{1}/></style:style>)",
            k + 1, labels[k]);
    return out;
}

// One level of a list style from the document's definition of it: level `k` from 1.
std::string level_style(const doc::numbering::Level& l, int k, bool numbered, std::uint32_t start,
                        LabelStyles* labels) {
    std::string out;
    const std::string indent =
        fmt::format(
            R"(<style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="{}" text:list-tab-stop-position="{}" fo:text-indent="{}" fo:margin-left="{}"/></style:list-level-properties>)",
            followed_by(l.suffix), pt(l.indent), pt(-l.hanging), pt(l.indent)) +
        label_look(l);
    const std::string named = label_style_attr(l, labels);
    if (!numbered) {
        std::string bullet = l.text.empty() ? std::string("\xE2\x80\xA2") : l.text;
        if (!bullet.empty()) bullet = bullet.substr(0, base::utf8::decode(bullet, 0).len);
        return fmt::format(R"(<text:list-level-style-bullet text:level="{}"{} text:bullet-char="{}">)", k, named,
                           x(bullet)) +
               indent + "</text:list-level-style-bullet>";
    }
    const LabelParts parts = label_parts(l.text);
    out = fmt::format(R"(<text:list-level-style-number text:level="{}"{} style:num-format="{}")", k, named,
                      parts.shown ? num_format_of(l.format) : "");
    if (!parts.prefix.empty()) out += " style:num-prefix=\"" + x(parts.prefix) + "\"";
    if (!parts.suffix.empty()) out += " style:num-suffix=\"" + x(parts.suffix) + "\"";
    if (parts.shown > 1) out += " text:display-levels=\"" + std::to_string(parts.shown) + "\"";
    const std::uint32_t first = start > 1 ? start : l.start;
    if (first != 1) out += " text:start-value=\"" + std::to_string(first) + "\"";
    return out + ">" + indent + "</text:list-level-style-number>";
}

std::string text_props(const model::Fmt& f, const model::Fmt& styled) {
    std::string props;
    if (f.bold && !styled.bold)
        props += R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold")";
    else if (!f.bold && (f.not_bold || styled.bold))
        props += R"( fo:font-weight="normal" style:font-weight-asian="normal" style:font-weight-complex="normal")";
    if (f.italic && !styled.italic)
        props += R"( fo:font-style="italic" style:font-style-asian="italic" style:font-style-complex="italic")";
    else if (!f.italic && styled.italic)
        props += R"( fo:font-style="normal" style:font-style-asian="normal" style:font-style-complex="normal")";
    if (f.underline && !styled.underline)
        props +=
            R"( style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color")";
    else if (!f.underline && styled.underline)
        props += R"( style:text-underline-style="none")";
    if (f.strike && !styled.strike)
        props += R"( style:text-line-through-style="solid")";
    else if (!f.strike && styled.strike)
        props += R"( style:text-line-through-style="none")";
    if (f.superscript && !styled.superscript)
        props += R"( style:text-position="super 58%")";
    else if (f.subscript && !f.superscript && !styled.subscript)
        props += R"( style:text-position="sub 58%")";
    else if (!f.superscript && !f.subscript && (styled.superscript || styled.subscript))
        props += R"( style:text-position="0% 100%")";
    if (f.small_caps && !styled.small_caps)
        props += R"( fo:font-variant="small-caps")";
    else if (!f.small_caps && styled.small_caps)
        props += R"( fo:font-variant="normal")";
    if (f.caps && !styled.caps)
        props += R"( fo:text-transform="uppercase")";
    else if (!f.caps && styled.caps)
        props += R"( fo:text-transform="none")";
    if (f.color && f.color != styled.color) props += " fo:color=\"#" + hex(*f.color) + "\"";
    if (f.background && f.background != styled.background)
        props += " fo:background-color=\"#" + hex(*f.background) + "\"";
    if (f.size && f.size != styled.size) props += " fo:font-size=\"" + pt(*f.size) + "\"";
    if (f.code && !styled.code) {
        props += " fo:font-family=\"'" + std::string(kMono) +
                 R"('" style:font-family-generic="modern" style:font-pitch="fixed")";
    } else if (!f.code && f.font && f.font != styled.font) {
        std::string name;
        for (char c : *f.font)
            if (c != '\'') name += c;
        props += " fo:font-family=\"'" + x(name) + "'\"";
    }
    return props;
}

// The paragraph and text properties of a style's look, as elements.
std::string style_props_xml(const model::FStyle& st) {
    std::string out;
    if (!st.character) {
        std::string props;
        if (st.align) {
            using A = doc::props::Align;
            props += std::string(" fo:text-align=\"") +
                     (*st.align == A::center  ? "center"
                      : *st.align == A::right ? "end"
                      : *st.align == A::left  ? "start"
                                              : "justify") +
                     "\"";
        }
        auto length = [&](const char* name, const std::optional<float>& v) {
            if (v && std::isfinite(*v)) props += std::string(" ") + name + "=\"" + pt(*v) + "\"";
        };
        length("fo:margin-top", st.space_before);
        length("fo:margin-bottom", st.space_after);
        length("fo:margin-left", st.indent_left);
        length("fo:margin-right", st.indent_right);
        length("fo:text-indent", st.indent_first);
        props += line_height(st.line_spacing);
        if (!props.empty()) out += "<style:paragraph-properties" + props + "/>";
    }
    if (const std::string text = text_props(st.fmt, model::Fmt{}); !text.empty())
        out += "<style:text-properties" + text + "/>";
    return out;
}

// The styles of the user's as common styles, each after its base.
std::string user_styles_xml(const std::vector<model::FStyle>& styles) {
    std::string out;
    for (const auto& st : styles) {
        const std::string parent = !st.base.empty() ? user_style_name(st.base) : st.character ? "" : "Standard";
        out += "<style:style style:name=\"" + user_style_name(st.name) + "\" style:display-name=\"" + x(st.name) +
               "\" style:family=\"" + (st.character ? "text" : "paragraph") + "\"" +
               (parent.empty() ? std::string() : " style:parent-style-name=\"" + parent + "\"") + ">" +
               style_props_xml(st) + "</style:style>";
    }
    return out;
}

// "Standard", the body text's style, with what the document's Normal style sets itself over the
// defaults: its paragraphs, and the styles based on it, do not repeat it.
std::string standard_style_xml(const doc::Document& d) {
    model::FStyle look;
    if (const auto* normal = d.styles.get("Normal"); normal && normal->kind == doc::styles::StyleKind::paragraph) {
        const auto& pp = normal->para;
        model::take_spacing(look, pp);
        look.align = pp.align;
        look.fmt.size = normal->chr.size;
        if (normal->chr.font && normal->chr.font != d.styles.defaultChr.font) look.fmt.font = normal->chr.font;
    }
    const std::string props = style_props_xml(look);
    return R"(<style:style style:name="Standard" style:family="paragraph" style:class="text")" +
           (props.empty() ? std::string("/>") : ">" + props + "</style:style>");
}

// The "fo:line-height" of a line spacing, with its leading space; nothing for none.
std::string line_height(const std::optional<doc::props::LineSpacing>& ls) {
    if (!ls) return {};
    using R = doc::props::LineSpacing::Rule;
    if (ls->rule == R::multiple) return " fo:line-height=\"" + fmt::format("{}", std::lround(ls->value * 100)) + "%\"";
    if (ls->rule == R::atLeast) return " style:line-height-at-least=\"" + pt(ls->value) + "\"";
    return " fo:line-height=\"" + pt(ls->value) + "\"";
}

// The paragraph and text properties of heading style `level` as the document's sheet has them;
// `size` where the sheet gives none. With fixed heading looks the office suite sets our files
// out otherwise (compdocfileformat.odt re-saved: 25 pages for its 26).
std::string heading_props(const doc::styles::StyleSheet& sheet, int level, float size) {
    const doc::styles::Style* st = sheet.get("Heading" + std::to_string(level));
    const auto& dp = sheet.defaultPara;
    std::optional<float> before = dp.spaceBefore, after = dp.spaceAfter;
    doc::props::CharProps c;
    if (st) {
        if (st->para.spaceBefore) before = st->para.spaceBefore;
        if (st->para.spaceAfter) after = st->para.spaceAfter;
        c = st->chr;
    }
    std::string out = "<style:paragraph-properties fo:margin-top=\"" + pt(before.value_or(0)) +
                      "\" fo:margin-bottom=\"" + pt(after.value_or(0)) + "\"/><style:text-properties";
    if (c.font) out += " fo:font-family=\"'" + x(*c.font) + "'\"";
    out += " fo:font-size=\"" + pt(c.size.value_or(size)) + "\"";
    if (c.bold) out += std::string(" fo:font-weight=\"") + (*c.bold ? "bold" : "normal") + "\"";
    if (c.italic) out += std::string(" fo:font-style=\"") + (*c.italic ? "italic" : "normal") + "\"";
    if (c.color && c.color->rgb) out += " fo:color=\"#" + hex(*c.color->rgb) + "\"";
    return out + "/>";
}

// The styles of a table of contents: its title's and one for each level's entries.
std::string contents_styles() {
    std::string out =
        R"(<style:style style:name="Contents_20_Heading" style:display-name="Contents Heading" style:family="paragraph" style:parent-style-name="Heading" style:next-style-name="Standard" style:class="index">)"
        R"(<style:text-properties fo:font-size="16pt" fo:font-weight="bold"/></style:style>)";
    for (int l = 1; l <= 9; ++l)
        out += fmt::format(
            R"(<style:style style:name="Contents_20_{0}" style:display-name="Contents {0}" style:family="paragraph" style:parent-style-name="Standard" style:class="index"/>)",
            l);
    return out;
}

// The outline numbering of the headings: the levels of the list the first numbered heading is
// numbered by; nothing when no heading is numbered. Without it the office suite shows the
// headings of compdocfileformat.odt re-saved without their numbers ("1.1").
std::string outline_style(const doc::Document& d, const model::Flow& flow) {
    std::optional<std::uint32_t> num;
    for (const auto& b : flow.blocks)
        if (const Para* p = b.para(); p && p->kind == ParaKind::Heading && p->list && p->list->num) {
            num = p->list->num;
            break;
        }
    if (!num) return {};
    std::string out = "<text:outline-style style:name=\"Outline\">";
    for (std::uint8_t i = 0; i < 10; ++i) {
        std::string format, prefix, suffix;
        std::size_t shown = 1;
        std::uint32_t start = 1;
        std::string_view followed = "listtab";
        if (auto l = i < 9 ? d.numbering.level(*num, i) : std::nullopt) {
            using F = doc::NumFormat;
            start = l->start;
            using S = doc::numbering::LevelSuffix;
            followed = l->suffix == S::space ? "space" : l->suffix == S::nothing ? "nothing" : "listtab";
            format = l->format == F::none          ? ""
                     : l->format == F::lowerRoman  ? "i"
                     : l->format == F::upperRoman  ? "I"
                     : l->format == F::lowerLetter ? "a"
                     : l->format == F::upperLetter ? "A"
                                                   : "1";
            // "%1.%2)": the text before the first number and after the last, and how many
            // levels' numbers it shows.
            const std::string& t = l->text;
            const std::size_t first = t.find('%');
            std::size_t last = std::string::npos;
            shown = 0;
            for (std::size_t k = 0; k + 1 < t.size(); ++k)
                if (t[k] == '%' && t[k + 1] >= '1' && t[k + 1] <= '9') ++shown, last = k + 2;
            if (first == std::string::npos || shown == 0) {
                prefix = t;
                shown = 1;
                if (!format.empty()) format.clear();
            } else {
                prefix = t.substr(0, first);
                suffix = t.substr(last);
            }
        }
        out += fmt::format(R"(<text:outline-level-style text:level="{}" style:num-format="{}")", i + 1, format);
        if (!prefix.empty()) out += " style:num-prefix=\"" + x(prefix) + "\"";
        if (!suffix.empty()) out += " style:num-suffix=\"" + x(suffix) + "\"";
        if (shown > 1) out += " text:display-levels=\"" + std::to_string(shown) + "\"";
        if (start != 1) out += " text:start-value=\"" + std::to_string(start) + "\"";
        out +=
            "><style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
            "<style:list-level-label-alignment text:label-followed-by=\"" +
            std::string(followed) + "\"/></style:list-level-properties></text:outline-level-style>";
    }
    return out + "</text:outline-style>";
}

}  // namespace

std::expected<std::string, std::string> export_(const doc::Document& d) {
    model::Flow flow = model::flow_of(d, true, true, true);
    // The sections in order, the last one the document's last section.
    std::vector<const doc::section::SectionProps*> sections;
    for (std::size_t i = 0; i < flow.blocks.size(); ++i) {
        const Para* p = flow.blocks[i].para();
        if (!p || !p->section) continue;
        sections.push_back(p->section.get());
        // An empty paragraph after a page break, first in a section that starts a page, stands
        // on that page, and what follows it on the next: its break goes on to the next paragraph,
        // since the master page's own break is the only one a page's first paragraph can have.
        if (p->section->start == doc::section::SectionStart::continuous || i + 2 >= flow.blocks.size()) continue;
        Para* first = flow.blocks[i + 1].para();
        Para* next = flow.blocks[i + 2].para();
        if (first && next && first->page_break_before && first->inlines.empty() && !first->section) {
            first->page_break_before = false;
            next->page_break_before = true;
        }
    }
    sections.push_back(&d.lastSection);
    std::vector<std::string> date_styles;
    Writer w;
    w.outline_numbered = std::any_of(flow.blocks.begin(), flow.blocks.end(), [](const model::FBlock& b) {
        const Para* p = b.para();
        return p && p->kind == ParaKind::Heading && p->list && p->list->num;
    });
    w.sections = &sections;
    w.user_styles = &flow.styles;
    w.numbering = &d.numbering;
    w.media = &d.media;
    w.date_styles = &date_styles;
    LabelStyles label_styles;
    w.label_styles = &label_styles;
    std::string body;
    w.blocks(flow.blocks, body, 0);
    if (w.section_open) body += "</text:section>\n";
    ins_close(w.open_insertion, body);

    // A master page for each section that starts a page, with the headers and footers it shows:
    // its own, else those of the sections before it. Their text has styles of its own in the
    // styles part.
    Writer margins;
    margins.prefix = "M";
    margins.user_styles = &flow.styles;
    margins.date_styles = &date_styles;
    margins.label_styles = &label_styles;
    std::string layouts, masters;
    doc::section::HeaderSet headers, footers;
    // Each header or footer with its tracked changes, which it lists first.
    auto part_xml = [&](std::optional<std::uint32_t> id) {
        std::string out;
        auto part = id ? d.parts.find(*id) : d.parts.end();
        const std::size_t regions_before = margins.regions.size();
        if (part != d.parts.end()) margins.blocks(model::flow_blocks(d, part->second.blocks, 0, true, true), out, 0);
        ins_close(margins.open_insertion, out);
        if (out.empty()) return std::string("<text:p text:style-name=\"Standard\"/>");
        if (margins.regions.size() > regions_before) {
            std::string changes = "<text:tracked-changes>";
            for (std::size_t k = regions_before; k < margins.regions.size(); ++k) changes += margins.regions[k];
            out = changes + "</text:tracked-changes>" + out;
        }
        return out;
    };
    auto inherit = [](doc::section::HeaderSet& into, const doc::section::HeaderSet& own) {
        if (own.default_) into.default_ = own.default_;
        if (own.first) into.first = own.first;
        if (own.even) into.even = own.even;
    };
    const bool facing = d.settings.evenOddHeaders;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const doc::section::SectionProps& s = *sections[k];
        inherit(headers, s.headers);
        inherit(footers, s.footers);
        using SS = doc::section::SectionStart;
        if (k != 0 && s.start == SS::continuous) continue;
        std::string areas;
        bool shown[2] = {false, false};
        for (int f = 0; f < 2; ++f) {
            const doc::section::HeaderSet& set = f ? footers : headers;
            const std::string name = f ? "footer" : "header";
            const bool first = s.titlePage && (set.first || set.default_);
            const bool even = facing && (set.even || set.default_);
            if (!set.default_ && !first && !even) continue;
            shown[f] = true;
            areas += "<style:" + name + ">" + part_xml(set.default_) + "</style:" + name + ">";
            if (even) areas += "<style:" + name + "-left>" + part_xml(set.even) + "</style:" + name + "-left>";
            if (first) areas += "<style:" + name + "-first>" + part_xml(set.first) + "</style:" + name + "-first>";
        }
        layouts += page_layout(s, k, shown[0], shown[1]);
        masters += "<style:master-page style:name=\"" + Writer::master_name(k) + "\" style:page-layout-name=\"pm" +
                   std::to_string(k + 1) + "\">" + areas + "</style:master-page>";
    }

    std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + std::string(kNs) +
                          "><office:automatic-styles>";
    content += automatic_styles(w);
    content += "</office:automatic-styles><office:body><office:text>\n";
    if (!w.regions.empty() || d.settings.trackChanges) {
        content += std::string("<text:tracked-changes text:track-changes=\"") +
                   (d.settings.trackChanges ? "true" : "false") + "\">";
        for (const auto& r : w.regions) content += r;
        content += "</text:tracked-changes>\n";
    }
    content += body + "</office:text></office:body></office:document-content>\n";

    const std::string font = d.styles.defaultChr.font ? *d.styles.defaultChr.font : std::string("Aptos");
    const auto& dp = d.styles.defaultPara;
    std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + std::string(kNs) + ">";
    // The document's roman (serif) faces, declared so that a reader missing one shows a serif:
    // without them our own file, opened again, draws a missing serif face in a sans face.
    if (!d.settings.romanFonts.empty()) {
        styles += "<office:font-face-decls>";
        std::size_t n = 0;
        for (const auto& f : d.settings.romanFonts) {
            if (f.empty() || ++n > 2000) continue;
            styles += "<style:font-face style:name=\"" + x(f) + "\" svg:font-family=\"'" + x(f) +
                      "'\" style:font-family-generic=\"roman\"/>";
        }
        styles += "</office:font-face-decls>";
    }
    styles += "<office:styles>";
    // The document's own defaults: with 8 pt below and 12 pt text for every document, the office
    // suite sets equation-1.docx re-saved on 8 pages for its 6.
    styles += "<style:default-style style:family=\"paragraph\"><style:paragraph-properties fo:margin-top=\"" +
              pt(dp.spaceBefore.value_or(0)) + "\" fo:margin-bottom=\"" + pt(dp.spaceAfter.value_or(0)) + "\"" +
              line_height(dp.lineSpacing) + "/><style:text-properties fo:font-family=\"'" + x(font) +
              "'\" fo:font-size=\"" + pt(d.styles.defaultChr.size.value_or(12)) + "\"/></style:default-style>";
    styles += standard_style_xml(d);
    styles +=
        R"(<style:style style:name="Heading" style:family="paragraph" style:parent-style-name="Standard" style:class="text"><style:paragraph-properties fo:keep-with-next="always"/></style:style>)";
    constexpr int kSizes[] = {20, 16, 14, 12, 12, 11};
    for (int l = 1; l <= 6; ++l)
        styles += fmt::format(
            R"(<style:style style:name="Heading_20_{0}" style:display-name="Heading {0}" style:family="paragraph" style:parent-style-name="Heading" style:next-style-name="Standard" style:default-outline-level="{0}" style:class="text">{1}</style:style>)",
            l, heading_props(d.styles, l, kSizes[l - 1]));
    styles += outline_style(d, flow);
    styles +=
        R"(<style:style style:name="Title" style:family="paragraph" style:parent-style-name="Standard" style:class="chapter"><style:text-properties fo:font-size="28pt"/></style:style>)"
        R"(<style:style style:name="Quotations" style:family="paragraph" style:parent-style-name="Standard" style:class="html"><style:paragraph-properties fo:margin-left="36pt" fo:margin-right="36pt"/><style:text-properties fo:font-style="italic" fo:color="#404040"/></style:style>)";
    styles +=
        R"(<style:style style:name="Preformatted_20_Text" style:display-name="Preformatted Text" style:family="paragraph" style:parent-style-name="Standard" style:class="html"><style:paragraph-properties fo:margin-top="0pt" fo:margin-bottom="0pt"/><style:text-properties fo:font-family="')" +
        std::string(kMono) +
        R"('" style:font-family-generic="modern" style:font-pitch="fixed" fo:font-size="10pt"/></style:style>)";
    styles += user_styles_xml(flow.styles);
    if (w.contents_tables > 0 || margins.contents_tables > 0) styles += contents_styles();
    const std::string margin_styles = automatic_styles(margins);
    styles += label_styles_xml(label_styles);
    for (std::size_t k = 0; k < date_styles.size(); ++k)
        styles += "<number:date-style style:name=\"N" + std::to_string(k + 1) + "\">" + date_styles[k] +
                  "</number:date-style>";
    styles += "</office:styles><office:automatic-styles>" + layouts + margin_styles +
              "</office:automatic-styles><office:master-styles>" + masters +
              "</office:master-styles></office:document-styles>\n";

    const auto& m = flow.meta;
    std::string meta = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta " + std::string(kNs) +
                       "><office:meta><meta:generator>Velmarrow Dore</meta:generator>";
    if (!m.title.empty()) meta += "<dc:title>" + x(m.title) + "</dc:title>";
    if (!m.subject.empty()) meta += "<dc:subject>" + x(m.subject) + "</dc:subject>";
    if (!m.description.empty()) meta += "<dc:description>" + x(m.description) + "</dc:description>";
    if (!m.author.empty())
        meta += "<meta:initial-creator>" + x(m.author) + "</meta:initial-creator><dc:creator>" + x(m.author) +
                "</dc:creator>";
    std::size_t at = 0;
    while (at <= m.keywords.size()) {
        const std::size_t cut = m.keywords.find_first_of(",;", at);
        const std::string_view piece = base::trim_white_space(
            std::string_view(m.keywords).substr(at, cut == std::string::npos ? std::string::npos : cut - at));
        if (!piece.empty()) meta += "<meta:keyword>" + x(piece) + "</meta:keyword>";
        if (cut == std::string::npos) break;
        at = cut + 1;
    }
    std::string date = m.date;
    while (!date.empty() && date.back() == 'Z') date.pop_back();
    if (!date.empty()) meta += "<meta:creation-date>" + x(date) + "</meta:creation-date>";
    meta += "</office:meta></office:document-meta>\n";

    std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">\n"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>\n"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>\n";
    // Where the larger of the space below a paragraph and the space above the next stands alone,
    // the settings say so; without them the spaces add up (and the office suite keeps its older
    // ways for the rest, as for a file of settings without such items).
    // Endnotes follow the text, as they do here, where the office suite would otherwise give them
    // a page of their own.
    const bool endnotes = w.endnotes > 0;
    const bool settings = !d.settings.sumParagraphSpacing || endnotes;
    if (settings)
        manifest += "<manifest:file-entry manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/>\n";
    w.pictures.insert(w.pictures.end(), margins.pictures.begin(), margins.pictures.end());
    w.formulas.insert(w.formulas.end(), margins.formulas.begin(), margins.formulas.end());
    for (const auto& [folder, math] : w.formulas)
        manifest +=
            "<manifest:file-entry manifest:full-path=\"" + x(folder) +
            "/\" manifest:version=\"1.3\" manifest:media-type=\"application/vnd.oasis.opendocument.formula\"/>\n"
            "<manifest:file-entry manifest:full-path=\"" +
            x(folder) + "/content.xml\" manifest:media-type=\"text/xml\"/>\n";
    for (const auto& p : w.pictures)
        manifest +=
            "<manifest:file-entry manifest:full-path=\"" + x(p.path) + "\" manifest:media-type=\"" + p.mime + "\"/>\n";
    manifest += "</manifest:manifest>\n";

    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("META-INF/manifest.xml", std::move(manifest));
    parts.emplace_back("content.xml", std::move(content));
    parts.emplace_back("styles.xml", std::move(styles));
    parts.emplace_back("meta.xml", std::move(meta));
    if (settings)
        parts.emplace_back(
            "settings.xml",
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" xmlns:ooo=\"http://openoffice.org/2004/office\" "
                "office:version=\"1.3\"><office:settings><config:config-item-set config:name=\"ooo:configuration-settings\">"
                "<config:config-item config:name=\"AddParaTableSpacing\" config:type=\"boolean\">") +
                (d.settings.sumParagraphSpacing ? "true" : "false") + "</config:config-item>" +
                (endnotes ? "<config:config-item config:name=\"ContinuousEndnotes\" "
                            "config:type=\"boolean\">true</config:config-item>"
                          : "") +
                "</config:config-item-set></office:settings></office:document-settings>\n");
    for (const auto& p : w.pictures) parts.emplace_back(p.path, std::string(p.bytes->begin(), p.bytes->end()));
    for (const auto& [folder, math] : w.formulas)
        parts.emplace_back(folder + "/content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + math + "\n");
    // The media type is stored (readers find it at a fixed place, never compressed), pictures as
    // they are, and no entry carries file permissions.
    auto bytes = zip::zip_entries(parts, zip::ZipOptions{{"mimetype", "Pictures/"}, false});
    if (!bytes) return std::unexpected("ODT: " + bytes.error().message());
    return std::move(*bytes);
}

}  // namespace quirewell::formats::odt
