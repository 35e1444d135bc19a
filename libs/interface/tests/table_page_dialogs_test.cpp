// The Insert Table, Table Properties and Page Setup dialogs without a window: what they open
// with, what their JSON shows, which command arguments OK builds, and the page setup applied as
// one undo step that is put back whole when a command fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd/records.hpp"
#include "engine/cmd_error.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/page_setup.hpp"
#include "interface/dialogs/paragraph.hpp"
#include "interface/dialogs/tables.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/number_field.hpp"
#include "token_sets.hpp"
#include "toolkit_context.hpp"
#include "user_unit.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// The arguments of `para.set` for what the user changed: {"props", "onPage"}, the alignment and
// the side indents as seen on the page (sent again when the direction changed, so that the
// paragraphs keep their look); none when nothing changed.
std::optional<Json> paragraph_changes(const ParagraphForm& f);
// What OK of Insert Table and Table Properties does with the form: runs the command (Table
// Properties only when something changed).
void apply(dialogs::DialogContext& ctx, const InsertTableForm& f);
void apply(dialogs::DialogContext& ctx, const TablePropertiesForm& f);
// Adds mirror margins, the document grid, the section direction and the vertical alignment
// where the form changed them, then runs the whole list as one undo step; at the first failure
// the session is put back as it was and that failure's text is given.
std::optional<std::string> apply_page_setup(dialogs::DialogContext& ctx, const PageSetupForm& f,
                                            LayoutCommands commands);
// What the paper-size box shows: the name of the standard size the paper (in the unit) matches,
// as the standard spells it, or "Custom size" (translated) when it matches none or the user chose
// a custom size.
std::string paper_caption(const PageSetupForm& f, float factor);
// The standard size the paper (in the unit) matches, none while `paper_custom` is set: the entry
// the paper-size list highlights; none highlights "Custom size".
std::optional<std::string_view> paper_match(const PageSetupForm& f, float factor);
// Picking a standard paper: its size in the unit, the longer side first when landscape.
void pick_paper(PageSetupForm& f, float width_pt, float height_pt, float factor);
// Turns the paper to the form's orientation (the frame after an orientation click).
void turn_paper(PageSetupForm& f);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::apply;
using detail::apply_page_setup;
using detail::paper_caption;
using detail::paper_match;
using detail::paragraph_changes;
using detail::pick_paper;
using detail::turn_paper;
}  // namespace quirewell::interface::dialogs
namespace quirewell::interface::widgets::detail {
float settle_number(double edited, float before, float lo, float hi);
std::optional<float> read_measure(std::string_view typed, geom::Unit unit);
}  // namespace quirewell::interface::widgets::detail

namespace quirewell::interface {
namespace dialogs::detail {
std::string table_picker_caption(std::optional<std::pair<uint32_t, uint32_t>> covered);
std::pair<theme::Rgba, theme::Rgba> table_picker_cell(const theme::Tokens& tokens, bool lit);
ScreenRect table_picker_cell_rect(const ScreenRect& cell, float pixels_per_point);
}  // namespace dialogs::detail
namespace {

using Json = nlohmann::json;
using dialogs::LayoutCommands;
using dialogs::PageSetupForm;
using dialogs::TableForm;

// ---- stand-ins for the commands the dialogs run: they log their arguments, change the
// document a little (so that each makes an undo step) and refuse when told to ----

std::vector<std::pair<std::string, Json>> g_sent;
std::string g_refuse;  // the id of the command that fails

constexpr const char* kStandIns[] = {"layout.size",         "layout.orientation", "layout.margins",
                                     "layout.documentGrid", "layout.sectionRtl",  "layout.verticalAlign",
                                     "insert.table",        "table.properties"};

template <std::size_t N>
engine::CmdResult stand_in(engine::Session& s, const Json& args) {
    g_sent.emplace_back(kStandIns[N], args);
    if (g_refuse == kStandIns[N]) return std::unexpected(engine::CmdError::plain("the stand-in refused"));
    s.doc.lastSection.header += 1;
    return Json::object();
}

template <std::size_t... N>
std::vector<engine::CommandSpec> stand_in_records(std::index_sequence<N...>) {
    return {engine::CommandSpec{kStandIns[N], kStandIns[N], "", "", "", engine::always, &stand_in<N>, true}...};
}

// A document of a paragraph, a 2 × 3 table over grid widths 100, 120 and 140, and a paragraph.
doc::Document table_document() {
    doc::Document d = doc::Document::from_text("before\nafter");
    doc::table::Table t(2, 3, 360);
    t.grid = {100, 120, 140};
    EXPECT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(t))));
    return d;
}

struct TablePageShell {
    std::unique_ptr<ZuvaApp> app;
    explicit TablePageShell(doc::Document d = doc::Document::from_text("words"), bool stand_ins = true) {
        std::vector<engine::CommandSpec> records = engine::cmd::registry().records();
        if (stand_ins) {
            auto more = stand_in_records(std::make_index_sequence<std::size(kStandIns)>());
            records.insert(records.end(), more.begin(), more.end());
        }
        app = std::make_unique<ZuvaApp>(std::make_unique<engine::Session>(std::move(d), engine::Registry(records)),
                                        Services{}, nullptr);
        g_sent.clear();
        g_refuse.clear();
    }
    engine::Session& s() { return *app->session; }
    void caret(std::vector<uint32_t> path) {
        s().selection = engine::Selection::caret(doc::Pos{doc::StoryRef::Body(), doc::Path(std::move(path)), 0});
    }
    // The user's unit of the interface, the one before it back when the shell goes.
    UserUnit user_unit{options::UNIT};
    void unit(geom::Unit u) { options::UNIT = u; }
    doc::table::Table& table() { return *s().doc.body[1].make_mut().table(); }
    std::optional<dialogs::Dialog> open(std::string_view name) { return dialogs::Dialog::open(name, *app); }
};

// ---- Insert Table ----

TEST(InsertTableDialog, OpensWithTwoRowsAndFiveColumnsAndSendsThem) {
    TablePageShell sh;
    auto d = sh.open("insertTable");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(), "insertTable");
    EXPECT_EQ(d->to_json(), (Json{{"dialog", "insertTable"}, {"rows", 2}, {"cols", 5}}));
    auto* f = d->get<dialogs::InsertTableForm>();
    ASSERT_TRUE(f);
    dialogs::apply(*sh.app, *f);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].first, "insert.table");
    EXPECT_EQ(g_sent[0].second, (Json{{"rows", 2}, {"cols", 5}}));
    EXPECT_TRUE(g_sent[0].second["rows"].is_number_integer());
}

