// The style dialogs without a window: what their openers fill in, what OK sends, and where each
// dialog hands over when it closes (frames run in a toolkit context with scripted keys).
#include <cctype>
#include <optional>

#include <gtest/gtest.h>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/table/style_edit.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/dialogs/table_style.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// The name a new table style is offered: "Table Style N" for the first N from 1 to 999 that
// names no style (by id, or by name ignoring ASCII case); empty when all are taken.
std::string new_table_style_name(const doc::styles::StyleSheet& sheet);
// The table look the preview is drawn under: that of the table at the caret, else the default
// look (header row, first column and banded rows).
doc::props::TableLook preview_look(const dialogs::DialogContext& ctx);
// One cell of the preview's sample table as drawn.
struct PreviewCell {
    std::string fill;
    bool bold = false;
    std::string color;
    bool top = false, left = false, bottom = false, right = false;
    friend bool operator==(const PreviewCell&, const PreviewCell&) = default;
};
PreviewCell preview_cell(const doc::styles::TableStyleProps& style, const doc::props::TableLook& look, int row,
                         int col);
// What OK sends to `table.newStyle` or `table.modifyStyle`: the trimmed name, the base, each
// region's members that differ from the form as opened, and the style when modifying.
Json table_style_args(const TableStyleForm& f);
// What OK sends: `styles.create` {"name", "basedOn"}, both always; `styles.modify` {"style",
// "name", "chr", "para"} with every member every time, the colour only when the text reads as
// one (otherwise the style keeps its colour).
Json create_args(const NewStyleForm& f);
Json modify_args(const ModifyStyleForm& f);
// The id of the style `styles.create` made: its result's text member "id", else none.
std::optional<std::string> created_style_id(const Json& result);
// One entry of the Manage Styles list: the mark before its name ("⊞" table, "¶a" linked, "a"
// character, "¶" otherwise), and the line describing the selected style ("Paragraph style,
// 10.3 pt, Bold, Color: #FF0000").
std::string_view type_mark(const Json& entry);
std::string describe_style(const Json& entry);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::create_args;
using detail::created_style_id;
using detail::describe_style;
using detail::modify_args;
using detail::new_table_style_name;
using detail::preview_cell;
using detail::preview_look;
using detail::table_style_args;
using detail::type_mark;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace {

using dialogs::Dialog;
using dialogs::ManageStylesForm;
using dialogs::ModifyStyleForm;
using dialogs::NewStyleForm;
using dialogs::TableRegion;
using dialogs::TableStyleForm;
using doc::props::Rgb;
using doc::styles::Style;
using doc::styles::StyleKind;
using Json = nlohmann::json;

struct StyleShell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    StyleShell() { i18n::CURRENT = i18n::english(); }
    void add(Style s) { app.session->doc.styles.upsert(std::move(s)); }
    Style table_style(std::string id, std::string name) {
        Style s;
        s.id = std::move(id);
        s.name = std::move(name);
        s.kind = StyleKind::table;
        return s;
    }
};

// Each of the dialog's two grids has a label column as wide as its own labels: the colour
// fields stand nearer their short captions than the name field stands to "Apply formatting to:".
TEST(TableStyleDialog, EachGridsLabelColumnFitsItsOwnLabels) {
    StyleShell s;
    DialogClicks clicks(s.app);
    clicks.open("newTableStyle");
    const auto left = [&](const char* key) {
        const Json r = clicks.item(key)["rect"];
        return r.is_array() ? r[0].get<float>() : -1.0f;
    };
    EXPECT_GT(left("fill"), 0) << dialogs::drawn_items().dump();
    EXPECT_LT(left("fill"), left("name"));
}

TEST(TableStyleDialog, NewStyleNameSkipsTakenNamesAndIds) {
    StyleShell s;
    s.add(s.table_style("TableStyle1", "Table Style 1"));
    s.add(s.table_style("Other", "table style 2"));  // a name in another case is taken too
    EXPECT_EQ(dialogs::new_table_style_name(s.app.session->doc.styles), "Table Style 3");
    s.add(s.table_style("Table Style 3", "By id only"));
    EXPECT_EQ(dialogs::new_table_style_name(s.app.session->doc.styles), "Table Style 4");
    doc::styles::StyleSheet full = doc::styles::StyleSheet::empty();
    for (int n = 1; n <= 999; ++n)
        full.upsert(s.table_style("T" + std::to_string(n), "Table Style " + std::to_string(n)));
    EXPECT_EQ(dialogs::new_table_style_name(full), "");
}

