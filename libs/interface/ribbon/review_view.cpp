// The Review, View, Developer, citation-manager and Outlining tabs.
#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs_internal.hpp"

namespace quirewell::interface::ribbon::tabs {

namespace {

using engine::Json;

// One icon button: tip is its only text, and id is the command it runs.
struct ContentControl {
    std::string_view icon, tip, id;
};
// The order is the order on screen, three to a row. The loops in developer read exactly nine
// entries, so a tenth would not be drawn, and removing one would make them read past the end.
constexpr ContentControl kContentControls[] = {
    {"ccRichText", "Rich Text Content Control", "developer.richText"},
    {"ccPlainText", "Plain Text Content Control", "developer.plainText"},
    {"ccPicture", "Picture Content Control", "developer.picture"},
    {"ccGallery", "Building Block Gallery Content Control", "developer.buildingBlock"},
    {"ccCheckBox", "Check Box Content Control", "developer.checkBox"},
    {"ccComboBox", "Combo Box Content Control", "developer.comboBox"},
    {"ccDropDown", "Drop-Down List Content Control", "developer.dropDown"},
    {"ccDate", "Date Picker Content Control", "developer.datePicker"},
    {"ccRepeat", "Repeating Section Content Control", "developer.repeatingSection"},
};

// The caret paragraph's outline level: 1 to 9, or 10 for body text.
int caret_outline_level(const ribbon::RibbonContext& ctx) {
    const engine::Session& s = ctx.session;
    const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    // A focus path that leads to no paragraph is treated as body text.
    if (!p) return 10;
    // The level is taken after resolving the paragraph's properties against the style sheet, so
    // one that comes from a style counts too. It is stored from 0: a stored 0 gives 1 and 8 gives
    // 9, while 9 or more, or no level, gives 10.
    const auto resolved = s.doc.styles.resolve_para_in(*p->props);
    if (resolved.outlineLevel && *resolved.outlineLevel < 9) return *resolved.outlineLevel + 1;
    return 10;
}

}  // namespace

// Most buttons only name a command; those that depend on state read it from the session while the
// tab is drawn.
void review(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    // This is a reference to the live view, unlike the copy taken in view(), so a command that
    // changes it while the tab is being drawn affects the groups drawn after it.
    const engine::session::ViewState& v = ctx.session.view;
    widgets::group(f, "Proofing", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("spelling", "Spelling &\nGrammar", "review.spelling");
        f.stack([&] {
            f.small("thesaurus", "Thesaurus", "", "review.thesaurus");
            f.small("zuvaCount", "Dore Count", "", "ui.dialog", Json{{"name", "zuvaCount"}});
        });
    });
    widgets::group(f, "Speech", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("readAloud", "Read\nAloud", "review.readAloud");
    });
    widgets::group(f, "Accessibility", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("accessibility", "Check\nAccessibility", "file.accessibility");
    });
    widgets::group(f, "Language", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("translate", "Translate", "review.translate");
        // No command name is given here, whereas Accept and Reject pass one as well as their menu.
        // The lambda sets the width first because it wraps language_menu, which the other menu
        // functions do for themselves.
        f.large_menu("language", "Language", "", "", [](ribbon::RibbonContext& c) {
            menus::min_width(200);
            language_menu(c);
        });
    });
    widgets::group(f, "Comments", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("newComment", "New\nComment", "review.newComment");
        f.stack([&] {
            f.small("deleteComment", "Delete", "Delete Comment", "review.deleteComment");
            f.small("prevComment", "Previous", "Previous Comment", "review.previousComment");
            f.small("nextComment", "Next", "Next Comment", "review.nextComment");
        });
        // The command is sent the opposite of the present state, so the same button shows and
        // hides the pane.
        f.large("showComments", "Show\nComments", "view.commentsPane", Json{{"value", !v.commentsPane}});
    });
    widgets::group(f, "Tracking", "review.trackingOptions", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // The state is shown by a check mark in the label itself. The command gets no value here,
        // so the button does not tell it which state is wanted.
        f.large("trackChanges", ctx.session.doc.settings.trackChanges ? "Track\nChanges \u2713" : "Track\nChanges",
                "review.trackChanges");
        f.stack([&] {
            // The button's text names the display in force, and markup_items offers the same two
            // choices.
            f.small_menu("markup", v.showMarkup ? "All Markup" : "No Markup", "Display for Review", "review.markup",
                         markup_items);
            f.small("reviewingPane", "Reviewing Pane", "", "review.changes");
        });
    });
    widgets::group(f, "Changes", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large_menu("accept", "Accept", "", "review.accept", accept_items);
        f.large_menu("reject", "Reject", "", "review.reject", reject_items);
        f.stack([&] {
            f.small("prevChange", "Previous", "Previous Change", "review.previousChange");
            f.small("nextChange", "Next", "Next Change", "review.nextChange");
        });
    });
    widgets::group(f, "Compare", "",
                   [&](ribbon::Flow&, ribbon::RibbonContext&) { f.large("compare", "Compare", "review.compare"); });
    widgets::group(f, "Protect", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("blockAuthors", "Block\nAuthors", "review.blockAuthors");
        f.large("restrict", "Restrict\nEditing", "review.restrict");
    });
    widgets::group(f, "Ink", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // The empty arguments are spelled out only to reach the last parameter, which passes the
        // current state to the button.
        f.large("hideInk", "Hide\nInk", "review.hideInk", Json::object(), v.hideInk);
    });
}

