// Content controls on the canvas without a window: which controls get a frame, a title tab
// and a drop-down button, where the check boxes answer clicks, and the calendar's arithmetic.
#include <gtest/gtest.h>

#include "doc/control/content_control.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/app.hpp"
#include "interface/canvas/content_controls.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::content_controls::detail {
int32_t days_in_month(int32_t year, int32_t month);
// The weekday of the month's first day, 0 for Monday to 6 for Sunday.
int32_t first_weekday(int32_t year, int32_t month);
YearMonth step_month(YearMonth m, int32_t by);
Date today_utc();
// The date a day picked in the calendar stands for: that day of the month the calendar shows,
// whatever its year.
std::string picked_date(YearMonth shown, int32_t day);
// The calendar's heading: year and month, zero-padded to four and two digits ("2024-02").
std::string month_text(int32_t year, int32_t month);
// The calendar grid's cells: `leading_blanks` empty cells before day 1, then one button a day in
// the theme's text colour, at least 22 × 18 points, seven cells a row; a click on a day puts it in
// `pick`.
void day_cells(int32_t leading_blanks, int32_t days, const theme::Tokens& tokens, std::optional<int32_t>& pick);
}  // namespace quirewell::interface::content_controls::detail
namespace quirewell::interface::content_controls {
using detail::day_cells;
using detail::days_in_month;
using detail::first_weekday;
using detail::month_text;
using detail::picked_date;
using detail::step_month;
using detail::today_utc;
}  // namespace quirewell::interface::content_controls

