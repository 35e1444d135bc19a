// The Equation tab's typeset pictures and controls: the atlas's shelves, full pages and the page
// emptied for a new picture, equation pictures as coverage masks, and, driven through the toolkit
// on a host that keeps its textures, the symbol gallery's paging, sets and hover texts, the
// Insert tab's split button and the galleries' tiles drawn from the atlas.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/utf8.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/equation/templates.hpp"
#include "engine/layout_service.hpp"
#include "engine/math_gallery.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "gallery_frames.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/insert_symbol_gallery.hpp"
#include "interface/previews/galleries.hpp"
#include "interface/previews/math_atlas.hpp"
#include "interface/previews/math_atlas_internal.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/equation_tab.hpp"
#include "interface/ribbon/equation_tab_internal.hpp"
#include "interface/ribbon/flow.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/ribbon/tabs.hpp"
#include "interface/widgets/memory.hpp"

namespace quirewell::interface {
namespace {

using engine::Json;
using previews::MathAtlas;

// Pixels for a picture of w by h at four bytes each, all set to 7: not zero, so a test can tell a
// copied picture from a page's cleared pixels. The width is widened first so that the whole
// product is computed in std::size_t.
std::vector<std::uint8_t> blank(std::uint32_t w, std::uint32_t h) {
    return std::vector<std::uint8_t>(std::size_t{w} * h * 4, 7);
}

TEST(MathAtlas, ThumbnailsFillShelvesLeftToRightWithTwoPixelGaps) {
    TextureHost host;
    MathAtlas atlas;
    std::vector<previews::AtlasSpot> spots;
    // Twenty pictures fit beside each other: the 20th starts at 19 × 102 = 1938 and ends at 2038.
    // The 21st would run from 2040 to 2140, past the page's 2048, so it has to open a new shelf.
    for (int i = 0; i < 21; ++i) {
        auto spot = atlas.place(host, "k" + std::to_string(i), 100, 30, blank(100, 30), 1);
        ASSERT_TRUE(spot) << i;
        spots.push_back(*spot);
    }
    // Spots hold fractions of the page, so multiplying by 2048 gives pixels: 100 for the first
    // picture and 2 for the gap.
    EXPECT_FLOAT_EQ(spots[1].u0 * 2048, 102);
    EXPECT_FLOAT_EQ(spots[19].u0 * 2048, 1938) << "20 × 102 = 2040 on the first shelf";
    EXPECT_FLOAT_EQ(spots[20].u0, 0) << "the 21st does not fit beside them";
    EXPECT_FLOAT_EQ(spots[20].v0 * 2048, 32) << "a second shelf below the first and its gap";
    // The lower edge is 32 + 30: a spot covers the picture alone and leaves the gap out, so
    // sampling it doesn't reach a neighbour.
    EXPECT_FLOAT_EQ(spots[20].v1 * 2048, 62);
    EXPECT_EQ(atlas.pages().size(), 1u);
    EXPECT_EQ(host.textures.size(), 1u) << "one texture for all of them";
    EXPECT_EQ(host.names[atlas.pages()[0].texture], "math_atlas_0");
    const auto& page = host.textures.begin()->second;
    EXPECT_EQ(page.rgba[(32 * 2048 + 0) * 4], 7) << "written where the slot says";
    // A picture of 30 rows fills rows 0 to 29, which makes rows 30 and 31 the gap before the
    // second shelf at row 32.
    EXPECT_EQ(page.rgba[(31 * 2048 + 0) * 4], 0) << "the gap stays clear";
    EXPECT_TRUE(atlas.find("k3", 2));
    EXPECT_FALSE(atlas.find("k99", 2));
}

// Walks the atlas from four full pages through a refusal to an emptied page. Both `place` and
// `find` take the frame number, and both count as a use of the page, which is what decides whether
// it may be emptied.
TEST(MathAtlas, AFullAtlasEmptiesThePageUsedLongestAgoButNeverOneDrawnThisFrame) {
    TextureHost host;
    MathAtlas atlas;
    // Four pages, each filled by one picture of the page's size, drawn in frames 1 to 4.
    for (std::uint64_t f = 1; f <= 4; ++f)
        ASSERT_TRUE(atlas.place(host, "page" + std::to_string(f), 2048, 2048, blank(2048, 2048), f));
    ASSERT_EQ(atlas.pages().size(), 4u);
    // Looking a picture up stamps its page with frame 9, replacing the frames 1 to 4 in which the
    // pages were filled.
    for (std::uint64_t f = 1; f <= 4; ++f) ASSERT_TRUE(atlas.find("page" + std::to_string(f), 9));
    // Even 10 × 10 pixels find no room, since each page is taken up whole by its one picture. The
    // call answers with nothing instead of emptying a page whose picture was already handed out in
    // this frame.
    EXPECT_FALSE(atlas.place(host, "new", 10, 10, blank(10, 10), 9)) << "every page is on screen in this frame";
    EXPECT_EQ(atlas.recycles(), 0u);

    ASSERT_TRUE(atlas.find("page3", 10));  // the others were last drawn in frame 9, page 1 first
    // Page 3 now carries frame 10 and the other three frame 9. Of those three equals the lowest
    // index is emptied.
    const auto spot = atlas.place(host, "new", 10, 10, blank(10, 10), 10);
    ASSERT_TRUE(spot);
    EXPECT_EQ(atlas.recycles(), 1u);
    EXPECT_EQ(spot->texture, atlas.pages()[0].texture) << "the first of the pages used longest ago";
    EXPECT_FALSE(atlas.find("page1", 11)) << "its slots are gone";
    for (const char* kept : {"page2", "page3", "page4"}) EXPECT_TRUE(atlas.find(kept, 11)) << kept;
    EXPECT_EQ(host.textures.size(), 4u) << "pages are reused, never added past four";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(host.names[atlas.pages()[i].texture], "math_atlas_" + std::to_string(i)) << "by its index";
    // Pixel (20, 20) lies outside the new 10 × 10 picture and its gap, and held 7 from the old
    // full-page picture. Zero alpha there shows that the whole page was wiped, not just the new
    // slot.
    const auto& pixels = host.textures.at(spot->texture).rgba;
    EXPECT_EQ(pixels[(20 * 2048 + 20) * 4 + 3], 0) << "the page was cleared before the new picture";

    // One side over the limit is enough to be refused, however small the other is. An empty page
    // would not help, so nothing is recycled for it.
    EXPECT_FALSE(atlas.place(host, "huge", 2049, 10, blank(2049, 10), 12)) << "larger than a page";
    EXPECT_FALSE(atlas.place(host, "empty", 0, 10, {}, 12));
    // The host is passed so that the page textures are destroyed along with the slots.
    atlas.clear(&host);
    EXPECT_TRUE(host.textures.empty());
    EXPECT_EQ(host.unknown_destroyed, 0);
}

// The mask has to be white in every pixel, clear ones included, so that tinting it gives the text
// colour and blended edges pick up no dark fringe.
TEST(MathPictures, AnEquationBecomesAWhiteCoverageMaskCentredInItsBox) {
    auto s = laid_out_session("x");
    const auto picture = previews::detail::math_picture(*s, doc::math_linear::parse("x/y"), 14, 60, 56, 2, true);
    ASSERT_TRUE(picture);
    // The box is given in points and the picture comes in pixels: at density 2, 60 × 56 points
    // become 120 × 112.
    EXPECT_EQ(picture->width, 120u);
    EXPECT_EQ(picture->height, 112u);
    std::size_t ink = 0;
    // The bounds start crossed, so the first inked pixel sets both. With no ink at all they would
    // stay at 112 and 0, whose sum passes the centring check below; the check on `ink` is what
    // rules that out.
    std::uint32_t top = picture->height, bottom = 0;
    for (std::uint32_t y = 0; y < picture->height; ++y)
        for (std::uint32_t x = 0; x < picture->width; ++x) {
            const std::uint8_t* px = &picture->rgba[(std::size_t{y} * picture->width + x) * 4];
            ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255) << "white everywhere, the shape is in alpha";
            // Only pixels more than half covered count, so faint smoothed edges don't move the
            // bounds.
            if (px[3] > 128) {
                ++ink;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GT(ink, 50u);
    // The sum of the two rows is twice the middle of the ink, so a difference under 12 means less
    // than 6 pixels off centre, or 3 points at this density. The casts keep the subtraction
    // signed; unsigned, a sum below the height would wrap to a huge number.
    EXPECT_LT(std::abs(static_cast<int>(top + bottom) - static_cast<int>(picture->height)), 12)
        << "centred vertically: ink from " << top << " to " << bottom;

    // A box without width has no pixels to draw into, and the answer is no picture rather than an
    // empty one.
    EXPECT_FALSE(previews::detail::math_picture(*s, doc::math_linear::parse("x"), 14, 0, 56, 1, false));
}

TEST(MathPictures, LimitsUnderAndOverAndLimitsAsScriptsLookDifferent) {
    auto s = laid_out_session("x");
    const auto* limits = engine::math_gallery::template_("nary.sumLimits");
    const auto* scripts = engine::math_gallery::template_("nary.sumScripts");
    ASSERT_TRUE(limits && scripts);
    // Both templates have the same linear text, so parsing that text could not tell them apart.
    // The difference has to come from `template_nodes`, which is why the pictures are made from
    // nodes here.
    ASSERT_EQ(limits->linear, scripts->linear);
    const auto a =
        previews::detail::math_picture(*s, engine::cmd::equation::template_nodes(*limits), 14, 60, 56, 1, true);
    const auto b =
        previews::detail::math_picture(*s, engine::cmd::equation::template_nodes(*scripts), 14, 60, 56, 1, true);
    ASSERT_TRUE(a && b);
    // Both pictures were asked for with the same size, box and density, so a difference lies in
    // the drawn shape.
    EXPECT_NE(a->rgba, b->rgba);
}

// A structure's empty slots show as their placeholder boxes: a fraction without a bar whose two
// slots are empty leaves ink above and below the middle of its box.
TEST(MathPictures, EmptySlotsShowTheirPlaceholderBoxes) {
    auto s = laid_out_session("x");
    const auto* nobar = engine::math_gallery::template_("frac.nobar");
    ASSERT_TRUE(nobar);
    const auto picture =
        previews::detail::math_picture(*s, engine::cmd::equation::template_nodes(*nobar), 14, 60, 56, 2, true);
    ASSERT_TRUE(picture);
    // The picture has 112 rows, so rows 0 to 55 count as above and 56 to 111 as below. Any alpha
    // over zero counts here, because thin placeholder outlines may never reach half coverage.
    std::size_t above = 0, below = 0;
    for (std::uint32_t y = 0; y < picture->height; ++y)
        for (std::uint32_t x = 0; x < picture->width; ++x)
            if (picture->rgba[(std::size_t{y} * picture->width + x) * 4 + 3] > 0)
                ++(2 * y < picture->height ? above : below);
    EXPECT_GT(above, 10u) << above << " " << below;
    EXPECT_GT(below, 10u);
}

// The key must hold everything that changes the pixels. Were the density left out, a picture made
// at one density would be found again and stretched at another.
TEST(MathPictures, KeysNameTheSizeTheBoxAndTheDensity) {
    EXPECT_EQ(previews::detail::math_key("tpl:frac.stacked", 14, 60, 56, 1.5f), "math:tpl:frac.stacked:14:60x56:1.5");
    EXPECT_NE(previews::detail::math_key("sym:a", 11, 22, 22, 1), previews::detail::math_key("sym:a", 11, 22, 22, 2));
}

// Fixture for the tests that draw real frames. `frame` runs a drawing function and returns the
// controls recorded while it ran, with their kind, label, rectangle and enabled state; tests take
// their click targets from those rectangles instead of fixed coordinates.
class EquationTab : public GalleryFrames {
protected:
    EquationTab() : GalleryFrames(600) {}
    static ImVec2 middle(const ScreenRect& r) { return ImVec2(r.x + r.w / 2, r.y + r.h / 2); }
    // The Insert tab's Equation button drawn, and its upper and lower parts (the upper 34 points).
    struct InsertParts {
        ScreenRect top, bottom;
    };
    // Must run inside a frame. The toolkit's item rectangle is that of the last item submitted, so
    // it is read straight after the button, before anything else is drawn.
    static InsertParts insert_parts(ZuvaApp& app) {
        equation_tab::insert_button(app);
        const ImVec2 at = ImGui::GetItemRectMin(), size = ImGui::GetItemRectSize();
        return {ScreenRect{at.x, at.y, size.x, 34}, ScreenRect{at.x, at.y + 34, size.x, size.y - 34}};
    }
    // Labels in drawing order. Filtering by kind keeps the paging arrows and the pop-up's button
    // out, so the count is the number of filled cells.
    static std::vector<std::string> symbols_shown(const std::vector<ZuvaApp::RibbonControl>& drawn) {
        std::vector<std::string> out;
        for (const auto& c : drawn)
            if (c.kind == "symbol") out.push_back(c.label);
        return out;
    }
    // The first control with this label, or null. The pointer reaches into `drawn` and is good
    // only as long as that list lives; given a temporary, it may be used within the same full
    // expression only.
    static const ZuvaApp::RibbonControl* control(const std::vector<ZuvaApp::RibbonControl>& drawn,
                                                 std::string_view label) {
        for (const auto& c : drawn)
            if (c.label == label) return &c;
        return nullptr;
    }
};

// A section heading is the available width but at least 240 points, and 20 high; it answers
// with its rectangle.
TEST_F(EquationTab, ASectionHeadingAnswersWithItsStripAtLeast240Wide) {
    const struct { float avail, width; } cases[] = {{100, 240}, {400, 400}};
    for (const auto& c : cases) {
        widgets::Response r;
        ImVec2 at;
        frame([&] {
            // A child window without a border has no padding, so the width available inside it is
            // exactly the one asked for.
            ImGui::BeginChild("narrow", ImVec2(c.avail, 100));
            // Taken before the heading is drawn, because drawing it moves the cursor on.
            at = ImGui::GetCursorScreenPos();
            r = equation_tab::section_heading(app, "Fraction");
            ImGui::EndChild();
        });
        EXPECT_FLOAT_EQ(r.rect.w, c.width) << c.avail;
        EXPECT_FLOAT_EQ(r.rect.h, 20);
        EXPECT_FLOAT_EQ(r.rect.x, at.x);
        EXPECT_FLOAT_EQ(r.rect.y, at.y);
    }
}

TEST_F(EquationTab, TheSymbolRowsScrollByARowAndStopAtTheSetsEnd) {
    const auto draw = [&] { equation_tab::symbols(app); };
    // Decoded to one element per code point, so that indices into it are symbol positions and not
    // bytes.
    const std::u32string basic = doc::math::chars_of(engine::math_gallery::SYMBOL_SETS[0].chars);
    ASSERT_EQ(basic.size(), 72u);
    auto drawn = frame(draw);
    auto shown = symbols_shown(drawn);
    // Three rows of ten cells.
    ASSERT_EQ(shown.size(), 30u);
    EXPECT_EQ(shown.front(), "\u00B1");
    EXPECT_FALSE(control(drawn, "\u25B2")->enabled);
    EXPECT_TRUE(control(drawn, "\u25BC")->enabled);

    // Each click moves the start by one row of ten, from 0 to 50. The arrow still answers at 40,
    // because 40 + 30 = 70 leaves two of the 72 symbols unseen. It is looked up in a fresh frame
    // before every click.
    for (int i = 0; i < 5; ++i) click_at(draw, middle(control(frame(draw), "\u25BC")->rect));
    drawn = frame(draw);
    shown = symbols_shown(drawn);
    ASSERT_EQ(shown.size(), 22u) << "symbols 50 to 71 and eight empty cells";
    EXPECT_EQ(shown.front(), base::utf8::encode(basic[50]));
    EXPECT_FALSE(control(drawn, "\u25BC")->enabled) << "50 + 30 reaches the end";
    click_at(draw, middle(control(drawn, "\u25B2")->rect));
    EXPECT_EQ(symbols_shown(frame(draw)).front(), base::utf8::encode(basic[40]));

    // A start beyond the end is read as the last symbol; a set past the last is the last.
    memory::set<std::size_t>(memory::id("eq_symbol_start"), 500);
    // The start is held to 71, the index of the last of 72 symbols, which leaves a single filled
    // cell.
    EXPECT_EQ(symbols_shown(frame(draw)).size(), 1u);
    memory::set<std::size_t>(memory::id("eq_symbol_set"), 40);
    memory::set<std::size_t>(memory::id("eq_symbol_start"), 0);
    drawn = frame(draw);
    EXPECT_EQ(symbols_shown(drawn).size(), 25u) << "Geometry: two full rows and five";
    EXPECT_FALSE(control(drawn, "\u25BC")->enabled);
}

// The rows and the column draw what they are handed, not what the gallery remembers: the rows
// from the start given, the column storing its steps under the id given and marking the set given.
TEST_F(EquationTab, TheSymbolRowsAndColumnDrawWhatTheyAreHanded) {
    const std::u32string list = U"abcdefghijklmnopq";  // 17 symbols
    const ImGuiID start_id = memory::id("test_symbol_start"), set_id = memory::id("test_symbol_set");
    // A known value under the gallery's own id, checked after each case to show that the column
    // wrote only under the id it was given.
    memory::set<std::size_t>(memory::id("eq_symbol_start"), 0);
    struct Case {
        std::size_t rows, columns, start;
        std::string first;
        std::size_t shown;
        bool up, down;
    };
    const Case cases[] = {
        {3, 10, 0, "a", 17, false, false},  // every symbol fits the rows
        {2, 4, 5, "f", 8, true, true},      // 5 + 8 < 17
        {2, 4, 9, "j", 8, true, false},     // 9 + 8 reaches the end
        {1, 5, 15, "p", 2, true, false},    // the last two and three empty cells
    };
    for (const Case& c : cases) {
        const auto draw = [&] {
            const theme::Tokens& t = theme::Tokens::get();
            dialogs_insert::symbol_rows(app, c.rows, c.columns, c.start, list, t);
            ImGui::SameLine(0, 1);
            // The column takes the columns before the rows, the reverse of `symbol_rows` above;
            // swapping them would step by the wrong amount.
            dialogs_insert::symbol_column(app, c.columns, c.rows, c.start, start_id, list, 3, set_id, t);
        };
        const auto drawn = frame(draw);
        const auto shown = symbols_shown(drawn);
        ASSERT_EQ(shown.size(), c.shown) << c.start;
        EXPECT_EQ(shown.front(), c.first) << c.start;
        EXPECT_EQ(control(drawn, "\u25B2")->enabled, c.up) << c.start;
        EXPECT_EQ(control(drawn, "\u25BC")->enabled, c.down) << c.start;
        // With nothing stored, an empty optional after the click means that the click wrote
        // nothing.
        memory::remove<std::size_t>(start_id);
        if (c.down) {
            click_at(draw, middle(control(drawn, "\u25BC")->rect));
            // For instance, a start of 5 with 4 columns is stored as 9.
            EXPECT_EQ(memory::get<std::size_t>(start_id), c.start + c.columns) << "a row of the columns given";
        } else {
            click_at(draw, middle(control(drawn, "\u25B2")->rect));
            // A step up never goes below zero: 9 with 4 columns gives 5, and 15 with 5 gives 10.
            // For the first case the expected value is no value at all, since a disabled arrow
            // stores nothing.
            const std::optional<std::size_t> up = c.start > c.columns ? c.start - c.columns : 0;
            EXPECT_EQ(memory::get<std::size_t>(start_id), c.up ? up : std::nullopt) << c.start;
        }
        EXPECT_EQ(memory::get<std::size_t>(memory::id("eq_symbol_start")), 0u) << "the gallery's own start untouched";
    }

    // The pop-up marks the set handed and keeps a choice under the ids handed.
    const auto draw = [&] {
        dialogs_insert::symbol_column(app, 10, 3, 0, start_id, list, 3, set_id, theme::Tokens::get());
    };
    // A start other than zero, so that the reset by choosing a set can be seen at the end.
    memory::set<std::size_t>(start_id, 7);
    click_at(draw, middle(control(frame(draw), "All symbol sets")->rect));
    Json greek, marked;
    for (const Json& i : app.menu_seen["items"])
        if (i["kind"] == "set") {
            if (i["label"] == "Greek Letters") greek = i;
            // Read with a default, so an entry that carries no such field counts as unmarked.
            if (i.value("checked", false)) marked = i;
        }
    ASSERT_TRUE(greek.is_object()) << app.menu_seen.dump();
    ASSERT_TRUE(marked.is_object()) << app.menu_seen.dump();
    EXPECT_EQ(marked["label"], "Operators") << "set 3 is the one handed";
    // A point 5 in from the entry's upper left corner, which is inside it.
    click_at(draw, ImVec2(greek["rect"][0].get<float>() + 5, greek["rect"][1].get<float>() + 5));
    EXPECT_EQ(memory::get<std::size_t>(set_id), 1u);
    EXPECT_EQ(memory::get<std::size_t>(start_id), 0u) << "a new set starts at its first row";
}

TEST_F(EquationTab, ChoosingASetInThePopUpShowsItFromItsStartInTheRowsAtOnce) {
    const auto draw = [&] { equation_tab::symbols(app); };
    // Begins away from the start, so that the first symbol shown after the choice proves the start
    // was reset as well as the set changed.
    memory::set<std::size_t>(memory::id("eq_symbol_start"), 20);
    click_at(draw, middle(control(frame(draw), "All symbol sets")->rect));
    // A copy, because later frames write their own record of the menu.
    Json menu = app.menu_seen;
    ASSERT_EQ(menu["button"], "All symbol sets") << menu.dump();
    const ImGuiWindow* popup = nullptr;
    // Tooltips are skipped because resting the mouse on the button may bring one up beside the
    // pop-up, and the width is to be measured on the pop-up alone.
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (w->Active && (w->Flags & ImGuiWindowFlags_Popup) && !(w->Flags & ImGuiWindowFlags_Tooltip)) popup = w;
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->Size.x, 420) << "the pop-up is 420 wide";
    std::vector<std::string> sets;
    Json greek;
    for (const Json& i : menu["items"])
        if (i["kind"] == "set") {
            sets.push_back(i["label"]);
            if (i["label"] == "Greek Letters") greek = i;
        }
    ASSERT_EQ(sets.size(), 8u);
    EXPECT_EQ(sets.front(), "Basic Math");
    ASSERT_TRUE(greek.is_object());
    const ImVec2 at(greek["rect"][0].get<float>() + 5, greek["rect"][1].get<float>() + 5);
    click_at(draw, at);
    const auto shown = symbols_shown(frame(draw));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "\u03B1");
    std::size_t cells = 0;
    // The record is read anew here: choosing a set leaves the pop-up open and redraws its grid.
    // Before the choice the grid would have held the 72 symbols of Basic Math.
    for (const Json& i : app.menu_seen["items"]) cells += i["kind"] == "cell";
    EXPECT_EQ(cells, 54u) << "the pop-up's grid holds the whole chosen set";
}

TEST(EquationSymbols, HoverTextsNameTheControlWordOrTheCodePoint) {
    using equation_tab::detail::symbol_hover;
    EXPECT_EQ(symbol_hover(U'\u03B1'), "\u03B1  \\alpha");
    // The two epsilons are easily swapped: U+03B5 is the variant form, and the plain control word
    // belongs to U+03F5.
    EXPECT_EQ(symbol_hover(U'\u03B5'), "\u03B5  \\varepsilon");
    EXPECT_EQ(symbol_hover(U'\u03F5'), "\u03F5  \\epsilon");
    EXPECT_EQ(symbol_hover(U'\u221E'), "\u221E  \\infty");
    EXPECT_EQ(symbol_hover(U'\u22EE'), "\u22EE  \\vdots");
    // A symbol with no control word falls back to its code point in hexadecimal, with five digits
    // where it needs them.
    EXPECT_EQ(symbol_hover(U'\U0001D49C'), "\U0001D49C  U+1D49C");
}

TEST_F(EquationTab, ASymbolIsInsertedAsItselfAndDrawnFromTheAtlas) {
    // The symbol needs an equation to go into, so one is inserted first.
    ASSERT_TRUE(app.session->run("insert.equation", Json::object()));
    const auto draw = [&] { equation_tab::symbols(app); };
    // At nine pictures a frame the 30 symbols take four frames (9, 18, 27, 30), so five are enough
    // for the atlas to be complete.
    for (int i = 0; i < 5; ++i) frame(draw);  // nine pictures a frame
    const previews::MathAtlas& atlas = app.previews.math();
    EXPECT_EQ(atlas.slots(), 30u);
    EXPECT_EQ(host.textures.size(), 1u) << "one atlas page, no texture per symbol";
    const std::size_t made = atlas.slots();
    frame(draw);
    EXPECT_EQ(atlas.slots(), made) << "drawn again from the atlas";

    // Scrolls to the rows that hold the root sign, which must be on screen to be clicked.
    memory::set<std::size_t>(memory::id("eq_symbol_start"), 20);
    auto drawn = frame(draw);
    const auto* root = control(drawn, "\u221A");
    ASSERT_NE(root, nullptr);
    click_at(draw, middle(root->rect));
    // A failed command turns into a null value, whose text lacks the symbol, so the check below
    // fails instead of the test crashing.
    const Json eq = app.session->run("equation.get", Json::object()).value_or(Json());
    EXPECT_NE(eq.dump().find("\u221A"), std::string::npos) << eq.dump();
}

TEST_F(EquationTab, TheInsertSplitButtonInsertsAboveAndOpensTheBuiltInsBelow) {
    InsertParts parts;
    const auto draw = [&] { parts = insert_parts(app); };
    frame(draw);
    EXPECT_GE(parts.top.w, 48);
    EXPECT_EQ(parts.top.h, 34);
    EXPECT_EQ(parts.bottom.y, parts.top.y + 34);
    // The two parts cover the button without a gap or overlap: 34 above and 32 below.
    EXPECT_EQ(parts.top.h + parts.bottom.h, 66);
    // Compared after the click below, so that even an edit which left the text looking the same
    // would be noticed.
    const std::uint64_t before = app.session->edit_generation;
    click_at(draw, middle(parts.bottom));
    EXPECT_EQ(app.session->edit_generation, before) << "the lower part only opens the menu";
    ASSERT_EQ(app.menu_seen["button"], "Equation");
    std::vector<Json> tiles;
    for (const Json& i : app.menu_seen["items"])
        if (i["kind"] == "cell") tiles.push_back(i);
    ASSERT_EQ(tiles.size(), 14u);
    EXPECT_EQ(tiles.front()["args"], (Json{{"builtin", "pythagoras"}}));
    EXPECT_EQ(tiles.front()["rect"][2], 350);
    EXPECT_EQ(app.menu_seen["items"].back()["label"], "Insert New Equation");
    frame(draw);                       // closes nothing: the menu stays while nothing is chosen
    click_at(draw, ImVec2(700, 590));  // a click elsewhere closes it
    // Cleared so that the request seen at the end can only come from the click on the upper part.
    app.canvas.focus_request = false;
    click_at(draw, middle(parts.top));
    EXPECT_TRUE(app.session->math.has_value()) << "the upper part inserts a new equation";
    EXPECT_TRUE(app.canvas.focus_request) << "the pages take the keyboard back";
}

// The button has no enabled state of its own: with no document to insert into it still opens
// its menu, and its upper part runs the command, whose refusal the command entry reports.
TEST_F(EquationTab, TheInsertButtonWorksWhateverTheCommandsAvailability) {
    ASSERT_TRUE(app.run("file.close", Json{{"force", true}}));
    // The precondition of this test: without a document the command is unavailable, yet the button
    // must answer.
    ASSERT_FALSE(widgets::enabled(app, "insert.equation"));
    InsertParts parts;
    const auto draw = [&] { parts = insert_parts(app); };
    frame(draw);
    // Drops any earlier record, so that an object found afterwards was written by this click.
    app.menu_seen = Json();
    click_at(draw, middle(parts.bottom));
    ASSERT_TRUE(app.menu_seen.is_object()) << "the built-in menu opens";
    EXPECT_EQ(app.menu_seen["button"], "Equation");
}

// The upper part's hover text is the plain text that names the shortcut, one line as wide as
// that text: the command tooltip would name the shortcut a second time after it, in a box at
// least 260 points wide with the command's place in the ribbon below.
TEST_F(EquationTab, TheInsertButtonsHoverTextNamesTheShortcutOnce) {
    InsertParts parts;
    const auto draw = [&] { parts = insert_parts(app); };
    frame(draw);
    // The first frame above gives the button's position; the mouse then rests on it over several
    // frames, because a hover text need not show in the first one.
    for (int i = 0; i < 3; ++i) frame(draw, [&](ImGuiIO& io) { io.MousePos = middle(parts.top); });
    const ImVec2 text = ImGui::CalcTextSize(i18n::t("Insert a new equation (Alt+=)").c_str());
    // The name the toolkit itself gives its first tooltip window.
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tip, nullptr) << "a hover text shows";
    // Finding the window by name is not enough, since the toolkit keeps windows that are no longer
    // shown.
    EXPECT_TRUE(tip->Active) << "in the last frame";
    // The content size leaves out the window's padding, so it equals the text's size only if there
    // is nothing else in the box.
    EXPECT_FLOAT_EQ(tip->ContentSize.x, text.x);
    EXPECT_FLOAT_EQ(tip->ContentSize.y, text.y);
}

