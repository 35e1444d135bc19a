// What the interface hands to the accessibility outlet frame by frame: nothing at all while no
// assistive technology listens, a tree rebuilt only when its inputs change, an emptied cache in
// a frame without the canvas, and the widget kit's controls noted by their toolkit ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/canvas/mini_toolbar_internal.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/status_bar.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/page_setup.hpp"
#include "interface/dialogs/refs_caption.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/panes/panes.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/galleries_internal.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/widgets/combo.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/font_boxes.hpp"
#include "interface/widgets/widgets.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface {
namespace {

struct FakeOutlet final : a11y::Outlet {
    bool on = false;
    std::vector<std::shared_ptr<const a11y::Snapshot>> got;
    bool listening() const override { return on; }
    void publish(std::shared_ptr<const a11y::Snapshot> s) override { got.push_back(std::move(s)); }
};

struct Fixture {
    ToolkitContext toolkit;
    std::unique_ptr<ZuvaApp> app;
    std::shared_ptr<FakeOutlet> outlet = std::make_shared<FakeOutlet>();
    std::vector<ScreenRect> rects;

    // With `reader`, a screen reader listens from the start: the kit notes from the next frame.
    explicit Fixture(bool reader = false) {
        app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(doc::Document::from_text("Hello\nworld")),
                                        Services{}, nullptr);
        engine::Services services;
        services.layout = engine::page_layout_service();
        app->session->set_services(std::move(services));
        app->a11y = std::make_shared<a11y::State>();
        app->a11y->outlet = outlet;
        rects = {ScreenRect{0, 0, 816, 1056}};
        if (reader) {
            outlet->on = true;
            frame(false);
        }
    }
    // One frame: the canvas exposes (or not), a button is noted, the frame ends.
    void frame(bool canvas, ScreenRect visible = {0, 0, 800, 600}) {
        if (canvas) a11y::expose(*app, 5, app->session->layout(), rects, 1, visible);
        a11y::note(9, a11y::Role::button, "Bold", ScreenRect{1, 2, 22, 22}, true, true);
        a11y::end_frame(*app);
    }
};

// What one control noted in this frame should be: its name, role and state, the text it shows,
// its children (as indices into the noted controls) and whether it has a rectangle.
struct Noted {
    const char* name;
    a11y::Role role;
    bool checked = false, selected = false, disabled = false, editable = false;
    std::optional<std::string> value = std::nullopt;
    std::vector<std::size_t> children = {};
    bool placed = true;
};

// Checks the controls noted in this frame, in drawing order, against `wants`.
void expect_noted(std::span<const Noted> wants) {
    const auto noted = a11y::noted();
    ASSERT_EQ(noted.size(), wants.size());
    for (std::size_t i = 0; i < noted.size(); ++i) {
        const a11y::Node& n = noted[i].second;
        const Noted& w = wants[i];
        EXPECT_EQ(n.label, w.name) << i;
        EXPECT_EQ(a11y::role_name(n.role), a11y::role_name(w.role)) << w.name;
        EXPECT_EQ(n.checked, w.checked) << w.name;
        EXPECT_EQ(n.selected, w.selected) << w.name;
        EXPECT_EQ(n.disabled, w.disabled) << w.name;
        EXPECT_EQ(n.editable, w.editable) << w.name;
        EXPECT_EQ(n.value, w.value) << w.name;
        std::vector<a11y::NodeId> children;
        for (const std::size_t c : w.children) children.push_back(noted[c].first);
        EXPECT_EQ(n.children, children) << w.name;
        if (w.placed) {
            EXPECT_TRUE(n.bounds && n.bounds->x1 > n.bounds->x0 && n.bounds->y1 > n.bounds->y0) << w.name;
        }
    }
}

TEST(AccessibilityFrames, NothingIsBuiltOrNotedWhileNoReaderListens) {
    Fixture f;
    for (int i = 0; i < 3; ++i) f.frame(true);
    EXPECT_TRUE(f.outlet->got.empty());
    EXPECT_FALSE(f.app->canvas.a11y.key);
    EXPECT_TRUE(f.app->canvas.a11y.tree.nodes.empty());
    EXPECT_FALSE(a11y::noting());
    EXPECT_TRUE(a11y::noted().empty());
}

TEST(AccessibilityFrames, TheTreeIsRebuiltOnlyWhenItsInputsChange) {
    Fixture f;
    f.outlet->on = true;
    f.frame(true);  // the reader came: the tree is built; controls are noted from the next frame
    ASSERT_EQ(f.outlet->got.size(), 1u);
    const auto& first = *f.outlet->got[0];
    EXPECT_EQ(first.document, std::optional<a11y::NodeId>(5));
    EXPECT_EQ(first.title, f.app->title_stem());
    EXPECT_EQ(first.tree.roots.size(), 2u);
    EXPECT_TRUE(first.widgets.empty());
    EXPECT_TRUE(a11y::noting());

    f.frame(true);  // the button now
    ASSERT_EQ(f.outlet->got.size(), 2u);
    ASSERT_EQ(f.outlet->got[1]->widgets.size(), 1u);
    EXPECT_EQ(f.outlet->got[1]->widgets[0].first, 9u);
    EXPECT_EQ(f.outlet->got[1]->widgets[0].second.label, "Bold");
    EXPECT_TRUE(f.outlet->got[1]->widgets[0].second.checked);
    const a11y::Key* key = &*f.app->canvas.a11y.key;

    f.frame(true);  // nothing changed: nothing published, the same key kept
    EXPECT_EQ(f.outlet->got.size(), 2u);
    EXPECT_EQ(&*f.app->canvas.a11y.key, key);

    f.rects[0].y = -0.5f;  // a scroll
    f.frame(true);
    ASSERT_EQ(f.outlet->got.size(), 3u);
    EXPECT_EQ(f.app->canvas.a11y.key->page_rects[0].y, -0.5f);

    ASSERT_TRUE(f.app->run("document.setText", engine::Json{{"text", "Changed"}}));  // a new layout
    f.frame(true);
    ASSERT_EQ(f.outlet->got.size(), 4u);
    EXPECT_EQ(f.outlet->got[3]->tree.roots.size(), 1u);

    f.frame(false);  // the canvas is not shown: the cache is emptied and the document goes
    ASSERT_EQ(f.outlet->got.size(), 5u);
    EXPECT_FALSE(f.app->canvas.a11y.key);
    EXPECT_FALSE(f.outlet->got[4]->document);
    EXPECT_TRUE(f.outlet->got[4]->tree.nodes.empty());

    f.outlet->on = false;  // the reader left
    f.frame(true);
    EXPECT_EQ(f.outlet->got.size(), 5u);
    EXPECT_FALSE(a11y::noting());
}

