// The canvas's table tools, its context menu and its markup balloons, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <compare>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/records.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/canvas/balloons.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/context_menu.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/rulers.hpp"
#include "interface/canvas/table_mouse.hpp"
#include "interface/canvas/table_pen.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/canvas/table_ruler.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/panes/comments_pane.hpp"
#include "interface/panes/panes.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"
#include "layout/hit/hit.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "testing/testdata.hpp"
#include "token_sets.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::panes::detail {
// The id in the toolkit's memory of the pair (`key`, comment id): "comment_edit" keeps the draft of
// a comment's text; "comment_reply_open", "comment_reply_focus" and "comment_reply" keep its reply
// box open, its one-shot request for the keyboard and its draft.
uint32_t comment_memory_id(std::string_view key, uint32_t id);
// The comment's stored text, one line per paragraph; none when there is no such comment.
std::optional<std::string> stored_comment_text(const doc::Document& doc, uint32_t id);
}  // namespace quirewell::interface::panes::detail
namespace quirewell::interface::panes {
using detail::comment_memory_id;
using detail::stored_comment_text;
}  // namespace quirewell::interface::panes

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::table_pen::detail {
// The dashes of a rectangle's outline, 5 px with 3 px gaps clockwise from the top-left corner,
// each a list of points.
std::vector<std::vector<std::pair<float, float>>> dashes(const ScreenRect& r);
}  // namespace quirewell::interface::table_pen::detail

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::table_ruler::detail {
std::string width_label(float points, geom::Unit unit, char32_t decimal);
// The cells of one row, by their left edge in the total order of floats (equal edges keep their order).
std::vector<CellRect> row_of(const std::vector<CellRect>& cells, uint32_t row);
// A row's column borders: the left edge of its first cell, then the right edge of every cell.
std::vector<float> borders(const std::vector<geom::Rect>& row);
// Each row of the cells represented by its cell that ends highest (further left on a tie).
std::vector<CellRect> row_ends(const std::vector<CellRect>& cells);
}  // namespace quirewell::interface::table_ruler::detail
namespace quirewell::interface::table_ruler {
using detail::borders;
using detail::row_ends;
using detail::row_of;
using detail::width_label;
}  // namespace quirewell::interface::table_ruler

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::table_resize::detail {
// The drawn rows whose cells a column border move changes, in their order: every drawn row for a
// move of the whole grid, the rows listed in the plan for a move limited to selected rows, none
// for a move that changes nothing. The column border's guide stands where the first of them puts
// the border.
std::vector<engine::cmd::table_resize::DrawnRow> guide_rows(const engine::cmd::table_resize::ResizeTarget& target,
                                                            const engine::cmd::table_resize::Plan& plan);
// How a drag shares a column border's move, by the modifiers and whether it began on a ruler.
engine::cmd::table_resize::Share share(bool command, bool shift, bool from_ruler);
}  // namespace quirewell::interface::table_resize::detail
namespace quirewell::interface::table_resize {
using detail::guide_rows;
using detail::share;
}  // namespace quirewell::interface::table_resize

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::ink::detail {
// Times the strokes: each takes its length at 400 pt a second (0.15 to 2.5 s), 0.12 s apart.
void time_strokes(std::vector<ReplayStroke>& strokes);
}  // namespace quirewell::interface::ink::detail
namespace quirewell::interface::ink {
using detail::time_strokes;
}  // namespace quirewell::interface::ink

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
TableSelection table_selection_kind(const engine::Session& s);
// The entries of the menu for the session's caret and selection and the kept suggestions.
std::vector<MenuEntry> context_entries(CanvasContext& ctx);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::context_entries;
using detail::table_selection_kind;
}  // namespace quirewell::interface::canvas

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// The shape of a column-block selection: the layout's selection rectangles of each segment (one a
// row of the block), in segment order, each segment's rectangles in the layout's order.
std::vector<std::pair<std::size_t, geom::Rect>> column_block_rects(
    const std::vector<std::pair<doc::Pos, doc::Pos>>& segments, const layout::DocLayout& laid, const doc::Document& d,
    std::size_t hint_page);
// Grid line positions: origin + i × spacing for i from `start` up to `end` (excluded), stopping at
// the first position that is not at most `limit` (a position that is no number stops too).
std::vector<float> grid_positions(float origin, float spacing, float limit, std::size_t start, std::size_t end);
PressStory press_story(const CanvasContext& ctx, const layout::DocLayout& laid, const PagePoint& at, bool zone);
// Whether the caret is in a header or footer, or in a text box anchored in one: the body is then
// drawn dimmed, else the headers and footers are.
bool caret_outside_body(const engine::Session& s, const layout::DocLayout& laid);
// Follows a link the user Ctrl+clicked: "#name" goes to the bookmark (and leaves the caret at its
// start), an http, https or mailto address opens in the system browser, and any other target only
// says in the status bar that it cannot be followed.
void follow_link(CanvasContext& ctx, const std::string& target);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::caret_outside_body;
using detail::column_block_rects;
using detail::follow_link;
using detail::grid_positions;
using detail::press_story;
}  // namespace quirewell::interface::canvas

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// The cards of every page, each page's in column order (by anchor y, then x; equal anchors keep
// comments, formatting, moves and deletions in that order).
std::map<std::size_t, std::vector<BalloonEntry>> gather_balloons(CanvasContext& ctx, const layout::DocLayout& laid,
                                                                 bool floating);
// Puts one page's cards in column order: by anchor y, then x (both by the total order of
// floats), equal anchors keeping their gathering order.
void stack_balloons(std::vector<BalloonEntry>& list);
// The replies of each top-level comment, by ascending id.
std::map<uint32_t, std::vector<uint32_t>> comment_replies(const doc::Document& d);
// A card's top: at its anchor less 12 px, never above the bottom of the card before it + 6.
float card_top(float anchor_y, float next_free, bool overlay_comment);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::card_top;
using detail::comment_replies;
using detail::gather_balloons;
using detail::stack_balloons;
}  // namespace quirewell::interface::canvas

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using canvas::TablePen;

std::unique_ptr<ZuvaApp> app_with(doc::Document d, bool laid_out = false) {
    auto app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d)), Services{}, nullptr);
    if (laid_out) {
        engine::Services services;
        services.layout = engine::page_layout_service();
        app->session->set_services(std::move(services));
    }
    return app;
}

// ---- table pen ----

TEST(TablePenTool, TheButtonsSwitchTheToolsAndPenStrokesGoToTheTableCommands) {
    auto app = app_with(doc::Document::from_text("ab"));
    struct Step {
        const char* id;
        Json args;
        Json tool;  // the answer's "tool"
        TablePen mode;
        const char* status;  // the hint shown, or "" for none new
    };
    const char* pen_hint = "Drag a rectangle to draw a table, or a line across cells to split them. Esc stops.";
    const char* eraser_hint = "Click a border between two cells to merge them. Esc stops.";
    const Step steps[] = {
        {"table.draw", Json::object(), "table.draw", TablePen::draw, pen_hint},
        {"table.draw", Json::object(), nullptr, TablePen::none, ""},
        {"table.eraser", Json::object(), "table.eraser", TablePen::eraser, eraser_hint},
        {"table.draw", Json::object(), "table.draw", TablePen::draw, pen_hint},
        {"table.draw", Json{{"on", true}}, "table.draw", TablePen::draw, pen_hint},
        {"table.eraser", Json{{"on", false}}, nullptr, TablePen::none, ""},
        {"table.eraser", Json{{"on", false}}, nullptr, TablePen::none, ""},
        {"table.eraser", Json{{"on", true}}, "table.eraser", TablePen::eraser, eraser_hint},
    };
    for (const Step& step : steps) {
        app->status_message.reset();
        app->canvas.table_pen_stroke = canvas::PenStroke{0, 1, 2, 3, 4};
        app->canvas.focus_request = false;
        auto r = app->run(step.id, step.args);
        ASSERT_TRUE(r) << step.id << " " << step.args.dump() << ": " << r.error().message();
        EXPECT_EQ((*r)["tool"], step.tool) << step.id << " " << step.args.dump();
        EXPECT_EQ(app->canvas.table_pen_mode, step.mode) << step.id << " " << step.args.dump();
        EXPECT_FALSE(app->canvas.table_pen_stroke) << "every switch drops the stroke";
        EXPECT_EQ(app->status_message.value_or(""), step.status) << step.id << " " << step.args.dump();
        EXPECT_EQ(app->canvas.focus_request, *step.status != 0) << "switching on gives the pages the keyboard";
    }
    // A stroke (with its page) is the table command's, not a switch.
    ASSERT_TRUE(app->run("table.draw", Json{{"on", true}}));
    auto stroke = app->run("table.draw", Json{{"page", 0}, {"x0", 10}, {"y0", 10}, {"x1", 100}, {"y1", 80}});
    EXPECT_EQ(app->canvas.table_pen_mode, TablePen::draw);
    if (stroke) {
        EXPECT_FALSE(stroke->contains("tool")) << stroke->dump();
    }
}

