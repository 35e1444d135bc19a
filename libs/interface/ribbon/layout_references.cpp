// The Layout, References and Mailings tabs.
#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/cmd/page/page.hpp"
#include "engine/session.hpp"
#include "geom/units.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/ribbon/tabs_internal.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using engine::Json;

// The Layout tab's indent and spacing fields for the paragraph at the caret.
void paragraph_fields(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const engine::Session& s = ctx.session;
    // The fields follow the focus end of the selection, not its anchor. When the focus does not
    // resolve to a paragraph, the function returns before the grid and the group stays without
    // fields.
    const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    if (!p) return;
    // The paragraph's own properties are resolved against the document's styles, so the fields
    // show the values in effect, including those that come from a style and were never set on the
    // paragraph itself.
    const auto resolved = s.doc.styles.resolve_para_in(*p->props);
    const geom::Unit unit = options::UNIT;
    // Paragraph values are kept in points, while the indent fields show the user's unit. This
    // factor converts both ways: divide to show, multiply to store. With 72 points to a unit, an
    // indent of 36 is shown as 0.5, and an entry of 0.75 goes back as 54.
    const float per = unit.points_per_unit();
    // The toolkit's own three decimals, in points whatever the unit.
    const std::string points = "%.3f " + i18n::t("pt");
    // The grid "layout_para": four columns 4 apart, rows at least 20 high and 1.5 apart; the
    // captions, the indents, then 8 further on the spacing captions and the spacings, every
    // field 64 × 20.
    constexpr float kField = 64, kHeight = 20;
    // Cells fill from left to right, four to a row, so each row has to call f.cell() exactly four
    // times. One call more or fewer would shift every later caption and field into the wrong
    // column.
    f.grid("layout_para", 4, 4, 1.5f, kHeight, [&] {
        f.cell();
        f.label("Indent", 0, true);
        f.cell();
        // The cell before this one stays empty because the indent fields below have no heading of
        // their own. It has to be opened all the same, so that "Spacing" lands in the third
        // column, above its captions. The empty cell at the end completes the row in the same way.
        f.cell();
        f.gap(8);
        f.label("Spacing", 0, true);
        f.cell();

        // A row of an indent and a spacing: `side` and `edge` name the members of the commands.
        auto row = [&](const char* indent_label, const char* indent_id, float indent, const char* side,
                       const char* spacing_label, const char* spacing_id, float spacing, const char* edge) {
            f.cell();
            f.label(indent_label);
            f.cell();
            // The value, the 3.6 and both limits are points divided by `per`, so the field has the
            // same reach in every unit: with 72 points to a unit it runs from -11 to 22. A result
            // comes back only when there is a new value to apply. It is multiplied by `per` again
            // before it is sent, and only the member named by `side` goes with it, as in {"left":
            // 54}.
            if (auto v = f.length(indent_id, indent / per, kField, 3.6f / per, -792 / per, 1584 / per, unit, nullptr,
                                  kHeight))
                (void)ctx.run("para.indents", Json{{side, finite_or_null(static_cast<double>(*v) * per)}});
            f.cell();
            f.gap(8);
            f.label(spacing_label);
            f.cell();
            // Spacing skips the conversion, since it is shown and sent in points whatever unit the
            // indents use. Its lower limit is 0, while indents may be negative. The format text
            // belongs to the enclosing function, so the pointer from c_str() stays valid while the
            // grid is drawn.
            if (auto v = f.drag(spacing_id, spacing, kField, 1, 0, 1584, points.c_str(), nullptr, 0, kHeight))
                (void)ctx.run("para.spacing", Json{{edge, finite_or_null(*v)}});
        };
        // ImGui shows nothing of a label that starts with ## but still derives the widget's
        // identity from it. The four ids must therefore differ from one another, or two fields
        // would share their editing state.
        row("Left:", "##indentLeft", resolved.indentLeft, "left", "Before:", "##spaceBefore", resolved.spaceBefore,
            "before");
        row("Right:", "##indentRight", resolved.indentRight, "right", "After:", "##spaceAfter", resolved.spaceAfter,
            "after");
    });
}

}  // namespace

