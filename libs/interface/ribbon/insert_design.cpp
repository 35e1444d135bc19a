// The Insert, Draw, Design and Help tabs.
#include <cmath>
#include <cstdio>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using doc::freeform::InkTool;
using engine::Json;

// Gives the command that selects a tool, for the gallery pens and the Color button in draw(). The
// default case covers the plain pen and any tool without a case of its own, so a new InkTool value
// would run draw.pen until it is added here.
std::string_view pen_command(InkTool kind) {
    switch (kind) {
    case InkTool::pencil:
        return "draw.pencil";
    case InkTool::highlighter:
        return "draw.highlighter";
    default:
        return "draw.pen";
    }
}

}  // namespace

// The group callbacks draw through the captured f and leave their own parameters unnamed. The
// capture is by reference, so they are valid only while the caller's Flow lives.
void insert(Flow& f) {
    widgets::group(f, "Pages", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.small_menu("coverPage", "Cover Page", "Cover Page", "insert.coverPage", cover_page_items);
            f.small("blankPage", "Blank Page", "Blank Page", "insert.blankPage");
            f.small("pageBreak", "Page Break", "Page Break", "insert.pageBreak");
        });
    });
    widgets::group(f, "Tables", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("table", "Table", "Add a Table", "insert.table", table_items);
    });
    widgets::group(f, "Illustrations", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("picture", "Pictures", "insert.picture");
        f.large_menu("shapes", "Shapes", "Shapes", "insert.shape", shapes_items);
        f.stack([&] {
            f.small("icons", "Icons", "Icons", "insert.icon");
            f.small("smartArt", "SmartArt", "SmartArt", "insert.smartArt");
            f.small("chart", "Chart", "Chart", "insert.chart");
        });
    });
    widgets::group(f, "Links", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            // Link and Bookmark run the shared ui.dialog command and pass the dialog's name as an
            // argument. The key tip table for this tab lists the same two names as dialogs, so a
            // rename has to be made in both places.
            f.small("link", "Link", "Link", "ui.dialog", Json{{"name", "link"}});
            f.small("bookmark", "Bookmark", "Bookmark", "ui.dialog", Json{{"name", "bookmark"}});
            f.small("crossRef", "Cross-reference", "Cross-reference", "insert.crossReference");
        });
    });
    widgets::group(f, "Comments", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("newComment", "Comment", "review.newComment");
    });
    widgets::group(f, "Header & Footer", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("header", "Header", "Header", "insert.header", header_items);
        f.large_menu("footer", "Footer", "Footer", "insert.footer", footer_items);
        f.large_menu("pageNumber", "Page\nNumber", "Page Number", "insert.pageNumber", page_number_items);
    });
    widgets::group(f, "Text", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("textBox", "Text\nBox", "insert.textBox");
        f.stack([&] {
            f.small_menu("quickParts", "Quick Parts", "Quick Parts", "insert.quickParts", quick_parts_items);
            // The menu button itself carries an empty command id; the command goes to the gallery
            // inside the menu instead.
            f.small_menu("zuvaArt", "ZuvaArt", "ZuvaArt", "", [](ribbon::RibbonContext& a) {
                menus::min_width(200);
                wordart_menus::style_gallery(a, "insert.zuvaArt");
            });
            f.small("dropCap", "Drop Cap", "Drop Cap", "insert.dropCap");
        });
        f.stack([&] {
            f.small("signature", std::nullopt, "Signature Line", "insert.signatureLine");
            f.small("dateTime", std::nullopt, "Date & Time", "insert.dateTime");
            f.small("object", std::nullopt, "Object", "insert.object");
        });
    });
    widgets::group(f, "Symbols", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // The equation button is drawn by its own function and not by a Flow method, so place()
        // comes before it and took() after it. The gallery pens in draw() and the style-set box
        // use the same bracket.
        f.place();
        equation_tab::insert_button(f.ctx);
        // ImGui reports the rectangle of the last submitted item, so this has to be read straight
        // after the button, before anything else is drawn.
        const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
        const bool can = widgets::enabled(f.ctx, "insert.equation");
        // One drawn button is noted as two parts: the top 34 units as the button and the rest as
        // its menu. A button at y 100 that is 66 high gives 100 to 134 for the first and 134 to
        // 166 for the second. The split relies on the button being taller than 34.
        f.note_rect("large", "insert.equation", "Equation", ScreenRect{at.x, at.y, size.x, 34}, false, can);
        f.note_rect("largeMenu", "insert.equation", "Built-In", ScreenRect{at.x, at.y + 34, size.x, size.y - 34}, false,
                    can);  // what it opens
        f.took();
        f.large_menu("symbol", "Symbol", "Symbol", "insert.symbol", symbol_items);
    });
}