// A frame in which a reader listens: groups gather the controls noted inside them, nested and in
// drawing order, and the kit's dialog buttons and combo boxes note themselves.
TEST(AccessibilityFrames, GroupsHoldTheControlsNotedInsideThem) {
    Fixture f(true);
    ASSERT_TRUE(a11y::noting());
    frame_with(false, [&] {
        ImGui::Begin("probe");
        a11y::begin_group(100, a11y::Control{a11y::Role::dialog, "Font", ScreenRect{10, 10, 300, 200}});
        a11y::begin_group(0, a11y::Control{a11y::Role::page_tab_list, "", ScreenRect{}});  // no id: adds nothing
        (void)dialogs::plain_button("Cancel##font");
        a11y::end_group();
        ImGui::BeginDisabled();
        (void)widgets::primary_button("OK");
        ImGui::EndDisabled();
        a11y::begin_group(200, a11y::Control{a11y::Role::page_tab_list, "", ScreenRect{0, 0, 50, 20}});
        a11y::note(201, a11y::Control{a11y::Role::page_tab, "Home", ScreenRect{0, 0, 25, 20}, true, false, true});
        a11y::note(202, a11y::Control{a11y::Role::page_tab, "Insert", ScreenRect{25, 0, 25, 20}});
        a11y::end_group();
        // A second note of the dialog keeps the children it gathered.
        a11y::note(100, a11y::Control{a11y::Role::dialog, "Font", ScreenRect{10, 10, 320, 200}});
        a11y::end_group();
        a11y::label_next("Font");  // the box is called by the label drawn before it
        (void)widgets::combo_impl("font", "Calibri", 150, {"Arial", "Calibri"}, nullptr, true);
        ImGui::End();
    });
    std::vector<std::pair<a11y::NodeId, a11y::Node>> nodes(a11y::noted().begin(), a11y::noted().end());
    auto find = [&](std::string_view label) -> const std::pair<a11y::NodeId, a11y::Node>* {
        for (const auto& n : nodes)
            if (n.second.label == label) return &n;
        return nullptr;
    };
    const auto *dialog = find("Font"), *cancel = find("Cancel"), *ok = find("OK"), *home = find("Home"),
               *insert = find("Insert");
    ASSERT_TRUE(dialog && cancel && ok && home && insert);
    const a11y::NodeId strip = 200;
    EXPECT_EQ(dialog->second.role, a11y::Role::dialog);
    EXPECT_EQ(dialog->second.bounds->x1, 330);
    EXPECT_EQ(dialog->second.children, (std::vector<a11y::NodeId>{cancel->first, ok->first, strip}));
    EXPECT_EQ(cancel->second.role, a11y::Role::button);
    EXPECT_FALSE(cancel->second.disabled);
    EXPECT_TRUE(ok->second.disabled);
    EXPECT_TRUE(home->second.selected);
    EXPECT_FALSE(insert->second.selected);
    const auto strip_node = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == strip; });
    ASSERT_NE(strip_node, nodes.end());
    EXPECT_EQ(strip_node->second.children, (std::vector<a11y::NodeId>{201, 202}));
    // The font-name box outside every group: its name and the text it shows.
    const auto combo =
        std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.second.role == a11y::Role::combo_box; });
    ASSERT_NE(combo, nodes.end());
    EXPECT_EQ(combo->second.label, "Font");
    EXPECT_EQ(combo->second.value, "Calibri");
    EXPECT_TRUE(combo->second.editable) << "a font name is typed into the box";
    // Its text field is the box's one child.
    ASSERT_EQ(combo->second.children.size(), 1u);
    const auto field =
        std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == combo->second.children[0]; });
    ASSERT_NE(field, nodes.end());
    EXPECT_EQ(field->second.role, a11y::Role::entry);
    EXPECT_EQ(field->second.value, "Calibri");
    EXPECT_EQ(field->second.label.value_or(""), "") << "the label names the box, not its field";
    EXPECT_EQ(std::count(dialog->second.children.begin(), dialog->second.children.end(), combo->first), 0);
    a11y::end_frame(*f.app);
    ASSERT_FALSE(f.outlet->got.empty());
    EXPECT_EQ(f.outlet->got.back()->widgets.size(), nodes.size());
}

