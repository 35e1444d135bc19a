// The ribbon's menu items and menu contents driven through the toolkit without a window: what
// the items note for the inspection, items whose command is missing or not built, where the
// keyboard goes after a choice, the ticks that follow the caret's section, the size labels in
// each unit, and the symbol list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/document.hpp"
#include "doc/props/para_props.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "geom/units.hpp"
#include "interface/app.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/context_menu.hpp"
#include "interface/chrome/appearance.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/control.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/menus/effects.hpp"
#include "interface/ribbon/menus/items.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/reading_toolbar.hpp"
#include "interface/ribbon/reading_toolbar_internal.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "interface/ribbon/tabs_internal.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/colors.hpp"
#include "interface/widgets/measure.hpp"
#include "interface/widgets/memory.hpp"
#include "testing/testdata.hpp"
#include "token_sets.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// What a chosen synonym replaces, from the selection of the word at the caret: the same start,
// the end drawn back over the white space after the word (to the start when the ends do not
// lie in the start's paragraph text on character boundaries).
engine::Selection synonym_target(const doc::Document& d, const engine::Selection& selection);
// The entries of the menu for the session's caret and selection and the kept suggestions.
std::vector<MenuEntry> context_entries(CanvasContext& ctx);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::context_entries;
using detail::synonym_target;
}  // namespace quirewell::interface::canvas

// The Symbol menu's list: the recent symbols, then the common ones, at most 30.
namespace quirewell::interface::ribbon::detail {
// This declaration has to agree with the definition the ribbon is built with, member for member
// and in the same order: the two are joined only at link time, and a differing layout would be
// undefined behaviour that no compiler reports.
struct SymbolEntry {
    std::string ch, font;
    // Both members take part in the comparison, so one character in two fonts gives two different
    // entries. The symbol list test counts on this when it expects the same sign twice.
    bool operator==(const SymbolEntry&) const = default;
};
// The recent symbols are handed in by the caller and come out first, in the order given. An empty
// argument gives the thirty common symbols alone.
std::vector<SymbolEntry> symbol_entries(const std::vector<SymbolEntry>& recent);
// The labels of the Line and Paragraph Spacing items.
std::vector<std::string> line_spacing_labels();
// A pen cell's sample stroke width for a pen's width.
float pen_stroke_width(float width);
// What tells one selected picture from another for the transparency field.
struct PictureIdentity {
    // Two pictures in one paragraph have the same key text, so the key alone does not tell them
    // apart. The index does, and the id under which a picture's number is kept is made from both.
    std::string key;
    uint64_t index = 0;
    friend bool operator==(const PictureIdentity&, const PictureIdentity&) = default;
};
// Empty when no picture is at the selection, as with the caret at the end of the text.
std::optional<PictureIdentity> picture_identity(const engine::Session& s);
}  // namespace quirewell::interface::ribbon::detail

namespace quirewell::interface {
namespace wordart_menus::detail {
// Each pair holds the two end colours of a gradient, picked by position from the theme's colours.
// A theme with fewer colours is allowed: a position past its end gives black.
std::array<std::pair<doc::props::Rgb, doc::props::Rgb>, 4> gradient_presets(const std::vector<doc::props::Rgb>& theme);
}
namespace {

using engine::Json;

// Each test gets a new application and a new toolkit context. The application is a plain member,
// so it is built before SetUp makes the context, and it is still alive when TearDown ends the
// context. The tests work in frames: a menu is drawn, its record is read as JSON, and input set
// before a later frame acts on the same items.
class RibbonMenus : public ::testing::Test {
protected:
    void SetUp() override { toolkit.emplace(); }
    // The kept widget values are forgotten while the toolkit context still stands, and only then
    // is the context ended. The unit and the decimal separator are globals that outlive the
    // fixture, so a test that switches to millimetres or to a German region would otherwise change
    // the labels a later test expects.
    void TearDown() override {
        memory::forget();
        toolkit.reset();
        // The lengths of later tests on this thread start as before the first synchronisation.
        options::UNIT = geom::Unit::inches;
        options::DECIMAL = U'.';
    }
    // An optional, so that the context's life is bounded by SetUp and TearDown instead of by the
    // fixture's construction and destruction.
    std::optional<ToolkitContext> toolkit;
    // The body starts as one paragraph of plain text with nothing selected. Tests that need
    // characters to format select them first, and the services are left at their defaults.
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("some words")), Services{}, nullptr};

    // One frame drawing `fill` as the open menu of a button; `before` sets the input first.
    Json frame(const std::function<void(ZuvaApp&)>& fill, const std::function<void(ImGuiIO&)>& before = {}) {
        // The steps below follow the toolkit's fixed order: input first, then NewFrame, then the
        // windows, then Render. Drawing happens only into the toolkit's buffers, which is why no
        // window or graphics device is needed.
        ImGuiIO& io = ImGui::GetIO();
        // The toolkit asserts that time moves forward between frames, so a step must be given. A
        // constant one keeps the tests independent of the speed of the machine.
        io.DeltaTime = 1.0f / 60;
        // Input has to be in place before NewFrame, which compares it with the frame before to
        // find out what was pressed or released. Set any later, a press would count only from the
        // following frame.
        if (before) before(io);
        ImGui::NewFrame();
        // Position and size are the same in each frame, so a rectangle read from one frame still
        // holds for the mouse position set in the next. The click helper depends on this.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(700, 580));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        // Starts the record anew before the contents are drawn. The record returned below
        // therefore lists the items of this frame alone, which is what lets the tests compare
        // exact item counts after many frames.
        ribbon::menus::opened(app, "Test", "");
        fill(app);
        ImGui::End();
        ImGui::Render();
        // The left button is let go after the frame, so a press lasts one frame and the next frame
        // sees the release. The mouse position and the other buttons stay as they were; a test
        // that presses the right button has to release it itself.
        io.MouseDown[0] = false;
        // Returned by value: the caller's copy stays as it is while later frames write the record
        // again.
        return app.menu_seen;
    }
    // Draws the menu and keeps the vertices it added to the window's draw list.
    Json frame_drawn(const std::function<void(ZuvaApp&)>& fill, std::vector<ImDrawVert>& drawn) {
        return frame([&](ZuvaApp& a) {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // The start is kept as an index and not as a pointer, because the vertex buffer may
            // move when it grows while the menu is drawn. The data pointer is read again after the
            // contents have been added.
            const int from = dl->VtxBuffer.Size;
            fill(a);
            // Copied while the frame is still open, as the toolkit empties and refills the buffer
            // in the next frame. Only this window's list is read; a child window or popup has a
            // list of its own.
            drawn.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
        });
    }
    // Draws the menu, then clicks the middle of its item labelled `label`.
    void click(const std::function<void(ZuvaApp&)>& fill, const std::string& label) {
        // Drawn once without new input, just to learn where the item stands. When several items
        // have the same label, the last one is clicked, since the search runs on to the end.
        Json menu = frame(fill);
        Json rect;
        for (const Json& i : menu["items"])
            if (i["label"] == label) rect = i["rect"];
        // An ASSERT leaves only this helper and not the test that called it. After a label that
        // was not found the test goes on, and its later expectations fail as well.
        ASSERT_FALSE(rect.is_null()) << label << " in " << menu.dump();
        const ImVec2 at(rect[0].get<float>() + rect[2].get<float>() / 2,
                        rect[1].get<float>() + rect[3].get<float>() / 2);
        // A click takes three frames: the mouse moves over the item, the button goes down, and the
        // button comes up. The move needs a frame of its own because the toolkit finds the window
        // under the mouse from the layout of the frame before.
        frame(fill, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(fill, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        // The helper frame has already cleared the button, so this frame is the release. The
        // toolkit's buttons act on release, so the item's command has run once this call returns.
        frame(fill, [&](ImGuiIO& io) { io.MousePos = at; });
    }
    // Lists the labels in the order drawn. Comparing the whole list proves two things at once: the
    // expected item is ticked, and no other one is.
    static std::vector<std::string> ticked(const Json& menu) {
        std::vector<std::string> out;
        for (const Json& i : menu["items"])
            if (i["checked"] == true) out.push_back(i["label"]);
        return out;
    }
    // Goes straight to the session and past the window's own commands, so something like
    // file.options has to be run through the application instead. A failure is noted with the
    // command's message and the test continues with a null result.
    Json run(std::string_view id, const Json& args) {
        auto r = app.session->run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : Json(nullptr);
    }
};

TEST_F(RibbonMenus, AnItemRunsItsCommandAndOnlyDocumentCommandsGiveThePagesTheKeyboard) {
    // Bold needs characters to work on: the state asked for at the end of the test describes this
    // selection.
    ASSERT_TRUE(app.session->run("select.all", Json::object()));
    const auto fill = [](ZuvaApp& a) {
        ribbon::mi_text(a, "Bold", "format.bold", Json::object());
        ribbon::mi_text(a, "Dialog", "ui.dialog", Json{{"name", "goto"}});
    };
    const Json menu = frame(fill);
    EXPECT_EQ(menu["items"][0]["shortcut"], "Ctrl+B");
    EXPECT_FALSE(menu["items"][1].contains("shortcut")) << "no chord, no text";
    // Even a short label gets a row at least 200 wide, so the whole row can be clicked and not
    // just its text.
    for (const Json& i : menu["items"]) EXPECT_GE(i["rect"][2].get<float>(), 200) << i.dump();

    // The request is a flag that stays set until it is cleared, so it is cleared before the first
    // click. The order of the clicks matters: Dialog has to leave the flag alone, and only then
    // may Bold raise it.
    app.canvas.focus_request = false;
    click(fill, "Dialog");
    EXPECT_FALSE(app.canvas.focus_request);
    ASSERT_TRUE(app.dialog);
    // The dialog just opened is not drawn by the frame helper, so it covers nothing and this click
    // still reaches the menu.
    click(fill, "Bold");
    EXPECT_TRUE(app.canvas.focus_request);
    EXPECT_EQ(app.session->run("format.state", Json::object()).value()["bold"], true);
}

// A menu item leaves the telling of a failure to the command entry: a refusal of a protected
// document shows in the status line as the command's refusal.
TEST_F(RibbonMenus, AnItemsFailedCommandIsToldByTheCommandEntry) {
    // The text and the selection are set up before the restriction, so that the click on Bold is
    // the first change to meet the protection.
    ASSERT_TRUE(app.session->run("document.setText", Json{{"text", "Hello"}}));
    ASSERT_TRUE(app.session->run("select.all", Json::object()));
    ASSERT_TRUE(app.session->run("review.restrict", Json{{"mode", "readOnly"}}));
    const auto fill = [](ZuvaApp& a) { ribbon::mi_text(a, "Bold", "format.bold", Json::object()); };
    const Json menu = frame(fill);
    // The item is drawn enabled although the document is protected. Only because of this does the
    // click run the command and bring out its refusal; a greyed item would swallow the click and
    // leave no message.
    ASSERT_EQ(menu["items"][0]["enabled"], true) << menu.dump();
    click(fill, "Bold");
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(*app.status_message, "not available: format.bold: the document is protected (read only)");
    // The refusal is more than a message: the characters have kept their formatting.
    EXPECT_EQ(app.session->run("format.state", Json::object()).value()["bold"], false);
}

// The arrowhead bullet is not drawn from a font but painted in the text colour as two filled
// triangles about its cell's centre c: (c − (4, 5), c + (5, 0), c − (1.5, 0)) and
// (c − (1.5, 0), c + (5, 0), c + (−4, 5)); choosing it still sends the real character.
TEST_F(RibbonMenus, TheArrowheadBulletIsPaintedAsTwoTriangles) {
    // Has to be set before the frame begins, since NewFrame copies the flag from the style to the
    // draw lists. With smoothing on, the corners would be moved and doubled, and the exact
    // comparison of positions below would not find them.
    ImGui::GetStyle().AntiAliasedFill = false;  // each corner is then one vertex
    std::vector<ImDrawVert> drawn;
    const Json menu = frame([&](ZuvaApp& a) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        ribbon::bullets_items(a);
        drawn.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    });
    Json cell;
    for (const Json& i : menu["items"])
        if (i["label"] == "\u27A2") cell = i;
    ASSERT_TRUE(cell.is_object()) << menu.dump();
    EXPECT_EQ(cell["args"], (Json{{"kind", "\u27A2"}}));
    const Json& r = cell["rect"];
    // A rectangle is noted as left, top, width and height, so the centre is the corner plus half
    // the size.
    const float cx = r[0].get<float>() + r[2].get<float>() / 2, cy = r[1].get<float>() + r[3].get<float>() / 2;
    const ImU32 ink = theme::Tokens::get().text.packed();
    // The colour has to match exactly, while the position may be off by a hundredth of a pixel to
    // allow for rounding in the float arithmetic.
    const auto painted = [&](float dx, float dy) {
        return std::any_of(drawn.begin(), drawn.end(), [&](const ImDrawVert& v) {
            return v.col == ink && std::abs(v.pos.x - (cx + dx)) < 0.01f && std::abs(v.pos.y - (cy + dy)) < 0.01f;
        });
    };
    for (const auto& [dx, dy] : {std::pair{-4.0f, -5.0f}, {5.0f, 0.0f}, {-1.5f, 0.0f}, {-4.0f, 5.0f}})
        EXPECT_TRUE(painted(dx, dy)) << dx << ", " << dy;
}

// Every other bullet's caption is its character set in the font: a glyph (texture
// coordinates other than the atlas's white pixel) inside its cell; the arrowhead's cell has none.
TEST_F(RibbonMenus, BulletCaptionsAreFontGlyphsButForThePaintedArrowhead) {
    // The white pixel's place is read inside the frame, next to the vertices it is compared with.
    // Plain shapes take that one texel for their whole surface, whereas a letter takes its own
    // patch of the font texture, so the coordinates tell the two apart.
    std::vector<ImDrawVert> drawn;
    ImVec2 white;
    const Json menu = frame([&](ZuvaApp& a) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        ribbon::bullets_items(a);
        drawn.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
        white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    });
    // Each row pairs a bullet with whether its cell must contain a font glyph. The one false row
    // is what proves that the arrowhead is painted and not set as text.
    const std::pair<const char*, bool> cases[] = {{"\u2022", true}, {"\u25CB", true},  {"\u25AA", true},
                                                  {"\u25C6", true}, {"\u27A2", false}, {"\u2713", true},
                                                  {"\u2013", true}};
    for (const auto& [ch, glyph] : cases) {
        Json cell;
        for (const Json& i : menu["items"])
            if (i["label"] == ch && i["id"] == "para.bullets") cell = i;
        ASSERT_TRUE(cell.is_object()) << ch << " " << menu.dump();
        const Json& r = cell["rect"];
        const float x0 = r[0].get<float>(), y0 = r[1].get<float>();
        const float x1 = x0 + r[2].get<float>(), y1 = y0 + r[3].get<float>();
        // Only vertices inside the cell count, so a neighbour's glyph cannot stand in for one that
        // was not drawn.
        const bool has_glyph = std::any_of(drawn.begin(), drawn.end(), [&](const ImDrawVert& v) {
            return v.pos.x >= x0 && v.pos.x <= x1 && v.pos.y >= y0 && v.pos.y <= y1 &&
                   (v.uv.x != white.x || v.uv.y != white.y);
        });
        EXPECT_EQ(has_glyph, glyph) << ch;
    }
}

