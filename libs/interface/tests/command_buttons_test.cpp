// The kit's command buttons driven through the toolkit without a window: their sizes, what a
// click runs and where the keyboard goes after it, the hover and press looks, and the command's
// context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/icons_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/customize_dialogs.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/widgets/command_buttons.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/menu_button.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::widgets::detail {
// Channel by channel on the 8-bit values: a × (1 − t) + b × t, rounded, clamped.
theme::Rgba mix(theme::Rgba a, theme::Rgba b, float t);
}  // namespace quirewell::interface::widgets::detail
namespace quirewell::interface::widgets {
using detail::mix;
}  // namespace quirewell::interface::widgets

namespace quirewell::interface {
namespace {

using engine::Json;
using widgets::Response;

// One toolkit context and one app; `body` draws into a window at the top left, a frame at a time.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        toolkit.emplace();
        theme::apply_animations(true);
        ASSERT_TRUE(app.session->run("select.all", Json::object()));
    }
    void TearDown() override {
        memory::forget();
        toolkit.reset();
    }
    std::optional<ToolkitContext> toolkit;
    void run(const std::function<void(ImGuiIO&)>& before = {}) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        if (before) before(io);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(700, 400));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(20, 20));
        last = body();
        ImGui::End();
        ImGui::Render();
        io.MouseDown[0] = io.MouseDown[1] = false;
    }
    // A press and a release at the middle of the last drawn button.
    void click(int button = 0) {
        const ImVec2 at(last.rect.x + last.rect.w / 2, last.rect.y + last.rect.h / 2);
        run([&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[button] = true;
        });
        run([&](ImGuiIO& io) { io.MousePos = at; });
    }
    bool bold() {
        return app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->props_at(1).bold.value_or(false);
    }
    // The width of `text` in the label font, measured in a frame.
    float label_width(const std::string& text) {
        float w = 0;
        auto drawn = std::exchange(body, [&] {
            fonts::push(fonts::Family::proportional, 11.5f);
            w = ImGui::CalcTextSize(text.c_str()).x;
            fonts::pop();
            return Response{};
        });
        run();
        body = std::move(drawn);
        return w;
    }

    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr};
    std::function<Response()> body;
    Response last;
};

TEST_F(Buttons, BigButtonsAreTheirWidestLinePlus12AtLeast44By66) {
    std::string label = "Ab";
    body = [&] { return widgets::big_button(app, "bold", label, "format.bold", Json::object(), false, false); };
    ASSERT_LT(label_width("Ab"), 32);
    run();
    EXPECT_EQ(last.rect.w, 44) << "a short label";
    EXPECT_EQ(last.rect.h, 66);
    label = "";
    run();
    EXPECT_EQ(last.rect.w, 44) << "an empty label";
    label = "Insert\nTable of Contents";
    const float wider = label_width("Table of Contents");
    run();
    EXPECT_FLOAT_EQ(last.rect.w, wider + 12) << "the wider line";
    EXPECT_GT(last.rect.w, 44);
}

// The catalogues hold the one-line forms of the labels: a big button's two-line label is
// translated in that form and broken again, else a translated interface showed it in English.
TEST(BigButtonLabels, TwoLineLabelsAreTranslatedInTheirOneLineForm) {
    struct Case {
        const char* lang;
        const char* label;
        std::string shown;
    } cases[] = {
        {"en", "Track\nChanges", "Track\nChanges"},
        {"de", "Track\nChanges", "\u00C4nderungen\nnachverfolgen"},
        {"de", "Table of\nContents", "Inhaltsverzeichnis"},
        {"de", "Insert Table", "Tabelle einf\u00FCgen"},
    };
    for (const Case& c : cases) {
        i18n::CURRENT = *i18n::Lang::from_code(c.lang);
        EXPECT_EQ(widgets::large_label(c.label), c.shown) << c.lang << " " << c.label;
    }
    i18n::CURRENT = i18n::english();
}

TEST_F(Buttons, SmallButtonsAre24By22AndTheirLabelAddsItsWidthAnd6) {
    std::optional<std::string_view> label;
    body = [&] { return widgets::small(app, "bold", label, "Bold", "format.bold", Json::object(), false); };
    run();
    EXPECT_EQ(last.rect.w, 24);
    EXPECT_EQ(last.rect.h, 22);
    label = "Bold";
    const float w = label_width("Bold");
    run();
    EXPECT_FLOAT_EQ(last.rect.w, 24 + w + 6);
    EXPECT_EQ(last.rect.h, 22);
}

