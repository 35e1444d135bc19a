// The Font dialog: opened from the selection's formatting state, it sends only the character
// properties the user changed, as one `format.set`.
#include "interface/dialogs/font.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/color.hpp"
#include "doc/text/unicode.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "fonts/fontdb.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps their tests reach as well (declared again in them).
namespace detail {
// The properties OK sends: those that differ from the opening ones, family names turned back
// into the stored names (the Latin family also standing for complex scripts); none when nothing
// changed.
std::optional<Json> font_changes(previews::Previews& previews, const FontForm& f);
// The shortest decimal text that reads back as the number ("11", "10.5"); a number that is a
// widened 32-bit value is written as the 32-bit value, since the sizes are kept in 32 bits and
// the number's own text would show a size of 10.1 as "10.100000381469727".
std::string shortest_number(double v);
// The size, colour and look the preview sample is drawn with.
struct FontPreview {
    float size = 12;                // points, 6 to 72
    std::optional<uint32_t> color;  // 0xRRGGBB; none: the theme's text colour
    std::string text;               // the sample, in capitals with All caps
};
FontPreview font_preview(const FontForm& f);
}  // namespace detail
using detail::font_changes;
using detail::font_preview;
using detail::FontPreview;
using detail::shortest_number;

namespace {

const Json* member(const Json& o, const char* name) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(name);
    return it == o.end() ? nullptr : &*it;
}