// The view is copied here, so if a toggle's command changes the session's view halfway through,
// the remaining groups still draw the old state and the new one shows in the next frame.
void view(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    // The groups show the view as it was when the tab began drawing.
    const engine::session::ViewState v = ctx.session.view;
    // The callbacks capture the local variables by reference and ignore their own parameters, so
    // they must be called before this function returns and must not be stored for later.
    widgets::group(f, "Views", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("readMode", "Read\nMode", "view.readMode");
        f.large("printLayout", "Print\nLayout", "view.printLayout");
        f.large("webLayout", "Web\nLayout", "view.webLayout");
        f.stack([&] {
            f.small("outline", "Outline", "", "view.outline");
            f.small("draft", "Draft", "", "view.draft");
        });
    });
    widgets::group(f, "Immersive", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("focus", "Focus", "view.focus");
        f.large("immersive", "Immersive\nReader", "view.immersive");
    });
    widgets::group(f, "Page Movement", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("vertical", "Vertical", "view.vertical");
        f.large("sideToSide", "Side\nto Side", "view.sideToSide");
    });
    widgets::group(f, "Show", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        // Runs the command only when check returns a value, and sends that new value instead of
        // asking for a flip. The command therefore states the wanted result even if the copied
        // view is out of date.
        auto toggle = [&](std::string_view label, bool value, std::string_view id) {
            if (auto now = f.check(label, value)) (void)ctx.run(id, Json{{"value", *now}});
        };
        f.stack([&] {
            toggle("Ruler", v.ruler, "view.ruler");
            toggle("Gridlines", v.gridlines, "view.gridlines");
            toggle("Navigation Pane", v.navPane, "view.navigationPane");
        });
        f.stack([&] { toggle("Hide White Space", v.hideWhiteSpace, "view.hideWhiteSpace"); });
    });
    widgets::group(f, "Zoom", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("zoom", "Zoom", "ui.dialog", Json{{"name", "zoom"}});
        f.large("zoom100", "100%", "view.zoom100");
        f.stack([&] {
            f.small("zoomIn", "Zoom In", "", "view.zoomIn");
            f.small("zoomOut", "Zoom Out", "", "view.zoomOut");
        });
        f.stack([&] {
            // One Page and Page Width compare the same string with different texts, so at most one
            // of them is shown as on. Multiple Pages has a flag of its own and can be on together
            // with either.
            f.small("onePage", "One Page", "", "view.onePage", Json::object(), v.fit == "onePage");
            f.small("multiplePages", "Multiple Pages", "", "view.multiplePages", Json::object(), v.multiPage);
            f.small("pageWidth", "Page Width", "", "view.pageWidth", Json::object(), v.fit == "pageWidth");
        });
    });
    widgets::group(f, "Dark Mode", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("darkMode", "Switch\nModes", "view.darkMode");
        // The menu sets the theme of the interface through ui.theme, while the button beside it
        // runs view.darkMode.
        f.large_menu("interfaceTheme", "Interface\nTheme", "Interface Theme", "", interface_theme_items);
    });
    widgets::group(f, "Window", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("newWindow", "New\nWindow", "view.newWindow");
        f.large("arrangeAll", "Arrange\nAll", "view.arrangeAll");
        f.large("split", "Split", "view.split");
        f.large("fullScreen", "Full\nScreen", "view.fullScreen", Json::object(), v.fullScreen);
    });
    widgets::group(f, "Macros", "",
                   [&](ribbon::Flow&, ribbon::RibbonContext&) { f.large("macros", "Macros", "tools.macros"); });
    widgets::group(f, "Templates", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("documentTemplate", "Templates", "tools.templates");
    });
}