// The pen stops with its table: Delete Table switches either tool off and drops its stroke; the
// eraser goes off once a command leaves the caret in no table, the drawing pen stays on.
TEST(TablePenTool, DeletingTheTableOrLeavingItWithTheEraserSwitchesThePenOff) {
    auto app = app_with(doc::Document::from_text("ab"));
    engine::Session& s = *app->session;
    auto caret_at = [&](const doc::Pos& at) { return app->run("caret.set", Json{{"pos", engine::cmd::pos_json(at)}}); };
    auto new_table = [&] {
        EXPECT_TRUE(app->run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
        EXPECT_FALSE(engine::cmd::table::in_table(s)) << "the caret is in the new table";
        return s.selection.focus;
    };
    for (const char* tool : {"table.draw", "table.eraser"}) {
        SCOPED_TRACE(tool);
        new_table();
        ASSERT_TRUE(app->run(tool, Json{{"on", true}}));
        ASSERT_NE(app->canvas.table_pen_mode, TablePen::none);
        app->canvas.table_pen_stroke = canvas::PenStroke{0, 1, 2, 3, 4};
        ASSERT_TRUE(app->run("table.deleteTable", Json::object()));
        EXPECT_EQ(app->canvas.table_pen_mode, TablePen::none);
        EXPECT_FALSE(app->canvas.table_pen_stroke);
    }

    const doc::Pos cell = new_table();
    std::optional<doc::Pos> outside;
    for (std::uint32_t i = 0; i < s.doc.body.size() && !outside; ++i)
        if (s.doc.body[i]->para()) outside = doc::Pos::body(i, 0);
    ASSERT_TRUE(outside);
    ASSERT_TRUE(app->run("table.draw", Json{{"on", true}}));
    ASSERT_TRUE(caret_at(*outside));
    EXPECT_EQ(app->canvas.table_pen_mode, TablePen::draw) << "the drawing pen draws anywhere";
    ASSERT_TRUE(caret_at(cell));
    ASSERT_TRUE(app->run("table.eraser", Json{{"on", true}}));
    ASSERT_TRUE(app->run("text.insert", Json{{"text", "x"}}));
    EXPECT_EQ(app->canvas.table_pen_mode, TablePen::eraser) << "still in the table";
    app->canvas.table_pen_stroke = canvas::PenStroke{0, 1, 2, 3, 4};
    ASSERT_TRUE(caret_at(*outside));
    ASSERT_TRUE(engine::cmd::table::in_table(s)) << "the caret left the table";
    EXPECT_EQ(app->canvas.table_pen_mode, TablePen::none);
    EXPECT_FALSE(app->canvas.table_pen_stroke);
}

// A press and a release on the page: the pen runs `table.draw` once either distance reaches 2 pt
// (a click draws nothing), the eraser runs `table.eraser` at the release point even without a
// move; a refused stroke shows why in the status line and leaves the pen on (the eraser goes off
// with the caret in no table).
TEST(TablePenTool, AReleaseRunsTheToolsCommandOnlyForAStrokeOfTwoPoints) {
    struct Case {
        const char* tool;
        float dx, dy;
        bool refused;  // the command ran and the table commands said no
        bool table;    // the command ran and drew a table
    };
    const Case cases[] = {
        {"table.draw", 0, 0, false, false},    {"table.draw", 1.9f, 1.9f, false, false},
        {"table.draw", 1.5f, 3, true, false},  {"table.draw", 2, 0, true, false},
        {"table.draw", 60, 40, false, true},   {"table.eraser", 0, 0, true, false},
        {"table.eraser", 30, 20, true, false},
    };
    for (const Case& k : cases) {
        const ToolkitContext toolkit;
        auto app = app_with(doc::Document::from_text("ab"), true);
        engine::Session& s = *app->session;
        auto laid = s.layout();
        ASSERT_TRUE(laid && !laid->pages.empty());
        // One page at 1 px a point, so that screen pixels are page points.
        const std::vector<ScreenRect> rects{ScreenRect{0, 0, laid->pages[0].w, laid->pages[0].h}};
        ASSERT_TRUE(app->run(k.tool, Json::object()));
        app->status_message.reset();
        const std::size_t steps = s.undo_stack.size();
        ImGuiIO& io = ImGui::GetIO();
        auto frame = [&](float x, float y, bool down) {
            io.MousePos = ImVec2(x, y);
            io.MouseDown[0] = down;
            frame_with(false, [&] {
                EXPECT_TRUE(table_pen::pointer(*app, true, rects, *laid, 1)) << "the tool takes the pointer";
            });
        };
        frame(100, 100, true);
        ASSERT_TRUE(app->canvas.table_pen_stroke) << k.tool << ": the press starts a stroke";
        frame(100 + k.dx, 100 + k.dy, false);
        const std::string why = k.tool + std::string(" by ") + std::to_string(k.dx) + ", " + std::to_string(k.dy);
        EXPECT_FALSE(app->canvas.table_pen_stroke) << why << ": the release ends it";
        EXPECT_EQ(app->status_message.has_value(), k.refused) << why << ": " << app->status_message.value_or("");
        EXPECT_EQ(s.undo_stack.size() > steps, k.table) << why;
        const bool pen = k.tool == std::string("table.draw");
        EXPECT_EQ(app->canvas.table_pen_mode, pen ? TablePen::draw : TablePen::none) << why;
    }
}

TEST(TablePenTool, RubberBandDashesRunAroundTheRectangleTurningCorners) {
    const auto dashes = table_pen::detail::dashes(ScreenRect{10, 20, 20, 10});
    // 60 px around: a 5 px dash every 8 px.
    ASSERT_EQ(dashes.size(), 8u);
    using P = std::pair<float, float>;
    EXPECT_EQ(dashes[0], (std::vector<P>{{10, 20}, {15, 20}}));
    EXPECT_EQ(dashes[2], (std::vector<P>{{26, 20}, {30, 20}, {30, 21}})) << "the third dash turns the corner";
    EXPECT_EQ(dashes[4], (std::vector<P>{{28, 30}, {23, 30}})) << "back along the bottom";
    EXPECT_EQ(dashes[7], (std::vector<P>{{10, 24}, {10, 20}})) << "the last dash is cut at the start";
    EXPECT_TRUE(table_pen::detail::dashes(ScreenRect{0, 0, 0, 0}).empty());
    EXPECT_TRUE(table_pen::detail::dashes(ScreenRect{0, 0, NAN, 5}).empty());
}

// ---- context menu ----

std::vector<std::string> labels(const std::vector<canvas::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        using K = canvas::MenuEntry::Kind;
        switch (e.kind) {
        case K::separator:
            out.push_back("-");
            break;
        case K::end:
            out.push_back("]");
            break;
        case K::submenu:
            out.push_back(e.label + "[");
            break;
        default:
            out.push_back(e.label);
        }
    }
    return out;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(CanvasContextMenu, EntriesFollowTheFindingTheSynonymsAndTheCaret) {
    auto app = app_with(doc::Document::from_text("one two"));
    using V = std::vector<std::string>;
    auto head = [&](std::size_t n) {
        V all = labels(canvas::context_entries(*app));
        all.resize(std::min(all.size(), n));
        return all;
    };
    EXPECT_EQ(head(4), (V{"Cut", "Copy", "Paste", "-"})) << "no finding: the menu starts with Cut";
    app->canvas.context_spelling =
        Json{{"message", "Not in the dictionary"}, {"suggestions", Json::array()}, {"kind", "spelling"}};
    EXPECT_EQ(head(6), (V{"Not in the dictionary", "(no suggestions)", "Ignore All", "Add to Dictionary", "-", "Cut"}));
    app->canvas.context_spelling =
        Json{{"message", "Repeated word"}, {"suggestions", {"two", 7, "too"}}, {"kind", "grammar"}};
    EXPECT_EQ(head(5), (V{"Repeated word", "two", "too", "-", "Cut"})) << "no dictionary entries for grammar";
    const auto entries = canvas::context_entries(*app);
    EXPECT_EQ(entries[1].id, "review.applySuggestion");
    EXPECT_EQ(Json::parse(entries[1].args), (Json{{"text", "two"}}));

    app->canvas.context_spelling.reset();
    app->canvas.context_synonyms = Json::array({"pair", "couple"});
    V all = labels(canvas::context_entries(*app));
    auto at = std::find(all.begin(), all.end(), "Synonyms[");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(V(at, at + 4), (V{"Synonyms[", "pair", "couple", "]"}));
    EXPECT_FALSE(has(all, "View Alt Text\u2026")) << "no object and no table cell";
    EXPECT_FALSE(has(all, "Table Properties\u2026"));
    app->canvas.context_synonyms = Json::array();
    EXPECT_FALSE(has(labels(canvas::context_entries(*app)), "Synonyms["));
}

// The object entries follow the drawing objects the selection holds: an equation or another
// object that is no drawing offers neither alternative text nor text wrapping; a picture selected
// on its own offers both, and a caret beside it (which addresses it) its alternative text and the
// picture entries without the wrapping of a single selected object.
TEST(CanvasContextMenu, ObjectEntriesFollowTheSelectedDrawings) {
    doc::Document d = doc::Document::from_text("ab cd ef");
    doc::para::obj::Equation eq;
    eq.linear = "x";
    eq.math.nodes.push_back(doc::math::MNode{doc::math::MRun{"x"}});
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p);
    ASSERT_TRUE((*p)->insert_object(3, doc::para::InlineObject(eq), {}));  // "ab [eq]cd ef"
    doc::para::obj::Image picture;
    picture.media = "image1.png";
    ASSERT_TRUE((*p)->insert_object(9, doc::para::InlineObject(std::move(picture)), {}));  // "… cd [pic]ef"
    auto app = app_with(std::move(d));
    engine::Session& s = *app->session;
    struct Case {
        const char* what;
        std::size_t from, to;
        bool alt_text, wrap, picture;
    };
    const Case cases[] = {
        {"the equation selected", 3, 6, false, false, false},
        {"the picture selected", 9, 12, true, true, true},
        {"a caret after the picture", 12, 12, true, false, true},
        {"a caret in plain text", 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        s.selection = engine::Selection{doc::Pos::body(0, c.from), doc::Pos::body(0, c.to)};
        const auto all = labels(canvas::context_entries(*app));
        EXPECT_EQ(has(all, "View Alt Text\u2026"), c.alt_text) << c.what;
        EXPECT_EQ(has(all, "Wrap Text"), c.wrap) << c.what;
        EXPECT_EQ(has(all, "Change Picture\u2026"), c.picture) << c.what;
    }
}

// An item shows the chord that runs its command now: the user's own once the default one has
// gone to another command.
TEST(CanvasContextMenu, ItemsShowTheKeyMapsChordAsItIsNow) {
    auto app = app_with(doc::Document::from_text("one two"));
    auto shortcut_of = [&](const std::string& label) {
        for (const auto& e : canvas::context_entries(*app))
            if (e.kind == canvas::MenuEntry::Kind::item && e.label == label) return e.shortcut;
        ADD_FAILURE() << "no item " << label;
        return std::string();
    };
    EXPECT_EQ(shortcut_of("Copy"), "Ctrl+C");
    ASSERT_TRUE(app->session->keymap.assign(*app->session->registry, "edit.copy", "Mod+Alt+K"));
    ASSERT_TRUE(app->session->keymap.assign(*app->session->registry, "format.bold", "Mod+C"));
    const std::string copy = shortcut_of("Copy");
    EXPECT_NE(copy, "Ctrl+C") << "the chord now runs Bold";
    EXPECT_EQ(copy, widgets::shortcut_text(*app->session, "edit.copy"));
    EXPECT_FALSE(copy.empty());
}

TEST(CanvasContextMenu, AFindingWithoutASuggestionListOffersNone) {
    auto app = app_with(doc::Document::from_text("one two"));
    for (const Json& finding : {Json{{"message", "m"}}, Json{{"message", "m"}, {"suggestions", "two"}},
                                Json{{"message", "m"}, {"suggestions", {{"text", "two"}}}}}) {
        app->canvas.context_spelling = finding;
        const auto all = labels(canvas::context_entries(*app));
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[1], "(no suggestions)") << finding.dump();
    }
}

// The menu opened on a misspelt word draws its suggestions in the semibold face and the
// message and the commands in the plain one: a glyph of a suggestion is drawn from the semibold
// face, the "C" of "Cut" and "Copy" only from the plain one.
TEST(CanvasContextMenu, TheSuggestionsAreDrawnInTheStrongFace) {
    ToolkitContext toolkit;
    fonts::set_pixels_per_point(1.0f);
    fonts::ensure(i18n::english(), "");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto app = app_with(doc::Document::from_text("The helo cat."));
    app->session->selection = engine::Selection::caret(doc::Pos::body(0, 6));
    const auto drawn = [](const ImFont* font, ImWchar c) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        EXPECT_NE(g, nullptr) << static_cast<int>(c);
        if (!g) return false;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.uv.x == g->U0 && v.uv.y == g->V0) return true;
        return false;
    };
    const ImFont* strong = nullptr;
    const ImFont* plain = nullptr;
    const layout::DocLayout laid;
    app->canvas.context_menu_request = true;
    for (int i = 0; i < 3; ++i)
        frame_with(false, [&] {
            fonts::push(fonts::Family::semibold, 13);
            strong = ImGui::GetFont();
            fonts::pop();
            fonts::push(fonts::Family::proportional, 13);
            plain = ImGui::GetFont();
            fonts::pop();
            canvas::context_step(*app, laid, false, false);
        });
    ASSERT_TRUE(app->canvas.context_menu_open);
    ASSERT_TRUE(app->canvas.context_spelling) << "a finding at the caret";
    const auto suggestions = (*app->canvas.context_spelling)["suggestions"];
    ASSERT_FALSE(suggestions.empty()) << app->canvas.context_spelling->dump();
    ASSERT_NE(strong, plain) << "the two faces are loaded";
    for (const Json& t : suggestions) {
        const std::string text = t.get<std::string>();
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(drawn(strong, static_cast<ImWchar>(text[0]))) << text;
        ASSERT_EQ(text.find('C'), std::string::npos) << text;
    }
    EXPECT_TRUE(drawn(plain, 'C')) << "\"Cut\" and \"Copy\"";
    EXPECT_FALSE(drawn(strong, 'C')) << "the commands are plain";
}

// A finding without suggestions shows "(no suggestions)" in their place, set in italic (the
// interface's upright face slanted) and in the text colour; the commands stay upright.
TEST(CanvasContextMenu, NoSuggestionsIsSetInItalic) {
    ToolkitContext toolkit;
    fonts::set_pixels_per_point(1.0f);
    fonts::ensure(i18n::english(), "");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto app = app_with(doc::Document::from_text("The helo cat."));
    app->session->selection = engine::Selection::caret(doc::Pos::body(0, 6));
    // A glyph's quads as drawn: the colour and how far the top left corner stands right of the
    // bottom left one (0 for upright text).
    struct Quad {
        ImU32 colour;
        float lean;
    };
    const auto quads = [](const ImFont* font, ImWchar c) {
        std::vector<Quad> out;
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        EXPECT_NE(g, nullptr) << static_cast<int>(c);
        if (!g) return out;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const auto& vs = data->CmdLists[l]->VtxBuffer;
            for (int i = 0; i + 3 < vs.Size; ++i)
                if (vs[i].uv.x == g->U0 && vs[i].uv.y == g->V0 && vs[i + 3].uv.x == g->U0 && vs[i + 3].uv.y == g->V1)
                    out.push_back({vs[i].col, vs[i].pos.x - vs[i + 3].pos.x});
        }
        return out;
    };
    const ImFont* plain = nullptr;
    ImU32 text = 0;
    const layout::DocLayout laid;
    app->canvas.context_menu_request = true;
    for (int i = 0; i < 3; ++i)
        frame_with(false, [&] {
            if (i > 0)
                app->canvas.context_spelling =
                    Json{{"message", "Not in the dictionary"}, {"suggestions", Json::array()}, {"kind", "spelling"}};
            fonts::push(fonts::Family::proportional, 13);
            plain = ImGui::GetFont();
            fonts::pop();
            text = ImGui::GetColorU32(ImGuiCol_Text);
            canvas::context_step(*app, laid, false, false);
        });
    ASSERT_TRUE(app->canvas.context_menu_open);
    const std::vector<Quad> brackets = quads(plain, '(');
    ASSERT_EQ(brackets.size(), 1u) << "one bracket: \"(no suggestions)\"";
    EXPECT_EQ(brackets[0].colour, text) << "in the text colour, not greyed";
    // A fifth of the glyph's height.
    const ImFontGlyph* bracket = plain->FindGlyphNoFallback('(');
    EXPECT_NEAR(brackets[0].lean, (bracket->Y1 - bracket->Y0) * 13 / plain->FontSize * 0.2f, 0.01f) << "slanted";
    const std::vector<Quad> cs = quads(plain, 'C');
    ASSERT_FALSE(cs.empty()) << "\"Cut\" and \"Copy\"";
    for (const Quad& q : cs) EXPECT_EQ(q.lean, 0) << "the commands stay upright";
}