namespace quirewell::interface {
namespace {

namespace cc = content_controls;
using doc::control::ControlKind;

// Wraps the bytes from..to of a body paragraph into a control (its content then starts at from + 3).
void wrap(doc::Document& d, uint32_t block, std::size_t from, std::size_t to, doc::control::ContentControl control) {
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    ASSERT_TRUE(p);
    ASSERT_TRUE((*p)->insert_object(to, doc::para::obj::ControlEnd{}, {}));
    doc::para::obj::ControlStart start;
    start.control = std::move(control);
    ASSERT_TRUE((*p)->insert_object(from, std::move(start), {}));
}

doc::control::ContentControl control(ControlKind::Type kind, std::string title, std::string tag = "") {
    doc::control::ContentControl c{ControlKind(kind)};
    c.title = std::move(title);
    c.tag = std::move(tag);
    return c;
}

doc::Pos at(uint32_t block, std::size_t off) { return doc::Pos{doc::StoryRef::Body(), doc::Path::top(block), off}; }

struct Fixture {
    std::unique_ptr<ZuvaApp> app;
    layout::DocLayout laid;
    std::vector<ScreenRect> pages;
};

// "Name Ann here" with a titled rich-text control over "Ann", "Tick x" with a check box (tag
// only) over "x", "Date" with an empty date control at its end.
Fixture fixture() {
    doc::Document d = doc::Document::from_text("Name Ann here\nTick x\nDate");
    wrap(d, 0, 5, 8, control(ControlKind::richText, "Person"));
    wrap(d, 1, 5, 6, control(ControlKind::checkBox, "", "tick"));
    wrap(d, 2, 4, 4, control(ControlKind::date, "When"));
    Fixture f;
    f.app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    layout::LayoutCache cache;
    f.laid = layout::layout(f.app->session->doc, cache, {});
    for (const auto& page : f.laid.pages) f.pages.push_back(ScreenRect{10, 20, page.w, page.h});
    return f;
}

float fixed_width(std::string_view label) { return 6.0f * static_cast<float>(label.size()); }

TEST(ContentControlsOnCanvas, TheCaretsControlGetsTheChromeCheckBoxesAnswerEverywhere) {
    Fixture f = fixture();
    engine::Session& s = *f.app->session;
    ASSERT_FALSE(f.pages.empty());

    // Outside every control: nothing drawn, yet the check box answers a click.
    s.selection = engine::Selection::caret(at(0, 0));
    cc::Plan p = cc::plan(*f.app, f.laid, f.pages, 1.0f, fixed_width);
    EXPECT_TRUE(p.controls.empty());
    ASSERT_EQ(p.zones.size(), 1u);
    EXPECT_EQ(p.zones[0].second, at(1, 8)) << "the check box's content start";
    const auto x_caret = layout::hit::caret_on(f.laid, at(1, 8), 0);
    ASSERT_TRUE(x_caret);
    EXPECT_NEAR(p.zones[0].first.x, 10 + x_caret->x, 0.01f);
    EXPECT_FALSE(p.dropdown);

    // In the titled control: its frame, a tab of the title's width + 10 over the frame, no button.
    s.selection = engine::Selection::caret(at(0, 9));
    p = cc::plan(*f.app, f.laid, f.pages, 1.0f, fixed_width);
    ASSERT_EQ(p.controls.size(), 1u);
    const cc::Chrome& person = p.controls[0];
    EXPECT_TRUE(person.current);
    ASSERT_EQ(person.frames.size(), 1u);
    EXPECT_EQ(person.label, "Person");
    ASSERT_TRUE(person.tab);
    EXPECT_FLOAT_EQ(person.tab->x, person.frames[0].x);
    EXPECT_FLOAT_EQ(person.tab->y, person.frames[0].y - 14);
    EXPECT_FLOAT_EQ(person.tab->w, 6 * 6 + 10);
    EXPECT_FALSE(person.dropdown);
    const auto ann = layout::hit::selection_rects(f.laid, s.doc, at(0, 8), at(0, 11), 0);
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_NEAR(person.frames[0].w, ann[0].second.w, 0.01f) << "the frame holds the content only";

    // A tag alone shows no tab outside design mode.
    s.selection = engine::Selection::caret(at(1, 8));
    p = cc::plan(*f.app, f.laid, f.pages, 1.0f, fixed_width);
    ASSERT_EQ(p.controls.size(), 1u);
    EXPECT_FALSE(p.controls[0].tab);

    // The empty date control: a 4-point frame at its caret and the button beside it.
    s.selection = engine::Selection::caret(at(2, 7));
    p = cc::plan(*f.app, f.laid, f.pages, 1.0f, fixed_width);
    ASSERT_EQ(p.controls.size(), 1u);
    const cc::Chrome& when = p.controls[0];
    ASSERT_EQ(when.frames.size(), 1u);
    EXPECT_FLOAT_EQ(when.frames[0].w, 4);
    ASSERT_TRUE(when.dropdown && p.dropdown);
    EXPECT_FLOAT_EQ(when.dropdown->x, when.frames[0].x + 4 + 1);
    EXPECT_FLOAT_EQ(when.dropdown->w, 14);
    EXPECT_GE(when.dropdown->h, 12);
    EXPECT_EQ(p.dropdown->second, at(2, 7));
}

// The popup has a body for lists and dates only: over any other control it closes at once
// instead of standing open and empty.
TEST(ContentControlsOnCanvas, ThePopupClosesAtOnceOverAControlWithoutABody) {
    Fixture f = fixture();
    ToolkitContext toolkit;
    const ScreenRect anchor{100, 100, 60, 20};
    f.app->control_ui = content_controls::ControlUi{at(2, 7), anchor, 2026, 3};
    frame_with(false, [&] { cc::popup(*f.app); });
    EXPECT_TRUE(f.app->control_ui) << "the date control's calendar stays";
    f.app->control_ui = content_controls::ControlUi{at(1, 8), anchor, 2026, 3};
    frame_with(false, [&] { cc::popup(*f.app); });
    EXPECT_FALSE(f.app->control_ui) << "the check box has no popup body";
}

// The calendar's day grid: empty cells before day 1 keep a day's 22 × 18 points, a row ends after
// every seventh cell, and a click picks the day under it while a click on an empty cell picks
// nothing.
TEST(ContentControlsOnCanvas, TheDayGridFillsWeekRowsAndAClickPicksTheDay) {
    ToolkitContext toolkit;
    const theme::Tokens& tokens = theme::Tokens::get();
    struct Case {
        int32_t blanks, days;
        float last_column, last_row;  // of the month's last day
    };
    for (const Case c : {Case{0, 28, 6, 3}, Case{6, 31, 1, 5}, Case{3, 30, 4, 4}}) {
        std::optional<int32_t> pick;
        ImVec2 origin, last;
        auto draw = [&] {
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
            origin = ImGui::GetCursorScreenPos();
            cc::day_cells(c.blanks, c.days, tokens, pick);
            last = ImGui::GetItemRectMin();
            ImGui::PopStyleVar();
        };
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(-100, -100);
        frame_in_window("cells", 400, 400, draw);
        EXPECT_FLOAT_EQ(last.x - origin.x, c.last_column * 24) << c.blanks << " + " << c.days;
        EXPECT_FLOAT_EQ(last.y - origin.y, c.last_row * 20) << c.blanks << " + " << c.days;
        auto click = [&](float column) {
            io.MousePos = ImVec2(origin.x + column * 24 + 11, origin.y + 9);
            frame_in_window("cells", 400, 400, draw);
            io.MouseDown[0] = true;
            frame_in_window("cells", 400, 400, draw);
            io.MouseDown[0] = false;
            frame_in_window("cells", 400, 400, draw);
        };
        if (c.blanks > 0) {
            click(0);
            EXPECT_FALSE(pick) << "an empty cell picks nothing";
        }
        click(static_cast<float>(c.blanks));
        EXPECT_EQ(pick, 1) << c.blanks << " + " << c.days;
    }
}

TEST(ContentControlsOnCanvas, DesignModeShowsEveryControlWithTitleOrTag) {
    Fixture f = fixture();
    engine::Session& s = *f.app->session;
    s.view.designMode = true;
    s.selection = engine::Selection::caret(at(0, 0));
    const cc::Plan p = cc::plan(*f.app, f.laid, f.pages, 1.0f, [](std::string_view) { return 400.0f; });
    ASSERT_EQ(p.controls.size(), 3u);
    std::vector<std::string> labels;
    for (const auto& c : p.controls) {
        labels.push_back(c.label);
        EXPECT_FALSE(c.current);
        EXPECT_FALSE(c.dropdown) << "only the current control has a button";
        ASSERT_TRUE(c.tab);
        EXPECT_FLOAT_EQ(c.tab->w, 320) << "a wide title is cut at 320";
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Person", "tick", "When"}));
    EXPECT_EQ(p.zones.size(), 1u);
}

// Nested controls are painted after the controls around them: outermost first, then by depth,
// each depth in the order the story gives them.
TEST(ContentControlsOnCanvas, NestedControlsArePaintedOverTheOnesAroundThem) {
    // "abcdef" with Inner over "cd", Middle around it and Outer around both; then "ghi" with a
    // control of its own.
    doc::Document d = doc::Document::from_text("abcdef\nghi");
    wrap(d, 0, 2, 4, control(ControlKind::richText, "Inner"));
    wrap(d, 0, 1, 11, control(ControlKind::richText, "Middle"));
    wrap(d, 0, 0, 18, control(ControlKind::richText, "Outer"));
    wrap(d, 1, 0, 3, control(ControlKind::richText, "Plain"));
    ZuvaApp app(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    app.session->view.designMode = true;
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app.session->doc, cache, {});
    std::vector<ScreenRect> pages;
    for (const auto& page : laid.pages) pages.push_back(ScreenRect{0, 0, page.w, page.h});
    const cc::Plan p = cc::plan(app, laid, pages, 1.0f, fixed_width);
    std::vector<std::string> order;
    for (const auto& c : p.controls) order.push_back(c.label);
    EXPECT_EQ(order, (std::vector<std::string>{"Outer", "Plain", "Middle", "Inner"}));
}

// A title in a script the interface's atlas lacks asks for its characters, which the next atlas
// holds: the tab shows the title, not question marks.
TEST(ContentControlsOnCanvas, ATitleTabAsksForTheCharactersOfItsTitle) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    const std::string title = "\u6c0f\u540d";  // "name" in Japanese
    ASSERT_FALSE(fonts::covers(fonts::Family::proportional, title));
    doc::Document d = doc::Document::from_text("Name Ann here");
    wrap(d, 0, 5, 8, control(ControlKind::richText, title));
    ZuvaApp app{std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr};
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app.session->doc, cache, {});
    for (const auto& page : laid.pages) app.canvas.page_rects.push_back(ScreenRect{10, 20, page.w, page.h});
    app.session->selection = engine::Selection::caret(at(0, 9));
    frame_with(false, [&] {
        ImGui::Begin("pages");
        cc::paint(app, ImGui::GetWindowDrawList(), theme::Tokens::get(), laid, 1.0f);
        ImGui::End();
    });
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, title));

    // So do the entries of a list's pop-up.
    const std::string entry = "\u6771\u4eac";  // Tokyo
    ASSERT_FALSE(fonts::covers(fonts::Family::proportional, entry));
    doc::control::ContentControl list = control(ControlKind::dropDown, "City");
    list.kind.entries()->items.push_back(doc::control::ListItem{entry, entry});
    doc::Document cities = doc::Document::from_text("City x");
    wrap(cities, 0, 5, 6, std::move(list));
    app.session->set_document(std::move(cities));
    app.control_ui = content_controls::ControlUi{at(0, 8), ScreenRect{100, 100, 60, 20}, 2026, 3};
    frame_with(false, [&] { cc::popup(app); });
    ASSERT_TRUE(app.control_ui) << "the list's pop-up stays open";
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::proportional, entry));
}