TEST(TableStyleDialog, OpensNewOutsideTablesAndModifyOnlyInOne) {
    StyleShell s;
    s.add(s.table_style("TableStyle1", "Table Style 1"));
    s.add(s.table_style("TableStyle2", "Table Style 2"));
    const auto d = Dialog::open("newTableStyle", s.app);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(), "newTableStyle");
    const Json j = d->to_json();
    EXPECT_EQ(j["dialog"], "tableStyle");
    EXPECT_EQ(j["id"], nullptr);
    EXPECT_EQ(j["name"], "Table Style 3");
    EXPECT_EQ(j["based_on"], "TableGrid");
    EXPECT_EQ(j["region"], 0);
    ASSERT_EQ(j["regions"].size(), 7u);
    EXPECT_EQ(j["regions"][0], (Json{{"borders", true}, {"fill", ""}, {"bold", false}, {"color", ""}}))
        << "the grid style draws its lines";
    // The caret is in no table: there is nothing to modify.
    EXPECT_FALSE(Dialog::open("modifyTableStyle", s.app));
    EXPECT_FALSE(dialogs::current_table_style(s.app));
}

TEST(TableStyleDialog, RegionSummaries) {
    StyleShell s;
    Style t = s.table_style("Fancy", "Fancy");
    t.chr.bold = true;
    auto& parts = t.table.get_or_insert();
    parts.headerFill = Rgb{0, 112, 192};
    doc::props::CharProps header;
    header.bold = false;
    header.color = doc::props::TextColor{Rgb{255, 0, 0}};
    parts.headerChr = header;
    doc::props::Borders hidden_top;
    hidden_top.top = doc::props::Border{doc::props::BorderStyle::none, 4, {}, 0};
    parts.totalBorders = hidden_top;
    doc::props::Borders inner;
    inner.inside_v = doc::props::Border{doc::props::BorderStyle::single, 0.5f, {}, 0};
    parts.firstColBorders = inner;
    s.add(std::move(t));
    const auto r = dialogs::table_regions(s.app, "Fancy");
    EXPECT_EQ(r[1], (TableRegion{false, "0070C0", false, "FF0000"})) << "the region's own bold wins";
    EXPECT_FALSE(r[2].borders) << "a top line of style none is no border";
    EXPECT_TRUE(r[2].bold) << "the style's bold where the region sets none";
    EXPECT_TRUE(r[3].borders);
    EXPECT_EQ(r[0], (TableRegion{false, "", true, ""}));
    for (const TableRegion& none : dialogs::table_regions(s.app, "Normal")) EXPECT_EQ(none, TableRegion{});
    for (const TableRegion& none : dialogs::table_regions(s.app, "Missing")) EXPECT_EQ(none, TableRegion{});
}

TEST(TableStyleDialog, SendsOnlyWhatChanged) {
    TableStyleForm f;
    f.name = "  Spaced Name ";
    f.based_on = "TableGrid";
    f.regions[1] = {true, "00FF00", false, ""};
    f.initial = f.regions;
    EXPECT_EQ(dialogs::table_style_args(f), (Json{{"name", "Spaced Name"}, {"basedOn", "TableGrid"}}));
    // A fill changed and changed back sends nothing; a cleared fill sends null for that region.
    f.regions[3].fill = "123456";
    f.regions[3].fill = "";
    f.regions[1].fill = "";
    f.regions[1].bold = true;
    f.regions[6].color = "C00000";
    EXPECT_EQ(dialogs::table_style_args(f), (Json{{"name", "Spaced Name"},
                                                  {"basedOn", "TableGrid"},
                                                  {"headerRow", {{"fill", nullptr}, {"bold", true}}},
                                                  {"bandedColumns", {{"color", "C00000"}}}}));
    f.id = "Mine";
    f.based_on = "";
    f.regions = f.initial;
    EXPECT_EQ(dialogs::table_style_args(f), (Json{{"name", "Spaced Name"}, {"style", "Mine"}}));
}