TEST(CanvasState, ANewWindowTakesTheKeyboardShowsTheCaretAndKnowsItsSplitButtonColours) {
    auto app = app_with(doc::Document::from_text("one"));
    const canvas::CanvasState& c = app->canvas;
    EXPECT_TRUE(c.focus_request) << "typing goes to the pages without a click";
    EXPECT_TRUE(c.keep_caret_visible);
    EXPECT_FLOAT_EQ(c.last_scale, 4.0f / 3.0f);
    EXPECT_FALSE(c.markup_facts) << "the markup facts are worked out on first use";
    EXPECT_FALSE(c.selected_balloon);
    EXPECT_FALSE(c.context_spelling);
    EXPECT_FALSE(c.context_synonyms);
    EXPECT_EQ(c.table_pen_mode, TablePen::none);
    EXPECT_EQ(c.last_highlight, "yellow");
    EXPECT_EQ(c.last_shading, "FFF2CC");
    EXPECT_EQ(app->canvas.last_font_color, "C00000");
}

TEST(CanvasContextMenu, TheContentsOfferTheirOwnUpdateAndFieldsTheirs) {
    // A holder "Contents" with its TOC field, two entries, then body text with a PAGE field.
    doc::Document d = doc::Document::from_text("Contents\nEntry one\nEntry two\nBody text");
    const char* styles[] = {"TOCHeading", "TOC1", "TOC2", nullptr};
    for (uint32_t i = 0; i < 4; ++i) {
        doc::para::Paragraph& p = *doc::unshare(d.body[i]).para();
        if (styles[i]) p.props.mut().style = styles[i];
    }
    (void)doc::unshare(d.body[0]).para()->insert_object(
        8, doc::para::obj::Field{R"(TOC \o "1-3" \h)", "", false, false, ""}, {});
    doc::para::Paragraph& body = *doc::unshare(d.body[3]).para();
    (void)body.insert_object(0, doc::para::obj::FieldEnd{}, {});
    (void)body.insert_object(0, doc::para::obj::FieldStart{"PAGE", false}, {});
    auto app = app_with(std::move(d));
    engine::Session& s = *app->session;
    auto update_id = [&](doc::Pos anchor, doc::Pos focus) -> std::string {
        s.selection = engine::Selection{anchor, focus};
        const auto entries = canvas::context_entries(*app);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].label == "Update Field") {
                EXPECT_EQ(entries[i - 1].kind, canvas::MenuEntry::Kind::separator);
                return entries[i].id;
            }
        return "";
    };
    auto at = [](uint32_t block, uint64_t off) { return doc::Pos{doc::StoryRef::Body(), doc::Path{block}, off}; };
    EXPECT_EQ(update_id(at(0, 2), at(0, 2)), "references.updateToc") << "the holder";
    EXPECT_EQ(update_id(at(2, 3), at(2, 3)), "references.updateToc") << "the last entry";
    EXPECT_EQ(update_id(at(3, 5), at(3, 5)), "") << "after the contents, no field selected";
    EXPECT_EQ(update_id(at(3, 0), at(3, 6)), "references.updateFields") << "a selected field";
    EXPECT_EQ(update_id(at(3, 3), at(3, 3)), "references.updateFields") << "a caret inside the PAGE field";
    EXPECT_EQ(update_id(at(0, 11), at(0, 11)), "references.updateFields") << "a caret right after the TOC field";
}

// A paragraph, then a table of `rows` × `cols`, then a paragraph.
std::unique_ptr<ZuvaApp> app_with_table(std::size_t rows, std::size_t cols) {
    doc::Document d = doc::Document::from_text("Before\nAfter");
    EXPECT_TRUE(
        d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(doc::table::Table(rows, cols, 300))));
    return app_with(std::move(d));
}

doc::Pos in_cell(uint32_t row, uint32_t cell) {
    return doc::Pos{doc::StoryRef::Body(), doc::Path{{1, row, cell, 0}}, 0};
}

TEST(CanvasContextMenu, TableEntriesFollowWhatTheSelectionCovers) {
    using TS = canvas::TableSelection;
    struct Case {
        const char* what;
        std::size_t rows, cols;
        uint32_t r0, r1, c0, c1;  // a block of cells; r0 > r1 for a plain selection
        doc::Pos anchor, focus;
        TS kind;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"a caret in a cell",
         2,
         3,
         1,
         0,
         0,
         0,
         in_cell(0, 0),
         in_cell(0, 0),
         TS::one_cell,
         {"Split Cells", "View Alt Text\u2026", "Insert[", "Delete[", "Text Direction", "Table Properties\u2026"},
         {"Merge Cells", "AutoFit[", "Insert Caption\u2026"}},
        {"text across two cells",
         2,
         3,
         1,
         0,
         0,
         0,
         in_cell(0, 0),
         in_cell(0, 2),
         TS::several_cells,
         {"Merge Cells"},
         {"Split Cells", "Distribute Rows"}},
        {"two cells in the middle of a row",
         3,
         4,
         1,
         1,
         1,
         2,
         in_cell(1, 1),
         in_cell(1, 2),
         TS::several_cells,
         {"Merge Cells"},
         {"Distribute Rows", "AutoFit["}},
        {"one cell as a block", 2, 3, 0, 0, 1, 1, in_cell(0, 1), in_cell(0, 1), TS::one_cell, {"Split Cells"}, {}},
        {"a whole row",
         2,
         3,
         0,
         0,
         0,
         2,
         in_cell(0, 0),
         in_cell(0, 2),
         TS::whole_rows,
         {"Merge Cells", "Distribute Rows", "Distribute Columns"},
         {"AutoFit["}},
        {"a whole column",
         2,
         3,
         0,
         1,
         1,
         1,
         in_cell(0, 1),
         in_cell(1, 1),
         TS::whole_columns,
         {"Merge Cells", "Distribute Columns"},
         {"Insert Caption\u2026"}},
        {"every cell of a one-row table",
         1,
         3,
         0,
         0,
         0,
         2,
         in_cell(0, 0),
         in_cell(0, 2),
         TS::whole_table,
         {"AutoFit[", "Insert Caption\u2026", "Distribute Rows"},
         {"Merge Cells", "Split Cells"}},
    };
    for (const Case& c : cases) {
        auto app = app_with_table(c.rows, c.cols);
        engine::Session& s = *app->session;
        s.selection = engine::Selection{c.anchor, c.focus};
        if (c.r0 <= c.r1) {
            engine::CellRange range;
            range.table = doc::Path::top(1);
            range.first_row = c.r0;
            range.last_row = c.r1;
            range.first_col = c.c0;
            range.last_col = c.c1;
            s.column_block = engine::ColumnBlock{s.selection, {}, range, 0, 0};
        }
        EXPECT_EQ(canvas::table_selection_kind(s), c.kind) << c.what;
        const auto all = labels(canvas::context_entries(*app));
        for (const auto& l : c.present) EXPECT_TRUE(has(all, l)) << c.what << " lacks " << l;
        for (const auto& l : c.absent) EXPECT_FALSE(has(all, l)) << c.what << " has " << l;
    }
}

// ---- table border drags ----

TEST(TableBorderDrag, ModifiersAndRulerStartsChooseHowAColumnBorderShares) {
    using engine::cmd::table_resize::Share;
    struct Case {
        bool command, shift, from_ruler;
        Share share;
    };
    const Case cases[] = {
        {false, false, false, Share::Neighbour},   {false, true, false, Share::Alone},
        {false, false, true, Share::Alone},        {false, true, true, Share::Neighbour},
        {true, false, false, Share::Proportional}, {true, true, true, Share::Proportional},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table_resize::share(c.command, c.shift, c.from_ruler), c.share)
            << c.command << c.shift << c.from_ruler;
}

TEST(TableBorderDrag, AColumnMoveChangesTheWholeGridOrTheSelectedRows) {
    namespace tr = engine::cmd::table_resize;
    tr::ResizeTarget t;
    t.kind = tr::ResizeTarget::Kind::Column;
    t.index = 1;
    t.borders = {72, 172, 272};
    t.rows = {{{0, 1, 1, 2}, 0, 100, 120}, {{0, 2}, 1, 120, 150}, {{0, 1, 1, 2}, 2, 150, 170}};
    auto rows_of = [&](const tr::Plan& plan) {
        std::vector<uint32_t> out;
        for (const tr::DrawnRow& r : table_resize::guide_rows(t, plan)) out.push_back(r.row);
        return out;
    };
    EXPECT_EQ(rows_of(t.plan(20, 0, tr::Share::Neighbour)), (std::vector<uint32_t>{0, 1, 2})) << "the whole grid";
    t.limit = {{1, {0, 2}}, {2, {0, 1, 2}}, {0, {0, 1, 2}}};
    EXPECT_EQ(rows_of(t.plan(20, 0, tr::Share::Neighbour)), (std::vector<uint32_t>{0, 2}))
        << "the selected rows that have the border, in drawn order";
    EXPECT_TRUE(rows_of(tr::Plan{}).empty()) << "a move that changes nothing";
}

// A table of `rows` × `cols` laid out by the page layout, the caret in its first cell, and the cells
// of its first row on the page.
struct LaidTable {
    std::unique_ptr<ZuvaApp> app;
    std::shared_ptr<const layout::DocLayout> laid;
    std::vector<geom::Rect> row;
};
LaidTable laid_table(std::size_t rows, std::size_t cols) {
    LaidTable t{app_with_table(rows, cols), nullptr, {}};
    t.app->session->set_services([] {
        engine::Services services;
        services.layout = engine::page_layout_service();
        return services;
    }());
    t.laid = t.app->session->layout();
    t.app->session->selection = engine::Selection::caret(in_cell(0, 0));
    if (t.laid) t.row = table_ruler::caret_row(*t.app, t.laid->pages, 0);
    return t;
}

// A release within half a point of the press, on either axis and the edge included, is a click
// and sends nothing; one further away resizes the column.
TEST(TableBorderDrag, AReleaseWithinHalfAPointIsAClick) {
    const ToolkitContext toolkit;
    for (const float moved : {0.5f, 0.75f}) {
        LaidTable t = laid_table(2, 3);
        ASSERT_EQ(t.row.size(), 3u) << "laid out, the first row's three cells";
        const float b1 = t.row[1].x, y = t.row[0].y + t.row[0].h / 2;
        const doc::Document before = t.app->session->doc;
        ASSERT_TRUE(table_resize::grab(*t.app, *t.laid, 0, b1, y));
        t.app->canvas.resize_drag->now.x = b1 + moved;
        t.app->canvas.resize_drag->now.y = y - moved;
        frame_with(false, [&] {
            ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);  // the release's place is unknown
            EXPECT_TRUE(table_resize::pointer(*t.app, true, *t.laid, 1.0f)) << "the release is the drag's";
        });
        EXPECT_FALSE(t.app->canvas.resize_drag) << "the drag ended";
        EXPECT_EQ(t.app->session->doc == before, moved <= 0.5f) << "moved " << moved;
    }
}

// A press and release in place that the pointer counts as the second click of a double click
// fits a column to its contents; a single click, or a double click on a row border, sends
// nothing.
TEST(TableBorderDrag, ADoubleClickOnAColumnBorderFitsTheColumn) {
    const ToolkitContext toolkit;
    struct Case {
        bool column;
        ImU16 clicks;
        bool fitted;
    };
    for (const Case c : {Case{true, 2, true}, Case{true, 1, false}, Case{false, 2, false}}) {
        LaidTable t = laid_table(2, 3);
        ASSERT_EQ(t.row.size(), 3u) << "laid out, the first row's three cells";
        const float x = c.column ? t.row[1].x : t.row[0].x + t.row[0].w / 2;
        const float y = c.column ? t.row[0].y + t.row[0].h / 2 : t.row[0].y + t.row[0].h;
        const doc::Document before = t.app->session->doc;
        ASSERT_TRUE(table_resize::grab(*t.app, *t.laid, 0, x, y));
        ASSERT_EQ(t.app->canvas.resize_drag->target.kind == engine::cmd::table_resize::ResizeTarget::Kind::Column,
                  c.column);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);  // where the pointer is is not known
        io.MouseDown[0] = true;
        for (int frame = 0; frame < 2; ++frame)
            frame_with(false, [&] {
                EXPECT_TRUE(table_resize::pointer(*t.app, true, *t.laid, 1.0f));
                // The next frame releases the press, which the pointer counted so.
                io.MouseDown[0] = false;
                io.MouseClickedLastCount[0] = c.clicks;
            });
        EXPECT_FALSE(t.app->canvas.resize_drag);
        EXPECT_EQ(t.app->session->doc != before, c.fitted) << "column " << c.column << ", clicks " << c.clicks;
    }
}

