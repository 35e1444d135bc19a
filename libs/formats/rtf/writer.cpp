// The RTF writer: the main story's interchange flow (tracked changes kept) as 7-bit RTF with
// a font table, colour table, fixed style sheet, list table, revision table and document
// information, with every section's page setup, headers and footers. Comments are not written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/link.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/hub/flow.hpp"
#include "formats/rtf/common.hpp"
#include "formats/rtf/rtf.hpp"
#include "picture/picture.hpp"

namespace quirewell::formats::rtf {

namespace {

using model::Cell;
using model::FBlock;
using model::FTable;
using model::Para;
using model::ParaKind;
using model::Rgb;

std::int64_t twips(double pt) {
    const double t = std::round(pt * 20);
    if (!(t == t)) return 0;
    return static_cast<std::int64_t>(std::clamp(t, -9.2e18, 9.2e18));
}

// How a picture is written: PNG and JPEG bytes as they are, an enhanced or Windows metafile as
// it is (less a Windows one's placeable header, `skip` bytes), and a picture in any other form
// that decodes as a PNG of its pixels (`png`). None for bytes that are none of these: RTF has no
// place for them.
struct Blip {
    enum class Kind { png, jpeg, emf, wmf } kind = Kind::png;
    std::size_t skip = 0;
    std::vector<std::uint8_t> png;
};

std::optional<Blip> blip_of(const std::vector<std::uint8_t>& b) {
    const std::string_view word = model::picture_format(b);
    if (word == "png") return Blip{Blip::Kind::png, 0, {}};
    if (word == "jpeg") return Blip{Blip::Kind::jpeg, 0, {}};
    if (b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[40] == ' ' && b[41] == 'E' &&
        b[42] == 'M' && b[43] == 'F')
        return Blip{Blip::Kind::emf, 0, {}};
    const bool placeable = b.size() > 22 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A;
    const std::size_t skip = placeable ? 22 : 0;
    if (b.size() >= skip + 18 && (b[skip] == 1 || b[skip] == 2) && b[skip + 1] == 0 && b[skip + 2] == 9 &&
        b[skip + 3] == 0)
        return Blip{Blip::Kind::wmf, skip, {}};
    auto px = model::decode_bounded(b);
    if (!px) return std::nullopt;
    auto png = picture::encode_png(px->w, px->h, px->rgba);
    if (!png.error.empty() || png.bytes.empty()) return std::nullopt;
    return Blip{Blip::Kind::png, 0, std::move(png.bytes)};
}

constexpr int kHeadingSizes[] = {40, 32, 28, 24, 24, 22};

// The blocks of every cell of a table, row by row, covered placeholders included.
std::vector<FBlock> cell_blocks_flat(const FTable& t) {
    std::vector<FBlock> out;
    for (const auto& row : t.rows)
        for (const Cell& c : row) out.insert(out.end(), c.blocks.begin(), c.blocks.end());
    return out;
}

// A cell's blocks, with the text of its paragraphs in bold where the table's style makes it so.
// Not by the cell's header flag: that would save as bold a plain first row that only the table's
// look marks as a heading (Word's default look for every table).
std::vector<FBlock> header_cell_blocks(const Cell& c, bool bold) {
    std::vector<FBlock> out = c.blocks;
    if (bold)
        for (FBlock& b : out)
            if (Para* p = b.para())
                for (auto& in : p->inlines)
                    if (auto* t = std::get_if<model::Text>(&in)) t->fmt.bold = true;
    return out;
}

class Writer {
public:
    explicit Writer(std::string default_font) { fonts_.push_back(std::move(default_font)); }