// A table style without a base is modified from the dialog: its arguments name no base, so the
// command keeps none instead of looking for a table style with an empty name.
TEST(TableStyleDialog, ModifiesAStyleWithoutABase) {
    StyleShell s;
    s.add(s.table_style("Bare", "Bare"));
    TableStyleForm f;
    f.id = "Bare";
    f.name = "Bare";
    f.regions[1].bold = true;
    auto r = s.app.session->run("table.modifyStyle", dialogs::table_style_args(f));
    ASSERT_TRUE(r) << r.error().message();
    const Style* bare = s.app.session->doc.styles.get("Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->basedOn);
    ASSERT_TRUE(bare->table);
    EXPECT_EQ(bare->table->headerChr->bold, true);
}

// A banded style: header fill and bold, first column fill, total row colour, banded rows of two.
doc::styles::TableStyleProps banded_style() {
    doc::styles::TableStyleProps s;
    auto& p = s.parts;
    p.headerFill = Rgb{1, 1, 1};
    doc::props::CharProps bold;
    bold.bold = true;
    p.headerChr = bold;
    p.firstColFill = Rgb{2, 2, 2};
    doc::props::CharProps red;
    red.color = doc::props::TextColor{Rgb{255, 0, 0}};
    p.totalChr = red;
    p.lastColFill = Rgb{4, 4, 4};
    p.bandFill = Rgb{3, 3, 3};
    p.bandSize = 2;
    return s;
}

// The caption "Preview" over the sample is in the weak (dimmed) text colour.
TEST(TableStylePreview, ItsCaptionIsWeak) {
    StyleShell s;
    DialogClicks clicks(s.app);
    clicks.open("newTableStyle");
    const Json colour = clicks.item("color")["rect"], preview = clicks.item("preview")["rect"];
    ASSERT_TRUE(colour.is_array() && preview.is_array()) << dialogs::drawn_items().dump();
    const auto colours = DialogClicks::text_colours_between(colour[1].get<float>() + colour[3].get<float>(),
                                                            preview[1].get<float>() - 2);  // the outline's edge
    ASSERT_NE(ImGui::GetColorU32(ImGuiCol_TextDisabled), ImGui::GetColorU32(ImGuiCol_Text));
    EXPECT_EQ(colours, (std::set<ImU32>{ImGui::GetColorU32(ImGuiCol_TextDisabled)}));
}

TEST(TableStylePreview, RegionsLayInTheirOrder) {
    const auto s = banded_style();
    doc::props::TableLook look;  // header row, first column and banded rows
    // The header row wins over the first column in the corner.
    EXPECT_EQ(dialogs::preview_cell(s, look, 0, 0).fill, "010101");
    EXPECT_TRUE(dialogs::preview_cell(s, look, 0, 0).bold);
    // Bands of two rows after the header: rows 1 and 2 banded, 3 and 4 not.
    const char* const band[] = {"", "030303", "030303", "", ""};
    for (int r = 1; r < 5; ++r) EXPECT_EQ(dialogs::preview_cell(s, look, r, 2).fill, band[r]) << r;
    EXPECT_EQ(dialogs::preview_cell(s, look, 1, 0).fill, "020202") << "the first column over the band";
    // With the total row and last column on, the total row wins in its corner.
    look.totalRow = look.lastColumn = true;
    const auto corner = dialogs::preview_cell(s, look, 4, 4);
    EXPECT_EQ(corner.color, "FF0000");
    EXPECT_EQ(corner.fill, "040404");
    auto odd = s;
    odd.parts.bandSize = 0;  // counts as 1
    look = {};
    EXPECT_EQ(dialogs::preview_cell(odd, look, 2, 2).fill, "");
    EXPECT_EQ(dialogs::preview_cell(odd, look, 3, 2).fill, "030303");
}

// The preview is drawn under the look of the table at the caret, or the default look outside
// one (header row, first column and banded rows).
TEST(TableStylePreview, TakesTheLookOfTheTableAtTheCaret) {
    StyleShell s;
    ASSERT_TRUE(s.app.run("document.setText", Json{{"text", "x"}}));
    EXPECT_EQ(dialogs::preview_look(s.app), doc::props::TableLook{}) << "outside a table";
    ASSERT_TRUE(s.app.run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    ASSERT_TRUE(s.app.run("table.look", Json{{"headerRow", false}, {"totalRow", true}}));
    doc::props::TableLook table;
    table.headerRow = false;
    table.totalRow = true;
    EXPECT_EQ(dialogs::preview_look(s.app), table);
}

// The region being edited does not change which regions the sample shows: outside a table the
// total row is off, so a red font set for the Total Row stays out of the sample's last row while
// that region is edited; under a table look with the total row it shows.
TEST(TableStylePreview, TheEditedRegionDoesNotChangeTheLook) {
    StyleShell s;
    DialogClicks clicks(s.app);
    clicks.open("newTableStyle");
    ASSERT_TRUE(s.app.dialog && s.app.dialog->get<TableStyleForm>());
    const ImU32 red = IM_COL32(0xFF, 0, 0, 0xFF);
    const auto last_row_colours = [&] {
        clicks.frame();
        const Json r = clicks.item("preview")["rect"];
        EXPECT_TRUE(r.is_array()) << dialogs::drawn_items().dump();
        if (!r.is_array()) return std::set<ImU32>{};
        const float top = r[1].get<float>() + 10 + 4 * 20;
        return DialogClicks::text_colours_between(top, top + 20);
    };
    TableStyleForm& f = *s.app.dialog->get<TableStyleForm>();
    f.region = 2;  // Total Row
    f.regions[2].color = "FF0000";
    EXPECT_FALSE(last_row_colours().contains(red)) << "the default look has no total row";
    ASSERT_TRUE(s.app.run("insert.table", Json{{"rows", 2}, {"cols", 2}}));
    ASSERT_TRUE(s.app.run("table.look", Json{{"totalRow", true}}));
    EXPECT_TRUE(last_row_colours().contains(red)) << "the caret's table shows its total row";
}

TEST(TableStylePreview, ShowsTheChangedRegions) {
    StyleShell s;
    TableStyleForm f;
    f.based_on = "TableGrid";
    f.regions = dialogs::table_regions(s.app, "TableGrid");
    f.initial = f.regions;
    const doc::props::TableLook look;
    const auto made = [&] {
        const auto style = engine::cmd::table_style::preview(*s.app.session, dialogs::table_style_args(f));
        EXPECT_TRUE(style);
        return style.value_or(doc::styles::TableStyleProps{});
    };
    const auto grid = dialogs::preview_cell(made(), look, 2, 2);
    EXPECT_TRUE(grid.top && grid.left && grid.bottom && grid.right) << "the grid's inner lines";
    f.regions[0].borders = false;
    f.regions[1].fill = "00FF00";
    f.regions[1].color = "0000FF";
    const auto style = made();
    const auto inner = dialogs::preview_cell(style, look, 2, 2);
    EXPECT_FALSE(inner.top || inner.left || inner.bottom || inner.right);
    const auto head = dialogs::preview_cell(style, look, 0, 3);
    EXPECT_EQ(head.fill, "00FF00");
    EXPECT_EQ(head.color, "0000FF");
}

TEST(ModifyStyleForm, BuiltFromTheResolvedStyle) {
    StyleShell s;
    Style custom;
    custom.id = "Custom";
    custom.name = "Custom Para";
    custom.basedOn = "Normal";
    custom.chr.color = doc::props::TextColor{Rgb{5, 10, 255}};
    custom.chr.size = 15;
    custom.para.spaceBefore = 7;
    s.add(custom);
    Style strong;
    strong.id = "MyStrong";
    strong.name = "My Strong";
    strong.kind = StyleKind::character;
    strong.chr.italic = true;
    s.add(strong);

    auto d = dialogs::Dialog::modify_style(s.app, "Custom");
    ASSERT_TRUE(d);
    const Json j = d->to_json();
    EXPECT_EQ(j["dialog"], "modifyStyle");
    EXPECT_EQ(j["name"], "Custom Para");
    EXPECT_EQ(j["color"], "050AFF");
    EXPECT_EQ(j["size"], 15);
    EXPECT_EQ(j["before"], 7);
    EXPECT_FALSE(j.contains("back") || j.contains("from_manage"));

    // A character style shows the default paragraph style under its own settings.
    const auto normal = dialogs::Dialog::modify_style(s.app, "Normal")->to_json();
    const Json c = dialogs::Dialog::modify_style(s.app, "MyStrong")->to_json();
    EXPECT_EQ(c["italic"], true);
    EXPECT_EQ(c["font"], normal["font"]);
    EXPECT_EQ(c["size"], normal["size"]);
    EXPECT_EQ(c["after"], normal["after"]);
    EXPECT_EQ(normal["color"], "auto");

    EXPECT_FALSE(dialogs::Dialog::modify_style(s.app, "custom")) << "ids are compared exactly";
    // Modify Style has no name to open by: only its builder makes it.
    EXPECT_FALSE(Dialog::open("modifyStyle", s.app));
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "modifyStyle"}, {"style", "Custom"}}), (Json{{"dialog", nullptr}}));
}