// The caret's colour is sampled from the page background once for a layout, page, point and tag
// (the view-options key of the page images): the same four give the kept colour, another tag
// samples again, and a page the layout lacks gives black.
TEST(CanvasCaret, TheCaretColourIsKeptForItsLayoutPagePointAndTag) {
    auto app = app_with(doc::Document::from_text("ab"), true);
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid && !laid->pages.empty());
    constexpr theme::Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(canvas::caret_color_at(*app, *laid, 0, 1, false, 100, 100), black) << "a white page";
    app->session->doc.settings.pageColor = doc::props::Rgb{0x20, 0x20, 0x20};
    EXPECT_EQ(canvas::caret_color_at(*app, *laid, 0, 1, false, 100, 100), black) << "kept";
    EXPECT_EQ(canvas::caret_color_at(*app, *laid, 0, 2, false, 100, 100), white) << "another tag: a dark page";
    EXPECT_EQ(canvas::caret_color_at(*app, *laid, 0, 2, false, 100, 100.5f), white) << "another point";
    EXPECT_EQ(canvas::caret_color_at(*app, *laid, laid->pages.size(), 3, false, 100, 100), black) << "no such page";
}

// A page point lands on the screen by its page's rectangle of the last frame and that page's own
// scale; a page the layout no longer has uses the canvas's scale, one without a rectangle none.
TEST(CanvasCoordinates, PagePointsMapByTheirPagesRectangleAndScale) {
    auto app = app_with(doc::Document::from_text("ab"), true);
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid && laid->pages.size() == 1);
    const float w = laid->pages[0].w;
    app->canvas.last_scale = 3;
    app->canvas.page_rects = {ScreenRect{100, 50, w * 2, 10}, ScreenRect{400, 60, 10, 10}};
    struct Case {
        std::size_t page;
        std::optional<std::pair<float, float>> at;
    };
    for (const Case& c : {Case{0, std::make_pair(100 + 2 * 10.0f, 50 + 2 * 20.0f)},
                          Case{1, std::make_pair(400 + 3 * 10.0f, 60 + 3 * 20.0f)}, Case{2, std::nullopt}})
        EXPECT_EQ(canvas::page_to_screen(*app, c.page, 10, 20), c.at) << "page " << c.page;
}

// Presses in a cell's selection strip select the cell; when the pointer counts the press as the
// second of a double click, its release selects the cell's whole row. A single click, and the
// third click of a triple click, leave the one cell selected.
TEST(TableAids, ADoubleClickInACellStripSelectsTheRow) {
    for (const int clicks : {1, 2, 3}) {
        const ToolkitContext toolkit;  // no clicks counted before
        LaidTable t = laid_table(2, 3);
        ASSERT_EQ(t.row.size(), 3u) << "laid out, the first row's three cells";
        const layout::Page& page = t.laid->pages[0];
        t.app->canvas.page_rects = {ScreenRect{0, 0, page.w, page.h}};  // one pixel a point
        const geom::Rect& cell = t.row[1];
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(cell.x + 5.5f, cell.y + cell.h / 2);  // past the border's reach
        for (int click = 0; click < clicks; ++click)
            for (const bool down : {true, false}) {
                io.MouseDown[0] = down;
                frame_with(false, [&] { EXPECT_TRUE(table_mouse::pointer(*t.app, true, *t.laid, 1.0f)); });
            }
        EXPECT_FALSE(t.app->canvas.table_drag) << "each release ends its gesture";
        const auto range = t.app->session->cell_range();
        ASSERT_TRUE(range) << clicks << " clicks";
        EXPECT_EQ(range->first_row, 0u);
        EXPECT_EQ(range->last_row, 0u);
        if (clicks == 2) {
            EXPECT_EQ(range->first_col, 0u) << "the whole row";
            EXPECT_EQ(range->last_col, 2u);
        } else {
            EXPECT_EQ(range->first_col, 1u) << clicks << " clicks: the one cell";
            EXPECT_EQ(range->last_col, 1u);
        }
    }
}

// The dashed guide of a column border drag runs from the top of the table's first row to the
// bottom of its last, also while the move is limited to the selected rows, and stands where the
// move puts the border in them.
TEST(TableBorderDrag, AColumnGuideRunsTheWholeTableOnThePage) {
    const ToolkitContext toolkit;
    LaidTable t = laid_table(3, 3);
    ASSERT_EQ(t.row.size(), 3u) << "laid out, the first row's three cells";
    t.app->canvas.page_rects = {ScreenRect{0, 0, t.laid->pages[0].w, t.laid->pages[0].h}};  // one point a pixel
    const float b1 = t.row[1].x;
    ASSERT_TRUE(table_resize::grab(*t.app, *t.laid, 0, b1, t.row[0].y + t.row[0].h / 2));
    table_resize::ResizeDrag& drag = *t.app->canvas.resize_drag;
    ASSERT_EQ(drag.target.rows.size(), 3u);
    drag.target.limit = {{1, {0, 1, 2, 3}}};  // the middle row's cells selected
    drag.now.x = drag.start.x + 20;
    const std::vector<ImDrawVert> drawn =
        drawn_vertices([&](ImDrawList* dl) { table_resize::paint(*t.app, dl, light_tokens(), *t.laid, 1.0f); });
    ASSERT_FALSE(drawn.empty());
    float top = FLT_MAX, bottom = -FLT_MAX, left = FLT_MAX;
    for (const ImDrawVert& v : drawn)
        top = std::min(top, v.pos.y), bottom = std::max(bottom, v.pos.y), left = std::min(left, v.pos.x);
    EXPECT_NEAR(top, drag.target.rows.front().top, 1.5f) << "from the first row's top";
    EXPECT_NEAR(bottom, drag.target.rows.back().bottom, 3.5f) << "to the last row's bottom";
    EXPECT_NEAR(left, b1 + 20, 1.5f) << "where the selected row's border goes";
    t.app->canvas.resize_drag.reset();
}

TEST(TableBorderDrag, PreviewLinesAreDashesOfThreePixels) {
    const auto d = table_resize::dashes(10, 20, 10, 35);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0], (std::array<float, 4>{10, 20, 10, 23}));
    EXPECT_EQ(d[1], (std::array<float, 4>{10, 26, 10, 29}));
    EXPECT_EQ(d[2], (std::array<float, 4>{10, 32, 10, 35}));
    EXPECT_TRUE(table_resize::dashes(0, 0, 0, 0).empty());
    EXPECT_TRUE(table_resize::dashes(0, 0, std::nanf(""), 5).empty());
}

TEST(TableRuler, WidthLabelsAreInTheMeasurementUnitAndRowsAreTheirHighestEndingCell) {
    using geom::Unit;
    EXPECT_EQ(table_ruler::width_label(108, Unit::inches, U'.'), "1.5\"");
    EXPECT_EQ(table_ruler::width_label(144, Unit::inches, U'.'), "2\"");
    EXPECT_EQ(table_ruler::width_label(100, Unit::inches, U'.'), "1.39\"");
    EXPECT_EQ(table_ruler::width_label(100, Unit::centimeters, U','), "3,53 cm");
    EXPECT_EQ(table_ruler::width_label(100, Unit::points, U'.'), "100 pt");
    using C = table_ruler::CellRect;
    // Row 0's first cell merges down further than its second; row 1 ends level in two cells.
    const std::vector<C> cells{
        {0, 0, 72, 100, 50, 60}, {0, 1, 122, 100, 50, 20}, {1, 1, 122, 120, 50, 40}, {1, 2, 172, 120, 50, 40}};
    const auto ends = table_ruler::row_ends(cells);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], cells[1]) << "the cell that ends highest";
    EXPECT_EQ(ends[1], cells[2]) << "on a tie the one further left";
}

TEST(TableRuler, TheCaretRowIsOrderedByLeftEdgeAndGivesItsBordersAndWidths) {
    using C = table_ruler::CellRect;
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<C> cells;
        std::vector<uint32_t> order;  // the cell indices of row 1 as the ruler takes them
        std::vector<float> borders;
    };
    const Case cases[] = {
        {"three cells of 100, 50 and 80 pt",
         {{1, 0, 72, 0, 100, 20}, {1, 1, 172, 0, 50, 20}, {1, 2, 222, 0, 80, 20}},
         {0, 1, 2},
         {72, 172, 222, 302}},
        {"cells laid out right to left, another row among them",
         {{1, 0, 222, 0, 80, 20}, {0, 0, 0, 0, 10, 10}, {1, 1, 172, 0, 50, 20}, {1, 2, 72, 0, 100, 20}},
         {2, 1, 0},
         {72, 172, 222, 302}},
        {"equal left edges keep page order", {{1, 1, 72, 0, 30, 20}, {1, 0, 72, 0, 50, 20}}, {1, 0}, {72, 102, 122}},
        {"a left edge that is not a number comes last, -0 before 0",
         {{1, 0, nan, 0, 10, 20}, {1, 1, 0, 0, 10, 20}, {1, 2, -0.0f, 0, 10, 20}},
         {2, 1, 0},
         {-0.0f, 10, 10, nan}},
        {"a caret row without cells", {{0, 0, 72, 0, 100, 20}}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto row = table_ruler::row_of(c.cells, 1);
        std::vector<uint32_t> order;
        for (const C& cell : row) order.push_back(cell.cell);
        EXPECT_EQ(order, c.order) << c.what;
        std::vector<geom::Rect> rects;
        for (const C& cell : row) rects.push_back(cell.rect);
        const auto b = table_ruler::borders(rects);
        ASSERT_EQ(b.size(), c.borders.size()) << c.what;
        for (std::size_t i = 0; i < b.size(); ++i)
            EXPECT_TRUE(std::strong_order(b[i], c.borders[i]) == 0) << c.what << " border " << i << ": " << b[i];
    }
    // While a drag is measured each cell's width is taken between its moved edges.
    const std::vector<geom::Rect> row{{72, 0, 100, 20}, {172, 0, 50, 20}};
    const auto moved = [](float x) { return x == 172 ? 192.0f : x; };
    EXPECT_EQ(table_ruler::spans(row, moved), (std::vector<table_ruler::CellSpan>{{132, 120}, {207, 30}}));
}

TEST(TableRuler, TheCaretsTableGivesItsCellsAndItsRow) {
    auto app = app_with_table(2, 3);
    app->session->set_services([] {
        engine::Services services;
        services.layout = engine::page_layout_service();
        return services;
    }());
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid);
    app->session->selection = engine::Selection::caret(doc::Pos::body(0, 0));
    EXPECT_TRUE(table_ruler::cells(*app, laid->pages, 0).empty()) << "the caret outside any table";
    app->session->selection = engine::Selection::caret(in_cell(1, 2));
    EXPECT_EQ(table_ruler::cells(*app, laid->pages, 0).size(), 6u);
    EXPECT_TRUE(table_ruler::cells(*app, laid->pages, 3).empty()) << "no such page";
    const auto row = table_ruler::caret_row(*app, laid->pages, 0);
    ASSERT_EQ(row.size(), 3u);
    const auto all = table_ruler::cells(*app, laid->pages, 0);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const auto of_row = std::find_if(all.begin(), all.end(), [&](const auto& c) { return c.rect == row[i]; });
        ASSERT_NE(of_row, all.end());
        EXPECT_EQ(of_row->row, 1u);
        EXPECT_EQ(of_row->cell, i);
        EXPECT_NEAR(row[i].w, 100, 1);
        if (i > 0) {
            EXPECT_NEAR(row[i].x, row[i - 1].x + row[i - 1].w, 0.5);
        }
    }
}

TEST(TableRuler, TheTextAreaIsTheCaretCellLessItsSideMargins) {
    auto app = app_with_table(2, 3);
    auto found = app->session->doc.table_mut(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(found);
    doc::table::Table& table = **found;
    // Row 1: cell 1 has margins of its own, cell 2 a negative left margin.
    table.rows[1].cells[1].props.mut().margins = std::array<float, 4>{3, 12, 3, 20};
    table.rows[1].cells[2].props.mut().margins = std::array<float, 4>{0, -8, 0, 6};
    table.rows[0].cells[0].props.mut().margins = std::array<float, 4>{0, 70, 0, 70};  // wider than the cell
    app->session->set_services([] {
        engine::Services services;
        services.layout = engine::page_layout_service();
        return services;
    }());
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid);
    app->session->selection = engine::Selection::caret(doc::Pos::body(0, 0));
    EXPECT_FALSE(table_ruler::text_area(*app, *laid, 0)) << "the caret outside any table";
    struct Case {
        const char* what;
        uint32_t row, cell;
        float left, right;  // the margins the area leaves out
    };
    const Case cases[] = {
        {"the cell's own margins", 1, 1, 12, 20},
        {"a negative margin counts as none", 1, 2, 0, 6},
    };
    for (const Case& c : cases) {
        app->session->selection = engine::Selection::caret(in_cell(c.row, c.cell));
        const auto row = table_ruler::caret_row(*app, laid->pages, 0);
        ASSERT_EQ(row.size(), 3u) << c.what;
        const auto area = table_ruler::text_area(*app, *laid, 0);
        ASSERT_TRUE(area) << c.what;
        EXPECT_NEAR(area->x, row[c.cell].x + c.left, 0.01) << c.what;
        EXPECT_NEAR(area->w, row[c.cell].w - c.left - c.right, 0.01) << c.what;
    }
    app->session->selection = engine::Selection::caret(in_cell(0, 0));
    const auto squeezed = table_ruler::text_area(*app, *laid, 0);
    ASSERT_TRUE(squeezed);
    EXPECT_EQ(squeezed->w, 0.0f) << "margins wider than the cell leave no width";
    app->session->selection = engine::Selection::caret(in_cell(1, 0));
    EXPECT_FALSE(table_ruler::text_area(*app, *laid, 3)) << "no such page";
}

