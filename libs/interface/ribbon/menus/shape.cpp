// The Shape Format tab's menus: shape fill, shape outline with its weights, shape effects, the
// drawing canvas's fit, expand and scale, and the ZuvaArt style gallery, text fill, outline and
// effects; what they tick or keep is read from the first selected shape in every frame.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/drawing/effects.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/effects_internal.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/colors.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

// Only the first selected object is examined. With nothing selected, or when that object is not a
// shape, the default state is returned, and the menus then open as for a shape without outline or
// glow.
ShapeLookState shape_look_state(const engine::Session& s) {
    ShapeLookState out;
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty()) return out;
    const auto* shape = objects.front().second.as<doc::para::obj::Shape>();
    if (!shape) return out;
    out.outline = shape->stroke;
    // Only the size of the glow is kept; its other properties are not passed on to the effects
    // menu.
    if (const auto& glow = shape->effects.glow) out.glow = glow->size;
    return out;
}

void shape_fill_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // No Color is sent as a JSON null, not as a missing key, so the command still receives a
    // "color" entry.
    mi_text(ctx, i18n::t("No Color"), "shape.fill", Json{{"color", nullptr}});
    colors::menu(ctx, ctx.session.doc.settings.themeColors, colors::Target::cmd("shape.fill"));
}

// The look is passed in rather than read here; it supplies the colour that the Weight entries send
// along with their width.
void shape_outline_items(ribbon::RibbonContext& ctx, const ShapeLookState& look) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("No Color"), "shape.outline", Json{{"color", nullptr}});
    colors::menu(ctx, ctx.session.doc.settings.themeColors, colors::Target::cmd("shape.outline"));
    menus::separator(ctx);
    // A weight is sent together with a colour, so choosing one repeats the colour of the current
    // outline. Without an outline black is used: picking 1.5 then sends color "000000" and width
    // 1.5.
    const std::string colour = look.outline ? look.outline->hex() : std::string("000000");
    menus::submenu(ctx, "Weight", [&] {
        for (double w : {0.25, 0.5, 0.75, 1.0, 1.5, 2.25, 3.0, 4.5, 6.0})
            mi_text(ctx, i18n::t(wordart_menus::points_label(w)), "shape.outline",
                    Json{{"color", colour}, {"width", w}});
    });
}

// The glow size from shape_look_state is the only part of the look used here.
void shape_effects_items(ribbon::RibbonContext& ctx, const ShapeLookState& look) {
    menus::min_width(200);
    shape_effects_menu(ctx, ctx.session.doc.settings.themeColors, look.glow);
}

void drawing_canvas_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    mi_text(ctx, i18n::t("Fit"), "canvas.fit", Json::object());
    mi_text(ctx, i18n::t("Expand"), "canvas.expand", Json::object());
    menus::submenu(ctx, "Scale Drawing", [&] {
        // The percentage is turned into a factor, so 75% sends 0.75 and 150% sends 1.5. The five
        // factors are exact in binary, so passing through float loses nothing. A new entry such as
        // 110 would carry float rounding into the double that is sent.
        for (int p : {50, 75, 125, 150, 200})
            mi_text(ctx, i18n::t(std::to_string(p) + "%"), "canvas.scale",
                    Json{{"factor", static_cast<double>(static_cast<float>(p) / 100.0f)}});
    });
}

void zuva_art_style_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // The gallery is given the command's name, so the same gallery code can serve another command.
    wordart_menus::style_gallery(ctx, "zuvaArt.style");
}

void zuva_art_fill_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    wordart_menus::fill_menu(ctx, ctx.session.doc.settings.themeColors);
}

// The outline may be empty; it is handed on as it is, and no default is filled in here as
// shape_outline_items does for its colour.
void zuva_art_outline_items(ribbon::RibbonContext& ctx, const std::optional<wordart_menus::CurrentOutline>& outline) {
    menus::min_width(200);
    wordart_menus::outline_menu(ctx, ctx.session.doc.settings.themeColors, outline);
}

void zuva_art_effects_items(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    wordart_menus::effects_menu(ctx, ctx.session.doc.settings.themeColors, true);
}

}  // namespace quirewell::interface::ribbon
