/*
 * Draws the command buttons, large, small and icon-only, together with their key tip badges and
 * two entries for customizing menus. A button measures its text, takes its area with an invisible
 * ImGui button and then paints itself over that area on the window's draw list from the response
 * it got. The large and small buttons look up whether their command is enabled and run it on a
 * click, while the two icon buttons just return the response and leave the action to their caller.
 * Hover and press fades keep their progress in ImGui's state storage, and one shared flag tells
 * the frame loop that a fade is still under way. Key tip badges are not painted here but appended
 * to a list in the widget memory.
 */
#include "interface/widgets/command_buttons.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/widgets/context.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"

namespace quirewell::interface::widgets {

namespace detail {
// Channel by channel on the 8-bit values: a × (1 − t) + b × t, rounded, clamped.
theme::Rgba mix(theme::Rgba a, theme::Rgba b, float t);
}  // namespace detail
using detail::mix;

namespace {

using engine::Json;

// Widths are measured and labels drawn with this same size; if the two differed, labels would no
// longer fit their buttons.
constexpr float kLabelSize = 11.5f;
// Shared by all fading controls: `animate` sets it, `take_animating` reads and clears it.
bool g_animating = false;

// The push and pop have to stay paired, as the measuring is done with the font on top of the
// stack. For text of several lines the result is the width of the widest one.
float text_width(const std::string& text, fonts::Family family, float size) {
    fonts::push(family, size);
    const float w = ImGui::CalcTextSize(text.c_str()).x;
    fonts::pop();
    return w;
}

// Takes a w × h area at the cursor as one clickable control.
Response reserve(const char* id, float w, float h) {
    // The position is read before the button is made, because making it moves the cursor on. The
    // queries after it refer to the last item, so no other item may be submitted between them.
    // ImGui asserts on a zero width or height.
    Response r;
    const ImVec2 p = ImGui::GetCursorScreenPos();
    r.clicked = ImGui::InvisibleButton(id, ImVec2(w, h));
    r.id = ImGui::GetItemID();
    r.hovered = ImGui::IsItemHovered();
    r.pressed = ImGui::IsItemActive();
    r.secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    r.rect = ScreenRect{p.x, p.y, w, h};
    return r;
}

// Runs a button's command after a click; the command entry tells of a failure itself. After a
// document command typing goes back to the pages.
void run_clicked(WidgetContext& ctx, std::string_view id, const Json& args) {
    (void)ctx.run(id, args);
    // Ids starting with "ui." leave the keyboard focus where it is, so a dialog or pane they bring
    // up does not lose it to the pages.
    if (!id.starts_with("ui.")) ctx.pages_focus_request = true;
}

// The form for tooltips, key tip matching and catalogue look-ups: "Page\nNumber" becomes "Page
// Number".
std::string one_line(std::string_view label) {
    std::string s(label);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

}  // namespace

theme::Rgba detail::mix(theme::Rgba a, theme::Rgba b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) {
        // The added half makes the truncating cast round to the nearest value: from 0 to 200 at t
        // = 0.25 gives 50.5 and so 50. The clamp comes before the cast, since 255 + 0.5, or a t
        // outside 0 to 1, would leave the range of the byte.
        const float v = static_cast<float>(x) * (1 - t) + static_cast<float>(y) * t + 0.5f;
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

namespace {

// The toolkit's animation of a flag under `id`: runs from 0 to 1 while `on` (back while not)
// over `seconds` (none: at once), eased out cubically when `ease`. Keeps frames coming while it runs.
float animate(unsigned id, bool on, float seconds, bool ease) {
    // Read and written by value: the storage is one sorted array, which adding a key reallocates,
    // so a pointer into it does not survive the next look-up of a new key.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const float target = on ? 1.0f : 0.0f;
    // An id not seen before starts at its target, so a control that first appears already hovered,
    // or at rest, does not fade in.
    float linear = storage->GetFloat(id, target);
    // One step a frame, however often the value is asked for in it.
    const ImGuiID frame_key = ImHashStr("frame", 0, id);
    // The default of -1 equals no frame count, so a new id passes this half of the test. The frame
    // is marked below even when nothing moved, so a second call in the same frame returns the same
    // progress instead of running at double speed.
    if (storage->GetInt(frame_key, -1) != ImGui::GetFrameCount() && linear != target) {
        // With 0.1 seconds and a frame of 1/60 second the step is about 0.17, so the fade takes
        // six frames. A time of zero gives a full step and the value jumps to its target.
        const float step = seconds > 0 ? ImGui::GetIO().DeltaTime / seconds : 1.0f;
        linear = on ? std::min(1.0f, linear + step) : std::max(0.0f, linear - step);
        // Not set on the step that reaches the target, so a finished fade asks for no further
        // frames.
        if (linear != target) g_animating = true;
    }
    storage->SetFloat(id, linear);
    storage->SetInt(frame_key, ImGui::GetFrameCount());
    if (!ease) return linear;
    // The stored value stays linear and just the returned one is eased: halfway, 0.5 gives 1 -
    // 0.125 = 0.875. Storing the eased value would ease it again on the next frame.
    const float rest = 1 - linear;
    return 1 - rest * rest * rest;
}

}  // namespace

// Reading clears the flag, so a second reader in the same frame gets false unless another control
// has moved its fade in between.
bool take_animating() { return std::exchange(g_animating, false); }

// Blends in two layers: rest towards hovered by `h`, then that result towards pressed by `p`, so a
// full press hides the hover look. The progress is stored under the control's id, so `r` has to
// come from the item just made, in the window it belongs to.
DrawnState drawn_state(const Response& r, bool standard) {
    const float time = theme::animation_time();
    // A pressed control counts as hovered, so dragging the pointer off it with the button held
    // does not fade the hover look away.
    const float h = animate(ImHashStr("hover", 0, r.id), r.hovered || r.pressed, time, true);
    // The press fade takes at most 0.06 seconds, so that a short click still shows, and is at once
    // when the theme's animation time is zero.
    const float p = animate(ImHashStr("press", 0, r.id), r.pressed, std::min(time, 0.06f), false);
    DrawnState s;
    // The plain look has no outline: it goes from fully transparent to the hover and pressed
    // colours, and the stroke members keep their defaults.
    if (!standard) {
        const theme::Tokens& t = theme::Tokens::get();
        s.fill = mix(mix(theme::Rgba{0, 0, 0, 0}, t.hover, h), t.pressed, p);
        s.text = t.text;
        return s;
    }
    // The theme's looks of a control at rest, hovered and pressed, member by member.
    const theme::Visuals& v = theme::visuals();
    auto mixed = [&](auto member) { return mix(mix(member(v.inactive), member(v.hovered), h), member(v.active), p); };
    // The same two layers for a number: widths of 1, 2 and 4 with h = 1 and p = 0.5 give 2 + (4 -
    // 2) × 0.5 = 3.
    auto mixed_width = [&](auto member) {
        const float hovered = member(v.inactive) + (member(v.hovered) - member(v.inactive)) * h;
        return hovered + (member(v.active) - hovered) * p;
    };
    s.fill = mixed([](const theme::WidgetVisuals& w) { return w.weak_bg_fill; });
    s.stroke = mixed([](const theme::WidgetVisuals& w) { return w.bg_stroke.colour; });
    s.stroke_width = mixed_width([](const theme::WidgetVisuals& w) { return w.bg_stroke.width; });
    s.text = mixed([](const theme::WidgetVisuals& w) { return w.fg_stroke.colour; });
    // The looks reach no further than the control: the expansion stays 0.
    return s;
}

void label_line(ImDrawList* dl, const std::string& text, fonts::Family family, float size, theme::Rgba colour,
                bool arrow, float centre, float top) {
    // The text is centred together with its arrow, which takes 13 px: a gap of 3 and a glyph of
    // 10. A 40 px text around centre 100 starts at 73.5 and ends at 113.5, with the arrow from
    // 116.5 to 126.5. Empty text still has the font's height, so a lone arrow stands at mid-line.
    fonts::push(family, size);
    const ImVec2 ts = ImGui::CalcTextSize(text.c_str());
    const float x = centre - (ts.x + (arrow ? 13.0f : 0.0f)) * 0.5f;
    if (!text.empty()) dl->AddText(ImVec2(x, top), colour.packed(), text.c_str());
    fonts::pop();
    if (arrow)
        icons::paint(
            dl,
            icons::IconRect{x + ts.x + 8 - 5, top + ts.y * 0.5f - 5, x + ts.x + 8 - 5 + 10, top + ts.y * 0.5f - 5 + 10},
            "dropdown", colour, colour);
}

// The catalogues hold the one-line forms of labels: a two-line label without a translation of
// its own is translated in that form and broken again (looked up as written, it stayed English).
std::string large_label(std::string_view label) {
    // A translation found for the label as written wins and keeps its own line breaks. Equality
    // with the source is taken to mean that there is no translation, here and for the one-line
    // form below, and then the label keeps the break it was written with.
    std::string shown = i18n::t(label);
    if (label.find('\n') == std::string_view::npos || shown != label) return shown;
    const std::string flat = one_line(label);
    const std::string translated = i18n::t(flat);
    return translated == flat ? shown : ribbon::two_lines(translated);
}

namespace {

// The width of a large button for an already translated label (at least 44).
float big_width(const std::string& label) {
    // Takes the widest line, not the sum, and adds 6 px on either side: 50 px of text give 62, and
    // 20 px give the minimum of 44.
    float widest = 0;
    std::string_view rest = label;
    while (true) {
        // Without a further break `cut` is npos, and `substr` then takes the whole rest, so the
        // last line is measured before the loop ends.
        const std::size_t cut = rest.find('\n');
        widest =
            std::max(widest, text_width(std::string(rest.substr(0, cut)), fonts::Family::proportional, kLabelSize));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return std::max(widest + 12, 44.0f);
}

}  // namespace

// The returned response reports the click even when the command is disabled or opens a menu. With
// `opens_menu` nothing is run here, and the caller acts on the click.
Response big_button(WidgetContext& ctx, std::string_view icon, std::string_view label, std::string_view id, Json args,
                    bool opens_menu, bool checked) {
    const std::string shown = large_label(label);
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float w = big_width(shown);
    // The ImGui id is made from the command and the untranslated label, so it stays the same when
    // the interface language changes.
    ImGui::PushID(std::string(id).c_str());
    const Response r = reserve(std::string(label).c_str(), w, 66);
    // Key tips are matched by the label as written in the code, so the untranslated form is
    // passed, unlike for the tooltip below.
    keytip_badge(r.rect, id, one_line(label));
    // Qualified because the new variable hides the function of the same name already within its
    // own initializer.
    const bool enabled = widgets::enabled(ctx, id);
    bg(dl, ImVec2(r.rect.x, r.rect.y), ImVec2(r.rect.x + w, r.rect.y + 66), r.hovered, r.pressed, checked, t);
    const float cx = r.rect.x + w * 0.5f;
    icons::paint(dl, icons::IconRect{cx - 16, r.rect.y + 18 - 16, cx - 16 + 32, r.rect.y + 18 - 16 + 32}, icon,
                 enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
    std::vector<std::string> lines;
    for (std::string_view rest = shown;;) {
        const std::size_t cut = rest.find('\n');
        lines.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    // Lines start 36 px down and 13 px apart, so two lines stand at 36 and 49 within the 66 px
    // height. The arrow follows the last line alone.
    for (std::size_t i = 0; i < lines.size(); ++i)
        label_line(dl, lines[i], fonts::Family::proportional, kLabelSize, enabled ? t.text : t.text_disabled,
                   opens_menu && i + 1 == lines.size(), cx, r.rect.y + 36 + 13 * static_cast<float>(i));
    tooltip(ctx, r.hovered, one_line(shown), id);
    command_menu(ctx, r, id);
    if (r.clicked && !opens_menu && enabled) run_clicked(ctx, id, args);
    ImGui::PopID();
    return r;
}

namespace {

// The width of a small button with an already translated label (24 without one).
float small_width(const std::optional<std::string>& label) {
    // The icon column is 24 px wide and the label starts right after it, with 6 px left at the
    // end: a 40 px label gives 70.
    return label ? 24 + text_width(*label, fonts::Family::proportional, kLabelSize) + 6 : 24.0f;
}

}  // namespace

Response small(WidgetContext& ctx, std::string_view icon, std::optional<std::string_view> label, std::string_view name,
               std::string_view id, Json args, bool checked) {
    // The label is optional but the name is not: the name, translated, serves the tooltip and
    // screen readers even when just the icon is drawn.
    const std::optional<std::string> shown = label ? std::optional<std::string>(i18n::t(*label)) : std::nullopt;
    const std::string title = i18n::t(name);
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float w = small_width(shown);
    ImGui::PushID(std::string(id).c_str());
    const Response r = reserve(std::string(name).c_str(), w, 22);
    keytip_badge(r.rect, id, name);
    const bool enabled = widgets::enabled(ctx, id);
    a11y::note(r.id, a11y::Role::button, title, r.rect, enabled, false);
    bg(dl, ImVec2(r.rect.x, r.rect.y), ImVec2(r.rect.x + w, r.rect.y + 22), r.hovered, r.pressed, checked, t);
    // The middle line of the 22 px height, on which both icon and label are centred. The 17 px
    // icon spans 3.5 to 20.5 of its 24 px column.
    const float cy = r.rect.y + 11;
    icons::paint(dl, icons::IconRect{r.rect.x + 12 - 8.5f, cy - 8.5f, r.rect.x + 12 - 8.5f + 17, cy - 8.5f + 17}, icon,
                 enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
    if (shown) {
        // The font stays pushed until the text is added, since `AddText` draws with the current
        // font.
        fonts::push(fonts::Family::proportional, kLabelSize);
        const ImVec2 ts = ImGui::CalcTextSize(shown->c_str());
        dl->AddText(ImVec2(r.rect.x + 24, cy - ts.y * 0.5f), (enabled ? t.text : t.text_disabled).packed(),
                    shown->c_str());
        fonts::pop();
    }
    tooltip(ctx, r.hovered, title, id);
    command_menu(ctx, r, id);
    if (r.clicked && enabled) run_clicked(ctx, id, args);
    ImGui::PopID();
    return r;
}

// Runs no command: the caller acts on `clicked`. The ImGui id comes from the icon name, so two
// buttons with the same icon under one parent need an id of their own pushed around them.
Response icon_button(std::string_view icon, const std::string& hover) {
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::PushID(std::string(icon).c_str());
    const Response r = reserve("##icon_button", 22, 22);
    ImGui::PopID();
    // Screen readers learn of the button by its hover text: without an entry, a pane's close
    // button would be a nameless spot to a screen-reader user.
    if (a11y::noting())
        a11y::note(r.id, a11y::Role::button, hover.empty() ? std::string(icon) : hover, r.rect, true, false);
    const DrawnState look = drawn_state(r, false);
    const ImVec2 min(r.rect.x, r.rect.y), max(r.rect.x + 22, r.rect.y + 22);
    // At rest the fill is fully transparent and nothing is added to the draw list.
    if (look.fill.a) dl->AddRectFilled(min, max, look.fill.packed(), 4);
    icons::paint(dl, icons::IconRect{min.x + 4, min.y + 4, min.x + 4 + 14, min.y + 4 + 14}, icon, t.icon, t.accent);
    if (r.hovered && !hover.empty()) widgets::tooltip("%s", hover.c_str());
    return r;
}

// Tells the width before the button is drawn, for layout. The sum has to stay the same as the one
// in `icon_text_button_with`: with a padding of 4, a 50 px text and an arrow it is 4 + 16 + 4 + 50
// + 14 + 4 = 92.
float icon_text_width_with(const std::string& text, fonts::Family family, float size, bool arrow) {
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    return pad.x + 16 + 4 + text_width(text, family, size) + (arrow ? 14.0f : 0.0f) + pad.x;
}

// The ImGui id comes from icon and text, so a button whose text changes becomes a new item and its
// fades start afresh.
Response icon_text_button_with(std::string_view icon, const std::string& text, fonts::Family family, float size,
                               bool arrow) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 pad = style.FramePadding;
    // Stays pushed until the text is drawn further down, so that measuring and drawing use the
    // same font.
    fonts::push(family, size);
    const ImVec2 ts = ImGui::CalcTextSize(text.c_str());
    const float w = pad.x + 16 + 4 + ts.x + (arrow ? 14.0f : 0.0f) + pad.x;
    const float h = std::max(ts.y, 16.0f) + 2 * pad.y;
    ImGui::PushID(std::string(icon).c_str());
    const Response r = reserve(text.c_str(), w, h);
    ImGui::PopID();
    // Enabled as the layout it is drawn in is.
    a11y::note(r.id, a11y::Role::button, text, r.rect, (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0,
               false);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const DrawnState look = drawn_state(r, true);
    const ImVec2 min(r.rect.x - look.expansion, r.rect.y - look.expansion);
    const ImVec2 max(r.rect.x + w + look.expansion, r.rect.y + h + look.expansion);
    dl->AddRectFilled(min, max, look.fill.packed(), style.FrameRounding);
    // The outline is drawn centred on its path, so the path is moved in by half the stroke width
    // to keep the line within the button's rectangle.
    if (look.stroke_width > 0)
        dl->AddRect(ImVec2(min.x + look.stroke_width * 0.5f, min.y + look.stroke_width * 0.5f),
                    ImVec2(max.x - look.stroke_width * 0.5f, max.y - look.stroke_width * 0.5f), look.stroke.packed(),
                    style.FrameRounding, 0, look.stroke_width);
    const float cy = r.rect.y + h * 0.5f;
    icons::paint(dl, icons::IconRect{r.rect.x + pad.x, cy - 8, r.rect.x + pad.x + 16, cy - 8 + 16}, icon, t.icon,
                 t.accent);
    // Icon of 16 px and gap of 4. The arrow drawn after the text spans 4 to 14 px past its end,
    // which fills the 14 px the width holds for it.
    const float tx = r.rect.x + pad.x + 20;
    dl->AddText(ImVec2(tx, cy - ts.y * 0.5f), look.text.packed(), text.c_str());
    fonts::pop();
    if (arrow)
        icons::paint(dl, icons::IconRect{tx + ts.x + 9 - 5, cy - 5, tx + ts.x + 9 - 5 + 10, cy - 5 + 10}, "dropdown",
                     look.text, look.text);
    return r;
}

// The result points into the static table or into `id` itself, so it must not outlive the
// characters `id` refers to.
std::string_view command_icon(std::string_view id) {
    static constexpr std::pair<std::string_view, std::string_view> kOwnIcons[] = {
        {"arrange.wrap", "wrapText"},
        {"draw.highlighter", "highlight"},
        {"format.border", "charborder"},
        {"format.color", "fontcolor"},
        {"format.growFont", "grow"},
        {"format.shrinkFont", "shrink"},
        {"format.strikethrough", "strike"},
        {"format.highlight", "highlight"},
        {"insert.signatureLine", "signature"},
        {"mailings.envelopes", "envelope"},
        {"mailings.insertField", "mergeField"},
        {"para.ltr", "textLtr"},
        {"para.rtl", "textRtl"},
        {"para.bullets", "bullets"},
        {"para.numbering", "numbering"},
        {"table.insertRowAbove", "insertAbove"},
        {"view.commentsPane", "showComments"},
        {"view.marks", "pilcrow"},
        {"edit.repeat", "redo"},
        {"file.new", "blankPage"},
        {"tools.customizeRibbon", "more"},
    };
    // The table goes first, for commands whose icon name is not the last part of their id.
    for (const auto& [command, icon] : kOwnIcons)
        if (command == id) return icon;
    // Otherwise the part after the last dot is the icon name, so "format.bold" gives "bold". An id
    // without a dot is returned whole.
    const std::size_t dot = id.rfind('.');
    return dot == std::string_view::npos ? id : id.substr(dot + 1);
}

// Does nothing unless the key tips are in the phase that shows the controls of a tab. A control
// without a matching row or letters gets no badge.
void keytip_badge(const ScreenRect& rect, std::string_view id, std::string_view label) {
    const std::optional<keytips::Phase> phase = memory::get<keytips::Phase>(memory::id(keytips::kPhaseKey));
    if (!phase || *phase != keytips::Phase::Controls) return;
    const std::optional<std::string> tab_kept = memory::get<std::string>(memory::id(keytips::kTabKey));
    const std::string tab = tab_kept ? *tab_kept : std::string();
    const std::span<const keytips::ControlInfo> rows = keytips::controls_public(tab);
    auto find = [&](auto&& matches) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (matches(rows[i])) return i;
        return std::nullopt;
    };
    std::optional<std::size_t> index;
    // Dialog launchers all run "ui.dialog": they are found by their labels.
    if (id != "ui.dialog") index = find([&](const keytips::ControlInfo& c) { return c.command_id == id; });
    // The looks go from strict to loose: command id, equal label, then a label that starts with
    // the row's. By the last, "Font Settings" finds a row labelled "Font". Within each look the
    // first row in order wins.
    if (!index) index = find([&](const keytips::ControlInfo& c) { return c.label == label; });
    if (!index) index = find([&](const keytips::ControlInfo& c) { return label.starts_with(c.label); });
    if (!index) return;
    const std::optional<std::vector<std::string>> letters =
        memory::get<std::vector<std::string>>(memory::id(keytips::kLettersKey, tab));
    // The letters run parallel to the rows, so the row's index picks them; the list is kept
    // separately and may be shorter, hence the bounds check.
    if (!letters || *index >= letters->size()) return;
    // The list is taken out as a copy, extended and stored again; without the `set` the new badge
    // would be lost. This function just appends, so the list has to be emptied elsewhere between
    // frames.
    std::vector<keytips::Badge> rects = memory::get<std::vector<keytips::Badge>>(memory::id(keytips::kRectsKey))
                                            .value_or(std::vector<keytips::Badge>{});
    rects.push_back({rect, (*letters)[*index]});
    memory::set(memory::id(keytips::kRectsKey), std::move(rects));
}

// Belongs inside a popup that is being built, since `CloseCurrentPopup` acts on that one. Both
// entries open the same dialog, each on its own page.
void customize_menu_items(WidgetContext& ctx) {
    if (menu_item(i18n::t("Customize the Ribbon\u2026").c_str())) {
        dialogs_ribbon::open(ctx.dialog_services.dialog_context(), dialogs_ribbon::Page::ribbon);
        ImGui::CloseCurrentPopup();
    }
    if (menu_item(i18n::t("Customize Quick Access Toolbar\u2026").c_str())) {
        dialogs_ribbon::open(ctx.dialog_services.dialog_context(), dialogs_ribbon::Page::quickAccess);
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace quirewell::interface::widgets
