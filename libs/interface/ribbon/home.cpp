// The Home tab: Clipboard, Font, Paragraph, Styles, Editing, Voice and Editor.
#include <algorithm>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/color.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using engine::Json;

// The bar shows only a colour of six hexadecimal digits; any other text is still sent as it is.
std::optional<theme::Rgba> colour_bar(const std::string& text) {
    // Text that does not parse gives no value, and the split button is then drawn without a bar.
    const auto rgb = doc::props::Rgb::parse(text);
    if (!rgb) return std::nullopt;
    // The bar is opaque whatever the text: "C00000" gives red 192, green 0, blue 0 and alpha 255.
    return theme::Rgba{rgb->r, rgb->g, rgb->b, 255};
}

// The paragraph at the caret's alignment as seen on the page, and its direction.
enum class Visual { left, center, right, justify, none };
// The defaults are also what the Paragraph group shows when the caret stands in no paragraph:
// left-aligned, left to right, in no list.
struct ParaLook {
    Visual align = Visual::left;
    bool rtl = false;
    bool bullets = false, numbering = false, multilevel = false;
};
// Looks only at the paragraph holding the selection's focus, so a selection over several
// paragraphs shows the look of the one where it ends. Its properties are resolved against the
// document's styles first, so alignment, direction and numbering that come from a style count as
// well as those set on the paragraph itself.
ParaLook para_look(const ribbon::RibbonContext& ctx) {
    ParaLook look;
    const engine::Session& s = ctx.session;
    const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    if (!p) return look;
    const auto resolved = s.doc.styles.resolve_para_in(*p->props);
    using doc::props::Align;
    look.rtl = resolved.bidi;
    // The stored alignment is relative to the reading direction, while the buttons show sides of
    // the page, so left and right swap in a right-to-left paragraph: stored `left` with `bidi` on
    // gives `Visual::right` and the Align Right button is pressed. Centred and justified text
    // looks the same in both directions and is not swapped.
    switch (resolved.align) {
    case Align::left:
        look.align = look.rtl ? Visual::right : Visual::left;
        break;
    case Align::right:
        look.align = look.rtl ? Visual::left : Visual::right;
        break;
    case Align::center:
        look.align = Visual::center;
        break;
    case Align::justify:
        look.align = Visual::justify;
        break;
    case Align::distribute:
        // No button in the group stands for distributed text; `none` matches none of the four
        // comparisons below, so no alignment button is pressed.
        look.align = Visual::none;
        break;
    }
    // The flags are taken by position, bullets, numbering, multilevel, so this order must stay in
    // step with `list_buttons`.
    const auto flags = engine::cmd::para::list_buttons(s.doc, resolved.numbering);
    look.bullets = flags[0];
    look.numbering = flags[1];
    look.multilevel = flags[2];
    return look;
}

}  // namespace