TEST(InsertTableDialog, TheCommandPutsTheTableAtTheCaret) {
    TablePageShell sh(doc::Document::from_text("words"), false);
    sh.caret({0});
    dialogs::InsertTableForm f{3, 4};
    dialogs::apply(*sh.app, f);
    const auto* t = sh.s().doc.table(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows.size(), 3u);
    EXPECT_EQ(t->grid.size(), 4u);
}

// ---- the Table menu's grid picker ----

TEST(TableGridPicker, HoverLightsTheBlockFromTheNextFrameAndAClickInsertsThatSize) {
    TablePageShell sh;
    ToolkitContext toolkit;
    using Size = std::pair<uint32_t, uint32_t>;
    ImVec2 last;  // the top-left corner of the bottom-right cell
    auto frame = [&](ImVec2 mouse, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        dialogs::table_grid_picker(*sh.app);
        last = ImGui::GetItemRectMin();
        ImGui::End();
        ImGui::Render();
    };
    const ImGuiID key = memory::id("table_picker_hover");
    EXPECT_FALSE(memory::get<Size>(key));
    frame(ImVec2(-100, -100), false);
    EXPECT_FALSE(memory::get<Size>(key)) << "a frame without a hovered cell remembers nothing";
    // The cell of row r, column c, 16 points square with 2 between cells.
    auto cell = [&](int r, int c) { return ImVec2(last.x - (10 - c) * 18 + 8, last.y - (8 - r) * 18 + 8); };
    frame(cell(3, 4), false);
    ASSERT_TRUE(memory::get<Size>(key));
    EXPECT_EQ(*memory::get<Size>(key), (Size{3, 4}));
    frame(cell(8, 10), false);
    EXPECT_EQ(*memory::get<Size>(key), (Size{8, 10}));
    frame(ImVec2(390, 290), false);
    EXPECT_FALSE(memory::get<Size>(key)) << "leaving the block forgets the cell";

    frame(cell(3, 4), false);
    frame(cell(3, 4), true);
    frame(cell(3, 4), false);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::pair<std::string, Json>{"insert.table", Json{{"rows", 3}, {"cols", 4}}}));
    memory::forget();
}

// Cells inside the hovered size take the accent's tint and the accent, the others the page's
// colour and the strong border, in both themes.
TEST(TableGridPicker, CellColoursFollowTheTheme) {
    using theme::Rgba;
    struct Case {
        theme::Tokens tokens;
        bool lit;
        Rgba fill, outline;
    };
    const Case cases[] = {
        {light_tokens(), true, {0xDD, 0xE3, 0xF8, 255}, {0x3B, 0x5B, 0xDB, 255}},
        {light_tokens(), false, {0xFF, 0xFF, 0xFF, 255}, {0xC8, 0xC8, 0xC8, 255}},
        {dark_tokens(), true, {0x2E, 0x3A, 0x66, 255}, {0x7A, 0x93, 0xF0, 255}},
        {dark_tokens(), false, {0x1E, 0x1E, 0x1E, 255}, {0x55, 0x55, 0x55, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tokens.dark ? "dark" : "light") + (c.lit ? " lit" : " plain"));
        const auto [fill, outline] = dialogs::detail::table_picker_cell(c.tokens, c.lit);
        EXPECT_EQ(fill, c.fill);
        EXPECT_EQ(outline, c.outline);
    }
}

// A cell is painted with its edges on whole pixels of the display: at 1.25 pixels a point, a cell
// at 10.3 points starts on pixel 13 (10.4 points); its 16 points stay 20 pixels wherever it starts.
TEST(TableGridPicker, CellsArePaintedOnWholePixels) {
    struct Case {
        float ppp;
        ScreenRect cell, painted;
    };
    const Case cases[] = {
        {1, {10.3f, 4.6f, 16, 16}, {10, 5, 16, 16}},          {1.25f, {10.3f, 4.6f, 16, 16}, {10.4f, 4.8f, 16, 16}},
        {1.5f, {0.2f, 0.2f, 16, 16}, {0, 0, 16, 16}},         {2, {7.3f, 7.2f, 16, 16}, {7.5f, 7, 16, 16}},
        {1.1f, {0, 0, 16, 16}, {0, 0, 18 / 1.1f, 18 / 1.1f}},  // 17.6 pixels become 18
        {0, {10.3f, 4.6f, 16, 16}, {10, 5, 16, 16}},           // no scale known: whole points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppp);
        const ScreenRect r = dialogs::detail::table_picker_cell_rect(c.cell, c.ppp);
        EXPECT_NEAR(r.x, c.painted.x, 1e-4f);
        EXPECT_NEAR(r.y, c.painted.y, 1e-4f);
        EXPECT_NEAR(r.w, c.painted.w, 1e-4f);
        EXPECT_NEAR(r.h, c.painted.h, 1e-4f);
    }
}

TEST(TableGridPicker, CaptionNamesColumnsThenRows) {
    EXPECT_EQ(dialogs::detail::table_picker_caption(std::nullopt), "Insert Table");
    EXPECT_EQ(dialogs::detail::table_picker_caption(std::pair<uint32_t, uint32_t>{0, 0}), "Insert Table");
    EXPECT_EQ(dialogs::detail::table_picker_caption(std::pair<uint32_t, uint32_t>{3, 5}), "5\u00D73 Table");
}

// ---- Table Properties: reading ----

TEST(TablePropertiesDialog, OpensOnlyWithTheCaretInATableCell) {
    TablePageShell sh(table_document(), false);
    sh.caret({0});
    EXPECT_FALSE(sh.open("tableProperties"));
    // The command without settings asks for the dialog; outside a table it is not available.
    EXPECT_FALSE(sh.app->run("table.properties", Json::object()));
    EXPECT_FALSE(sh.app->dialog);

    sh.caret({1, 0, 1, 0});
    auto d = sh.open("tableProperties");
    ASSERT_TRUE(d);
    const Json j = d->to_json();
    EXPECT_EQ(j["dialog"], "tableProperties");
    EXPECT_FALSE(j.contains("message"));
    ASSERT_TRUE(j["form"].is_object());
    EXPECT_EQ(j["form"].size(), 14u);
    EXPECT_EQ(*sh.app->run("table.properties", Json::object()), (Json{{"pending", "tableProperties"}}));
    ASSERT_TRUE(sh.app->dialog);
    EXPECT_EQ(sh.app->dialog->name(), "tableProperties");
}