// A font box's open list hangs beneath it: its text field, its rows (the current font selected)
// and the button that adds a font.
TEST(AccessibilityFrames, AFontBoxsOpenListHangsBeneathIt) {
    Fixture f(true);
    auto draw = [](bool open) {
        ImGui::Begin("probe");
        if (open) {
            ImGui::PushID("font");
            ImGui::OpenPopup("##drop_list");
            ImGui::PopID();
        }
        (void)widgets::combo_impl("font", "Calibri", 150, {"Arial", "Calibri"}, nullptr, true);
        ImGui::End();
    };
    frame_with(false, [&] { draw(true); });
    a11y::end_frame(*f.app);
    frame_with(false, [&] { draw(false); });
    const auto noted = a11y::noted();
    ASSERT_FALSE(noted.empty());
    const a11y::Node& box = noted[0].second;
    EXPECT_EQ(box.role, a11y::Role::combo_box);
    std::vector<std::tuple<std::string, std::string_view, bool>> below;
    for (const a11y::NodeId c : box.children)
        for (const auto& [id, n] : noted)
            if (id == c) below.emplace_back(n.label.value_or(""), a11y::role_name(n.role), n.selected);
    using Row = std::tuple<std::string, std::string_view, bool>;
    EXPECT_EQ(below, (std::vector<Row>{Row{"", "entry", false}, Row{"Arial", "list item", false},
                                       Row{"Calibri", "list item", true}, Row{"Add Font\u2026", "button", false}}));
    a11y::end_frame(*f.app);
}

// The toolkit's plain controls drawn through the kit note themselves: buttons, check boxes and
// radio buttons with their state, text fields with their text (a password field without it),
// editable unless read-only, a slider with its value and ends, named by their labels; a field
// that names nothing takes the label drawn before it.
TEST(AccessibilityFrames, TheKitsPlainControlsNoteThemselvesWithTheirState) {
    Fixture f(true);
    ASSERT_TRUE(a11y::noting());
    std::string size = "12";
    char find[32] = "needle";
    char secret[32] = "hunter2";
    bool bold = true, italic = false;
    float speed = 1.25f;
    frame_with(false, [&] {
        ImGui::Begin("probe");
        (void)widgets::button("Insert##table");
        (void)widgets::check("Bold", &bold);
        ImGui::BeginDisabled();
        (void)widgets::check("Italic##font", &italic);
        ImGui::EndDisabled();
        (void)widgets::radio("Left-to-right", true);
        (void)widgets::radio("Right-to-left", false);
        {
            dialogs::FieldGrid grid("##probe_grid", 2);
            grid.label("Size:");
            grid.cell();
            (void)widgets::line_field("##size", size);
        }
        (void)widgets::text_field_hint("##find", "Find what", find, sizeof find);
        (void)widgets::text_field("Password##pw", secret, sizeof secret, ImGuiInputTextFlags_Password);
        (void)widgets::line_field("##unnamed", size);
        (void)dialogs::check("Small caps", italic);
        (void)widgets::text_field_hint("##shown", "Preview", find, sizeof find, ImGuiInputTextFlags_ReadOnly);
        (void)widgets::slider("##speed", &speed, 0.5f, 3.0f, "%.2f\u00D7", 0, "Speed");
        ImGui::End();
    });
    // A password field shows no text; a read-only field takes none.
    const Noted wants[] = {
        {.name = "Insert", .role = a11y::Role::button},
        {.name = "Bold", .role = a11y::Role::check_box, .checked = true},
        {.name = "Italic", .role = a11y::Role::check_box, .disabled = true},
        {.name = "Left-to-right", .role = a11y::Role::radio_button, .checked = true},
        {.name = "Right-to-left", .role = a11y::Role::radio_button},
        {.name = "Size:", .role = a11y::Role::entry, .editable = true, .value = "12"},
        {.name = "Find what", .role = a11y::Role::entry, .editable = true, .value = "needle"},
        {.name = "Password", .role = a11y::Role::password_text, .editable = true},
        {.name = "", .role = a11y::Role::entry, .editable = true, .value = "12"},
        {.name = "Small caps", .role = a11y::Role::check_box},
        {.name = "Preview", .role = a11y::Role::entry, .value = "needle"},
        {.name = "Speed", .role = a11y::Role::slider, .value = "1.25\u00D7"},
    };
    expect_noted(wants);
    for (const auto& [id, n] : a11y::noted())
        EXPECT_EQ(n.range,
                  n.role == a11y::Role::slider ? std::optional<a11y::Range>(a11y::Range{1.25, 0.5, 3}) : std::nullopt)
            << *n.label << ": only a slider has a range";
    a11y::end_frame(*f.app);
}

// A small command button is a button named by its name; a large one reports nothing of its own.
TEST(AccessibilityFrames, ASmallCommandButtonIsNotedAndALargeOneIsNot) {
    Fixture f(true);
    frame_with(false, [&] {
        ImGui::Begin("probe");
        (void)widgets::small(*f.app, "bold", std::nullopt, "Bold", "format.bold", engine::Json::object(), true);
        (void)widgets::big_button(*f.app, "paste", "Paste", "edit.paste", engine::Json::object(), false, false);
        ImGui::End();
    });
    std::vector<std::string> names;
    for (const auto& [id, n] : a11y::noted()) names.push_back(n.label.value_or(""));
    a11y::end_frame(*f.app);
    EXPECT_EQ(names, (std::vector<std::string>{"Bold"}));
}

// A button of an icon and a text is named by its text and enabled as the layout it is drawn in.
TEST(AccessibilityFrames, AnIconAndTextButtonIsEnabledAsItsLayoutIs) {
    Fixture f(true);
    frame_with(false, [&] {
        ImGui::Begin("probe");
        (void)widgets::icon_text_button_with("newComment", "New Comment", fonts::Family::proportional, 12.5f, false);
        ImGui::BeginDisabled();
        (void)widgets::icon_text_button_with("pencil", "Editing", fonts::Family::proportional, 12.0f, false);
        ImGui::EndDisabled();
        ImGui::End();
    });
    const Noted wants[] = {
        {.name = "New Comment", .role = a11y::Role::button},
        {.name = "Editing", .role = a11y::Role::button, .disabled = true},
    };
    expect_noted(wants);
    a11y::end_frame(*f.app);
}

