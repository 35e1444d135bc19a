// The Borders and Shading dialog: its three pages, the line settings the first two share, the
// preview whose sides switch on and off when clicked, and the commands OK runs for what changed.
#include "interface/dialogs/borders.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <imgui.h>

#include "doc/keywords.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/previews/border_preview_internal.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_para {

using namespace dialogs;

namespace {

using doc::props::Border;
using doc::props::Borders;
using doc::props::BorderStyle;
using doc::props::Rgb;

constexpr std::array<std::string_view, 5> kSettingNames{"none", "box", "shadow", "threeD", "custom"};
constexpr float kMinLineWidth = 0.25f, kMaxLineWidth = 6.0f;
constexpr const char* kSideKeys[kSides] = {"top", "bottom", "left", "right", "between"};
constexpr const char* kSideLabels[kSides] = {"Top", "Bottom", "Left", "Right", "Between"};
constexpr std::pair<Setting, const char*> kSettings[] = {{Setting::none, "None"},
                                                         {Setting::box, "Box"},
                                                         {Setting::shadow, "Shadow"},
                                                         {Setting::threeD, "3-D"},
                                                         {Setting::custom, "Custom"}};
// The styles the "Style:" box offers, in its order; there is none for no line.
constexpr std::pair<BorderStyle, const char*> kBorderStyles[] = {
    {BorderStyle::single, "Single"},    {BorderStyle::dotted, "Dotted"},  {BorderStyle::dashed, "Dashed"},
    {BorderStyle::dotDash, "Dot dash"}, {BorderStyle::double_, "Double"}, {BorderStyle::triple, "Triple"},
    {BorderStyle::thick, "Thick"},      {BorderStyle::wave, "Wave"}};
constexpr float kWidths[] = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2.25f, 3, 4.5f, 6};

bool visible(const std::optional<Border>& b) { return b && b->style != BorderStyle::none && b->width > 0; }

std::string_view setting_name(Setting s) { return kSettingNames[static_cast<std::size_t>(s)]; }

const char* style_label(BorderStyle style) {
    for (const auto& [s, label] : kBorderStyles)
        if (s == style) return label;
    return "Single";
}

// A width as the shortest decimal that reads back (1 as "1", 2.25 as "2.25").
std::string shortest(float v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

std::string points_label(float v) { return i18n::fmt(i18n::t("{n} pt"), {{"n", shortest(v)}}); }

// A heading over a column: 12.5 points in the semibold face.
void column_heading(const char* english) {
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t(english).c_str());
    fonts::pop();
}

// The width a side is drawn and sent with: the line's width kept to 0.25 .. 6 points, doubled
// (to at most 6) for the bottom and right sides of a shadow and the top and left sides of 3-D.
float effective_width(const LineForm& line, std::size_t side) {
    const float w = std::clamp(line.width, kMinLineWidth, kMaxLineWidth);
    const bool doubled = (line.setting == Setting::shadow && (side == 1 || side == 3)) ||
                         (line.setting == Setting::threeD && (side == 0 || side == 2));
    return doubled ? std::min(2 * w, kMaxLineWidth) : w;
}

// A preset chosen under "Setting:".
void choose_setting(LineForm& line, Setting s) {
    line.setting = s;
    switch (s) {
    case Setting::none:
        line.sides.fill(false);
        break;
    case Setting::box:
    case Setting::shadow:
    case Setting::threeD:
        line.sides = {true, true, true, true, false};
        break;
    case Setting::custom:
        if (std::none_of(line.sides.begin(), line.sides.end(), [](bool on) { return on; }))
            line.sides = {true, true, true, true, false};
        break;
    }
}

// A side switched over from the preview or its button; the preset follows.
void flip_side(LineForm& line, std::size_t side) {
    if (side >= kSides) return;
    line.sides[side] = !line.sides[side];
    line.setting =
        std::any_of(line.sides.begin(), line.sides.end(), [](bool on) { return on; }) ? Setting::custom : Setting::none;
}

ImVec2 im(geom::Point p) { return {p.x, p.y}; }
ImU32 opaque(Rgb c) { return IM_COL32(c.r, c.g, c.b, 255); }

}  // namespace