TEST(TablePropertiesDialog, ReadsTheTableRowColumnAndCellInTheUnit) {
    TablePageShell sh(table_document());
    sh.unit(geom::Unit::points);
    sh.caret({1, 1, 2, 0});
    // The third cell of a row whose first two span 2 and 0 columns starts at grid column 3.
    doc::table::Table& t = sh.table();
    t.grid = {100, 120, 140, 160, 180};
    t.rows[1].cells[0].props.mut().span = 2;
    t.rows[1].cells[1].props.mut().span = 0;
    t.rows[1].props.mut().height = 30;
    t.rows[1].props.mut().heightRule = doc::props::HeightRule::auto_;
    t.rows[1].props.mut().cantSplit = true;
    t.rows[1].props.mut().header = true;
    t.rows[1].cells[2].props.mut().valign = doc::props::VAlign::bottom;
    t.props.mut().align = doc::props::Align::justify;
    t.props.mut().indent = 9;
    t.props.mut().bidiVisual = true;
    t.rows[1].cells[2].props.mut().width.reset();
    auto f = TableForm::read(*sh.app);
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->columnWidth, 160);
    EXPECT_FALSE(f->rowHeightOn) << "a height with the rule auto is not specified";
    EXPECT_FLOAT_EQ(f->rowHeight, 30);
    EXPECT_FALSE(f->allowBreak);
    EXPECT_TRUE(f->headerRow);
    EXPECT_EQ(f->valign, "bottom");
    EXPECT_EQ(f->align, "left") << "justified tables show as left";
    EXPECT_FLOAT_EQ(f->indent, 9);
    EXPECT_TRUE(f->rtl);
    EXPECT_FALSE(f->cellWidthOn);
    EXPECT_FLOAT_EQ(f->cellWidth, 72);

    // A row without a height shows 18 points; a grid shorter than the column gives 72 points.
    t.rows[1].props.mut().height.reset();
    t.grid = {100};
    f = TableForm::read(*sh.app);
    EXPECT_FLOAT_EQ(f->rowHeight, 18);
    EXPECT_FLOAT_EQ(f->columnWidth, 72);
}

TEST(TablePropertiesDialog, TableWidthFromPercentageAbsoluteWidthOrTextWidth) {
    struct Case {
        const char* what;
        std::optional<float> pct, width;
        float margins;  // left and right
        geom::Unit unit;
        bool on;
        float shown;
    };
    const Case cases[] = {
        {"percentage wins, capped at 100", 150.0f, 300.0f, 72, geom::Unit::points, true, 468},
        {"a zero percentage counts for nothing", 0.0f, std::nullopt, 72, geom::Unit::points, false, 468},
        {"half the text width in inches", 50.0f, std::nullopt, 72, geom::Unit::inches, true, 3.25f},
        {"absolute width", std::nullopt, 300.0f, 72, geom::Unit::points, true, 300},
        {"margins leaving less than 18 points", std::nullopt, std::nullopt, 300, geom::Unit::points, false, 18},
    };
    for (const Case& c : cases) {
        TablePageShell sh(table_document());
        sh.unit(c.unit);
        sh.caret({1, 0, 0, 0});
        sh.table().props.mut().widthPct = c.pct;
        sh.table().props.mut().width = c.width;
        sh.s().doc.lastSection.marginLeft = sh.s().doc.lastSection.marginRight = c.margins;
        auto d = sh.open("tableProperties");
        ASSERT_TRUE(d) << c.what;
        const Json form = d->to_json()["form"];
        EXPECT_EQ(form["widthOn"], c.on) << c.what;
        EXPECT_NEAR(form["width"].get<double>(), c.shown, 1e-4) << c.what;
    }
}

TEST(TablePropertiesDialog, ReadsTheInnermostOfNestedTables) {
    doc::Document d = table_document();
    doc::table::Table inner(1, 2, 100);
    inner.grid = {33, 67};
    inner.rows[0].cells[1].props.mut().width = 50;
    auto* outer = d.body[1].make_mut().table();
    outer->rows[0].cells[0].blocks = doc::Blocks{};
    ASSERT_TRUE(d.insert_block(doc::StoryRef::Body(), doc::Path{1, 0, 0, 0}, doc::Block(std::move(inner))));
    TablePageShell sh(std::move(d));
    sh.unit(geom::Unit::points);
    sh.caret({1, 0, 0, 0, 0, 1, 0});
    auto f = TableForm::read(*sh.app);
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->columnWidth, 67);
    EXPECT_TRUE(f->cellWidthOn);
    EXPECT_FLOAT_EQ(f->cellWidth, 50);
}

// ---- Table Properties: what OK sends ----

TEST(TablePropertiesDialog, ChangesHoldOnlyWhatTheUserChanged) {
    TableForm base;
    base.widthOn = true;
    base.width = 5;
    base.rowHeightOn = true;
    base.rowHeight = 1;
    base.cellWidth = 2;
    struct Case {
        const char* what;
        void (*edit)(TableForm&);
        geom::Unit unit;
        Json expected;
    };
    const Case cases[] = {
        {"nothing", [](TableForm&) {}, geom::Unit::inches, Json::object()},
        {"preferred width off", [](TableForm& f) { f.widthOn = false; }, geom::Unit::inches, Json{{"width", nullptr}}},
        {"width edited", [](TableForm& f) { f.width = 6; }, geom::Unit::inches, Json{{"width", 432.0}}},
        {"exact only", [](TableForm& f) { f.rowExact = true; }, geom::Unit::inches,
         Json{{"rowHeight", 72.0}, {"rowHeightRule", "exact"}}},
        {"height off", [](TableForm& f) { f.rowHeightOn = false; }, geom::Unit::inches,
         Json{{"rowHeight", nullptr}, {"rowHeightRule", "atLeast"}}},
        {"a change below a ten-thousandth", [](TableForm& f) { f.indent = 0.00005f; }, geom::Unit::inches,
         Json::object()},
        {"indent in centimeters", [](TableForm& f) { f.indent = 1; }, geom::Unit::centimeters,
         Json{{"indent", 28.34645652770996}}},
        {"cell width switched on", [](TableForm& f) { f.cellWidthOn = true; }, geom::Unit::centimeters,
         Json{{"cellWidth", static_cast<double>(2 * 28.346457f)}}},
        {"a cell width edited while off", [](TableForm& f) { f.cellWidth = 3; }, geom::Unit::inches, Json::object()},
        {"flags and texts",
         [](TableForm& f) {
             f.align = "center";
             f.rtl = true;
             f.allowBreak = false;
             f.headerRow = true;
             f.valign = "bottom";
             f.columnWidth = 1;
         },
         geom::Unit::points,
         Json{{"align", "center"},
              {"rtl", true},
              {"allowBreak", false},
              {"headerRow", true},
              {"valign", "bottom"},
              {"columnWidth", 1.0}}},
        {"a length too large for a float", [](TableForm& f) { f.width = 3e38f; }, geom::Unit::inches,
         Json{{"width", nullptr}}},
    };
    for (const Case& c : cases) {
        const UserUnit unit(c.unit);
        TableForm f = base;
        c.edit(f);
        EXPECT_EQ(TableForm::changes(f, base), c.expected) << c.what;
    }
    const UserUnit inches(geom::Unit::inches);
    // With the height switched off before and after, switching "exact" sends nothing.
    TableForm off = base;
    off.rowHeightOn = false;
    TableForm exact = off;
    exact.rowExact = true;
    EXPECT_EQ(TableForm::changes(exact, off), Json::object());
    // A length that is not a number never counts as changed.
    TableForm nan = base;
    nan.indent = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TableForm::changes(nan, base), Json::object());
}