void developer(Flow& f) {
    // The flag is read once, before the groups are drawn, so Design Mode shows the state from the
    // start of the frame.
    const bool design_mode = f.ctx.session.view.designMode;
    widgets::group(f, "Controls", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            for (int r = 0; r < 3; ++r)
                f.row([&] {
                    for (int c = 0; c < 3; ++c) {
                        // The table is read row by row: row 1, column 2 gives index 5, the combo
                        // box.
                        const ContentControl& cc = kContentControls[r * 3 + c];
                        // With std::nullopt in place of a label, the tip is the only text that
                        // names the control.
                        f.small(cc.icon, std::nullopt, cc.tip, cc.id);
                    }
                });
        });
        f.stack([&] {
            f.small("designMode", "Design Mode", "", "developer.designMode", Json::object(), design_mode);
            f.small("properties", "Properties", "", "developer.properties");
        });
    });
}

// The tab reads no state, so its buttons look the same whatever the document holds. Their commands
// share the ui.zotero prefix except for Move Past Citation, which is a caret command.
void zotero(Flow& f) {
    widgets::group(f, "Citations", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("citation", "Add/Edit\nCitation", "ui.zotero.addEditCitation");
        f.large("addNote", "Add\nNote", "ui.zotero.addNote");
        f.large("pastCitation", "Move Past\nCitation", "caret.pastCitation");
    });
    widgets::group(f, "Bibliography", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("bibliography", "Add/Edit\nBibliography", "ui.zotero.addEditBibliography");
    });
    widgets::group(f, "Document", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("update", "Refresh", "ui.zotero.refresh");
        f.large("docPrefs", "Document\nPreferences", "ui.zotero.setDocPrefs");
        f.large("unlinkCitations", "Unlink\nCitations", "ui.zotero.removeCodes");
    });
}

