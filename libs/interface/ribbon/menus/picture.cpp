// The Picture Format tab's menus: corrections, colour, icon colour, transparency (with a field
// for any percentage), picture styles and border weights, each a preset of a picture command.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

// Turns the picture menus' entries into argument sets for the picture commands. Most fillers keep
// nothing: they build their presets, translate the labels and let `mi_text` run the command on a
// click. Icon colour hands over to the shared colour menu. The transparency field differs: it
// keeps its number in the widgets' memory under the selected picture's identity and runs its
// command itself whenever the number changes.
struct PicturePreset {
    const char* label;
    Json args;
};

}  // namespace

void picture_corrections_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The rows hold `Json` objects, which cannot be compile-time constants, so the array is built
    // on every call. Each row sends both numbers: Darker sends brightness -20 together with
    // contrast 0.
    const PicturePreset presets[] = {{"Brighter +20%", Json{{"brightness", 20.0}, {"contrast", 0.0}}},
                                     {"Darker \u221220%", Json{{"brightness", -20.0}, {"contrast", 0.0}}},
                                     {"More Contrast +20%", Json{{"brightness", 0.0}, {"contrast", 20.0}}},
                                     {"Less Contrast \u221220%", Json{{"brightness", 0.0}, {"contrast", -20.0}}}};
    for (const auto& p : presets) mi_text(ctx, i18n::t(p.label), "picture.corrections", p.args);
    menus::separator(ctx);
    // Sharpen and Soften share one argument and differ in its sign, 40 against -40.
    mi_text(ctx, i18n::t("Sharpen"), "picture.corrections", Json{{"sharpen", 40.0}});
    mi_text(ctx, i18n::t("Soften"), "picture.corrections", Json{{"sharpen", -40.0}});
}

void picture_color_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The command is told its kind of change by "mode", so each saturation row names it beside the
    // number; the three effects further down send a mode alone.
    const PicturePreset presets[] = {{"Full Saturation 100%", Json{{"mode", "saturation"}, {"saturation", 100.0}}},
                                     {"Muted 50%", Json{{"mode", "saturation"}, {"saturation", 50.0}}},
                                     {"Gray 0%", Json{{"mode", "saturation"}, {"saturation", 0.0}}},
                                     {"Vivid 200%", Json{{"mode", "saturation"}, {"saturation", 200.0}}}};
    for (const auto& p : presets) mi_text(ctx, i18n::t(p.label), "picture.color", p.args);
    menus::separator(ctx);
    for (const char* mode : {"Grayscale", "Sepia", "Washout"}) {
        std::string value(mode);
        // Makes the command's word from the label by lowering its first letter: 'G' is 71, and 71
        // - 65 + 97 is 103, 'g', so "Grayscale" sends "grayscale". This holds only for labels that
        // begin with a capital ASCII letter.
        value[0] = static_cast<char>(value[0] - 'A' + 'a');
        mi_text(ctx, i18n::t(mode), "picture.color", Json{{"mode", value}});
    }
}

void picture_icon_color_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The swatches follow the document's own theme colours, and the target names the command for
    // the chosen colour.
    colors::menu(ctx, ctx.session.doc.settings.themeColors, colors::Target::cmd("picture.iconColor"));
}

namespace detail {

// What tells one selected picture from another for the transparency field: the first selected
// object's key text (its paragraph) and its index there (its offset); none without a picture.
struct PictureIdentity {
    std::string key;
    uint64_t index = 0;
    friend bool operator==(const PictureIdentity&, const PictureIdentity&) = default;
};
std::optional<PictureIdentity> picture_identity(const engine::Session& s);

// The identity is a position, not the image's content, so a picture whose offset changes gets a
// different one. Only the first selected object counts: if it is not an image, the result is empty
// even when a picture follows it.
std::optional<PictureIdentity> picture_identity(const engine::Session& s) {
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty() || !objects.front().second.as<doc::para::obj::Image>()) return std::nullopt;
    doc::Pos paragraph = objects.front().first;
    const uint64_t index = paragraph.off;
    // The offset is cleared after it has been copied, so that the key text describes the paragraph
    // alone. A picture at offset 7 gives that paragraph's key and index 7; a second one in the
    // same paragraph shares the key and differs in index.
    paragraph.off = 0;
    return PictureIdentity{engine::cmd::pos_json(paragraph).dump(), index};
}

}  // namespace detail
using detail::picture_identity;
using detail::PictureIdentity;

void picture_transparency_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The percentage goes out as a double, the same type the field below sends.
    for (int n : {0, 15, 30, 50, 65, 80, 95})
        mi_text(ctx, i18n::t(std::to_string(n) + "%"), "picture.transparency", Json{{"percent", double(n)}});
    menus::separator(ctx);
    // Without a picture the empty identity stands in, so the field still has a valid memory key.
    const auto picture = picture_identity(ctx.session).value_or(PictureIdentity{});
    const ImGuiID key = memory::id("picture_transparency", picture.key, picture.index);
    const std::optional<double> kept = memory::get<double>(key);
    // The number starts at 0 while nothing is kept for this picture.
    double value = kept ? *kept : 0.0;
    // The limits are passed by address and read as `ImGuiDataType_Double`, so they must have the
    // same type as `value`.
    static constexpr double kLeast = 0, kMost = 100;
    ImGui::SetNextItemWidth(200);
    // The clamp flag covers typed numbers too: 150 becomes 100.
    const bool changed = ImGui::DragScalar("##transparency", ImGuiDataType_Double, &value, 1.0f, &kLeast, &kMost,
                                           "%.0f%%", ImGuiSliderFlags_AlwaysClamp);
    // The note describes the last drawn item, so it must directly follow the field, and it comes
    // before the early return so that unchanged frames are noted as well.
    menus::note(ctx, "field", "", "picture.transparency", Json{{"percent", value}});
    if (!changed) return;
    // `value` is a local rebuilt in every frame; without this store the field would fall back to
    // the earlier number in the next one.
    memory::set<double>(key, value);
    if (ImGui::IsItemActive() && !ImGui::IsItemActivated() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
        ctx.session.join_previous = true;
    (void)ctx.run("picture.transparency", Json{{"percent", value}});
}

void picture_style_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Each pair is the label to translate and the word sent as "style"; the order here is the
    // order in the menu.
    constexpr std::pair<const char*, const char*> kStyles[] = {{"Simple Frame", "simpleFrame"},
                                                               {"Thick Frame", "thickFrame"},
                                                               {"Rounded", "rounded"},
                                                               {"Soft Edge", "softEdge"},
                                                               {"Shadow", "shadow"}};
    for (const auto& [label, style] : kStyles) mi_text(ctx, i18n::t(label), "picture.style", Json{{"style", style}});
}

void picture_border_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Only the width is sent: Medium gives 4, with no colour among the arguments.
    constexpr std::pair<const char*, int> kWeights[] = {{"Thin", 2}, {"Medium", 4}, {"Thick", 8}};
    for (const auto& [label, width] : kWeights) mi_text(ctx, i18n::t(label), "picture.border", Json{{"width", width}});
}

}  // namespace quirewell::interface::ribbon
