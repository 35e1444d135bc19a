/*
 * Changes the look of the document through its settings, styles and sections, without editing
 * text. set_fonts and set_accent do the shared work: theme, theme_fonts, theme_colors and
 * style_set go through one or both. The accent in use is kept in slot 4 of settings.themeColors,
 * where set_accent writes it and accent_of reads it, which lets style_set rebuild the sheet and
 * put the same fonts and accent back. Watermark, page colour and page borders leave the styles
 * alone. Arguments that are refused are refused before the document is changed.
 */
#include "engine/cmd/design/design.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::design {
namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::Rgb;
using doc::styles::Style;

// Colours are 0xRRGGBB. The first accent is the one set_accent spreads over the styles; theme
// copies the six into slots 4 to 9 of settings.themeColors.
struct Theme {
    std::string_view name, heading, body;
    std::array<std::uint32_t, 6> accents;
};

constexpr std::array<Theme, 6> kThemes{{
    {"Tolvane", "Aptos Display", "Aptos", {0x156082, 0xE97132, 0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E}},
    {"Studio", "Georgia", "Georgia", {0x8C2F39, 0xC98B2E, 0x3E5C76, 0x6B8F71, 0x9A6FB0, 0x4A4A4A}},
    {"Gallery", "Helvetica Neue", "Helvetica Neue", {0x222222, 0xE63946, 0x457B9D, 0x1D3557, 0xA8DADC, 0xF4A261}},
    {"Atelier", "Palatino", "Palatino", {0x6D597A, 0xB56576, 0xE56B6F, 0xEAAC8B, 0x355070, 0x8E9AAF}},
    {"Darkroom", "Futura", "Avenir Next", {0x264653, 0x2A9D8F, 0xE9C46A, 0xF4A261, 0xE76F51, 0x5E548E}},
    {"Sketchbook", "Gill Sans", "Gill Sans", {0x588157, 0x3A5A40, 0xA3B18A, 0xDAD7CD, 0x344E41, 0xBC6C25}},
}};

// Case is ignored for ASCII letters. The pointer is into the constant table, so it stays valid;
// null means no such name, which the callers turn into bad_params.
const Theme* find_theme(std::string_view name) {
    for (const auto& t : kThemes)
        if (base::ascii_iequal(t.name, name)) return &t;
    return nullptr;
}

bool heading_like(std::string_view id) { return (id.size() > 6 && id.starts_with("Heading")) || id == "Title"; }

Rgb accent_of(const doc::Document& d) {
    return d.settings.themeColors.size() > 4 ? d.settings.themeColors[4] : Rgb::from_u32(0x0F4761);
}

}  // namespace

// Both names are views and must not point into settings.majorFont or settings.minorFont, which are
// overwritten first while the views are read again further down.
void set_fonts(Session& s, std::string_view heading, std::string_view body) {
    auto& d = s.doc;
    d.settings.majorFont = std::string(heading);
    d.settings.minorFont = std::string(body);
    d.styles.defaultChr.font = std::string(body);
    for (auto& st : d.styles.styles.mut()) {
        // Styles without a font of their own are left without one. Of the others, headings and
        // those in Aptos Display take the heading font, and the rest take the body font unless
        // they already use the new heading font.
        if (!st.chr.font) continue;
        if (*st.chr.font == "Aptos Display" || heading_like(st.id))
            st.chr.font = std::string(heading);
        else if (*st.chr.font != heading)
            st.chr.font = std::string(body);
    }
}

void set_accent(Session& s, Rgb color) {
    for (auto& st : s.doc.styles.styles.mut()) {
        // The length test keeps out ids such as Heading10; Heading3 passes, Heading6 doesn't.
        const bool heading_1_to_5 = st.id.size() == 8 && st.id.starts_with("Heading") && st.id[7] <= '5';
        if (!heading_1_to_5 && st.id != "IntenseQuote" && st.id != "IntenseEmphasis" && st.id != "IntenseReference")
            continue;
        st.chr.color = doc::props::TextColor::of(color);
        if (st.para.borders) {
            if (st.para.borders->top) st.para.borders->top->color = color;
            if (st.para.borders->bottom) st.para.borders->bottom->color = color;
        }
    }
    if (s.doc.settings.themeColors.size() > 4) s.doc.settings.themeColors[4] = color;
}

CmdResult theme(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "name"));
    const Theme* t = find_theme(name);
    if (!t) return std::unexpected(CmdError::bad_params("unknown theme `" + std::string(name) + "`"));
    set_fonts(s, t->heading, t->body);
    set_accent(s, Rgb::from_u32(t->accents[0]));
    s.doc.settings.themeName = std::string(t->name);
    auto& colors = s.doc.settings.themeColors;
    // The palette is never lengthened: with eight colours, slots 4 to 7 take accents 0 to 3 and
    // the last two accents are dropped.
    for (std::size_t i = 0; i < 6; ++i)
        if (colors.size() > 4 + i) colors[4 + i] = Rgb::from_u32(t->accents[i]);
    return sel_result(s);
}