// Drop-down lists and list rows drawn through the kit note themselves: a list as a combo box
// showing its text, named by the label drawn before it, its open rows as its children; a row as
// a list item with its selected state, belonging to the group it is drawn in.
TEST(AccessibilityFrames, TheKitsListsNoteTheirRowsAndWhatTheyShow) {
    Fixture f(true);
    ASSERT_TRUE(a11y::noting());
    // The list opens as if clicked in one frame and shows its rows from the next.
    auto draw = [](bool open) {
        ImGui::Begin("probe");
        a11y::begin_group(ImGui::GetID("probe dialog"), a11y::Control{a11y::Role::dialog, "Probe"});
        (void)widgets::combo_begin("Sort##probe_closed", "By name");
        if (open) {
            ImGui::PushID("##probe_align");
            ImGui::OpenPopup("##ComboPopup");
            ImGui::PopID();
        }
        a11y::label_next("Alignment:");
        const bool listed = widgets::combo_begin("##probe_align", "Centered");
        dialogs::mark_item("align.begun");  // the box, even with its list open
        if (listed) {
            (void)widgets::selectable("Left", false);
            (void)widgets::selectable("Centered##align", true);
            widgets::combo_end();
        }
        dialogs::mark_item("align.ended");
        (void)widgets::selectable("Recent file", false, ImGuiSelectableFlags_Disabled);
        a11y::end_group();
        ImGui::End();
    };
    frame_with(false, [&] { draw(true); });
    a11y::end_frame(*f.app);
    frame_with(false, [&] { draw(false); });
    // Plain drop-downs take no typed text: none is editable.
    const Noted wants[] = {
        {.name = "Probe", .role = a11y::Role::dialog, .children = {1, 2, 5}, .placed = false},
        {.name = "Sort", .role = a11y::Role::combo_box, .value = "By name"},
        {.name = "Alignment:", .role = a11y::Role::combo_box, .value = "Centered", .children = {3, 4}},
        {.name = "Left", .role = a11y::Role::list_item},
        {.name = "Centered", .role = a11y::Role::list_item, .selected = true},
        {.name = "Recent file", .role = a11y::Role::list_item, .disabled = true},
    };
    // What a script clicks is the box, whether marked before or after its open list's rows.
    const auto box = a11y::noted()[2].second.bounds;
    ASSERT_TRUE(box);
    for (const char* key : {"align.begun", "align.ended"}) {
        const auto rect = dialogs::drawn_items()[key]["rect"];
        ASSERT_TRUE(rect.is_array()) << key;
        EXPECT_EQ(rect[0].get<double>(), box->x0) << key;
        EXPECT_EQ(rect[1].get<double>(), box->y0) << key;
        EXPECT_EQ(rect[2].get<double>(), box->x1 - box->x0) << key;
        EXPECT_EQ(rect[3].get<double>(), box->y1 - box->y0) << key;
    }
    expect_noted(wants);
    a11y::end_frame(*f.app);
}

// The ribbon's body is a control of its own, beneath its groups: of no specific kind, without a
// name, over the body's whole width and height, enabled with a document open; the groups' controls
// follow it.
TEST(AccessibilityFrames, TheRibbonsBodyIsAnAreaBeneathItsGroups) {
    Fixture f(true);
    f.app->ui.tab = "Home";
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 200));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        (void)ribbon::show(*f.app, theme::Tokens::get(), 0, 800);
        ImGui::End();
    });
    const auto noted = a11y::noted();
    const auto body = std::find_if(noted.begin(), noted.end(), [](const auto& n) {
        return n.second.role == a11y::Role::unknown && n.second.label.value_or("").empty() && n.second.bounds &&
               n.second.bounds->y1 - n.second.bounds->y0 == ribbon::kBodyHeight;
    });
    ASSERT_NE(body, noted.end());
    const ImRect clip = ImGui::FindWindowByName("probe")->InnerClipRect;
    EXPECT_DOUBLE_EQ(body->second.bounds->x0, clip.Min.x) << "the whole width within the clip rectangle";
    EXPECT_DOUBLE_EQ(body->second.bounds->x1, clip.Max.x);
    EXPECT_FALSE(body->second.disabled);
    const auto bold = std::find_if(noted.begin(), noted.end(), [](const auto& n) { return n.second.label == "Bold"; });
    ASSERT_NE(bold, noted.end());
    EXPECT_LT(body - noted.begin(), bold - noted.begin()) << "noted before the groups' controls";
    EXPECT_GE(bold->second.bounds->y0, body->second.bounds->y0);
    EXPECT_LE(bold->second.bounds->y1, body->second.bounds->y1) << "the groups lie on it";
    a11y::end_frame(*f.app);
}