TEST(TablePropertiesDialog, OkRunsTheCommandOnceOnlyWhenSomethingChanged) {
    TablePageShell sh(table_document());
    sh.unit(geom::Unit::centimeters);
    sh.caret({1, 0, 0, 0});
    auto d = sh.open("tableProperties");
    ASSERT_TRUE(d);
    auto* f = d->get<dialogs::TablePropertiesForm>();
    dialogs::apply(*sh.app, *f);
    EXPECT_TRUE(g_sent.empty()) << "an unchanged form runs nothing";
    f->form.cellWidthOn = true;
    f->form.cellWidth = 2.54f;
    dialogs::apply(*sh.app, *f);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].first, "table.properties");
    EXPECT_NEAR(g_sent[0].second["cellWidth"].get<double>(), 72, 1e-4);
    EXPECT_EQ(g_sent[0].second.size(), 1u);
}

TEST(TablePropertiesDialog, OkAppliesTheChanges) {
    TablePageShell sh(table_document(), false);
    sh.caret({1, 0, 0, 0});
    auto d = sh.open("tableProperties");
    ASSERT_TRUE(d);
    auto* f = d->get<dialogs::TablePropertiesForm>();
    f->form.headerRow = true;
    EXPECT_FALSE(d->to_json().contains("message"));
    dialogs::apply(*sh.app, *f);
    EXPECT_TRUE(sh.s().doc.body[1]->table()->rows[0].props->header);
}

// ---- the user's unit ----

// The forms hold lengths in the interface's unit and send them in points, whatever unit the
// session itself names: here the session says points and the interface centimetres.
TEST(DialogLengths, FormsFollowTheInterfacesUnitRatherThanTheSessions) {
    TablePageShell sh(table_document());
    sh.s().prefs.measurementUnits = geom::Unit::points;
    sh.unit(geom::Unit::centimeters);
    sh.caret({0});
    ASSERT_TRUE(sh.s().run("para.set", Json{{"props", {{"indentLeft", 36}}}}));
    constexpr double kCm = 72 / 2.54;
    struct Case {
        const char* dialog;
        std::vector<uint32_t> caret;
        Json::json_pointer shown;
        double shown_cm;
        // Puts a length into the opened form and gives it as sent.
        Json (*send)(TablePageShell&, dialogs::Dialog&);
        double sent_pt;
    };
    const Case cases[] = {
        {"paragraph",
         {0},
         "/left"_json_pointer,
         36 / kCm,
         [](TablePageShell&, dialogs::Dialog& d) {
             dialogs::ParagraphForm f = *d.get<dialogs::ParagraphForm>();
             f.left = 2.54f;
             return dialogs::paragraph_changes(f).value_or(Json())["onPage"]["left"];
         },
         72},
        {"pageSetup",
         {0},
         "/top"_json_pointer,
         2.54,
         [](TablePageShell& sh, dialogs::Dialog& d) {
             PageSetupForm& f = *d.get<PageSetupForm>();
             f.top = 1.27f;
             EXPECT_TRUE(dialogs::apply(*sh.app, f)) << f.message;
             for (const auto& [id, args] : g_sent)
                 if (id == "layout.margins") return args["top"];
             return Json();
         },
         36},
        {"tableProperties",
         {1, 0, 0, 0},
         "/form/columnWidth"_json_pointer,
         100 / kCm,
         [](TablePageShell& sh, dialogs::Dialog& d) {
             auto& f = *d.get<dialogs::TablePropertiesForm>();
             f.form.columnWidth = 2.54f;
             dialogs::apply(*sh.app, f);
             return g_sent.empty() ? Json() : g_sent.back().second["columnWidth"];
         },
         72},
        {"columns",
         {0},
         "/textWidth"_json_pointer,
         468 / kCm,
         [](TablePageShell&, dialogs::Dialog& d) {
             auto& f = std::get<dialogs_insert::ColumnsForm>(d.get<dialogs_insert::InsertDialog>()->form);
             f.preset("two");
             f.cols[0].second = 2.54f;
             f.rebalance(0);
             return f.params()["space"];
         },
         72},
    };
    for (const Case& c : cases) {
        g_sent.clear();
        sh.unit(geom::Unit::centimeters);  // a command run through the shell brings the session's back
        sh.caret(c.caret);
        auto d = sh.open(c.dialog);
        ASSERT_TRUE(d) << c.dialog;
        const Json shown = d->to_json()[c.shown];
        ASSERT_TRUE(shown.is_number()) << c.dialog << " " << d->to_json().dump();
        EXPECT_NEAR(shown.get<double>(), c.shown_cm, 1e-4) << c.dialog;
        const Json sent = c.send(sh, *d);
        ASSERT_TRUE(sent.is_number()) << c.dialog << " sent " << sent.dump();
        EXPECT_NEAR(sent.get<double>(), c.sent_pt, 1e-3) << c.dialog;
    }
}

// ---- number fields ----

TEST(NumberFields, AnEditIsHeldToTheRangeAndANonNumberIsRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(30, 5, 0.1f, 22), 22);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(-3, 5, 0.1f, 22), 0.1f);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(7, 5, 0.1f, 22), 7);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(inf, 5, 0.1f, 22), 5);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(std::numeric_limits<float>::quiet_NaN(), 5, 1, 0), 5);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(-inf, 5, 1, 0), 5);
    EXPECT_FLOAT_EQ(widgets::detail::settle_number(-400, 5, 1, 0), -400) << "no range";
}

