/*
 * Turns typed or clicked colours into RGB values and delivers them to a document command or a
 * dialog field. One parser reads colour text for the recent list, the field menu and the selection
 * alike, so differently written forms of a colour compare equal. The palette only draws and
 * reports a pick; the two menu bodies act on it by running a command, replacing the field's text
 * or asking for the colour dialog. The published recent list, a field's request and a field's
 * result wait in the toolkit's memory between those steps, so a changed recent list shows only
 * once it is published.
 */
#include "interface/widgets/colors.hpp"
#include "interface/widgets/colors_internal.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/host.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/color_grid.hpp"
#include "interface/widgets/color_grid_internal.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::colors {

using engine::Json;

namespace {

// One leading plus sign is accepted; a minus sign, a fraction or an empty piece gives none.
std::optional<uint8_t> decimal_byte(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    // The value decides, however many digits it takes: "0255" is 255, "0256" too much.
    unsigned v = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        // Capping at 256 keeps a long run of digits from overflowing, and a capped value cannot
        // fall back into range: "2560" goes 2, 25, 256, 256 and is refused.
        v = std::min(v * 10 + static_cast<unsigned>(c - '0'), 256u);
    }
    if (v > 255) return std::nullopt;
    return static_cast<uint8_t>(v);
}

// Rounds to the nearest byte. The finite check comes before the cast because a NaN passes through
// clamp unchanged and converting it to an integer is undefined.
uint8_t channel(float v) {
    float x = std::round(v * 255.0f);
    if (!std::isfinite(x)) return 0;
    return static_cast<uint8_t>(std::clamp(x, 0.0f, 255.0f));
}

}  // namespace

// Tries hex first, then decimal triples, so "123" is the short hex form 112233 and not three
// numbers. Text that fails as hex is not refused yet but falls through to the decimal reading.
std::optional<Rgb> parse(std::string_view text) {
    const std::string_view trimmed = base::trim_white_space(text);
    std::string_view s = trimmed;
    while (s.starts_with('#')) s.remove_prefix(1);
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    if (s.size() == 3) {
        const int r = base::hex_digit(s[0]), g = base::hex_digit(s[1]), b = base::hex_digit(s[2]);
        // Multiplying by 17 doubles a hex digit: "a" is 10, and 10 * 17 = 170, which is AA. So
        // "abc" gives 170, 187, 204.
        if (r >= 0 && g >= 0 && b >= 0)
            return Rgb{static_cast<uint8_t>(r * 17), static_cast<uint8_t>(g * 17), static_cast<uint8_t>(b * 17)};
    }
    if (s.size() == 6)
        if (auto rgb = Rgb::parse(s)) return rgb;
    // The decimal reading starts again from the trimmed text, not from `s`, so a leading "#" or
    // "0x" is still there and "#1 2 3" gives none.
    std::string lower = base::ascii_lower(trimmed);
    std::string_view rest = lower;
    if (rest.starts_with("rgb")) {
        rest = base::trim_white_space(rest.substr(3));
        while (rest.starts_with('(')) rest.remove_prefix(1);
        while (rest.ends_with(')')) rest.remove_suffix(1);
    }
    // Numbers stand between commas and white space of any kind (a no-break space pasted in too).
    std::vector<std::string_view> pieces;
    std::size_t start = 0, i = 0;
    // The loop runs one step past the last character, so that the end of the text counts as a cut
    // and the last number is pushed too.
    while (i <= rest.size()) {
        std::size_t len = 1;
        bool cut = i == rest.size() || rest[i] == ',';
        if (!cut) {
            // Decodes a whole character, so a separator of several bytes is skipped in full and no
            // number keeps part of it.
            const auto d = base::utf8::decode(rest, i);
            len = d.len;
            cut = base::is_white_space(d.cp);
        }
        if (cut) {
            // Nothing is pushed between neighbouring separators, so "1, 2,,3" still yields three
            // pieces.
            if (i > start) pieces.push_back(rest.substr(start, i - start));
            start = i + len;
        }
        i += len;
    }
    if (pieces.size() != 3) return std::nullopt;
    auto r = decimal_byte(pieces[0]), g = decimal_byte(pieces[1]), b = decimal_byte(pieces[2]);
    if (!r || !g || !b) return std::nullopt;
    return Rgb{*r, *g, *b};
}