TEST(ModifyStyleForm, ArgumentsCarryTheColourOnlyWhenItReads) {
    ModifyStyleForm f;
    f.id = "Heading1";
    f.name = "Heading 1";
    f.font = "Aptos Display";
    f.size = 16;
    f.bold = true;
    f.before = 12;
    f.after = 0.5f;
    struct Case {
        const char* color;
        Json sent;
    };
    const Case cases[] = {{"FF0000", {{"Rgb", {255, 0, 0}}}}, {"auto", nullptr}, {"", nullptr}, {"FF00", nullptr}};
    for (const Case& c : cases) {
        f.color = c.color;
        const Json a = dialogs::modify_args(f);
        EXPECT_EQ(a["style"], "Heading1");
        EXPECT_EQ(a["name"], "Heading 1");
        EXPECT_EQ(a["para"], (Json{{"spaceBefore", 12}, {"spaceAfter", 0.5}}));
        Json chr{{"font", "Aptos Display"}, {"size", 16}, {"bold", true}, {"italic", false}};
        if (!c.sent.is_null()) chr["color"] = c.sent;
        EXPECT_EQ(a["chr"], chr) << c.color;
    }
}

TEST(NewStyleForm, ArgumentsAndTheCreatedId) {
    NewStyleForm f;
    f.based_on = "";
    EXPECT_EQ(dialogs::create_args(f), (Json{{"name", "Style1"}, {"basedOn", ""}}));
    EXPECT_EQ(dialogs::created_style_id(Json{{"id", "Style1"}}), "Style1");
    for (const Json& none : {Json(nullptr), Json("Style1"), Json{{"id", 3}}, Json::object(), Json::array()})
        EXPECT_FALSE(dialogs::created_style_id(none)) << none.dump();
}