TEST(NumberFields, ATypedLengthIsReadInTheFieldsUnit) {
    const struct {
        const char* typed;
        geom::Unit unit;
        std::optional<float> want;
    } cases[] = {
        {"2,54", geom::Unit::centimeters, 2.54f},    {"2.54", geom::Unit::centimeters, 2.54f},
        {"1 in", geom::Unit::centimeters, 2.54f},    {"12 pt", geom::Unit::inches, 12.0f / 72},
        {"1 2 cm", geom::Unit::centimeters, 12.0f},  {"\u00A03\tmm ", geom::Unit::millimeters, 3.0f},
        {"", geom::Unit::centimeters, std::nullopt}, {"   ", geom::Unit::centimeters, std::nullopt},
        {"wide", geom::Unit::inches, std::nullopt},  {"3 furlongs", geom::Unit::inches, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<float> got = interface::widgets::detail::read_measure(c.typed, c.unit);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.typed;
        if (got) {
            EXPECT_NEAR(*got, *c.want, 1e-4f) << c.typed;
        }
    }
}

TEST(NumberFields, TextTypedIntoALengthFieldIsReadWithItsUnitWhenTheFieldIsLeft) {
    ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    float value = 1;
    bool changed = false, blank = false;
    std::optional<std::string> shown;
    ImVec2 centre;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("##length_test");
        changed = dialogs::length_field("##width", value, geom::Unit::centimeters, 0.1f, 0, 50, blank) || changed;
        shown = widgets::number_field_text();
        centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                        (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
    };
    // Opens the text box with a double click and types `text` over what it holds; with `escape`
    // Escape then closes it, else Enter.
    const auto type = [&](const char* text, bool escape = false) {
        changed = false;
        for (int i = 0; i < 40; ++i) frame_with(false, draw);  // no double-click with the last click
        io.MousePos = centre;
        frame_with(false, draw);
        for (int i = 0; i < 2; ++i) {  // a double-click
            io.MouseDown[0] = true;
            frame_with(false, draw);
            io.MouseDown[0] = false;
            frame_with(false, draw);
        }
        frame_with(false, draw);  // the text box takes the keyboard
        io.KeysDown[io.KeyMap[ImGuiKey_A]] = io.KeyCtrl = true;
        frame_with(false, draw);
        io.KeysDown[io.KeyMap[ImGuiKey_A]] = io.KeyCtrl = false;
        io.AddInputCharactersUTF8(text);
        frame_with(false, draw);
        EXPECT_EQ(shown, std::optional<std::string>(text)) << "while typing the box shows what is typed";
        if (escape) {
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
            frame_with(false, draw);
            io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = false;
        } else {
            frame_with(true, draw);
        }
        frame_with(false, draw);
    };
    struct Case {
        const char* typed;
        float value;        // after it
        bool moves;         // the field reported a change
        const char* shows;  // after the text box closed
    };
    const Case cases[] = {
        {"1 in", 2.54f, true, "2.54 cm"},    {"2,5", 2.5f, true, "2.5 cm"},
        {"nonsense", 2.5f, false, "2.5 cm"}, {"99 cm", 50, true, "50 cm"},  // held to the field's range
        {"1 2 mm", 1.2f, true, "1.2 cm"},
    };
    for (const Case& c : cases) {
        type(c.typed);
        EXPECT_NEAR(value, c.value, 1e-4f) << c.typed;
        EXPECT_EQ(changed, c.moves) << c.typed;
        EXPECT_EQ(shown, std::optional<std::string>(c.shows)) << c.typed;
    }
    // Escape puts back the value the box opened with, exactly.
    value = 1.2345f;
    type("7", true);
    EXPECT_EQ(value, 1.2345f);
    EXPECT_EQ(shown, std::optional<std::string>("1.23 cm"));
    // A blank field shows no number, yet takes a typed one.
    blank = true;
    frame_with(false, draw);
    EXPECT_EQ(shown, std::optional<std::string>(""));
    type("3");
    EXPECT_NEAR(value, 3, 1e-6f);
    EXPECT_EQ(shown, std::optional<std::string>(""));
    blank = false;
    frame_with(false, draw);
    EXPECT_EQ(shown, std::optional<std::string>("3 cm"));
}

// Dragging a length field moves its value by the speed for each point dragged, rounded to the
// decimals it shows and held to its range.
TEST(NumberFields, ADraggedLengthMovesByTheSpeedWithinTheRange) {
    ToolkitContext toolkit;
    ImGuiIO& io = ImGui::GetIO();
    float value = 1;
    ImVec2 centre;
    std::optional<std::string> shown;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("##drag_test");
        dialogs::length_field("##width", value, geom::Unit::centimeters, 0.01f, 0.5f, 1.5f);
        shown = widgets::number_field_text();
        centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
                        (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
    };
    frame_with(false, draw);
    io.MousePos = centre;
    frame_with(false, draw);
    io.MouseDown[0] = true;
    frame_with(false, draw);
    for (int i = 1; i <= 20; ++i) {
        io.MousePos = ImVec2(centre.x + i, centre.y);
        frame_with(false, draw);
    }
    EXPECT_NEAR(value, 1.2f, 0.021f) << "about 0.01 a point";
    EXPECT_FLOAT_EQ(value * 100, std::round(value * 100)) << "rounded to two decimals";
    for (int i = 1; i <= 100; ++i) {
        io.MousePos = ImVec2(centre.x + 20 + i, centre.y);
        frame_with(false, draw);
    }
    EXPECT_FLOAT_EQ(value, 1.5f) << "held to the range";
    EXPECT_EQ(shown, std::optional<std::string>("1.5 cm"));
    io.MouseDown[0] = false;
    frame_with(false, draw);
}

// ---- Page Setup: opening ----

TEST(PageSetupDialog, OpensWithTheCaretSectionInTheUnit) {
    doc::Document d = doc::Document::from_text("one\ntwo");
    d.lastSection.pageW = 595.28f;
    d.lastSection.pageH = 841.89f;
    d.lastSection.marginTop = 72;
    d.lastSection.marginLeft = 56.692913f;
    d.lastSection.rtl = true;
    d.lastSection.valign = doc::section::PageVAlign::justify;
    d.lastSection.docGrid = doc::section::DocGrid{doc::section::DocGridType::linesAndChars, 18, -40000};
    d.settings.mirrorMargins = true;
    TablePageShell sh(std::move(d));
    sh.unit(geom::Unit::centimeters);
    sh.caret({1});
    auto dlg = sh.open("pageSetup");
    ASSERT_TRUE(dlg);
    const Json j = dlg->to_json();
    EXPECT_EQ(j["dialog"], "pageSetup");
    EXPECT_NEAR(j["top"].get<double>(), 2.54, 1e-5);
    EXPECT_NEAR(j["left"].get<double>(), 2.0, 1e-5);
    EXPECT_NEAR(j["paper"][0].get<double>(), 21.0, 1e-3);
    EXPECT_NEAR(j["paper"][1].get<double>(), 29.7, 1e-3);
    EXPECT_EQ(j["paper"], j["paper_was"]);
    EXPECT_EQ(j["mirror"], true);
    EXPECT_EQ(j["rtl"], true);
    EXPECT_EQ(j["valign"], "justify");
    EXPECT_EQ(j["paper_custom"], false);
    EXPECT_EQ(j["message"], "");
    ASSERT_TRUE(j["grid"].is_array());
    EXPECT_EQ(j["grid"][0], 2);
    EXPECT_EQ(j["grid"], j["grid_was"]);
    for (const char* member : {"top", "bottom", "left", "right", "landscape", "mirror", "grid", "grid_was", "rtl",
                               "paper", "paper_was", "paper_custom", "message", "valign"})
        EXPECT_TRUE(j.contains(member)) << member;

    // A grid that would allow more than 1000 characters per line or lines per page shows 1000.
    doc::section::SectionProps& sect = sh.s().doc.lastSection;
    sect.pageW = sect.pageH = 1584;
    sect.marginLeft = sect.marginRight = sect.marginTop = sect.marginBottom = 36;
    sect.docGrid = doc::section::DocGrid{doc::section::DocGridType::snapToChars, 1, -100000};
    dlg = sh.open("pageSetup");
    EXPECT_EQ(dlg->to_json()["grid"], (Json{3, 1000, 1000}));
    sect.docGrid = doc::section::DocGrid{doc::section::DocGridType::lines, 36, 0};
    dlg = sh.open("pageSetup");
    EXPECT_EQ(dlg->to_json()["grid"][1], 42);
}

TEST(PageSetupDialog, ReadsTheSectionThatHoldsTheCaret) {
    doc::Document d = doc::Document::from_text("first\nsecond");
    doc::section::SectionProps a4;
    a4.pageW = 595.28f;
    a4.pageH = 841.89f;
    a4.landscape = true;
    d.body[0].make_mut().para()->section = doc::section::SectionProps(a4);
    TablePageShell sh(std::move(d));
    sh.unit(geom::Unit::points);
    sh.caret({0});
    Json j = sh.open("pageSetup")->to_json();
    EXPECT_NEAR(j["paper"][0].get<double>(), 595.28, 1e-3);
    EXPECT_EQ(j["landscape"], true);
    sh.caret({1});
    j = sh.open("pageSetup")->to_json();
    EXPECT_EQ(j["paper"], (Json{612.0, 792.0}));
    EXPECT_EQ(j["landscape"], false);
}

// From a header the dialog shows the section the header belongs to, and OK compares the form
// with that section: an unchanged direction and alignment send nothing.
TEST(PageSetupDialog, FromAHeaderItShowsAndAppliesTheHeadersSection) {
    doc::Document d = doc::Document::from_text("body");
    const uint32_t header =
        d.add_part(doc::PartKind::header, {doc::para_block(doc::para::Paragraph::with_text("top", {}))});
    d.lastSection.headers.default_ = header;
    d.lastSection.rtl = true;
    d.lastSection.valign = doc::section::PageVAlign::center;
    d.lastSection.pageW = 595.28f;
    d.lastSection.pageH = 841.89f;
    TablePageShell sh(std::move(d));
    sh.unit(geom::Unit::points);
    sh.s().selection = engine::Selection::caret(doc::Pos{doc::StoryRef::Part(header), doc::Path::top(0), 1});
    auto dlg = sh.open("pageSetup");
    ASSERT_TRUE(dlg);
    const Json j = dlg->to_json();
    EXPECT_EQ(j["valign"], "center");
    EXPECT_EQ(j["rtl"], true);
    EXPECT_NEAR(j["paper"][0].get<double>(), 595.28, 1e-3);
    PageSetupForm f = *dlg->get<PageSetupForm>();
    f.rtl = true;
    f.valign = doc::section::PageVAlign::center;
    EXPECT_FALSE(dialogs::apply_page_setup(*sh.app, f, {}));
    EXPECT_TRUE(g_sent.empty()) << g_sent.front().first;
}

// ---- Page Setup: the paper box ----

TEST(PageSetupDialog, PaperBoxNamesStandardSizesInEitherOrientation) {
    struct Case {
        float w, h;
        bool custom;
        const char* shown;
        const char* highlighted;  // the list entry drawn selected; none: "Custom size"
    };
    const Case cases[] = {{595.5f, 842, false, "A4", "A4"},
                          {600, 800, false, "Custom size", nullptr},
                          {841.89f, 595.28f, false, "A4", "A4"},
                          {792, 612, false, "Letter", "Letter"},
                          {612, 792, true, "Custom size", nullptr}};  // chosen: no size is highlighted
    for (const Case& c : cases) {
        PageSetupForm f;
        f.paper = {c.w, c.h};
        f.paper_custom = c.custom;
        EXPECT_EQ(dialogs::paper_caption(f, 1), c.shown) << c.w << " x " << c.h;
        EXPECT_EQ(dialogs::paper_match(f, 1),
                  c.highlighted ? std::optional<std::string_view>(c.highlighted) : std::nullopt)
            << c.w << " x " << c.h;
        // The same paper in centimetres names the same size.
        f.paper = {c.w / 28.346457f, c.h / 28.346457f};
        EXPECT_EQ(dialogs::paper_caption(f, 28.346457f), c.shown);
    }
}

// The catalogues translate "Letter" as the letter a template writes; the paper keeps its name.
TEST(PageSetupDialog, PaperBoxKeepsTheStandardNamesInEveryLanguage) {
    for (const char* code : {"de", "ru", "ja"}) {
        i18n::CURRENT = *i18n::Lang::from_code(code);
        PageSetupForm f;
        f.paper = {612, 792};
        EXPECT_EQ(dialogs::paper_caption(f, 1), "Letter") << code;
        f.paper = {595.28f, 841.89f};
        EXPECT_EQ(dialogs::paper_caption(f, 1), "A4") << code;
        f.paper_custom = true;
        EXPECT_EQ(dialogs::paper_caption(f, 1), i18n::t("Custom size")) << code;
        EXPECT_NE(i18n::t("Custom size"), "Custom size") << code;
    }
    i18n::CURRENT = i18n::english();
}

TEST(PageSetupDialog, PickingAPaperFollowsTheOrientation) {
    PageSetupForm f;
    f.landscape = true;
    f.paper_custom = true;
    dialogs::pick_paper(f, 612, 792, 28.346457f);
    EXPECT_NEAR(f.paper[0], 27.94, 1e-3);
    EXPECT_NEAR(f.paper[1], 21.59, 1e-3);
    EXPECT_FALSE(f.paper_custom);
    f.landscape = false;
    dialogs::pick_paper(f, 595.28f, 841.89f, 72);
    EXPECT_NEAR(f.paper[0], 8.27, 1e-2);
    EXPECT_NEAR(f.paper[1], 11.69, 1e-2);
    // An orientation click turns the paper at once.
    f.paper = {8.5f, 11};
    f.landscape = true;
    dialogs::turn_paper(f);
    EXPECT_EQ(f.paper, (std::array<float, 2>{11, 8.5f}));
}

// ---- Page Setup: the command list ----

TEST(PageSetupDialog, LayoutCommandsKeepEveryStepsPageValid) {
    TablePageShell sh;
    sh.unit(geom::Unit::inches);
    sh.caret({0});
    auto margins = [](double t, double b, double l, double r) {
        return Json{{"top", t}, {"bottom", b}, {"left", l}, {"right", r}};
    };
    auto ids = [](const LayoutCommands& c) {
        std::vector<std::string> out;
        for (const auto& [id, args] : c) out.push_back(id);
        return out;
    };

    // Unchanged Letter: orientation and margins only; turning it alone is no change of size.
    auto c = dialogs::page_layout_commands(*sh.app, {8.5f, 11, 8.5f, 11}, false, {1, 1, 1, 1});
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, (LayoutCommands{{"layout.orientation", Json{{"value", "portrait"}}},
                                  {"layout.margins", margins(72, 72, 72, 72)}}));
    c = dialogs::page_layout_commands(*sh.app, {11, 8.5f, 8.5f, 11}, true, {1, 1, 1, 1});
    EXPECT_EQ(ids(*c), (std::vector<std::string>{"layout.orientation", "layout.margins"}));
    EXPECT_EQ((*c)[0].second, (Json{{"value", "landscape"}}));

    // A larger paper that the present margins fit: the size first.
    c = dialogs::page_layout_commands(*sh.app, {8.5f, 14, 8.5f, 11}, false, {1, 1, 1, 1});
    EXPECT_EQ(ids(*c), (std::vector<std::string>{"layout.size", "layout.orientation", "layout.margins"}));
    EXPECT_EQ((*c)[0].second, (Json{{"width", 612.0}, {"height", 1008.0}}));

    // Margins that leave less than half an inch, across or down.
    for (std::array<float, 4> m : {std::array<float, 4>{1, 1, 4.1f, 4.1f}, std::array<float, 4>{5.5f, 5.25f, 1, 1}}) {
        c = dialogs::page_layout_commands(*sh.app, {8.5f, 11, 8.5f, 11}, false, m);
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error(), "The margins don't fit on a page this size; make the margins smaller first.");
    }
    EXPECT_TRUE(dialogs::page_layout_commands(*sh.app, {8.5f, 11, 8.5f, 11}, false, {1, 1, 4, 4}))
        << "exactly half an inch between the margins fits";
    // The gutter counts across.
    sh.s().doc.lastSection.gutter = 36;
    EXPECT_FALSE(dialogs::page_layout_commands(*sh.app, {8.5f, 11, 8.5f, 11}, false, {1, 1, 3.8f, 3.8f}));
    EXPECT_TRUE(dialogs::page_layout_commands(*sh.app, {8.5f, 11, 8.5f, 11}, false, {1, 1, 3.3f, 3.3f}));
    sh.s().doc.lastSection.gutter = 0;

    // A4 with top and bottom margins of 5.4 inches, to Letter with side margins of 3.9 inches:
    // neither the old margins fit the new paper nor the new margins the old paper.
    sh.s().doc.lastSection.pageW = 595.28f;
    sh.s().doc.lastSection.pageH = 841.89f;
    sh.s().doc.lastSection.marginTop = sh.s().doc.lastSection.marginBottom = 5.4f * 72;
    c = dialogs::page_layout_commands(*sh.app, {8.5f, 11, 595.28f / 72, 841.89f / 72}, false, {0.5f, 0.5f, 3.9f, 3.9f});
    ASSERT_TRUE(c);
    EXPECT_EQ(ids(*c),
              (std::vector<std::string>{"layout.orientation", "layout.margins", "layout.size", "layout.margins"}));
    EXPECT_EQ((*c)[1].second, margins(0, 0, 0, 0));
    EXPECT_NEAR((*c)[3].second["left"].get<double>(), 280.8, 1e-3);

    // New margins that fit the present paper but not the present margins on the new one.
    sh.s().doc.lastSection.marginTop = sh.s().doc.lastSection.marginBottom = 72;
    sh.s().doc.lastSection.marginLeft = sh.s().doc.lastSection.marginRight = 200;
    c = dialogs::page_layout_commands(*sh.app, {5.5f, 8.5f, 595.28f / 72, 841.89f / 72}, false, {1, 1, 1, 1});
    EXPECT_EQ(ids(*c), (std::vector<std::string>{"layout.orientation", "layout.margins", "layout.size"}));
}

