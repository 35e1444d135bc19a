// The menus that place and turn floating objects: wrapping and its sides, the context menu's
// wrapping with moving or fixed position, rotating and flipping, grouping, and the direction and
// vertical alignment of the text in a text box.
#include <optional>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "doc/drawing/shape_kinds.hpp"
#include "doc/model/inline_object.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/tabs_internal.hpp"

namespace quirewell::interface::ribbon {

using engine::Json;

namespace {

// In this table and the two below, an entry's position is the number the document model gives that
// value, because the menus tick the entry whose index equals the stored number. Anchor 1, for
// example, ticks "Middle", and choosing that entry sends "ctr". Reordering a table, or inserting
// into its middle, would tick the wrong entry while the commands still ran correctly.
constexpr std::pair<const char*, const char*> kSides[] = {
    {"Both Sides", "bothSides"}, {"Left Only", "left"}, {"Right Only", "right"}, {"Largest Only", "largest"}};
constexpr std::pair<const char*, const char*> kTextDirections[] = {{"Horizontal", "horz"},
                                                                   {"Rotate all text 90\u00B0", "vert"},
                                                                   {"Rotate all text 270\u00B0", "vert270"},
                                                                   {"Stacked", "zuvaArtVert"}};
constexpr std::pair<const char*, const char*> kAnchors[] = {{"Top", "t"}, {"Middle", "ctr"}, {"Bottom", "b"}};

// The placement of the first object of the selection, when it has one.
std::optional<doc::para::Float> first_placement(const engine::Session& s) {
    // Only the front object counts, even when several are selected. No selection, a front object
    // that is not a drawing, and a drawing without a placement all give the same empty result, so
    // callers cannot tell these cases apart.
    const auto objects = engine::cmd::objects::selected_all(s, 1);
    if (objects.empty() || !engine::cmd::objects::is_drawing(objects.front().second)) return std::nullopt;
    const doc::para::Float* placed = objects.front().second.float_();
    if (!placed) return std::nullopt;
    // Returns a copy, so the menus hold no pointer into the document while their commands change
    // it.
    return *placed;
}

// The wrapping styles (English label, the "wrap" of "arrange.wrap") in the order of the
// placement's wrap numbers.
std::span<const std::pair<const char*, const char*>> wrap_styles() {
    // Static storage is what keeps the returned span valid: it only points at the array, and an
    // ordinary local array would be gone once the function returned.
    static constexpr std::pair<const char*, const char*> kStyles[] = {{"In Line with Text", "inline"},
                                                                      {"Square", "square"},
                                                                      {"Tight", "tight"},
                                                                      {"Through", "through"},
                                                                      {"Top and Bottom", "topAndBottom"},
                                                                      {"Behind Text", "behindText"},
                                                                      {"In Front of Text", "inFrontOfText"}};
    return kStyles;
}

}  // namespace

void wrap_menu(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    const auto placed = first_placement(ctx.session);
    // Without a placement both numbers fall back to 0, which ticks "In Line with Text" and "Both
    // Sides". wrap_ticks below starts from -1 instead, so the context menu ticks no style in that
    // case.
    const int wrap = placed ? static_cast<int>(placed->wrap) : 0;
    const int side = placed ? static_cast<int>(placed->wrapText) : 0;
    // The index serves twice, as the wrap number to compare and as the row of the table. A wrap
    // number of 2 ticks "Tight", and a click on that row sends {"wrap": "tight"}.
    for (int i = 0; i < static_cast<int>(wrap_styles().size()); ++i)
        mi_check(ctx, wrap_styles()[i].first, i == wrap, "arrange.wrap", Json{{"wrap", wrap_styles()[i].second}});
    menus::separator(ctx);
    menus::submenu(ctx, "Wrap Text Sides", [&] {
        for (int i = 0; i < static_cast<int>(std::size(kSides)); ++i)
            mi_check(ctx, kSides[i].first, i == side, "arrange.wrapText", Json{{"side", kSides[i].second}});
    });
}

namespace {

// What the context menu's wrapping ticks: the first selected object's wrap number (-1 without a
// placement) and, for a floating object, whether it moves with the text or stays on the page.
struct WrapTicks {
    // -1 equals no index of the style table, so an object without a placement leaves every
    // wrapping style unticked.
    int wrap = -1;
    bool moves = false, fixed = false;
};

// Leaves three outcomes: without a placement nothing is ticked, an inline object has only its
// style ticked, and a floating object has its style and exactly one of the two position entries
// ticked.
WrapTicks wrap_ticks(const engine::Session& s) {
    using doc::para::Anchor;
    WrapTicks out;
    const auto placed = first_placement(s);
    if (!placed) return out;
    out.wrap = static_cast<int>(placed->wrap);
    if (placed->wrap != doc::para::Wrap::inline_) {
        // Only the vertical reference decides. The page, the margin and its top, bottom, inside
        // and outside variants stay put when text is added above, so they count as fixed; any
        // other reference counts as moving with the text. An anchor value added to the model later
        // would be taken as moving until it is listed here.
        const Anchor v = placed->vRel;
        const bool on_page = v == Anchor::margin || v == Anchor::page || v == Anchor::topMargin ||
                             v == Anchor::bottomMargin || v == Anchor::insideMargin || v == Anchor::outsideMargin;
        out.moves = !on_page;
        out.fixed = on_page;
    }
    return out;
}

}  // namespace

// Sets no minimum width itself, unlike the other menus here. The ticks are read once, before the
// first entry, so all entries of one draw show the same state.
void wrap_text_items(ribbon::RibbonContext& ctx) {
    const WrapTicks ticks = wrap_ticks(ctx.session);
    for (int i = 0; i < static_cast<int>(wrap_styles().size()); ++i)
        mi_check(ctx, wrap_styles()[i].first, ticks.wrap == i, "arrange.wrap", Json{{"wrap", wrap_styles()[i].second}});
    menus::separator(ctx);
    // Both entries run the same command with opposite values. For an inline object neither is
    // ticked, though both are still listed.
    mi_check(ctx, "Move with Text", ticks.moves, "arrange.moveWithText", Json{{"value", true}});
    mi_check(ctx, "Fix Position on Page", ticks.fixed, "arrange.moveWithText", Json{{"value", false}});
}

void rotate_menu(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // mi_text is given text that is already translated, while the mi_check calls in these menus
    // pass the English label. Swapping the two conventions would translate a text twice or not at
    // all.
    mi_text(ctx, i18n::t("Rotate Right 90\u00B0"), "arrange.rotate", Json{{"direction", "right"}});
    mi_text(ctx, i18n::t("Rotate Left 90\u00B0"), "arrange.rotate", Json{{"direction", "left"}});
    mi_text(ctx, i18n::t("Flip Vertical"), "arrange.rotate", Json{{"direction", "flipVertical"}});
    mi_text(ctx, i18n::t("Flip Horizontal"), "arrange.rotate", Json{{"direction", "flipHorizontal"}});
}

void group_menu(ribbon::RibbonContext& ctx) {
    menus::min_width(200);
    // Json::object() gives the command an empty object as its arguments; a default-made Json would
    // be null instead.
    mi_text(ctx, i18n::t("Group"), "arrange.group", Json::object());
    mi_text(ctx, i18n::t("Ungroup"), "arrange.ungroup", Json::object());
}

TextBoxLook text_box_look(const engine::Session& s) {
    const auto target = engine::cmd::objects::text_box_target(s);
    if (!target) return {};
    // The target's second member is the key of the text box's part. A key without a part gives the
    // same default look as no text box at all.
    const auto it = s.doc.parts.find(target->second);
    if (it == s.doc.parts.end()) return {};
    // The order matters, as both members are filled by position with plain numbers: first the
    // direction, then the vertical alignment. They go to the two menus below, which compare them
    // with table positions.
    return {static_cast<int>(it->second.body.vert), static_cast<int>(it->second.body.anchor)};
}

void text_box_direction_items(ribbon::RibbonContext& ctx, int vert) {
    menus::min_width(200);
    // A number outside the table ticks nothing, and the four directions can still be chosen.
    for (int i = 0; i < static_cast<int>(std::size(kTextDirections)); ++i)
        mi_check(ctx, kTextDirections[i].first, i == vert, "shape.textDirection",
                 Json{{"dir", kTextDirections[i].second}});
}

void align_text_items(ribbon::RibbonContext& ctx, int anchor) {
    menus::min_width(200);
    for (int i = 0; i < static_cast<int>(std::size(kAnchors)); ++i)
        mi_check(ctx, kAnchors[i].first, i == anchor, "shape.alignText", Json{{"anchor", kAnchors[i].second}});
}

}  // namespace quirewell::interface::ribbon