struct ListeningOutlet final : a11y::Outlet {
    bool listening() const override { return true; }
    void publish(std::shared_ptr<const a11y::Snapshot>) override {}
};

// The column grips stand where the markers are drawn, at the borders as a drag in progress plans
// them, and screen readers find each grip, named by what it sets.
TEST(TableRuler, TheColumnGripsFollowADragAndAreNotedForScreenReaders) {
    const ToolkitContext toolkit;
    auto app = app_with_table(2, 3);
    app->session->set_services([] {
        engine::Services services;
        services.layout = engine::page_layout_service();
        return services;
    }());
    app->a11y = std::make_shared<a11y::State>();
    app->a11y->outlet = std::make_shared<ListeningOutlet>();
    a11y::end_frame(*app);  // a reader listens from the next frame
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid);
    app->session->selection = engine::Selection::caret(in_cell(0, 0));
    const auto row = table_ruler::caret_row(*app, laid->pages, 0);
    ASSERT_EQ(row.size(), 3u);
    const float b1 = row[1].x, y = row[0].y + row[0].h / 2;
    // The grips noted in one frame of the horizontal ruler (scale 1, offset 0): their centres.
    auto grips = [&] {
        std::vector<float> centres;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 100));
            ImGui::Begin("ruler");
            table_ruler::columns(*app, *laid, 0, ScreenRect{0, 10, 800, 15}, 0, 1);
            ImGui::End();
            for (const auto& [id, n] : a11y::noted())
                if (n.label == i18n::t("Table Column Width") && n.bounds) {
                    EXPECT_EQ(n.role, a11y::Role::unknown) << "a control of no specific kind";
                    EXPECT_FALSE(n.disabled);
                    centres.push_back(static_cast<float>((n.bounds->x0 + n.bounds->x1) / 2));
                }
            a11y::end_frame(*app);
        });
        return centres;
    };
    const std::vector<float> at_rest = grips();
    ASSERT_EQ(at_rest.size(), 4u) << "a grip at each border of the row";
    EXPECT_NEAR(at_rest[1], b1, 0.01);
    ASSERT_TRUE(table_resize::grab(*app, *laid, 0, b1, y));
    app->canvas.resize_drag->now.x = b1 + 30;
    const std::vector<float> dragged = grips();
    ASSERT_EQ(dragged.size(), 4u);
    EXPECT_NEAR(dragged[1], table_resize::moved(*app, 0, true, b1), 0.01) << "where the marker is drawn";
    EXPECT_GT(dragged[1], b1 + 20) << "the grip went with the drag";
    app->canvas.resize_drag.reset();
}

// The rulers draw only their background strips when the caret's page has no rectangle in this
// frame; a page that has one shows its margins and scale, also when its rectangle has no width
// (a page scale of 0).
TEST(Rulers, OnlyAPageWithoutARectangleLeavesTheStripsBare) {
    const ToolkitContext toolkit;
    auto app = app_with(doc::Document::from_text("Some text"), true);
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid);
    ASSERT_FALSE(laid->pages.empty());
    const auto vertices = [&](std::vector<ScreenRect> rects) {
        app->canvas.page_rects = std::move(rects);
        int count = 0;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(900, 900));
            ImGui::Begin("rulers");
            const int before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
            canvas::rulers::show(*app, ScreenRect{0, 0, 900, 900}, *laid);
            count = ImGui::GetWindowDrawList()->VtxBuffer.Size - before;
            ImGui::End();
        });
        return count;
    };
    const int bare = vertices({});
    EXPECT_EQ(bare, 12) << "the corner and the two strips";
    EXPECT_GT(vertices({ScreenRect{40, 40, 612, 792}}), bare + 100);
    EXPECT_GT(vertices({ScreenRect{40, 40, 0, 792}}), bare + 100) << "a page scale of 0";
}

TEST(TableRuler, ACaretInANestedTableShowsTheInnermostRow) {
    auto app = app_with_table(2, 2);
    ASSERT_TRUE(app->session->doc.insert_block(doc::StoryRef::Body(), doc::Path{{1, 1, 0, 0}},
                                               doc::Block(doc::table::Table(1, 3, 120))));
    app->session->set_services([] {
        engine::Services services;
        services.layout = engine::page_layout_service();
        return services;
    }());
    const auto laid = app->session->layout();
    ASSERT_TRUE(laid);
    // Row 1, cell 0 holds the inner table as its first block; the caret in the inner table's cell 2.
    app->session->selection =
        engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{{1, 1, 0, 0, 0, 2, 0}}, 0});
    const auto inner = table_ruler::caret_row(*app, laid->pages, 0);
    ASSERT_EQ(inner.size(), 3u);
    for (const auto& c : inner) EXPECT_NEAR(c.w, 40, 1);
    app->session->selection = engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path{{1, 1, 0, 1}}, 0});
    const auto outer = table_ruler::caret_row(*app, laid->pages, 0);
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_NEAR(outer[0].w, 150, 1);
    EXPECT_LE(outer[0].x, inner[0].x);
    EXPECT_GE(outer[0].x + outer[0].w, inner[2].x + inner[2].w);
}

// ---- stories ----

TEST(CanvasStories, OneClickEntersNotesAndLeavesThemAHeaderKeepsTheCaret) {
    doc::Document d = doc::Document::from_text("Body text with a note mark in it.\nMore body text.");
    const uint32_t note = d.add_part(doc::PartKind::footnote,
                                     {doc::para_block(doc::para::Paragraph::with_text("The note's own text.", {}))});
    const uint32_t header =
        d.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("A header", {}))});
    auto found = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(found);
    ASSERT_TRUE((*found)->insert_object(4, doc::para::obj::NoteRef{doc::para::NoteKind::footnote, note, ""}, {}));
    auto app = app_with(std::move(d));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app->session->doc, cache, {});
    const auto at_note = layout::hit::caret_on(laid, doc::Pos{doc::StoryRef::Part(note), doc::Path::top(0), 4}, 0);
    const auto at_body = layout::hit::caret_on(laid, doc::Pos::body(1, 4), 0);
    ASSERT_TRUE(at_note && at_body);
    ASSERT_GT(at_note->y, at_body->y) << "the note stands at the page's foot";
    const canvas::PagePoint on_note{at_note->page, at_note->x, at_note->y + at_note->height / 2};
    const canvas::PagePoint on_body{at_body->page, at_body->x, at_body->y + at_body->height / 2};
    const doc::StoryRef body{}, in_note = doc::StoryRef::Part(note), in_header = doc::StoryRef::Part(header);
    struct Case {
        const char* what;
        doc::StoryRef from;
        canvas::PagePoint at;
        bool zone;
        doc::StoryRef target;
        bool switching;
    };
    const Case cases[] = {
        {"from the body onto the note", body, on_note, false, in_note, false},
        {"from the note onto the body", in_note, on_body, false, body, true},
        {"within the note", in_note, on_note, false, in_note, true},
        {"within the body", body, on_body, false, body, false},
        {"from the body into a margin", body, on_body, true, body, true},
        {"from the note into a margin", in_note, on_body, true, body, false},
        {"from a header onto the body", in_header, on_body, false, in_header, true},
        {"within a header's margin", in_header, on_body, true, in_header, false},
    };
    for (const Case& c : cases) {
        app->session->selection = engine::Selection::caret(doc::Pos{c.from, doc::Path::top(0), 0});
        const canvas::PressStory got = canvas::press_story(*app, laid, c.at, c.zone);
        EXPECT_EQ(got.target, c.target) << c.what;
        EXPECT_EQ(got.switching, c.switching) << c.what;
    }
}

// ---- links ----

TEST(CanvasLinks, ALinkIsUnderThePointerOnlyOverItsOwnCharacters) {
    doc::Document d = doc::Document::from_text("Visit the site today.");
    auto found = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(found);
    ASSERT_TRUE((*found)->format(10, 14, [](doc::props::CharProps& p) { p.link = "https://example.org/"; }));  // "site"
    auto app = app_with(std::move(d));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app->session->doc, cache, {});
    // The middle of the character from `a` to `a` + 1, and a point well below it.
    auto over = [&](std::size_t a, float below = 0) {
        const auto c0 = layout::hit::caret_on(laid, doc::Pos::body(0, a), 0);
        const auto c1 = layout::hit::caret_on(laid, doc::Pos::body(0, a + 1), 0);
        EXPECT_TRUE(c0 && c1);
        return canvas::PagePoint{c0->page, (c0->x + c1->x) / 2, c0->y + c0->height / 2 + below};
    };
    struct Case {
        const char* what;
        std::size_t pos;  // where the hit test put the pointer
        canvas::PagePoint at;
        bool link;
    };
    const Case cases[] = {
        {"over the first linked letter, the position before it", 10, over(10), true},
        {"over the last linked letter, the position after it", 14, over(13), true},
        {"over the space after the link", 14, over(14), false},
        {"over the space before the link", 10, over(9), false},
        {"within the link, off its line", 12, over(12, 40), false},
        {"over unlinked text", 2, over(2), false},
    };
    for (const Case& c : cases) {
        const auto got = canvas::link_under(*app, laid, c.at.page, doc::Pos::body(0, c.pos), c.at.x, c.at.y);
        EXPECT_EQ(got.has_value(), c.link) << c.what;
        if (got) {
            EXPECT_EQ(*got, "https://example.org/") << c.what;
        }
    }
    const canvas::PagePoint on = over(11);
    EXPECT_FALSE(canvas::link_under(*app, laid, on.page + 1, doc::Pos::body(0, 11), on.x, on.y)) << "another page";
}

// A link's hover text shows its target as it stands, hidden bookmarks of contents entries and
// cross-references too, then how to follow it.
TEST(CanvasLinks, HoverTextOfALinkIsItsTargetAndTheHint) {
    const std::string hint = "\nCtrl+Click to follow link";
    for (const char* target : {"#_Toc000000002", "#_Ref000000001", "#Intro", "https://example.org/"})
        EXPECT_EQ(canvas::link_tip_text(target), target + hint) << target;
}

TEST(CanvasLinks, FollowingGoesToBookmarksOpensWebAndMailAndRefusesOtherSchemes) {
    doc::Document d = doc::Document::from_text("First line.\nSecond line with the mark.");
    auto found = d.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(found);
    ASSERT_TRUE((*found)->insert_object(7, doc::para::obj::BookmarkStart{"There"}, {}));
    auto app = app_with(std::move(d));
    const char* refused = "Only web (http, https) and email (mailto) links can be followed";
    struct Case {
        const char* target;
        const char* opened;  // the address handed to the browser, if any
        const char* status;  // the status line's message, if any
    };
    const Case cases[] = {
        {"https://example.org/a?b=c#d", "https://example.org/a?b=c#d", nullptr},
        {"HTTP://Example.org/Path", "http://Example.org/Path", nullptr},
        {"MailTo:someone@example.org", "mailto:someone@example.org", nullptr},
        {"ftp://example.org/file", nullptr, refused},
        {"file:///etc/passwd", nullptr, refused},
        {"javascript:alert(1)", nullptr, refused},
        {"example.org", nullptr, refused},
        {"#Nowhere", nullptr, "no bookmark `Nowhere`"},  // the command's own refusal
    };
    for (const Case& c : cases) {
        app->canvas.pending_link.reset();
        app->status_message.reset();
        const engine::Selection before = app->session->selection;
        canvas::follow_link(*app, c.target);
        EXPECT_EQ(app->canvas.pending_link.value_or(""), c.opened ? c.opened : "") << c.target;
        EXPECT_EQ(app->status_message.value_or(""), c.status ? c.status : "") << c.target;
        EXPECT_TRUE(app->session->selection == before) << c.target << ": the caret stays";
    }
    canvas::follow_link(*app, "#There");
    EXPECT_FALSE(app->canvas.pending_link);
    EXPECT_TRUE(app->session->selection.is_caret()) << "the bookmark's text is not left selected";
    EXPECT_EQ(app->session->selection.focus.path, doc::Path::top(1));
}

// ---- balloons ----