// ---- Page Setup: applying ----

struct PageSetupApply : ::testing::Test {
    TablePageShell sh;
    std::unique_ptr<PageSetupForm> form;
    void SetUp() override {
        sh.unit(geom::Unit::centimeters);
        sh.caret({0});
        auto d = sh.open("pageSetup");
        ASSERT_TRUE(d);
        form = std::make_unique<PageSetupForm>(*d->get<PageSetupForm>());
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& [id, args] : g_sent) out.push_back(id);
        return out;
    }
};

TEST_F(PageSetupApply, OkWithoutChangesSendsOrientationAndMarginsAsOneUndoStep) {
    const std::size_t steps = sh.s().undo_stack.size();
    EXPECT_TRUE(dialogs::apply(*sh.app, *form));
    EXPECT_EQ(ids(), (std::vector<std::string>{"layout.orientation", "layout.margins"}));
    EXPECT_EQ(g_sent[0].second, (Json{{"value", "portrait"}}));
    const Json& m = g_sent[1].second;
    EXPECT_EQ(m["mirror"], false);
    EXPECT_NEAR(m["top"].get<double>(), 72, 1e-3) << "centimetres go back to points";
    EXPECT_EQ(sh.s().undo_stack.size(), steps + 1);
    EXPECT_EQ(sh.s().doc.lastSection.header, 38) << "both commands ran";
}