// The preview: a sample of two paragraphs with the line form's sides drawn around the target
// and the shading under it. Gives the side a click picked in this frame.
std::optional<std::size_t> preview(const LineForm& line, std::optional<Rgb> shading, PreviewTarget target) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##preview", ImVec2(kPreviewWidth, kPreviewHeight));
    mark_item("preview");
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    const geom::Rect r{at.x, at.y, kPreviewWidth, kPreviewHeight};
    const ImVec2 end(r.x + r.w, r.y + r.h);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(at, end, true);
    dl->AddRectFilled(at, end, t.field.packed(), 2);
    dl->AddRect(ImVec2(at.x + 0.5f, at.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f), t.field_border.packed(), 2, 0, 1);
    const geom::Rect box = target_box(r, target);
    if (shading) dl->AddRectFilled(ImVec2(box.x, box.y), ImVec2(box.x + box.w, box.y + box.h), opaque(*shading));

    // The sample text: two paragraphs of bars, the same whatever the target.
    const ImU32 bar = t.text_muted.dimmed(0.45f).packed();
    const float length = r.w - 52, left = r.x + 26;
    static constexpr std::pair<float, float> kBars[] = {{28, 1}, {37, 1}, {46, 1},   {55, 0.6f},
                                                        {76, 1}, {85, 1}, {94, 0.4f}};
    for (const auto& [y, part] : kBars)
        dl->AddRectFilled(ImVec2(left, r.y + y), ImVec2(left + part * length, r.y + y + 4), bar, 1);

    const std::optional<Rgb> rgb = Rgb::parse(line.color);
    const ImU32 color = rgb ? opaque(*rgb) : t.text.packed();
    const std::size_t sides = target == PreviewTarget::paragraph ? kSides : kBetween;
    for (std::size_t side = 0; side < sides; ++side) {
        if (!line.sides[side]) continue;
        const float stroke = stroke_width(effective_width(line, side));
        for (const Stroke& s : side_strokes(side_segment(box, side), line.style, stroke)) {
            std::vector<ImVec2> points;
            points.reserve(s.points.size());
            for (geom::Point p : s.points) points.push_back(im(p));
            dl->AddPolyline(points.data(), static_cast<int>(points.size()), color, 0, s.width);
        }
    }
    dl->PopClipRect();
    if (!clicked || !ImGui::IsMousePosValid()) return std::nullopt;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    return pick_side(box, target, {mouse.x, mouse.y});
}

// The line settings of the Borders and Page Border pages: the presets, the style, colour and
// width, and the preview with the sides' buttons. `key` keeps each page's boxes apart.
void lines(dialogs::DialogContext& ctx, LineForm& line, const char* key, PreviewTarget target,
           std::optional<Rgb> shading, const std::vector<Rgb>& palette) {
    ImGui::PushID(key);
    ImGui::BeginGroup();
    column_heading("Setting:");
    for (const auto& [setting, label] : kSettings) {
        if (widgets::radio(i18n::t(label).c_str(), line.setting == setting)) choose_setting(line, setting);
        mark_item("setting." + std::string(setting_name(setting)));
    }
    ImGui::EndGroup();
    ImGui::SameLine(0, 8);

    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Style:").c_str());
    ImGui::SetNextItemWidth(120);
    if (widgets::combo_begin("##style", i18n::t(style_label(line.style)).c_str())) {
        for (const auto& [style, label] : kBorderStyles) {
            if (widgets::selectable(i18n::t(label).c_str(), line.style == style)) line.style = style;
            mark_item("style." + std::string(doc::keyword(style)));
        }
        widgets::combo_end();
    }
    mark_item("style");
    ImGui::TextUnformatted(i18n::t("Color:").c_str());
    dialogs::color_menu(ctx, palette, line.color);
    mark_item("color");
    ImGui::TextUnformatted(i18n::t("Width:").c_str());
    ImGui::SetNextItemWidth(120);
    if (widgets::combo_begin("##width", points_label(line.width).c_str())) {
        for (float w : kWidths) {
            if (widgets::selectable(points_label(w).c_str(), line.width == w)) line.width = w;
            mark_item("width." + shortest(w));
        }
        widgets::combo_end();
    }
    mark_item("width");
    ImGui::EndGroup();
    ImGui::SameLine(0, 8);

    ImGui::BeginGroup();
    column_heading("Preview");
    if (const auto side = preview(line, shading, target); side && *side < kSides) flip_side(line, *side);
    const std::size_t offered = target == PreviewTarget::paragraph ? kSides : kBetween;
    const float row_left = ImGui::GetCursorPosX();
    for (std::size_t side = 0; side < offered; ++side) {
        if (side > 0) ImGui::SameLine();
        if (widgets::toggle_button(i18n::t(kSideLabels[side]).c_str(), line.sides[side])) flip_side(line, side);
        mark_item(std::string("side.") + kSideKeys[side]);
    }
    ImGui::SameLine(0, 0);
    ImGui::Dummy(ImVec2(std::max(0.0f, row_left + kPreviewWidth - ImGui::GetCursorPosX()), 0));
    ImGui::EndGroup();
    ImGui::PopID();
}