TEST_F(RibbonMenus, MarginTicksFollowTheSectionAndMirroredWinsOverEveryPreset) {
    // A new document has margins of one inch on each side, and the Normal row is ticked without
    // any command having run.
    EXPECT_EQ(ticked(frame(ribbon::margins_items)), std::vector<std::string>{"Normal  1\" all"});
    // The side margins are each 0.2 points off 54, three quarters of an inch, and Moderate is
    // still ticked. The match has a tolerance, so sizes that were converted or rounded do not lose
    // their tick.
    run("layout.margins", Json{{"top", 72}, {"bottom", 72}, {"left", 54.2}, {"right", 53.8}});
    EXPECT_EQ(ticked(frame(ribbon::margins_items)), std::vector<std::string>{"Moderate"});
    // Only the top is sent and the other three margins stay. At 70 it is two points away from 72,
    // which is beyond the tolerance, so no row is ticked.
    run("layout.margins", Json{{"top", 70}});
    EXPECT_TRUE(ticked(frame(ribbon::margins_items)).empty());
    run("layout.margins", Json{{"top", 72}, {"bottom", 72}, {"left", 72}, {"right", 72}});
    // The four margins now match Normal exactly, yet Mirrored alone is ticked. The mirrored
    // setting has to be looked at before the sizes are compared.
    app.session->doc.settings.mirrorMargins = true;
    EXPECT_EQ(ticked(frame(ribbon::margins_items)), std::vector<std::string>{"Mirrored"});
}

TEST_F(RibbonMenus, ColumnTicksTellEqualFromUnequalColumns) {
    struct Case {
        Json args;
        std::vector<std::string> ticked;
    };
    // A pair in widths is a column's width and the gap after it, and the last gap is 0. A narrow
    // first column ticks Left and a narrow last one Right. Widths of 150 and 150.3 still count as
    // equal and tick Two, while three unequal columns or four equal ones fit no row.
    const std::vector<Case> cases = {
        {Json{{"count", 1}}, {"One"}},
        {Json{{"count", 2}}, {"Two"}},
        {Json{{"widths", {{100, 36}, {200, 0}}}}, {"Left"}},
        {Json{{"widths", {{200, 36}, {100, 0}}}}, {"Right"}},
        {Json{{"widths", {{150, 36}, {150.3, 0}}}}, {"Two"}},
        {Json{{"widths", {{100, 20}, {150, 20}, {120, 0}}}}, {}},
        {Json{{"count", 4}}, {}},
    };
    // The cases share one session, and each layout replaces the one before it. A tick left over
    // from an earlier case would show up in the next comparison.
    for (const Case& c : cases) {
        run("layout.columns", c.args);
        EXPECT_EQ(ticked(frame(ribbon::columns_items)), c.ticked) << c.args.dump();
    }
}

TEST_F(RibbonMenus, SizeRowsNameThePaperInTheUnitAndTickItInEitherOrientation) {
    struct Case {
        geom::Unit::Value unit;
        std::string letter, a4;
    };
    // The rows show one paper in three units, with at most two decimals and no trailing zeros.
    // Letter's 8.5 inches times 2.54 is 21.59 cm, and A4's 595.28 points divided by 72 is 8.268,
    // written 8.27.
    const std::vector<Case> cases = {
        {geom::Unit::inches, "Letter   8.5\" \u00D7 11\"", "A4   8.27\" \u00D7 11.69\""},
        {geom::Unit::centimeters, "Letter   21.59 cm \u00D7 27.94 cm", "A4   21 cm \u00D7 29.7 cm"},
        {geom::Unit::millimeters, "Letter   215.9 mm \u00D7 279.4 mm", "A4   210 mm \u00D7 297 mm"},
    };
    // The unit the window's command chooses reaches the menu drawn after it.
    for (const Case& c : cases) {
        // Run through the application, because the unit is a setting of the window and not of the
        // document. The menu drawn next already has to use it.
        ASSERT_TRUE(app.run("file.options", Json{{"units", std::string(geom::Unit(c.unit).name())}}));
        const Json menu = frame(ribbon::size_menu);
        EXPECT_EQ(menu["items"][0]["label"], c.letter);
        EXPECT_EQ(menu["items"][4]["label"], c.a4);
    }
    // These are A4's sides exchanged, as on a landscape page. The A4 row is ticked all the same,
    // with its label still written short side first.
    run("layout.size", Json{{"width", 841.89}, {"height", 595.28}});
    ASSERT_TRUE(app.run("file.options", Json{{"units", "inches"}}));
    Json menu = frame(ribbon::size_menu);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"A4   8.27\" \u00D7 11.69\""});
    // What is sent is the paper's bare name. The measurements belong to the label alone, so the
    // command does not depend on the unit or the region in use.
    EXPECT_EQ(menu["items"][11]["args"], (Json{{"name", "Envelope DL"}}));
    run("layout.size", Json{{"width", 600}, {"height", 800}});
    EXPECT_TRUE(ticked(frame(ribbon::size_menu)).empty());
    // The sizes are written with the region's decimal separator.
    ASSERT_TRUE(app.run("file.options", Json{{"region", "de-DE"}}));
    menu = frame(ribbon::size_menu);
    // The separator changes only where there are decimals: 8.5 becomes 8,5 while the whole number
    // 11 stays as it is.
    EXPECT_EQ(menu["items"][0]["label"], "Letter   8,5\" \u00D7 11\"");
    EXPECT_EQ(menu["items"][4]["label"], "A4   8,27\" \u00D7 11,69\"");
}

// The Hyphenation menu marks what the tab handed it when it drew the button, not what the
// document says while the menu is drawn.
TEST_F(RibbonMenus, HyphenationMarksExactlyOneOfItsFirstTwoItems) {
    for (bool automatic : {false, true}) {
        // The document is set to the opposite of the value handed in. A menu that read the
        // document would mark the wrong row in both rounds.
        app.session->doc.settings.autoHyphenation = !automatic;
        const Json menu = frame([&](ZuvaApp& a) { ribbon::hyphenation_items(a, automatic); });
        EXPECT_EQ(menu["items"][0]["label"], automatic ? "\u2713 Automatic" : "Automatic");
        EXPECT_EQ(menu["items"][1]["label"], automatic ? "None" : "\u2713 None");
        // The item sends a fixed true whether or not it is marked, so it switches the setting on
        // and does not toggle it.
        EXPECT_EQ(menu["items"][0]["args"], (Json{{"value", true}}));
    }
}

// The Text Direction menu ticks the row of the direction it was handed, whatever the section at
// the caret says while it is drawn; each row sends its value.
TEST_F(RibbonMenus, TextDirectionTicksTheDirectionItWasHanded) {
    using doc::props::TextDirection;
    // The section is given the upward direction, the value of the third row. In the first two
    // cases the direction handed in differs from it, and those are the cases that would catch a
    // menu reading the section.
    run("layout.textDirection", Json{{"value", "btLr"}});
    struct Case {
        TextDirection handed;
        const char* ticked;
    };
    for (const Case& c :
         {Case{TextDirection::horizontal, "Horizontal"}, Case{TextDirection::down, "Rotate all text 90\u00B0"},
          Case{TextDirection::up, "Rotate all text 270\u00B0"}}) {
        const Json menu = frame([&](ZuvaApp& a) { ribbon::text_direction_items(a, c.handed); });
        EXPECT_EQ(ticked(menu), std::vector<std::string>{c.ticked});
        ASSERT_EQ(menu["items"].size(), 3u);
        EXPECT_EQ(menu["items"][0]["args"], (Json{{"value", "lrTb"}}));
        EXPECT_EQ(menu["items"][1]["args"], (Json{{"value", "tbRl"}}));
        EXPECT_EQ(menu["items"][2]["args"], (Json{{"value", "btLr"}}));
    }
}

// Every interface language's catalogue holds each of `texts` as a source of its own.
void expect_every_language_translates(const std::vector<std::string>& texts) {
    // Checks each language against each text, so one failure names both the language and the text
    // that lacks a translation.
    for (const i18n::LangInfo& lang : i18n::LANGUAGES) {
        // English is skipped because the texts are themselves the English sources and are shown
        // without being looked up.
        if (lang.code == i18n::english().code) continue;
        for (const std::string& text : texts)
            EXPECT_TRUE(i18n::catalog::Catalog::plain(lang.catalog.get(lang), text)) << lang.code << " " << text;
    }
}