TEST_F(PageSetupApply, ChangedGridDirectionAndAlignmentFollowTheMargins) {
    form->mirror = true;
    form->grid = {form->grid_was[0], 40, form->grid_was[2]};
    form->rtl = true;
    form->valign = doc::section::PageVAlign::justify;
    EXPECT_TRUE(dialogs::apply(*sh.app, *form));
    EXPECT_EQ(ids(), (std::vector<std::string>{"layout.orientation", "layout.margins", "layout.documentGrid",
                                               "layout.sectionRtl", "layout.verticalAlign"}));
    EXPECT_EQ(g_sent[1].second["mirror"], true);
    EXPECT_EQ(g_sent[2].second, (Json{{"type", "none"}, {"linesPerPage", 40}}));
    EXPECT_EQ(g_sent[3].second, (Json{{"value", true}}));
    EXPECT_EQ(g_sent[4].second, (Json{{"value", "justify"}}));

    // Only the type changed: "type" alone; a type past the list is sent as "none".
    g_sent.clear();
    PageSetupForm f = *form;
    f.grid_was = f.grid;
    f.grid[0] = 3;
    f.rtl = f.valign == doc::section::PageVAlign::top;
    EXPECT_FALSE(dialogs::apply_page_setup(*sh.app, f, {}));
    EXPECT_EQ(g_sent.front(), (std::pair<std::string, Json>{"layout.documentGrid", Json{{"type", "snapToChars"}}}));
    g_sent.clear();
    f.grid[0] = 7;
    EXPECT_FALSE(dialogs::apply_page_setup(*sh.app, f, {}));
    EXPECT_EQ(g_sent.front().second, (Json{{"type", "none"}}));
}