// The outline state and the caret's level are read once, before any button is drawn. A command run
// from the first row therefore does not change what the second and third rows show until the next
// frame.
void outlining(Flow& f) {
    ribbon::RibbonContext& ctx = f.ctx;
    const engine::cmd::outline::OutlineState o = ctx.session.view.outline;
    const int level = caret_outline_level(ctx);
    widgets::group(f, "Outline Tools", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.stack([&] {
            f.row(
                [&] {
                    f.small("outlineTop", std::nullopt, "Promote to Heading 1", "outline.promoteToHeading1");
                    f.small("outlinePromote", std::nullopt, "Promote", "outline.promote");
                    std::vector<std::string> levels;
                    // Ten labels, where position i holds level i + 1 and the last is Body Text.
                    // They come from the same function as the combo's current text, so that text
                    // matches one of the entries.
                    for (int i = 1; i <= 10; ++i) levels.push_back(ribbon::outlining::level_label(i));
                    // The combo returns the chosen text, not its position, so the loop below looks
                    // the text up again. Position 2 sends level 3, and position 9 sends "body"
                    // instead of a number. The lookup needs the translated labels to differ, as
                    // the first match wins.
                    if (auto picked = f.combo("outlineLevel", 100, ribbon::outlining::level_label(level), levels,
                                              nullptr, false, "Outline Level"))
                        for (std::size_t i = 0; i < levels.size(); ++i)
                            if (levels[i] == *picked) {
                                (void)ctx.run("outline.level", i == 9 ? Json{{"level", "body"}}
                                                                      : Json{{"level", static_cast<int>(i) + 1}});
                                break;
                            }
                    f.small("outlineDemote", std::nullopt, "Demote", "outline.demote");
                    f.small("outlineBody", std::nullopt, "Demote to Body Text", "outline.demoteToBody");
                },
                3);
            // The second row decides how much of the outline is shown; the first row changes the
            // level of the text itself.
            f.row(
                [&] {
                    f.small("outlineUp", std::nullopt, "Move Up", "outline.moveUp");
                    f.small("outlineDown", std::nullopt, "Move Down", "outline.moveDown");
                    f.small("outlineExpand", std::nullopt, "Expand", "outline.expand");
                    f.small("outlineCollapse", std::nullopt, "Collapse", "outline.collapse");
                    f.gap(6);
                    f.label("Show Level");
                    // With All Levels at position 0, each later position equals its level:
                    // position 3 is Level 3. Both the current text and the command's argument
                    // below rely on this.
                    std::vector<std::string> shown{i18n::t("All Levels")};
                    for (int i = 1; i <= 9; ++i) shown.push_back(ribbon::outlining::level_label(i));
                    // The list has ten entries, so the test keeps the index inside it. A showLevel
                    // of 0 reads All Levels, 4 reads Level 4, and 10 or more leaves the box blank.
                    const std::string current = o.showLevel < 10 ? shown[o.showLevel] : std::string();
                    // As with the level combo, the chosen text is turned back into its position;
                    // position 0 is sent as "all" and the others as their number.
                    if (auto picked = f.combo("outlineShowLevel", 90, current, shown, nullptr, false, "Show Level"))
                        for (std::size_t i = 0; i < shown.size(); ++i)
                            if (shown[i] == *picked) {
                                (void)ctx.run("outline.showLevel",
                                              i == 0 ? Json{{"level", "all"}} : Json{{"level", static_cast<int>(i)}});
                                break;
                            }
                },
                3);
            f.row([&] {
                // The session stores the opposite of what the box says, so the flag is negated for
                // display. The value sent is not negated, because the command is phrased like the
                // box: ticking it sends true.
                if (auto now = f.check("Show Text Formatting", !o.hideFormatting))
                    (void)ctx.run("outline.showFormatting", Json{{"value", *now}});
                // Here the flag and the box mean the same, so nothing is negated.
                if (auto now = f.check("Show First Line Only", o.firstLineOnly))
                    (void)ctx.run("outline.firstLineOnly", Json{{"value", *now}});
            });
        });
    });
    widgets::group(f, "Close", "", [&](ribbon::Flow&, ribbon::RibbonContext&) {
        f.large("closeOutline", "Close Outline\nView", "outline.close");
    });
}

}  // namespace quirewell::interface::ribbon::tabs

namespace quirewell::interface::ribbon::outlining {

// The number is put in after translation, so one catalogue text serves all nine levels: 3 gives
// "Level 3" in English. Anything above 9 gives Body Text, which is how the 10 from
// caret_outline_level is shown.
std::string level_label(int level) {
    if (level <= 9) return i18n::fmt(i18n::t("Level {n}"), {{"n", std::to_string(level % 10)}});
    return i18n::t("Body Text");
}

}  // namespace quirewell::interface::ribbon::outlining