// The Function button's face is the function applied to its argument: "sin", the invisible
// function-application character, "θ".
TEST_F(EquationTab, TheFunctionButtonsFaceAppliesTheFunction) {
    ASSERT_TRUE(app.session->run("insert.equation", Json::object()));
    const auto draw = [&] {
        ribbon::Flow flow(app, 0, 4);
        equation_tab::show(flow);
    };
    // Pictures are made a few per frame, so it takes several frames until every face is in the
    // atlas.
    for (int i = 0; i < 12; ++i) frame(draw);
    previews::MathAtlas& atlas = app.previews.math();
    // Builds the key the tab uses for a face: size 12 in a box of 40 × 32 points at the screen's
    // current density. All of these must agree with the tab's own drawing for a lookup to succeed.
    const auto key = [](std::string_view face) {
        return previews::detail::math_key("btn:" + std::string(face), 12, 40, 32, previews::pixels_per_point());
    };
    // Finding this plain face first shows that the key is built correctly, so the miss expected in
    // the last check is due to the text and not to a wrong key.
    EXPECT_TRUE(atlas.find(key("x/y"), previews::gallery_frame())) << "the faces are drawn from the atlas";
    EXPECT_TRUE(atlas.find(key("sin\u2061\u03B8"), previews::gallery_frame()));
    // The two texts look alike on screen; only the lookup tells that the face was built with
    // U+2061 between name and argument.
    EXPECT_FALSE(atlas.find(key("sin\u03B8"), previews::gallery_frame()));
}

}  // namespace
}  // namespace quirewell::interface