TEST_F(Buttons, AClickRunsAnEnabledCommandAndGivesTheKeyboardBackForDocumentCommands) {
    std::string id = "format.bold";
    bool menu = false;
    body = [&] { return widgets::big_button(app, "bold", "Bold", id, Json::object(), menu, false); };
    run();
    app.canvas.focus_request = false;
    click();
    EXPECT_TRUE(bold());
    EXPECT_TRUE(app.canvas.focus_request) << "a document command gives the keyboard back to the pages";

    app.canvas.focus_request = false;
    id = "ui.collapseRibbon";
    run();
    click();
    EXPECT_TRUE(app.ui.ribbonCollapsed);
    EXPECT_FALSE(app.canvas.focus_request) << "an interface command leaves the keyboard where it is";

    id = "format.bold";
    menu = true;
    run();
    click();
    EXPECT_TRUE(bold()) << "a button that opens a menu runs nothing itself";
    menu = false;
    click(1);
    EXPECT_TRUE(bold()) << "a secondary click runs nothing";

    // A disabled command: a click does nothing.
    ASSERT_TRUE(app.session->run("select.collapse", Json::object()));
    id = "edit.cut";
    const std::string before = app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text;
    run();
    click();
    EXPECT_EQ(app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0))->text, before);
}

// A click whose command fails leaves the telling to the command entry: the status line says why
// as a failure, which the next command that works takes away.
TEST_F(Buttons, AFailedCommandIsToldAsAFailureThatTheNextWorkingCommandTakesAway) {
    for (const bool large : {true, false}) {
        body = [&] {
            return large ? widgets::big_button(app, "size", "Size", "format.size", Json{{"value", "big"}}, false, false)
                         : widgets::small(app, "size", std::nullopt, "Size", "format.size", Json{{"value", "big"}},
                                          false);
        };
        run();
        click();
        ASSERT_TRUE(app.status_message) << "the failure is not told";
        EXPECT_TRUE(app.status_tells_failure) << *app.status_message;
        ASSERT_TRUE(app.run("format.bold", Json::object()));
        EXPECT_FALSE(app.status_message) << "the failure stays after a command that worked: " << *app.status_message;
    }
}

TEST_F(Buttons, TheThemedLookGrowsFromNothingToTheHoverFillAndThePressedFill) {
    const theme::Tokens& t = theme::Tokens::get();
    widgets::DrawnState look;
    body = [&] {
        const Response r = widgets::icon_button("close", "Close");
        look = widgets::drawn_state(r, false);  // asked again in the frame: the same moment
        return r;
    };
    run();
    EXPECT_EQ(look.fill.a, 0) << "at rest nothing is filled";
    EXPECT_EQ(last.rect.w, 22);
    EXPECT_EQ(last.rect.h, 22);
    run([&](ImGuiIO& io) { io.MousePos = ImVec2(30, 30); });
    run([&](ImGuiIO& io) { io.MousePos = ImVec2(30, 30); });
    ASSERT_TRUE(last.hovered);
    EXPECT_GT(look.fill.a, 0);
    EXPECT_LT(look.fill.a, 255) << "on its way: the animation takes 1/12 s";
    EXPECT_TRUE(widgets::take_animating()) << "frames keep coming while it runs";
    for (int i = 0; i < 10; ++i) run([&](ImGuiIO& io) { io.MousePos = ImVec2(30, 30); });
    EXPECT_EQ(look.fill, t.hover) << "the hover animation has run to its end";
    (void)widgets::take_animating();
    run([&](ImGuiIO& io) { io.MousePos = ImVec2(30, 30); });
    EXPECT_FALSE(widgets::take_animating()) << "a look at rest asks for no frames";
    for (int i = 0; i < 10; ++i)
        run([&](ImGuiIO& io) {
            io.MousePos = ImVec2(30, 30);
            io.MouseDown[0] = true;
        });
    ASSERT_TRUE(last.pressed);
    EXPECT_EQ(look.fill, t.pressed);
    EXPECT_EQ(look.text, t.text);
    EXPECT_EQ(look.stroke_width, 0);
    EXPECT_EQ(look.expansion, 0);
    theme::apply_animations(false);
    for (int i = 0; i < 2; ++i) run([&](ImGuiIO& io) { io.MousePos = ImVec2(300, 300); });
    EXPECT_EQ(look.fill.a, 0) << "without animations the look follows at once";
}