TEST(ManageStyles, RowMarksAndDescriptions) {
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(dialogs::type_mark(Json{{"type", "table"}}), "\u229E");
    EXPECT_EQ(dialogs::type_mark(Json{{"type", "linked"}}), "\u00B6a");
    EXPECT_EQ(dialogs::type_mark(Json{{"type", "character"}}), "a");
    EXPECT_EQ(dialogs::type_mark(Json::object()), "\u00B6");
    EXPECT_EQ(dialogs::describe_style(Json{{"type", "paragraph"},
                                           {"builtIn", false},
                                           {"format", {{"size", 10.25}, {"bold", true}, {"color", "FF0000"}}}}),
              "Paragraph style, 10.3 pt, Bold, Color: #FF0000");
    EXPECT_EQ(dialogs::describe_style(Json{{"type", "table"},
                                           {"builtIn", true},
                                           {"basedOn", "Normal Table"},
                                           {"format", {{"font", "Aptos"}, {"spaceAfter", 11}, {"italic", true}}}}),
              "Table style, Built-in style, Font: Aptos, Italic, Space after: 11 pt, Based on: Normal Table");
    EXPECT_EQ(dialogs::describe_style(Json{{"basedOn", nullptr}, {"format", "none"}}),
              "Paragraph style, Built-in style")
        << "an entry that does not say counts as built in";
    EXPECT_EQ(dialogs::describe_style(Json{{"builtIn", "yes"}}), "Paragraph style, Built-in style");
}

// Frames of one dialog's body in a toolkit context. A key is pressed in a frame of its own after
// one with no key down, so that each press counts.
struct StyleFrames {
    ToolkitContext toolkit;
    template <class Form>
    bool frame(ZuvaApp& app, Form& form, ImGuiKey key = ImGuiKey_COUNT) {
        if (key != ImGuiKey_COUNT && one(app, form, ImGuiKey_COUNT)) return true;
        return one(app, form, key);
    }
    template <class Form>
    bool one(ZuvaApp& app, Form& form, ImGuiKey key) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        for (bool& down : io.KeysDown) down = false;
        if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = true;
        ImGui::NewFrame();
        ImGui::Begin("dialog");
        const bool close = dialogs::draw(app, form);
        ImGui::End();
        ImGui::EndFrame();
        return close;
    }
};

// Frames of Modify Style over a document with a character style of its own.
struct ModifyShell : StyleShell {
    StyleFrames frames;
    ModifyShell() {
        Style strong;
        strong.id = "MyStrong";
        strong.name = "My Strong";
        strong.kind = StyleKind::character;
        strong.basedOn = "DefaultParagraphFont";
        strong.chr.italic = true;
        add(strong);
    }
    ModifyStyleForm form(const std::string& id) {
        ModifyStyleForm f = *dialogs::Dialog::modify_style(app, id)->get<ModifyStyleForm>();
        return f;
    }
    // Confirms the form with Enter; true when the dialog closed.
    bool ok(ModifyStyleForm& f) { return frames.frame(app, f, ImGuiKey_Enter); }
    const Style& style(const std::string& id) { return *app.session->doc.styles.get(id); }
};