TEST(ContentControlsOnCanvas, CalendarArithmetic) {
    struct Case {
        int32_t year, month;
        int32_t first, days;
    };
    const Case cases[] = {
        {2024, 2, 3, 29},  // 1 February 2024 is a Thursday
        {2023, 2, 2, 28}, {1900, 2, 3, 28},  {2000, 2, 1, 29},
        {1970, 1, 3, 31}, {1969, 12, 0, 31},  // before 1970: a Monday
        {2024, 4, 0, 30}, {1, 1, 0, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cc::first_weekday(c.year, c.month), c.first) << c.year << "-" << c.month;
        EXPECT_EQ(cc::days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
    EXPECT_EQ(quirewell::engine::cmd::insert::detail::days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(quirewell::engine::cmd::insert::detail::days_from_civil(1969, 12, 31), -1);
    EXPECT_EQ(quirewell::engine::cmd::insert::detail::days_from_civil(2024, 2, 10), 19763);
    EXPECT_EQ(cc::step_month({2024, 12}, 1), (cc::YearMonth{2025, 1}));
    EXPECT_EQ(cc::step_month({2024, 1}, -1), (cc::YearMonth{2023, 12}));
    EXPECT_EQ(cc::step_month({1, 1}, -1), (cc::YearMonth{0, 12}));
    EXPECT_EQ(cc::date_text(2024, 2, 9), "2024-02-09");
    // A day picked is a day of the month shown, however far the arrows paged.
    EXPECT_EQ(cc::picked_date({2024, 2}, 9), "2024-02-09");
    EXPECT_EQ(cc::picked_date({12025, 11}, 5), "12025-11-05");
    EXPECT_EQ(cc::picked_date({0, 12}, 31), "0000-12-31");
    // The heading shows the whole year however far the arrows page.
    EXPECT_EQ(cc::month_text(2024, 2), "2024-02");
    EXPECT_EQ(cc::month_text(12025, 11), "12025-11");
    EXPECT_EQ(cc::month_text(0, 12), "0000-12");
    const cc::Date today = cc::today_utc();
    EXPECT_GE(today.year, 2024);
    EXPECT_GE(today.day, 1);
    EXPECT_LE(today.day, cc::days_in_month(today.year, today.month));
}

}  // namespace
}  // namespace quirewell::interface