CmdResult theme_fonts(Session& s, const Json& a) {
    auto heading = QW_TRY(p::req_str(a, "heading"));
    std::string_view body = p::str(a, "body").value_or(heading);
    set_fonts(s, heading, body);
    return sel_result(s);
}

CmdResult theme_colors(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "name"));
    const Theme* t = find_theme(name);
    if (!t) return std::unexpected(CmdError::bad_params("unknown colours `" + std::string(name) + "`"));
    set_accent(s, Rgb::from_u32(t->accents[0]));
    return sel_result(s);
}

// A style set rebuilds the style sheet: the built-in styles afresh, changed by the set, then
// the document's own (not built-in) styles in their order. Changes made to built-in styles, the
// document defaults other than the default font and the latent styles are given up.
CmdResult style_set(Session& s, const Json& a) {
    const std::string_view name = QW_TRY(p::req_str(a, "name"));
    const Rgb accent = accent_of(s.doc);
    doc::styles::StyleSheet fresh = doc::styles::StyleSheet::builtin();
    auto each = [&](auto&& pick, auto&& change) {
        for (auto& st : fresh.styles.mut())
            if (pick(st)) change(st);
    };
    auto headings = [](const Style& st) { return heading_like(st.id); };
    // The returned test holds the list but not its elements, which live only until the end of the
    // calling statement, so it has to be used there, as the calls of each do, and not stored.
    auto only = [](std::initializer_list<std::string_view> ids) {
        return [ids](const Style& st) { return std::find(ids.begin(), ids.end(), st.id) != ids.end(); };
    };
    using doc::props::TextColor;
    // A name that fits no branch leaves the fresh built-in styles as they are, and the rest of the
    // command still runs.
    if (name == "basic") {
        each(headings, [](Style& st) { st.chr.color = TextColor::of(Rgb::from_u32(0x262626)), st.chr.bold = true; });
    } else if (name == "lines") {
        each(only({"Title", "Heading1"}), [&](Style& st) {
            Borders set;
            set.bottom = Border{doc::props::BorderStyle::single, 0.75f, accent, 1};
            st.para.borders = set;
        });
    } else if (name == "title") {
        each(only({"Title"}), [](Style& st) { st.chr.size = 36.0f; });
    } else if (name == "shaded") {
        each(only({"Heading1"}),
             [&](Style& st) { st.chr.color = TextColor::of(Rgb::from_u32(0xFFFFFF)), st.para.shading = accent; });
    } else if (name == "casual") {
        each(headings, [](Style& st) { st.chr.italic = true; });
    } else if (name == "centered") {
        each(headings, [](Style& st) { st.para.align = doc::props::Align::center; });
    } else if (name == "minimalist") {
        each(headings, [](Style& st) {
            st.chr.caps = true, st.chr.spacing = 1.0f;
            st.chr.color = TextColor::of(Rgb::from_u32(0x404040));
        });
    }
    auto& sheet = s.doc.styles;
    {
        // The document's own styles have to be copied before sheet is overwritten below, as the
        // old list is gone after that.
        auto& list = fresh.styles.mut();
        for (const auto& st : sheet.styles)
            if (!st.builtin) list.push_back(st);
    }
    fresh.defaultChr.font = sheet.defaultChr.font;
    sheet = std::move(fresh);
    // Copies are passed since set_fonts assigns to the very settings the names come from. The
    // fresh styles don't know the document's fonts and accent, so both calls are needed to bring
    // these back.
    set_fonts(s, std::string(s.doc.settings.majorFont), std::string(s.doc.settings.minorFont));
    set_accent(s, accent);
    // set_accent has just given Heading1 the accent colour, the same as its shading here, which
    // would hide the text; white is put back.
    if (name == "shaded")
        if (Style* st = sheet.get_mut("Heading1")) st->chr.color = TextColor::of(Rgb::from_u32(0xFFFFFF));
    return sel_result(s);
}

