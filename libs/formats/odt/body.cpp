// The OpenDocument body: paragraphs and headings with their styles, spans, links, spaces, tabs
// and breaks, bookmarks, nested lists, tables with spans and cell shading, pictures in frames,
// column sections and master-page sections, tracked changes, footnotes and endnotes, and
// annotations with their ranges; text boxes are left out and counted, and pictures placed on
// their own go in line with the text.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/form_field.hpp"
#include "formats/html/mathml.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/odt/body.hpp"
#include "formats/odt/common.hpp"
#include "formats/odt/odt.hpp"

namespace quirewell::formats::odt {
namespace {

using model::FBlock;
using model::Fmt;
using model::Para;
using model::ParaKind;

constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxLists = 64;
constexpr std::size_t kMaxSpaces = 1000;
constexpr std::size_t kMaxTables = 8;
constexpr std::size_t kMaxRows = 32767;
constexpr std::size_t kMaxCells = 63;  // cells of one row, covered placeholders included
constexpr std::size_t kMaxSectionBreaks = 9999;
constexpr std::size_t kMaxInfoChars = 256;
constexpr std::size_t kMaxAsides = 50000;  // notes and annotations read, each a part of its own

std::optional<std::uint64_t> trimmed_number(std::string_view s) { return whole_number(base::trim_white_space(s)); }

std::string lowered_name(std::string_view n) {
    const std::string s = base::ascii_lower(n);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s.compare(i, 4, "_20_") == 0) {
            out += ' ';
            i += 4;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The name a person knows a style by: its display name, else its name with the characters
// written as codes ("_20_") read back.
std::string shown_style_name(std::string_view name, const StyleInfo& info) {
    if (info.display && !info.display->empty()) return *info.display;
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] == '_') {
            const std::size_t close = name.find('_', i + 1);
            unsigned code = 0;
            const auto hexits =
                close == std::string_view::npos ? std::string_view() : name.substr(i + 1, close - i - 1);
            auto r = std::from_chars(hexits.data(), hexits.data() + hexits.size(), code, 16);
            if (!hexits.empty() && hexits.size() <= 2 && r.ptr == hexits.data() + hexits.size() && code >= 0x20 &&
                code < 0x80) {
                out += static_cast<char>(code);
                i = close + 1;
                continue;
            }
        }
        out += name[i++];
    }
    return out;
}

// The kind a style name gives, when it gives one.
std::optional<std::pair<ParaKind, std::uint8_t>> kind_of_name(std::string_view name) {
    const std::string n = lowered_name(name);
    if (n.size() >= 8 && n.starts_with("heading ")) {
        // A decimal number of at most 255, leading zeros and a plus sign allowed.
        if (auto v = whole_number(base::trim_white_space(std::string_view(n).substr(8))); v && *v <= 255)
            return std::pair{ParaKind::Heading,
                             static_cast<std::uint8_t>(*v == 0 ? 1 : std::min<std::uint64_t>(*v, 6))};
    }
    if (n == "code" || n == "source text" || n == "preformatted text")
        return std::pair{ParaKind::Code, std::uint8_t(0)};
    if (n == "title") return std::pair{ParaKind::Title, std::uint8_t(0)};
    if (n == "quote" || n == "quotations") return std::pair{ParaKind::Quote, std::uint8_t(0)};
    return std::nullopt;
}

// Appends text to a change's author or date, keeping at most its first 256 characters.
void append_info(std::string& field, std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < field.size(); i += std::max<std::size_t>(base::utf8::decode(field, i).len, 1)) ++chars;
    for (std::size_t i = 0; i < text.size() && chars < kMaxInfoChars; ++chars) {
        const std::size_t len = std::max<std::size_t>(base::utf8::decode(text, i).len, 1);
        field.append(text, i, len);
        i += len;
    }
}

bool has_change_marks(const Para& p) {
    if (p.ins || p.del) return true;
    return std::any_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& in) {
        const auto* t = std::get_if<model::Text>(&in);
        return t && (t->fmt.ins || t->fmt.del);
    });
}

// The equation of a formula object's content (MathML): its linear text and whether it is a
// display equation; none when it holds no math.
std::optional<std::pair<std::string, bool>> formula_of(std::string_view xml) {
    html::Lexer lexer(xml);
    for (std::size_t tokens = 0; tokens < 64; ++tokens) {
        auto tok = lexer.next();
        if (!tok) break;
        if (auto* tag = std::get_if<html::StartTag>(&*tok); tag && mathml::local_name(tag->name) == "math") {
            if (tag->self_closing) break;
            return mathml::read(mathml::collect(lexer, *tag));
        }
    }
    return std::nullopt;
}

// Whether a drawing element (by local name) is a drawn shape: a line, rectangle, ellipse, path…
bool is_shape(std::string_view ln) {
    static constexpr std::string_view kShapes[] = {"line",      "rect",    "circle",         "ellipse",
                                                   "polyline",  "polygon", "path",           "custom-shape",
                                                   "connector", "measure", "regular-polygon"};
    return std::find(std::begin(kShapes), std::end(kShapes), ln) != std::end(kShapes);
}
}  // namespace

namespace {

doc::NumFormat outline_format(std::string_view f) {
    if (f.empty()) return doc::NumFormat::none;
    if (f == "i") return doc::NumFormat::lowerRoman;
    if (f == "I") return doc::NumFormat::upperRoman;
    if (f == "a") return doc::NumFormat::lowerLetter;
    if (f == "A") return doc::NumFormat::upperLetter;
    return doc::NumFormat::decimal;
}

}  // namespace

std::optional<std::uint32_t> Body::outline_list() {
    if (outline_num) return outline_num;
    std::vector<doc::numbering::Level> levels;
    for (std::size_t i = 0; i < 9; ++i) {
        doc::numbering::Level l;
        l.indent = 0;
        l.hanging = 0;
        l.format = doc::NumFormat::none;
        if (const auto& o = styles.outline[i]) {
            l.format = outline_format(o->format);
            l.start = o->start;
            std::string text = o->prefix;
            if (!o->format.empty()) {
                const std::size_t shown = std::min<std::size_t>(o->display, i + 1);
                for (std::size_t k = i + 1 - shown; k <= i; ++k) {
                    if (k != i + 1 - shown) text += '.';
                    text += "%" + std::to_string(k + 1);
                }
            }
            l.text = text + o->suffix;
            using S = doc::numbering::LevelSuffix;
            l.suffix = o->followed == "space" ? S::space : o->followed == "nothing" ? S::nothing : S::tab;
        }
        levels.push_back(std::move(l));
    }
    auto id = lists_defined.try_add_levels(std::move(levels), std::string("Outline"));
    if (!id) return std::nullopt;
    outline_num = *id;
    return outline_num;
}

namespace {

// A bullet of a symbol font's private characters as the character it stands for.
std::string bullet_text(std::string_view bullet) {
    static constexpr std::pair<char32_t, std::string_view> kSymbols[] = {
        {0xF0B7, "\u2022"}, {0xF0A7, "\u25AA"}, {0xF0D8, "\u27A2"}, {0xF0FC, "\u2713"},
        {0xF076, "\u2756"}, {0xF0A8, "\u25C6"}, {0xF06E, "\u25A0"}, {0xF0E0, "\u27A2"}};
    if (bullet.empty()) return "\u2022";
    const auto [c, at] = base::utf8::decode(bullet, 0);
    if (c >= 0xE000 && c <= 0xF8FF) {
        for (const auto& [pua, shown] : kSymbols)
            if (pua == c) return std::string(shown);
        return "\u2022";
    }
    return std::string(bullet.substr(0, at));
}

}  // namespace