// Each level item's label, number included, is one text that every interface language translates.
TEST_F(RibbonMenus, MultilevelLevelItemsAreTranslatedWholeWithTheirNumber) {
    expect_every_language_translates(
        {"Change to Level 1", "Change to Level 2", "Change to Level 3", "Change to Level 4", "Change to Level 5"});
    // The interface language is a global. It is switched for this one frame and set back before
    // anything is compared, so a failed comparison cannot leave German behind for the tests that
    // follow.
    i18n::CURRENT = *i18n::Lang::from_code("de");
    const Json menu = frame(ribbon::multilevel_items);
    i18n::CURRENT = i18n::english();
    std::vector<std::string> levels;
    // The menu has other items as well, so the level items are picked out by their command. Label
    // and arguments are joined into one string, and one comparison covers the pairing and the
    // order.
    for (const Json& i : menu["items"])
        if (i["id"] == "para.listLevel") levels.push_back(i["label"].get<std::string>() + "=" + i["args"].dump());
    // The labels count from 1 and the argument from 0: the item for level 1 sends 0 and the one
    // for level 5 sends 4.
    EXPECT_EQ(levels,
              (std::vector<std::string>{"In Ebene 1 \u00E4ndern={\"level\":0}", "In Ebene 2 \u00E4ndern={\"level\":1}",
                                        "In Ebene 3 \u00E4ndern={\"level\":2}", "In Ebene 4 \u00E4ndern={\"level\":3}",
                                        "In Ebene 5 \u00E4ndern={\"level\":4}"}));
}

// Add Text's level labels, number included, are each one text that every interface language translates.
TEST_F(RibbonMenus, AddTextLevelItemsAreTranslatedWholeWithTheirNumber) {
    expect_every_language_translates({"Level 1", "Level 2", "Level 3"});
    i18n::CURRENT = *i18n::Lang::from_code("de");
    const Json menu = frame(ribbon::add_text_items);
    i18n::CURRENT = i18n::english();
    ASSERT_EQ(menu["items"].size(), 4u);
    // The level items start at index 1 of the menu. Unlike the multilevel list's items they send
    // the number they show, so level 2 sends 2.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(menu["items"][n]["label"], "Ebene " + std::to_string(n));
        EXPECT_EQ(menu["items"][n]["args"], (Json{{"level", n}}));
    }
}

// The mark is part of the label, which every interface language translates as one text.
TEST_F(RibbonMenus, HyphenationLabelsAreTranslatedWithTheirMark) {
    expect_every_language_translates({"\u2713 Automatic", "\u2713 None"});
    i18n::CURRENT = *i18n::Lang::from_code("de");
    // The language stays switched through both rounds. The checks in this loop are of the kind
    // that lets the test go on, so the line that restores English is reached even when one fails.
    for (bool automatic : {false, true}) {
        const Json menu = frame([&](ZuvaApp& a) { ribbon::hyphenation_items(a, automatic); });
        EXPECT_EQ(menu["items"][0]["label"], automatic ? "\u2713 Automatisch" : "Automatisch");
        EXPECT_EQ(menu["items"][1]["label"], automatic ? "Keine" : "\u2713 Keine");
    }
    i18n::CURRENT = i18n::english();
}

TEST_F(RibbonMenus, DesignMenusSendEnglishPresetsAndComposeTheFontLabels) {
    const Json fonts = frame(ribbon::theme_fonts_items);
    ASSERT_EQ(fonts["items"].size(), 6u);
    // The label is put together from the set's name and its two fonts, while the command receives
    // the fonts as separate values and does not have to take the label apart.
    EXPECT_EQ(fonts["items"][4]["label"], "Darkroom: Futura / Avenir Next");
    EXPECT_EQ(fonts["items"][4]["args"], (Json{{"heading", "Futura"}, {"body", "Avenir Next"}}));
    const Json spacing = frame(ribbon::paragraph_spacing_items);
    EXPECT_EQ(spacing["items"][1]["label"], "No Paragraph Space");
    EXPECT_EQ(spacing["items"][1]["args"], (Json{{"value", "none"}}));
    const Json marks = frame(ribbon::watermark_items);
    EXPECT_EQ(marks["items"][2]["args"], (Json{{"text", "DO NOT COPY"}}));
    EXPECT_EQ(marks["items"].back()["args"], (Json{{"remove", true}}));
}

TEST_F(RibbonMenus, CitationMenusListTheSourcesAndTickTheStyleByItsExactName) {
    Json menu = frame(ribbon::citation_items);
    // Add New Source stands alone here. The separator belongs to the list of sources and is drawn
    // only when there is one.
    ASSERT_EQ(menu["items"].size(), 1u) << "no sources, no separator";
    EXPECT_EQ(menu["items"][0]["label"], "Add New Source\u2026");

    doc::Source a, b, c;
    a.tag = "a1";
    a.author = "Ode";
    a.title = "Tides";
    // The first two sources agree in everything but their tag and therefore get the same label.
    // Only the tag in the arguments shows which of the two was chosen.
    b = a;
    b.tag = "a2";
    c.tag = "c";
    c.title = "Untitled";
    app.session->doc.sources = {a, b, c};
    menu = frame(ribbon::citation_items);
    // Five items: three sources, the separator and Add New Source.
    ASSERT_EQ(menu["items"].size(), 5u);
    EXPECT_EQ(menu["items"][0]["label"], "Ode \u2014 Tides");
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"tag", "a1"}}));
    EXPECT_EQ(menu["items"][1]["args"], (Json{{"tag", "a2"}})) << "each of two equal sources sends its own tag";
    // A source without an author keeps the dash, so the label starts with a space.
    EXPECT_EQ(menu["items"][2]["label"], " \u2014 Untitled");
    EXPECT_EQ(menu["items"][3]["kind"], "separator");

    menu = frame(ribbon::citation_style_items);
    ASSERT_EQ(menu["items"].size(), 12u);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"APA"}) << "a document without a style cites in APA";
    app.session->citation_style = "MLA";
    EXPECT_EQ(ticked(frame(ribbon::citation_style_items)), std::vector<std::string>{"MLA"});
    // The style is matched letter for letter. In small letters it fits no row, and the menu then
    // ticks nothing; it does not fall back to APA.
    app.session->citation_style = "apa";
    EXPECT_TRUE(ticked(frame(ribbon::citation_style_items)).empty());

    const Json levels = frame(ribbon::add_text_items);
    EXPECT_EQ(levels["items"][2]["label"], "Level 2");
    EXPECT_EQ(levels["items"][2]["args"], (Json{{"level", 2}}));
    const Json toc = frame(ribbon::toc_items);
    EXPECT_EQ(toc["items"][0]["args"], (Json{{"levels", 3}}));
    // The title is sent only by the item that wants one; the first item sends just its number of
    // levels.
    EXPECT_EQ(toc["items"][1]["args"], (Json{{"levels", 2}, {"title", "Table of Contents"}}));
}

TEST_F(RibbonMenus, MergeKindTicksAndTheThemeRowsFollowTheirSettings) {
    EXPECT_EQ(ticked(frame(ribbon::start_merge_items)), std::vector<std::string>{"Normal Dore Document"})
        << "before any merge";
    // The menu reads the kind from the session in each frame, so setting the field is enough to
    // move the tick from one frame to the next.
    app.session->merge.kind = "labels";
    EXPECT_EQ(ticked(frame(ribbon::start_merge_items)), std::vector<std::string>{"Labels"});
    app.session->merge.kind = "Labels";
    EXPECT_TRUE(ticked(frame(ribbon::start_merge_items)).empty()) << "another letter case is another kind";

    const Json rules = frame(ribbon::rules_items);
    std::vector<std::string> sent;
    // What is collected is the rule name each item sends and not its label, since that name is
    // what the command receives.
    for (const Json& i : rules["items"]) sent.push_back(i["args"]["rule"]);
    EXPECT_EQ(sent, (std::vector<std::string>{"IF", "MERGEREC", "NEXT", "SKIPIF"}));
    EXPECT_EQ(frame(ribbon::recipients_items)["items"][1]["args"], Json::object());

    // The setting is changed directly and only the menu's reading of it is tested, so the colours
    // in use do not matter here.
    app.ui.theme = Appearance::dark;
    Json themes = frame(ribbon::interface_theme_items);
    ASSERT_EQ(themes["items"].size(), 3u);
    EXPECT_EQ(themes["items"][0]["label"], "Use system setting");
    EXPECT_EQ(themes["items"][0]["args"], (Json{{"value", "system"}}));
    EXPECT_EQ(ticked(themes), std::vector<std::string>{"Dark"});
    app.ui.theme = Appearance::system;
    EXPECT_EQ(ticked(frame(ribbon::interface_theme_items)), std::vector<std::string>{"Use system setting"});
}

TEST_F(RibbonMenus, TableStyleItemsFollowTheStyleOfTheCaretsTable) {
    EXPECT_FALSE(ribbon::table_style_flags(*app.session).exists) << "outside a table";
    run("insert.table", Json{{"rows", 2}, {"cols", 2}});
    const ribbon::TableStyleFlags grid = ribbon::table_style_flags(*app.session);
    EXPECT_TRUE(grid.exists) << "the inserted table has a built-in style";
    EXPECT_FALSE(grid.custom);
    // The flags are captured by value. The menu shows the state they were read in and does not ask
    // the document again while it is drawn.
    const auto fill = [grid](ZuvaApp& a) { ribbon::table_styles_items(a, grid); };
    const Json menu = frame(fill);
    ASSERT_EQ(menu["items"].size(), 3u);
    EXPECT_EQ(menu["items"][1]["enabled"], true);
    EXPECT_EQ(menu["items"][2]["enabled"], false);
    // Default flags stand for no table style, which leaves the second item with nothing to work
    // on. It depends on there being a style, and the third item depends on that style being a
    // custom one.
    const Json none = frame([](ZuvaApp& a) { ribbon::table_styles_items(a, {}); });
    EXPECT_EQ(none["items"][1]["enabled"], false);
    EXPECT_EQ(frame(ribbon::table_delete_items)["items"][1]["id"], "table.deleteColumn");
    // A null colour is sent explicitly, to take the shading away, which is different from sending
    // no colour at all.
    EXPECT_EQ(frame(ribbon::table_shading_items)["items"][0]["args"], (Json{{"color", nullptr}}));
}