// Works out which tool or gallery pen is active before drawing, because the lit buttons, the
// colour bar and the command behind Color all depend on it. The state is only read here; changes
// go through the commands.
void draw(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const engine::cmd::draw::DrawState& d = ctx.session.view.draw;
    using K = engine::cmd::draw::DrawMode::Kind;
    const bool pen_active = d.mode.kind == K::pen;
    // With Select, Lasso or Eraser active there is no current ink tool, so the plain pen stands
    // in. The Color button then shows the pen's colour and runs draw.pen.
    const InkTool kind = pen_active ? d.mode.tool : InkTool::pen;
    // Pencil, highlighter and pen each keep their own colour and width, so switching tools also
    // switches the settings that are compared and shown below.
    const engine::cmd::draw::PenSettings& current = kind == InkTool::pencil        ? d.pencil
                                                    : kind == InkTool::highlighter ? d.highlighter
                                                                                   : d.pen;
    // Index of the gallery pen that equals the active tool in kind, colour and width. Widths are
    // floats and may differ by just under 0.01: 1.005 matches 1.0, but 1.02 does not. The search
    // stops at the first match, so of two identical pens only the earlier one lights up. It stays
    // empty when no pen mode is active.
    std::optional<std::size_t> matching;
    if (pen_active)
        for (std::size_t i = 0; i < d.pens.size(); ++i)
            if (d.pens[i].kind == kind && d.pens[i].color == current.color &&
                std::fabs(d.pens[i].width - current.width) < 0.01f) {
                matching = i;
                break;
            }
    // A large tool button lights only when no gallery pen matches, so the same ink is never shown
    // as active in two places.
    auto tool_on = [&](InkTool tool) { return pen_active && d.mode.tool == tool && !matching; };
    widgets::group(f, "Drawing Tools", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("select", "Select", "draw.select", Json::object(), d.mode.kind == K::select);
        f.large("lasso", "Lasso", "draw.lasso", Json::object(), d.mode.kind == K::lasso);
        f.large("eraser", "Eraser", "draw.eraser", Json::object(), d.mode.kind == K::eraser);
        f.large("pen", "Pen", "draw.pen", Json::object(), tool_on(InkTool::pen));
        f.large("pencil", "Pencil", "draw.pencil", Json::object(), tool_on(InkTool::pencil));
        f.large("highlight", "Highlighter", "draw.highlighter", Json::object(), tool_on(InkTool::highlighter));
        for (std::size_t i = 0; i < d.pens.size(); ++i) {
            f.place();
            // An empty optional compares unequal to every index, so without a match no gallery pen
            // is drawn as active.
            gallery_pen(ctx, i, d.pens[i], matching == i);
            f.note("pen", pen_command(d.pens[i].kind), pen_tooltip(d.pens[i]), matching == i,
                   widgets::enabled(ctx, pen_command(d.pens[i].kind)));
            f.took();
        }
        f.large_menu("addPen", "Add\nPen", "Add Pen", "", add_pen_items);
        f.stack([&] {
            // Alpha is fixed at 255, so the bar is opaque for every tool, the highlighter
            // included.
            const theme::Rgba bar{current.color.r, current.color.g, current.color.b, 255};
            // The look is captured by value in both menu callbacks, so they do not depend on this
            // local still existing when a menu is filled.
            const InkLook look = ink_look(ctx.session);
            f.split("fontcolor", "Color", pen_command(kind), Json::object(), false, bar,
                    [look](ribbon::RibbonContext& a) { ink_color_items(a, look); });
            f.small_menu("thickness", std::nullopt, "Thickness", "draw.pen",
                         [look](ribbon::RibbonContext& a) { ink_thickness_items(a, look); });
        });
    });
    widgets::group(f, "Convert", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Ink to Shape and Ink Replay pass their state as the lit flag, so they read as switches;
        // Ink to Math passes none.
        f.large("inkToShape", "Ink to\nShape", "draw.inkToShape", Json::object(), d.inkToShape);
        f.large("inkToMath", "Ink to\nMath", "draw.inkToMath");
    });
    widgets::group(f, "Insert", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("canvas", "Drawing\nCanvas", "insert.canvas");
    });
    widgets::group(f, "Replay", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("replay", "Ink\nReplay", "draw.replay", Json::object(), d.replay);
    });
}