// Whether a font's characters are pictures of their own (a bullet of one shows what the
// character stands for, in a font of letters).
bool symbol_font(std::string_view font) {
    const std::string f = base::ascii_lower(font);
    for (std::string_view w : {"symbol", "wingdings", "webdings", "dingbats"})
        if (f.find(w) != std::string::npos) return true;
    return false;
}

// The label's colour, size and font: its text style's, with the level's own over them. A
// symbol font's bullets are shown as the characters they stand for, in the text's font.
void Body::label_look(const Styles::ListLevel& o, doc::numbering::Level& l) const {
    std::optional<model::Rgb> color;
    std::optional<float> size;
    std::optional<std::string> font;
    if (o.text_style) {
        const auto chain = styles.chain(*o.text_style);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const FmtDelta& f = it->second->fmt;
            if (f.color) color = f.color;
            if (f.size) size = f.size;
            if (f.font) font = f.font;
        }
    }
    if (o.fmt.color) color = o.fmt.color;
    if (o.fmt.size) size = o.fmt.size;
    // A share is of the text's own size.
    if (o.size_share) size = *o.size_share * styles.base_fmt().size.value_or(12);
    if (o.font) font = o.font;
    if (color) l.chr.color = doc::props::TextColor::of(*color);
    if (size && *size >= 1 && *size <= 1638) l.chr.size = *size;
    if (font && !symbol_font(*font)) {
        const auto [c, at] = base::utf8::decode(o.bullet, 0);
        if (o.numbered || o.bullet.empty() || c < 0xE000 || c > 0xF8FF) l.chr.font = *font;
    }
}

// A picture as the bullet: the level names one of the document's picture bullets, of the
// level's size (the text's without one); the bullet stands in where the picture cannot be read.
void Body::picture_bullet(const Styles::ListLevel& o, doc::numbering::Level& l) {
    if (o.picture->empty() || picture_bullets.size() >= 64) return;
    std::uint32_t id = 0;
    for (const auto& pb : picture_bullets)
        if (pb.path == *o.picture) id = pb.bullet.id;
    if (id == 0) {
        auto bytes = load_picture(*o.picture);
        if (!bytes || bytes->empty()) return;
        BodyResult::PictureBullet pb;
        pb.id = static_cast<std::uint32_t>(picture_bullets.size() + 1);
        pb.bytes = std::move(*bytes);
        const auto dot = o.picture->rfind('.');
        pb.ext = dot == std::string::npos ? "png" : base::ascii_lower(o.picture->substr(dot + 1));
        const float text = styles.base_fmt().size.value_or(12);
        pb.w = o.picture_w && *o.picture_w > 0 ? std::min(*o.picture_w, 1584.0f) : text;
        pb.h = o.picture_h && *o.picture_h > 0 ? std::min(*o.picture_h, 1584.0f) : text;
        id = pb.id;
        picture_bullets.push_back({*o.picture, std::move(pb)});
    }
    l.picBullet = id;
}