    std::string document(const doc::Document& d) {
        const model::Flow flow = model::flow_of(d, true, true);
        doc_ = &d;
        user_styles_ = &flow.styles;
        for (const FBlock& b : flow.blocks)
            if (const Para* p = b.para(); p && p->section) sections_.push_back(p->section.get());
        sections_.push_back(&d.lastSection);
        std::string body;
        section_head(0, body);
        normal_look_ = normal_look(normal_para(d));
        normal_size_ = normal_size_words(d);
        blocks(flow.blocks, false, "\\par", body, 0);
        const std::string own_styles = user_style_entries(flow.styles);
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\uc1\n{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + std::to_string(i) + (model::is_mono(fonts_[i]) ? "\\fmodern" : "\\fswiss") +
                   "\\fcharset0 " + esc_entry(fonts_[i]) + ";}";
        out += "}\n{\\colortbl;";
        for (const Rgb& c : colors_)
            out +=
                "\\red" + std::to_string(c.r) + "\\green" + std::to_string(c.g) + "\\blue" + std::to_string(c.b) + ";";
        // The default paragraph properties, and Normal's entry with them and what Normal sets
        // over them, for the readers that take a paragraph's look from its style.
        const std::string defaults = para_default_words(d.styles.defaultPara);
        out += "}\n";
        if (!defaults.empty()) out += "{\\*\\defpap" + defaults + "}\n";
        if (!normal_size_.empty()) out += "{\\*\\defchp" + normal_size_ + "}\n";
        // Normal's entry names the default face for East Asian text as well (every paragraph style
        // here is based on Normal): told nothing, the office suite shows such text in a face of the
        // font table of its own choosing, a bullet's symbol face among them.
        out += "{\\*\\generator Velmarrow Dore;}\n{\\stylesheet{\\s0\\snext0" + para_default_words(normal_para(d)) +
               normal_size_ + "\\dbch\\af0 Normal;}";
        for (int n = 1; n <= 6; ++n)
            out += "{\\s" + std::to_string(n) + "\\sbasedon0\\snext0\\outlinelevel" + std::to_string(n - 1) +
                   (heading_looks_[n - 1] ? heading_looks_[n - 1]->spacing + heading_looks_[n - 1]->chars
                                          : plain_heading(n).chars) +
                   " heading " + std::to_string(n) + ";}";
        out +=
            "{\\s7\\sbasedon0\\snext0\\fs56 Title;}{\\s8\\sbasedon0\\snext0\\li720\\ri720\\i Quote;}"
            "{\\s9\\sbasedon0\\snext9\\sa0\\fs20 Code;}" +
            own_styles + contents_style_entries() + "}\n";
        if (!list_defs_.empty()) {
            out += "{\\*\\listtable";
            for (std::size_t k = 0; k < list_defs_.size(); ++k) {
                const std::string n = std::to_string(k + 1);
                out += "\n{\\list\\listtemplateid" + n + "\\listhybrid";
                for (std::size_t j = 0; j < 9; ++j) {
                    const ListDef& def = list_defs_[k];
                    out += def.levels[j] ? defined_level(*def.levels[j], def.start[j], def.fonts[j])
                                         : list_level(static_cast<int>(j), def.numbered[j], def.start[j]);
                }
                out += "{\\listname ;}\\listid" + n + "}";
            }
            out += "}\n{\\*\\listoverridetable";
            for (std::size_t k = 0; k < list_defs_.size(); ++k) {
                const std::string n = std::to_string(k + 1);
                out += "{\\listoverride\\listid" + n + "\\listoverridecount0\\ls" + n + "}";
            }
            out += "}\n";
        }
        if (authors_) {
            out += "{\\*\\revtbl {Unknown;}";
            for (const std::string& a : *authors_) {
                std::string name = esc(a);
                std::replace(name.begin(), name.end(), ';', ',');
                out += "{" + name + ";}";
            }
            out += "}\n";
        }
        out += "{\\info";
        const std::pair<std::string_view, const std::string*> info[] = {
            {"title", &flow.meta.title},       {"author", &flow.meta.author},       {"subject", &flow.meta.subject},
            {"keywords", &flow.meta.keywords}, {"doccomm", &flow.meta.description}, {"category", &flow.meta.category}};
        for (auto [key, text] : info)
            if (!text->empty()) out += "{\\" + std::string(key) + " " + esc(*text) + "}";
        out += creation_date(flow.meta.date);
        out += "}\n";
        out += user_props(flow.meta.custom);
        const auto& s = d.lastSection;
        out += "\\paperw" + std::to_string(twips(s.pageW)) + "\\paperh" + std::to_string(twips(s.pageH)) + "\\margl" +
               std::to_string(twips(s.marginLeft)) + "\\margr" + std::to_string(twips(s.marginRight)) + "\\margt" +
               std::to_string(twips(s.marginTop)) + "\\margb" + std::to_string(twips(s.marginBottom));
        if (d.settings.evenOddHeaders) out += "\\facingp";
        out += "\\viewkind4\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // The style sheet's number of the contents style of a level (1 to 9), after the user's.
    std::size_t contents_number(std::uint8_t level) const {
        return 10 + (user_styles_ ? user_styles_->size() : 0) + level - 1;
    }
    // The entries of the contents styles the entries were written in, by the names other
    // programs know them by ("toc 1").
    std::string contents_style_entries() const {
        std::string out;
        for (std::uint8_t l = 1; l <= 9; ++l)
            if (toc_levels_[l - 1])
                out +=
                    "{\\s" + std::to_string(contents_number(l)) + "\\sbasedon0\\snext0 toc " + std::to_string(l) + ";}";
        return out;
    }
    // A table of contents is written as its field over its entries, as other programs write it:
    // the field opens at the first entry (after the table's title, which holds it in the flow)
    // and closes at the end of the last, so that the entries are its result. A title without
    // entries holds the field with an empty result. Only the main story's body has one.
    void contents_field(const std::vector<FBlock>& list, std::size_t i, bool body) {
        toc_before_.clear();
        toc_after_.clear();
        const Para& p = *list[i].para();
        const auto entry = [](const FBlock* b) { return b && b->para() && b->para()->toc_level >= 1; };
        const FBlock* next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        if (!body) return;
        const auto open = [&](const std::string& instr) {
            return "{\\field{\\*\\fldinst {" + esc(instr) + "}}{\\fldrslt ";
        };
        if (p.toc && !toc_open_) {
            if (p.toc_level >= 1) {
                toc_before_ = open(*p.toc);
                toc_open_ = true;
            } else if (entry(next)) {
                toc_field_ = *p.toc;
                return;
            } else {
                toc_after_ = open(*p.toc) + "}}";
                return;
            }
        } else if (toc_field_ && p.toc_level >= 1 && !toc_open_) {
            toc_before_ = open(*toc_field_);
            toc_open_ = true;
        }
        toc_field_.reset();
        if (toc_open_ && !entry(next)) {
            toc_after_ = "}}";
            toc_open_ = false;
        }
    }

    // The style sheet's number of a style of the user's the flow names: paragraph styles after
    // the ten written here of our own, then character styles.
    std::optional<std::size_t> user_number(std::string_view name, bool character) const {
        if (name.empty() || !user_styles_) return std::nullopt;
        for (std::size_t k = 0; k < user_styles_->size(); ++k)
            if ((*user_styles_)[k].name == name && (*user_styles_)[k].character == character) return 10 + k;
        return std::nullopt;
    }

    // The control words of a character format, in the order runs write them.
    std::string char_words(const model::Fmt& f) {
        std::string w;
        if (f.bold)
            w += "\\b";
        else if (f.not_bold)
            w += "\\b0";
        if (f.italic) w += "\\i";
        if (f.underline || f.link) w += "\\ul";
        if (f.strike) w += "\\strike";
        if (f.small_caps) w += "\\scaps";
        if (f.caps) w += "\\caps";
        if (f.superscript)
            w += "\\super";
        else if (f.subscript)
            w += "\\sub";
        // The face of East Asian text too: a reader that is not told may show it in any face of
        // the font table, a symbol face among them.
        if (f.code || f.font) {
            const std::string n = std::to_string(f.code ? font("Courier New") : font(*f.font));
            w += "\\f" + n + "\\dbch\\af" + n;
        }
        if (f.size) {
            const double half = std::round(static_cast<double>(*f.size) * 2);
            w += "\\fs" + std::to_string(static_cast<int>(std::clamp(half == half ? half : 2.0, 2.0, 3276.0)));
        }
        if (f.color)
            w += "\\cf" + std::to_string(color(*f.color));
        else if (f.link)
            w += "\\cf" + std::to_string(color(Rgb{5, 99, 193}));
        if (f.background) w += "\\chcbpat" + std::to_string(color(*f.background));
        return w;
    }

    static std::string_view align_word(doc::props::Align a) {
        using A = doc::props::Align;
        return a == A::center                          ? "\\qc"
               : a == A::right                         ? "\\qr"
               : a == A::justify || a == A::distribute ? "\\qj"
                                                       : "\\ql";
    }

    // The document's default paragraph properties with what its Normal style sets over them.
    static doc::props::ParaProps normal_para(const doc::Document& d) {
        doc::props::ParaProps pp = d.styles.defaultPara;
        if (const auto* normal = d.styles.get("Normal")) {
            const auto& own = normal->para;
            if (own.spaceBefore) pp.spaceBefore = own.spaceBefore;
            if (own.spaceAfter) pp.spaceAfter = own.spaceAfter;
            if (own.lineSpacing) pp.lineSpacing = own.lineSpacing;
            if (own.indentLeft) pp.indentLeft = own.indentLeft;
            if (own.indentRight) pp.indentRight = own.indentRight;
            if (own.indentFirst) pp.indentFirst = own.indentFirst;
            if (own.align) pp.align = own.align;
        }
        return pp;
    }

    // The size of Normal's text (the document's default with what Normal sets over it) as a
    // control word, where it is not the format's own default of 12 points.
    static std::string normal_size_words(const doc::Document& d) {
        const double half = std::round(static_cast<double>(d.styles.resolve_char_in("Normal", nullptr, {}).size) * 2);
        if (!(half >= 2 && half <= 3276) || half == 24) return {};
        return "\\fs" + std::to_string(static_cast<int>(half));
    }

    // Whether a user's paragraph style or one it is based on sets a size of its own.
    bool style_sets_size(std::string_view name) const {
        for (int depth = 0; !name.empty() && user_styles_ && depth < 16; ++depth) {
            const auto it = std::find_if(user_styles_->begin(), user_styles_->end(),
                                         [&](const model::FStyle& st) { return !st.character && st.name == name; });
            if (it == user_styles_->end()) return false;
            if (it->fmt.size) return true;
            name = it->base;
        }
        return false;
    }

    // What a paragraph of Normal shows where it sets nothing itself, as far as it is not the
    // format's own default (no space, no indents, single spacing): readers that take a
    // paragraph's look from its own words alone, not its style, are given it on every paragraph.
    static Para normal_look(const doc::props::ParaProps& pp) {
        Para look;
        const auto unless_zero = [](const std::optional<float>& v) {
            return v && *v != 0 ? v : std::optional<float>();
        };
        look.space_before = unless_zero(pp.spaceBefore);
        look.space_after = unless_zero(pp.spaceAfter);
        look.indent_left = unless_zero(pp.indentLeft);
        look.indent_right = unless_zero(pp.indentRight);
        look.indent_first = unless_zero(pp.indentFirst);
        using R = doc::props::LineSpacing::Rule;
        if (pp.lineSpacing && !(pp.lineSpacing->rule == R::multiple && pp.lineSpacing->value == 1.0f))
            look.line_spacing = pp.lineSpacing;
        return look;
    }

    // The control words of a paragraph look given by properties (the document's defaults, a
    // style's own): alignment, spacing, indents and line spacing.
    std::string para_default_words(const doc::props::ParaProps& pp) {
        Para look;
        model::take_spacing(look, pp);
        look.before_auto = pp.spaceBeforeAuto.value_or(false);
        look.after_auto = pp.spaceAfterAuto.value_or(false);
        std::string words = pp.align ? std::string(align_word(*pp.align)) : std::string();
        para_spacing(look, nullptr, false, words);
        return words;
    }

    // The style sheet's entries of the styles of the user's, each after its base; as with the
    // headings', the paragraphs and runs in them repeat what they set.
    std::string user_style_entries(const std::vector<model::FStyle>& styles) {
        std::string out;
        for (const auto& st : styles) {
            const std::size_t n = *user_number(st.name, st.character);
            const auto base = user_number(st.base, st.character);  // none for an empty name
            std::string words;
            if (!st.character) {
                doc::props::ParaProps own;
                own.spaceBefore = st.space_before;
                own.spaceAfter = st.space_after;
                own.indentLeft = st.indent_left;
                own.indentRight = st.indent_right;
                own.indentFirst = st.indent_first;
                own.lineSpacing = st.line_spacing;
                own.spaceBeforeAuto = st.before_auto;
                own.spaceAfterAuto = st.after_auto;
                own.align = st.align;
                words += para_default_words(own);
            }
            words += char_words(st.fmt);
            const std::string number = std::to_string(n);
            if (st.character)
                out += "{\\*\\cs" + number + "\\additive" + (base ? "\\sbasedon" + std::to_string(*base) : "") + words +
                       " " + esc(st.name) + ";}";
            else
                out += "{\\s" + number + "\\sbasedon" + (base ? std::to_string(*base) : std::string("0")) + "\\snext" +
                       number + words + " " + esc(st.name) + ";}";
        }
        return out;
    }

    // The control words of a heading level's look: its spacing, and the keep-with-next and
    // character formatting its style gives it in the document (a style changed by the user
    // included); a document without that style gets the plain heading look.
    struct HeadingLook {
        std::string spacing;
        std::string chars;
    };
    static HeadingLook plain_heading(int n) {
        return {"\\sb240\\sa80", "\\keepn\\b\\fs" + std::to_string(kHeadingSizes[n - 1])};
    }
    // Worked out at the level's first heading, so that a document without headings names no
    // fonts or colours of theirs.
    HeadingLook heading_look(const doc::Document& d, int n) {
        const std::string id = "Heading" + std::to_string(n);
        if (!d.styles.get(id)) return plain_heading(n);
        doc::props::ParaProps own;
        own.style = id;
        const auto para = d.styles.resolve_para_in(own);
        const auto chr = d.styles.resolve_char_in(id, nullptr, doc::props::CharProps{});
        HeadingLook look;
        look.spacing =
            "\\sb" + std::to_string(twips(para.spaceBefore)) + "\\sa" + std::to_string(twips(para.spaceAfter));
        look.chars = "\\keepn";
        if (chr.bold) look.chars += "\\b";
        if (chr.italic) look.chars += "\\i";
        // A face of its own serves East Asian text too, as a run's does.
        if (!chr.font.empty() && !base::ascii_iequal(chr.font, fonts_.front())) {
            const std::string f = std::to_string(font(chr.font));
            look.chars += "\\f" + f + "\\dbch\\af" + f;
        }
        const double half = std::round(static_cast<double>(chr.size) * 2);
        look.chars += "\\fs" + std::to_string(static_cast<int>(std::clamp(half == half ? half : 24.0, 2.0, 3276.0)));
        if (chr.color.rgb)
            look.chars += "\\cf" + std::to_string(color(Rgb{chr.color.rgb->r, chr.color.rgb->g, chr.color.rgb->b}));
        return look;
    }

    std::size_t font(std::string_view name) {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (base::ascii_iequal(fonts_[i], name)) return i;
        fonts_.emplace_back(name);
        return fonts_.size() - 1;
    }

    std::size_t color(const Rgb& c) {
        auto it = std::find(colors_.begin(), colors_.end(), c);
        if (it == colors_.end()) {
            colors_.push_back(c);
            return colors_.size();
        }
        return static_cast<std::size_t>(it - colors_.begin()) + 1;
    }

    std::size_t author(std::string_view name) {
        if (!authors_) authors_.emplace();
        const std::string t = trim(name);
        if (t.empty()) return 0;
        auto it = std::find(authors_->begin(), authors_->end(), t);
        if (it != authors_->end()) return static_cast<std::size_t>(it - authors_->begin()) + 1;
        authors_->push_back(t);
        return authors_->size();
    }

    static std::string list_level(int j, bool numbered, std::uint32_t start) {
        const std::string indent = std::to_string(720 * (j + 1));
        std::string s;
        if (numbered) {
            static constexpr int formats[] = {0, 4, 2};
            const std::string f = std::to_string(formats[j % 3]);
            static constexpr char hex[] = "0123456789abcdef";
            const std::string jj = {hex[(j >> 4) & 15], hex[j & 15]};
            s = "{\\listlevel\\levelnfc" + f + "\\levelnfcn" + f + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" +
                std::to_string(start) + "\\levelspace0\\levelindent0{\\leveltext\\'02\\'" + jj +
                ".;}{\\levelnumbers\\'01;}";
        } else {
            static constexpr int bullets[] = {8226, 9702, 9642};
            s = "{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0"
                "\\levelindent0{\\leveltext\\'01\\u" +
                std::to_string(bullets[j % 3]) + "?;}{\\levelnumbers;}";
        }
        return s + "\\fi-360\\li" + indent + "\\lin" + indent + "}";
    }

    // A level as the document defines it: its number format, its label with the places of the
    // level numbers in it, its start, the space after the label, its alignment and indents.
    static std::string defined_level(const doc::numbering::Level& lv, std::uint32_t start,
                                     std::optional<std::size_t> font) {
        using NF = doc::NumFormat;
        const int nfc = lv.format.value <= NF::ordinalText   ? static_cast<int>(lv.format.value)
                        : lv.format.value == NF::decimalZero ? 22
                        : lv.format.value == NF::bullet      ? 23
                        : lv.format.value == NF::none        ? 255
                                                             : 0;
        static constexpr char hex[] = "0123456789abcdef";
        auto byte = [](unsigned v) { return std::string{'\\', '\'', hex[(v >> 4) & 15], hex[v & 15]}; };
        // The label: each "%N" one character standing for level N's number, the rest as text;
        // the count and the places are in UTF-16 units, as readers count them.
        std::string text, places;
        unsigned units = 0;
        const std::string& t = lv.text;
        for (std::size_t i = 0; i < t.size() && units < 255;) {
            if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
                text += byte(static_cast<unsigned>(t[i + 1] - '1'));
                places += byte(++units);
                i += 2;
                continue;
            }
            const auto d = base::utf8::decode(t, i);
            const std::string one = esc(t.substr(i, d.len));
            i += d.len;
            text += one;
            units += d.cp > 0xFFFF ? 2 : 1;
        }
        if (units > 255) units = 255;
        const int jc = lv.align == doc::props::Align::center ? 1 : lv.align == doc::props::Align::right ? 2 : 0;
        const int follow = lv.suffix == doc::numbering::LevelSuffix::space     ? 1
                           : lv.suffix == doc::numbering::LevelSuffix::nothing ? 2
                                                                               : 0;
        const std::string f = std::to_string(nfc), j = std::to_string(jc);
        std::string s = "{\\listlevel\\levelnfc" + f + "\\levelnfcn" + f + "\\leveljc" + j + "\\leveljcn" + j +
                        "\\levelfollow" + std::to_string(follow) + "\\levelstartat" + std::to_string(start);
        if (!lv.restart) s += "\\levelnorestart";
        if (lv.legal) s += "\\levellegal1";
        s += "\\levelspace0\\levelindent0{\\leveltext" + byte(units) + text + ";}{\\levelnumbers" + places + ";}";
        // The label's font: a bullet of a symbol font is a character of that font's own.
        if (font) s += "\\f" + std::to_string(*font);
        return s + "\\fi" + std::to_string(-twips(lv.hanging)) + "\\li" + std::to_string(twips(lv.indent)) + "\\lin" +
               std::to_string(twips(lv.indent)) + "}";
    }

    // The custom properties as RTF's user properties: a name, a type (3 a whole number, 5 a real
    // number, 11 a truth value, 30 text) and a value each. Dates go as text, values only the full
    // format holds not at all.
    static std::string user_props(const std::vector<model::MetaProp>& props) {
        static constexpr std::string_view kWhole[] = {"i1", "i2", "i4", "int", "ui1", "ui2"};
        static constexpr std::string_view kReal[] = {"i8", "ui4", "ui8", "uint", "r4", "r8", "decimal", "cy"};
        std::string out;
        for (const auto& p : props) {
            if (p.name.empty() || p.kind == "raw") continue;
            const auto is = [&](const auto& kinds) {
                return std::find(std::begin(kinds), std::end(kinds), p.kind) != std::end(kinds);
            };
            const int type = is(kWhole) ? 3 : is(kReal) ? 5 : p.kind == "bool" ? 11 : 30;
            std::string value = p.value;
            if (type == 11) {
                const std::string_view v = base::trim_white_space(p.value);
                value = v == "1" || base::ascii_iequal(v, "true") ? "1" : "0";
            }
            out += "{\\propname " + esc(p.name) + "}\\proptype" + std::to_string(type) + "{\\staticval " + esc(value) +
                   "}";
        }
        return out.empty() ? out : "{\\*\\userprops " + out + "}\n";
    }

    static std::string creation_date(std::string_view t) {
        auto number = [&](std::size_t from, std::size_t len) -> std::optional<std::uint32_t> {
            if (from + len > t.size() || !base::utf8::is_boundary(t, from) || !base::utf8::is_boundary(t, from + len))
                return std::nullopt;
            std::string_view s = t.substr(from, len);
            if (s.starts_with('+')) s.remove_prefix(1);
            if (s.empty()) return std::nullopt;
            std::uint32_t v = 0;
            for (char c : s) {
                if (c < '0' || c > '9') return std::nullopt;
                v = v * 10 + static_cast<std::uint32_t>(c - '0');
            }
            return v;
        };
        if (t.size() < 10) return {};
        auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
        if (!y || !m || !d) return {};
        const std::uint32_t h = number(11, 2).value_or(0), mi = number(14, 2).value_or(0);
        return "{\\creatim\\yr" + std::to_string(*y) + "\\mo" + std::to_string(*m) + "\\dy" + std::to_string(*d) +
               "\\hr" + std::to_string(h) + "\\min" + std::to_string(mi) + "}";
    }

    void blocks(const std::vector<FBlock>& list, bool in_table, std::string_view terminator, std::string& out,
                unsigned depth) {
        if (list.empty()) {
            out += "\\pard\\plain";
            if (in_table) out += "\\intbl";
            out += " ";
            out += terminator;
            out += "\n";
            return;
        }
        bool run_open = false;
        int run_level0 = -1;         // the flag of the run's level-0 items, -1 before the first
        std::uint32_t run_num = 0;   // the document's list the run's items belong to
        std::uint8_t run_first = 0;  // the level of the run's first item
        std::size_t list_number = 0;
        model::ListCounter counters;
        model::ListRun run;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string_view term = i + 1 == list.size() ? terminator : std::string_view("\\par");
            if (const FTable* t = list[i].table()) {
                run_open = false;
                if (!in_table && depth == 0) {
                    table(*t, out);
                } else {
                    std::vector<FBlock> flat = cell_blocks_flat(*t);
                    if (depth < 8) blocks(flat, in_table, term, out, depth + 1);
                }
                continue;
            }
            const Para& p = *list[i].para();
            contents_field(list, i, depth == 0 && !in_table && !in_part_);
            // A paragraph of the main story that ends a section ends with the section break,
            // and the next section's setup and headers follow it.
            const bool ends_section = p.section && depth == 0 && !in_table && !in_part_;
            const std::string_view own_term = ends_section ? std::string_view("\\sect") : term;
            if (!p.list) {
                run_open = false;
                para(p, in_table, std::nullopt, own_term, out);
                if (ends_section) section_head(++section_, out);
                continue;
            }
            const bool ordered = p.list->ordered;
            const std::uint8_t level = std::min<std::uint8_t>(p.list->level, 8);
            // A list that starts counting again at one of its levels gets a list of its own, and so
            // does each of the document's lists: items of another list between two of one list's
            // items would otherwise count as its own items there.
            const bool restarts = run.breaks(*p.list);
            const bool other_list = run_open && p.list->num != run_num;
            // A run that began below the top of its list (the list went on after a table or
            // another paragraph) ends where an item of a higher level comes: that item's number
            // is where its level starts, which the run's own list cannot say.
            const bool climbs = run_open && level < run_first;
            if (!run_open || restarts || other_list || climbs ||
                (level == 0 && run_level0 >= 0 && (run_level0 == 1) != ordered)) {
                ListDef def;
                def.numbered.fill(ordered);
                def.start.fill(1);
                std::array<bool, 9> seen{};
                std::optional<bool> scan_level0;
                model::ListRun scan;
                for (std::size_t j = i; j < list.size(); ++j) {
                    const Para* q = list[j].para();
                    if (!q || !q->list) break;
                    if (scan.breaks(*q->list) && j > i) break;
                    if (q->list->num != p.list->num) break;
                    const std::size_t l = std::min<std::size_t>(q->list->level, 8);
                    if (j > i && l < level) break;
                    if (l == 0) {
                        if (scan_level0 && *scan_level0 != q->list->ordered) break;
                        scan_level0 = q->list->ordered;
                    }
                    if (!seen[l]) {
                        seen[l] = true;
                        def.numbered[l] = q->list->ordered;
                        if (q->list->ordered && q->list->number != 0) def.start[l] = q->list->number;
                    }
                }
                if (p.list->num != 0 && doc_)
                    for (std::uint8_t l = 0; l < 9; ++l)
                        if (const auto lv = doc_->numbering.level(p.list->num, l)) {
                            def.levels[l] = *lv;
                            if (lv->chr.font && !lv->chr.font->empty()) def.fonts[l] = font(*lv->chr.font);
                            // A level no item of this run shows starts where the document starts it.
                            if (!seen[l]) def.start[l] = lv->start;
                        }
                // The levels above the first item show the numbers they had when the list stopped.
                if (p.list->num != 0)
                    if (auto it = shown_.find(p.list->num); it != shown_.end())
                        for (std::uint8_t l = 0; l < level; ++l)
                            if (it->second[l] != 0) def.start[l] = it->second[l];
                list_defs_.push_back(def);
                run = model::ListRun{};
                run.breaks(*p.list);
                list_number = list_defs_.size();
                counters = {};
                run_open = true;
                run_level0 = -1;
                run_num = p.list->num;
                run_first = level;
            }
            if (p.list->num != 0 && p.list->number != 0) shown_[p.list->num][level] = p.list->number;
            if (level == 0) run_level0 = ordered ? 1 : 0;
            const std::string label =
                p.list_label.empty() ? counters.label(ordered, p.list->level, p.list->number) : p.list_label;
            para(p, in_table, std::make_pair(list_number, label), own_term, out);
            if (ends_section) section_head(++section_, out);
        }
    }