// The Document Formatting group's box of style-set tiles, 398 × 66 with 4 before and 8 after it.
// The style-set gallery in a box of 398 by 66 points; the box's rectangle on screen.
ScreenRect style_set_box(Flow& f) {
    f.gap(4);
    f.place();
    // The tighter spacing is pushed before the child opens and popped after it closes, so it
    // covers the gallery's tiles and does not leak into the controls that follow.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    ImGui::BeginChild("style_set_box", ImVec2(398, 66), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    previews::style_set_gallery(f.ctx);
    // ImGui requires EndChild after every BeginChild, whatever BeginChild returned, so the call
    // stands outside any condition.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    // Once the child has ended, it is the last item, so these corners are those of the whole box
    // and not of a tile. They are read before took() and gap() move on.
    const ImVec2 at = ImGui::GetItemRectMin(), end = ImGui::GetItemRectMax();
    f.took();
    f.gap(8);
    return ScreenRect{at.x, at.y, end.x - at.x, end.y - at.y};
}

void design(Flow& f) {
    widgets::group(f, "Themes", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("themes", "Themes", "Themes", "design.themes", themes_items);
    });
    // The box's rectangle is of no use to the tab itself, so the result is dropped explicitly.
    widgets::group(f, "Document Formatting", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        (void)style_set_box(f);
        f.stack([&] {
            f.small_menu("colors", "Colors", "Theme Colors", "design.themeColors", theme_colors_items);
            f.small_menu("fonts", "Fonts", "Theme Fonts", "design.themeFonts", theme_fonts_items);
        });
        f.stack([&] {
            f.small_menu("paraSpacing", "Paragraph Spacing", "Paragraph Spacing", "design.paragraphSpacing",
                         paragraph_spacing_items);
            f.small("effectsDesign", "Effects", "Effects", "design.effects");
            f.small("setDefault", "Set as Default", "Set as Default", "design.setDefault");
        });
    });
    widgets::group(f, "Page Background", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("watermark", "Watermark", "Watermark", "design.watermark", watermark_items);
        f.large_menu("pageColor", "Page\nColor", "Page Color", "design.pageColor", page_color_items);
        f.large("pageBorders", "Page\nBorders", "design.pageBorders");
    });
}

void help(Flow& f) {
    widgets::group(f, "Help", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Help opens the dialog named about, and Commands below opens the one named commands. The
        // key tip table for this tab uses the same names.
        f.large("help", "Help", "ui.dialog", Json{{"name", "about"}});
        f.large("discord", "Get\nsupport", "ui.discord");
    });
    widgets::group(f, "Agents", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("macros", "Commands", "ui.dialog", Json{{"name", "commands"}});
    });
}

}  // namespace quirewell::interface::ribbon::tabs