std::optional<std::uint32_t> Body::list_instance(const std::optional<std::string>& style, bool continues) {
    if (!style) return std::nullopt;
    auto def = styles.list_defs.find(*style);
    if (def == styles.list_defs.end()) return std::nullopt;
    auto known = list_nums.find(*style);
    if (known != list_nums.end()) {
        if (continues) return known->second;
        auto fresh = lists_defined.restart(known->second);
        if (fresh) known->second = *fresh;
        return fresh;
    }
    if (list_nums.size() >= 10'000) return std::nullopt;
    std::vector<doc::numbering::Level> levels;
    for (std::size_t i = 0; i < 9; ++i) {
        doc::numbering::Level l;
        l.indent = 36.0f * static_cast<float>(i + 1);
        l.hanging = 18;
        l.format = doc::NumFormat::bullet;
        l.text = "\u2022";
        if (const auto& o = def->second[i]) {
            if (o->numbered) {
                l.format = outline_format(o->format);
                l.start = o->start;
                std::string text = o->prefix;
                const std::size_t shown = std::min<std::size_t>(o->display, i + 1);
                for (std::size_t k = i + 1 - shown; k <= i; ++k) {
                    if (k != i + 1 - shown) text += '.';
                    text += "%" + std::to_string(k + 1);
                }
                l.text = text + o->suffix;
            } else {
                l.text = bullet_text(o->bullet);
            }
            label_look(*o, l);
            if (o->picture) picture_bullet(*o, l);
            if (o->indent) l.indent = *o->indent;
            if (o->first) l.hanging = -*o->first;
            using S = doc::numbering::LevelSuffix;
            l.suffix = o->followed == "space" ? S::space : o->followed == "nothing" ? S::nothing : S::tab;
        }
        levels.push_back(std::move(l));
    }
    auto id = lists_defined.try_add_levels(std::move(levels), *style);
    if (!id) return std::nullopt;
    list_nums.emplace(*style, *id);
    return *id;
}

namespace {

// The widths of a table's columns as its column styles give them, on `page`; none unless every
// column has one.
std::vector<float> column_widths(const doc::section::SectionProps& page, const TableB& tb) {
    auto all = [](const std::vector<float>& v) {
        return !v.empty() && std::all_of(v.begin(), v.end(), [](float w) { return w > 0; });
    };
    if (all(tb.widths)) return tb.widths;
    if (!all(tb.shares)) return {};
    // Shares of the width between the margins.
    const float room = std::max(72.0f, page.pageW - page.marginLeft - page.marginRight - page.gutter);
    double sum = 0;
    for (float f : tb.shares) sum += f;
    std::vector<float> out;
    for (float f : tb.shares) out.push_back(static_cast<float>(room * (f / sum)));
    return out;
}

}  // namespace

void Body::start_para(const std::optional<std::string>& style, bool heading, std::uint64_t level) {
    end_para();
    after_spacing_element = false;
    Para p;
    // The space between paragraphs of one style stays unless the style leaves it out.
    p.contextual = false;
    Fmt fmt;
    bool bottom = false;
    std::uint64_t outline = 0;  // the level in the outline of a "text:h", 0 for other paragraphs
    if (style) {
        const auto chain = styles.chain(*style);
        std::optional<std::pair<ParaKind, std::uint8_t>> kind;
        for (const auto& [name, info] : chain) {
            auto b = kind_of_name(name);
            auto a = info->display ? kind_of_name(*info->display) : b;
            if (b || a) {
                kind = b ? b : a;
                break;
            }
            if (info->outline_level && *info->outline_level >= 1 && *info->outline_level <= 10) {
                kind = std::pair{ParaKind::Heading, static_cast<std::uint8_t>(std::min<int>(*info->outline_level, 6))};
                break;
            }
        }
        if (kind) {
            p.kind = kind->first;
            p.level = kind->second;
        }
        for (const auto& [name, info] : chain)
            if (info->align) {
                p.align = info->align;
                break;
            }
        // Spacing and indents: the nearest style that sets each. The default paragraph style's
        // are the document's own; indents of list items are their list's.
        auto nearest = [&](auto member) {
            std::remove_cvref_t<decltype(chain.front().second->*member)> v;
            for (const auto& c : chain)
                if (c.second->*member) {
                    v = c.second->*member;
                    break;
                }
            return v;
        };
        p.space_before = nearest(&StyleInfo::space_before);
        p.space_after = nearest(&StyleInfo::space_after);
        p.line_spacing = nearest(&StyleInfo::line_spacing);
        p.keep_next = nearest(&StyleInfo::keep_next);
        p.keep_lines = nearest(&StyleInfo::keep_lines);
        if (auto contextual = nearest(&StyleInfo::contextual)) p.contextual = contextual;
        if (auto b = nearest(&StyleInfo::borders); b && b->any_visible()) p.borders = *b;
        // Tab stops are set from the paragraph's left indent.
        if (auto tabs = nearest(&StyleInfo::tabs); tabs && !tabs->empty()) {
            const float from = nearest(&StyleInfo::indent_left).value_or(0);
            for (auto& t : *tabs) t.pos += from;
            p.tabs = std::move(tabs);
        }
        if (lists.empty() || !lists.back().item_open) {
            p.indent_left = nearest(&StyleInfo::indent_left);
            p.indent_right = nearest(&StyleInfo::indent_right);
            p.indent_first = nearest(&StyleInfo::indent_first);
        }
        // A page break before: the paragraph's own, or its named style's at the body's level (a
        // break inside a table or a frame has no page to start). Named styles count: chapter
        // headings whose style starts a page (compdocfileformat.odt) would otherwise run together.
        for (const auto& [name, info] : chain)
            if (info->page_break) {
                p.page_break_before = *info->page_break && (info->automatic || at_body_level());
                break;
            }
        for (const auto& [name, info] : chain) bottom = bottom || info->bottom_border;
        // A paragraph's shading is not read: the nearest style that says anything decides.
        for (const auto& [name, info] : chain)
            if (info->shaded) {
                if (*info->shaded) left_out.leave_out(doc::LeftOut::paragraphShading);
                break;
            }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (it->second->automatic || it->first != "Standard") it->second->fmt.apply(fmt);
        // A master page starts a section of its own; its break already begins a new page.
        if (auto setup = page_section(*style)) {
            if (break_section(std::move(*setup))) p.page_break_before = false;
        } else if (auto after = following_section(p.page_break_before)) {
            if (break_section(std::move(*after))) p.page_break_before = false;
        }
    }
    if (heading) {
        p.kind = ParaKind::Heading;
        p.level = static_cast<std::uint8_t>(level == 0 ? 1 : std::min<std::uint64_t>(level, 6));
        outline = unnumbered ? 0 : level == 0 ? 1 : level;
    } else if (p.kind == ParaKind::Normal && bottom) {
        p.kind = ParaKind::Rule;
    }
    // The first named style of each heading level gives that level's look.
    if (p.kind == ParaKind::Heading && style && p.level >= 1 && main_text && !aside) {
        const auto chain = styles.chain(*style);
        for (const auto& [name, info] : chain)
            if (!info->automatic) {
                auto& slot = heading_styles[p.level - 1];
                if (!slot) slot = name;
                // The font, colour, bold and italic of the level's heading style stay with that
                // style; only what the automatic styles over it set is the heading's own.
                if (*slot == name) {
                    bool font = false, color = false, bold = false, italic = false;
                    for (const auto& c : chain)
                        if (c.second->automatic) {
                            const FmtDelta& own = c.second->fmt;
                            font = font || own.font;
                            color = color || own.color;
                            bold = bold || own.bold;
                            italic = italic || own.italic;
                        }
                    if (!font) fmt.font.reset();
                    if (!color) fmt.color.reset();
                    if (!bold) fmt.bold = fmt.not_bold = false;
                    if (!italic) fmt.italic = false;
                }
                break;
            }
    }
    if (style && (p.kind == ParaKind::Normal || p.kind == ParaKind::Rule) && !p.toc && p.toc_level == 0)
        if (auto own = user_style(*style, false)) p.style = std::move(*own);
    if (!lists.empty() && lists.back().item_open) {
        const std::size_t q = lists.size() - 1;
        bool numbered = false;
        for (auto it = lists.rbegin(); it != lists.rend(); ++it)
            if (it->style) {
                auto lv = styles.list_levels.find(*it->style);
                numbered = lv != styles.list_levels.end() && lv->second[std::min<std::size_t>(q, 9)];
                break;
            }
        p.list =
            model::ListMark{numbered, static_cast<std::uint8_t>(std::min<std::size_t>(q, 8)), 0, list_num.value_or(0)};
        continuation = !list_started.empty() && list_started.back();
        if (!list_started.empty()) list_started.back() = true;
    } else {
        continuation = false;
        if (p.kind == ParaKind::Heading && outline >= 1 && outline <= 9 && main_text && !aside)
            if (const auto& o = styles.outline[outline - 1]; o && !o->format.empty())
                if (auto num = outline_list())
                    p.list = model::ListMark{true, static_cast<std::uint8_t>(outline - 1), 0, *num};
    }
    formats.push_back(fmt);
    para = std::move(p);
}

void Body::drop_empty_para() {
    if (para && resumed && para->inlines.empty()) {
        para.reset();
        if (!formats.empty()) formats.pop_back();
    }
    resumed = false;
}

void Body::end_para() {
    if (!para) return;
    Para p = std::move(*para);
    para.reset();
    if (!formats.empty()) formats.pop_back();
    if (const Marks& m = marks_in_force(); !p.ins && !m.empty()) p.ins = m.back().second;
    finish_para(std::move(p));
}

void Body::finish_para(Para p) {
    // The space the text's own white space ends a paragraph with is not part of it; the spaces,
    // tabs and line breaks that elements give are (white space the text starts a paragraph with
    // never enters it): trimming those too would take the leading tab off every contents line
    // (compdocfileformat.odt), moving its number to the margin. Spaces next to a tracked change
    // are part of what changed.
    if (!del && !has_change_marks(p) && p.kind != ParaKind::Code && !after_spacing_element && !p.inlines.empty())
        if (auto* t = std::get_if<model::Text>(&p.inlines.back()); t && !t->text.empty() && t->text.back() == ' ') {
            t->text.pop_back();
            if (t->text.empty()) p.inlines.pop_back();
        }
    if (p.kind == ParaKind::Heading || p.kind == ParaKind::Title || p.kind == ParaKind::Code)
        for (auto& in : p.inlines)
            if (auto* t = std::get_if<model::Text>(&in)) {
                t->fmt.size.reset();
                if (p.kind == ParaKind::Code) {
                    t->fmt.code = false;
                    t->fmt.font.reset();
                }
            }
    if (p.kind == ParaKind::Rule) {
        const bool has = std::any_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& in) {
            const auto* t = std::get_if<model::Text>(&in);
            return !t || !t->text.empty();
        });
        if (has) p.kind = ParaKind::Normal;
    }
    budget.end_paragraph();
    const bool cont = std::exchange(continuation, false);
    auto& target = container();
    if (cont && !target.empty())
        if (Para* last = target.back().para(); last && last->list && p.list && last->list->level == p.list->level) {
            // A line break, then the item's further paragraph's inlines moved in as they are.
            last->push_text("\n", {});
            std::move(p.inlines.begin(), p.inlines.end(), std::back_inserter(last->inlines));
            return;
        }
    target.emplace_back(std::move(p));
}

void Body::push_text(std::string_view text) {
    if (!para) {
        if (base::is_blank(text)) return;
        start_para(std::nullopt, false, 0);
    }
    if (!budget.text(text.size())) return;
    Fmt f = cur_fmt();
    // Normal weight said in so many words matters only against a heading's bold style.
    if (para->kind != ParaKind::Heading) f.not_bold = false;
    const Marks& m = marks_in_force();
    f.ins = m.empty() ? std::nullopt : std::optional<model::RevMark>(m.back().second);
    if (f.field != model::FieldKind::none && field_text_of != fields_opened) {
        // The first text of a field: an inline of its own, even next to an equal field.
        para->inlines.emplace_back(model::Text{std::string(text), f});
        field_text_of = fields_opened;
        return;
    }
    para->push_text(text, f);
}