// Draws one of two arrangements. With the selection pane there are two stacks of three, and the
// function returns before `with_group` is looked at, so that flag matters only without the pane. A
// control added after the early return will not appear on the Layout tab, which asks for the pane.
void arrange_group(Flow& f, bool with_selection_pane, bool with_group) {
    f.large("position", "Position", "arrange.position");
    // The line break in the first text splits the button's label over two lines. The text after it
    // holds the same words unbroken, so a change of wording has to be made in both.
    f.large_menu("wrapText", "Wrap\nText", "Wrap Text", "arrange.wrapText", wrap_menu);
    if (with_selection_pane) {
        f.stack([&] {
            f.small("bringForward", "Bring Forward", "", "arrange.bringForward");
            f.small("sendBackward", "Send Backward", "", "arrange.sendBackward");
            f.small("selectionPane", "Selection Pane", "", "arrange.selectionPane");
        });
        // The controls of this second stack pass no label, only the name in the argument after it,
        // which keeps the wider arrangement compact. The shorter arrangement below gives Align its
        // label.
        f.stack([&] {
            f.small("align", std::nullopt, "Align", "arrange.align");
            f.small_menu("group", std::nullopt, "Group", "arrange.group", group_menu);
            f.small_menu("rotate", std::nullopt, "Rotate", "arrange.rotate", rotate_menu);
        });
        return;
    }
    f.stack([&] {
        f.small_menu("rotate", std::nullopt, "Rotate", "arrange.rotate", rotate_menu);
        f.small("align", "Align", "Align", "arrange.align");
        // The only control that depends on `with_group`. It comes last, so leaving it out does not
        // move the two above it.
        if (with_group) f.small_menu("group", std::nullopt, "Group", "arrange.group", group_menu);
    });
}

// Draws its groups from left to right in the order of the calls. Key tips match a drawn control by
// its English label and command id, so a change to either here has to be carried into the key-tip
// tables, or the control's badge no longer finds it.
void layout(Flow& f) {
    // Read once as the tab is drawn and handed to the menus that show them.
    const doc::props::TextDirection direction = engine::cmd::page::text_direction_at(f.ctx.session);
    const bool automatic_hyphenation = f.ctx.session.doc.settings.autoHyphenation;
    // The callbacks ignore the Flow and the context they are handed and draw through the captured
    // `f`. The same holds for every group of the three tabs in this file.
    widgets::group(f, "Page Setup", "layout.pageSetup", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // text_direction_items needs the current direction besides the context, so it cannot be
        // passed by name as margins_items is. The lambda holds the direction by value and so does
        // not depend on this function's local variable when the menu is drawn.
        f.large_menu("textDirection", "Text\nDirection", "Text Direction", "layout.textDirection",
                     [direction](ribbon::RibbonContext& c) {
                         menus::min_width(200);
                         text_direction_items(c, direction);
                     });
        f.large_menu("margins", "Margins", "", "layout.margins", margins_items);
        f.large_menu("orientation", "Orientation", "", "layout.orientation", orientation_items);
        f.large_menu("size", "Size", "", "layout.size", size_menu);
        f.large_menu("columns", "Columns", "", "layout.columns", columns_items);
        f.stack([&] {
            // Wrapped in a lambda so that the minimum width is set before the first entry is
            // drawn. The line number and hyphenation menus follow the same pattern.
            f.small_menu("breaks", "Breaks", "", "layout.break", [](ribbon::RibbonContext& c) {
                menus::min_width(200);
                breaks_items(c);
            });
            f.small_menu("lineNumbers", "Line Numbers", "", "layout.lineNumbers", [](ribbon::RibbonContext& c) {
                menus::min_width(200);
                line_numbers_items(c);
            });
            f.small_menu("hyphenation", "Hyphenation", "", "layout.hyphenation",
                         [automatic_hyphenation](ribbon::RibbonContext& c) {
                             menus::min_width(200);
                             hyphenation_items(c, automatic_hyphenation);
                         });
        });
    });
    widgets::group(f, "Paragraph", "para.dialog", [&](ribbon::Flow&, ribbon::RibbonContext&) { paragraph_fields(f); });
    widgets::group(f, "Arrange", "", [&](ribbon::Flow&, ribbon::RibbonContext&) { arrange_group(f, true); });
}