TEST_F(PageSetupApply, AFailurePartWayPutsTheSessionBack) {
    sh.s().run("text.insert", Json{{"text", "x"}});
    const doc::Document before = sh.s().doc;
    const std::size_t steps = sh.s().undo_stack.size();
    form->valign = doc::section::PageVAlign::bottom;
    g_refuse = "layout.margins";
    EXPECT_FALSE(dialogs::apply(*sh.app, *form));
    EXPECT_EQ(form->message, "the stand-in refused");
    EXPECT_EQ(ids(), (std::vector<std::string>{"layout.orientation", "layout.margins"})) << "the third never ran";
    EXPECT_TRUE(sh.s().doc == before) << "the first command's change is gone";
    EXPECT_EQ(sh.s().undo_stack.size(), steps);
    EXPECT_FALSE(sh.s().join_previous);
}

TEST_F(PageSetupApply, MarginsThatDontFitRunNothing) {
    form->left = form->right = 10.5f;  // 21 cm across a 21.59 cm page
    EXPECT_FALSE(dialogs::apply(*sh.app, *form));
    EXPECT_EQ(form->message, "The margins don't fit on a page this size; make the margins smaller first.");
    EXPECT_TRUE(g_sent.empty());
}

TEST(PageSetupDialog, TheRealLayoutCommandsApplyTheFormAsOneStep) {
    TablePageShell sh(doc::Document::from_text("words"), false);
    sh.unit(geom::Unit::points);
    sh.caret({0});
    auto d = sh.open("pageSetup");
    ASSERT_TRUE(d);
    auto* f = d->get<PageSetupForm>();
    const doc::Document before = sh.s().doc;
    f->top = 100;
    f->landscape = true;
    EXPECT_TRUE(dialogs::apply(*sh.app, *f)) << f->message;
    EXPECT_EQ(f->message, "");
    const doc::section::SectionProps& sp = sh.s().doc.lastSection;
    EXPECT_TRUE(sp.landscape);
    EXPECT_EQ(std::pair(sp.pageW, sp.pageH), std::pair(792.0f, 612.0f));
    EXPECT_EQ(sp.marginTop, 100);
    ASSERT_TRUE(sh.s().run("edit.undo", Json::object()));
    EXPECT_TRUE(sh.s().doc == before) << "one undo step";
}

// A selection over two sections whose pages differ: an orientation and margins the user left
// alone stay each section's own, and a changed margin reaches both.
// The rows under the document grid follow one another with no space of their own: the
// direction row stands below the grid's last row as the alignment row stands below it (the
// grid's own cell padding, under 4 points, aside).
TEST(PageSetupDialog, TheDirectionRowFollowsTheGridFields) {
    TablePageShell sh;
    DialogClicks clicks(*sh.app);
    clicks.open("pageSetup");
    const Json lines = clicks.item("lines")["rect"], rtl = clicks.item("rtl.false")["rect"];
    const Json valign = clicks.item("valign")["rect"];
    ASSERT_TRUE(lines.is_array() && rtl.is_array() && valign.is_array()) << dialogs::drawn_items().dump();
    auto gap = [](const Json& above, const Json& below) {
        return below[1].get<float>() - (above[1].get<float>() + above[3].get<float>());
    };
    EXPECT_GE(gap(lines, rtl), gap(rtl, valign));
    EXPECT_LT(gap(lines, rtl), gap(rtl, valign) + 4);
    // Each row's controls stand beside its caption, not in a column shared with the other.
    EXPECT_NE(rtl[0].get<float>(), valign[0].get<float>());
}

TEST(PageSetupDialog, OverSeveralSectionsOnlyWhatWasChangedIsSent) {
    doc::Document d = doc::Document::from_text("first\nsecond");
    doc::section::SectionProps wide;
    wide.landscape = true;
    std::swap(wide.pageW, wide.pageH);
    wide.marginTop = wide.marginBottom = 36;
    wide.marginLeft = wide.marginRight = 54;
    d.body[0].make_mut().para()->section = doc::section::SectionProps(wide);
    TablePageShell sh(std::move(d), false);
    sh.unit(geom::Unit::points);
    sh.s().selection = engine::Selection{doc::Pos{doc::StoryRef::Body(), doc::Path::top(0), 0},
                                         doc::Pos{doc::StoryRef::Body(), doc::Path::top(1), 3}};
    auto sections = [&] {
        std::vector<doc::section::SectionProps> out;
        for (const auto& [end, props] : sh.s().doc.sections()) out.push_back(*props);
        return out;
    };
    const auto before = sections();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_NE(before[0].marginLeft, before[1].marginLeft);

    // OK without a change leaves both sections as they were.
    auto dlg = sh.open("pageSetup");
    ASSERT_TRUE(dlg);
    auto* f = dlg->get<PageSetupForm>();
    EXPECT_TRUE(dialogs::apply(*sh.app, *f)) << f->message;
    auto after = sections();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(after[i].landscape, before[i].landscape) << i;
        EXPECT_EQ(after[i].marginLeft, before[i].marginLeft) << i;
        EXPECT_EQ(after[i].marginTop, before[i].marginTop) << i;
    }

    // A changed top margin goes to both; the orientation, left alone, stays each one's.
    dlg = sh.open("pageSetup");
    f = dlg->get<PageSetupForm>();
    f->top = 90;
    EXPECT_TRUE(dialogs::apply(*sh.app, *f)) << f->message;
    after = sections();
    EXPECT_EQ(after[0].marginTop, 90);
    EXPECT_EQ(after[1].marginTop, 90);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(after[i].landscape, before[i].landscape) << i;
}

}  // namespace
}  // namespace quirewell::interface