void Body::push_check_box(const FormField& box) {
    if (!para) start_para(std::nullopt, false, 0);
    const std::string_view shown = box.checked ? "\u2612" : "\u2610";
    if (!budget.text(shown.size())) return;
    // The box is a field of its own in the formatting of the text around it, which a person
    // ticks as any form's check box.
    Fmt f = cur_fmt();
    const Marks& m = marks_in_force();
    f.ins = m.empty() ? std::nullopt : std::optional<model::RevMark>(m.back().second);
    f.field = model::FieldKind::check_box;
    f.field_num = model::FieldNum::none;
    f.field_locked = false;
    f.field_code = std::nullopt;
    f.form = doc::form::check_box_markup("", box.checked);
    para->inlines.emplace_back(model::Text{std::string(shown), std::move(f)});
}

bool Body::at_body_level() const { return containers.size() == 1 && tables.empty() && !frame; }

std::optional<doc::section::SectionProps> Body::page_section(std::string_view style) {
    if (!at_body_level()) return std::nullopt;
    std::optional<std::string> name;
    std::optional<std::optional<std::uint32_t>> number;
    for (const auto& [n, info] : styles.chain(style)) {
        if (!name && info->master_page) name = info->master_page;
        if (!number && info->page_number) number = info->page_number;
    }
    if (!name || name->empty()) return std::nullopt;
    auto it = pages.masters.find(*name);
    if (it == pages.masters.end()) return std::nullopt;
    page = it->second;
    master = *name;
    doc::section::SectionProps setup = page;
    setup.pageNumStart = number ? *number : std::nullopt;
    setup.start = doc::section::SectionStart::nextPage;
    return setup;
}

// The pages after those of a master page that names the one that follows it (a title page's)
// have the following one's setup: from the first page break of the body's text on, as a
// section of its own.
std::optional<doc::section::SectionProps> Body::following_section(bool page_break) {
    if (!page_break || !at_body_level() || !main_text || aside) return std::nullopt;
    auto next = pages.next.find(master);
    if (next == pages.next.end()) return std::nullopt;
    auto it = pages.masters.find(next->second);
    if (it == pages.masters.end()) return std::nullopt;
    const doc::section::SectionProps& now = page;
    const doc::section::SectionProps& then = it->second;
    master = next->second;
    if (then.pageW == now.pageW && then.pageH == now.pageH && then.marginTop == now.marginTop &&
        then.marginBottom == now.marginBottom && then.marginLeft == now.marginLeft &&
        then.marginRight == now.marginRight && then.header == now.header && then.footer == now.footer &&
        then.columns == now.columns)
        return std::nullopt;  // the same pages: the title page's headers already give the rest theirs
    page = then;
    doc::section::SectionProps setup = page;
    setup.start = doc::section::SectionStart::nextPage;
    return setup;
}

bool Body::break_section(doc::section::SectionProps setup) {
    if (!at_body_level()) return false;
    auto& body = containers.front();
    if (break_at >= body.size()) {
        const auto old_start = section.pageNumStart;
        section = std::move(setup);
        if (!section.pageNumStart) section.pageNumStart = old_start;
        return section_breaks != 0;
    }
    if (section_breaks >= kMaxSectionBreaks) return false;
    if (const Para* last = body.back().para(); !last || last->section) body.emplace_back(Para{});
    body.back().para()->section = std::move(section);
    section = std::move(setup);
    break_at = body.size();
    ++section_breaks;
    return true;
}