// Draws the groups left to right in call order. Their contents ignore the flow and context they
// are handed and use `f` and `ctx`, captured by reference with locals such as `state`; they must
// therefore run before this function returns and must not be kept.
void home(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    // The formatting state once a frame, straight from the session (no prompt can come of it);
    // a failure leaves null for the groups.
    const auto ran = ctx.session.run("format.state", Json::object());
    // This is one copy for the whole frame, shared by the Font group and the style gallery. A
    // command run by a click further down does not change it, so the new state shows on the next
    // frame. When it is null, the toggles that read it through `state_flag` are drawn off.
    const Json state = ran ? *ran : Json(nullptr);

    widgets::group(f, "Clipboard", "edit.clipboardPane", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("paste", "Paste", "Paste (⌘V)", "edit.paste", paste_items);
        f.stack([&] {
            f.small("cut", "Cut", "Cut", "edit.cut");
            f.small("copy", "Copy", "Copy", "edit.copy");
            // Pressed for as long as the session holds a painter. The empty arguments are spelled
            // out only to reach the `checked` parameter after them, as in the other toggles below.
            f.small("painter", "Format", "Format Painter", "edit.formatPainter", Json::object(),
                    ctx.session.painter.has_value());
        });
    });

    widgets::group(f, "Font", "format.fontDialog", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            // Two rows fill this stack: at their least height they take 22 + 3 + 22 = 47 of the
            // content row's 66 points, the 3 being the gap passed after this row's body.
            f.row(
                [&] {
                    namespace boxes = widgets::font_boxes;
                    // Kept in a local because the combo takes the painter by address; it has to
                    // live until that call returns.
                    const widgets::RowPainter rows = previews::Previews::font_preview_fn(ctx.host);
                    // The combo returns a name only in the frame it is committed, so `commit_font`
                    // runs once for a choice and not on every frame. The text in the box comes
                    // from `state`, not from the name just chosen.
                    if (auto name = f.combo("font", 150, boxes::font_text(ctx.widgets.previews, state),
                                            boxes::font_names(ctx), &rows, true))
                        boxes::commit_font(ctx, *name);
                    if (auto size = f.combo("size", 52, boxes::size_text(state), boxes::sizes(), nullptr, false))
                        boxes::commit_size(ctx, *size);
                    f.gap(3);
                    f.small("grow", std::nullopt, "Increase Font Size", "format.growFont");
                    f.small("shrink", std::nullopt, "Decrease Font Size", "format.shrinkFont");
                    f.small_menu("case", std::nullopt, "Change Case", "format.changeCase", change_case_items);
                    f.small("clear", std::nullopt, "Clear All Formatting", "format.clear");
                    f.small("phonetic", std::nullopt, "Phonetic Guide", "format.phonetic");
                },
                3);
            f.row([&] {
                f.small("bold", std::nullopt, "Bold", "format.bold", Json::object(), state_flag(state, "bold"));
                f.small("italic", std::nullopt, "Italic", "format.italic", Json::object(), state_flag(state, "italic"));
                f.split("underline", "Underline", "format.underline", Json::object(), state_flag(state, "underline"),
                        std::nullopt, underline_items);
                // The member in the state is "strike" although the command is
                // "format.strikethrough". A member name that does not exist raises no error here,
                // it only leaves the button unpressed, so check both names when changing either.
                f.small("strike", std::nullopt, "Strikethrough", "format.strikethrough", Json::object(),
                        state_flag(state, "strike"));
                f.small("subscript", std::nullopt, "Subscript", "format.subscript", Json::object(),
                        state_flag(state, "subscript"));
                f.small("superscript", std::nullopt, "Superscript", "format.superscript", Json::object(),
                        state_flag(state, "superscript"));
                f.small("charborder", std::nullopt, "Character Border", "format.border", Json::object(),
                        state_flag(state, "border"));
                f.small("enclose", std::nullopt, "Enclose Characters", "format.enclose");
                f.gap(4);
                f.small_menu("effects", std::nullopt, "Text Effects and Typography", "", text_effects_items);
                // The arguments are built anew each frame from the remembered colour, so a click
                // on the button itself sends the last one while the arrow opens the choices. Font
                // Color and Shading work the same way from their own remembered values.
                f.split("highlight", "Text Highlight Color", "format.highlight",
                        Json{{"color", ctx.canvas.last_highlight}}, false, std::nullopt, highlight_items);
                f.split("fontcolor", "Font Color", "format.color", Json{{"color", ctx.remembered_font_color}}, false,
                        colour_bar(ctx.remembered_font_color), font_color_items);
            });
        });
    });

    widgets::group(f, "Paragraph", "para.dialog", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Read once for both rows, and from the document rather than from `state`, so this group's
        // buttons do not depend on whether "format.state" succeeded.
        const ParaLook look = para_look(ctx);
        f.stack([&] {
            f.row(
                [&] {
                    f.split("bullets", "Bullets", "para.bullets", Json::object(), look.bullets, std::nullopt,
                            bullets_items);
                    f.split("numbering", "Numbering", "para.numbering", Json::object(), look.numbering, std::nullopt,
                            numbering_items);
                    f.split("multilevel", "Multilevel List", "para.multilevel", Json::object(), look.multilevel,
                            std::nullopt, multilevel_items);
                    f.gap(4);
                    f.small("outdent", std::nullopt, "Decrease Indent", "para.outdent");
                    f.small("indent", std::nullopt, "Increase Indent", "para.indent");
                    f.gap(4);
                    f.small("sort", std::nullopt, "Sort", "para.sort");
                    // This toggle follows the session's view and not the paragraph, so moving the
                    // caret leaves it as it is.
                    f.small("pilcrow", std::nullopt, "Show/Hide \u00B6", "view.marks", Json::object(),
                            ctx.session.view.marks);
                },
                3);
            f.row([&] {
                // `look.align` holds a single value, so at most one of these four buttons is
                // pressed.
                f.small("alignLeft", std::nullopt, "Align Left", "para.alignLeft", Json::object(),
                        look.align == Visual::left);
                f.small("alignCenter", std::nullopt, "Center", "para.alignCenter", Json::object(),
                        look.align == Visual::center);
                f.small("alignRight", std::nullopt, "Align Right", "para.alignRight", Json::object(),
                        look.align == Visual::right);
                f.small("justify", std::nullopt, "Justify", "para.justify", Json::object(),
                        look.align == Visual::justify);
                f.gap(4);
                // The two direction buttons are opposites of one flag, so exactly one is pressed,
                // the left-to-right one when there is no paragraph.
                f.small("textLtr", std::nullopt, "Left-to-Right Text Direction", "para.ltr", Json::object(), !look.rtl);
                f.small("textRtl", std::nullopt, "Right-to-Left Text Direction", "para.rtl", Json::object(), look.rtl);
                f.gap(4);
                f.small_menu("lineSpacing", std::nullopt, "Line and Paragraph Spacing", "para.lineSpacing",
                             line_spacing_items);
                f.split("shading", "Shading", "para.shading", Json{{"color", ctx.remembered_shading}}, false,
                        std::nullopt, shading_items);
                // A click on the button itself asks for the bottom border; other kinds are left to
                // the menu.
                f.split("borders", "Borders", "para.borders", Json{{"kind", "bottom"}}, false, std::nullopt,
                        borders_items);
            });
        });
    });

    widgets::group(f, "Styles", "styles.pane", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // The gallery draws its own toolkit items, so the flow has to be told: `place` gives the
        // cursor before it and `took` ends the control after it. Without `took` the flow's cursor
        // would not move past the gallery, and the group's width would not count it.
        f.place();
        // The tighter spacing is for the gallery alone. The pop must follow on every path, or the
        // spacing would leak into whatever is drawn next and leave the toolkit's style stack
        // unbalanced.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
        previews::style_gallery(f.ctx, state);
        ImGui::PopStyleVar();
        f.took();
    });

    widgets::group(f, "Editing", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.small_menu("find", "Find", "Find", "edit.find", find_items);
            // Replace opens through the interface's own dialog command, which picks the dialog by
            // the "name" argument, while Find above has a command of its own.
            f.small("replace", "Replace", "Replace", "ui.dialog", Json{{"name", "replace"}});
            f.small_menu("select", "Select", "Select", "select.all", select_items);
        });
    });
    widgets::group(f, "Voice", "",
                   [&](ribbon::Flow&, ribbon::RibbonContext&) { f.large("dictate", "Dictate", "tools.dictate"); });
    // The button is labelled Editor but runs the spelling command, so its enabled state follows
    // "review.spelling".
    widgets::group(f, "Editor", "",
                   [&](ribbon::Flow&, ribbon::RibbonContext&) { f.large("editor", "Editor", "review.spelling"); });
}

}  // namespace quirewell::interface::ribbon::tabs