doc::Document commented_document() {
    doc::Document d = doc::Document::from_text("First line of text here\nSecond line");
    auto found = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    EXPECT_TRUE(found);
    doc::para::Paragraph* p = *found;
    EXPECT_TRUE(p->insert_object(10, doc::para::obj::CommentEnd{4}, {}));
    EXPECT_TRUE(p->insert_object(6, doc::para::obj::CommentStart{4}, {}));
    d.comments[4].author = "Ann";
    d.comments[6].parent = 4;  // a reply: inside its parent's card
    return d;
}

TEST(MarkupBalloons, TheColumnShowsOnlyInPrintLayoutWithMarkupAndSomethingToShow) {
    auto app = app_with(commented_document());
    engine::Session& s = *app->session;
    EXPECT_EQ(canvas::markup_width(*app), 216);
    struct Case {
        const char* what;
        std::function<void(engine::Session&)> change;
        float width;
        bool floating;
    };
    const Case cases[] = {
        {"markup hidden", [](engine::Session& s) { s.view.showMarkup = false; }, 0, false},
        {"comments pane open", [](engine::Session& s) { s.view.commentsPane = true; }, 0, false},
        {"read mode", [](engine::Session& s) { s.view.readMode = true; }, 0, false},
        {"two pages side by side", [](engine::Session& s) { s.view.multiPage = true; }, 0, false},
        {"web layout", [](engine::Session& s) { s.view.mode = engine::ViewMode::web; }, 0, false},
        {"balloons inline", [](engine::Session& s) { s.prefs.markup.balloons = layout::display::BalloonMode::inline_; },
         0, false},
        {"comments hidden", [](engine::Session& s) { s.prefs.markup.comments = false; }, 0, false},
        {"comments shown when selected",
         [](engine::Session& s) { s.prefs.markup.commentDisplay = layout::display::CommentDisplay::selected; }, 0,
         true},
    };
    for (const Case& c : cases) {
        const engine::session::ViewState view = s.view;
        const auto prefs = s.prefs;
        c.change(s);
        EXPECT_EQ(canvas::markup_width(*app), c.width) << c.what;
        EXPECT_EQ(canvas::floating_comment(*app), c.floating) << c.what;
        s.view = view;
        s.prefs = prefs;
    }
    auto plain = app_with(doc::Document::from_text("nothing to show"));
    EXPECT_EQ(canvas::markup_width(*plain), 0) << "no comments and no tracked changes";
}

TEST(MarkupBalloons, CardsStackByAnchorAndRepliesStayInTheirThread) {
    auto app = app_with(commented_document(), true);
    engine::Session& s = *app->session;
    auto laid = s.layout();
    ASSERT_TRUE(laid);
    const auto pages = canvas::gather_balloons(*app, *laid, false);
    ASSERT_EQ(pages.size(), 1u);
    const auto& list = pages.at(0);
    ASSERT_EQ(list.size(), 1u) << "the reply has no card of its own";
    EXPECT_EQ(list[0].balloon.comment, std::optional<uint32_t>(4));
    EXPECT_EQ(list[0].anchor, doc::Pos::body(0, 6));
    EXPECT_GT(list[0].y, 0) << "the anchor is the bottom of its caret";
    EXPECT_EQ(canvas::comment_replies(s.doc), (std::map<uint32_t, std::vector<uint32_t>>{{4, {6}}}));

    // In "selected" display only the comment around the caret has a card.
    s.prefs.markup.commentDisplay = layout::display::CommentDisplay::selected;
    s.selection = engine::Selection::caret(doc::Pos::body(1, 2));
    EXPECT_TRUE(canvas::gather_balloons(*app, *laid, true).empty());
    s.selection = engine::Selection::caret(doc::Pos::body(0, 11));
    EXPECT_EQ(canvas::gather_balloons(*app, *laid, true).at(0).size(), 1u);

    // Cards are pushed down below the one before them.
    EXPECT_EQ(canvas::card_top(100, 50, false), 88);
    EXPECT_EQ(canvas::card_top(100, 95, false), 95);
    EXPECT_EQ(canvas::card_top(100, 50, true), 104) << "a floating card stands under its anchor";
}

// A card is a shadow 1 px below it, its body (the fill only when selected), a border and a bar
// in the accent colour; drawn into a reserved channel it lies below what was drawn after the
// reservation, else over what was drawn before it.
TEST(Balloons, ACardIsFourShapesAndAReservedSlotPutsThemBelowLaterShapes) {
    const ToolkitContext toolkit;
    const theme::Rgba fill{200, 220, 255}, shadow{90, 90, 90}, accent{180, 30, 40}, mark{10, 160, 20};
    const ScreenRect card{100, 50, 120, 60};
    // The opaque colours of what `draw` draws, in the order the shapes are painted (that of the
    // draw list's indices), one entry for each run of equal colours; and the painted vertices.
    struct Drawn {
        std::vector<uint32_t> runs;
        std::vector<ImDrawVert> vertices;
    };
    const auto painted = [](const auto& draw) {
        Drawn out;
        frame_with(false, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(800, 600));
            ImGui::Begin("cards", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int from = dl->IdxBuffer.Size;
            draw(dl);
            for (int i = from; i < dl->IdxBuffer.Size; ++i) {
                const ImDrawVert& v = dl->VtxBuffer[dl->IdxBuffer[i]];
                out.vertices.push_back(v);
                if ((v.col & IM_COL32_A_MASK) == IM_COL32_A_MASK && (out.runs.empty() || out.runs.back() != v.col))
                    out.runs.push_back(v.col);
            }
            ImGui::End();
        });
        return out;
    };
    const uint32_t white = IM_COL32(255, 255, 255, 255);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        const uint32_t body = selected ? fill.packed() : white;
        const Drawn appended = painted([&](ImDrawList* dl) {
            dl->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), mark.packed());
            canvas::card_shapes(dl, fill, shadow, card, accent, selected);
        });
        EXPECT_EQ(appended.runs, (std::vector<uint32_t>{mark.packed(), shadow.packed(), body, accent.packed()}));
        const Drawn reserved = painted([&](ImDrawList* dl) {
            dl->ChannelsSplit(2);
            dl->ChannelsSetCurrent(1);
            dl->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), mark.packed());
            canvas::card_shapes(dl, fill, shadow, card, accent, selected, 0);
            EXPECT_EQ(dl->_Splitter._Count, 1) << "the channels are merged";
        });
        EXPECT_EQ(reserved.runs, (std::vector<uint32_t>{shadow.packed(), body, accent.packed(), mark.packed()}));
        float shadow_bottom = -FLT_MAX, left = FLT_MAX;
        for (const ImDrawVert& v : reserved.vertices) {
            if (v.col == shadow.packed()) shadow_bottom = std::max(shadow_bottom, v.pos.y);
            if (v.col == accent.packed()) left = std::min(left, v.pos.x);
        }
        EXPECT_NEAR(shadow_bottom, card.y + card.h + 1, 0.6f) << "the shadow 1 px below the card";
        EXPECT_NEAR(left, card.x, 0.6f) << "the bar along the left edge";
    }
}

// The caret counts as outside the body in a header or footer and in a text box anchored in one;
// in the body, and in a text box of the body, it does not.
TEST(Canvas, ATextBoxInAHeaderKeepsTheHeaderForThePageImages) {
    auto app = app_with(doc::Document::from_text("Body text"), true);
    engine::Session& s = *app->session;
    auto laid = [&] { return s.view_layout(); };
    ASSERT_TRUE(laid());
    EXPECT_FALSE(canvas::caret_outside_body(s, *laid())) << "the body";
    ASSERT_TRUE(s.run("insert.textBox", Json::object()));
    ASSERT_FALSE(s.selection.focus.story.is_body());
    EXPECT_FALSE(canvas::caret_outside_body(s, *laid())) << "a text box of the body";
    ASSERT_TRUE(s.run("insert.editHeader", Json{{"page", 0}}));
    ASSERT_FALSE(s.selection.focus.story.is_body());
    EXPECT_TRUE(canvas::caret_outside_body(s, *laid())) << "the header";
    ASSERT_TRUE(s.run("insert.textBox", Json::object()));
    const doc::StoryRef box = s.selection.focus.story;
    ASSERT_FALSE(box.is_body());
    ASSERT_EQ(s.doc.parts.at(box.id).kind, doc::PartKind::textBox);
    EXPECT_TRUE(canvas::caret_outside_body(s, *laid())) << "a text box of the header";
}

// The player bar of an ink replay is the floating area "ink_replay_bar" at the bottom centre of the
// pages, 18 px above their bottom, and only while a replay runs.
TEST(CanvasInk, TheReplayBarFloatsAtTheBottomOfThePagesWhileAReplayRuns) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    auto app = app_with(doc::Document::from_text("ab"));
    const ScreenRect pages{100, 50, 600, 500};
    auto bar = [&] {
        frame_with(false, [&] { ink::replay_bar(*app, pages); });
        const ImGuiWindow* w = ImGui::FindWindowByName("ink_replay_bar");
        return w && w->Active ? std::optional<ScreenRect>(ScreenRect{w->Pos.x, w->Pos.y, w->Size.x, w->Size.y})
                              : std::nullopt;
    };
    EXPECT_FALSE(bar()) << "no replay";
    app->canvas.ink.replay.emplace(2);
    ink::time_strokes(*app->canvas.ink.replay);
    bar();  // the first frame sizes it
    const auto shown = bar();
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->x + shown->w / 2, pages.x + pages.w / 2, 1);
    EXPECT_NEAR(shown->y + shown->h, pages.y + pages.h - 18, 1);
}

// A card whose author or text is in a script the interface's atlas lacks asks for its
// characters, which the next atlas holds: the name shows, not question marks.
TEST(MarkupBalloons, ACardAsksForTheCharactersOfItsAuthorAndText) {
    ToolkitContext toolkit;
    fonts::ensure(i18n::english(), "");
    const std::string author = "\u0627\u0631\u0645\u0627\u0646";  // an Arabic name
    ASSERT_FALSE(fonts::covers(fonts::Family::semibold, author));
    doc::Document d = commented_document();
    d.comments[4].author = author;
    auto app = app_with(std::move(d), true);
    engine::Session& s = *app->session;
    auto laid = s.layout();
    ASSERT_TRUE(laid);
    ASSERT_FALSE(laid->pages.empty());
    const float scale = 1;
    app->canvas.page_rects = {ScreenRect{0, 0, laid->pages[0].w, laid->pages[0].h}};
    const ScreenRect visible{0, 0, 2000, 2000};
    frame_with(false, [&] {
        ImGui::Begin("pages");
        canvas::balloons(*app, ImGui::GetWindowDrawList(), app->canvas.page_rects, *laid, scale, visible);
        ImGui::End();
    });
    ASSERT_EQ(app->canvas.balloon_rects.size(), 1u) << "the comment's card was drawn";
    EXPECT_TRUE(fonts::waiting());
    EXPECT_TRUE(fonts::ensure(i18n::english(), ""));
    EXPECT_TRUE(fonts::covers(fonts::Family::semibold, author));
}

TEST(MarkupBalloons, CardsStackByTheTotalOrderOfTheirAnchorsAndKeepTheirGatheringOrderOnTies) {
    using canvas::Balloon;
    using canvas::BalloonEntry;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto card = [](float x, float y, std::string label) {
        return BalloonEntry{x, y, Balloon{std::nullopt, "", label}, {}};
    };
    std::vector<BalloonEntry> list = {
        card(300, 40, "higher, to the right"),
        card(50, 60, "comment"),
        card(50, 60, "deletion at the same place"),
        card(10, 60, "further left on that line"),
        card(10, nan, "no anchor height"),
        card(0, 0.0f, "+0"),
        card(0, -0.0f, "-0"),
        card(90, 20, "highest"),
    };
    canvas::stack_balloons(list);
    std::vector<std::string> order;
    for (const BalloonEntry& e : list) order.push_back(e.balloon.label);
    EXPECT_EQ(order,
              (std::vector<std::string>{"-0", "+0", "highest", "higher, to the right", "further left on that line",
                                        "comment", "deletion at the same place", "no anchor height"}));
}

// Leaving a card sends its pending reply as the comments pane does: without its trailing white
// space.
TEST(MarkupBalloons, LeavingACardSendsItsReplyAsTheCommentsPaneDoes) {
    auto app = app_with(doc::Document::from_text("Some words to comment on"));
    engine::Session& s = *app->session;
    ASSERT_TRUE(s.run("select.all", Json::object()));
    ASSERT_TRUE(s.run("review.newComment", Json{{"text", "first"}}));
    ASSERT_EQ(s.doc.comments.size(), 1u);
    const uint32_t top = s.doc.comments.begin()->first;
    canvas::CanvasState& c = app->canvas;
    c.selected_balloon = top;
    memory::set(panes::comment_memory_id("comment_reply", top), std::string("  three \n\t"));
    canvas::deselect_balloon(*app);
    const auto replies = canvas::comment_replies(s.doc);
    ASSERT_TRUE(replies.count(top));
    ASSERT_EQ(replies.at(top).size(), 1u);
    EXPECT_EQ(panes::stored_comment_text(s.doc, replies.at(top)[0]), "  three");
}