void Body::start(Start& s) {
    if (depth >= kMaxDepth) {
        ++depth;
        return;
    }
    ++depth;
    if (s.name == "office:text") {
        in_text = true;
        return;
    }
    if (skip > 0) {
        ++skip;
        return;
    }
    if (!in_text) return;
    const std::string_view ln = local(s.name);
    const auto& a = s.attrs;
    if (info_depth) {
        info_field = ln == "date" ? InfoField::Date : ln == "creator" ? InfoField::Creator : InfoField::None;
        return;
    }
    if (in_tracked) {
        if (!del) {
            tracked_start(s.name, a);
            return;
        }
        // Inside a deletion's content: its own insertions, nothing nested, and body paragraphs.
        if (ln == "change-start" || ln == "change-end") {
            change_mark(regions, del->marks, ln == "change-start", a);
            return;
        }
        if (ln == "change" || ln == "deletion" || ln == "insertion" || ln == "format-change" ||
            ln == "changed-region" || ln == "tracked-changes") {
            skip = 1;
            return;
        }
        if (ln == "change-info") {
            if (region) info_depth = depth;
            return;
        }
    }
    if (aside && aside->annotation) {
        // The annotation's author and date: without them testComment.odt's comment by "poi" is
        // drawn as by "Author".
        if (s.name == "dc:creator" || s.name == "dc:date") {
            aside->field = s.name == "dc:date" ? InfoField::Date : InfoField::Creator;
            return;
        }
    }
    if (ln == "p" || ln == "h") {
        if (in_caption != Caption::None) return;
        std::uint64_t level = 1;
        if (auto l = get(a, "text:outline-level"))
            if (auto n = trimmed_number(*l); n && *n <= 255) level = *n;
        // A heading marked as a list header has no number: without it compdocfileformat.odt,
        // saved and opened again, numbers its "Contents" 1 and every chapter after it one more.
        unnumbered = ln == "h" && get(a, "text:is-list-header") == std::optional<std::string>("true");
        // Inside another paragraph: the outer one ends here, and is no paragraph when it has
        // nothing yet.
        if (!open_paras.empty()) {
            resumed = true;
            drop_empty_para();
        }
        open_paras.push_back({get(a, "text:style-name"), ln == "h", level});
        start_para(open_paras.back().style, ln == "h", level);
        unnumbered = false;
    } else if (ln == "span") {
        auto st = get(a, "text:style-name");
        formats.push_back(st ? styles.text_fmt(*st, cur_fmt()) : cur_fmt());
        if (st)
            if (auto own = user_style(*st, true)) formats.back().style = std::move(*own);
    } else if (ln == "a") {
        Fmt f = cur_fmt();
        if (auto href = get(a, "xlink:href"); href && !href->empty()) f.link = *href;
        if (auto st = get(a, "text:style-name")) f = styles.text_fmt(*st, f);
        formats.push_back(f);
    } else if ((ln == "page-number" || ln == "page-count") && s.name.starts_with("text:")) {
        // Fields, not the text saved: PageFieldsOffice.odt's footer would read "Page 3 of 3" on
        // every page, and PageFormsOffice.odt's roman numbers "iii" on each.
        Fmt f = cur_fmt();
        f.field = ln == "page-count" ? model::FieldKind::pages : model::FieldKind::page;
        if (auto v = get(a, "style:num-format")) f.field_num = field_num_of(*v);
        formats.push_back(f);
        ++fields_opened;
    } else if (ln == "chapter" && s.name.starts_with("text:")) {
        // The name of the nearest heading of a level, page by page: the text the file holds is
        // that of one page only, or nothing (ChapterDateOffice.odt's header would show "Chapter: ").
        std::uint64_t level = 1;
        if (auto l = get(a, "text:outline-level"))
            if (auto n = trimmed_number(*l); n && *n >= 1 && *n <= 9) level = *n;
        Fmt f = cur_fmt();
        f.field = model::FieldKind::chapter;
        // The heading's number as its list shows it, or its text; a number with the name shows
        // the name.
        const auto display = get(a, "text:display");
        const bool number =
            display == std::optional<std::string>("number") || display == std::optional<std::string>("plain-number");
        f.field_code = "STYLEREF " + std::to_string(level) + (number ? " \\w" : "");
        formats.push_back(f);
        ++fields_opened;
    } else if ((ln == "fieldmark" || ln == "fieldmark-start") && s.name.starts_with("field:")) {
        // A check box holds no text of its own: foreignElementSplit.odt's eleven boxes would be
        // lost.
        form = FormField{};
        form->type = get(a, "field:type").value_or("");
    } else if (ln == "param" && s.name.starts_with("field:") && form) {
        if (get(a, "field:name") == std::optional<std::string>("Checkbox_Checked")) {
            const auto value = get(a, "field:value").value_or("");
            form->checked = value == "true" || value == "1";
        }
    } else if (ln == "s") {
        std::uint64_t n = 1;
        if (auto c = get(a, "text:c"))
            if (auto v = trimmed_number(*c); v && *v > 0) n = std::min<std::uint64_t>(*v, kMaxSpaces);
        push_text(std::string(n, ' '));
        after_spacing_element = true;
    } else if (ln == "tab") {
        push_text("\t");
        after_spacing_element = true;
    } else if (ln == "line-break") {
        push_text("\n");
        after_spacing_element = true;
    } else if (ln == "bookmark" || ln == "bookmark-start") {
        if (auto name = get(a, "text:name")) {
            if (!para) start_para(std::nullopt, false, 0);
            para->inlines.emplace_back(model::Bookmark{*name, model::Bookmark::Edge::point});
        }
    } else if (ln == "list") {
        end_para();
        if (lists.size() >= kMaxLists) {
            skip = 1;
            return;
        }
        if (lists.empty())
            list_num = main_text && !aside
                           ? list_instance(get(a, "text:style-name"),
                                           get(a, "text:continue-numbering") == std::optional<std::string>("true"))
                           : std::nullopt;
        lists.push_back({get(a, "text:style-name"), false});
        list_started.push_back(false);
    } else if (ln == "list-item" || ln == "list-header") {
        if (!lists.empty()) {
            lists.back().item_open = true;
            list_started.back() = false;
        }
    } else if (ln == "section" && s.name.starts_with("text:")) {
        end_para();
        if (section_depth || !cells.empty() || !tables.empty() || frame || aside) return;
        auto st = get(a, "text:style-name");
        if (!st) return;
        // A section whose style gives it columns, one or more: a section of the document that
        // does not start a page (a section of one column on a page of two is set in one).
        auto cols = styles.columns(*st);
        if (!cols) return;
        doc::section::SectionProps setup = page;
        setup.columns = std::move(*cols);
        setup.start = doc::section::SectionStart::continuous;
        break_section(std::move(setup));
        section_depth = depth;
    } else if (ln == "change") {
        if (auto id = get(a, "text:change-id")) {
            auto it = regions.find(*id);
            if (it == regions.end() || it->second.kind != RegionKind::Deletion) return;
            Region r = std::move(it->second);
            regions.erase(it);
            model::RevMark mark = r.mark();
            place_deletion(std::move(r.deleted), std::move(mark));
        }
    } else if (ln == "change-start" || ln == "change-end") {
        change_mark(regions, marks, ln == "change-start", a);
    } else if (ln == "tracked-changes") {
        if (para || !tables.empty() || !cells.empty() || frame) {
            skip = 1;
            return;
        }
        in_tracked = true;
        track_changes = get(a, "text:track-changes") != std::optional<std::string>("false");
    } else if ((ln == "title" || ln == "desc") && frame) {
        in_caption = ln == "title" ? Caption::Title : Caption::Desc;
    } else if (ln == "table" && s.name.starts_with("table:")) {
        end_para();
        if (auto st = get(a, "table:style-name"))
            if (auto setup = page_section(*st)) break_section(std::move(*setup));
        // A table nested deeper than the limit is passed over with all it holds.
        if (tables.size() >= kMaxTables) {
            skip = 1;
            return;
        }
        tables.emplace_back();
        tables.back().list_num = list_num;
        if (auto st = get(a, "table:style-name"))
            if (auto it = styles.infos.find(*st); it != styles.infos.end()) {
                tables.back().align = it->second.table_align;
                tables.back().indent = it->second.table_indent;
            }
    } else if (ln == "table-column" && s.name.starts_with("table:") && !tables.empty()) {
        TableB& tb = tables.back();
        std::uint64_t repeat = 1;
        if (auto r = get(a, "table:number-columns-repeated"))
            if (auto n = whole_number(*r); n && *n > 0) repeat = *n;
        std::optional<float> width, share;
        if (auto st = get(a, "table:style-name"))
            for (const auto& [name, info] : styles.chain(*st)) {
                if (!width && info->column_width) width = info->column_width;
                if (!share && info->rel_column_width) share = info->rel_column_width;
            }
        for (std::uint64_t k = 0; k < repeat && tb.widths.size() <= kMaxCells; ++k) {
            tb.widths.push_back(width.value_or(0));
            tb.shares.push_back(share.value_or(0));
        }
    } else if (ln == "table-row" && !tables.empty()) {
        tables.back().row = std::vector<model::Cell>();
        tables.back().row_height.reset();
        // Its height: compdocfileformat.odt's sector diagram would lose the boxes of its rows.
        if (auto st = get(a, "table:style-name"))
            for (const auto& [name, info] : styles.chain(*st))
                if (info->row_height) {
                    tables.back().row_height = info->row_height;
                    break;
                }
        tables.back().span_left = 0;
        tables.back().row_read = 0;
    } else if (ln == "covered-table-cell" && !tables.empty()) {
        TableB& tb = tables.back();
        // A position that the cell before it spans is no cell of its own; one a row span leaves
        // is an empty placeholder of one column and one row.
        if (tb.span_left > 0) {
            --tb.span_left;
            return;
        }
        if (!tb.row) tb.row = std::vector<model::Cell>();
        if (tb.row_read < UINT32_MAX) ++tb.row_read;
        tb.widest_read = std::max(tb.widest_read, tb.row_read);
        if (tb.row->size() < kMaxCells) {
            model::Cell placeholder;
            placeholder.covered = true;
            tb.row->push_back(std::move(placeholder));
        }
    } else if (ln == "table-cell" && !tables.empty()) {
        end_para();
        model::Cell cell;
        if (auto v = get(a, "table:number-columns-spanned"))
            if (auto n = trimmed_number(*v); n && *n > 0)
                cell.col_span = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, kMaxCells));
        if (auto v = get(a, "table:number-rows-spanned"))
            if (auto n = trimmed_number(*v); n && *n > 0)
                cell.row_span = static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, 1000));
        const auto st = get(a, "table:style-name");
        if (st) cell.shading = styles.cell_background(*st);
        // Its lines and padding: compdocfileformat.odt's tables would be ruled all over, with
        // their text set off the place the office suite gives it.
        if (st) cell.borders = styles.cell_borders(*st);
        // A cell whose style sets no padding has none.
        cell.margins = st ? styles.cell_padding(*st) : std::array<float, 4>{};
        tables.back().span_left = cell.col_span - 1;
        cells.push_back(std::move(cell));
        containers.emplace_back();
        // Lists inside the cell start afresh; those around the table go on after it.
        saved_lists.emplace_back(std::move(lists), std::move(list_started));
        lists.clear();
        list_started.clear();
    } else if (ln == "frame") {
        frame = Frame{};
        if (auto anchor = get(a, "text:anchor-type")) frame->floating = *anchor != "as-char";
        if (auto w = get(a, "svg:width")) frame->w = length(*w);
        if (auto h = get(a, "svg:height")) frame->h = length(*h);
        frame->style = get(a, "draw:style-name");
    } else if (ln == "object" && s.name.starts_with("draw:") && frame && !frame->formula) {
        // A formula object: the MathML of its own content in the package.
        if (auto href = get(a, "xlink:href")) {
            std::string_view path = *href;
            while (path.starts_with("./")) path.remove_prefix(2);
            while (path.ends_with('/')) path.remove_suffix(1);
            if (!path.empty() && path.find("://") == std::string_view::npos && !path.starts_with('/'))
                if (auto xml = load_picture(std::string(path) + "/content.xml")) frame->formula = formula_of(*xml);
        }
    } else if (ln == "image" && frame && !frame->bytes) {
        if (auto href = get(a, "xlink:href")) {
            std::string_view path = *href;
            while (path.starts_with("./")) path.remove_prefix(2);
            if (path.find("://") == std::string_view::npos && !path.starts_with('/'))
                if (auto bytes = load_picture(path)) frame->bytes.emplace(bytes->begin(), bytes->end());
        }
    } else if (ln == "note" || ln == "annotation") {
        // Read, not passed over: footnote.odt's footnotes and testComment.odt's comment would be
        // lost with all their text.
        // A note or an annotation inside another, in deleted text, in a drawing's caption,
        // outside the main text or past the limit of parts is passed over whole, the note's
        // citation with it, and told to the caller by kind.
        if (aside || del || in_caption != Caption::None || !main_text || asides_read >= kMaxAsides) {
            if (ln == "note")
                left_out.leave_out(get(a, "text:note-class") == std::optional<std::string>("endnote")
                                       ? doc::LeftOut::endnote
                                       : doc::LeftOut::footnote);
            else
                left_out.leave_out(doc::LeftOut::comment);
            skip = 1;
            return;
        }
        ++asides_read;
        start_aside(ln == "annotation", a);
    } else if (ln == "note-citation" && aside && !aside->annotation) {
        // The citation shows the note's number, or the mark its label gives (NoteMarksOffice.odt's
        // "*" would be drawn as a number).
        if (auto label = get(a, "text:label"); label && !base::is_blank(*label)) aside->note.mark = *label;
        skip = 1;
    } else if (ln == "annotation-end") {
        // The text a comment is about: testComment.odt's comment would cover nothing.
        if (auto name = get(a, "office:name"))
            if (auto it = open_comments.find(*name); it != open_comments.end()) {
                if (!para) start_para(std::nullopt, false, 0);
                model::CommentMark end;
                end.id = it->second;
                end.end = true;
                para->inlines.emplace_back(std::move(end));
                open_comments.erase(it);
            }
    } else if (ln == "text-box") {
        // Passed over whole: told to the caller by kind.
        left_out.leave_out(doc::LeftOut::textBox);
        skip = 1;
    } else if (s.name.starts_with("draw:") && is_shape(ln)) {
        // A drawn shape is passed over with the text it holds, which is the shape's and not the
        // paragraph's: the paragraph it stands in goes on after it. Text it held is told to the
        // caller as a text box's.
        skip = 1;
        in_shape = true;
    } else if (ln == "forms" || ln == "sequence-decls" || ln == "variable-decls" || ln == "user-field-decls" ||
               ln == "index-title-template" || ln == "table-of-content-source") {
        skip = 1;
    }
}