Rgb from_hsl(float hue, float sat, float lum) {
    if (!std::isfinite(hue)) hue = 0;
    hue = std::fmod(hue, 360.0f);
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 here.
    if (hue < 0) hue += 360.0f;
    const float h = hue / 60.0f;
    sat = std::isfinite(sat) ? std::clamp(sat, 0.0f, 1.0f) : 0.0f;
    lum = std::isfinite(lum) ? std::clamp(lum, 0.0f, 1.0f) : 0.0f;
    const float c = sat * (1.0f - std::fabs(2.0f * lum - 1.0f));
    const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = lum - c / 2.0f;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    // Takes sector 5, and also 6: a tiny negative hue plus 360 can round to exactly 360, where `x`
    // is 0 and the result is the red of hue 0.
    default:
        r = c, b = x;
        break;
    }
    return Rgb{channel(r + m), channel(g + m), channel(b + m)};
}

Hsl to_hsl(Rgb rgb, float previous_hue) {
    const float r = rgb.r / 255.0f, g = rgb.g / 255.0f, b = rgb.b / 255.0f;
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl out;
    out.lum = (max + min) / 2.0f;
    float hue = 0;
    const float d = max - min;
    // Equal channels leave the saturation at 0 and skip the divisions by `d`. The limit lies far
    // below one byte step, 1/255, so even the faintest tint gets a hue.
    if (d > 1.1920929e-7f) {
        // The divisor is the largest spread possible at this lightness. With max 1 and min 0.5 the
        // lightness is 0.75 and the saturation 0.5 / (2 - 1.5) = 1.
        out.sat = out.lum > 0.5f ? d / (2.0f - max - min) : d / (max + min);
        float sector;
        if (max == r)
            sector = (g - b) / d + (g < b ? 6.0f : 0.0f);
        else if (max == g)
            sector = (b - r) / d + 2.0f;
        else
            sector = (r - g) / d + 4.0f;
        hue = std::fmod(sector * 60.0f, 360.0f);
        if (hue < 0) hue += 360.0f;
    }
    out.sat = std::clamp(out.sat, 0.0f, 1.0f);
    out.lum = std::min(out.lum, 1.0f);
    // A grey has no hue of its own; handing back the previous one keeps a chosen hue from jumping
    // to red when the colour passes through grey.
    out.hue = (out.sat > 0 && out.lum > 0 && out.lum < 1) ? hue : previous_hue;
    return out;
}

// The text is parsed before the list changes, so it may be a view into one of the list's own
// entries. Equal colours are removed by value, which moves a repeated colour to the front even if
// it was written as "#abc" before.
void push_recent(std::vector<std::string>& list, std::string_view text) {
    auto rgb = parse(text);
    if (!rgb) return;
    std::erase_if(list, [&](const std::string& e) { return parse(e) == rgb; });
    list.insert(list.begin(), rgb->hex());
    if (list.size() > 10) list.resize(10);
}

// Unreadable and repeated entries are skipped without counting towards the ten.
std::vector<Rgb> recent(const std::vector<std::string>& list) {
    std::vector<Rgb> out;
    for (const auto& e : list) {
        auto rgb = parse(e);
        if (!rgb || std::find(out.begin(), out.end(), *rgb) != out.end()) continue;
        out.push_back(*rgb);
        if (out.size() == 10) break;
    }
    return out;
}

// ---- targets ----

Target Target::cmd(std::string id) { return Target{std::move(id), Json{{"color", nullptr}}, "/color", 0}; }

Target Target::at(std::string id, Json params, std::string pointer) {
    return Target{std::move(id), std::move(params), std::move(pointer), 0};
}

// Fills a copy, so one target can serve every swatch of a menu. The pointer must be empty or start
// with a slash, as the JSON library rejects other forms.
std::optional<std::pair<std::string, Json>> Target::command(std::string_view text) const {
    Json filled = params.get();
    const Json::json_pointer where(pointer);
    // The colour goes to the pointer's place only if that place already exists, which is why
    // targets are built with a null there. Otherwise it becomes a top-level "color", and arguments
    // that are no object stay unchanged.
    if (!pointer.empty() && filled.contains(where))
        filled[where] = std::string(text);
    else if (filled.is_object())
        filled["color"] = std::string(text);
    return std::pair{id, std::move(filled)};
}