namespace {

// "Apply to:" and a choice of two, the first for false.
void apply_to(bool& value, const char* first, const char* second, const char* first_key, const char* second_key) {
    widgets::space(4);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Apply to:").c_str());
    ImGui::SameLine();
    if (widgets::radio(i18n::t(first).c_str(), !value)) value = false;
    mark_item(first_key);
    ImGui::SameLine();
    if (widgets::radio(i18n::t(second).c_str(), value)) value = true;
    mark_item(second_key);
}

// One entry of the page selector: a selectable button as wide as its label, selected while its
// page is shown.
void page_button(const char* english, std::uint8_t page, std::uint8_t shown, std::uint8_t& tab) {
    const std::string label = i18n::t(english);
    const ImVec2 size(ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x,
                      ImGui::GetFrameHeight());
    if (widgets::selectable(label.c_str(), shown == page, 0, size)) tab = page;
    mark_item("page" + std::to_string(page));
}

}  // namespace

LineForm LineForm::read(const std::optional<Borders>& borders) {
    LineForm f;
    if (!borders) return f;
    const std::array<const std::optional<Border>*, kSides> by_side{&borders->top, &borders->bottom, &borders->left,
                                                                   &borders->right, &borders->between};
    const Border* first = nullptr;
    for (std::size_t i = 0; i < kSides; ++i) {
        f.sides[i] = visible(*by_side[i]);
        if (f.sides[i] && !first) first = &**by_side[i];
    }
    if (!first) return f;
    f.color = first->color ? first->color->hex() : std::string();
    f.style = first->style;
    f.width = first->width;
    f.setting = Setting::custom;
    if (f.sides[0] && f.sides[1] && f.sides[2] && f.sides[3] && !f.sides[kBetween]) {
        const float top = borders->top->width, bottom = borders->bottom->width, left = borders->left->width,
                    right = borders->right->width;
        if (top == bottom && top == left && top == right) {
            f.setting = Setting::box;
        } else if (top == left && bottom == right && top < bottom) {
            f.setting = Setting::shadow;
            f.width = top;
        } else if (top == left && bottom == right && bottom < top) {
            f.setting = Setting::threeD;
            f.width = bottom;
        }
    }
    if (!(f.width > 0)) f.width = 0.5f;
    return f;
}

Json LineForm::sides_param() const {
    Json out = Json::object();
    for (std::size_t i = 0; i < kSides; ++i) {
        if (!sides[i]) continue;
        Json side{{"style", style == BorderStyle::none ? std::string_view("nil") : doc::keyword(style)},
                  {"width", engine::f32_value(effective_width(*this, i))}};
        if (Rgb::parse(color)) side["color"] = color;
        out[kSideKeys[i]] = std::move(side);
    }
    return out;
}

std::optional<BordersForm> BordersForm::read(const dialogs::DialogContext& ctx, std::uint8_t tab) {
    const engine::Session& s = ctx.session;
    const doc::para::Paragraph* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    if (!p) return std::nullopt;
    const doc::resolve::ResolvedPara resolved = s.doc.styles.resolve_para_in(p->props);
    BordersForm f;
    f.tab = std::min<std::uint8_t>(tab, 2);
    f.para = LineForm::read(resolved.borders);
    f.page = LineForm::read(engine::cmd::page::sect(s).pageBorders);
    f.page.sides[kBetween] = false;
    f.fill = resolved.shading ? resolved.shading->hex() : std::string();
    f.initial = std::make_shared<const BordersForm>(f);
    return f;
}

std::vector<std::pair<std::string, Json>> BordersForm::commands() const {
    std::vector<std::pair<std::string, Json>> out;
    if (!initial) return out;
    const BordersForm& was = *initial;
    if (para != was.para || toText != was.toText) {
        if (!toText) {
            out.emplace_back("para.borders", Json{{"sides", para.sides_param()}});
        } else {
            // A text border has one line all round: the first outer side that is on gives it.
            Border b;
            for (std::size_t side : {0, 2, 1, 3}) {
                if (!para.sides[side]) continue;
                b.style = para.style;
                b.width = effective_width(para, side);
                b.color = Rgb::parse(para.color);
                break;
            }
            out.emplace_back("format.set", Json{{"props", {{"border", docjson::to_value(b)}}}});
        }
    }
    if (page != was.page || wholeDoc != was.wholeDoc)
        out.emplace_back("design.pageBorders",
                         Json{{"sides", page.sides_param()}, {"applyTo", wholeDoc ? "document" : "section"}});
    if (fill != was.fill || fillToText != was.fillToText) {
        const std::optional<Rgb> rgb = Rgb::parse(fill);
        out.emplace_back(fillToText ? "format.shading" : "para.shading",
                         Json{{"color", rgb ? Json(rgb->hex()) : Json(nullptr)}});
    }
    return out;
}