// Deleting is offered exactly for the table styles the delete command takes: by the style's
// flag, its id or its display name, not by where the style came from.
TEST_F(RibbonMenus, DeleteTableStyleIsOfferedForTheStylesTheCommandDeletes) {
    // One table serves each case below. A case adds its style, applies it to this table and then
    // reads the flags from the caret's place in it.
    run("insert.table", Json{{"rows", 2}, {"cols", 2}});
    struct Case {
        const char* id;
        const char* name;
        bool builtin;
        bool custom;
    } cases[] = {
        {"PlainTable1", "Plain Table 1", false, true},  // a built-in sheet's id, read without the flag
        {"Mine", "table grid", false, false},           // a built-in name under another id
        {"tablenormal", "Anything", false, false},      // a built-in id in other letter case
        {"Mine2", "Mine 2", true, false},               // the flag
        {"Mine3", "Mine 3", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doc::styles::Style st;
        st.id = c.id;
        st.name = c.name;
        st.kind = doc::styles::StyleKind::table;
        st.builtin = c.builtin;
        // The style has to be in the document before the command on the next line names it.
        app.session->doc.styles.upsert(st);
        run("table.style", Json{{"style", c.id}});
        const ribbon::TableStyleFlags flags = ribbon::table_style_flags(*app.session);
        EXPECT_TRUE(flags.exists);
        EXPECT_EQ(flags.custom, c.custom);
        const Json menu = frame([flags](ZuvaApp& a) { ribbon::table_styles_items(a, flags); });
        ASSERT_EQ(menu["items"].size(), 3u);
        EXPECT_EQ(menu["items"][2]["id"], "table.deleteStyle");
        EXPECT_EQ(menu["items"][2]["enabled"], c.custom);
        // The command itself has the last word: it must succeed exactly where the item was
        // enabled. It runs at the end of the round because a successful deletion removes the style
        // that the flags and the menu were read from.
        const auto deleted = app.session->run("table.deleteStyle", Json::object());
        EXPECT_EQ(deleted.has_value(), c.custom) << (deleted ? deleted->dump() : deleted.error().message());
    }
}

// The Symbol menu's cells are plain buttons, drawn enabled even while the symbol cannot be
// inserted (no document open): a click runs the command, which refuses it, and the symbol is not
// remembered.
TEST_F(RibbonMenus, SymbolCellsStayPlainButtonsWhileTheCommandCannotRun) {
    // The document is closed without a question about changes, as the test has nobody to answer
    // one.
    ASSERT_TRUE(app.run("file.close", Json{{"force", true}}));
    ASSERT_FALSE(app.document_open());
    const Json menu = frame(ribbon::symbol_items);
    std::size_t cells = 0;
    for (const Json& i : menu["items"]) {
        if (i["kind"] != "cell") continue;
        ++cells;
        EXPECT_EQ(i["enabled"], true) << i.dump();
    }
    // With no recent symbols the list is filled up to its limit of thirty, and each entry is drawn
    // as one cell.
    EXPECT_EQ(cells, 30u);
    click(ribbon::symbol_items, "\u00A7");
    EXPECT_TRUE(app.ui.recentSymbols.empty()) << "a refused symbol is not remembered";
}

// The colour drop-downs list every swatch for scripts: a cell with the command and colour it
// applies, at its own 15-point square, the theme grid's 60 and the 10 standard colours, then the
// recent colours; a click on a listed cell's rectangle applies that colour.
TEST_F(RibbonMenus, ColourDropDownsListTheirSwatchesAsCells) {
    // One recent colour is put in beforehand, so that the end of the list can be recognised by a
    // value that stands only there.
    app.ui.recentColors = {"123456"};
    (void)frame([](ZuvaApp& a) { colors::show(a); });  // the step that keeps the list for the palettes
    struct Case {
        void (*fill)(ribbon::RibbonContext&);
        const char* id;
    } cases[] = {{ribbon::table_shading_items, "table.shading"},
                 {ribbon::shading_items, "para.shading"},
                 {ribbon::page_color_items, "design.pageColor"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Json menu = frame(c.fill);
        std::vector<Json> cells;
        for (const Json& i : menu["items"])
            if (i["kind"] == "cell") cells.push_back(i);
        // 60 from the theme grid, 10 standard colours and the one recent colour make 71.
        ASSERT_EQ(cells.size(), 71u);
        std::set<std::string> colours, places;
        for (const Json& cell : cells) {
            EXPECT_EQ(cell["id"], c.id);
            EXPECT_EQ(cell["args"]["color"], cell["label"]);
            EXPECT_EQ(cell["label"].get<std::string>().size(), 6u);
            EXPECT_EQ(cell["rect"][2], 15);
            EXPECT_EQ(cell["rect"][3], 15);
            // The corner is written out as text, because a set of strings is enough to find two
            // swatches at the same place.
            places.insert(cell["rect"][0].dump() + "," + cell["rect"][1].dump());
            colours.insert(cell["label"].get<std::string>());
        }
        EXPECT_EQ(places.size(), cells.size()) << "each swatch at its own place";
        // The index counts from 0: the grid takes 0 to 59, the standard colours 60 to 69, and the
        // recent colour stands at 70.
        EXPECT_EQ(cells[60]["label"], "C00000") << "the first standard colour after the theme grid";
        EXPECT_EQ(cells[70]["label"], "123456") << "the recent colour last";
    }
}

TEST_F(RibbonMenus, WrapTicksFollowTheFirstSelectedObjectAndTheContextMenuItsAnchor) {
    // Nothing selected: the ribbon ticks In Line with Text and Both Sides, the context menu nothing.
    const auto ribbon_menu = [](ZuvaApp& a) { ribbon::wrap_menu(a); };
    EXPECT_EQ(ticked(frame(ribbon_menu)), std::vector<std::string>{"In Line with Text"});
    EXPECT_TRUE(ticked(frame(ribbon::wrap_text_items)).empty());

    // Inserting leaves the new shape selected, so the commands and menus that follow all refer to
    // it.
    run("insert.shape", Json{{"kind", "rectangle"}, {"width", 72}, {"height", 36}});
    run("arrange.wrap", Json{{"wrap", "square"}});
    run("arrange.moveWithText", Json{{"value", true}});
    EXPECT_EQ(ticked(frame(ribbon_menu)), std::vector<std::string>{"Square"});
    EXPECT_EQ(ticked(frame(ribbon::wrap_text_items)), (std::vector<std::string>{"Square", "Move with Text"}));
    // The context menu's Wrap Text sub-menu draws the ribbon's items: the same items and ticks.
    std::vector<canvas::MenuEntry> wrap;
    // Collects the wrap entry together with any entry that has a tick. A result of exactly one
    // entry also shows that nothing else in the context menu is ticked.
    for (const canvas::MenuEntry& e : canvas::context_entries(app))
        if (e.checked || e.kind == canvas::MenuEntry::Kind::wrap_text) wrap.push_back(e);
    ASSERT_EQ(wrap.size(), 1u);
    EXPECT_EQ(wrap[0].label, "Wrap Text");
    const auto context_menu = [](ZuvaApp& a) { a.canvas_context().wrap_text_items(); };
    // The whole records are compared, rectangles included. The sub-menu therefore may not add,
    // reorder or move anything compared with the ribbon's list.
    EXPECT_EQ(frame(context_menu), frame(ribbon::wrap_text_items));
    EXPECT_EQ(ticked(frame(context_menu)), (std::vector<std::string>{"Square", "Move with Text"}));
    // The choice is made in the context menu and read back through the ribbon's items, which shows
    // that both work on the same object.
    click(context_menu, "Tight");
    EXPECT_EQ(ticked(frame(ribbon::wrap_text_items)), (std::vector<std::string>{"Tight", "Move with Text"}));
    run("arrange.wrap", Json{{"wrap", "square"}});
    run("arrange.position", Json{{"preset", "topLeft"}});  // placed against the margins
    EXPECT_EQ(ticked(frame(ribbon::wrap_text_items)), (std::vector<std::string>{"Square", "Fix Position on Page"}));
    // Inline, the object sits in the line like a letter. Neither the anchor choice nor the fixed
    // position applies any more, and both ticks go away.
    run("arrange.wrap", Json{{"wrap", "inline"}});
    EXPECT_EQ(ticked(frame(ribbon::wrap_text_items)), std::vector<std::string>{"In Line with Text"})
        << "an inline object neither moves nor stays";

    // The sides live in their sub-menu; its items run the sides command.
    const Json menu = frame(ribbon_menu);
    std::vector<std::string> kinds;
    for (const Json& i : menu["items"]) kinds.push_back(i["kind"]);
    // Seven ways of wrapping, then the separator and the sub-menu with the sides. The sides are
    // not among the ticks read above because the closed sub-menu adds no items of its own.
    EXPECT_EQ(kinds, (std::vector<std::string>{"check", "check", "check", "check", "check", "check", "check",
                                               "separator", "submenu"}));
    EXPECT_EQ(menu["items"][6]["args"], (Json{{"wrap", "inFrontOfText"}}));
    click(ribbon_menu, "Behind Text");
    EXPECT_EQ(ticked(frame(ribbon_menu)), std::vector<std::string>{"Behind Text"});
}

TEST_F(RibbonMenus, TextBoxMenusTickTheBoxBodyAndTopHorizontalWithoutABox) {
    // Zero is the answer without a box as well as the first choice in each menu, which is why
    // Horizontal and Top are ticked below with nothing selected.
    EXPECT_EQ(ribbon::text_box_look(*app.session).vert, 0);
    EXPECT_EQ(ribbon::text_box_look(*app.session).anchor, 0);
    // The look is read again in each frame, so the tick moves as soon as a click has changed the
    // box.
    const auto direction = [](ZuvaApp& a) {
        ribbon::text_box_direction_items(a, ribbon::text_box_look(*a.session).vert);
    };
    const auto align = [](ZuvaApp& a) { ribbon::align_text_items(a, ribbon::text_box_look(*a.session).anchor); };
    EXPECT_EQ(ticked(frame(direction)), std::vector<std::string>{"Horizontal"});
    EXPECT_EQ(ticked(frame(align)), std::vector<std::string>{"Top"});
    // The row is ticked and greyed at the same time: the tick describes the default, while the
    // command has no box to act on.
    EXPECT_EQ(frame(direction)["items"][0]["enabled"], false) << "no text box to turn";

    run("insert.textBox", Json{{"text", "boxed"}, {"width", 100}, {"height", 50}});
    click(direction, "Stacked");
    EXPECT_EQ(ticked(frame(direction)), std::vector<std::string>{"Stacked"});
    click(align, "Middle");
    EXPECT_EQ(ticked(frame(align)), std::vector<std::string>{"Middle"});
    EXPECT_EQ(frame(align)["items"][2]["args"], (Json{{"anchor", "b"}}));
}

TEST_F(RibbonMenus, RotateAndGroupItemsRunTheirCommandsEachAvailableOnItsOwn) {
    const Json rotate = frame(ribbon::rotate_menu);
    ASSERT_EQ(rotate["items"].size(), 4u);
    EXPECT_EQ(rotate["items"][3]["args"], (Json{{"direction", "flipHorizontal"}}));
    // The rows are actions and not states, so none of them has a tick.
    EXPECT_TRUE(ticked(rotate).empty());
    run("insert.shape", Json{{"kind", "ellipse"}, {"width", 40}, {"height", 40}});
    const Json group = frame(ribbon::group_menu);
    ASSERT_EQ(group["items"].size(), 2u);
    EXPECT_EQ(group["items"][0]["args"], Json::object());
    // Grouping and ungrouping are judged separately, each by whether its own command can run on
    // the selection.
    EXPECT_EQ(group["items"][1]["enabled"], false) << "a shape that is no group cannot be ungrouped";
}

TEST_F(RibbonMenus, PictureMenusSendTheirPresetsAndTheFieldKeepsANumberPerPicture) {
    const std::string png = std::string(testing::testdata_dir()) + "/pictures/testPNG.png";
    // The menus are tested with a real picture selected. The transparency click below needs one
    // for its command to succeed.
    run("insert.picture", Json{{"path", png}, {"width", 40}});
    const Json corrections = frame(ribbon::picture_corrections_items);
    EXPECT_EQ(corrections["items"][0]["args"], (Json{{"brightness", 20.0}, {"contrast", 0.0}}));
    EXPECT_EQ(corrections["items"][1]["label"], "Darker \u221220%");
    EXPECT_EQ(corrections["items"].back()["args"], (Json{{"sharpen", -40.0}}));
    const Json colour = frame(ribbon::picture_color_items);
    EXPECT_EQ(colour["items"][2]["args"], (Json{{"mode", "saturation"}, {"saturation", 0.0}}));
    EXPECT_EQ(colour["items"].back()["args"], (Json{{"mode", "washout"}}));
    const Json border = frame(ribbon::picture_border_items);
    EXPECT_EQ(border["items"][1]["args"], (Json{{"width", 4}}));
    // Checked apart from the value, because the JSON comparison above treats 4 and 4.0 as equal
    // and would let a decimal through.
    EXPECT_TRUE(border["items"][1]["args"]["width"].is_number_integer());
    const Json transparency = frame(ribbon::picture_transparency_items);
    std::vector<std::string> shown;
    // Keeps only the preset rows; the field for typing a number is listed with a kind of its own.
    for (const Json& i : transparency["items"])
        if (i["kind"] == "command") shown.push_back(i["label"]);
    EXPECT_EQ(shown, (std::vector<std::string>{"0%", "15%", "30%", "50%", "65%", "80%", "95%"}));
    for (const Json& i : transparency["items"]) EXPECT_GE(i["rect"][2].get<float>(), 200) << i.dump();
    click(ribbon::picture_transparency_items, "50%");
    EXPECT_TRUE(app.status_message == std::nullopt) << *app.status_message;

    // The field's number belongs to the picture it was set for.
    const auto first = ribbon::detail::picture_identity(*app.session);
    ASSERT_TRUE(first);
    // The field shows the number kept for the picture, a 64-bit float; with none kept it is 0.
    const ImGuiID key = memory::id("picture_transparency", first->key, first->index);
    // Draws the menu and reads the number its field reports. The −1 stands for a menu without a
    // field and equals none of the expected values.
    auto field_percent = [&] {
        const Json menu = frame(ribbon::picture_transparency_items);
        for (const Json& i : menu["items"])
            if (i["kind"] == "field") return i["args"]["percent"].get<double>();
        return -1.0;
    };
    // Clears whatever the earlier steps may have kept for this picture, so that the first reading
    // shows the starting value.
    memory::remove<double>(key);
    EXPECT_EQ(field_percent(), 0.0) << "nothing kept: the field starts at 0";
    memory::set<double>(key, 40.0);
    EXPECT_EQ(field_percent(), 40.0);
    // Another picture of the same paragraph: the same key text, another index, its own number.
    run("insert.picture", Json{{"path", png}, {"width", 40}});
    const auto second = ribbon::detail::picture_identity(*app.session);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->key, first->key);
    EXPECT_NE(second->index, first->index);
    // The number 40 is still kept for the first picture. Reading 0 here shows that the field
    // follows the selected picture and does not carry its last value over.
    EXPECT_EQ(field_percent(), 0.0) << "the other picture has nothing kept";
    run("caret.docEnd", Json::object());
    EXPECT_FALSE(ribbon::detail::picture_identity(*app.session)) << "no picture at the end of the text";
}

TEST_F(RibbonMenus, OutlineWeightsKeepTheShapesColourOrBlackAndTheCanvasItemsSendEmptyObjects) {
    // Fit and Expand send an empty object.
    const auto canvas = [](ZuvaApp& a) { ribbon::drawing_canvas_items(a); };
    // The arguments are an empty object and not null, since that is the form the command expects
    // when it has no parameters.
    EXPECT_EQ(frame(canvas)["items"][0]["args"], Json::object());

    const auto outline = [](ZuvaApp& a) { ribbon::shape_outline_items(a, ribbon::shape_look_state(*a.session)); };
    run("insert.shape", Json{{"kind", "rectangle"}, {"width", 72}, {"height", 36}, {"stroke", "FF0000"}});
    // The rows of the open entry are recognised by the name of the entry they are in. Rows outside
    // it have no such member, hence the default, which spares the lookup from failing.
    const auto weights = [&](const Json& menu) {
        std::vector<Json> out;
        for (const Json& i : menu["items"])
            if (i.value("in", "") == "Weight") out.push_back(i);
        return out;
    };
    // The entry opens in place and stays open in the following frames, which is how its rows come
    // to be in the next record.
    click(outline, "Weight");
    const Json opened = frame(outline);
    std::vector<Json> shown = weights(opened);
    ASSERT_EQ(shown.size(), 9u);
    // The open entry is noted on its own row, just below the separator and as tall as an item.
    float separator_bottom = -1;
    // The separator is drawn before the Weight row, so its lower edge is known by the time that
    // row is reached. The starting value of −1 would make the comparison fail if the order
    // changed.
    for (const Json& i : opened["items"]) {
        if (i["kind"] == "separator") separator_bottom = i["rect"][1].get<float>() + i["rect"][3].get<float>();
        if (i["label"] != "Weight") continue;
        // On an entry of this kind the tick means that it is open.
        EXPECT_EQ(i["checked"], true);
        EXPECT_EQ(i["rect"][3], opened["items"][0]["rect"][3]) << i.dump();
        EXPECT_NEAR(i["rect"][1].get<float>(), separator_bottom, 6) << i.dump();
    }
    EXPECT_EQ(shown[4]["label"], "1.5 pt");
    // Each weight sends the shape's present colour along with the width. The command sets both, so
    // leaving the colour out would lose the red.
    EXPECT_EQ(shown[4]["args"], (Json{{"color", "FF0000"}, {"width", 1.5}}));
    EXPECT_EQ(shown[8]["label"], "6 pt");
    EXPECT_EQ(frame(outline)["items"][0]["args"], (Json{{"color", nullptr}}));

    ribbon::ShapeLookState none;
    EXPECT_FALSE(none.outline);
    const auto plain = [&](ZuvaApp& a) { ribbon::shape_outline_items(a, none); };
    frame(plain);
    click(plain, "Weight");
    shown = weights(frame(plain));
    ASSERT_FALSE(shown.empty());
    // With no outline to take a colour from, black is sent, so choosing a weight gives the shape a
    // visible line.
    EXPECT_EQ(shown[0]["args"], (Json{{"color", "000000"}, {"width", 0.25}}));
}

TEST_F(RibbonMenus, ChartMenusTickTheChartAndAboveChartKeepsItsTitle) {
    doc::chart::ChartSpec chart;
    // The menus get the chart by reference, so the changes made to it further down show in the
    // same three functions. The chart is not part of any document, as only the drawing of the
    // menus is tested.
    const auto title = [&](ZuvaApp& a) { ribbon::chart_title_items(a, chart); };
    const auto legend = [&](ZuvaApp& a) { ribbon::chart_legend_items(a, chart); };
    const auto labels = [&](ZuvaApp& a) { ribbon::chart_data_labels_items(a, chart); };
    Json menu = frame(title);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"None"});
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"text", nullptr}}));
    // The placeholder is sent only when there is no title yet. Further down, with a title set, the
    // same item sends that title back, so choosing Above Chart again does not overwrite it.
    EXPECT_EQ(menu["items"][1]["args"], (Json{{"text", "Chart Title"}})) << "a chart without a title gets one";
    EXPECT_EQ(ticked(frame(legend)), std::vector<std::string>{"None"});
    EXPECT_EQ(ticked(frame(labels)), std::vector<std::string>{"None"});

    chart.title = "Sales";
    chart.legend = doc::chart::LegendPos::bottom;
    chart.dataLabels = true;
    menu = frame(title);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Above Chart"});
    EXPECT_EQ(menu["items"][1]["args"], (Json{{"text", "Sales"}}));
    menu = frame(legend);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Bottom"});
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"pos", "none"}}));
    menu = frame(labels);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Show"});
    // Hiding the labels is sent as an explicit false, so the first item can be chosen repeatedly
    // with the same result.
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"on", false}}));
}