std::optional<Target> target_for(std::string_view id) {
    static constexpr std::string_view kPlain[] = {"draw.lassoColor", "design.pageColor", "picture.iconColor",
                                                  "shape.outline", "shape.fill"};
    if (id == "format.color" || id == "para.shading" || id == "table.shading") {
        Target t = Target::cmd(std::string(id));
        // The two shading commands share one remembered colour.
        t.remember = id == "format.color" ? 1 : 2;
        return t;
    }
    for (std::string_view plain : kPlain)
        if (id == plain) return Target::cmd(std::string(id));
    if (id == "shape.effects") {
        // Without a shape to read a glow from, the glow starts at 8 points (the Shape Effects
        // menu builds its own target from the selected shape's glow).
        return Target::at("shape.effects", Json{{"glow", {{"color", nullptr}, {"size", 8}}}}, "/glow/color");
    }
    return std::nullopt;
}

// The result of the command is dropped, so the remembered colour stays changed even when the
// command fails.
void apply(widgets::WidgetContext& ctx, const std::variant<Target, FieldId>& to, std::string_view text) {
    if (const auto* field = std::get_if<FieldId>(&to)) {
        memory::set(*field, FieldResult{std::string(text)});
        if (ctx.host) ctx.host->request_repaint();
        return;
    }
    const Target& target = std::get<Target>(to);
    if (target.remember == 1) ctx.remembered_font_color = std::string(text);
    if (target.remember == 2) ctx.remembered_shading = std::string(text);
    if (auto filled = target.command(text)) (void)ctx.run(filled->first, filled->second);
}

// Taking removes the waiting colour, so it replaces the text once and later typing is not
// overwritten.
void take_field(widgets::WidgetContext&, FieldId field, std::string& text) {
    if (auto result = take<FieldResult>(field)) text = std::move(result->text);
}

namespace detail {

// Where the copy of the recent list that the palettes show (a list of texts) is kept in the
// toolkit's memory.
ImGuiID recent_colors_id() { return memory::id("quirewell.recentColors"); }

}  // namespace detail
using detail::recent_colors_id;
// One id serves all fields; the request itself says which field asked.
ImGuiID more_colors_request_id() { return memory::id("quirewell.moreColorsRequest"); }

void publish_recent(const std::vector<std::string>& list) { memory::set(recent_colors_id(), list); }

// ---- the drop-down ----

PaletteResult palette(const std::vector<Rgb>& theme_colors) {
    const theme::Tokens& t = theme::Tokens::get();
    PaletteResult out;
    if (auto picked = widgets::color_grid(theme_colors)) out = {Pick::colour, *picked};
    // Reads the list anew on each call and passes it through `recent`, so stored texts that are no
    // colours draw no swatch.
    const std::optional<std::vector<std::string>> published = memory::get<std::vector<std::string>>(recent_colors_id());
    const auto shown = published ? recent(*published) : std::vector<Rgb>{};
    if (!shown.empty()) {
        widgets::space(4);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
        ImGui::TextUnformatted(i18n::t("Recent Colors").c_str());
        fonts::pop();
        ImGui::PopStyleColor();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(3, 0));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0) ImGui::SameLine();
            // The swatches share the label "##recent", so the index is what gives each its own
            // toolkit id.
            ImGui::PushID(static_cast<int>(i));
            if (widgets::swatch("##recent", shown[i])) out = {Pick::colour, shown[i].hex()};
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
    }
    widgets::space(2);
    ImGui::Separator();
    // "More Colors…" with a small colour wheel.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The button only takes the clicks; the highlight, wheel and label are painted over its area
    // from `p`, read beforehand because the button moves the cursor on.
    const bool more = ImGui::InvisibleButton("##moreColors", ImVec2(180, 22));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + 180, p.y + 22), t.hover.packed(), 2);
    const ImVec2 c(p.x + 10, p.y + 11);
    constexpr float kPi = 3.14159265f;
    // Twelve wedges of 30 degrees, each coloured with the hue of its starting angle; wedge 4
    // starts at 120 degrees and is pure green.
    for (int i = 0; i < 12; ++i) {
        const float a0 = static_cast<float>(i) * 30.0f * kPi / 180.0f, a1 = a0 + 30.0f * kPi / 180.0f;
        Rgb rgb = from_hsl(static_cast<float>(i) * 30.0f, 1.0f, 0.5f);
        dl->PathLineTo(c);
        dl->PathArcTo(c, 6.5f, a0, a1, 6);
        dl->PathFillConvex(IM_COL32(rgb.r, rgb.g, rgb.b, 255));
    }
    dl->AddCircle(c, 6.5f, t.border_strong.packed(), 24, 0.5f);
    const std::string label = i18n::t("More Colors\u2026");
    dl->AddText(ImVec2(p.x + 22, p.y + 11 - ImGui::GetFontSize() * 0.5f), t.text.packed(), label.c_str());
    if (more) out = {Pick::more, {}};
    return out;
}