void references(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    widgets::group(f, "Table of Contents", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("toc", "Table of\nContents", "Table of Contents", "references.toc", toc_items);
        f.stack([&] {
            f.small_menu("addText", "Add Text", "", "references.addText", add_text_items);
            f.small("updateTable", "Update Table", "", "references.updateToc");
        });
    });
    widgets::group(f, "Footnotes", "references.noteOptions", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("footnote", "Insert\nFootnote", "references.footnote");
        f.stack([&] {
            f.small("endnote", "Insert Endnote", "", "references.endnote");
            f.small("nextFootnote", "Next Footnote", "", "references.nextFootnote");
            f.small("showNotes", "Show Notes", "", "references.notes");
        });
    });
    widgets::group(f, "Research", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("researcher", "Researcher", "references.researcher");
    });
    widgets::group(f, "Citations & Bibliography", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("citation", "Insert\nCitation", "Insert Citation", "", citation_items);
        f.stack([&] {
            f.small("sources", "Manage Sources", "", "references.sources");
            // The fallback is for display only: an empty style is shown as APA, and the session's
            // own value stays empty. Code that needs the style in effect cannot rely on this line
            // having stored it.
            const std::string style = ctx.session.citation_style.empty() ? "APA" : ctx.session.citation_style;
            // The style's name is put into the translated pattern, so that a language can place it
            // where its grammar needs it. With no style set, the English label reads "Style: APA".
            // It is built on each draw and so follows a change of style at once.
            const std::string label = i18n::fmt(i18n::t("Style: {style}"), {{"style", style}});
            f.small_menu("styles", label, "Citation Style", "references.citationStyle", citation_style_items);
            f.small("bibliography", "Bibliography", "", "references.bibliography");
        });
    });
    widgets::group(f, "Captions", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("caption", "Insert\nCaption", "references.caption");
        f.stack([&] {
            f.small("tableOfFigures", "Insert Table of Figures", "", "references.tableOfFigures");
            // Several groups of this tab have a button labelled "Update Table", each with a
            // command of its own. The longer name here tells this one apart from the updates of
            // the contents and of the authorities.
            f.small("update", "Update Table", "Update Table of Figures", "references.updateFigures");
            // The command's id begins with "insert.", unlike the others in this group, so a search
            // for the "references." commands does not find it.
            f.small("crossRef", "Cross-reference", "", "insert.crossReference");
        });
    });
    widgets::group(f, "Index", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("markEntry", "Mark\nEntry", "references.markEntry");
        f.stack([&] {
            f.small("index", "Insert Index", "", "references.index");
            f.small("update", "Update Index", "", "references.updateIndex");
        });
    });
    widgets::group(f, "Table of Authorities", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("markCitation", "Mark\nCitation", "references.markCitation");
        f.stack([&] {
            f.small("tableOfAuthorities", "Insert Table of Authorities", "", "references.tableOfAuthorities");
            f.small("update", "Update Table", "", "references.updateAuthorities");
        });
    });
}

// Reads nothing from the session or the document: the same controls are requested whether or not a
// merge has been started or recipients chosen. Any dependence on the merge's state has to come
// from the commands or from the widgets.
void mailings(Flow& f) {
    widgets::group(f, "Create", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("envelope", "Envelopes", "mailings.envelopes");
        f.large("labels", "Labels", "mailings.labels");
    });
    widgets::group(f, "Start Mail Merge", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("mailMerge", "Start Mail\nMerge", "Start Mail Merge", "mailings.start", start_merge_items);
        f.large_menu("recipients", "Select\nRecipients", "Select Recipients", "mailings.recipients", recipients_items);
        f.large("editRecipients", "Edit\nRecipient List", "mailings.editRecipients");
    });
    widgets::group(f, "Write & Insert Fields", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("highlightFields", "Highlight\nMerge Fields", "mailings.highlightFields");
        f.large("addressBlock", "Address\nBlock", "mailings.addressBlock");
        f.large("greetingLine", "Greeting\nLine", "mailings.greetingLine");
        f.large("mergeField", "Insert Merge\nField", "mailings.insertField");
        f.stack([&] {
            f.small_menu("rules", "Rules", "", "mailings.rules", rules_items);
            f.small("matchFields", "Match Fields", "", "mailings.matchFields");
        });
    });
    widgets::group(f, "Preview Results", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("preview", "Preview\nResults", "mailings.preview");
        f.stack([&] {
            // The two record buttons share one row, which keeps the stack at three rows. They have
            // no labels, so their names are given in the argument after.
            f.row([&] {
                f.small("previous", std::nullopt, "Previous Record", "mailings.previous");
                f.small("next", std::nullopt, "Next Record", "mailings.next");
            });
            f.small("find", "Find Recipient", "", "mailings.findRecipient");
            f.small("checkErrors", "Check for Errors", "", "mailings.checkErrors");
        });
    });
    widgets::group(f, "Finish", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("finish", "Finish &\nMerge", "mailings.finish");
    });
}

}  // namespace quirewell::interface::ribbon::tabs