TEST_F(RibbonMenus, SmartArtSchemesMarkTheCurrentOneAndNameTheirVariant) {
    const auto fill = [](ZuvaApp& a) {
        // The scheme is handed in together with an empty list of theme colours. The items still
        // come out in full, so a theme without colours does not shorten the menu.
        ribbon::smart_art_colors_items(a, doc::smart_art::SmartArtColors::colorful, {});
    };
    const Json menu = frame(fill);
    // Six accents and the colourful scheme make seven; the accent at index 5 is accent6.
    ASSERT_EQ(menu["items"].size(), 7u);
    EXPECT_EQ(menu["items"][0]["label"], "Accent 1");
    EXPECT_EQ(menu["items"][5]["args"], (Json{{"variant", "accent6"}}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Colorful"});
    for (const Json& i : menu["items"]) EXPECT_GE(i["rect"][2].get<float>(), 200) << i.dump();
}

TEST_F(RibbonMenus, ThicknessTicksTheToolsWidthAndTheGalleryPenInUseFollowsIt) {
    run("draw.pen", Json{{"color", "FF0000"}, {"width", 1}});
    // A reference to the live state, so the expectations below see what the menus and commands do
    // to it.
    engine::cmd::draw::DrawState& d = app.session->view.draw;
    // The first pen is 0.005 points off the tool's width of 1 and still matches it. The second has
    // exactly the right width and colour but is of another kind, which rules it out.
    d.pens = {engine::cmd::draw::CustomPen{doc::freeform::InkTool::pen, doc::props::Rgb::from_u32(0xFF0000), 1.005f},
              engine::cmd::draw::CustomPen{doc::freeform::InkTool::pencil, doc::props::Rgb::from_u32(0xFF0000), 1.0f}};
    const ribbon::InkLook look = ribbon::ink_look(*app.session);
    ASSERT_EQ(look.matching, std::optional<std::size_t>(0));
    const auto thickness = [&](ZuvaApp& a) { ribbon::ink_thickness_items(a, look); };
    // Drawing the menu already has an effect: the matching gallery pen takes over the tool's exact
    // width, going from 1.005 to 1.
    const Json menu = frame(thickness);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"1 pt"});
    EXPECT_EQ(menu["items"][3]["label"], "2.5 pt");
    EXPECT_EQ(d.pens[0].width, 1.0f) << "opening the menu makes the gallery pen the tool's";
    click(thickness, "2.5 pt");
    EXPECT_EQ(d.pen.width, 2.5f);
    // The gallery pen moves along with the tool because the look read beforehand still names it as
    // the match. The pencil beside it keeps its width.
    EXPECT_EQ(d.pens[0].width, 2.5f);
    EXPECT_EQ(d.pens[1].width, 1.0f) << "a pencil is no match for the pen";

    run("draw.highlighter", Json::object());
    // The look is read in each frame here, since the tool has just changed and the earlier one
    // describes the pen.
    const auto high = [](ZuvaApp& a) { ribbon::ink_thickness_items(a, ribbon::ink_look(*a.session)); };
    const Json highlighter = frame(high);
    ASSERT_EQ(highlighter["items"].size(), 5u);
    EXPECT_EQ(highlighter["items"][0]["id"], "draw.highlighter");
    EXPECT_EQ(highlighter["items"][4]["label"], "24 pt");

    // Add Pen sends each tool's own settings, whichever is active.
    const Json add = frame(ribbon::add_pen_items);
    EXPECT_EQ(add["items"][2]["args"], (Json{{"color", d.highlighter.color.hex()},
                                             {"kind", "highlighter"},
                                             {"width", static_cast<double>(d.highlighter.width)}}));
    // The highlighter is the active tool by now, yet the pen's item still sends the 2.5 points
    // chosen for the pen above.
    EXPECT_EQ(add["items"][0]["args"]["width"], 2.5);
}

TEST_F(RibbonMenus, EquationMenusSendBooleansAndTheGalleriesSizeTheirTilesBySection) {
    const Json convert = frame(ribbon::equation_convert_items);
    ASSERT_EQ(convert["items"].size(), 4u);
    EXPECT_EQ(convert["items"][1]["args"], (Json{{"all", false}, {"to", "linear"}}));
    EXPECT_EQ(convert["items"][2]["args"], (Json{{"all", true}, {"to", "professional"}}));
    const Json justify = frame(ribbon::equation_justify_items);
    EXPECT_EQ(justify["items"][2]["args"], (Json{{"jc", "center"}}));
    EXPECT_EQ(justify["items"][3]["args"], (Json{{"jc", "centerGroup"}}));

    // The gallery is one list in which headings and tiles follow each other. The loop remembers
    // the latest heading to know which section a tile belongs to.
    const Json brackets = frame([](ZuvaApp& a) { equation_tab::structure_menu(a, "bracket"); });
    std::vector<float> first, common;
    std::string section;
    for (const Json& i : brackets["items"]) {
        if (i["kind"] == "heading") section = i["label"];
        if (i["kind"] != "cell") continue;
        EXPECT_EQ(i["id"], "equation.insertStructure");
        if (section == "Brackets") first.push_back(i["rect"][2].get<float>());
        if (section == "Common Brackets") common.push_back(i["rect"][2].get<float>());
    }
    // The full vectors are compared, so this checks the number of tiles in each section, 12 and 3,
    // together with the width of each one.
    EXPECT_EQ(first, std::vector<float>(12, 60.0f));
    EXPECT_EQ(common, std::vector<float>(3, 158.0f));
    // An unknown gallery name draws nothing and raises no error.
    EXPECT_TRUE(frame([](ZuvaApp& a) { equation_tab::structure_menu(a, "nothing"); })["items"].empty());

    const Json builtins = frame([](ZuvaApp& a) { equation_tab::builtin_menu(a); });
    ASSERT_FALSE(builtins["items"].empty());
    EXPECT_EQ(builtins["items"][1]["args"], (Json{{"builtin", "pythagoras"}}));
    // Insert New Equation is a plain button, with no chord beside it.
    const Json& insert_new = builtins["items"].back();
    EXPECT_EQ(insert_new["label"], "Insert New Equation");
    EXPECT_EQ(insert_new["kind"], "button");
    EXPECT_FALSE(insert_new.contains("shortcut")) << insert_new.dump();
    EXPECT_EQ(insert_new["args"], Json::object());
}