void BordersForm::apply(dialogs::DialogContext& ctx) const {
    // Every command after the first that changed the document joins its undo step, so that one
    // undo takes the whole dialog back. A command that failed left no step: the next one joining
    // "the previous step" then would join the user's last edit before the dialog, and one undo
    // would take that edit back with the dialog's changes.
    bool stepped = false;
    for (const auto& [id, args] : commands()) {
        ctx.session.join_previous = stepped;
        if (ctx.run(id, args)) stepped = true;
    }
    ctx.session.join_previous = false;
}

// Declared by its test as well.
namespace detail {

// What scripts read of a line form. Members in declaration order; scripts read them sorted by
// name, as every reply object is written.
Json line_json(const LineForm& f);
Json line_json(const LineForm& f) {
    return Json{{"setting", setting_name(f.setting)},
                {"style", doc::keyword(f.style)},
                {"color", f.color},
                {"width", fields::json_number(f.width)},
                {"sides", f.sides}};
}

}  // namespace detail

namespace {

// What scripts read of the form. Members in declaration order; scripts read them sorted by name,
// as every reply object is written.
Json borders_json(const BordersForm& f) {
    using detail::line_json;
    return Json{{"tab", f.tab},
                {"para", line_json(f.para)},
                {"toText", f.toText},
                {"page", line_json(f.page)},
                {"wholeDoc", f.wholeDoc},
                {"fill", f.fill},
                {"fillToText", f.fillToText}};
}

}  // namespace

bool borders(dialogs::DialogContext& ctx, BordersForm& f) {
    const std::uint8_t shown = std::min<std::uint8_t>(f.tab, 2);
    page_button("Borders", 0, shown, f.tab);
    ImGui::SameLine();
    page_button("Page Border", 1, shown, f.tab);
    ImGui::SameLine();
    page_button("Shading", 2, shown, f.tab);
    ImGui::Separator();
    const std::vector<Rgb> palette = ctx.session.doc.settings.themeColors;
    switch (shown) {
    case 0:
        lines(ctx, f.para, "para", f.toText ? PreviewTarget::text : PreviewTarget::paragraph, Rgb::parse(f.fill),
              palette);
        apply_to(f.toText, "Paragraph", "Text", "applyTo.paragraph", "applyTo.text");
        break;
    case 1: {
        lines(ctx, f.page, "page", PreviewTarget::page, std::nullopt, palette);
        bool section = !f.wholeDoc;
        apply_to(section, "Whole document", "This section", "applyTo.document", "applyTo.section");
        f.wholeDoc = !section;
        break;
    }
    default: {
        column_heading("Fill");
        ImGui::PushID("fill");
        dialogs::color_menu(ctx, palette, f.fill);
        ImGui::PopID();
        mark_item("fill");
        widgets::space(6);
        const LineForm no_sides;
        (void)preview(no_sides, Rgb::parse(f.fill), f.fillToText ? PreviewTarget::text : PreviewTarget::paragraph);
        apply_to(f.fillToText, "Paragraph", "Text", "applyTo.paragraph", "applyTo.text");
        break;
    }
    }
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (ok) {
        f.apply(ctx);
        return true;
    }
    return cancel;
}

}  // namespace quirewell::interface::dialogs_para

namespace quirewell::interface::dialogs {

Json json(const dialogs_para::BordersForm& f) { return dialogs_para::borders_json(f); }

bool draw(DialogContext& ctx, dialogs_para::BordersForm& f) { return dialogs_para::borders(ctx, f); }

std::optional<Dialog> open_borders(DialogContext& ctx, const OpenContext& c) {
    std::optional<dialogs_para::BordersForm> f = dialogs_para::BordersForm::read(ctx, c.name == "pageBorders" ? 1
                                                                                      : c.name == "shading"   ? 2
                                                                                                              : 0);
    if (!f) return std::nullopt;
    return Dialog(std::move(*f));
}

}  // namespace quirewell::interface::dialogs