// An open ribbon menu is a menu named by its button holding what is drawn in it, in order: its
// command entries as menu items, its check entries as check menu items with their tick, an entry
// whose command cannot run disabled, the kit's menu entries alike, a sub-menu entry as a menu
// holding the sub-menu's entries.
// A control drawn after the popup is not in it.
TEST(AccessibilityFrames, AnOpenMenusEntriesAreItsItemsNamedByTheirLabels) {
    Fixture f(true);
    ASSERT_TRUE(a11y::noting());
    const engine::Json portrait{{"value", "portrait"}}, landscape{{"value", "landscape"}};
    auto draw = [&](bool open, ImVec2 mouse) {
        ImGui::GetIO().MousePos = mouse;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("probe");
            if (open) ImGui::OpenPopup("##probe_menu");
            if (ImGui::BeginPopup("##probe_menu")) {
                ZuvaApp& a = *f.app;
                ribbon::menus::opened(a, "Orientation", "layout.orientation");
                ribbon::mi_check(a, "Portrait", true, "layout.orientation", portrait);
                ribbon::mi_check(a, "Landscape", false, "layout.orientation", landscape);
                ribbon::mi_text(a, "Nowhere##probe", "probe.nowhere", engine::Json::object());
                // The kit's own menu entries, as the context menu and the dialogs draw them.
                (void)widgets::menu_item("Ruler", "Ctrl+R", true);
                (void)widgets::menu_item("Gridlines##probe", nullptr, std::nullopt, false);
                ribbon::menus::separator(a);
                ribbon::menus::submenu(a, "More Sides",
                                       [&] { ribbon::mi_text(a, "Inside", "layout.orientation", portrait); });
                ImGui::EndPopup();
            }
            (void)widgets::button("After");
            ImGui::End();
        });
    };
    const ImVec2 away(-100, -100);
    draw(true, away);
    a11y::end_frame(*f.app);
    draw(false, away);  // a popup takes its place in its second frame
    a11y::end_frame(*f.app);
    // Hovering the sub-menu's entry opens it.
    ImVec2 entry = away;
    for (const auto& item : f.app->menu_seen["items"])
        if (item["kind"] == "submenu")
            entry = ImVec2(item["rect"][0].get<float>() + 10, item["rect"][1].get<float>() + 4);
    ASSERT_GT(entry.x, 0);
    for (int i = 0; i < 3; ++i) {
        draw(false, entry);
        a11y::end_frame(*f.app);
    }
    draw(false, entry);
    const Noted wants[] = {
        {.name = "Orientation", .role = a11y::Role::menu, .children = {1, 2, 3, 4, 5, 6}},
        {.name = "Portrait", .role = a11y::Role::check_menu_item, .checked = true},
        {.name = "Landscape", .role = a11y::Role::check_menu_item},
        {.name = "Nowhere", .role = a11y::Role::menu_item, .disabled = true},
        {.name = "Ruler", .role = a11y::Role::check_menu_item, .checked = true},
        {.name = "Gridlines", .role = a11y::Role::menu_item, .disabled = true},
        {.name = "More Sides", .role = a11y::Role::menu, .children = {7}},
        {.name = "Inside", .role = a11y::Role::menu_item},
        {.name = "After", .role = a11y::Role::button},
    };
    expect_noted(wants);
    const auto noted = a11y::noted();
    // The entries lie inside their menu.
    const a11y::Bounds menu = *noted[0].second.bounds, portrait_at = *noted[1].second.bounds;
    EXPECT_TRUE(menu.x0 <= portrait_at.x0 && portrait_at.x1 <= menu.x1 && menu.y0 <= portrait_at.y0 &&
                portrait_at.y1 <= menu.y1);
    a11y::end_frame(*f.app);
}

// The style gallery's tiles are list items named by the style's shown name; the paragraph's
// own style is the selected one.
TEST(AccessibilityFrames, StyleGalleryTilesAreItemsNamedByTheirStylesWithTheCurrentOneSelected) {
    Fixture f(true);
    ASSERT_TRUE(a11y::noting());
    const auto state = f.app->session->run("format.state", engine::Json::object()).value();
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(900, 200));
        ImGui::Begin("probe");
        previews::style_gallery(*f.app, state);
        ImGui::End();
    });
    const auto items = previews::detail::quick_styles(f.app->session->doc.styles);
    const auto noted = a11y::noted();
    ASSERT_EQ(noted.size(), 6u) << "the strip's six tiles";
    for (std::size_t i = 0; i < noted.size(); ++i) {
        const a11y::Node& n = noted[i].second;
        EXPECT_EQ(n.role, a11y::Role::list_item);
        EXPECT_EQ(n.label, std::optional<std::string>(items[i].name));
        EXPECT_EQ(n.selected, items[i].id == "Normal") << items[i].name;
    }
    a11y::end_frame(*f.app);
}