// The equation menus' choices that change the equation hand the keyboard back to the pages;
// a justification only lines the equation up and leaves the keyboard where it is.
TEST_F(RibbonMenus, EquationChoicesAskThePagesToTakeTheKeyboardBackExceptJustification) {
    // The caret has to be inside an equation, or the convert and justify items would have nothing
    // to change. The next line makes sure that the session has entered it.
    ASSERT_TRUE(app.session->run("insert.equation", Json::object()));
    ASSERT_TRUE(app.session->math.has_value());
    // Gives the label of the first tile, or an empty string when there is none, which each case
    // checks before it clicks.
    const auto first_cell = [](const Json& menu) {
        for (const Json& i : menu["items"])
            if (i["kind"] == "cell") return i["label"].get<std::string>();
        return std::string();
    };
    const std::function<void(ZuvaApp&)> structures = [](ZuvaApp& a) { equation_tab::structure_menu(a, "fraction"); };
    const std::function<void(ZuvaApp&)> builtins = [](ZuvaApp& a) { equation_tab::builtin_menu(a); };
    struct Case {
        const char* what;
        std::function<void(ZuvaApp&)> fill;
        std::string label;
        bool refocus;
    };
    // The tiles' labels are found by drawing both galleries while this list is being built, before
    // any case has changed the equation.
    const Case cases[] = {
        {"convert", ribbon::equation_convert_items, "Current - Linear", true},
        {"justify", ribbon::equation_justify_items, "Right", false},
        {"structure tile", structures, first_cell(frame(structures)), true},
        {"built-in tile", builtins, first_cell(frame(builtins)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.label.empty());
        // The edit counter tells a click that ran its command from one that missed. Without it,
        // the expected absence of a keyboard request for the justification would also hold for a
        // click that did nothing.
        const std::uint64_t before = app.session->edit_generation;
        // Cleared in each round, because a request left from the case before would look like one
        // made by this case.
        app.canvas.focus_request = false;
        click(c.fill, c.label);
        EXPECT_NE(app.session->edit_generation, before) << "the choice ran its command";
        EXPECT_EQ(app.canvas.focus_request, c.refocus) << "the pages' one request to take the keyboard";
    }
}

// A Built-In equation tile stands under its description and shows no tooltip; a structure tile
// shows its label as one.
TEST_F(RibbonMenus, OnlyStructureTilesShowATooltip) {
    const auto tooltip_over_first_tile = [&](const std::function<void(ZuvaApp&)>& fill) {
        Json rect;
        const Json menu = frame(fill);
        for (const Json& i : menu["items"])
            if (i["kind"] == "cell" && rect.is_null()) rect = i["rect"];
        // An ASSERT cannot be used here, as it returns nothing and this function has to return a
        // string. The check is followed by a return of its own.
        EXPECT_TRUE(rect.is_array());
        if (!rect.is_array()) return std::string("no tile");
        const ImVec2 at(rect[0].get<float>() + rect[2].get<float>() / 2,
                        rect[1].get<float>() + rect[3].get<float>() / 2);
        // Two frames with the mouse at rest over the tile: the first lets the toolkit notice the
        // new position, and the second gives the tooltip its chance to appear.
        frame(fill, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(fill, [&](ImGuiIO& io) { io.MousePos = at; });
        // This is the toolkit's own name for its first tooltip window. A window that was shown
        // once continues to exist, so being active in the last frame is asked for as well.
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip && tip->Active ? std::string("tooltip") : std::string("none");
    };
    EXPECT_EQ(tooltip_over_first_tile([](ZuvaApp& a) { equation_tab::builtin_menu(a); }), "none");
    EXPECT_EQ(tooltip_over_first_tile([](ZuvaApp& a) { equation_tab::structure_menu(a, "fraction"); }), "tooltip");
}

TEST_F(RibbonMenus, ArtStyleCellsRunTheCommandTheirMenuGaveAndTheWarpsRunTransform) {
    // The gallery is shared by three menus and does not choose a command itself. Each tile must
    // run the one its menu passed in.
    for (const char* id : {"format.textEffects", "zuvaArt.style", "insert.zuvaArt"}) {
        const Json menu = frame([&](ZuvaApp& a) { wordart_menus::style_gallery(a, id); });
        ASSERT_EQ(menu["items"].size(), 8u) << id;
        EXPECT_EQ(menu["items"][5]["label"], "glowing");
        EXPECT_EQ(menu["items"][5]["id"], id);
        EXPECT_EQ(menu["items"][5]["args"], (Json{{"style", "glowing"}}));
        // The fifth tile starts the second row, 40 below the first.
        EXPECT_EQ(menu["items"][4]["rect"][1], menu["items"][0]["rect"][1].get<float>() + 40) << "two rows of four";
    }
    const Json warps = frame(wordart_menus::transform_menu);
    // One plain row and twelve warps. The row stands at index 0, so the loop over the tiles starts
    // at 1.
    ASSERT_EQ(warps["items"].size(), 13u);
    EXPECT_EQ(warps["items"][0]["label"], "No Transform");
    EXPECT_EQ(warps["items"][0]["args"], (Json{{"preset", "none"}}));
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < warps["items"].size(); ++i) {
        EXPECT_EQ(warps["items"][i]["id"], "zuvaArt.transform");
        EXPECT_EQ(warps["items"][i]["rect"][2], 46);
        keys.push_back(warps["items"][i]["args"]["preset"]);
    }
    EXPECT_EQ(keys.front(), "textArchUp");
    EXPECT_EQ(keys.back(), "textTriangleInverted");
    // A misspelt key would draw an empty tile and be of no use to the command, so each one is
    // looked up in the document's list of presets.
    for (const std::string& k : keys)
        EXPECT_NE(std::find(doc::wordart::kWarpPresets.begin(), doc::wordart::kWarpPresets.end(), k),
                  doc::wordart::kWarpPresets.end())
            << k;
    // The last argument decides whether Transform is offered. With it the menu ends in Transform,
    // without it in Reflection.
    const Json shape_effects =
        frame([](ZuvaApp& a) { wordart_menus::effects_menu(a, a.session->doc.settings.themeColors, true); });
    EXPECT_EQ(shape_effects["items"].back()["label"], "Transform");
    const Json home_effects =
        frame([](ZuvaApp& a) { wordart_menus::effects_menu(a, a.session->doc.settings.themeColors, false); });
    EXPECT_EQ(home_effects["items"].back()["label"], "Reflection") << "no Transform on the Home tab";
}

// The art style cells are drawn on the surface of the theme in use: in the dark theme a cell is
// filled with the dark surface colour and nothing of it is white, the "Hollow" letter included.
TEST_F(RibbonMenus, ArtStyleCellsTakeTheSurfaceOfTheDarkTheme) {
    theme::apply(Appearance::dark);
    const theme::Tokens& dark = theme::Tokens::get();
    // Makes sure that the switch has taken effect, since the colour counts below mean something
    // only if the dark colours were really in use.
    ASSERT_EQ(dark.field.packed(), dark_tokens().field.packed());
    std::vector<ImDrawVert> vertices;
    const Json menu = frame([&](ZuvaApp& a) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int from = dl->VtxBuffer.Size;
        wordart_menus::style_gallery(a, "zuvaArt.style");
        vertices.assign(dl->VtxBuffer.Data + from, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    });
    // The theme is a global, so the light one is put back as soon as the drawing is done and
    // before any check can end the test.
    theme::apply(Appearance::light);
    ASSERT_EQ(menu["items"].size(), 8u);
    for (std::size_t cell : {std::size_t{0}, std::size_t{2}}) {  // "solid" and "hollow"
        SCOPED_TRACE(menu["items"][cell]["label"].get<std::string>());
        const Json& r = menu["items"][cell]["rect"];
        const float x0 = r[0].get<float>(), y0 = r[1].get<float>();
        const float x1 = x0 + r[2].get<float>(), y1 = y0 + r[3].get<float>();
        std::size_t surface = 0, white = 0;
        for (const ImDrawVert& v : vertices) {
            // Vertices outside the cell are passed over, so the counts describe this cell alone
            // and not its neighbours.
            if (v.pos.x < x0 || v.pos.x > x1 || v.pos.y < y0 || v.pos.y > y1) continue;
            if (v.col == dark.field.packed()) ++surface;
            if (v.col == light_tokens().field.packed()) ++white;
        }
        EXPECT_GT(surface, 0u);
        EXPECT_EQ(white, 0u);
    }
}

// A warp preview draws its guide lines: the top and bottom edges in the accent, the middle line
// in the accent at half strength and the five cross lines at 60 %, and nothing else in the accent.
TEST_F(RibbonMenus, WarpPreviewsDrawTheirEdgesMiddleLineAndCrossLines) {
    std::vector<ImDrawVert> vertices;
    const Json menu = frame_drawn(wordart_menus::transform_menu, vertices);
    ASSERT_EQ(menu["items"].size(), 13u);
    const theme::Rgba accent = theme::Tokens::get().accent;
    // The accent with its opacity set to zero, so that vertices can be compared by colour alone
    // and their opacities gathered separately.
    const ImU32 rgb = IM_COL32(accent.r, accent.g, accent.b, 0);
    std::set<unsigned> alphas;
    for (const ImDrawVert& v : vertices)
        if ((v.col & ~IM_COL32_A_MASK) == rgb) alphas.insert(v.col >> IM_COL32_A_SHIFT);
    alphas.erase(0);  // the soft fringe of the lines
    // Opacity is stored from 0 to 255: half of that is 127.5, rounded to 128, and 60 % is 153.
    // Because the whole set is compared, a line in the accent at any other strength would fail the
    // test.
    EXPECT_EQ(alphas, (std::set<unsigned>{128, 153, 255}));
}

// A cell whose key names no preset is its frame alone; a known key paints inside the frame.
TEST_F(RibbonMenus, AGalleryCellWithAnUnknownKeyShowsItsFrameOnly) {
    const theme::Tokens& t = theme::Tokens::get();
    const std::vector<doc::props::Rgb>& colours = app.session->doc.settings.themeColors;
    // Each kind of tile appears once with a known key and once with an unknown one. The unknown
    // key has to be harmless: a frame without contents, and no failure.
    const struct {
        wordart_menus::CellItem item;
        bool painted;
    } cases[] = {
        {wordart_menus::StyleItem{"solid", colours}, true},
        {wordart_menus::StyleItem{"nosuchstyle", colours}, false},
        {wordart_menus::WarpItem{"textArchUp", t.accent}, true},
        {wordart_menus::WarpItem{"textNoSuchWarp", t.accent}, false},
    };
    for (const auto& c : cases) {
        std::vector<ImDrawVert> vertices;
        frame_drawn([&](ZuvaApp&) { wordart_menus::cell("Label", c.item, 46, 36); }, vertices);
        // Counts what is left after the colours of the frame and its surface and the fully
        // transparent edges are taken out. Anything remaining was painted by the preset.
        std::size_t inside = 0;
        for (const ImDrawVert& v : vertices)
            if (v.col != t.field.packed() && v.col != t.border.packed() && v.col != t.hover.packed() &&
                (v.col >> IM_COL32_A_SHIFT) != 0)
                ++inside;
        EXPECT_EQ(inside > 0, c.painted) << std::visit([](const auto& i) { return i.key; }, c.item);
    }
}

TEST_F(RibbonMenus, TextFillGradientsComeFromTheThemeAndBlackPastItsEnd) {
    std::vector<doc::props::Rgb> theme;
    // Twelve different greys, from 101010 to C0C0C0, so that each expected colour can come from
    // only one position of the theme.
    for (std::uint32_t i = 0; i < 12; ++i) theme.push_back(doc::props::Rgb::from_u32(0x101010 * (i + 1)));
    const auto full = wordart_menus::detail::gradient_presets(theme);
    EXPECT_EQ(full[0].first, theme[4]);
    EXPECT_EQ(full[0].second, theme[7]);
    EXPECT_EQ(full[3].first, theme[2]);
    EXPECT_EQ(full[3].second, theme[9]);
    // Six colours leave positions 0 to 5. The first gradient's start at position 4 still exists,
    // while its end at position 7 does not and becomes black.
    theme.resize(6);
    EXPECT_EQ(wordart_menus::detail::gradient_presets(theme)[0].second, (doc::props::Rgb{0, 0, 0}));
    // With no colours at all both ends fall back in the same way, so each gradient is a single
    // colour.
    for (const auto& [a, b] : wordart_menus::detail::gradient_presets({})) EXPECT_EQ(a, b);

    const Json fill = frame([&](ZuvaApp& a) { wordart_menus::fill_menu(a, a.session->doc.settings.themeColors); });
    std::vector<Json> gradients;
    for (const Json& i : fill["items"])
        if (i["kind"] == "gradient") gradients.push_back(i["args"]);
    ASSERT_EQ(gradients.size(), 4u);
    const auto& doc_theme = app.session->doc.settings.themeColors;
    // The comparison below reads positions 4 and 7, so the document's theme has to reach that far.
    ASSERT_GE(doc_theme.size(), 8u);
    // A gradient is sent as its two colours in hexadecimal with an angle of 90, inside the same
    // fill argument.
    EXPECT_EQ(gradients[0], (Json{{"fill", {{"gradient", {doc_theme[4].hex(), doc_theme[7].hex()}}, {"angle", 90}}}}));
}

TEST_F(RibbonMenus, TheTextFillGradientsWrapInANarrowMenu) {
    // The last gradient swatch of a menu of the given width: how many lines below the one-line
    // place it sits, and never past the menu's right edge.
    const struct {
        float width;
        int lines;
    } cases[] = {{400, 1}, {100, 2}, {60, 4}};
    // The first case is the one wide enough for a single line, and its height is the reference for
    // the others. It has to stay first in the list.
    std::optional<float> one_line_y;
    for (const auto& c : cases) {
        ImVec2 last_min, last_max;
        float right = 0;
        frame([&](ZuvaApp& a) {
            ImGui::BeginChild("narrow", ImVec2(c.width, 500));
            // Measured inside the child window, as this is the width the swatches have to fit
            // into; the host window is much wider.
            right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
            wordart_menus::fill_menu(a, a.session->doc.settings.themeColors);
            // Reads the rectangle of the item drawn last, so it relies on the gradients being the
            // end of the menu.
            last_min = ImGui::GetItemRectMin();
            last_max = ImGui::GetItemRectMax();
            ImGui::EndChild();
        });
        EXPECT_FLOAT_EQ(last_max.x - last_min.x, 40) << c.width;
        EXPECT_LE(last_max.x, right) << c.width;
        if (!one_line_y) one_line_y = last_min.y;
        // A swatch is 40 wide. At 100 two fit beside each other, so four take two lines, and at 60
        // one fits, so they take four. A line is 18 high with 4 between, which puts the last
        // swatch 3 × 22 = 66 lower in the narrowest case.
        EXPECT_FLOAT_EQ(last_min.y - *one_line_y, static_cast<float>(c.lines - 1) * (18 + 4)) << c.width;
    }
}

TEST_F(RibbonMenus, TheCurrentOutlineIsThatOfTheSelectedObjectsText) {
    EXPECT_FALSE(wordart_menus::current_outline(app));
    run("insert.zuvaArt", Json{{"text", "Art"}, {"style", "outlined"}});
    const auto outline = wordart_menus::current_outline(app);
    ASSERT_TRUE(outline) << "the selected ZuvaArt's text carries the preset's outline";
    // The expected outline is worked out from the same preset and the same theme, so the test
    // holds whatever colours the document's theme has.
    const auto preset = doc::wordart::art_style("outlined", app.session->doc.settings.themeColors);
    ASSERT_TRUE(preset && preset->outline && preset->outline->color);
    EXPECT_EQ(outline->first, *preset->outline->color);
    EXPECT_EQ(outline->second, preset->outline->width);
    const Json menu =
        frame([&](ZuvaApp& a) { wordart_menus::outline_menu(a, a.session->doc.settings.themeColors, outline); });
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"outline", nullptr}}));
    // Null and the word none are two different requests in two rows of their own, so the arguments
    // have to keep them apart.
    EXPECT_EQ(menu["items"][1]["args"], (Json{{"outline", "none"}}));

    // The object itself selected in the body speaks for its text as well; a caret on either
    // side of it selects nothing, and the outline is that of the body's text, which has none.
    const doc::StoryRef art = app.session->selection.focus.story;
    ASSERT_FALSE(art.body);
    // Gives the place in the body just after the object. The object takes up three bytes there, so
    // going back three gives the place just before it, and the two together select the object
    // alone.
    const std::optional<doc::Pos> after = app.session->doc.text_box_anchor(art.id);
    ASSERT_TRUE(after && after->off >= 3);
    const doc::Pos before{after->story, after->path, after->off - 3};
    app.session->selection = engine::Selection{before, *after};
    EXPECT_TRUE(wordart_menus::current_outline(app));
    for (const doc::Pos& caret : {before, *after}) {
        app.session->selection = engine::Selection::caret(caret);
        EXPECT_FALSE(wordart_menus::current_outline(app)) << caret.off;
    }
}