    void table(const FTable& t, std::string& out) {
        std::uint32_t n = 1;
        for (const auto& row : t.rows) {
            std::uint32_t sum = 0;
            for (const Cell& c : row) sum += model::clamped_span(c.col_span);
            n = std::max(n, sum);
        }
        std::vector<double> widths;
        if (t.widths.size() == n &&
            std::all_of(t.widths.begin(), t.widths.end(), [](float w) { return std::isfinite(w) && w > 0; }))
            for (float w : t.widths) widths.push_back(static_cast<double>(w) * 20);
        else
            widths.assign(n, 9360.0 / n);
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            const auto& row = t.rows[r];
            out += "\\trowd\\trgaph108\\trleft0";
            // A heading row repeats on each page where the document says so, not where it only looks
            // like one.
            if (!row.empty() && std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.header; }) &&
                (!t.repeated_rows || r < *t.repeated_rows))
                out += "\\trhdr";
            // A height of its own: at least so many twips, or exactly where negative.
            if (r < t.heights.size() && t.heights[r] && std::isfinite(t.heights[r]->value) && t.heights[r]->value > 0)
                out += "\\trrh" + std::string(t.heights[r]->exact ? "-" : "") +
                       std::to_string(std::lround(std::min(t.heights[r]->value, 1584.0f) * 20));
            std::uint32_t col = 0;
            for (const Cell& c : row) {
                const std::uint32_t span = model::clamped_span(c.col_span);
                double right = 0;
                for (std::uint32_t k = 0; k < col + span && k < n; ++k) right += widths[k];
                col += span;
                if (c.covered)
                    out += "\\clvmrg";
                else if (c.row_span > 1)
                    out += "\\clvmgf";
                // A styled table's cells carry the lines their style gives them; other cells are
                // drawn with the plain grid.
                if (c.borders && !t.cell_lines)
                    out += cell_border_words(*c.borders);
                else
                    out +=
                        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                if (c.shading) out += "\\clcbpat" + std::to_string(color(*c.shading));
                out += "\\cellx" + std::to_string(static_cast<std::int64_t>(std::round(right)));
            }
            out += "\n";
            for (const Cell& c : row) {
                if (c.covered)
                    out += "\\pard\\plain\\intbl \\cell\n";
                else
                    blocks(header_cell_blocks(c, r == 0 && t.first_row_bold), true, "\\cell", out, 0);
            }
            out += "\\row\n";
        }
    }

    // The lines of a cell that has lines of its own or its table style's: each side drawn, with
    // its kind, width and colour; a side without a line is left out.
    std::string cell_border_words(const doc::props::Borders& b) {
        using S = doc::props::BorderStyle;
        const std::pair<const char*, const std::optional<doc::props::Border>*> sides[] = {
            {"t", &b.top}, {"l", &b.left}, {"b", &b.bottom}, {"r", &b.right}};
        std::string out;
        for (const auto& [name, line] : sides) {
            if (!*line || (*line)->style == S::none || !((*line)->width > 0) || !std::isfinite((*line)->width))
                continue;
            const S st = (*line)->style;
            out += std::string("\\clbrdr") + name;
            out += st == S::double_   ? "\\brdrdb"
                   : st == S::dotted  ? "\\brdrdot"
                   : st == S::dashed  ? "\\brdrdash"
                   : st == S::thick   ? "\\brdrth"
                   : st == S::triple  ? "\\brdrtriple"
                   : st == S::dotDash ? "\\brdrdashd"
                   : st == S::wave    ? "\\brdrwavy"
                                      : "\\brdrs";
            out += "\\brdrw" + std::to_string(std::clamp<std::int64_t>(twips((*line)->width), 1, 75));
            if ((*line)->color) out += "\\brdrcf" + std::to_string(color(*(*line)->color));
        }
        return out;
    }

    // A paragraph's own tab stops: each one's alignment and leader before its position.
    static std::string tab_words(const std::vector<doc::props::TabStop>& tabs) {
        using A = doc::props::TabAlign;
        using L = doc::props::TabLeader;
        std::string out;
        for (const auto& t : tabs) {
            if (!std::isfinite(t.pos) || t.align == A::clear) continue;
            out += t.leader == L::dot          ? "\\tldot"
                   : t.leader == L::hyphen     ? "\\tlhyph"
                   : t.leader == L::underscore ? "\\tlul"
                   : t.leader == L::middleDot  ? "\\tlmdot"
                                               : "";
            out += t.align == A::center    ? "\\tqc"
                   : t.align == A::right   ? "\\tqr"
                   : t.align == A::decimal ? "\\tqdec"
                                           : "";
            out += (t.align == A::bar ? "\\tb" : "\\tx") +
                   std::to_string(std::clamp<std::int64_t>(twips(t.pos), 0, 31680));
        }
        return out;
    }

    // The spacing, line spacing and indents the paragraph carries (its own, or a style of the
    // user's), after its kind's look so that they win; a list item's indents are its level's.
    // `under`: the look it has where it sets nothing (Normal's), or none.
    void para_spacing(const Para& p, const Para* under, bool listed, std::string& out) {
        const auto word = [&](const char* name, const std::optional<float>& own, const std::optional<float>& below) {
            const std::optional<float>& v = own || !under ? own : below;
            if (v && std::isfinite(*v)) out += std::string("\\") + name + std::to_string(twips(*v));
        };
        // "Auto" spacing is said so too, for the readers that collapse it between paragraphs
        // as pages from the web have it.
        word("sb", p.space_before, under ? under->space_before : std::nullopt);
        if (p.before_auto) out += "\\sbauto1";
        word("sa", p.space_after, under ? under->space_after : std::nullopt);
        if (p.after_auto) out += "\\saauto1";
        if (!listed) {
            word("li", p.indent_left, under ? under->indent_left : std::nullopt);
            word("ri", p.indent_right, under ? under->indent_right : std::nullopt);
            word("fi", p.indent_first, under ? under->indent_first : std::nullopt);
        }
        const auto& line = p.line_spacing || !under ? p.line_spacing : under->line_spacing;
        if (line && std::isfinite(line->value) && line->value > 0) {
            using R = doc::props::LineSpacing::Rule;
            const auto& ls = *line;
            if (ls.rule == R::multiple)
                out += "\\sl" + std::to_string(std::lround(ls.value * 240)) + "\\slmult1";
            else
                out += "\\sl" + std::string(ls.rule == R::exactly ? "-" : "") + std::to_string(twips(ls.value)) +
                       "\\slmult0";
        }
    }

    void para(const Para& p, bool in_table, std::optional<std::pair<std::size_t, std::string>> list,
              std::string_view terminator, std::string& out) {
        out += "\\pard\\plain";
        if (in_table) out += "\\intbl";
        const int level = std::clamp<int>(p.level, 1, 6);
        switch (p.kind) {
        case ParaKind::Heading:
            out += "\\s" + std::to_string(level) + "\\outlinelevel" + std::to_string(level - 1);
            break;
        case ParaKind::Title:
            out += "\\s7";
            break;
        case ParaKind::Quote:
            out += "\\s8";
            break;
        case ParaKind::Code:
            out += "\\s9";
            break;
        default:
            if (p.toc_level >= 1 && p.toc_level <= 9) {
                toc_levels_[p.toc_level - 1] = true;
                out += "\\s" + std::to_string(contents_number(p.toc_level));
            } else if (const auto n = user_number(p.style, false)) {
                out += "\\s" + std::to_string(*n);
            }
            break;
        }
        para_style_caps_ = {};
        if (p.kind == ParaKind::Normal && user_styles_)
            for (const auto& st : *user_styles_)
                if (!st.character && st.name == p.style) para_style_caps_ = {st.fmt.small_caps, st.fmt.caps};
        out += align_word(p.align.value_or(doc::props::Align::left));
        // An empty paragraph after a page break is the break itself: written as the break
        // character, it still starts a page where the paragraph stands at the top of one (a
        // section's first page), which a break before the paragraph does not.
        const bool break_only = p.page_break_before && p.inlines.empty() && !in_table;
        if (p.page_break_before && !break_only) out += "\\pagebb";
        switch (p.kind) {
        case ParaKind::Heading:
            if (!heading_looks_[level - 1]) heading_looks_[level - 1] = heading_look(*doc_, level);
            out += heading_looks_[level - 1]->spacing + heading_looks_[level - 1]->chars;
            break;
        case ParaKind::Title:
            out += "\\sa80\\fs56";
            break;
        case ParaKind::Quote:
            out += "\\li720\\ri720\\i" + normal_size_;
            break;
        case ParaKind::Code:
            out += "\\sa0\\f" + std::to_string(font("Courier New")) + "\\fs20";
            break;
        case ParaKind::Rule:
            out += "\\brdrb\\brdrs\\brdrw15\\brsp20";
            break;
        case ParaKind::Normal:
            // The text's size where Normal's is not the format's default: a reader that takes
            // the look from the paragraph's own words would show it at 12 points.
            if (!style_sets_size(p.style)) out += normal_size_;
            break;
        }
        para_spacing(p, p.kind == ParaKind::Normal ? &normal_look_ : nullptr, p.list && list, out);
        if (p.contextual.value_or(false)) out += "\\contextualspace";
        if (p.tabs) out += tab_words(*p.tabs);
        if (p.list && list) {
            const int l = std::min<int>(p.list->level, 8);
            const auto& defined = list->first >= 1 && list->first <= list_defs_.size()
                                      ? list_defs_[list->first - 1].levels[static_cast<std::size_t>(l)]
                                      : std::nullopt;
            const std::string fi = defined ? std::to_string(-twips(defined->hanging)) : "-360";
            const std::string li = defined ? std::to_string(twips(defined->indent)) : std::to_string(720 * l + 720);
            const auto& label_font = list->first >= 1 && list->first <= list_defs_.size()
                                         ? list_defs_[list->first - 1].fonts[static_cast<std::size_t>(l)]
                                         : std::nullopt;
            out += "\\ls" + std::to_string(list->first) + "\\ilvl" + std::to_string(l) + "\\fi" + fi + "\\li" + li +
                   " {\\listtext\\pard\\plain " + (label_font ? "\\f" + std::to_string(*label_font) + " " : "") +
                   esc(list->second) + "\\tab}";
        } else {
            // The space ends the last control word; after the label's group it would be text.
            out += " ";
        }
        out += std::exchange(toc_before_, {});
        std::vector<model::Inline> storage;
        for (const model::Inline& in : model::equations_as_text(p.inlines, storage)) {
            if (const auto* t = std::get_if<model::Text>(&in))
                text_run(*t, out);
            else if (const auto* b = std::get_if<model::Bookmark>(&in))
                out +=
                    (b->edge != model::Bookmark::Edge::end ? "{\\*\\bkmkstart " + esc(b->name) + "}" : std::string()) +
                    (b->edge != model::Bookmark::Edge::start ? "{\\*\\bkmkend " + esc(b->name) + "}" : std::string());
            else if (const auto* img = std::get_if<model::Img>(&in))
                picture(*img, out);
            else if (const auto* n = std::get_if<model::Note>(&in))
                note(*n, out);
        }
        para_style_caps_ = {};
        out += std::exchange(toc_after_, {});
        if (break_only) out += "\\page ";
        out += terminator;
        out += "\n";
    }

    // A footnote or endnote at its automatic reference mark; its paragraphs plain.
    void note(const model::Note& n, std::string& out) {
        // The reference mark carries the tracked change it is part of.
        out += "{" + change_words(n.ins.get(), n.del.get()) + "\\super\\chftn}{\\footnote";
        if (n.endnote) out += "\\ftnalt";
        // The mark, then a space unless the note's text begins with one (as it does when the
        // note was read from a file that spaced it so).
        const std::string first = n.paras.empty() ? std::string() : n.paras.front().text();
        const auto around = std::exchange(para_style_caps_, {});
        out += "\\pard\\plain{\\super\\chftn}";
        if (!first.starts_with(' ') && !first.starts_with('\t')) out += " ";
        for (std::size_t k = 0; k < n.paras.size(); ++k) {
            if (k) out += "\\par\\pard\\plain ";
            std::vector<model::Inline> storage;
            for (const model::Inline& in : model::equations_as_text(n.paras[k].inlines, storage))
                if (const auto* t = std::get_if<model::Text>(&in)) text_run(*t, out);
        }
        para_style_caps_ = around;
        out += "}";
    }

    // The words of an insertion and a deletion with their authors and times.
    std::string change_words(const model::RevMark* ins, const model::RevMark* del) {
        std::string w;
        if (ins) {
            w += "\\revised\\revauth" + std::to_string(author(ins->author));
            if (auto v = iso_to_dttm(ins->date)) w += "\\revdttm" + std::to_string(static_cast<std::int32_t>(*v));
        }
        if (del) {
            w += "\\deleted\\revauthdel" + std::to_string(author(del->author));
            if (auto v = iso_to_dttm(del->date)) w += "\\revdttmdel" + std::to_string(static_cast<std::int32_t>(*v));
        }
        return w;
    }

    void text_run(const model::Text& t, std::string& out) {
        const model::Fmt& f = t.fmt;
        std::string w = change_words(f.ins.get(), f.del.get());
        if (const auto n = user_number(f.style, true)) w += "\\cs" + std::to_string(*n);
        w += char_words(f);
        // Readers show a paragraph's text in its style's capitals unless the run says otherwise.
        if (para_style_caps_.first && !f.small_caps) w += "\\scaps0";
        if (para_style_caps_.second && !f.caps) w += "\\caps0";
        const std::string run = w.empty() ? esc(t.text) : "{" + w + " " + esc(t.text) + "}";
        // A page number or count, a date or a chapter's name: the office suite puts in the
        // page's own. Inside a link it is the link's shown text.
        std::string shown = run;
        if (f.field == model::FieldKind::check_box) {
            // A form's check box: its state and name in the field's form data, its box drawn
            // by the reader, so the result stays empty; the group around it formats the box.
            const auto data = doc::form::read(f.form ? std::string_view(*f.form) : std::string_view(), "FORMCHECKBOX");
            const bool checked = data ? data->checked : t.text == "\u2612";
            std::string form =
                std::string("{\\*\\formfield{\\fftype1\\ffres") + (checked ? "1" : "0") + "\\ffdefres0\\fftypetxt0";
            if (data && !data->name.empty()) form += "{\\*\\ffname " + esc(data->name) + "}";
            form += "}}";
            shown = "{\\field{\\*\\fldinst { FORMCHECKBOX }" + form + "}{\\fldrslt }}";
            if (!w.empty()) shown = "{" + w + " " + shown + "}";
        } else if (f.field != model::FieldKind::none) {
            const std::string instr = f.field_code ? *f.field_code : model::field_instr(f.field, f.field_num);
            shown = std::string("{\\field") + (f.field_locked ? "\\fldlock" : "") + "{\\*\\fldinst " + esc(instr) +
                    "}{\\fldrslt " + run + "}}";
        }
        if (f.link && doc::link::is_safe_href(*f.link)) {
            std::string target = *f.link;
            for (std::size_t at; (at = target.find('"')) != std::string::npos;) target.replace(at, 1, "%22");
            out += "{\\field{\\*\\fldinst{HYPERLINK \"" + esc(target) + "\"}}{\\fldrslt{" + shown + "}}}";
        } else {
            out += shown;
        }
    }

    static void hex_lines(const std::uint8_t* bytes, std::size_t size, std::string& out) {
        static constexpr char hex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < size; ++i) {
            out += hex[bytes[i] >> 4];
            out += hex[bytes[i] & 15];
            if (i % 64 == 63 || i + 1 == size) out += "\n";
        }
    }

    // The whole picture's size in points, of which the crop leaves the size the document shows.
    static std::pair<double, double> whole_size(const model::Img& img, const std::array<float, 4>& crop) {
        return {img.width / (1.0 - crop[0] - crop[2]), img.height / (1.0 - crop[1] - crop[3])};
    }

    // The goal size of a picture, the whole picture's, and the crop words that cut from it what
    // the document does not show, in twips.
    // A whole picture larger than a goal may be (22 inches, as readers take it: a strongly
    // cropped one) is written at a goal that fits, scaled up by whole percents (at most ten times).
    static std::string size_words(const model::Img& img) {
        const std::array<float, 4> crop = model::kept_crop(img.crop);
        auto [w, h] = whole_size(img, crop);
        constexpr double kMostGoal = 1584;
        int scale = 100;
        if (std::isfinite(w) && std::isfinite(h) && std::max(w, h) > kMostGoal) {
            scale = static_cast<int>(std::min(1000.0, std::ceil(std::max(w, h) / kMostGoal * 100)));
            w = w * 100 / scale;
            h = h * 100 / scale;
        }
        std::string out = "\\picwgoal" + std::to_string(twips(w)) + "\\pichgoal" + std::to_string(twips(h));
        if (crop != std::array<float, 4>{})
            out += "\\piccropl" + std::to_string(twips(crop[0] * w)) + "\\piccropt" +
                   std::to_string(twips(crop[1] * h)) + "\\piccropr" + std::to_string(twips(crop[2] * w)) +
                   "\\piccropb" + std::to_string(twips(crop[3] * h));
        if (scale != 100) out += "\\picscalex" + std::to_string(scale) + "\\picscaley" + std::to_string(scale);
        return out;
    }

    // A metafile as it is: an enhanced one whole, a Windows one without its placeable header
    // (RTF gives the size itself), scaled to the picture's size; the sizes of a metafile are in
    // hundredths of a millimetre.
    void metafile(const model::Img& img, const Blip& blip, std::string& out) {
        const std::vector<std::uint8_t>& b = *img.data;
        const bool emf = blip.kind == Blip::Kind::emf;
        auto himetric = [](float pt) {
            return std::to_string(std::lround(std::clamp(std::isfinite(pt) ? pt : 72.0f, 1.0f, 22000.0f) * 2540 / 72));
        };
        const auto [w, h] = whole_size(img, model::kept_crop(img.crop));
        out += "{\\pict" + std::string(emf ? "\\emfblip" : "\\wmetafile8") + "\\picw" +
               himetric(static_cast<float>(w)) + "\\pich" + himetric(static_cast<float>(h)) + size_words(img) + "\n";
        hex_lines(b.data() + blip.skip, b.size() - blip.skip, out);
        out += "}";
    }

    void picture(const model::Img& img, std::string& out) {
        const std::optional<Blip> blip = blip_of(*img.data);
        if (!blip) return;
        if (blip->kind == Blip::Kind::emf || blip->kind == Blip::Kind::wmf) {
            metafile(img, *blip, out);
            return;
        }
        const std::vector<std::uint8_t>& bytes = blip->png.empty() ? *img.data : blip->png;
        std::uint32_t w = 1, h = 1;
        if (auto info = picture::info(bytes)) {
            w = info->width;
            h = info->height;
        }
        out += "{\\pict" + std::string(blip->kind == Blip::Kind::jpeg ? "\\jpegblip" : "\\pngblip") + "\\picw" +
               std::to_string(w) + "\\pich" + std::to_string(h) + size_words(img) + "\n";
        hex_lines(bytes.data(), bytes.size(), out);
        out += "}";
    }

    // The setup of a section and its headers and footers, at its start: the section's own page
    // size, margins, columns, break and page numbering (the document's page size is a default
    // only), then a group for each header and footer it names.
    void section_head(std::size_t index, std::string& out) {
        if (index >= sections_.size()) return;
        const doc::section::SectionProps& s = *sections_[index];
        using SS = doc::section::SectionStart;
        out += "\\sectd";
        switch (s.start) {
        case SS::continuous:
            out += "\\sbknone";
            break;
        case SS::nextColumn:
            out += "\\sbkcol";
            break;
        case SS::evenPage:
            out += "\\sbkeven";
            break;
        case SS::oddPage:
            out += "\\sbkodd";
            break;
        case SS::nextPage:
            out += "\\sbkpage";
            break;
        }
        auto word = [&](std::string_view name, double pt) {
            out += "\\";
            out += name;
            out += std::to_string(twips(pt));
        };
        word("pgwsxn", s.pageW);
        word("pghsxn", s.pageH);
        word("marglsxn", s.marginLeft);
        word("margrsxn", s.marginRight);
        word("margtsxn", s.marginTop);
        word("margbsxn", s.marginBottom);
        word("headery", s.header);
        word("footery", s.footer);
        if (s.landscape) out += "\\lndscpsxn";
        // Vertical text: top to bottom, its lines from right to left.
        if (s.textDirection == doc::props::TextDirection::down) out += "\\stextflow1";
        if (s.columns.count > 1) {
            out += "\\cols" + std::to_string(std::min<std::uint32_t>(s.columns.count, 45));
            word("colsx", s.columns.space);
            if (s.columns.separator) out += "\\linebetcol";
        }
        if (s.titlePage) out += "\\titlepg";
        if (s.pageNumStart)
            out += "\\pgnstarts" + std::to_string(std::min<std::uint32_t>(*s.pageNumStart, 32767)) + "\\pgnrestart";
        else
            out += "\\pgncont";
        using NF = doc::NumFormat;
        switch (s.pageNumFormat.value) {
        case NF::upperRoman:
            out += "\\pgnucrm";
            break;
        case NF::lowerRoman:
            out += "\\pgnlcrm";
            break;
        case NF::upperLetter:
            out += "\\pgnucltr";
            break;
        case NF::lowerLetter:
            out += "\\pgnlcltr";
            break;
        default:
            out += "\\pgndec";
            break;
        }
        out += "\n";
        // With even pages of their own, the default ones are the odd pages'.
        const bool facing = doc_->settings.evenOddHeaders;
        const std::pair<const doc::section::HeaderSet*, std::string_view> sets[] = {{&s.headers, "header"},
                                                                                    {&s.footers, "footer"}};
        for (const auto& [set, name] : sets) {
            const std::pair<const std::optional<std::uint32_t>*, std::string_view> kinds[] = {
                {&set->default_, facing ? "r" : ""}, {&set->first, "f"}, {&set->even, "l"}};
            for (const auto& [id, suffix] : kinds) {
                if (!*id) continue;
                auto part = doc_->parts.find(**id);
                if (part == doc_->parts.end()) continue;
                out += "{\\";
                out += name;
                out += suffix;
                out += "\n";
                in_part_ = true;
                blocks(model::flow_blocks(*doc_, part->second.blocks, 0, true, true), false, "\\par", out, 0);
                in_part_ = false;
                out += "}\n";
            }
        }
    }

    const doc::Document* doc_ = nullptr;
    const std::vector<model::FStyle>* user_styles_ = nullptr;
    // Whether the paragraph being written is in a style of the user's that shows small capitals
    // and capitals.
    std::pair<bool, bool> para_style_caps_;
    // The setup of each section in order, the last one the document's last section.
    std::vector<const doc::section::SectionProps*> sections_;
    std::size_t section_ = 0;
    bool in_part_ = false;
    // A table of contents: its field's instruction while the field waits for its first entry or
    // is open over the entries, and the words the next paragraph opens and closes it with.
    std::optional<std::string> toc_field_;
    bool toc_open_ = false;
    std::string toc_before_, toc_after_;
    std::array<bool, 9> toc_levels_{};  // the contents levels whose style the entries take
    std::vector<std::string> fonts_;
    std::vector<Rgb> colors_;
    std::array<std::optional<HeadingLook>, 6> heading_looks_;
    Para normal_look_;         // what a paragraph of Normal shows where it sets nothing itself
    std::string normal_size_;  // "\\fs22" for text of Normal at 11 points; empty at 12
    // One list per run of list paragraphs: whether each level is numbered, and where it starts.
    struct ListDef {
        std::array<bool, 9> numbered{};
        std::array<std::uint32_t, 9> start{};
        // The document's own level definitions, where the items' list has them, and the font
        // table's index of each one's label font.
        std::array<std::optional<doc::numbering::Level>, 9> levels{};
        std::array<std::optional<std::size_t>, 9> fonts{};
    };
    std::vector<ListDef> list_defs_;
    // The number each level of a document's list last showed, by the list's id (0: none yet).
    std::map<std::uint32_t, std::array<std::uint32_t, 9>> shown_;
    std::optional<std::vector<std::string>> authors_;
};

}  // namespace

std::string export_(const doc::Document& d) {
    Writer w(d.styles.defaultChr.font.value_or("Aptos"));
    return w.document(d);
}

}  // namespace quirewell::formats::rtf