void Body::start_aside(bool annotation, const AttrList& attrs) {
    Aside x;
    x.annotation = annotation;
    if (annotation) {
        if (auto name = get(attrs, "office:name"); name && !name->empty()) x.name = *name;
    } else {
        x.note.endnote = get(attrs, "text:note-class") == std::optional<std::string>("endnote");
    }
    x.para = std::move(para);
    para.reset();
    x.formats = std::move(formats);
    formats.clear();
    x.lists = std::move(lists);
    lists.clear();
    x.list_started = std::move(list_started);
    list_started.clear();
    x.after_spacing_element = std::exchange(after_spacing_element, false);
    x.continuation = std::exchange(continuation, false);
    x.resumed = std::exchange(resumed, false);
    x.open_paras = std::exchange(open_paras, {});
    x.depth = depth;
    aside = std::move(x);
    containers.emplace_back();
}

namespace {

// Ends the comment `id` where it starts; false when its start is not in the blocks.
bool end_at_start(std::vector<FBlock>& blocks, std::uint32_t id) {
    for (FBlock& b : blocks) {
        if (Para* p = b.para()) {
            for (auto it = p->inlines.begin(); it != p->inlines.end(); ++it)
                if (const auto* m = std::get_if<model::CommentMark>(&*it); m && !m->end && m->id == id) {
                    model::CommentMark end;
                    end.id = id;
                    end.end = true;
                    p->inlines.insert(it + 1, std::move(end));
                    return true;
                }
        } else if (model::FTable* t = b.table()) {
            for (auto& row : t->rows)
                for (auto& cell : row)
                    if (end_at_start(cell.blocks, id)) return true;
        }
    }
    return false;
}

// The paragraphs of blocks, those of a table's cells row by row, cell by cell.
void paras_of(std::vector<FBlock>& blocks, std::vector<Para>& out) {
    for (FBlock& b : blocks) {
        if (Para* p = b.para())
            out.push_back(std::move(*p));
        else if (model::FTable* t = b.table())
            for (auto& row : t->rows)
                for (auto& cell : row) paras_of(cell.blocks, out);
    }
}

}  // namespace

void Body::end_aside() {
    end_para();
    std::vector<FBlock> blocks = std::move(containers.back());
    containers.pop_back();
    Aside x = std::move(*aside);
    aside.reset();
    std::vector<Para> paras;
    paras_of(blocks, paras);
    para = std::move(x.para);
    formats = std::move(x.formats);
    lists = std::move(x.lists);
    list_started = std::move(x.list_started);
    after_spacing_element = x.after_spacing_element;
    continuation = x.continuation;
    resumed = x.resumed;
    open_paras = std::move(x.open_paras);
    if (!para) {
        start_para(std::nullopt, false, 0);
        continuation = x.continuation;
    }
    if (x.annotation) {
        model::CommentMark start = std::move(x.comment);
        start.id = comment_count++;
        start.paras = std::move(paras);
        const std::uint32_t id = start.id;
        para->inlines.emplace_back(std::move(start));
        // Without a name no end can close it: the comment is on the place where it stands.
        if (!x.name || !open_comments.try_emplace(*x.name, id).second) {
            model::CommentMark end;
            end.id = id;
            end.end = true;
            para->inlines.emplace_back(std::move(end));
        }
    } else {
        model::Note n = std::move(x.note);
        n.paras = std::move(paras);
        if (const Marks& m = marks_in_force(); !m.empty()) n.ins = m.back().second;
        para->inlines.emplace_back(std::move(n));
    }
}

std::optional<std::string> Body::load_picture(std::string_view path) {
    if (auto it = pictures.find(path); it != pictures.end()) {
        // Each use of a picture counts against what the pictures may take together.
        if (!it->second || it->second->size() > picture_budget) return std::nullopt;
        picture_budget -= it->second->size();
        return it->second;
    }
    std::optional<std::string> got;
    if (picture_budget > 0) {
        std::size_t read = 0;
        if (auto bytes = package.entry(path, picture_budget, &read)) got = std::move(*bytes);
        picture_budget -= std::min(read, picture_budget);
    }
    pictures.emplace(std::string(path), got);
    return got;
}