// The status bar and the File view name what they draw: the status bar holds its items, named by
// the text they show, its view choices as items of which the current one is selected, and the
// status message as a label; the File view's entries
// by their translated labels, disabled while they cannot be used; the Options pages as items, the
// open one selected.
TEST(AccessibilityFrames, TheStatusBarAndTheFileViewNameTheirControls) {
    Fixture f(true);
    f.app->ui.backstage = true;
    f.app->ui.backstagePage = "options";
    f.app->ui.optionsPane = "display";
    f.app->status("Nothing to undo");
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        chrome::status_bar(*f.app, theme::Tokens::get(), 800, 600);
        backstage::show(*f.app);
        ImGui::End();
    });
    struct Want {
        const char* name;
        a11y::Role role;
        bool selected = false, disabled = false;
    };
    const Want wants[] = {
        {"Page 1 of 1", a11y::Role::button},   {"100%", a11y::Role::button},
        {"Zoom In", a11y::Role::button},       {"Zoom Out", a11y::Role::button},
        {"Web Layout", a11y::Role::list_item}, {"Print Layout", a11y::Role::list_item, true},
        {"Read Mode", a11y::Role::list_item},  {"Focus", a11y::Role::button},
        {"Back", a11y::Role::button},          {"Info", a11y::Role::button},
        {"Options", a11y::Role::button},       {"About", a11y::Role::button},
        {"General", a11y::Role::list_item},    {"Display", a11y::Role::list_item, true},
        {"Proofing", a11y::Role::list_item},
    };
    const auto noted = a11y::noted();
    for (const Want& w : wants) {
        const auto it =
            std::find_if(noted.begin(), noted.end(), [&](const auto& n) { return n.second.label == w.name; });
        ASSERT_NE(it, noted.end()) << w.name;
        EXPECT_EQ(a11y::role_name(it->second.role), a11y::role_name(w.role)) << w.name;
        EXPECT_EQ(it->second.selected, w.selected) << w.name;
        EXPECT_EQ(it->second.disabled, w.disabled) << w.name;
        EXPECT_TRUE(it->second.bounds && it->second.bounds->x1 > it->second.bounds->x0) << w.name;
    }
    // At the foot of the navigation column: Support, and right under it, lowest, About, each 200 by 32.
    auto bounds_of = [&](const char* name) {
        const auto it = std::find_if(noted.begin(), noted.end(), [&](const auto& n) { return n.second.label == name; });
        EXPECT_NE(it, noted.end()) << name;
        return it == noted.end() ? decltype(it->second.bounds){} : it->second.bounds;
    };
    const auto about = bounds_of("About"), support = bounds_of("Support");
    ASSERT_TRUE(about && support);
    EXPECT_EQ(support->y1, about->y0);
    for (const auto& b : {about, support}) {
        EXPECT_EQ(b->x1 - b->x0, 200);
        EXPECT_EQ(b->y1 - b->y0, 32);
    }
    // The status bar holds its items and the message it shows, the File view's entries are not in it.
    const auto bar =
        std::find_if(noted.begin(), noted.end(), [](const auto& n) { return n.second.role == a11y::Role::status_bar; });
    ASSERT_NE(bar, noted.end());
    std::vector<std::string> in_bar;
    for (const a11y::NodeId c : bar->second.children)
        for (const auto& [id, n] : noted)
            if (id == c) in_bar.push_back(n.label.value_or(""));
    EXPECT_EQ(in_bar, (std::vector<std::string>{"Page 1 of 1", "2 words", "English (United States)", "100%", "Zoom In",
                                                "Zoom", "Zoom Out", "Web Layout", "Print Layout", "Read Mode", "Focus",
                                                "Nothing to undo"}));
    const auto slider =
        std::find_if(noted.begin(), noted.end(), [](const auto& n) { return n.second.role == a11y::Role::slider; });
    ASSERT_NE(slider, noted.end());
    EXPECT_EQ(slider->second.range, (a11y::Range{100, 10, 500})) << "the zoom in percent between its ends";
    EXPECT_EQ(
        std::find_if(noted.begin(), noted.end(), [](const auto& n) { return n.second.label == "Nothing to undo"; })
            ->second.role,
        a11y::Role::label);
    a11y::end_frame(*f.app);
    // Without a document the entries that need one are drawn, and noted, disabled.
    ASSERT_TRUE(f.app->run("file.close", engine::Json::object()));
    frame_with(false, [&] {
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        backstage::show(*f.app);
        ImGui::End();
    });
    const auto closed = a11y::noted();
    for (const auto& [name, disabled] : {std::pair{"Info", true}, std::pair{"Print", true}, std::pair{"Open", false}}) {
        const auto it =
            std::find_if(closed.begin(), closed.end(), [&](const auto& n) { return n.second.label == name; });
        ASSERT_NE(it, closed.end()) << name;
        EXPECT_EQ(it->second.disabled, disabled) << name;
    }
    a11y::end_frame(*f.app);
}

// The File view's information page names each property field by its row's label, in the
// interface's language, and names its password button.
TEST(AccessibilityFrames, TheInformationPageNamesItsPropertyFieldsByTheirLabels) {
    Fixture f(true);
    f.app->ui.backstage = true;
    f.app->ui.backstagePage = "info";
    for (const char* language : {"en", "de"}) {
        ASSERT_TRUE(f.app->run("ui.language", engine::Json{{"value", language}})) << language;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1200, 800));
            ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
            backstage::show(*f.app);
            ImGui::End();
        });
        std::vector<std::string> fields;
        for (const auto& [id, n] : a11y::noted())
            if (n.role == a11y::Role::entry) fields.push_back(n.label.value_or(""));
        const std::vector<std::string> want = {"Title", "Subject", "Author", "Keywords", "Category"};
        std::vector<std::string> shown;
        for (const std::string& label : want) shown.push_back(i18n::t(label));
        EXPECT_EQ(fields, shown) << language;
        a11y::end_frame(*f.app);
    }
    ASSERT_TRUE(f.app->run("ui.language", engine::Json{{"value", "en"}}));
}

// Page Setup's drop-down lists are called by the labels drawn before them.
TEST(AccessibilityFrames, PageSetupsListsAreNamedByTheirLabels) {
    Fixture f(true);
    auto opened = dialogs::Dialog::open("pageSetup", *f.app);
    ASSERT_TRUE(opened);
    dialogs::PageSetupForm form = *opened->get<dialogs::PageSetupForm>();
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1200, 900));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        (void)dialogs::draw(*f.app, form);
        ImGui::End();
    });
    std::vector<std::string> boxes;
    for (const auto& [id, n] : a11y::noted())
        if (n.role == a11y::Role::combo_box) boxes.push_back(n.label.value_or(""));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Paper size:", "Vertical alignment:"}));
    a11y::end_frame(*f.app);
}