// OK sends every member every time and the command sets them all, also when nothing was changed
// and for a character style: what the form showed becomes the style's own.
TEST(ModifyStyleApply, OkSendsEveryMemberAndTheStyleTakesThemAll) {
    for (const char* id : {"Normal", "Heading1", "MyStrong"}) {
        SCOPED_TRACE(id);
        ModifyShell s;
        const std::size_t steps = s.app.session->undo_stack.size();
        ModifyStyleForm f = s.form(id);
        const Json sent = dialogs::modify_args(f);
        EXPECT_EQ(sent["style"], id);
        EXPECT_EQ(sent["name"], f.name);
        EXPECT_EQ(sent["chr"]["font"], f.font);
        EXPECT_EQ(sent["chr"]["size"], f.size);
        EXPECT_EQ(sent["chr"]["bold"], f.bold);
        EXPECT_EQ(sent["chr"]["italic"], f.italic);
        EXPECT_EQ(sent["para"], (Json{{"spaceBefore", f.before}, {"spaceAfter", f.after}}));
        EXPECT_FALSE(s.frames.frame(s.app, f));  // a frame drawing the fields changes nothing
        EXPECT_TRUE(s.ok(f));
        EXPECT_EQ(s.app.session->undo_stack.size(), steps + 1) << "the unchanged OK ran the command";
        EXPECT_TRUE(s.app.session->dirty);
        const Style& after = s.style(id);
        EXPECT_EQ(after.chr.font, f.font);
        EXPECT_EQ(after.chr.size, f.size);
        EXPECT_EQ(after.chr.bold, f.bold);
        EXPECT_EQ(after.chr.italic, f.italic);
        EXPECT_EQ(after.para.spaceBefore, f.before);
        EXPECT_EQ(after.para.spaceAfter, f.after);
    }
}

// A colour typed that does not read is left out: the dialog closes, the style keeps its colour
// and takes the rest of the form.
TEST(ModifyStyleApply, AColourThatDoesNotReadIsLeftOut) {
    for (const char* wrong : {"0F47618B0000", "red", "", "auto"}) {
        SCOPED_TRACE(wrong);
        ModifyShell s;
        const Style before = s.style("Heading1");
        ModifyStyleForm f = s.form("Heading1");
        f.size = f.size + 4;
        f.color = wrong;
        EXPECT_FALSE(dialogs::modify_args(f)["chr"].contains("color"));
        EXPECT_TRUE(s.ok(f));
        EXPECT_FALSE(s.app.dialog);
        EXPECT_EQ(s.style("Heading1").chr.color, before.chr.color);
        EXPECT_EQ(s.style("Heading1").chr.size, f.size);
    }
    ModifyShell s;
    ModifyStyleForm f = s.form("Heading1");
    f.color = "8b0000";
    EXPECT_TRUE(s.ok(f));
    EXPECT_EQ(s.style("Heading1").chr.color, doc::props::TextColor::of(doc::props::Rgb{0x8B, 0, 0}));
}

// A failing command is told in the status line by the command entry; the dialog closes anyway.
TEST(ModifyStyleApply, AFailureClosesTheDialog) {
    ModifyShell s;
    ModifyStyleForm f = s.form("MyStrong");
    f.from_manage = true;
    ASSERT_TRUE(s.app.session->run("styles.delete", Json{{"style", "MyStrong"}}));
    s.app.status_message.reset();
    EXPECT_TRUE(s.ok(f));
    ASSERT_TRUE(s.app.status_message);
    EXPECT_EQ(*s.app.status_message, "bad parameters: no style `MyStrong`");
    ASSERT_TRUE(s.app.dialog) << "back to Manage Styles";
    EXPECT_EQ(s.app.dialog->name(), "manageStyles");
}