std::string text_member(const Json& o, const char* name) {
    const Json* v = member(o, name);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool flag_member(const Json& o, const char* name) {
    const Json* v = member(o, name);
    return v && v->is_boolean() && v->get<bool>();
}

// The whole text read as a decimal number; none when any of it is not part of the number.
std::optional<double> read_number(std::string_view text) {
    text = base::trim_white_space(text);
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

bool lang_is_east_asian() {
    const std::string_view code = i18n::CURRENT->code;
    return code.starts_with("zh") || code.starts_with("ja") || code.starts_with("ko");
}

// The text the East Asian test looks at: the selection's text, else (a collapsed selection) the
// caret's paragraph.
std::string text_to_look_at(const engine::Session& s) {
    if (!s.selection.is_caret()) return s.selected_text();
    if (const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path)) return p->plain_text();
    return {};
}

void check(const char* english, bool& value) { widgets::check(i18n::t(english).c_str(), &value); }

// The sample as one label in the preview's size, colour and emphasis, wrapped at the smaller of
// the room left and 400 points. The interface has no italic face: the glyphs of an italic sample
// are slanted where they were drawn.
void preview_label(const FontForm& f, const FontPreview& p) {
    const ImU32 colour = p.color ? IM_COL32((*p.color >> 16) & 0xFF, (*p.color >> 8) & 0xFF, *p.color & 0xFF, 255)
                                 : theme::Tokens::get().text.packed();
    const float wrap = std::min(ImGui::GetContentRegionAvail().x, 400.0f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    fonts::push(f.bold ? fonts::Family::semibold : fonts::Family::proportional, p.size);
    const int first = dl->VtxBuffer.Size;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(p.text.c_str());
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    const ImVec2 at = ImGui::GetItemRectMin(), end = ImGui::GetItemRectMax();
    const float line = ImGui::GetTextLineHeight();
    if (f.italic) theme::slant(dl, first, at.y + line);
    if (f.underline) dl->AddLine(ImVec2(at.x, at.y + line * 0.9f), ImVec2(end.x, at.y + line * 0.9f), colour, 1.0f);
    if (f.strike) dl->AddLine(ImVec2(at.x, at.y + line * 0.55f), ImVec2(end.x, at.y + line * 0.55f), colour, 1.0f);
    fonts::pop();
}

}  // namespace

std::string detail::shortest_number(double v) {
    char buf[64];
    const float narrow = static_cast<float>(v);
    const auto r = static_cast<double>(narrow) == v ? std::to_chars(buf, buf + sizeof buf, narrow)
                                                    : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

Json json(const FontForm& f) {
    return Json{{"font", f.font},
                {"font_was", f.font_was},
                {"font_ea", f.font_ea},
                {"font_ea_was", f.font_ea_was},
                {"asian", f.asian},
                {"size", f.size},
                {"bold", f.bold},
                {"italic", f.italic},
                {"underline", f.underline},
                {"strike", f.strike},
                {"sup", f.sup},
                {"sub", f.sub},
                {"small_caps", f.small_caps},
                {"caps", f.caps},
                {"hidden", f.hidden},
                {"color", f.color},
                {"spacing", fields::json_number(f.spacing)}};
}

namespace {

Json props_of(const FontForm& f) {
    Json p = Json::object();
    p["bold"] = f.bold;
    p["italic"] = f.italic;
    p["strike"] = f.strike;
    p["underline"] = f.underline ? "single" : "none";
    p["vertAlign"] = f.sup ? "superscript" : f.sub ? "subscript" : "baseline";
    p["smallCaps"] = f.small_caps;
    p["caps"] = f.caps;
    p["hidden"] = f.hidden;
    p["spacing"] = fields::json_number(f.spacing);
    if (const auto font = base::trim_white_space(f.font); !font.empty()) p["font"] = std::string(font);
    if (const auto ea = base::trim_white_space(f.font_ea); !ea.empty()) p["fontEa"] = std::string(ea);
    if (const auto size = read_number(f.size)) p["size"] = std::isfinite(*size) ? Json(*size) : Json(nullptr);
    if (const auto rgb = doc::props::Rgb::parse(f.color))
        p["color"] = Json{{"Rgb", Json::array({rgb->r, rgb->g, rgb->b})}};
    else if (f.color.size() == 4 && std::equal(f.color.begin(), f.color.end(), "auto", [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) == b;
             }))
        p["color"] = "Auto";
    return p;
}

}  // namespace

std::optional<Json> font_props(const Dialog& dialog) {
    const FontForm* f = dialog.get<FontForm>();
    if (!f) return std::nullopt;
    return props_of(*f);
}

std::optional<Json> detail::font_changes(previews::Previews& previews, const FontForm& f) {
    Json changed = Json::object();
    const Json props = props_of(f);
    for (const auto& [key, value] : props.items()) {
        const Json* was = member(f.initial, key.c_str());
        if (!was || !engine::same_value(*was, value)) changed[key] = value;
    }
    if (const Json* font = member(changed, "font"); font && font->is_string()) {
        const std::string stored = previews.font_stored(font->get<std::string>());
        changed["font"] = stored;
        changed["fontCs"] = stored;
    }
    if (const Json* ea = member(changed, "fontEa"); ea && ea->is_string())
        changed["fontEa"] = previews.font_stored(ea->get<std::string>());
    if (changed.empty()) return std::nullopt;
    return changed;
}

FontPreview detail::font_preview(const FontForm& f) {
    FontPreview p;
    const std::string_view size = base::trim_white_space(f.size);
    float points = 12;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), points);
    if (size.empty() || ec != std::errc() || end != size.data() + size.size() || !std::isfinite(points)) points = 12;
    p.size = std::clamp(points, 6.0f, 72.0f);
    if (const auto rgb = doc::props::Rgb::parse(f.color))
        p.color = static_cast<uint32_t>(rgb->r) << 16 | static_cast<uint32_t>(rgb->g) << 8 | rgb->b;
    p.text = i18n::t("AaBbYyZz");
    if (f.caps) p.text = doc::unicode::to_upper(p.text);
    return p;
}

std::optional<Dialog> open_font(dialogs::DialogContext& ctx, const OpenContext& c) {
    const Json& st = c.state;
    FontForm f;
    f.font = ctx.widgets.previews.font_shown(text_member(st, "font"));
    f.font_was = f.font;
    f.font_ea = ctx.widgets.previews.font_shown(text_member(st, "fontEastAsia"));
    f.font_ea_was = f.font_ea;
    if (const Json* size = member(st, "size"); size && size->is_number()) f.size = shortest_number(size->get<double>());
    f.bold = flag_member(st, "bold");
    f.italic = flag_member(st, "italic");
    f.underline = flag_member(st, "underline");
    f.strike = flag_member(st, "strike");
    f.sup = flag_member(st, "superscript");
    f.sub = flag_member(st, "subscript");
    f.small_caps = flag_member(st, "smallCaps");
    f.caps = flag_member(st, "caps");
    f.hidden = flag_member(st, "hidden");
    f.color = text_member(st, "color");
    if (const Json* spacing = member(st, "spacing"); spacing && spacing->is_number()) f.spacing = spacing->get<float>();
    f.asian = lang_is_east_asian() || !f.font_ea.empty() || east_asian_text(text_to_look_at(ctx.session));
    Dialog dialog(std::move(f));
    dialog.get<FontForm>()->initial = *font_props(dialog);
    return dialog;
}