// Each open side pane is a panel named by its title, holding the controls drawn in it.
TEST(AccessibilityFrames, EachSidePaneIsAPanelHoldingItsControls) {
    Fixture f(true);
    f.app->session->view.navPane = true;
    f.app->session->view.stylesPane = true;
    frame_with(false, [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
        (void)panes::show(*f.app, theme::Tokens::get(), ScreenRect{0, 0, 800, 600});
        ImGui::End();
    });
    const auto noted = a11y::noted();
    auto node = [&](a11y::NodeId id) -> const a11y::Node* {
        for (const auto& [k, n] : noted)
            if (k == id) return &n;
        return nullptr;
    };
    std::vector<std::string> panels;
    std::size_t held = 0;
    for (const auto& [id, n] : noted) {
        if (n.role != a11y::Role::panel) continue;
        panels.push_back(n.label.value_or(""));
        EXPECT_TRUE(n.bounds && n.bounds->x1 - n.bounds->x0 >= panes::kMinWidth) << *n.label;
        std::vector<std::string> names;
        for (const a11y::NodeId c : n.children)
            if (const a11y::Node* child = node(c)) names.push_back(child->label.value_or(""));
        EXPECT_NE(std::find(names.begin(), names.end(), "Close"), names.end()) << *n.label;
        held += n.children.size();
    }
    EXPECT_EQ(panels, (std::vector<std::string>{"Navigation", "Styles"}));
    EXPECT_GT(held, 4u) << "the panes' own controls are their children";
    a11y::end_frame(*f.app);
}

// A reference dialog's choice box shows the label of the option its value names, and an empty
// caption for a value no option has (the value itself stays until a pick).
TEST(AccessibilityFrames, AChoiceBoxShowsNothingForAValueNoOptionHas) {
    Fixture f(true);
    static constexpr std::pair<const char*, const char*> kOptions[] = {{"below", "Below the item"},
                                                                       {"above", "Above the item"}};
    for (const auto& [value, shown] : {std::pair{"above", "Above the item"}, std::pair{"sideways", ""}}) {
        std::string bound = value;
        frame_with(false, [&] {
            ImGui::Begin("probe");
            a11y::label_next("Position:");
            dialogs_refs::choice("##probe_choice", bound, kOptions);
            ImGui::End();
        });
        const auto noted = a11y::noted();
        ASSERT_EQ(noted.size(), 1u) << value;
        EXPECT_EQ(noted[0].second.value, std::optional<std::string>(shown)) << value;
        EXPECT_EQ(bound, value) << "drawing changes nothing";
        a11y::end_frame(*f.app);
    }
}

// While a choice box is open, each of its options is named among the dialog's controls by the
// box's id and the option's value, for scripts to click.
TEST(AccessibilityFrames, AnOpenChoiceBoxNamesItsOptionsByItsId) {
    Fixture f(true);
    static constexpr std::pair<const char*, const char*> kOptions[] = {{"below", "Below the item"},
                                                                       {"above", "Above the item"}};
    std::string bound = "above";
    ImVec2 box;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("probe");
        dialogs_refs::choice("##probe.pos", bound, kOptions);
        box = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                     (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
    };
    ImGuiIO& io = ImGui::GetIO();
    frame_with(false, draw);
    io.MousePos = box;
    frame_with(false, draw);
    io.MouseDown[0] = true;
    frame_with(false, draw);
    io.MouseDown[0] = false;
    frame_with(false, draw);
    frame_with(false, draw);
    const nlohmann::json items = dialogs::drawn_items();
    EXPECT_TRUE(items.contains("probe.pos.below")) << items.dump();
    EXPECT_TRUE(items.contains("probe.pos.above")) << items.dump();
    a11y::end_frame(*f.app);
}

// The mini toolbar's colour menus show "No Color" and "Automatic" as they are written, in every
// interface language; the swatches keep their English names.
TEST(AccessibilityFrames, TheBarsColourMenusKeepTheirWrittenLabels) {
    Fixture f(true);
    i18n::CURRENT = *i18n::Lang::from_code("de");
    auto labels = [&] {
        frame_with(false, [&] {
            ImGui::Begin("menu");
            mini_toolbar::highlight_menu(*f.app);
            mini_toolbar::font_color_menu(*f.app);
            ImGui::End();
        });
        std::vector<std::string> out;
        for (const auto& [id, n] : a11y::noted())
            if (n.role == a11y::Role::button) out.push_back(n.label.value_or(""));
        a11y::end_frame(*f.app);
        return out;
    };
    const auto bar = labels();
    i18n::CURRENT = i18n::english();
    EXPECT_NE(std::find(bar.begin(), bar.end(), "No Color"), bar.end());
    EXPECT_NE(std::find(bar.begin(), bar.end(), "Automatic"), bar.end());
}