// The standard look walks the theme's looks of a control member by member: the resting outline
// (the field border), the hovered one and the pressed one, each with its fill and text.
TEST_F(Buttons, TheStandardLookTakesEachStatesFillOutlineAndTextFromTheTheme) {
    const theme::Visuals& v = theme::visuals();
    ASSERT_NE(v.inactive.bg_stroke.colour, v.hovered.bg_stroke.colour) << "the states' outlines tell nothing apart";
    widgets::DrawnState look;
    body = [&] {
        const Response r = widgets::icon_text_button_with("pencil", "Editing", fonts::Family::proportional, 12, false);
        look = widgets::drawn_state(r, true);
        return r;
    };
    auto same = [](const widgets::DrawnState& got, const theme::WidgetVisuals& w, const char* state) {
        EXPECT_EQ(got.fill, w.weak_bg_fill) << state;
        EXPECT_EQ(got.stroke, w.bg_stroke.colour) << state;
        EXPECT_EQ(got.stroke_width, w.bg_stroke.width) << state;
        EXPECT_EQ(got.text, w.fg_stroke.colour) << state;
        EXPECT_EQ(got.expansion, 0) << state;
    };
    run();
    ASSERT_FALSE(last.hovered);
    same(look, v.inactive, "at rest");
    const ImVec2 at(last.rect.x + 10, last.rect.y + 5);
    for (int i = 0; i < 12; ++i) run([&](ImGuiIO& io) { io.MousePos = at; });
    ASSERT_TRUE(last.hovered);
    same(look, v.hovered, "hovered");
    for (int i = 0; i < 12; ++i)
        run([&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
    ASSERT_TRUE(last.pressed);
    same(look, v.active, "pressed");
}

TEST(ButtonLooks, ColoursMixChannelByChannelRoundedAndClamped) {
    using theme::Rgba;
    EXPECT_EQ(widgets::mix(Rgba{0, 0, 0, 0}, Rgba{230, 230, 230, 255}, 0.5f), (Rgba{115, 115, 115, 128}));
    EXPECT_EQ(widgets::mix(Rgba{10, 20, 30, 40}, Rgba{200, 100, 0, 255}, 0), (Rgba{10, 20, 30, 40}));
    EXPECT_EQ(widgets::mix(Rgba{10, 20, 30, 40}, Rgba{200, 100, 0, 255}, 1), (Rgba{200, 100, 0, 255}));
    EXPECT_EQ(widgets::mix(Rgba{0, 0, 0, 0}, Rgba{255, 255, 255, 255}, 2), (Rgba{255, 255, 255, 255}));
}

TEST_F(Buttons, MenuButtonsSizeThemselvesAndOpenTheirMenuOnlyWhileEnabled) {
    std::optional<std::string_view> caption;
    bool large = true;
    std::string command;
    int drawn = 0;
    float popup_width = 0;
    std::optional<float> own_width;  // the minimum width the menu's filler sets
    body = [&] {
        return widgets::menu_button(app, "columns", caption, "Columns", large, command, [&] {
            ++drawn;
            popup_width = ImGui::GetWindowWidth();
            if (own_width) ribbon::menus::min_width(*own_width);
            ImGui::TextUnformatted("x");
        });
    };
    run();
    EXPECT_EQ(last.rect.w, 44) << "a large button without caption";
    EXPECT_EQ(last.rect.h, 66);
    caption = "Table of\nContents";
    const float wider = std::max(label_width("Table of"), label_width("Contents"));
    run();
    EXPECT_FLOAT_EQ(last.rect.w, std::max(wider + 22, 44.0f)) << "the wider line";
    EXPECT_EQ(last.rect.h, 66) << "two lines keep the height";
    large = false;
    caption.reset();
    run();
    EXPECT_EQ(last.rect.w, 34) << "a small button without caption";
    EXPECT_EQ(last.rect.h, 22);
    caption = "Find";
    const float find = label_width("Find");
    run();
    EXPECT_FLOAT_EQ(last.rect.w, find + 40);

    // An empty command is always enabled: a click opens the menu, another closes it. The menu is
    // at least 200 wide even when its items are narrower, and wider when its filler asks.
    click();
    run();
    EXPECT_GT(drawn, 0) << "the menu opened";
    EXPECT_GE(popup_width, 200) << "a filler that sets no width";
    EXPECT_LT(popup_width, 260) << "no wider than the minimum";
    own_width = 300;
    run();
    run();
    EXPECT_GE(popup_width, 300) << "a filler that sets 300";
    click();
    drawn = 0;
    run();
    EXPECT_EQ(drawn, 0) << "a second click on the button closed it";

    // A command that cannot run greys the button and its menu never opens.
    command = "table.deleteTable";
    ASSERT_FALSE(widgets::enabled(app, command)) << "the caret is not in a table";
    click();
    run();
    run();
    EXPECT_EQ(drawn, 0);
}

// A menu button's hover text is its tip alone, in one line as wide as the tip: the command
// tooltip would be at least 260 wide and name the command's place and whether it can run.
TEST_F(Buttons, AMenuButtonsHoverTextIsItsTipAlone) {
    for (const char* command : {"table.deleteTable", "", "layout.columns"}) {
        SCOPED_TRACE(command);
        body = [&] { return widgets::menu_button(app, "columns", "Columns", "Columns", true, command, [] {}); };
        run();
        const ImVec2 at(last.rect.x + last.rect.w / 2, last.rect.y + last.rect.h / 2);
        for (int i = 0; i < 90; ++i) run([&](ImGuiIO& io) { io.MousePos = at; });
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        ASSERT_NE(tip, nullptr) << "a hover text shows";
        EXPECT_TRUE(tip->Active);
        EXPECT_FLOAT_EQ(tip->ContentSize.x, ImGui::CalcTextSize("Columns").x);
        EXPECT_FLOAT_EQ(tip->ContentSize.y, ImGui::CalcTextSize("Columns").y) << "one line";
        run([&](ImGuiIO& io) { io.MousePos = ImVec2(690, 390); });
    }
}

class CommandMenu : public Buttons {
protected:
    // Opens the last button's menu with a secondary click and chooses its first item.
    void choose_first() {
        click(1);
        run();
        ImGuiContext& g = *ImGui::GetCurrentContext();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImGuiWindow* menu = g.OpenPopupStack.back().Window;
        ASSERT_TRUE(menu);
        const ImVec2 at(menu->DC.CursorStartPos.x + 4, menu->DC.CursorStartPos.y + 4);
        run([&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        run([&](ImGuiIO& io) { io.MousePos = at; });
        EXPECT_TRUE(g.OpenPopupStack.empty()) << "choosing closed the menu";
    }
    bool on_toolbar(std::string_view id) {
        const auto qat = app.session->ribbon.effective_qat();
        return std::find(qat.begin(), qat.end(), id) != qat.end();
    }
};

TEST_F(CommandMenu, ACommandOnTheDefaultToolbarOffersToRemoveIt) {
    ASSERT_TRUE(on_toolbar("file.save"));
    body = [&] { return widgets::small(app, "save", std::nullopt, "Save", "file.save", Json::object(), false); };
    run();
    choose_first();
    EXPECT_FALSE(on_toolbar("file.save"));
    EXPECT_FALSE(app.dialog) << "the first item was Remove, not a customisation";
    run();
    choose_first();
    EXPECT_TRUE(on_toolbar("file.save")) << "off the toolbar it offers to add it";
}

// A menu item whose command fails leaves the telling to the command entry: the status line says
// why as a failure, which the next command that works takes away.
TEST_F(CommandMenu, AFailedAddIsToldByTheCommandEntryAlone) {
    constexpr std::size_t kToolbarLimit = 200;  // the most commands the toolbar holds
    std::vector<std::string> full;
    for (const auto& record : app.session->registry->records()) {
        if (full.size() == kToolbarLimit) break;
        if (record.id != "format.bold") full.emplace_back(record.id);
    }
    ASSERT_EQ(full.size(), kToolbarLimit);
    app.session->ribbon.qat = full;
    body = [&] { return widgets::small(app, "bold", std::nullopt, "Bold", "format.bold", Json::object(), false); };
    run();
    choose_first();
    EXPECT_FALSE(on_toolbar("format.bold"));
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(*app.status_message, "bad parameters: the Quick Access Toolbar is full");
    EXPECT_TRUE(app.status_tells_failure) << "told as a failure";
    ASSERT_TRUE(app.run("format.bold", Json::object()));
    EXPECT_FALSE(app.status_message) << "the failure stays after a command that worked: " << *app.status_message;
}

TEST_F(CommandMenu, AnInterfaceIdShowsOnlyTheCustomisationItems) {
    body = [&] { return widgets::small(app, "theme", std::nullopt, "Theme", "ui.theme", Json::object(), false); };
    run();
    choose_first();
    ASSERT_TRUE(app.dialog) << "the first item opened the customisation dialog";
    ASSERT_TRUE(app.dialog->get<dialogs_ribbon::RibbonForm>());
    EXPECT_EQ(app.dialog->get<dialogs_ribbon::RibbonForm>()->page, dialogs_ribbon::Page::ribbon);
    dialogs_ribbon::open(app, dialogs_ribbon::Page::quickAccess);
    ASSERT_TRUE(app.dialog->get<dialogs_ribbon::RibbonForm>());
    EXPECT_EQ(app.dialog->get<dialogs_ribbon::RibbonForm>()->page, dialogs_ribbon::Page::quickAccess)
        << "the Quick Access Toolbar page replaces it";
}

// The icon of a control made from a bare command id: a command's own name from the table, else
// the id's last part; every name the table gives has a drawing.
TEST(CommandIcons, OwnNamesElseTheLastPartOfTheId) {
    const struct {
        const char* id;
        const char* icon;
    } cases[] = {
        {"format.bold", "bold"},
        {"view.marks", "pilcrow"},
        {"ui.theme", "theme"},
        {"format.highlight", "highlight"},
        {"draw.highlighter", "highlight"},
        {"view.commentsPane", "showComments"},
        {"arrange.wrap", "wrapText"},
        {"format.growFont", "grow"},
        {"edit.repeat", "redo"},
        {"file.new", "blankPage"},
        {"tools.customizeRibbon", "more"},
        {"table.insertRowAbove", "insertAbove"},
        {"review.acceptAll", "acceptAll"},
        {"select.all", "all"},
        {"nodot", "nodot"},
        {"a.b.c", "c"},
        {"ends.", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(widgets::command_icon(c.id), c.icon) << c.id;
    for (const char* id : {"arrange.wrap", "format.border", "format.color", "format.shrinkFont", "format.strikethrough",
                           "insert.signatureLine", "mailings.envelopes", "mailings.insertField", "para.ltr", "para.rtl",
                           "para.bullets", "para.numbering", "view.commentsPane", "edit.repeat", "file.new",
                           "tools.customizeRibbon", "draw.highlighter"})
        EXPECT_TRUE(icons::detail::known(widgets::command_icon(id))) << id << " -> " << widgets::command_icon(id);
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

TEST(CommandTooltips, TitleWithChordPlaceAndWhetherItCanRunNow) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    auto bold = widgets::tooltip_text(app, "Bold", "format.bold");
    EXPECT_EQ(bold.title, "Bold (Ctrl+B)");
    EXPECT_EQ(bold.place, "Home \u203A Font");
    EXPECT_FALSE(bold.unavailable);

    EXPECT_TRUE(widgets::tooltip_text(app, "Cut", "edit.cut").unavailable) << "nothing is selected";
    const auto crop = widgets::tooltip_text(app, "Crop", "ui.crop");
    EXPECT_EQ(crop.title, "Crop");
    EXPECT_FALSE(crop.place) << "an interface id has no place";
    EXPECT_FALSE(crop.unavailable) << "and is never said to be unavailable, dimmed or not";

    std::vector<engine::CommandSpec> records = app.session->registry->records();
    engine::CommandSpec placeless{};
    placeless.id = "test.placeless";
    records.push_back(placeless);
    app.session->registry = engine::Registry(std::move(records));
    EXPECT_EQ(widgets::tooltip_text(app, "X", "test.placeless").place, "") << "a registered command's empty place";

    // The user gives Bold's chord to Italic: Bold shows none.
    ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "format.italic", "Mod+B"));
    EXPECT_EQ(widgets::tooltip_text(app, "Bold", "format.bold").title, "Bold");
    EXPECT_EQ(widgets::tooltip_text(app, "Italic", "format.italic").title, "Italic (Ctrl+I)") << "the first chord only";
}

// A registered command whose ribbon place is empty gets no place line: its tooltip is as tall as
// that of an interface id, which has no place at all, shorter than that of a command with a
// place, and no narrower than 260 points; when it cannot run now, its availability line follows
// the title directly.
TEST(CommandTooltips, AnEmptyPlaceLeavesNoLine) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    std::vector<engine::CommandSpec> records = app.session->registry->records();
    engine::CommandSpec placeless{};
    placeless.id = "test.placeless";
    records.push_back(placeless);
    app.session->registry = engine::Registry(std::move(records));
    ToolkitContext toolkit;
    auto size_of = [&](std::string_view id) {
        // The toolkit measures a window's content from the frame before.
        for (int i = 0; i < 2; ++i) frame_with(false, [&] { widgets::tooltip(app, true, "X", id); });
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip ? tip->ContentSize : ImVec2(0, 0);
    };
    const ImVec2 placeless_size = size_of("test.placeless");
    const ImVec2 crop_size = size_of("ui.crop");
    EXPECT_GT(crop_size.y, 0);
    EXPECT_FLOAT_EQ(placeless_size.y, crop_size.y) << "the title line alone";
    EXPECT_GE(placeless_size.x, 260);
    EXPECT_GT(size_of("format.bold").y, crop_size.y) << "a place adds its line";
    EXPECT_LT(placeless_size.y, size_of("format.bold").y) << "an empty place takes no line";
    std::vector<engine::CommandSpec> again = app.session->registry->records();
    again.back().enabled = [](const engine::Session&) -> std::optional<std::string_view> { return "never"; };
    app.session->registry = engine::Registry(std::move(again));
    EXPECT_FLOAT_EQ(size_of("test.placeless").y, size_of("format.bold").y)
        << "the title, then at once the availability line";
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// The one enablement rule every command control asks, case by case.
TEST(CommandEnablement, TheRulesInTheirOrder) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr};
    auto enabled = [&](std::string_view id) { return widgets::enabled(app, id); };
    const struct {
        const char* id;
        bool enabled;
        const char* why;
    } open[] = {
        {"format.bold", true, "a registered command whose test lets it run"},
        {"table.deleteTable", false, "a registered command whose test gives a reason"},
        {"ui.theme", true, "any other interface id"},
        {"ui.zotero", true, "not a citation command: no dot after it"},
        {"ui.zotero.refresh", true, "no citation command under way"},
        {"ui.crop", false, "no picture selected"},
        {"ui.linkTextBox", false, "follows the link command, which wants a text box selected"},
        {"table.draw", true, "the interface's own table pen"},
        {"ui", false, "too short to be anything"},
        {"", false, "no id"},
        {"format.noSuchCommand", false, "an engine id the registry does not hold"},
    };
    for (const auto& c : open) EXPECT_EQ(enabled(c.id), c.enabled) << c.id << ": " << c.why;
    EXPECT_EQ(enabled("ui.linkTextBox"), enabled("shape.link"));

    ASSERT_TRUE(app.run("file.close", Json{{"force", true}}));
    ASSERT_FALSE(app.document_open());
    EXPECT_TRUE(enabled("file.open")) << "opening a file works without a document";
    EXPECT_TRUE(enabled("ui.theme")) << "switching the theme works without a document";
    for (const char* id : {"format.bold", "ui.crop", "ui.zoom", "ui.zotero.refresh"})
        EXPECT_FALSE(enabled(id)) << id << " needs a document";
}

// Chords are shown in this platform's words, the modifiers in the chord's own order.
TEST(CommandEnablement, ChordsAreShownInThisPlatformsWords) {
    const struct {
        const char* chord;
        const char* shown;
    } cases[] = {
        {"Mod+Shift+S", "Ctrl+Shift+S"},
        {"Shift+Mod+K", "Shift+Ctrl+K"},
        {"Ctrl+Alt+Home", "Super+Alt+Home"},
        {"Mod+Ctrl+F", "Ctrl+Super+F"},
        {"F5", "F5"},
        {"Option+X", "Option+X"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(widgets::key_text(c.chord), c.shown) << c.chord;

    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr};
    const std::vector<std::string> chords = app.session->keymap.keys_for(*app.session->registry, "file.save");
    ASSERT_GE(chords.size(), 2u) << "saving has more than one built-in key";
    EXPECT_EQ(widgets::shortcut_text(app, "file.save"), widgets::key_text(chords.front())) << "the first only";
    EXPECT_EQ(widgets::shortcut_text(app, "no.such"), "");
    ASSERT_TRUE(app.run("tools.customizeKeyboard", Json{{"remove", {{"command", "file.save"}, {"key", "Mod+S"}}}}));
    ASSERT_TRUE(
        app.run("tools.customizeKeyboard", Json{{"assign", {{"command", "format.bold"}, {"key", "Shift+F12"}}}}));
    EXPECT_EQ(widgets::shortcut_text(app, "file.save"), "") << "its last default key now leads elsewhere";
}

}  // namespace
}  // namespace quirewell::interface