// The card's text box is the comments pane's: an edit that only adds white space is an edit.
TEST(MarkupBalloons, LeavingACardCommitsADraftThatDiffersOnlyInWhiteSpace) {
    auto app = app_with(doc::Document::from_text("Some words to comment on"));
    engine::Session& s = *app->session;
    ASSERT_TRUE(s.run("select.all", Json::object()));
    ASSERT_TRUE(s.run("review.newComment", Json{{"text", "first"}}));
    const uint32_t top = s.doc.comments.begin()->first;
    ASSERT_EQ(panes::stored_comment_text(s.doc, top), "first");
    app->canvas.selected_balloon = top;
    memory::set(panes::comment_memory_id("comment_edit", top), std::string("first  "));
    canvas::deselect_balloon(*app);
    EXPECT_EQ(panes::stored_comment_text(s.doc, top), "first  ");
    EXPECT_FALSE(memory::get<std::string>(panes::comment_memory_id("comment_edit", top)));
}

TEST(MarkupBalloons, LeavingACardCommitsItsCommentItsRepliesAndThePendingReply) {
    auto app = app_with(doc::Document::from_text("Some words to comment on"));
    engine::Session& s = *app->session;
    ASSERT_TRUE(s.run("select.all", Json::object()));
    const auto made = s.run("review.newComment", Json{{"text", "first"}});
    ASSERT_TRUE(made);
    std::vector<uint32_t> ids;
    for (const auto& [id, c] : s.doc.comments) ids.push_back(id);
    ASSERT_EQ(ids.size(), 1u);
    const uint32_t top = ids[0];
    for (const char* text : {"one", "two"}) ASSERT_TRUE(s.run("review.reply", Json{{"id", top}, {"text", text}}));
    const auto replies = canvas::comment_replies(s.doc).at(top);
    ASSERT_EQ(replies.size(), 2u);
    auto text_of = [&](uint32_t id) {
        const auto& c = s.doc.comments.at(id);
        return std::string(base::trim_white_space(s.doc.story_text(doc::StoryRef::Part(c.part), false)));
    };

    const std::size_t comments = s.doc.comments.size();
    canvas::deselect_balloon(*app);
    EXPECT_EQ(s.doc.comments.size(), comments) << "no card open: nothing happens";

    canvas::CanvasState& c = app->canvas;
    c.selected_balloon = top;
    c.balloon_focus = c.reply_open = true;
    const auto text_draft = [](uint32_t id) { return panes::comment_memory_id("comment_edit", id); };
    memory::set(text_draft(top), std::string("first, edited"));
    memory::set(text_draft(replies[0]), std::string("one, edited"));
    memory::set(text_draft(replies[1]), std::string("two"));
    memory::set(panes::comment_memory_id("comment_reply", top), std::string("three"));
    canvas::deselect_balloon(*app);
    EXPECT_FALSE(c.selected_balloon);
    EXPECT_FALSE(c.balloon_focus || c.reply_open);
    for (const uint32_t id : {top, replies[0], replies[1]}) EXPECT_FALSE(memory::get<std::string>(text_draft(id)));
    EXPECT_FALSE(memory::get<std::string>(panes::comment_memory_id("comment_reply", top)));
    EXPECT_EQ(text_of(top), "first, edited");
    EXPECT_EQ(text_of(replies[0]), "one, edited");
    EXPECT_EQ(text_of(replies[1]), "two");
    const auto now = canvas::comment_replies(s.doc).at(top);
    ASSERT_EQ(now.size(), 3u) << "the pending reply is added";
    EXPECT_EQ(text_of(now.back()), "three");
}

// On a file Word wrote, with text inserted and then moved away and text moved in and then
// deleted, every change card of the margin stands for a change `review.changes` lists.
TEST(MarkupBalloons, EveryCardOfARealFileIsAListedChange) {
    auto app = app_with(doc::Document::from_text(""), true);
    engine::Session& s = *app->session;
    ASSERT_TRUE(s.run("file.open", Json{{"path", std::string(testing::testdata_dir()) + "/docx/Tika-792.docx"}}));
    s.prefs.markup.balloons = layout::display::BalloonMode::revisions;
    std::multiset<std::string> cards, listed;
    auto laid = s.layout();
    for (const auto& [page, list] : canvas::gather_balloons(*app, *laid, false))
        for (const auto& e : list) cards.insert(e.balloon.label);
    const auto changes = s.run("review.changes", Json::object());
    ASSERT_TRUE(changes);
    for (const Json& e : *changes) {
        const std::string kind = e["kind"];
        if (kind == "format") listed.insert(canvas::format_label(e["props"].get<std::vector<Json>>()));
        if (kind == "moveFrom" || kind == "moveTo") listed.insert(e["description"].get<std::string>());
        if (kind == "delete") listed.insert("Deleted: " + e["text"].get<std::string>());
    }
    EXPECT_EQ(cards, (std::multiset<std::string>{"Formatted: Font color", "Moved from", "Moved to", "Deleted: s."}));
    for (const std::string& card : cards) {
        if (card.rfind("Deleted: ", 0) != 0) {
            EXPECT_EQ(listed.count(card), 1u) << card;
        }
    }
    EXPECT_TRUE(listed.count("Deleted: s") && listed.count("Deleted: .")) << "the deletions the card joins";
}

TEST(MarkupBalloons, TrackedChangesHaveCardsOfTheirKind) {
    doc::Document d = doc::Document::from_text("Bold words here\nmoved text\nold text");
    d.revisions = {doc::Revision{doc::RevisionKind::format, "Ann", "", std::nullopt},
                   doc::Revision{doc::RevisionKind::delete_, "Bob", "", "m1"},
                   doc::Revision{doc::RevisionKind::delete_, "", "", std::nullopt}};
    auto edit = [&](std::uint32_t block) { return *d.para_mut(doc::StoryRef::Body(), doc::Path::top(block)); };
    ASSERT_TRUE(edit(0)->format(0, 4, [](doc::props::CharProps& c) {
        c.fmt_change = doc::props::PropChange<doc::props::CharProps>{0, c};
        c.bold = true;
    }));
    ASSERT_TRUE(edit(1)->format(0, 5, [](doc::props::CharProps& c) { c.del = 1; }));
    ASSERT_TRUE(edit(2)->format(0, 4, [](doc::props::CharProps& c) { c.del = 2; }));
    auto app = app_with(std::move(d), true);
    engine::Session& s = *app->session;
    const canvas::MarkupNeeds n = canvas::markup_needs(s);
    EXPECT_TRUE(n.formatting && n.moves && n.deletions);
    auto labels = [&] {
        auto laid = s.layout();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [page, list] : canvas::gather_balloons(*app, *laid, false))
            for (const auto& e : list) out.emplace_back(e.balloon.author, e.balloon.label);
        return out;
    };
    using Labels = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(labels(), (Labels{{"Ann", "Formatted: Bold"}, {"Bob", "Moved from"}}))
        << "deletions have cards only when balloons show revisions";
    s.prefs.markup.balloons = layout::display::BalloonMode::revisions;
    EXPECT_EQ(labels(), (Labels{{"Ann", "Formatted: Bold"}, {"Bob", "Moved from"}, {"", "Deleted: old "}}));
    s.prefs.markup.formatting = false;
    s.prefs.markup.insertionsDeletions = false;
    EXPECT_TRUE(labels().empty());
}

// The markup column's needs are found again after an edit by looking only at the blocks it
// replaced: after every step they equal what a look at the whole body finds.
TEST(MarkupBalloons, NeedsFoundBlockByBlockFollowEveryEdit) {
    doc::Document d = doc::Document::from_text("alpha\nbeta\ngamma\ndelta\nepsilon");
    d.body.insert(d.body.begin() + 2, doc::SharedBlock(doc::Block(doc::table::Table(2, 2, 200))));
    d.revisions = {doc::Revision{doc::RevisionKind::delete_, "Bob", "", "m1"}};
    auto app = app_with(std::move(d));
    engine::Session& s = *app->session;
    auto para = [&](std::uint32_t block) { return *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block)); };
    struct Step {
        const char* what;
        std::function<void()> change;
        canvas::MarkupNeeds want;
    };
    const Step steps[] = {
        {"nothing tracked", [] {}, {}},
        {"a typed letter", [&] { (void)s.doc.insert_text(doc::Pos::body(0, 0), "x", {}); }, {}},
        {"a tracked formatting change",
         [&] {
             (void)para(3)->format(0, 2, [](doc::props::CharProps& c) {
                 c.fmt_change = doc::props::PropChange<doc::props::CharProps>{0, c};
             });
         },
         {true, false, false}},
        {"a paragraph before it",
         [&] { s.doc.body.insert(s.doc.body.begin(), doc::para_block(doc::para::Paragraph::with_text("new", {}))); },
         {true, false, false}},
        {"the change undone",
         [&] { (void)para(4)->format(0, 2, [](doc::props::CharProps& c) { c.fmt_change = {}; }); },
         {}},
        {"a cell's formatting change",
         [&] {
             auto& t = *doc::unshare(s.doc.body[3]).table();
             t.rows[1].cells[0].props.mut().fmtChange = doc::props::PropChange<doc::props::CellProps>{};
         },
         {true, false, false}},
        {"the table removed", [&] { s.doc.body.erase(s.doc.body.begin() + 3); }, {}},
        {"text moved away",
         [&] { (void)para(5)->format(0, 3, [](doc::props::CharProps& c) { c.del = 0; }); },
         {false, true, false}},
        {"its revision no longer a move", [&] { s.doc.revisions[0].move_name.reset(); }, {false, false, true}},
        {"the last paragraph removed", [&] { s.doc.body.erase(s.doc.body.begin() + 5); }, {}},
    };
    std::shared_ptr<canvas::MarkupScan> scan;
    for (const Step& step : steps) {
        step.change();
        const canvas::MarkupNeeds whole = canvas::markup_needs(s), kept = canvas::markup_needs(s, scan);
        auto flags = [](const canvas::MarkupNeeds& n) {
            return std::array<bool, 3>{n.formatting, n.moves, n.deletions};
        };
        EXPECT_EQ(flags(whole), flags(step.want)) << step.what;
        EXPECT_EQ(flags(kept), flags(whole)) << step.what;
    }
}

// The same in a body of many chunks, where the blocks an edit left alone are passed over chunk
// by chunk: a change deep inside it is found, and so is its removal.
TEST(MarkupBalloons, NeedsFoundInALongBodyFollowEditsInsideIt) {
    std::string text;
    for (int i = 0; i < 6000; ++i) text += "paragraph " + std::to_string(i) + "\n";
    auto app = app_with(doc::Document::from_text(text));
    engine::Session& s = *app->session;
    auto mark = [&](std::uint32_t block, bool on) {
        (void)(*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block)))
            ->format(0, 2, [&](doc::props::CharProps& c) {
                if (on)
                    c.fmt_change = doc::props::PropChange<doc::props::CharProps>{0, c};
                else
                    c.fmt_change = {};
            });
    };
    std::shared_ptr<canvas::MarkupScan> scan;
    EXPECT_FALSE(canvas::markup_needs(s, scan).formatting);
    for (const std::uint32_t block : {3000u, 5999u, 0u, 4321u}) {
        SCOPED_TRACE("block " + std::to_string(block));
        mark(block, true);
        EXPECT_TRUE(canvas::markup_needs(s, scan).formatting);
        (void)s.doc.insert_text(doc::Pos::body(block / 2 + 1, 0), "x", {});
        EXPECT_TRUE(canvas::markup_needs(s, scan).formatting);
        mark(block, false);
        EXPECT_FALSE(canvas::markup_needs(s, scan).formatting);
        EXPECT_EQ(canvas::markup_needs(s, scan).formatting, canvas::markup_needs(s).formatting);
    }
}

TEST(MarkupBalloons, FormattingCardsDescribeTheirChangesUpTo64) {
    using Json = engine::Json;
    EXPECT_EQ(canvas::format_label({}), "Formatted") << "a change without details";
    EXPECT_EQ(canvas::format_label({Json{{"prop", "bold"}, {"value", true}}, Json{{"prop", "italic"}, {"value", false}},
                                    Json{{"prop", "size"}, {"value", 12}}}),
              "Formatted: Bold, Not Italic, Size: 12 pt");
    std::vector<Json> many(70, Json{{"prop", "bold"}, {"value", true}});
    std::string sixty_four = "Formatted: Bold";
    for (int i = 1; i < 64; ++i) sixty_four += ", Bold";
    EXPECT_EQ(canvas::format_label(many), sixty_four);
    EXPECT_EQ(canvas::format_label({Json{{"prop", "strike"}}, Json{{"prop", "caps"}, {"value", nullptr}}}),
              "Formatted: Strikethrough, All caps")
        << "an entry without a value reads as null";
}