TEST_F(RibbonMenus, AnOutlineColourKeepsTheWidthInEffect) {
    // The width a colour cell sends: the current outline's, 0.75 points without one, null for
    // a width that is no number.
    const struct {
        std::optional<float> width;
        Json sent;
    } cases[] = {
        {std::nullopt, 0.75},
        {2.25f, 2.25},
        {std::numeric_limits<float>::quiet_NaN(), nullptr},
        {std::numeric_limits<float>::infinity(), nullptr},
    };
    for (const auto& c : cases) {
        std::optional<wordart_menus::CurrentOutline> outline;
        // The colour given here is arbitrary. The cells have to keep the width of the current
        // outline but send their own colour, which the loop below compares with their label.
        if (c.width) outline.emplace(doc::props::Rgb{1, 2, 3}, *c.width);
        const Json menu =
            frame([&](ZuvaApp& a) { wordart_menus::outline_menu(a, a.session->doc.settings.themeColors, outline); });
        std::size_t cells = 0;
        for (const Json& i : menu["items"]) {
            if (i["kind"] != "cell") continue;
            ++cells;
            // The width 2.25 can be held exactly in binary, so it comes through the change from a
            // 32-bit to a 64-bit number without a difference.
            EXPECT_EQ(i["args"]["outline"]["width"], c.sent) << i.dump();
            EXPECT_EQ(i["args"]["outline"]["color"], i["label"]) << i.dump();
        }
        // Without this count the loop would also pass on a menu that has no colour cells.
        EXPECT_GT(cells, 0u) << menu.dump();
    }
}

TEST_F(RibbonMenus, APenCellTakesUpItsToolAndItsMenuRemovesThatPen) {
    // The sample is held between limits: a width of 1 is drawn as 1.5 and one of 20 as 8, while 5
    // gives 3 and lies between them.
    EXPECT_EQ(ribbon::detail::pen_stroke_width(1), 1.5f);
    EXPECT_EQ(ribbon::detail::pen_stroke_width(20), 8.0f);
    EXPECT_EQ(ribbon::detail::pen_stroke_width(5), 3.0f);
    engine::cmd::draw::CustomPen yellow;
    yellow.kind = doc::freeform::InkTool::highlighter;
    yellow.color = doc::props::Rgb{0xFF, 0xFF, 0x00};
    yellow.width = 12;
    // The width is written as short as possible, 12 and not 12.0, and 0.25 keeps both decimals.
    EXPECT_EQ(ribbon::pen_tooltip(yellow), "Highlighter: 12 pt, #FFFF00");
    engine::cmd::draw::CustomPen thin = yellow;
    thin.kind = doc::freeform::InkTool::pen;
    thin.width = 0.25f;
    EXPECT_EQ(ribbon::pen_tooltip(thin), "Pen: 0.25 pt, #FFFF00");

    auto& pens = app.session->view.draw.pens;
    // The first two pens are identical, so a pen cannot be found by its looks. The cell is told
    // its position, 2, and removal goes by that.
    pens = {thin, thin, yellow};
    const auto cell = [&](ZuvaApp& a) { ribbon::gallery_pen(a, 2, yellow, false); };
    // A fixed point that falls inside the cell, which is the only thing drawn at the top left of
    // the host window.
    const ImVec2 at(17, 33);
    frame(cell, [&](ImGuiIO& io) { io.MousePos = at; });
    frame(cell, [&](ImGuiIO& io) {
        io.MousePos = at;
        io.MouseDown[0] = true;
    });
    frame(cell, [&](ImGuiIO& io) { io.MousePos = at; });
    const engine::cmd::draw::DrawState& d = app.session->view.draw;
    EXPECT_EQ(d.mode.tool, doc::freeform::InkTool::highlighter);
    EXPECT_EQ(d.highlighter.color, yellow.color);
    EXPECT_EQ(d.highlighter.width, 12.0f);

    // The press of the right button is what asks for the cell's own menu. The frame helper clears
    // only the left button, so this one is released by hand just below.
    frame(cell, [&](ImGuiIO& io) {
        io.MousePos = at;
        io.MouseDown[1] = true;
    });
    ImGui::GetIO().MouseDown[1] = false;
    // The release has opened the menu, and its items now appear in the record next to the cell's.
    Json menu = frame(cell, [&](ImGuiIO& io) { io.MousePos = at; });
    Json remove;
    for (const Json& i : menu["items"])
        if (i["id"] == "draw.removePen") remove = i;
    ASSERT_TRUE(remove.is_object()) << menu.dump();
    EXPECT_EQ(remove["args"], (Json{{"index", 2}}));
    EXPECT_EQ(remove["label"], "Remove Pen");
    // Four pixels in from the corner is enough to hit the item. The click is spelt out in frames
    // here because the popup has to stay open throughout, under the same mouse movements.
    const ImVec2 button(remove["rect"][0].get<float>() + 4, remove["rect"][1].get<float>() + 4);
    frame(cell, [&](ImGuiIO& io) { io.MousePos = button; });
    frame(cell, [&](ImGuiIO& io) {
        io.MousePos = button;
        io.MouseDown[0] = true;
    });
    frame(cell, [&](ImGuiIO& io) { io.MousePos = button; });
    ASSERT_EQ(app.session->view.draw.pens.size(), 2u) << "the third pen is gone";
}