TEST(StyleDialogsHandOver, ModifyStyleGoesBackWhereItCameFrom) {
    StyleShell s;
    StyleFrames f;
    // Cancel from Manage Styles: back to it with the style still selected, nothing changed.
    auto d = dialogs::Dialog::modify_style(s.app, "Heading1");
    ModifyStyleForm form = *d->get<ModifyStyleForm>();
    form.from_manage = true;
    form.size = 30;
    const Style before = *s.app.session->doc.styles.get("Heading1");
    EXPECT_FALSE(f.frame(s.app, form));
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Escape));
    ASSERT_TRUE(s.app.dialog);
    ASSERT_TRUE(s.app.dialog->get<ManageStylesForm>());
    EXPECT_EQ(s.app.dialog->to_json(),
              (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", "Heading1"}}));
    EXPECT_EQ(*s.app.session->doc.styles.get("Heading1"), before);

    // OK applies, and a dialog to return to wins over Manage Styles.
    s.app.dialog.reset();
    form.back = dialogs::Box<Dialog>(*Dialog::open("newStyle", s.app));
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Enter));
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->name(), "newStyle");
    EXPECT_EQ(s.app.session->doc.styles.get("Heading1")->chr.size, 30.0f);
}

TEST(StyleDialogsHandOver, NewStyleClosesOnFailureAndSelectsTheNewStyleOnSuccess) {
    StyleShell s;
    StyleFrames f;
    NewStyleForm form;
    form.name = "Heading 1";  // taken
    form.from_manage = true;
    EXPECT_FALSE(f.frame(s.app, form));
    // A failed creation closes the dialog; Manage Styles comes back with nothing selected, and
    // the command entry has told why.
    const std::size_t styles = s.app.session->doc.styles.styles.size();
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Enter));
    ASSERT_TRUE(s.app.status_message);
    EXPECT_EQ(*s.app.status_message, "a style named `Heading 1` already exists");
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->to_json(), (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", ""}}));
    EXPECT_EQ(s.app.session->doc.styles.styles.size(), styles);
    s.app.dialog.reset();
    form.name = "Fresh One";
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Enter));
    ASSERT_TRUE(s.app.dialog);
    const Json back = s.app.dialog->to_json();
    EXPECT_EQ(back["dialog"], "manageStyles");
    const Style* made = s.app.session->doc.styles.find("Fresh One");
    ASSERT_TRUE(made);
    EXPECT_EQ(back["selected"], made->id);
    EXPECT_EQ(made->basedOn, "Normal");

    // Cancel from Manage Styles goes back with nothing selected; opened elsewhere it just closes.
    s.app.dialog.reset();
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Escape));
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->to_json()["selected"], "");
    s.app.dialog.reset();
    form.from_manage = false;
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Escape));
    EXPECT_FALSE(s.app.dialog);
}

TEST(StyleDialogsHandOver, ManageStylesKeepsTheSelectionOnAStyle) {
    StyleShell s;
    StyleFrames f;
    ManageStylesForm form{false, "Gone"};
    EXPECT_FALSE(f.frame(s.app, form));
    const Json list = engine::cmd::para::manage_list(*s.app.session, false);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(form.selected, list[0]["id"]) << "a selection that is no style moves to the first entry";
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Escape));
    EXPECT_FALSE(s.app.dialog);
    const auto opened = Dialog::open("manageStyles", s.app);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->to_json(), (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", "Normal"}}));
}

// Frames of Manage Styles in a fixed window, with the mouse where a test puts it.
struct ManageClicks {
    ToolkitContext toolkit;
    void frame(ZuvaApp& app, ManageStylesForm& form, std::optional<ImVec2> at = std::nullopt, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MousePos = at.value_or(ImVec2(-1, -1));
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(800, 600));
        ImGui::Begin("dialog", nullptr, ImGuiWindowFlags_NoDecoration);
        (void)dialogs::draw(app, form);
        ImGui::End();
        ImGui::EndFrame();
    }
    // Clicks the drawn item `name` (one press and release over its centre).
    void click(ZuvaApp& app, ManageStylesForm& form, const std::string& name) {
        frame(app, form);
        const Json items = dialogs::drawn_items();
        ASSERT_TRUE(items.contains(name)) << name << items.dump();
        const Json& r = items[name]["rect"];
        const ImVec2 centre(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
        frame(app, form, centre);
        frame(app, form, centre, true);
        frame(app, form, centre);
        frame(app, form);
    }
};