bool draw(dialogs::DialogContext& ctx, Dialog& dialog) {
    FontForm* form = dialog.get<FontForm>();
    if (!form) return true;
    FontForm& f = *form;
    const FontPreview preview = font_preview(f);
    previews::Previews& cache = ctx.widgets.previews;
    const std::vector<std::string> all = cache.families();
    const std::vector<std::string> east_asian = f.asian ? cache.east_asian_families() : std::vector<std::string>{};
    const widgets::RowPainter rows = previews::Previews::font_preview_fn(ctx.host);
    auto font_box = [&](const char* id, std::string& value, const std::vector<std::string>& names) {
        if (auto v = widgets::combo_impl(id, value, 220, names, &rows, true)) {
            if (*v == widgets::kAddFontMarker)
                (void)ctx.run("font.add", Json::object());
            else
                value = *v;
        }
    };
    if (begin_grid("fontdlg")) {
        if (f.asian) {
            fields::label("Asian text font:");
            fields::cell();
            font_box("fontdlg_asian", f.font_ea, east_asian);
            mark_item("font_ea");
        }
        fields::label(f.asian ? "Latin text font:" : "Font:");
        fields::cell();
        font_box("fontdlg_font", f.font, all);
        mark_item("font");
        fields::label("Size:");
        fields::cell();
        ImGui::SetNextItemWidth(80);
        widgets::line_field("##fontdlg_size", f.size);
        mark_item("size");
        fields::label("Font color:");
        fields::cell();
        dialogs::color_field(ctx, f.color, "Automatic", ctx.session.doc.settings.themeColors, "auto");
        mark_item("color");
        fields::label("Spacing (pt):");
        fields::cell();
        fields::number("##fontdlg_spacing", f.spacing, 0.1f, -20, 20, "%.1f");
        mark_item("spacing");
        end_grid();
    }

    ImGui::Separator();
    dialog_fields::section_heading("Effects");
    if (begin_grid("fx")) {
        struct Effect {
            const char* label;
            const char* key;  // the form's member, under which scripts find the box
            bool& value;
        };
        const Effect boxes[] = {{"Bold", "bold", f.bold},
                                {"Italic", "italic", f.italic},
                                {"Underline", "underline", f.underline},
                                {"Strikethrough", "strike", f.strike},
                                {"Superscript", "sup", f.sup},
                                {"Subscript", "sub", f.sub},
                                {"Small caps", "small_caps", f.small_caps},
                                {"All caps", "caps", f.caps},
                                {"Hidden", "hidden", f.hidden}};
        for (const Effect& b : boxes) {
            fields::cell();
            check(b.label, b.value);
            mark_item(b.key);
        }
        end_grid();
    }

    ImGui::Separator();
    ImGui::TextDisabled("%s", i18n::t("Preview").c_str());
    mark_item("previewHeading");
    preview_label(f, preview);
    mark_item("preview");

    // OK wins over Cancel (Enter and Escape in one frame). It closes the dialog whatever the
    // command answered: the command entry tells a refusal in the status line.
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (ok) {
        apply_font(ctx, dialog);
        return true;
    }
    return cancel;
}

void apply_font(dialogs::DialogContext& ctx, const Dialog& dialog) {
    const FontForm* f = dialog.get<FontForm>();
    if (!f) return;
    if (const std::optional<Json> changes = font_changes(ctx.widgets.previews, *f))
        (void)ctx.run("format.set", Json{{"props", *changes}});
}

}  // namespace quirewell::interface::dialogs