TEST_F(RibbonMenus, TheLanguageMenuIsCheckItemsTickedFromTheSelectionsLanguage) {
    Json menu = frame(ribbon::language_menu);
    ASSERT_EQ(menu["items"].size(), 13u) << menu.dump();  // eight rows, two separators, three items
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"English (United States)"});
    for (const Json& i : menu["items"])
        if (i["kind"] != "separator") {
            EXPECT_GE(i["rect"][2].get<float>(), 200) << i.dump();
        }
    EXPECT_EQ(menu["items"].back()["id"], "file.options");
    EXPECT_EQ(menu["items"].back()["args"], (Json{{"pane", "language"}}));

    // The language is a property of characters, so the text is selected first to have the command
    // apply to it and the menu read it back.
    run("select.all", Json::object());
    run("review.language", Json{{"lang", "de-AT"}});
    menu = frame(ribbon::language_menu);
    // The language just used stands in the first row, so it was added to the top of the list and
    // not only ticked.
    EXPECT_EQ(menu["items"][0]["label"], "German (Austria)");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"German (Austria)"});
    EXPECT_EQ(menu["items"][0]["args"], (Json{{"lang", "de-AT"}}));
    run("review.language", Json{{"noProof", true}});
    menu = frame(ribbon::language_menu);
    for (const Json& i : menu["items"])
        if (i["label"] == "Do Not Check Spelling or Grammar") {
            EXPECT_EQ(i["checked"], true);
            // The item sends the opposite of its present state, so choosing it again turns
            // checking back on.
            EXPECT_EQ(i["args"], (Json{{"noProof", false}}));
        }
}

TEST_F(RibbonMenus, ReadingMenusMarkThePresetInForceAndSendItsValue) {
    EXPECT_STREQ(ribbon::detail::reading_column_label(std::nullopt), "Auto");
    // The column presets are named by their width, and no width at all counts as Auto.
    EXPECT_STREQ(ribbon::detail::reading_column_label(200.0f), "Medium");
    EXPECT_EQ(ribbon::detail::reading_size_percent(1.2f), 120u);
    // The view stores the size as a factor and the menu speaks in percent: 1.1 is ticked as 110%
    // and sent as 110.
    app.session->view.readTextSize = 1.1f;
    app.session->view.readLineSpacing = 1.75f;
    const auto row = [](ZuvaApp& a) { ribbon::reading_toolbar_row(a, 0, 700, 40); };
    frame(row);
    // The text-size button is one of the row's buttons: clicked along the row until its menu opens.
    Json menu;
    // Tries up to 25 places, from 100 to 580 in steps of 20, and stops at the first one that opens
    // the text-size menu. The test thus does not depend on the exact place of the button.
    for (float x = 100; x < 600 && !menu.is_object(); x += 20) {
        const ImVec2 at(x, 20);
        frame(row, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(row, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        const Json seen = frame(row, [&](ImGuiIO& io) { io.MousePos = at; });
        if (seen["id"] == "view.readTextSize") menu = seen;
        // Another button's menu may have opened instead. It is closed with Escape, pressed in one
        // frame and released in the next, because an open popup would catch the following click.
        if (seen["items"].size() > 1 || seen["id"] != "") {
            ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = true;
            frame(row);
            ImGui::GetIO().KeysDown[ImGui::GetIO().KeyMap[ImGuiKey_Escape]] = false;
            frame(row);
        }
    }
    ASSERT_TRUE(menu.is_object()) << "the text-size menu opened";
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"110%"});
    EXPECT_EQ(menu["items"][3]["args"], (Json{{"value", 110}}));
}

TEST(RibbonMenuContents, LineSpacingLabelsAreTheShortestDecimals) {
    // The numbers have no padding zeros: 1 and not 1.0, while 1.15 keeps both its decimals.
    EXPECT_EQ(ribbon::detail::line_spacing_labels(), (std::vector<std::string>{"1", "1.15", "1.5", "2", "2.5", "3"}));
}

TEST(RibbonMenuContents, SymbolListKeepsRecentSymbolsFirstAndFillsUpWithCommonOnes) {
    using ribbon::detail::SymbolEntry;
    const std::vector<SymbolEntry> none = ribbon::detail::symbol_entries({});
    ASSERT_EQ(none.size(), 30u);
    EXPECT_EQ(none.front(), (SymbolEntry{"\u00A9", ""}));
    EXPECT_EQ(none.back(), (SymbolEntry{"\u2026", ""}));

    std::vector<SymbolEntry> twenty;
    // Twenty different letters from a to t, none of which is among the expected common symbols.
    for (int i = 0; i < 20; ++i) twenty.push_back(SymbolEntry{std::string(1, static_cast<char>('a' + i)), ""});
    const std::vector<SymbolEntry> full = ribbon::detail::symbol_entries(twenty);
    ASSERT_EQ(full.size(), 30u);
    EXPECT_EQ(full[19], (SymbolEntry{"t", ""}));
    // The twenty recent symbols take places 0 to 19, so the common ones start at 20. Ten places
    // are left, and the last of them holds the tenth common symbol, index 9.
    EXPECT_EQ(full[20], (SymbolEntry{"\u00A9", ""}));
    EXPECT_EQ(full[29], none[9]);

    const auto count = [](const std::vector<SymbolEntry>& list, const std::string& ch) {
        return std::count_if(list.begin(), list.end(), [&](const SymbolEntry& e) { return e.ch == ch; });
    };
    const std::vector<SymbolEntry> plain = ribbon::detail::symbol_entries({{"x", ""}, {"\u00A9", ""}});
    // A common symbol that was used recently is listed once, at its recent place, and is left out
    // of the common part.
    EXPECT_EQ(count(plain, "\u00A9"), 1);
    EXPECT_EQ(plain[1].ch, "\u00A9");
    const std::vector<SymbolEntry> with_font = ribbon::detail::symbol_entries({{"\u00A9", "Symbol"}});
    EXPECT_EQ(count(with_font, "\u00A9"), 2) << "a symbol of another font is another entry";
}

// The number reader of control requests: only a number member of an object counts, and numbers
// beyond a float's range are clamped, never narrowed into an infinity.
TEST(ControlParameters, NumbersAreReadOnlyFromObjectsAndClampedToTheFloatRange) {
    // The largest finite float, the limit in both directions.
    const float top = std::numeric_limits<float>::max();
    struct Case {
        Json params;
        std::optional<float> x;
    };
    // The key is matched with its letter case, and a number written as text does not count.
    // 16777217 is one more than 2 to the power 24 and has no float of its own, so it becomes
    // 16777216. The largest 64-bit integer lies well within the range and is rounded but not
    // clamped.
    const std::vector<Case> cases = {
        {Json(nullptr), std::nullopt},
        {Json::array({1, 2}), std::nullopt},
        {Json(5), std::nullopt},
        {Json{{"x", nullptr}}, std::nullopt},
        {Json{{"x", "5"}}, std::nullopt},
        {Json{{"X", 5}}, std::nullopt},
        {Json{{"x", 5}}, 5.0f},
        {Json{{"x", -2.5}}, -2.5f},
        {Json{{"x", 16777217}}, 16777216.0f},
        {Json{{"x", 1e300}}, top},
        {Json{{"x", -1e300}}, -top},
        {Json{{"x", std::numeric_limits<uint64_t>::max()}}, 1.8446744e19f},
    };
    for (const Case& c : cases) {
        const std::optional<float> got = control_number(c.params, "x");
        EXPECT_EQ(got, c.x) << c.params.dump();
        if (got) {
            EXPECT_TRUE(std::isfinite(*got)) << c.params.dump();
        }
    }
}

// The text reader of control requests: only a string member of an object counts, and the text is
// the parameter's own, not a copy.
TEST(ControlParameters, TextsAreReadOnlyFromStringMembersOfObjectsAndBorrowed) {
    struct Case {
        Json params;
        std::optional<std::string> text;
    };
    // An empty string is a text and differs from having none. Trailing spaces and accented letters
    // come through untouched.
    const std::vector<Case> cases = {
        {Json(nullptr), std::nullopt},     {Json::array({"a"}), std::nullopt},
        {Json("a"), std::nullopt},         {Json{{"text", nullptr}}, std::nullopt},
        {Json{{"text", 5}}, std::nullopt}, {Json{{"Text", "a"}}, std::nullopt},
        {Json{{"text", ""}}, ""},          {Json{{"text", "h\u00e9 "}}, "h\u00e9 "},
    };
    for (const Case& c : cases) {
        // The result points into the parameters, so these have to live longer than it does. Here
        // they are held by the list of cases.
        const std::optional<std::string_view> got = control_text(c.params, "text");
        EXPECT_EQ(got.has_value(), c.text.has_value()) << c.params.dump();
        if (got && c.text) {
            EXPECT_EQ(*got, *c.text) << c.params.dump();
            // Equal contents would also be true of a copy; only the same address shows that
            // nothing was copied.
            EXPECT_EQ(got->data(), c.params["text"].get_ref<const std::string&>().data()) << "borrowed";
        }
    }
    // Each reader refuses the type that belongs to the other, so neither converts a text to a
    // number or a number to a text.
    EXPECT_FALSE(control_number(Json{{"x", "5"}}, "x"));
    EXPECT_FALSE(control_text(Json{{"x", 5}}, "x"));
}

// A chosen synonym replaces the word at the caret without the white space after it, of any kind;
// ends that do not lie in the paragraph's text leave nothing to replace.
TEST_F(RibbonMenus, ASynonymReplacesTheWordWithoutTheWhiteSpaceAfterIt) {
    // In bytes, the first word is 0 to 3, the white space after it runs to 9, the second word is 9
    // to 14, and the last word is 15 to 19. The offsets in the cases count these bytes and not
    // characters.
    ASSERT_TRUE(app.session->run("document.setText", Json{{"text", "big \u00A0\u3000house tall"}}));
    // A reference to the session's document, so it shows the new text when the test replaces it
    // further down.
    const doc::Document& d = app.session->doc;
    struct Case {
        std::uint64_t from, to, end;
    };
    // "big" then a space, a no-break space (2 bytes) and an ideographic space (3 bytes).
    const Case cases[] = {
        {0, 9, 3},       // the white space after the word, of every kind, stays out
        {9, 9 + 5, 14},  // "house" with nothing after it
        {15, 19, 19},    // the paragraph's last word, up to its end
        {15, 400, 15},   // an end past the text: nothing
        {0, 5, 0},       // an end inside the no-break space: nothing
    };
    // The start must come back unchanged in each case. An end that cannot be used is moved to the
    // start, which gives an empty selection, so nothing would be replaced.
    for (const Case& c : cases) {
        const engine::Selection sel{doc::Pos::body(0, c.from), doc::Pos::body(0, c.to)};
        const engine::Selection got = canvas::synonym_target(d, sel);
        EXPECT_EQ(got.anchor.off, c.from) << c.from << ".." << c.to;
        EXPECT_EQ(got.focus.off, c.end) << c.from << ".." << c.to;
    }
    // Given from its end, the selection runs from its start all the same.
    const engine::Selection back{doc::Pos::body(0, 9), doc::Pos::body(0, 0)};
    // The same word as in the first case, selected backwards from 9 to 0. The result is put in
    // order, with the anchor at 0 and the focus at the end of the word.
    EXPECT_EQ(canvas::synonym_target(d, back).anchor.off, 0u);
    EXPECT_EQ(canvas::synonym_target(d, back).focus.off, 3u);

    // Ends in two paragraphs: the selection stays as it was, never reaching past its own end or
    // past the second paragraph's text.
    ASSERT_TRUE(app.session->run("document.setText", Json{{"text", "a long first line\nab"}}));
    ASSERT_GE(d.body.size(), 2u);
    // Offset 7 in the first paragraph is more than the second one holds. Measuring the end against
    // the wrong paragraph, or moving it to the start's offset, would place it outside the text.
    const engine::Selection across{doc::Pos::body(0, 7), doc::Pos::body(1, 1)};
    const engine::Selection kept = canvas::synonym_target(d, across);
    EXPECT_TRUE(kept.anchor == across.anchor);
    EXPECT_TRUE(kept.focus.path == across.focus.path);
    EXPECT_EQ(kept.focus.off, 1u) << "\"ab\" holds two bytes";
}

}  // namespace
}  // namespace quirewell::interface