// A document without styles shows the sort row, an empty box, the buttons and Close; "New
// Style…" still opens Create New Style, based on no style.
TEST(StyleDialogsHandOver, ManageStylesOverAnEmptyListStillOffersNewStyle) {
    StyleShell s;
    s.app.session->doc.styles.styles.clear();
    ASSERT_TRUE(engine::cmd::para::manage_list(*s.app.session, false).empty());
    ManageClicks f;
    ManageStylesForm form{false, "Normal"};
    f.frame(s.app, form);
    EXPECT_EQ(form.selected, "");
    const Json items = dialogs::drawn_items();
    for (const char* shown : {"sort", "list", "modify", "newStyle", "delete", "close"})
        EXPECT_TRUE(items.contains(shown)) << shown << items.dump();
    for (const char* absent : {"preview", "description", "gallery", "hidden"})
        EXPECT_FALSE(items.contains(absent)) << absent << items.dump();
    ASSERT_TRUE(items.contains("newStyle"));
    EXPECT_TRUE(items["newStyle"]["enabled"].get<bool>());
    EXPECT_FALSE(s.app.dialog);
    f.click(s.app, form, "newStyle");
    ASSERT_TRUE(s.app.dialog);
    const NewStyleForm* made = s.app.dialog->get<NewStyleForm>();
    ASSERT_TRUE(made) << s.app.dialog->name();
    EXPECT_EQ(made->name, "Style1");
    EXPECT_EQ(made->based_on, "");
    EXPECT_TRUE(made->from_manage);
}

// The list keeps the id it last scrolled to under "manage_styles_shown" while the dialog is open,
// so only a selection that differs from it scrolls; closing the dialog, or handing over to Modify
// Style or Create New Style, forgets it, so that the next opening scrolls to its selection again.
TEST(StyleDialogsHandOver, ManageStylesForgetsTheScrolledToIdWhenItCloses) {
    StyleShell s;
    StyleFrames f;
    const ImGuiID slot = memory::id("manage_styles_shown");
    auto shown = [&]() -> std::string {
        const std::optional<std::string> id = memory::get<std::string>(slot);
        return id ? *id : "(none)";
    };
    auto opened = Dialog::open("manageStyles", s.app);
    ASSERT_TRUE(opened);
    ManageStylesForm form = *opened->get<ManageStylesForm>();
    EXPECT_FALSE(f.frame(s.app, form));
    EXPECT_EQ(shown(), "Normal") << "the selection scrolled into view once";
    form.alphabetical = true;
    EXPECT_FALSE(f.frame(s.app, form));
    EXPECT_EQ(shown(), "Normal") << "a new order";
    EXPECT_TRUE(f.frame(s.app, form, ImGuiKey_Escape));
    EXPECT_EQ(shown(), "(none)") << "closing";
    form = ManageStylesForm{false, "Heading1"};
    EXPECT_FALSE(f.frame(s.app, form));
    EXPECT_EQ(shown(), "Heading1") << "a selection from outside the list scrolls";

    // A hand-over (here a dialog put into the slot during the frame) closes and forgets too.
    s.app.dialog = Dialog::open("newStyle", s.app);
    EXPECT_TRUE(f.frame(s.app, form));
    EXPECT_EQ(shown(), "(none)") << "handing over";
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->name(), "newStyle") << "the new dialog stays open";
}

// Delete runs the command without looking at its answer: refused (a read-only document here) the
// style stays in the list and stays selected; allowed, the style is gone and the next frame
// selects the first entry.
TEST(StyleDialogsHandOver, ManageStylesDeleteKeepsARefusedStyleSelected) {
    StyleShell s;
    const auto made = s.app.session->run("styles.create", Json{{"name", "Mine"}});
    ASSERT_TRUE(made);
    const std::string id = (*made)["id"].get<std::string>();
    s.app.session->doc.settings.protection = std::string("readOnly");
    ManageClicks f;
    ManageStylesForm form{false, id};
    f.frame(s.app, form);
    const Json items = dialogs::drawn_items();
    ASSERT_TRUE(items.contains("delete"));
    ASSERT_TRUE(items["delete"]["enabled"].get<bool>()) << "a style of the user's own";
    f.click(s.app, form, "delete");
    ASSERT_TRUE(s.app.session->doc.styles.get(id)) << "the delete was refused";
    const Json before = engine::cmd::para::manage_list(*s.app.session, false);
    ASSERT_FALSE(before.empty());
    ASSERT_NE(before[0]["id"], id);
    EXPECT_EQ(form.selected, id) << "a refused delete leaves the selection where it was";

    // Allowed, it deletes the style, and the next frame selects the first entry of the list.
    s.app.session->doc.settings.protection.reset();
    f.click(s.app, form, "delete");
    EXPECT_FALSE(s.app.session->doc.styles.get(id));
    const Json list = engine::cmd::para::manage_list(*s.app.session, false);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(form.selected, list[0]["id"]);
}

}  // namespace
}  // namespace quirewell::interface