void Body::end(End& e) {
    if (depth > kMaxDepth) {
        --depth;
        return;
    }
    if (depth > 0) --depth;
    if (e.name == "office:text") {
        if (aside) end_aside();
        close_deletion();
        in_tracked = false;
        region.reset();
        info_depth.reset();
        end_para();
        in_text = false;
        return;
    }
    if (skip > 0) {
        --skip;
        if (skip == 0 && in_shape) {
            if (shape_text) left_out.leave_out(doc::LeftOut::textBox);
            in_shape = shape_text = false;
        }
        return;
    }
    if (!in_text) return;
    const std::string_view ln = local(e.name);
    if (info_depth) {
        if (depth < *info_depth) info_depth.reset();
        info_field = InfoField::None;
        return;
    }
    if (aside && aside->field != InfoField::None) {
        aside->field = InfoField::None;
        return;
    }
    if ((ln == "note" || ln == "annotation") && aside && depth + 1 == aside->depth) {
        end_aside();
        return;
    }
    if (in_tracked) {
        if (ln == "tracked-changes") {
            close_deletion();
            in_tracked = false;
            region.reset();
            return;
        }
        if (ln == "changed-region") {
            close_deletion();
            if (region) {
                auto [id, r] = std::move(*region);
                region.reset();
                if (r.kind) regions.try_emplace(std::move(id), std::move(r));
            }
            return;
        }
        if (ln == "deletion") {
            close_deletion();
            return;
        }
        if (!del) return;
    }
    if (ln == "p" || ln == "h") {
        if (in_caption == Caption::None) {
            drop_empty_para();
            end_para();
            if (!open_paras.empty()) open_paras.pop_back();
            // The text of an outer paragraph after a nested one is a paragraph of its own.
            if (!open_paras.empty()) {
                const OpenPara outer = open_paras.back();
                start_para(outer.style, outer.heading, outer.level);
                resumed = true;
            }
        }
    } else if (ln == "span" || ln == "a" ||
               ((ln == "page-number" || ln == "page-count" || ln == "chapter") && e.name.starts_with("text:"))) {
        // A field left empty is a field still: a page number shows one, the others nothing yet.
        if (ln != "span" && ln != "a" && para && field_text_of != fields_opened && !formats.empty() &&
            formats.back().field != model::FieldKind::none) {
            const auto kind = formats.back().field;
            if (kind == model::FieldKind::chapter) {
                Fmt f = formats.back();
                const Marks& m = marks_in_force();
                f.ins = m.empty() ? std::nullopt : std::optional<model::RevMark>(m.back().second);
                para->inlines.emplace_back(model::Text{std::string(), std::move(f)});
                field_text_of = fields_opened;
            } else {
                push_text("1");
            }
        }
        if (formats.size() > (para ? 1u : 0u)) formats.pop_back();
    } else if (ln == "list") {
        end_para();
        if (!lists.empty()) {
            lists.pop_back();
            list_started.pop_back();
        }
    } else if (ln == "list-item" || ln == "list-header") {
        end_para();
        if (!lists.empty()) lists.back().item_open = false;
    } else if (ln == "section" && e.name.starts_with("text:")) {
        if (section_depth && depth + 1 == *section_depth) {
            end_para();
            section_depth.reset();
            doc::section::SectionProps setup = page;
            setup.start = doc::section::SectionStart::continuous;
            break_section(std::move(setup));
        }
    } else if ((ln == "fieldmark" || ln == "fieldmark-start") && e.name.starts_with("field:") && form) {
        // A form field shows what it holds: a check box its box, a drop-down its chosen entry; a
        // text field's text follows it as the paragraph's own.
        const std::string_view type = form->type;
        if (type.ends_with("FORMCHECKBOX")) push_check_box(*form);
        form.reset();
    } else if (ln == "title" || ln == "desc") {
        in_caption = Caption::None;
    } else if (ln == "table-cell" && !tables.empty() && !cells.empty()) {
        end_para();
        model::Cell cell = std::move(cells.back());
        cells.pop_back();
        // Lists still open inside the cell end with it.
        lists.clear();
        list_started.clear();
        if (!saved_lists.empty()) {
            lists = std::move(saved_lists.back().first);
            list_started = std::move(saved_lists.back().second);
            saved_lists.pop_back();
        }
        if (containers.size() > 1) {
            cell.blocks = std::move(containers.back());
            containers.pop_back();
        }
        // The document's settings may leave out the space above the first paragraph of a cell
        // and below its last.
        if (!styles.cell_space_above && !cell.blocks.empty())
            if (auto* p = cell.blocks.front().para()) p->space_before = 0;
        if (!styles.cell_space_below && !cell.blocks.empty())
            if (auto* p = cell.blocks.back().para()) p->space_after = 0;
        auto& row = tables.back().row;
        if (!row) row = std::vector<model::Cell>();
        // Cells past the widest row a table may have are dropped with what they hold.
        TableB& tb = tables.back();
        if (tb.row_read < UINT32_MAX) ++tb.row_read;
        tb.widest_read = std::max(tb.widest_read, tb.row_read);
        if (row->size() < kMaxCells) row->push_back(std::move(cell));
    } else if (ln == "table-header-rows" && !tables.empty()) {
        // The rows read so far repeat at the top of every page the table runs onto.
        for (auto& row : tables.back().rows)
            for (auto& cell : row) cell.header = true;
    } else if (ln == "table-row" && !tables.empty()) {
        if (auto& row = tables.back().row) {
            if (tables.back().rows.size() < kMaxRows && !row->empty()) {
                tables.back().rows.push_back(std::move(*row));
                tables.back().heights.resize(tables.back().rows.size() - 1);
                tables.back().heights.push_back(tables.back().row_height);
            }
            row.reset();
        }
    } else if (ln == "table" && e.name.starts_with("table:") && !tables.empty()) {
        end_para();
        TableB tb = std::move(tables.back());
        tables.pop_back();
        list_num = tb.list_num;  // the list the table stands in goes on
        if (tb.row && !tb.row->empty()) tb.rows.push_back(std::move(*tb.row));
        if (tb.rows.empty()) return;
        model::FTable t;
        // A table's lines are its cells' own: a cell without any has none.
        t.borderless = true;
        if (tb.widest_read > kMaxCells) t.columns_read = tb.widest_read;
        t.rows = std::move(tb.rows);
        if (std::any_of(tb.heights.begin(), tb.heights.end(), [](const auto& h) { return h.has_value(); })) {
            t.heights = std::move(tb.heights);
            t.heights.resize(t.rows.size());
        }
        t.widths = column_widths(page, tb);
        t.align = tb.align;
        t.indent = tb.indent;
        container().emplace_back(std::move(t));
    } else if (ln == "frame" && frame) {
        Frame f = std::move(*frame);
        frame.reset();
        in_caption = Caption::None;
        // A formula is an equation, whatever picture stands in for it: without it the formulas of
        // PandocFormulas.odt, which have no picture, would be lost with their text.
        if (f.formula) {
            if (!para) start_para(std::nullopt, false, 0);
            para->inlines.emplace_back(model::Equation{std::move(f.formula->first), f.formula->second});
            return;
        }
        std::optional<model::Img> img;
        // The alternative text without the white space around it: the description, else the title
        // (the two joined with nothing between would read as one garbled text: "LogoThe logo").
        const std::string_view desc = base::trim_white_space(f.alt);
        const std::string alt(desc.empty() ? base::trim_white_space(f.title) : desc);
        const bool had_data = f.bytes && !f.bytes->empty();
        if (had_data) img = model::make_picture(std::move(*f.bytes), f.w, f.h, alt);
        if (img) {
            // The clip of the frame's style cuts lengths from the picture's own size; the frame is
            // what is left of it. Read, as without it CroppedPictureOffice.odt's picture shows whole.
            const auto chain = f.style ? styles.chain(*f.style) : decltype(styles.chain("")){};
            for (const auto& [name, info] : chain)
                if (info->clip) {
                    if (auto whole = model::natural_size(*img->data)) {
                        const auto [top, right, bottom, left] = *info->clip;
                        img->crop = model::kept_crop(
                            {left / whole->first, top / whole->second, right / whole->first, bottom / whole->second});
                    }
                    break;
                }
        }
        // A picture whose data cannot be read is named in the losses.
        if (!img && had_data) left_out.leave_out(doc::LeftOut::picture);
        if (img) {
            if (!para) start_para(std::nullopt, false, 0);
            para->inlines.emplace_back(std::move(*img));
            // A picture anchored to its paragraph, a character, the page or a frame has a place
            // of its own; here it goes in line with the text. Told, as a save over the file would
            // otherwise drop that place unasked (HeaderFooter.odt's picture anchored to a character).
            if (f.floating) left_out.leave_out(doc::LeftOut::floatingPicture);
        }
    }
}