CmdResult para_spacing(Session& s, const Json& a) {
    auto value = QW_TRY(p::req_str(a, "value"));
    struct Preset {
        std::string_view name;
        float line, after;
    };
    static constexpr Preset kPresets[] = {{"none", 1.0f, 0},   {"compact", 1.0f, 4}, {"tight", 1.15f, 6},
                                          {"open", 1.15f, 10}, {"relaxed", 1.5f, 6}, {"double", 2.0f, 8}};
    // Stays chosen when the value matches no preset, so an unknown name gives 1.15 lines and 8
    // after rather than an error. For relaxed the loop picks 1.5 and 6.
    Preset chosen{"default", 1.15f, 8};
    for (const auto& p : kPresets)
        if (p.name == value) chosen = p;
    auto& d = s.doc.styles.defaultPara;
    d.spaceBefore = 0.0f;
    d.spaceAfter = chosen.after;
    d.lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, chosen.line};
    return sel_result(s);
}

CmdResult watermark(Session& s, const Json& a) {
    if (p::bool_(a, "remove") == true) {
        s.doc.settings.watermark.reset();
        return sel_result(s);
    }
    // Starts from the present watermark, so a call that gives only a colour keeps the text and
    // direction.
    doc::Watermark w =
        s.doc.settings.watermark.value_or(doc::Watermark{"DRAFT", "Aptos", Rgb::from_u32(0xC0C0C0), true, true});
    if (auto t = p::str(a, "text")) {
        // Cuts after 200 code points, not bytes: 300 letters of two bytes each are cut at byte
        // 400. Stepping by at least 1 keeps the loop moving should decode report a length of 0.
        std::size_t end = 0, count = 0;
        while (end < t->size() && count < 200) {
            end += std::max<std::size_t>(base::utf8::decode(*t, end).len, 1);
            ++count;
        }
        w.text = std::string(t->substr(0, end));
    }
    if (auto d = p::bool_(a, "diagonal")) w.diagonal = *d;
    if (auto c = p::str(a, "color"))
        if (auto rgb = Rgb::parse(*c)) w.color = *rgb;
    // A watermark changed here is drawn on every page, as a save then writes it into every header;
    // one kept as it was stays on the pages whose headers drew it in the file.
    if (s.doc.settings.watermark != w) w.parts.clear();
    s.doc.settings.watermark = std::move(w);
    return sel_result(s);
}

CmdResult page_color(Session& s, const Json& a) {
    std::optional<Rgb> color;
    // A missing or unreadable colour leaves this empty, which clears the page colour; the page
    // picture goes either way.
    if (auto c = p::str(a, "color")) color = Rgb::parse(*c);
    s.doc.settings.pageColor = color;
    s.doc.settings.pagePicture.reset();
    return sel_result(s);
}

CmdResult page_borders(Session& s, const Json& a) {
    std::optional<Borders> result;
    if (a.is_object() && a.contains("sides")) {
        auto set = QW_TRY(para::border_sides(a["sides"], 24, 24));
        // Sides without a visible line leave result empty, which takes the borders off, like kind
        // none.
        if (set.any_visible()) result = set;
    } else if (!(a.is_object() && p::str(a, "kind") == "none")) {
        Border line;
        line.style = doc::props::BorderStyle::single;
        line.width = 1;
        line.space = 24;
        if (a.is_object()) {
            if (auto st = p::str(a, "style")) line.style = doc::props::border_style_from_ooxml(*st);
            if (auto w = p::f32(a, "width")) line.width = std::clamp(*w, 0.25f, 6.0f);
            if (auto c = p::str(a, "color")) line.color = Rgb::parse(*c);
        }
        Borders box;
        box.top = box.left = box.bottom = box.right = line;
        result = box;
    }
    bool whole = false;
    if (auto to = p::str(a, "applyTo")) {
        if (*to == "document")
            whole = true;
        else if (*to != "section")
            return std::unexpected(CmdError::bad_params("unknown `applyTo` `" + std::string(*to) + "`"));
    }
    if (whole) {
        // The ends are collected first so that section_mut isn't called while the result of
        // sections() is being walked.
        std::vector<std::size_t> ends;
        for (const auto& [end, _] : s.doc.sections()) ends.push_back(end);
        for (std::size_t end : ends) s.doc.section_mut(end).pageBorders = result;
    } else {
        const auto& path = s.selection.focus.path;
        // Outside the body (a header, a note, a text box) the focus's block index counts blocks of
        // that story, which would pick an unrelated section: the first section is taken instead.
        const std::size_t block = path.empty() || s.selection.focus.story != doc::StoryRef::Body() ? 0 : path.ix[0];
        s.doc.section_mut(block).pageBorders = result;
    }
    return sel_result(s);
}

CmdResult set_default(Session& s, const Json&) {
    s.message = "These settings will be used for new documents.";
    return sel_result(s);
}

CmdResult themes(Session&, const Json&) {
    Json out = Json::array();
    // These names are the ones theme and theme_colors accept.
    for (const auto& t : kThemes) out.push_back(std::string(t.name));
    return out;
}

}  // namespace quirewell::engine::cmd::design