// A formatting card names each property as the Style Inspector does: bold and italic set by
// their commands change the complex-script members too, which have no label of their own and
// keep their member names on the card, while the list of changes puts them into words.
TEST(MarkupBalloons, FormattingCardsNameThePropertiesAsTheInspector) {
    auto app = app_with(doc::Document::from_text("Bold words here"), true);
    engine::Session& s = *app->session;
    s.prefs.markup.balloons = layout::display::BalloonMode::revisions;
    ASSERT_TRUE(s.run("review.trackChanges", Json{{"value", true}}));
    s.selection = engine::Selection{doc::Pos::body(0, 0), doc::Pos::body(0, 4)};
    ASSERT_TRUE(s.run("format.bold", Json::object()));
    ASSERT_TRUE(s.run("format.italic", Json::object()));
    const auto changes = s.run("review.changes", Json::object());
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->size(), 1u) << changes->dump();
    EXPECT_EQ((*changes)[0]["description"], "Formatted: Bold, Bold cs, Italic, Italic cs");
    std::vector<std::string> cards;
    auto laid = s.layout();
    for (const auto& [page, list] : canvas::gather_balloons(*app, *laid, false))
        for (const auto& e : list) cards.push_back(e.balloon.label);
    EXPECT_EQ(cards, std::vector<std::string>{"Formatted: Bold, boldCs, Italic, italicCs"});
    EXPECT_EQ(canvas::format_label({Json{{"prop", "spaceAfterAuto"}, {"value", false}}}),
              "Formatted: Not spaceAfterAuto");
}

// Listing the tracked changes walks the whole body: the cards are listed once for the document
// as it is and listed again only after an edit, a new document or another interface language.
TEST(MarkupBalloons, ChangeCardsAreListedOncePerEdit) {
    doc::Document d = doc::Document::from_text("Bold words here\nmoved text\nold text");
    d.revisions = {doc::Revision{doc::RevisionKind::format, "Ann", "", std::nullopt},
                   doc::Revision{doc::RevisionKind::delete_, "Bob", "", "m1"}};
    ASSERT_TRUE((*d.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->format(0, 4, [](doc::props::CharProps& c) {
        c.fmt_change = doc::props::PropChange<doc::props::CharProps>{0, c};
        c.bold = true;
    }));
    ASSERT_TRUE((*d.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->format(0, 5, [](doc::props::CharProps& c) {
        c.del = 1;
    }));
    auto app = app_with(std::move(d), true);
    engine::Session& s = *app->session;
    s.prefs.markup.balloons = layout::display::BalloonMode::revisions;
    auto listings = [&] { return app->canvas.change_cards ? app->canvas.change_cards->listings : 0; };
    auto cards = [&] {
        auto laid = s.layout();
        std::size_t n = 0;
        for (const auto& [page, list] : canvas::gather_balloons(*app, *laid, false)) n += list.size();
        return n;
    };
    EXPECT_EQ(cards(), 2u);
    EXPECT_EQ(listings(), 3u) << "formatting, moves and deletions, each listed once";
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(cards(), 2u);
    EXPECT_EQ(listings(), 3u) << "frames without an edit list nothing";
    s.prefs.markup.formatting = false;
    EXPECT_EQ(cards(), 1u);
    s.prefs.markup.formatting = true;
    EXPECT_EQ(cards(), 2u);
    EXPECT_EQ(listings(), 3u) << "switching a kind off and on again lists nothing";

    ASSERT_TRUE(s.run("review.acceptAll", engine::Json::object())) << "the changes go";
    EXPECT_EQ(cards(), 0u);
    EXPECT_EQ(listings(), 6u) << "an edit lists them again";
    s.set_document(doc::Document::from_text("plain"));
    EXPECT_EQ(cards(), 0u);
    EXPECT_EQ(listings(), 9u) << "and so does a new document";
}

// ---- the caret in an equation ----

// While an equation is edited the caret stands at the slot of its caret position in the laid-out
// equation: left to right through the row, as tall as the slot; a position the equation does not
// have, or no equation being edited, leaves the caret to the text.
TEST(EquationCaret, TheCaretStandsAtTheSlotOfTheEquationsCaretPosition) {
    doc::para::obj::Equation eq;
    eq.linear = "x+1";
    for (const char* t : {"x", "+", "1"}) eq.math.nodes.push_back(doc::math::MNode{doc::math::MRun{t}});
    doc::Document d = doc::Document::from_text("ab cd");
    doc::props::CharProps size;
    size.size = 20;
    auto p = d.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(p);
    ASSERT_TRUE((*p)->insert_object(3, doc::para::InlineObject(eq), size));
    auto app = app_with(std::move(d), true);
    engine::Session& s = *app->session;
    const auto laid = s.layout();
    ASSERT_TRUE(laid);
    const doc::Pos at = doc::Pos::body(0, 3);
    const auto geom = layout::hit::equation_geom(*laid, at, 0);
    ASSERT_TRUE(geom);

    s.selection = engine::Selection::caret(at);
    const auto text_caret = canvas::caret_box(s, *laid);
    ASSERT_TRUE(text_caret);
    float last_x = -1;
    for (uint32_t off = 0; off <= 3; ++off) {
        s.math = engine::MathEdit{at, doc::math_edit::MathPos{{}, off}};
        const auto c = canvas::caret_box(s, *laid);
        const layout::math::Slot* slot = geom->math->slot({}, off);
        ASSERT_TRUE(c && slot) << off;
        EXPECT_EQ(c->page, geom->page);
        EXPECT_FLOAT_EQ(c->x, geom->origin.x + slot->x) << off;
        EXPECT_FLOAT_EQ(c->y, geom->origin.y - slot->y - slot->a) << "the slot's top, y down on the page";
        EXPECT_FLOAT_EQ(c->height, slot->a + slot->d);
        EXPECT_GT(c->height, 10) << "as tall as the 20-point letters";
        EXPECT_EQ(c->width, 0);
        EXPECT_GT(c->x, last_x) << "left to right through the row";
        last_x = c->x;
    }
    s.math = engine::MathEdit{at, doc::math_edit::MathPos{{{0, 0}}, 0}};
    auto c = canvas::caret_box(s, *laid);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->x, text_caret->x) << "a row the equation does not have: the text caret";
    s.math.reset();
    c = canvas::caret_box(s, *laid);
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->x, text_caret->x);
}

// A finger held still on the screen is a long touch: after the hold time, once per press; a
// finger that moves off or is lifted first, and a mouse press, are none.
TEST(LongTouch, AFingerHeldStillForTheHoldTimeOnce) {
    using K = InputEvent::Kind;
    auto press = [](bool touch, double at) {
        InputEvent e;
        e.kind = K::pointer_button;
        e.x = 100, e.y = 100, e.pressed = true, e.touch = touch, e.arrived_ms = at;
        return e;
    };
    auto moved = [](float dx) {
        InputEvent e;
        e.kind = K::pointer_moved;
        e.x = 100 + dx, e.y = 100, e.touch = true;
        return e;
    };
    InputEvent lift = press(true, 0);
    lift.pressed = false;
    InputEvent secondary = press(true, 1000);
    secondary.button = Button::secondary;
    const struct {
        const char* what;
        std::vector<InputEvent> events;
        bool long_touch;
    } cases[] = {
        {"finger held", {press(true, 1000)}, true},
        {"finger moved within the slop", {press(true, 1000), moved(5)}, true},
        {"finger moved off", {press(true, 1000), moved(7)}, false},
        {"finger lifted", {press(true, 1000), lift}, false},
        {"mouse held", {press(false, 1000)}, false},
        {"a second button leaves the finger held", {press(true, 1000), secondary}, true},
    };
    for (const auto& c : cases) {
        LongTouch t;
        for (const InputEvent& e : c.events) t.note(e);
        EXPECT_FALSE(t.due(1799)) << c.what;
        if (c.long_touch) {
            EXPECT_NEAR(t.wait_ms(1700).value_or(-1), 100, 1e-9) << c.what;
        }
        EXPECT_EQ(t.due(1800), c.long_touch) << c.what;
        EXPECT_FALSE(t.due(2500)) << c.what << ": once per press";
        EXPECT_FALSE(t.wait_ms(2500)) << c.what;
    }
}

// The window's events reach the pages through the app's input queue: a finger held on the pages
// opens the context menu as a secondary click does; a mouse press held as long opens nothing.
TEST(CanvasContextMenu, ALongTouchOpensTheMenu) {
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "finger" : "mouse");
        ToolkitContext toolkit;
        auto app = app_with(doc::Document::from_text("Some words."));
        app->startup_frames = ZuvaApp::kStartupFrames;
        InputEvent press;
        press.kind = InputEvent::Kind::pointer_button;
        press.x = 100, press.y = 100, press.pressed = true, press.touch = touch;
        press.arrived_ms = input_clock_ms();
        app->window_input.push_back(press);
        const layout::DocLayout laid;
        int long_touches = 0;
        for (int i = 0; i < 4; ++i) {
            // The press is held for the hold time after its frame.
            if (i == 1) app->long_touch.since_ms -= LongTouch::kHoldMs;
            frame_with(false, [&] {
                app->raw_input_hook();
                long_touches += app->long_touched;
                canvas::context_step(*app, laid, true, false);
            });
        }
        EXPECT_EQ(long_touches, touch ? 1 : 0);
        EXPECT_EQ(app->canvas.context_menu_open, touch);
        EXPECT_EQ(app->canvas.context_menu_anchor.has_value(), touch) << "the menu opens where the finger is";
    }
}

TEST(CanvasGrid, LinePositionsRunAcrossTheTextArea) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float origin, spacing, limit;
        std::size_t start, end;
        std::size_t count;
        float first, last;
    };
    // The drawing grid passes the area's far edge plus 0.01 point as the limit.
    const Case cases[] = {
        {72, 10, 172.01f, 0, 2000, 11, 72, 172},  // a 100-point area: both edges
        {0, 0.001f, 1000.01f, 0, 2000, 2000, 0, 1.999f},
        {0, 10, 100.01f, 5, 5, 0, 0, 0},    // start not below end
        {0, 10, 100.01f, 3, 6, 3, 30, 50},  // from the start index
        {0, 10, 0.01f, 0, 2000, 1, 0, 0},   // an empty area has its one edge
        {0, 10, -0.5f, 0, 2000, 0, 0, 0},   // the first position already lies beyond the limit
        // Only a position past the limit, or one that is no number, ends the list early.
        {nan, 10, 100, 0, 2000, 0, 0, 0},
        {0, 10, nan, 0, 2000, 0, 0, 0},
        {0, nan, 100, 0, 2000, 0, 0, 0},
        {0, inf, 100, 0, 2000, 0, 0, 0},  // 0 × inf is no number
        {5, inf, 100, 1, 2000, 0, 0, 0},
        {0, 10, inf, 0, 2000, 2000, 0, 19990},
        {3, 0, 100, 0, 2000, 2000, 3, 3},
        {50, -10, 100, 0, 4, 4, 50, 20},
    };
    for (const Case& c : cases) {
        const std::vector<float> at = canvas::grid_positions(c.origin, c.spacing, c.limit, c.start, c.end);
        ASSERT_EQ(at.size(), c.count) << c.origin << " " << c.spacing << " " << c.limit;
        if (c.count == 0) continue;
        EXPECT_FLOAT_EQ(at.front(), c.first);
        EXPECT_NEAR(at.back(), c.last, 1e-3f);
        for (std::size_t i = 0; i < at.size(); ++i)
            EXPECT_FLOAT_EQ(at[i], c.origin + static_cast<float>(c.start + i) * c.spacing);
    }
}

TEST(CanvasSelection, AColumnBlockIsItsRowsRectanglesInRowOrder) {
    auto app = app_with(doc::Document::from_text("First line of text\n\nThird line of text"));
    layout::LayoutCache cache;
    const layout::DocLayout laid = layout::layout(app->session->doc, cache, {});
    const doc::Document& d = app->session->doc;
    // Rows listed bottom first: the result keeps the list's order, not the page's.
    const std::vector<std::pair<doc::Pos, doc::Pos>> rows = {{doc::Pos::body(2, 2), doc::Pos::body(2, 8)},
                                                             {doc::Pos::body(1, 0), doc::Pos::body(1, 0)},
                                                             {doc::Pos::body(0, 2), doc::Pos::body(0, 8)}};
    std::vector<std::pair<std::size_t, geom::Rect>> expected;
    for (const auto& [a, b] : rows)
        for (const auto& r : layout::hit::selection_rects(laid, d, a, b, 0)) expected.push_back(r);
    const auto got = canvas::column_block_rects(rows, laid, d, 0);
    ASSERT_GE(got.size(), 2u);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first);
        EXPECT_EQ(got[i].second.x, expected[i].second.x);
        EXPECT_EQ(got[i].second.y, expected[i].second.y);
    }
    EXPECT_GT(got.front().second.y, got.back().second.y) << "the third line's rectangle comes first";
    EXPECT_TRUE(canvas::column_block_rects({}, laid, d, 0).empty());
}

}  // namespace
}  // namespace quirewell::interface