namespace detail {

// Where `palette` drawn from `origin` (the start of a line) puts its swatches, in drawing order
// (see `widgets::color_grid_cells`).
std::vector<widgets::SwatchCell> palette_cells(ImVec2 origin, const std::vector<Rgb>& theme_colors) {
    ImVec2 end;
    std::vector<widgets::SwatchCell> cells = widgets::color_grid_cells(origin, theme_colors, &end);
    const std::optional<std::vector<std::string>> published = memory::get<std::vector<std::string>>(recent_colors_id());
    const auto shown = published ? recent(*published) : std::vector<Rgb>{};
    if (shown.empty()) return cells;
    fonts::push(fonts::Family::proportional, theme::controls().small_text.points);
    const float label = ImGui::GetTextLineHeight();
    fonts::pop();
    // Repeats the vertical steps of `palette`: the gap of 4, then the label's line. A change to
    // the layout there has to be made here too, or the noted cells drift from the drawn swatches.
    const float y = widgets::next_line(widgets::next_line(end.y, 4), label);
    // The step of 18 is the swatch width of 15 plus the item spacing of 3 that `palette` sets.
    for (std::size_t i = 0; i < shown.size(); ++i)
        cells.push_back({ImVec2(origin.x + static_cast<float>(i) * 18, y), shown[i]});
    return cells;
}

}  // namespace detail
using detail::palette_cells;

// The origin is read before the palette moves the cursor, and the cells are noted before a pick is
// handled, because "More Colors…" moves the target away.
void menu(widgets::WidgetContext& ctx, const std::vector<Rgb>& theme_colors, Target target) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    PaletteResult r = palette(theme_colors);
    // Each swatch is noted as a cell of the menu, where the palette drew it.
    for (const widgets::SwatchCell& cell : palette_cells(origin, theme_colors)) {
        const std::string hex = cell.rgb.hex();
        if (auto filled = target.command(hex))
            ribbon::menus::note_at(ctx, "cell", hex, filled->first, filled->second, cell.min,
                                   ImVec2(cell.min.x + 15, cell.min.y + 15));
    }
    // The palette's last control is the "More Colors…" row: scripts find it in the menu's items.
    ribbon::menus::note(ctx, "command", i18n::t("More Colors\u2026"), "");
    if (r.kind == Pick::colour) {
        apply(ctx, target, r.text);
        ImGui::CloseCurrentPopup();
    } else if (r.kind == Pick::more) {
        // Only the font colour gives the dialog a current colour to start from; it is looked up
        // before `target` is moved.
        std::optional<Rgb> current = target.id == "format.color" ? selection_color(ctx) : std::nullopt;
        ctx.colors_dialog = std::make_unique<ColorsDialog>(std::move(target), current);
        ImGui::CloseCurrentPopup();
    }
}

bool field_menu(const std::vector<Rgb>& theme_colors, FieldId field, std::string& text) {
    const PaletteResult r = palette(theme_colors);
    if (r.kind == Pick::colour) {
        text = r.text;
        return true;
    }
    if (r.kind == Pick::more) {
        // Text that is no colour still opens the request, with no current colour; the field's text
        // stays as it is until a result is taken.
        memory::set(more_colors_request_id(), FieldRequest{field, parse(text)});
        return true;
    }
    return false;
}

// A failed command, a missing or non-string "color" and a text that `parse` refuses all give none.
std::optional<Rgb> selection_color(widgets::WidgetContext& ctx) {
    auto state = ctx.session.run("format.state", Json::object());
    if (!state || !state->is_object()) return std::nullopt;
    auto it = state->find("color");
    if (it == state->end() || !it->is_string()) return std::nullopt;
    return parse(it->get<std::string>());
}

}  // namespace quirewell::interface::colors