// The highlight swatches: each colour fills a square of 18 points in rows of 5, 5, 5 and 1, and
// nothing outlines them.
TEST(AccessibilityFrames, TheHighlightSwatchesAreFilledSquaresInRowsOfFive) {
    Fixture f(true);
    const std::vector<ImDrawVert> drawn = drawn_vertices([&](ImDrawList*) { mini_toolbar::highlight_menu(*f.app); });
    const auto rgb = [](ImU32 c) { return c & 0x00FFFFFFu; };
    std::vector<ImVec2> lo, hi;
    for (const auto& h : mini_toolbar::kHighlights) {
        const ImU32 want = rgb(IM_COL32(h.rgb >> 16, (h.rgb >> 8) & 0xFF, h.rgb & 0xFF, 255));
        ImVec2 a(FLT_MAX, FLT_MAX), b(-FLT_MAX, -FLT_MAX);
        for (const ImDrawVert& v : drawn)
            if (rgb(v.col) == want && (v.col >> IM_COL32_A_SHIFT) == 0xFF) {
                a = ImVec2(std::min(a.x, v.pos.x), std::min(a.y, v.pos.y));
                b = ImVec2(std::max(b.x, v.pos.x), std::max(b.y, v.pos.y));
            }
        ASSERT_LT(a.x, b.x) << h.label;
        if (h.rgb != 0x000000 && h.rgb != 0xFFFFFF) {  // black and white are text and frame colours too
            EXPECT_NEAR(b.x - a.x, 18, 1) << h.label;
            EXPECT_NEAR(b.y - a.y, 18, 1) << h.label;
        }
        lo.push_back(a);
        hi.push_back(b);
    }
    ASSERT_EQ(lo.size(), 16u);
    for (std::size_t i = 1; i < 15; ++i) {
        if (i % 5 == 0)
            EXPECT_GT(lo[i].y, lo[i - 1].y + 18) << "a new row at " << i;
        else
            EXPECT_NEAR(lo[i].y, lo[i - 1].y, 0.5f) << i;
    }
    // Nothing in the border colour about the swatches.
    const ImU32 border = rgb(theme::Tokens::get().border.packed());
    const ImVec2 grid_lo = lo[0], grid_hi(hi[4].x, hi[14].y);
    for (const ImDrawVert& v : drawn)
        EXPECT_FALSE(rgb(v.col) == border && v.pos.x >= grid_lo.x - 1 && v.pos.x <= grid_hi.x + 1 &&
                     v.pos.y >= grid_lo.y - 1 && v.pos.y <= grid_hi.y + 1)
            << "an outline vertex at " << v.pos.x << ", " << v.pos.y;
    a11y::end_frame(*f.app);
}

// The Home tab's highlight swatches are buttons named by their colours; "No Color" is translated.
TEST(AccessibilityFrames, TheHomeHighlightSwatchesAreNamed) {
    Fixture f(true);
    i18n::CURRENT = *i18n::Lang::from_code("de");
    frame_with(false, [&] {
        ImGui::Begin("menu");
        ribbon::highlight_items(*f.app);
        ImGui::End();
    });
    std::vector<std::string> names;
    for (const auto& [id, n] : a11y::noted())
        if (n.role == a11y::Role::button) names.push_back(n.label.value_or(""));
    std::vector<std::string> labels;
    for (const auto& [id, n] : a11y::noted()) labels.push_back(n.label.value_or(""));
    a11y::end_frame(*f.app);
    i18n::CURRENT = i18n::english();
    EXPECT_NE(std::find(names.begin(), names.end(), "Yellow"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Teal"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "White"), names.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Keine Farbe"), labels.end());
}

// The highlight grid's swatches are squares filled with their colours, nothing drawn round
// them: no vertex of the grid takes the border or accent token.
TEST(AccessibilityFrames, TheHomeHighlightSwatchesAreFilledSquaresAlone) {
    Fixture f(true);
    const auto drawn = drawn_vertices([&](ImDrawList*) { ribbon::highlight_items(*f.app); });
    a11y::end_frame(*f.app);
    const theme::Tokens& t = theme::Tokens::get();
    std::size_t swatch = 0, outline = 0;
    for (const ImDrawVert& v : drawn) {
        swatch += v.col == IM_COL32(0xFF, 0xFF, 0x00, 255);  // yellow
        outline += v.col == t.border.packed() || v.col == t.accent.packed();
    }
    EXPECT_GT(swatch, 0u);
    EXPECT_EQ(outline, 0u);
}

// The Font dialog's font box lists what the ribbon's font box lists: Aptos and Aptos Display
// whether installed or not, no hidden families, sorted whatever the letter case; its open list's
// rows are noted as items named by the families.
TEST(AccessibilityFrames, TheFontDialogsFontListIsTheRibbonsList) {
    Fixture f(true);
    i18n::CURRENT = i18n::english();
    ImGui::GetIO().DisplaySize = ImVec2(1000, 900);
    ASSERT_TRUE(dialogs::open_named(*f.app, "font"));
    const auto frame = [&](ImVec2 mouse, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        dialogs::show(*f.app);
        ImGui::Render();
    };
    const ImVec2 away(-100, -100);
    for (int i = 0; i < 3; ++i) {
        frame(away, false);
        a11y::end_frame(*f.app);
    }
    const engine::Json arrow = dialogs::drawn_items().value("font", engine::Json())["rect"];
    ASSERT_TRUE(arrow.is_array()) << dialogs::drawn_items().dump();
    const ImVec2 at(arrow[0].get<float>() + arrow[2].get<float>() / 2,
                    arrow[1].get<float>() + arrow[3].get<float>() / 2);
    frame(at, true);
    a11y::end_frame(*f.app);
    frame(at, false);
    a11y::end_frame(*f.app);
    for (int i = 0; i < 3; ++i) {
        frame(away, false);
        if (i < 2) a11y::end_frame(*f.app);
    }
    std::vector<std::string> rows;
    for (const auto& [id, n] : a11y::noted())
        if (n.role == a11y::Role::list_item && n.label) rows.push_back(*n.label);
    a11y::end_frame(*f.app);
    ASSERT_GE(rows.size(), 3u) << "the list is open";
    const std::vector<std::string>& offered = widgets::font_boxes::font_names(*f.app);
    ASSERT_LE(rows.size(), offered.size());
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), offered.begin())) << "the ribbon's list from its top";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Aptos"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Aptos Display"), rows.end());
    for (const std::string& r : rows) EXPECT_FALSE(r.starts_with('.')) << r;
}

}  // namespace
}  // namespace quirewell::interface