void Body::text(const std::string& t) {
    if (skip > 0 && in_shape && !base::is_blank(t)) shape_text = true;
    if (skip > 0 || !in_text) return;
    if (info_depth) {
        if (region && info_field == InfoField::Creator) append_info(region->second.author, t);
        if (region && info_field == InfoField::Date) append_info(region->second.date, t);
        return;
    }
    if (in_tracked && !del) return;
    if (aside && aside->field != InfoField::None) {
        append_info(aside->field == InfoField::Date ? aside->comment.date : aside->comment.author, t);
        return;
    }
    if (in_caption != Caption::None) {
        if (frame) (in_caption == Caption::Title ? frame->title : frame->alt) += t;
        return;
    }
    if (!para) return;
    std::string out;
    bool space = true;
    if (!para->inlines.empty()) {
        const auto* last = std::get_if<model::Text>(&para->inlines.back());
        space =
            !after_spacing_element && last &&
            (last->text.empty() || last->text.back() == ' ' || last->text.back() == '\n' || last->text.back() == '\t');
    }
    for (char c : t) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
            if (!space) out += ' ';
            space = true;
        } else {
            out += c;
            space = false;
        }
    }
    if (!out.empty()) {
        push_text(out);
        after_spacing_element = false;
    }
}

std::optional<std::string> Body::user_style(std::string_view style, bool character) {
    if (!main_text || aside) return std::nullopt;
    for (const auto& [name, info] : styles.chain(style)) {
        if (info->automatic) continue;
        if (name == "Standard" || kind_of_name(name) || (info->display && kind_of_name(*info->display)))
            return std::nullopt;
        if (!character && info->outline_level) return std::nullopt;
        const std::pair<std::string, bool> key{name, character};
        if (std::find(user_styles.begin(), user_styles.end(), key) == user_styles.end() && user_styles.size() < 4096)
            user_styles.push_back(key);
        return shown_style_name(name, *info);
    }
    return std::nullopt;
}

// Each style the text is in with its bases before it, and the look that each gives: what its
// chain sets below the body text's style.
std::vector<model::FStyle> Body::user_style_list() const {
    std::vector<model::FStyle> out;
    std::vector<std::pair<std::string, bool>> done;
    for (const auto& used : user_styles) {
        const auto chain = styles.chain(used.first);
        // The styles of the user's in the chain: up to the body text's, a kind's or an automatic one.
        std::size_t n = 0;
        while (n < chain.size()) {
            const auto& [name, info] = chain[n];
            if (info->automatic || name == "Standard" || kind_of_name(name) ||
                (info->display && kind_of_name(*info->display)) || (!used.second && info->outline_level))
                break;
            ++n;
        }
        for (std::size_t k = n; k-- > 0;) {
            const std::pair<std::string, bool> key{chain[k].first, used.second};
            if (std::find(done.begin(), done.end(), key) != done.end()) continue;
            done.push_back(key);
            model::FStyle st;
            st.name = shown_style_name(chain[k].first, *chain[k].second);
            st.character = used.second;
            if (k + 1 < n) st.base = shown_style_name(chain[k + 1].first, *chain[k + 1].second);
            auto nearest = [&](auto member) {
                std::remove_cvref_t<decltype(chain.front().second->*member)> v;
                for (std::size_t i = k; i < n && !v; ++i) v = chain[i].second->*member;
                return v;
            };
            if (!st.character) {
                st.space_before = nearest(&StyleInfo::space_before);
                st.space_after = nearest(&StyleInfo::space_after);
                st.indent_left = nearest(&StyleInfo::indent_left);
                st.indent_right = nearest(&StyleInfo::indent_right);
                st.indent_first = nearest(&StyleInfo::indent_first);
                st.line_spacing = nearest(&StyleInfo::line_spacing);
                st.align = nearest(&StyleInfo::align);
            }
            for (std::size_t i = n; i-- > k;) chain[i].second->fmt.apply(st.fmt);
            st.fmt.not_bold = false;
            out.push_back(std::move(st));
        }
    }
    return out;
}

namespace {

// One event of content.xml, applied to the body builder.
void handle_event(Body& b, Ev& ev) {
    if (auto* s = std::get_if<Start>(&ev))
        b.start(*s);
    else if (auto* e = std::get_if<End>(&ev))
        b.end(*e);
    else
        b.text(std::get<Text>(ev).text);
}

}  // namespace

BodyResult read_body(std::string_view content, const Styles& styles, const Pages& pages,
                     const doc::section::SectionProps& page, const Package& package, bool main_text) {
    Body b(styles, pages, package);
    b.main_text = main_text;
    b.page = page;
    b.master = pages.first_name;
    b.section = page;
    pump(
        content,
        [&](Ev& ev) {
            if (!b.budget.over()) handle_event(b, ev);
        },
        true);
    b.end_para();
    while (b.containers.size() > 1) {
        auto top = std::move(b.containers.back());
        b.containers.pop_back();
        for (auto& blk : top) b.containers.back().push_back(std::move(blk));
    }
    BodyResult r;
    r.over_budget = b.budget.message();
    if (!r.over_budget.empty()) return r;
    r.flow.blocks = std::move(b.containers.back());
    for (auto& tb : b.tables)
        if (!tb.rows.empty()) {
            model::FTable t;
            if (tb.widest_read > kMaxCells) t.columns_read = tb.widest_read;
            t.rows = std::move(tb.rows);
            t.widths = column_widths(b.page, tb);
            r.flow.blocks.emplace_back(std::move(t));
        }
    r.last_section = b.section;
    // A break after the last block ends nothing: its setup is the final section's.
    if (!r.flow.blocks.empty() && r.flow.blocks.size() <= b.break_at)
        if (Para* last = r.flow.blocks.back().para(); last && last->section) {
            r.last_section = std::move(*last->section);
            last->section.reset();
        }
    // An annotation whose end never comes is on the place where it stands.
    for (const auto& [name, id] : b.open_comments) end_at_start(r.flow.blocks, id);
    model::settle_bookmarks(r.flow.blocks);
    r.flow.styles = b.user_style_list();
    if (r.flow.blocks.empty()) r.flow.blocks.emplace_back(Para{});
    r.track_changes = b.track_changes;
    r.left_out = b.left_out;
    r.heading_styles = b.heading_styles;
    r.flow.lists = std::move(b.lists_defined);
    for (auto& pb : b.picture_bullets) r.picture_bullets.push_back(std::move(pb.bullet));
    return r;
}

}  // namespace quirewell::formats::odt
