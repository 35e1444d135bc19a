#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "doc/model/paragraph.hpp"
#include "doc/props/section_props.hpp"
#include "engine/io/file_access.hpp"
#include "engine/session.hpp"
#include "engine/session/view_mode.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "interface/app.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/caret_glide.hpp"
#include "interface/canvas/crop.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/keys.hpp"
#include "interface/canvas/object_grabs.hpp"
#include "interface/canvas/page_images.hpp"
#include "interface/canvas/read_mode.hpp"
#include "interface/canvas/rulers.hpp"
#include "interface/canvas/table_mouse.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/ribbon/keytips.hpp"
#include "interface/widgets/colors.hpp"
#include "layout/display/page.hpp"
#include "layout/page/cache.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"
#include "toolkit_context.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::rulers::detail {
// The scale of a ruler counted from `origin` (the text area's edge) over a page `length` points
// long at `scale` px per point: numbers at each whole unit (none at the origin), ticks between;
// the vertical ruler draws only the half-unit ticks.
std::vector<RulerMark> scale_marks(geom::Unit unit, float origin, float length, float scale, bool vertical);
// The margin an edge dragged to `p` points from the page's left (top) edge gives: in steps of
// 4.5 pt, at least 0, and leaving the text area 72 pt (less the gutter).
float margin_value(MarginEdge edge, float p, const doc::section::SectionProps& section);
}  // namespace quirewell::interface::canvas::rulers::detail
namespace quirewell::interface::canvas::rulers {
using detail::margin_value;
using detail::scale_marks;
}  // namespace quirewell::interface::canvas::rulers

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::read::detail {
// The read page size in points for a canvas area of `vw` × `vh` px at `scale` px per point: as
// wide as the optional column width (144–612 pt), else a fifth to a whole of the width in columns
// of about 295 px; as tall as the area less 36 px, at least 192 px.
std::pair<float, float> page_size(float vw, float vh, float scale, std::optional<float> column_width);
}  // namespace quirewell::interface::canvas::read::detail
namespace quirewell::interface::canvas::read {
using detail::page_size;
}  // namespace quirewell::interface::canvas::read

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::keys::detail {
// Whether a text input is to be typed: not empty, no control character.
bool typeable(std::string_view text);
}  // namespace quirewell::interface::keys::detail
namespace quirewell::interface::keys {
using detail::typeable;
}  // namespace quirewell::interface::keys

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::detail {
// In focus mode with no modal window up: takes the plain Escape presses from the frame's input
// and, when there was one, leaves focus mode.
bool leave_focus_mode(ZuvaApp& app);
}  // namespace quirewell::interface::detail

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::caret_glide::detail {
// The glide time for a value of the variable (none: absent).
double parse_glide_ms(const char* text);
}  // namespace quirewell::interface::canvas::caret_glide::detail
namespace quirewell::interface::canvas::caret_glide {
using detail::parse_glide_ms;
}  // namespace quirewell::interface::canvas::caret_glide

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::canvas::detail {
// Whether some page shows less than its whole height.
bool white_space_hidden(const Geometry& g);
// The page above the gap between two pages that a point lies in (with white space hidden: within
// 3 px above and 4 px below the seam of two bands); none elsewhere.
std::optional<std::size_t> gap_below(const Geometry& g, float x, float y);
// The click count of a press: one more than the last press's (at most 3) when it came within the
// double-click delay and the click distance, else 1.
uint8_t click_count(const std::optional<Press>& last, double now, float x, float y, double delay = 0.3,
                    float distance = 6.0f);
// Whether a black caret stands out more than a white one on a background of these sRGB
// channels (by the contrast ratio of their relative luminances).
bool black_caret_on(uint8_t r, uint8_t g, uint8_t b);
// The wheel step in points for a scale: one notch scrolls farther at high zoom.
float wheel_step(float scale);
}  // namespace quirewell::interface::canvas::detail
namespace quirewell::interface::canvas {
using detail::black_caret_on;
using detail::click_count;
using detail::gap_below;
using detail::wheel_step;
using detail::white_space_hidden;
}  // namespace quirewell::interface::canvas

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using canvas::caret_glide::CaretGlide;
using canvas::caret_glide::FrameInput;

// ---- caret glide and blink ----

TEST(CaretGlide, GlideTimeComesFromTheEnvironmentClamped) {
    struct Case {
        const char* text;
        double secs;
    };
    const Case cases[] = {{nullptr, 0.1}, {"250", 0.25}, {" 40 ", 0.04}, {"-5", 0.0}, {"20000", 10.0}, {"fast", 0.1},
                          {"", 0.1},      {"nan", 0.1},  {"1e400", 0.1}, {"0", 0.0},  {"0x1F4", 0.1},  {"1.5e2", 0.15}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(canvas::caret_glide::parse_glide_ms(c.text), c.secs) << (c.text ? c.text : "(absent)");
    // White space of any kind around the number goes; bytes that are not UTF-8 give the default.
    EXPECT_DOUBLE_EQ(canvas::caret_glide::parse_glide_ms("\u00A0"
                                                         "250\u3000"),
                     0.25);
    EXPECT_DOUBLE_EQ(canvas::caret_glide::parse_glide_ms("\t60\n"), 0.06);
    EXPECT_DOUBLE_EQ(canvas::caret_glide::parse_glide_ms("250\xFF"), 0.1);
}

TEST(CaretGlide, BlinksSoftlyAfterHalfASecondOfRest) {
    using canvas::caret_glide::blink;
    EXPECT_FLOAT_EQ(blink(0.0, 0.1), 1.0f);
    EXPECT_FLOAT_EQ(blink(0.52, 0.1), 1.0f);
    EXPECT_NEAR(blink(0.58, 0.1), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(blink(0.63, 0.1), 0.0f);
    EXPECT_FLOAT_EQ(blink(1.0, 0.1), 0.0f);
    EXPECT_NEAR(blink(1.11, 0.1), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(blink(1.2, 0.1), 1.0f);
    EXPECT_FLOAT_EQ(blink(NAN, 0.1), 1.0f);
    EXPECT_FLOAT_EQ(blink(0.8, 0.0), 0.0f) << "no fade: a hard blink";
}

// Frames of a caret moved by a key from x = 10 to x = 110 at time 0.
struct GlideRun {
    CaretGlide g;
    uint64_t frame = 0;
    canvas::caret_glide::Look step(float x, double time, uint64_t key, bool keyboard, bool pointer = false,
                                   uint64_t context = 1) {
        FrameInput in;
        in.caret_line = {x, 100, x, 120};
        in.clip = {0, 0, 800, 600};
        in.caret_key = key;
        in.context_key = context;
        in.time = time;
        in.frame_number = ++frame;
        in.blink_time = 0.0;
        in.shown = true;
        in.keyboard = keyboard;
        in.pointer = pointer;
        return g.frame(in);
    }
};

TEST(CaretGlide, TypingGlidesWithTheEasedCurve) {
    GlideRun r;
    r.step(10, -0.1, 1, false);
    r.step(10, -0.05, 1, false);
    auto start = r.step(110, 0.0, 2, true);
    EXPECT_TRUE(start.animating);
    EXPECT_FLOAT_EQ(start.line.min_x, 10);
    auto mid = r.step(110, 0.05, 2, false);
    EXPECT_NEAR(mid.line.min_x, 10 + 100 * (3 * std::pow(0.5, 2.0 / 3.0) - 1), 0.01);
    EXPECT_TRUE(mid.animating);
    auto end = r.step(110, 0.1, 2, false);
    EXPECT_FLOAT_EQ(end.line.min_x, 110);
    EXPECT_FLOAT_EQ(end.opacity, 1.0f);
}

TEST(CaretGlide, ClicksFarJumpsAndTinyMovesDoNotGlide) {
    {
        GlideRun r;
        r.step(10, 0.0, 1, false);
        auto click = r.step(110, 0.01, 2, false, true);
        EXPECT_FLOAT_EQ(click.line.min_x, 110) << "a pointer move jumps";
        EXPECT_FALSE(r.g.gliding);
    }
    {
        GlideRun r;
        r.step(10, 0.0, 1, false);
        EXPECT_FLOAT_EQ(r.step(10.4f, 0.01, 2, true).line.min_x, 10.4f) << "less than half a point";
    }
    {
        GlideRun r;
        r.step(10, 0.0, 1, false);
        EXPECT_FLOAT_EQ(r.step(2000, 0.01, 2, true).line.min_x, 2000) << "far outside the view";
    }
    {
        GlideRun r;
        r.step(10, 0.0, 1, false);
        r.step(110, 0.01, 2, true);
        EXPECT_FLOAT_EQ(r.step(110, 0.02, 2, false, false, 7).line.min_x, 110) << "a zoom ends the glide";
    }
    {
        GlideRun r;
        r.step(10, 0.0, 1, false);
        r.g.frame(FrameInput{});  // a frame without a caret
        EXPECT_FALSE(r.g.caret_rect);
    }
}

// The glide and the soft blink need the caret animation, the interface's animations and the
// toolkit's animation time: without any of them the caret stands where it is and blinks hard,
// hidden in the second half of its blink (where the soft blink would still be fading out).
TEST(CaretGlide, WithoutAnyOfItsSwitchesTheCaretBlinksHard) {
    const ToolkitContext toolkit;
    struct Case {
        bool caret_animation;
        Animations animations;
        bool toolkit_animates;
        float opacity;
    };
    const float soft = canvas::caret_glide::blink(0.6, canvas::caret_glide::glide_secs());
    ASSERT_GT(soft, 0.0f);
    ASSERT_LT(soft, 1.0f);
    for (const Case c : {Case{true, Animations::on, true, soft}, Case{false, Animations::on, true, 0},
                         Case{true, Animations::off, true, 0}, Case{true, Animations::on, false, 0}}) {
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
        app.ui.caretAnimation = c.caret_animation;
        app.ui.animations = c.animations;
        theme::apply_animations(c.toolkit_animates);
        const canvas::caret_glide::Rect caret{10, 100, 10, 120};
        canvas::caret_glide::Look look;
        frame_with(false, [&] {
            look = canvas::caret_glide::look(app, canvas::Geometry{}, caret, true, ImVec2(0, 0), 600, false);
        });
        EXPECT_NEAR(look.opacity, c.opacity, 1e-4) << c.caret_animation << int(c.animations) << c.toolkit_animates;
        EXPECT_EQ(look.line, caret);
        EXPECT_FALSE(look.animating);
    }
    theme::apply_animations(true);
}

// The glide goes on from the caret of the toolkit's previous frame only: frames in which no caret
// was drawn (the pages hidden behind the File view, say) leave no place to glide from, while a
// caret drawn in the frame just before glides.
TEST(CaretGlide, ACaretAfterFramesWithoutOneJumpsAndOneFrameLaterGlides) {
    theme::apply_animations(true);
    for (const int skipped : {0, 3}) {
        const ToolkitContext toolkit;
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
        app.ui.caretAnimation = true;
        app.ui.animations = Animations::on;
        app.canvas.viewport_rect = ScreenRect{0, 0, 800, 600};
        InputEvent typed;
        typed.kind = InputEvent::Kind::text;
        typed.text = "x";
        const canvas::caret_glide::Rect before{10, 100, 10, 120}, after{110, 100, 110, 120};
        canvas::caret_glide::Look look;
        frame_with(false, [&] {
            look = canvas::caret_glide::look(app, canvas::Geometry{}, before, true, ImVec2(0, 0), 0, true);
        });
        for (int i = 0; i < skipped; ++i) frame_with(false, [] {});
        app.session->edit_generation += 1;  // the caret moved
        app.frame_events.push_back(typed);
        frame_with(false, [&] {
            look = canvas::caret_glide::look(app, canvas::Geometry{}, after, true, ImVec2(0, 0), 0, true);
        });
        if (skipped == 0) {
            EXPECT_TRUE(look.animating);
            EXPECT_FLOAT_EQ(look.line.min_x, 10) << "the glide starts where the caret stood";
        } else {
            EXPECT_EQ(look.line, after) << "no caret to glide from after " << skipped << " frames";
        }
    }
}

// What a frame's events tell the glide: key presses, text and input-method text are typing; a key
// going up is not (releasing Shift after a click is no typing); button changes are the pointer's.
TEST(CaretGlide, KeyPressesAndTextAreTypingAndKeysGoingUpAreNot) {
    auto event = [](InputEvent::Kind kind, bool pressed) {
        InputEvent e;
        e.kind = kind;
        e.pressed = pressed;
        return e;
    };
    using K = InputEvent::Kind;
    struct Case {
        const char* what;
        InputEvent e;
        bool keyboard, pointer;
    };
    const Case cases[] = {
        {"a key pressed", event(K::key, true), true, false},
        {"a key going up", event(K::key, false), false, false},
        {"typed text", event(K::text, false), true, false},
        {"the input method's text", event(K::composition, false), true, false},
        {"a button pressed", event(K::pointer_button, true), false, true},
        {"a button released", event(K::pointer_button, false), false, true},
        {"the pointer moving", event(K::pointer_moved, false), false, false},
    };
    for (const Case& c : cases) {
        const InputQueue events{c.e};
        EXPECT_EQ(canvas::caret_glide::keyboard_activity(events), c.keyboard) << c.what;
        EXPECT_EQ(canvas::caret_glide::pointer_activity(events), c.pointer) << c.what;
    }
    EXPECT_FALSE(canvas::caret_glide::keyboard_activity({}));
}

// ---- geometry and clicks ----

TEST(Canvas, NearestPagePrefersInsideThenVerticalCloseness) {
    const std::vector<ScreenRect> pages = {{100, 0, 200, 300}, {100, 320, 200, 300}, {350, 320, 200, 300}};
    struct Case {
        float x, y;
        std::optional<std::size_t> page;
    };
    const Case cases[] = {
        {150, 100, 0},   // inside
        {150, 312, 1},   // in the gap, nearer the lower page
        {150, 305, 0},   // in the gap, nearer the upper page
        {600, 400, 2},   // right of the row, level with it
        {20, 50, 0},     // left of the first page
        {150, 5000, 1},  // far below: the lower pages tie, the earlier wins
    };
    for (const auto& c : cases) EXPECT_EQ(canvas::nearest_page(pages, c.x, c.y), c.page) << c.x << "," << c.y;
    EXPECT_FALSE(canvas::nearest_page({}, 1, 1));
}

TEST(Canvas, GeometryPlacesRowsOfPagesForTheZoomOrTheFit) {
    layout::DocLayout laid;
    laid.pages.resize(3);  // US Letter, 612 × 792 pt
    struct Case {
        const char* what;
        float zoom;
        const char* fit;
        bool single;
        engine::ViewMode mode;
        float scale;
        std::size_t per_row;
    };
    const float k = canvas::kPointScale;
    const Case cases[] = {
        {"100 %", 1, "", false, engine::ViewMode::print, k, 1},
        {"40 %: all three side by side", 0.4f, "", false, engine::ViewMode::print, 0.4f * k, 3},
        {"40 % in one column", 0.4f, "", true, engine::ViewMode::print, 0.4f * k, 1},
        {"page width", 1, "pageWidth", false, engine::ViewMode::print, (1400 - 56) / 612.0f, 1},
        {"one page", 1, "onePage", false, engine::ViewMode::print, (700 - 36) / 792.0f, 1},
        {"fits only in print layout", 0.5f, "onePage", false, engine::ViewMode::web, 0.5f * k, 1},
    };
    for (const auto& c : cases) {
        engine::session::ViewState view;
        view.zoom = c.zoom;
        view.fit = c.fit;
        view.singleColumn = c.single;
        view.mode = c.mode;
        const canvas::Geometry g = canvas::geometry(laid, view, 1400, 700);
        EXPECT_NEAR(g.scale, c.scale, 1e-4) << c.what;
        EXPECT_EQ(g.per_row, c.per_row) << c.what;
        ASSERT_EQ(g.rects.size(), 3u);
        EXPECT_EQ(g.rects[0].min.y, 18) << c.what;
        const float row_w = c.per_row * 612 * g.scale + (c.per_row - 1) * 18;
        EXPECT_NEAR(g.rects[0].min.x, (std::max(1400.0f, row_w + 36) - row_w) / 2, 1e-3) << c.what;
        if (c.per_row == 1) {
            EXPECT_NEAR(g.rects[1].min.y, 18 + 792 * g.scale + 18, 1e-3) << c.what;
        }
        EXPECT_GE(g.content_size.h, 700) << c.what;
    }
}

// Pages stand where the arithmetic puts them, fractions of a pixel included: a row centred in a
// width with an odd pixel left over starts half a pixel in, and the next row begins 18 px below
// a page whose height is no whole number of pixels. (The page images stand on whole pixels.)
TEST(Canvas, GeometryPlacesPagesToTheFraction) {
    layout::DocLayout laid;
    laid.pages.resize(2);  // US Letter, 612 × 792 pt
    engine::session::ViewState view;
    view.zoom = 0.37f;
    view.singleColumn = true;
    const canvas::Geometry g = canvas::geometry(laid, view, 1001, 700);
    ASSERT_EQ(g.rects.size(), 2u);
    const float s = 0.37f * canvas::kPointScale;
    EXPECT_FLOAT_EQ(g.rects[0].min.x, (1001 - 612 * s) / 2);
    EXPECT_FLOAT_EQ(g.rects[0].min.y, 18);
    EXPECT_FLOAT_EQ(g.rects[1].min.y, 18 + 792 * s + 18);
    EXPECT_NE(g.rects[1].min.y, std::floor(g.rects[1].min.y)) << "no whole number of pixels";
}

// The limits of the zoom and the fits, pages whose size is not a number, and no pages at all.
TEST(Canvas, GeometryKeepsTheZoomAndTheFitsWithinTheirLimits) {
    const float k = canvas::kPointScale;
    struct Case {
        const char* what;
        float zoom;
        const char* fit;
        float vw, vh;
        std::size_t pages;
        float scale;                    // px per pt
        std::size_t least_per_row = 1;  // at least this many pages to a row
    };
    const Case cases[] = {
        {"a zoom of 7 is 5", 7, "", 1400, 700, 3, 5 * k},
        {"a zoom that is not a number is 100 %", std::nanf(""), "", 1400, 700, 1, k},
        {"page width on a very wide window stops at 6", 1, "pageWidth", 20000, 700, 1, 6},
        {"one page on a tiny window is at least 0.05", 1, "onePage", 40, 40, 1, 0.05f},
        // Two pages would need (300 - 54) / 2 / 612 each; more fit at that scale.
        {"several pages on a narrow window", 1, "multiplePages", 300, 2000, 5, (300 - 54) / (2 * 612.0f), 2},
    };
    for (const Case& c : cases) {
        layout::DocLayout laid;
        laid.pages.resize(c.pages);
        engine::session::ViewState view;
        view.zoom = c.zoom;
        view.fit = c.fit;
        const canvas::Geometry g = canvas::geometry(laid, view, c.vw, c.vh);
        EXPECT_NEAR(g.scale, c.scale, 1e-4) << c.what;
        EXPECT_GE(g.per_row, c.least_per_row) << c.what;
        EXPECT_LE(g.per_row, c.pages) << c.what;
    }

    // A page whose width or height is not a number stands as 72 pt in that dimension.
    layout::DocLayout odd;
    odd.pages.resize(1);
    odd.pages[0].w = std::nanf("");
    odd.pages[0].h = std::numeric_limits<float>::infinity();
    const canvas::Geometry g = canvas::geometry(odd, engine::session::ViewState{}, 1400, 700);
    ASSERT_EQ(g.rects.size(), 1u);
    EXPECT_FLOAT_EQ(g.rects[0].width(), 72 * k);
    EXPECT_FLOAT_EQ(g.rects[0].height(), 72 * k);

    // No pages: nothing placed, one to a row, the content at least the view.
    const canvas::Geometry none = canvas::geometry(layout::DocLayout{}, engine::session::ViewState{}, 1400, 700);
    EXPECT_TRUE(none.rects.empty());
    EXPECT_TRUE(none.bands.empty());
    EXPECT_EQ(none.per_row, 1u);
    EXPECT_FLOAT_EQ(none.content_size.w, 1400);
    EXPECT_FLOAT_EQ(none.content_size.h, 700);
    const canvas::Geometry tiny = canvas::geometry(layout::DocLayout{}, engine::session::ViewState{}, 10, 5);
    EXPECT_FLOAT_EQ(tiny.content_size.w, 72 * k + 36);
    EXPECT_FLOAT_EQ(tiny.content_size.h, 18);
}

// Three Letter pages whose body runs from 72 to 720 pt.
layout::DocLayout three_pages() {
    layout::DocLayout laid;
    laid.pages.resize(3);
    for (auto& p : laid.pages) p.body = {72, 72, 468, 648};
    return laid;
}

TEST(Canvas, HiddenWhiteSpaceShowsBandsAroundEachBody) {
    const layout::DocLayout laid = three_pages();
    engine::session::ViewState view;
    view.hideWhiteSpace = true;
    const float s = canvas::kPointScale;
    const canvas::Geometry g = canvas::geometry(laid, view, 1400, 700);
    ASSERT_EQ(g.bands.size(), 3u);
    // The first page from its top to 6 pt below its body; the last to its bottom edge.
    EXPECT_FLOAT_EQ(g.bands[0].first, 0);
    EXPECT_FLOAT_EQ(g.bands[0].second, 726 * s);
    EXPECT_FLOAT_EQ(g.bands[1].first, 66 * s);
    EXPECT_FLOAT_EQ(g.bands[1].second, 726 * s);
    EXPECT_FLOAT_EQ(g.bands[2].first, 66 * s);
    EXPECT_FLOAT_EQ(g.bands[2].second, 792 * s);
    // Each band starts 1 px below the one before.
    EXPECT_FLOAT_EQ(g.rects[1].min.y + g.bands[1].first, g.rects[0].min.y + g.bands[0].second + 1);
    EXPECT_FLOAT_EQ(g.rects[2].min.y + g.bands[2].first, g.rects[1].min.y + g.bands[1].second + 1);
    EXPECT_FLOAT_EQ(g.content_size.h, g.rects[2].min.y + g.bands[2].second + 18);
    EXPECT_TRUE(canvas::white_space_hidden(g));

    // No cropping: the caret outside the body, two pages to a row, read mode, one page, web view.
    struct Case {
        const char* what;
        std::function<void(engine::session::ViewState&)> change;
        bool body = true;
        std::size_t pages = 3;
    };
    const Case cases[] = {
        {"caret in a header", [](engine::session::ViewState&) {}, false},
        {"two pages to a row", [](engine::session::ViewState& v) { v.multiPage = true; }},
        {"read mode", [](engine::session::ViewState& v) { v.readMode = true; }},
        {"web layout", [](engine::session::ViewState& v) { v.mode = engine::ViewMode::web; }},
        {"one page", [](engine::session::ViewState&) {}, true, 1},
    };
    for (const Case& c : cases) {
        engine::session::ViewState v = view;
        c.change(v);
        layout::DocLayout few = laid;
        few.pages.resize(c.pages);
        const canvas::Geometry h = canvas::geometry(few, v, 1400, 700, c.body);
        for (std::size_t i = 0; i < h.rects.size(); ++i) {
            EXPECT_FLOAT_EQ(h.bands[i].first, 0) << c.what;
            EXPECT_FLOAT_EQ(h.bands[i].second, h.rects[i].height()) << c.what;
        }
        EXPECT_FALSE(canvas::white_space_hidden(h)) << c.what;
    }
}

TEST(Canvas, ADoubleClickBetweenPagesFindsTheGapOrTheSeam) {
    const layout::DocLayout laid = three_pages();
    engine::session::ViewState view;
    const canvas::Geometry g = canvas::geometry(laid, view, 1400, 700);
    const float x = g.rects[0].min.x + 100;
    const float gap = g.rects[0].max.y + 9;
    EXPECT_EQ(canvas::gap_below(g, x, gap), std::optional<std::size_t>(0));
    EXPECT_EQ(canvas::gap_below(g, x, g.rects[1].max.y + 1), std::optional<std::size_t>(1));
    EXPECT_FALSE(canvas::gap_below(g, x, g.rects[0].min.y + 50)) << "on a page";
    EXPECT_FALSE(canvas::gap_below(g, g.rects[0].min.x - 40, gap)) << "beside the pages";
    EXPECT_FALSE(canvas::gap_below(g, x, NAN));
    view.hideWhiteSpace = true;
    const canvas::Geometry h = canvas::geometry(laid, view, 1400, 700);
    const float seam = h.rects[0].min.y + h.bands[0].second;
    EXPECT_EQ(canvas::gap_below(h, x, seam - 3), std::optional<std::size_t>(0));
    EXPECT_EQ(canvas::gap_below(h, x, seam + 4), std::optional<std::size_t>(0));
    EXPECT_FALSE(canvas::gap_below(h, x, seam + 5));
    EXPECT_FALSE(canvas::gap_below(h, x, seam - 4));
}

TEST(Canvas, ReadModeSetsPagesInOneStripAtTheTextSize) {
    layout::DocLayout laid = three_pages();
    for (auto& p : laid.pages) p.w = 400, p.h = 500;
    engine::session::ViewState view;
    view.readMode = true;
    view.readTextSize = 2.0f;  // at most 1.5
    const canvas::Geometry g = canvas::geometry(laid, view, 1000, 600);
    const float f = 1.5f * canvas::kPointScale;
    EXPECT_FLOAT_EQ(g.scale, f);
    EXPECT_EQ(g.per_row, 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(g.rects[i].min.x, 18 + i * (400 * f + 18));
        EXPECT_FLOAT_EQ(g.rects[i].min.y, 18);
    }
    EXPECT_FLOAT_EQ(g.content_size.h, 600) << "read mode never scrolls down";
    EXPECT_FLOAT_EQ(g.content_size.w, g.rects[2].min.x - 18 + 1000) << "the last page can stand at the left edge";
    const canvas::Geometry none = canvas::geometry(layout::DocLayout{}, view, 1000, 600);
    EXPECT_FLOAT_EQ(none.content_size.w, 1000);
    EXPECT_EQ(none.per_row, 1u);
}

TEST(Canvas, TheMarkupColumnWidensTheCellAndKeepsPagesAligned) {
    layout::DocLayout laid = three_pages();
    laid.pages[1].w = 400;  // a narrower page
    engine::session::ViewState view;
    view.fit = "pageWidth";
    const canvas::Geometry g = canvas::geometry(laid, view, 1400, 700, true, 216);
    EXPECT_NEAR(g.scale, (1400 - 56) / (612.0f + 216), 1e-4);
    EXPECT_FLOAT_EQ(g.rects[0].width(), 612 * g.scale) << "the page itself, the column beside it";
    EXPECT_FLOAT_EQ(g.rects[2].min.x, g.rects[0].min.x) << "one page to a row";
    // The narrower page is centred on the widest text page; its markup column stays at the right.
    EXPECT_NEAR(g.rects[1].min.x, g.rects[0].min.x + (612 - 400) * g.scale / 2, 1e-3);
}

TEST(Canvas, PressesCountUpToThreeWithinTheDelayAndDistance) {
    std::optional<canvas::Press> last;
    auto press = [&](double t, float x) {
        auto n = canvas::click_count(last, t, x, 10);
        last = canvas::Press{t, x, 10, n};
        return n;
    };
    EXPECT_EQ(press(1.0, 10), 1);
    EXPECT_EQ(press(1.1, 10), 2);
    EXPECT_EQ(press(1.2, 16), 3) << "exactly the click distance away";
    EXPECT_EQ(press(1.3, 16), 3);
    EXPECT_EQ(press(1.7, 16), 1) << "after the delay";
    EXPECT_EQ(press(1.8, 30), 1) << "too far";
    EXPECT_EQ(press(1.5, 30), 1) << "before the last press";
}

TEST(Canvas, WheelStepGrowsWithZoom) {
    EXPECT_FLOAT_EQ(canvas::wheel_step(canvas::kPointScale), 56);
    EXPECT_FLOAT_EQ(canvas::wheel_step(canvas::kPointScale * 4), 112);
    EXPECT_FLOAT_EQ(canvas::wheel_step(canvas::kPointScale * 0.25f), 42);
    EXPECT_FLOAT_EQ(canvas::wheel_step(NAN), 56);
}

// ---- keys ----

int sc(const char* name) {
    const int code = resolve_key(name);
    EXPECT_NE(code, 0) << name;
    return code;
}

// The workspace is filled around the pages only: the pieces cover exactly what no page covers.
TEST(Canvas, WorkspaceFillsOnlyWhatThePagesLeaveUncovered) {
    const ScreenRect area{0, 100, 1000, 600};
    struct Case {
        const char* what;
        std::vector<ScreenRect> pages;
        std::size_t pieces;  // at most
    };
    const Case cases[] = {
        {"no page", {}, 1},
        {"one page inside", {{300, 150, 400, 500}}, 4},
        {"a page cut by the top and one by the bottom", {{300, 40, 400, 300}, {300, 360, 400, 500}}, 6},
        {"two pages side by side", {{100, 120, 300, 400}, {500, 120, 300, 400}}, 5},
        {"a page wider than the area", {{-50, 200, 1100, 100}}, 2},
        {"a page outside", {{2000, 0, 100, 100}}, 1},
        {"pages touching", {{100, 100, 400, 600}, {500, 100, 400, 600}}, 2},
    };
    for (const Case& c : cases) {
        const auto pieces = canvas::uncovered(area, c.pages);
        EXPECT_LE(pieces.size(), c.pieces) << c.what;
        // Sample the area on a grid: each point is in exactly one piece or under a page.
        for (float y = area.y + 0.5f; y < area.y + area.h; y += 7)
            for (float x = area.x + 0.5f; x < area.x + area.w; x += 7) {
                int in = 0;
                for (const auto& r : pieces) in += x > r.x && x < r.x + r.w && y > r.y && y < r.y + r.h;
                bool under = false;
                for (const auto& r : c.pages) under = under || (x > r.x && x < r.x + r.w && y > r.y && y < r.y + r.h);
                ASSERT_EQ(in, under ? 0 : 1) << c.what << " at " << x << "," << y;
            }
        for (const auto& r : pieces) {
            EXPECT_GE(r.x, area.x) << c.what;
            EXPECT_LE(r.x + r.w, area.x + area.w) << c.what;
            EXPECT_GE(r.y, area.y) << c.what;
            EXPECT_LE(r.y + r.h, area.y + area.h) << c.what;
        }
    }
}

// The caret takes the colour that stands out more on the page background under it.
TEST(Canvas, CaretIsBlackOnLightAndWhiteOnDarkBackgrounds) {
    struct Case {
        uint8_t r, g, b;
        bool black;
    };
    const Case cases[] = {{255, 255, 255, true},    {0, 0, 0, false},          {0x33, 0x33, 0x33, false},
                          {0x80, 0x80, 0x80, true}, {0x60, 0x60, 0x60, false}, {255, 255, 0, true},
                          {0, 0, 0x80, false},      {0xC0, 0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(canvas::black_caret_on(c.r, c.g, c.b), c.black) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// ---- read mode ----

TEST(ReadMode, PageSizeFollowsTheAreaAndTheColumnWidth) {
    const float k = canvas::kPointScale;
    struct Case {
        const char* what;
        float vw, vh;
        std::optional<float> column;
        float width_px;
    };
    const Case cases[] = {
        {"1000 px: three columns", 1000, 700, std::nullopt, (1000 - 72) / 3.0f},
        {"300 px: one column", 300, 700, std::nullopt, 264},
        {"200 px: the least width", 200, 700, std::nullopt, 192},
        {"a column of 1000 pt is one of 612", 2000, 700, 1000.0f, 612 * k},
        {"a column of 100 pt is one of 144", 2000, 700, 100.0f, 144 * k},
        {"a column wider than the area", 500, 700, 600.0f, 500 - 36},
    };
    for (const Case& c : cases) {
        const auto [w, h] = canvas::read::page_size(c.vw, c.vh, k, c.column);
        EXPECT_NEAR(w * k, c.width_px, 0.01f) << c.what;
        EXPECT_NEAR(h * k, c.vh - 36, 0.01f) << c.what;
    }
    EXPECT_NEAR(canvas::read::page_size(800, 100, k, std::nullopt).second * k, 192, 0.01f) << "a low window";
    EXPECT_NEAR(canvas::read::page_size(800, NAN, k, std::nullopt).second * k, 192, 0.01f);
}

// A turn of the wheel at (100, 100), with the primary modifier held when `command` is set.
InputEvent wheel(float dy, WheelUnit unit, bool command = false) {
    InputEvent e;
    e.kind = InputEvent::Kind::wheel;
    e.x = 100;
    e.y = 100;
    e.dy = dy;
    e.unit = unit;
    e.mods.command = command;
    return e;
}

TEST(ReadMode, TheWheelTurnsPages) {
    float acc = 0;
    EXPECT_EQ(canvas::read::wheel_turns({wheel(-10, WheelUnit::lines)}, acc), 5) << "at most five at once";
    EXPECT_EQ(canvas::read::wheel_turns({wheel(2, WheelUnit::lines)}, acc), -2) << "up turns back";
    EXPECT_EQ(canvas::read::wheel_turns({wheel(-1, WheelUnit::pages)}, acc), 1);
    EXPECT_EQ(canvas::read::wheel_turns({wheel(0, WheelUnit::pages)}, acc), -1) << "no delta: one page back";
    EXPECT_EQ(canvas::read::wheel_turns({wheel(7, WheelUnit::pages)}, acc), -1) << "one page whatever the size";
    EXPECT_EQ(canvas::read::wheel_turns({wheel(-3, WheelUnit::lines, true)}, acc), 0) << "Mod zooms";
    acc = 0;
    EXPECT_EQ(canvas::read::wheel_turns({wheel(-30, WheelUnit::points)}, acc), 0);
    EXPECT_EQ(canvas::read::wheel_turns({wheel(-30, WheelUnit::points)}, acc), 1) << "60 px reach 55";
    EXPECT_FLOAT_EQ(acc, 0);
    // Whether the wheel is the pages' is the frame's rule (the pointer over them): an event's own
    // position does not matter.
    InputEvent outside = wheel(-3, WheelUnit::lines);
    outside.x = 900;
    EXPECT_EQ(canvas::read::wheel_turns({outside}, acc), 3) << "counted wherever the event says it was";
}

TEST(ReadMode, PagesTurnWithinTheStrip) {
    canvas::CanvasState c;
    c.read_stride = 500;
    c.page_columns = 3;       // three pages in the strip
    c.scroll_offset.x = 510;  // on page 2
    canvas::read::turn(c, 1);
    EXPECT_EQ(c.read_turn_target, std::optional<std::size_t>(2));
    canvas::read::turn(c, 1);
    EXPECT_EQ(c.read_turn_target, std::optional<std::size_t>(2)) << "the last page stays";
    c.read_turn_target.reset();
    c.scroll_offset.x = 0;
    canvas::read::turn(c, -1);
    EXPECT_EQ(c.read_turn_target, std::optional<std::size_t>(0)) << "the first page stays";
    c.read_stride = NAN;
    c.read_turn_target.reset();
    canvas::read::turn(c, 1);
    EXPECT_FALSE(c.read_turn_target);
}

// The direction of a turn is its sign: any negative number turns back, zero and every other
// number forward.
TEST(ReadMode, ATurnGoesTheWayItsDirectionsSignPoints) {
    const struct {
        float direction;
        std::size_t to;
    } cases[] = {{-1, 0}, {-0.25f, 0}, {-1e9f, 0}, {0, 2}, {0.5f, 2}, {7, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.direction);
        canvas::CanvasState c;
        c.read_stride = 500;
        c.page_columns = 3;
        c.read_turn_target = 1;
        canvas::read::turn(c, k.direction);
        EXPECT_EQ(c.read_turn_target, std::optional<std::size_t>(k.to));
    }
}

// ---- rulers ----

TEST(Rulers, ScaleNumbersFollowTheUnit) {
    using canvas::rulers::scale_marks;
    struct Case {
        geom::Unit::Value unit;
        std::vector<std::string> first_labels;  // right of the origin, in order
        float first_at;                         // points from the origin of the first label
    };
    const Case cases[] = {
        {geom::Unit::inches, {"1", "2", "3"}, 72},
        {geom::Unit::points, {"72", "144", "216"}, 72},
        {geom::Unit::picas, {"6", "12", "18"}, 72},
        {geom::Unit::millimeters, {"10", "20", "30"}, 72 / 2.54f},
        {geom::Unit::centimeters, {"1", "2", "3"}, 72 / 2.54f},
    };
    for (const Case& c : cases) {
        const auto marks = scale_marks(geom::Unit(c.unit), 72, 612, 1.333f, false);
        std::vector<std::string> right;
        float first = -1;
        for (const auto& m : marks) {
            EXPECT_NE(m.label, "0") << "no number at the origin";
            if (!m.label.empty() && m.pos > 72) {
                if (first < 0) first = m.pos - 72;
                right.push_back(m.label);
            }
            EXPECT_GE(m.pos, 0);
            EXPECT_LE(m.pos, 612);
        }
        ASSERT_GE(right.size(), 3u) << geom::Unit(c.unit).name();
        right.resize(3);
        EXPECT_EQ(right, c.first_labels) << geom::Unit(c.unit).name();
        EXPECT_NEAR(first, c.first_at, 1e-3) << geom::Unit(c.unit).name();
    }
    // Left of the text area the numbers count up again.
    const auto marks = scale_marks(geom::Unit::inches, 144, 612, 1.333f, false);
    const auto left = std::find_if(marks.begin(), marks.end(), [](const auto& m) { return !m.label.empty(); });
    ASSERT_NE(left, marks.end());
    EXPECT_FLOAT_EQ(left->pos, 0);
    EXPECT_EQ(left->label, "2");
    const auto one = std::find_if(left + 1, marks.end(), [](const auto& m) { return !m.label.empty(); });
    ASSERT_NE(one, marks.end());
    EXPECT_FLOAT_EQ(one->pos, 72);
    EXPECT_EQ(one->label, "1");
}

TEST(Rulers, FineTicksThinOutWhenTheyCrowd) {
    using canvas::rulers::scale_marks;
    auto ticks = [](const std::vector<canvas::rulers::RulerMark>& marks, float length) {
        return std::count_if(marks.begin(), marks.end(),
                             [&](const auto& m) { return m.label.empty() && m.tick == length; });
    };
    // An eighth of an inch is 9 pt: 12 px at 4/3 px per point, 3.6 px at 0.4.
    const auto wide = scale_marks(geom::Unit::inches, 72, 612, 1.333f, false);
    const auto narrow = scale_marks(geom::Unit::inches, 72, 612, 0.4f, false);
    EXPECT_GT(ticks(wide, 1.5f), 0);
    EXPECT_EQ(ticks(narrow, 1.5f), 0) << "odd eighths are left out";
    EXPECT_EQ(ticks(wide, 3), ticks(narrow, 3));
    EXPECT_EQ(ticks(wide, 5), ticks(narrow, 5));
    // The vertical ruler has only half-unit ticks.
    const auto down = scale_marks(geom::Unit::inches, 72, 792, 1.333f, true);
    for (const auto& m : down)
        if (m.label.empty()) {
            EXPECT_NEAR(std::fmod(m.pos - 72 + 3600, 36.0f), 0, 1e-3) << m.pos;
        }
}

TEST(Rulers, DraggedMarginsSnapAndKeepTheTextArea) {
    using canvas::rulers::MarginEdge;
    doc::section::SectionProps s;  // 612 × 792, margins 72
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, 37, s), 36);
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, 38.3f, s), 40.5f);
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, -20, s), 0) << "past the page's edge";
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, 600, s), 612 - 72 - 72);
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::right, 540, s), 72);
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::top, 100, s), 99);
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::bottom, 700, s), 90);
    s.gutter = 18;
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, 600, s), 612 - 72 - 18 - 72) << "less the gutter";
    EXPECT_FLOAT_EQ(canvas::rulers::margin_value(MarginEdge::left, NAN, s), 72) << "keeps the margin";
}

TEST(CanvasKeys, ChordTextsFollowTheModifierOrder) {
    Mods all{true, true, true, true};
    EXPECT_EQ(keys::combo(all, "F", true), "Mod+Ctrl+Alt+Shift+F");
    EXPECT_EQ(keys::combo(all, "F", false), "Mod+Ctrl+Alt+F");
    EXPECT_EQ(keys::key_name(sc("A")), "A");
    EXPECT_EQ(keys::key_name(sc("=")), "=");
    EXPECT_EQ(keys::key_name(sc("Keypad +")), "=");
    EXPECT_EQ(keys::key_name(sc("F12")), "F12");
    EXPECT_EQ(keys::key_name(sc("PageDown")), "PageDown");
    EXPECT_FALSE(keys::key_name(sc("F13")));
    EXPECT_FALSE(keys::key_name(sc(";")));
    EXPECT_FALSE(keys::key_name(sc("Paste")));
}

TEST(CanvasKeys, ControlCharactersAreNotTyped) {
    EXPECT_TRUE(keys::typeable("a"));
    EXPECT_TRUE(keys::typeable("@"));
    EXPECT_TRUE(keys::typeable("\xC5\x82"));  // ł
    EXPECT_FALSE(keys::typeable(""));
    EXPECT_FALSE(keys::typeable("a\tb"));
    EXPECT_FALSE(keys::typeable("\x7F"));
    EXPECT_FALSE(keys::typeable("\xC2\x85"));  // NEL
}

InputEvent key(int sc, Mods m = {}, bool pressed = true) {
    InputEvent e;
    e.kind = InputEvent::Kind::key;
    e.key = sc;
    e.pressed = pressed;
    e.mods = m;
    return e;
}

InputEvent text(std::string t, InputEvent::Kind kind = InputEvent::Kind::text) {
    InputEvent e;
    e.kind = kind;
    e.text = std::move(t);
    return e;
}

InputEvent commit(std::string t) {
    InputEvent e = text(std::move(t));
    e.commit = true;
    return e;
}

std::string body_text(ZuvaApp& app) {
    auto r = app.session->run("document.text", Json::object());
    return r ? (*r)["text"].get<std::string>() : r.error().message();
}

// The first frames draw nothing, so nothing would read their input: it waits, in order, for the
// first frame that draws.
TEST(RawInput, InputBeforeTheFirstDrawingWaitsForIt) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    InputEvent typed;
    typed.kind = InputEvent::Kind::text;
    typed.text = "x";
    app.scripted_input.push_back(typed);
    typed.text = "y";
    app.window_input.push_back(typed);
    for (uint32_t f = 0; f < ZuvaApp::kStartupFrames; ++f) {
        app.raw_input_hook();
        EXPECT_TRUE(app.frame_events.empty());
        ++app.startup_frames;
    }
    app.raw_input_hook();
    ASSERT_EQ(app.frame_events.size(), 2u);
    EXPECT_EQ(app.frame_events[0].text, "y") << "the window's own input comes first";
    EXPECT_EQ(app.frame_events[1].text, "x");
    ImGui::DestroyContext();
}

// A page of the wheel over the toolkit's own lists and panes is the screen's height: the
// toolkit gets the exact amount of the frame's events in its 40-point steps.
TEST(RawInput, AWheelPageScrollsTheScreensHeight) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1200, 900);
    app.window_input.push_back(wheel(-1, WheelUnit::pages));
    app.raw_input_hook();
    EXPECT_FLOAT_EQ(io.MouseWheel * 40.0f, -900.0f);
    io.MouseWheel = 0;
    app.window_input.push_back(wheel(3, WheelUnit::lines));
    app.raw_input_hook();
    EXPECT_FLOAT_EQ(io.MouseWheel * 40.0f, 120.0f) << "a line is one step";
    ImGui::DestroyContext();
}

// While a script holds a button the pointer is the script's: the window's own motions (another
// window on the display going away reports where the real pointer rests) do not carry a scripted
// drag off. Once the script lets go they count again, except a report of the real pointer just
// where it was last reported while the pointer stands where the script put it.
TEST(RawInput, TheWindowsPointerMotionsWaitWhileAScriptHoldsAButton) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    ImGuiIO& io = ImGui::GetIO();
    auto pointer = [](InputEvent::Kind kind, float x, bool pressed = false) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = 60;
        e.pressed = pressed;
        return e;
    };
    using K = InputEvent::Kind;
    app.window_input.push_back(pointer(K::pointer_moved, 500));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 500) << "no script holds anything: the window's motion moves the pointer";
    app.scripted_input.push_back(pointer(K::pointer_button, 100, true));
    app.raw_input_hook();
    ASSERT_TRUE(io.MouseDown[0]);
    EXPECT_EQ(io.MousePos.x, 100);
    app.window_input.push_back(pointer(K::pointer_moved, 960));
    app.scripted_input.push_back(pointer(K::pointer_moved, 90));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 90) << "the script's move, not the window's";
    app.window_input.push_back(pointer(K::pointer_moved, 960));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 90) << "the window's motion is left out while the script drags";
    EXPECT_TRUE(io.MouseDown[0]);
    app.scripted_input.push_back(pointer(K::pointer_button, 60, false));
    app.raw_input_hook();
    EXPECT_FALSE(io.MouseDown[0]);
    EXPECT_EQ(io.MousePos.x, 60);
    app.window_input.push_back(pointer(K::pointer_moved, 700));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 700) << "released: the window's motions count again";
    app.scripted_input.push_back(pointer(K::pointer_moved, 200));
    app.raw_input_hook();
    app.window_input.push_back(pointer(K::pointer_moved, 700));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 200) << "the real pointer reported where it rested: the script's hover stays";
    app.window_input.push_back(pointer(K::pointer_moved, 705));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 705) << "the mouse moved: the pointer is the window's again";
    app.scripted_input.push_back(pointer(K::pointer_moved, 300));
    app.raw_input_hook();
    app.window_input.push_back(pointer(K::pointer_moved, 705));
    app.raw_input_hook();
    EXPECT_EQ(io.MousePos.x, 300);
    ImGui::DestroyContext();
}

// Another window taking the focus lets go of what the window held down (it will never see the
// release), but not of a button or key a script pressed: a scripted drag goes on until the script
// releases it.
TEST(RawInput, ALostFocusReleasesOnlyWhatTheWindowHeld) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    ImGuiIO& io = ImGui::GetIO();
    auto button = [](Button b, bool pressed) {
        InputEvent e;
        e.kind = InputEvent::Kind::pointer_button;
        e.x = 50;
        e.y = 60;
        e.button = b;
        e.pressed = pressed;
        return e;
    };
    InputEvent lost;
    lost.kind = InputEvent::Kind::focus_lost;
    const int held_key = sc("A");

    app.scripted_input.push_back(button(Button::primary, true));  // a script's press
    app.raw_input_hook();
    ASSERT_TRUE(io.MouseDown[0]);
    app.window_input.push_back(button(Button::secondary, true));  // the user's press
    app.raw_input_hook();
    app.window_input.push_back(key(held_key));
    app.raw_input_hook();
    ASSERT_TRUE(io.MouseDown[1]);
    ASSERT_TRUE(io.KeysDown[held_key]);
    app.window_input.push_back(lost);
    app.raw_input_hook();
    EXPECT_TRUE(io.MouseDown[0]) << "the scripted press goes on";
    EXPECT_FALSE(io.MouseDown[1]) << "the window's press ended with the focus";
    EXPECT_FALSE(io.KeysDown[held_key]);
    EXPECT_EQ(io.MousePos.x, 50);

    // The script's release still arrives; a second loss of focus changes nothing more.
    app.scripted_input.push_back(button(Button::primary, false));
    app.raw_input_hook();
    EXPECT_FALSE(io.MouseDown[0]);
    app.scripted_input.push_back(key(held_key));
    app.raw_input_hook();
    ASSERT_TRUE(io.KeysDown[held_key]);
    app.window_input.push_back(lost);
    app.raw_input_hook();
    EXPECT_TRUE(io.KeysDown[held_key]) << "a key the script pressed stays down";
    ImGui::DestroyContext();
}

// A wheel event turns the pages only while its gesture is in progress: the start and the end of
// a gesture carry no movement of their own.
TEST(RawInput, OnlyAWheelInProgressScrolls) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    ImGuiIO& io = ImGui::GetIO();
    for (auto [phase, scrolls] :
         {std::pair{WheelPhase::moving, true}, {WheelPhase::start, false}, std::pair{WheelPhase::end, false}}) {
        InputEvent w;
        w.kind = InputEvent::Kind::wheel;
        w.dy = 80;
        w.phase = phase;
        io.MouseWheel = 0;
        app.window_input.push_back(w);
        app.raw_input_hook();
        EXPECT_EQ(io.MouseWheel != 0, scrolls) << int(phase);
    }
    ImGui::DestroyContext();
}

// Control with a primary click is a secondary click, press and release, even when Control is let
// go before the release, a script's click as the window's; Control with Command or another button
// are left as they are.
TEST(RawInput, AControlClickOfTheWindowIsASecondaryClick) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    ImGuiIO& io = ImGui::GetIO();
    auto click = [](Button b, bool pressed, bool ctrl, bool command = false) {
        InputEvent e;
        e.kind = InputEvent::Kind::pointer_button;
        e.x = 50;
        e.y = 60;
        e.button = b;
        e.pressed = pressed;
        e.mods.ctrl = ctrl;
        e.mods.command = command;
        return e;
    };
    struct Step {
        const char* what;
        InputEvent e;
        bool scripted;
        Button arrives;
    } steps[] = {
        {"a Control+press", click(Button::primary, true, true), false, Button::secondary},
        {"its release, Control let go", click(Button::primary, false, false), false, Button::secondary},
        {"a plain press", click(Button::primary, true, false), false, Button::primary},
        {"its release with Control", click(Button::primary, false, true), false, Button::primary},
        {"a Control+Command press", click(Button::primary, true, true, true), false, Button::primary},
        {"its release", click(Button::primary, false, true, true), false, Button::primary},
        {"a Control+press of the middle button", click(Button::middle, true, true), false, Button::middle},
        {"its release", click(Button::middle, false, true), false, Button::middle},
        {"a script's Control+press", click(Button::primary, true, true), true, Button::secondary},
        {"its release", click(Button::primary, false, false), true, Button::secondary},
        {"a script's plain press", click(Button::primary, true, false), true, Button::primary},
        {"its release", click(Button::primary, false, false), true, Button::primary},
    };
    for (const Step& s : steps) {
        (s.scripted ? app.scripted_input : app.window_input).push_back(s.e);
        app.raw_input_hook();
        const auto pressed = std::find_if(app.frame_events.begin(), app.frame_events.end(), [](const InputEvent& e) {
            return e.kind == InputEvent::Kind::pointer_button;
        });
        ASSERT_NE(pressed, app.frame_events.end()) << s.what;
        EXPECT_EQ(pressed->button, s.arrives) << s.what;
        const int b = s.arrives == Button::primary ? 0 : s.arrives == Button::secondary ? 1 : 2;
        EXPECT_EQ(io.MouseDown[b], s.e.pressed) << s.what;
        if (s.e.pressed && s.arrives != Button::primary) {
            EXPECT_FALSE(io.MouseDown[0]) << s.what;
        }
    }
    ImGui::DestroyContext();
}

// A frame's share of the waiting input: one button or key transition at most; typing never after
// a transition in the same frame (what the transition opens takes it), but for the text a key
// press types right behind it (whoever takes the press takes its text), nor before a press (the
// field or the pages take the text before Enter or a chord acts); while a field is about to take
// the keyboard, nothing from the first typing or key press on.
TEST(RawInput, AFrameTakesOneTransitionAndKeepsTypingApartFromPresses) {
    using K = InputEvent::Kind;
    auto button = [](bool pressed) {
        InputEvent e;
        e.kind = K::pointer_button;
        e.pressed = pressed;
        return e;
    };
    const InputEvent move{};
    const int a = sc("A"), enter = sc("Return");
    const struct {
        const char* what;
        std::vector<InputEvent> events;
        bool typing_waits;
        std::size_t share;
    } cases[] = {
        {"a press and its release take a frame each", {key(a), key(a, {}, false)}, false, 1},
        {"the text a press types goes with it", {key(a), text("a"), key(a, {}, false)}, false, 2},
        {"only the text right behind the press", {key(a), move, text("a")}, false, 2},
        {"the composition after a press waits", {key(a), text("k", K::composition)}, false, 1},
        {"more text after the press's own waits", {key(a), text("a"), text("b")}, false, 2},
        {"typing goes with the release after it", {text("a"), key(a, {}, false), key(a)}, false, 2},
        {"Enter after typing waits for the next frame", {text("Marker"), key(enter), key(enter, {}, false)}, false, 1},
        {"a chord after typing waits as well", {text("ab"), key(sc("K"), Mods{.command = true})}, false, 1},
        {"typing after a click waits for the next frame", {button(true), text("x")}, false, 1},
        {"a click after typing waits as well", {text("x"), button(true)}, false, 1},
        {"pointer moves go along", {move, key(a), move, move}, false, 4},
        {"typing runs on", {text("q"), text("z"), text("7"), move}, false, 4},
        {"waiting: moves and a release before the typing go", {move, key(a, {}, false), text("x"), move}, true, 2},
        {"waiting: a key press waits", {key(enter), move}, true, 0},
        {"waiting: the composition waits", {text("k", K::composition)}, true, 0},
        {"nothing waiting", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const InputQueue events(c.events.begin(), c.events.end());
        EXPECT_EQ(frame_share(events, c.typing_waits), c.share);
    }
}

// Typed straight after a dialog opens, before it is first drawn, the text waits in the queue, in
// order, for the frames the dialog's first field takes to take the keyboard, and no longer than a
// few frames: a dialog that never draws holds nothing for good. A key release goes at once.
TEST(RawInput, TypingWaitsAFewFramesAtMostForAnOpeningDialog) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    app.dialog = dialogs::Dialog::open("bookmark", app);
    ASSERT_TRUE(app.dialog);
    ASSERT_TRUE(dialogs::first_frame_due(app));
    app.window_input = {key(sc("F5"), {}, false), text("Mar"), text("ker"), key(sc("Return"))};
    app.raw_input_hook();
    ASSERT_EQ(app.frame_events.size(), 1u);
    EXPECT_EQ(app.frame_events[0].kind, InputEvent::Kind::key) << "the release goes";
    for (uint32_t f = 1; f < ZuvaApp::kTypingWaitFrames; ++f) {
        app.raw_input_hook();
        EXPECT_TRUE(app.frame_events.empty()) << "frame " << f;
        EXPECT_TRUE(app.typing_waits);
    }
    EXPECT_EQ(app.window_input.size(), 3u) << "what was typed waits, and Enter behind it";
    app.raw_input_hook();
    ASSERT_EQ(app.frame_events.size(), 2u) << "the wait ends";
    EXPECT_EQ(app.frame_events[0].text, "Mar");
    EXPECT_EQ(app.frame_events[1].text, "ker");
    app.raw_input_hook();
    ASSERT_EQ(app.frame_events.size(), 1u);
    EXPECT_EQ(app.frame_events[0].key, sc("Return")) << "Enter comes in the next frame";
    // Without a dialog, nothing waits.
    app.dialog.reset();
    app.window_input = {text("x")};
    app.raw_input_hook();
    EXPECT_EQ(app.frame_events.size(), 1u);
    EXPECT_FALSE(app.typing_waits);
    ImGui::DestroyContext();
}

// A frame that a script's input reaches acts for the script: its file access keeps to the folders
// allowed to scripts. So does a frame in which a script holds a button down, even when only the
// window's own events arrive in it; a frame of the window's own input alone does not.
TEST(RawInput, AFrameOfAScriptsInputKeepsToTheScriptsFolders) {
    ImGui::CreateContext();
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    auto event = [](InputEvent::Kind kind, bool scripted, bool pressed = false) {
        InputEvent e;
        e.kind = kind;
        e.x = 50;
        e.y = 60;
        e.pressed = pressed;
        e.scripted = scripted;
        return e;
    };
    using K = InputEvent::Kind;
    // Whether the frame's actions may write outside the scripts' folders.
    auto writes_anywhere = [&] {
        const engine::file_access::Scope scope(app.input_roots);
        auto r = engine::file_access::check_write("/etc/qw-frame-probe");
        if (!r) {
            EXPECT_TRUE(r.error().message().starts_with("automation path rejected: outside the write root"));
        }
        return r.has_value();
    };
    const struct {
        const char* frame;
        std::vector<InputEvent> window, scripted;
        bool anywhere;
    } frames[] = {
        {"the window's click", {event(K::pointer_button, false, true), event(K::pointer_button, false)}, {}, true},
        {"the window's typing", {event(K::text, false)}, {}, true},
        {"a script's typing", {}, {event(K::text, true)}, false},
        {"a script's press", {}, {event(K::pointer_button, true, true)}, false},
        {"the window's move while the script holds", {event(K::pointer_moved, false)}, {}, false},
        {"a script's release", {}, {event(K::pointer_button, true, false)}, false},
        {"the window's move after it", {event(K::pointer_moved, false)}, {}, true},
        {"nothing at all", {}, {}, true},
    };
    for (const auto& f : frames) {
        for (const auto& e : f.window) app.window_input.push_back(e);
        for (const auto& e : f.scripted) app.scripted_input.push_back(e);
        // Every frame until the events are taken (a frame takes one press or release).
        do {
            app.raw_input_hook();
            EXPECT_EQ(writes_anywhere(), f.anywhere) << f.frame;
        } while (!app.window_input.empty() || !app.scripted_input.empty());
    }
    ImGui::DestroyContext();
}

// The presses of a scripted click sequence carry their place in it: the toolkit counts them so
// (its double click too) however long the frames between them took, while the window's own
// presses keep the double-click delay.
TEST(RawInput, AScriptedClickSequenceCountsAsOneGestureAcrossSlowFrames) {
    ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    app.startup_frames = ZuvaApp::kStartupFrames;  // past the frames that draw nothing
    ImGuiIO& io = ImGui::GetIO();
    auto button = [](bool pressed, uint8_t clicks) {
        InputEvent e;
        e.kind = InputEvent::Kind::pointer_button;
        e.x = 50;
        e.y = 60;
        e.pressed = pressed;
        e.clicks = clicks;
        return e;
    };
    // Each frame takes half a second, longer than the double-click delay; the click count of the
    // frame's press, or 0.
    auto frame = [&](float seconds = 0.5f) {
        io.DeltaTime = seconds;
        app.raw_input_hook();
        ImGui::NewFrame();
        app.follow_scripted_clicks();
        const int count = io.MouseClickedCount[0];
        EXPECT_EQ(io.MouseDoubleClicked[0], count == 2);
        EXPECT_EQ(ImGui::IsMouseDoubleClicked(0), count == 2);
        ImGui::EndFrame();
        return count;
    };
    for (uint8_t i = 1; i <= 3; ++i) {
        app.scripted_input.push_back(button(true, i));
        app.scripted_input.push_back(button(false, 0));
    }
    std::vector<int> counts;
    for (int i = 0; i < 5; ++i) counts.push_back(frame());
    counts.push_back(frame(0.05f));
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 2, 0, 3, 0}));
    EXPECT_EQ(app.scripted_clicks[0], 0) << "the frame of a release carries no count";

    app.scripted_input.push_back(button(true, 1));
    app.scripted_input.push_back(button(false, 0));
    EXPECT_EQ(frame(0.05f), 1) << "a new scripted click starts a new gesture, however soon it comes";
    frame();
    // The window's presses half a second apart are two single clicks; ui.press carries no count.
    for (int i = 0; i < 2; ++i) {
        app.window_input.push_back(button(true, 0));
        EXPECT_EQ(frame(), 1);
        app.window_input.push_back(button(false, 0));
        frame();
    }
    app.window_input.push_back(button(true, 0));
    EXPECT_EQ(frame(0.05f), 1);
    app.window_input.push_back(button(false, 0));
    frame(0.05f);
    app.window_input.push_back(button(true, 0));
    EXPECT_EQ(frame(0.05f), 2) << "the window's second press within the delay is a double click";
}

TEST(CanvasKeys, TypingAndTheKeyMapReachTheDocument) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}));
    Mods shift;
    shift.shift = true;
    Mods command;
    command.command = true;
    keys::canvas_events(app, {text("c"), text("\t"), key(sc("Backspace"), shift), text("XY"), key(sc("Backspace"))},
                        {});
    EXPECT_EQ(body_text(app), "abX") << "Shift+Backspace deletes back; a tab as text is dropped";
    keys::canvas_events(app, {text("z")}, command);
    EXPECT_EQ(body_text(app), "abX") << "text while Mod is held is no typing";

    // The input method: composing shows nothing in the document, its commit types.
    keys::canvas_events(app, {text("\xE3\x81\x8B", InputEvent::Kind::composition)}, {});
    EXPECT_EQ(app.canvas.composition_text, "\xE3\x81\x8B");
    EXPECT_EQ(body_text(app), "abX");
    keys::canvas_events(app, {commit("\xE6\x97\xA5")}, {});
    EXPECT_EQ(app.canvas.composition_text, "");
    EXPECT_EQ(body_text(app), "abX\xE6\x97\xA5");

    // After an Alt chord the key map ran, its text is swallowed; an unbound one types.
    ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "text.copyright", "Alt+G"));
    Mods alt;
    alt.alt = true;
    keys::canvas_events(app, {key(sc("G"), alt), text("\xC2\xA9"), key(sc("Q"), alt), text("@")}, {});
    EXPECT_EQ(body_text(app), "abX\xE6\x97\xA5\xC2\xA9@");
    // The wait for the chord's text lasts until the next key goes down: letting keys go does not
    // end it, so text with no press of its own, in that frame or a later one, is still dropped;
    // a key's press ends it, and that key's text types.
    Mods command_alt = alt;
    command_alt.command = true;
    ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "text.copyright", "Mod+Alt+G"));
    keys::canvas_events(app, {key(sc("G"), command_alt), key(sc("G"), {}, false)}, {});
    keys::canvas_events(app, {text("j")}, {});
    EXPECT_EQ(body_text(app), "abX\xE6\x97\xA5\xC2\xA9@\xC2\xA9");
    keys::canvas_events(app, {key(sc("G"), command_alt), key(sc("G"), {}, false)}, {});
    keys::canvas_events(app, {key(sc("K"), {}), text("k")}, {});
    EXPECT_EQ(body_text(app), "abX\xE6\x97\xA5\xC2\xA9@\xC2\xA9\xC2\xA9k");
}

// The keyboard's Paste key pastes the system pasteboard when it goes up, unless Alt or Shift is
// held, an equation is being edited or the shell reads no pasteboard.
TEST(CanvasKeys, ThePasteKeyPastesOnItsRelease) {
    const Mods alt{.alt = true}, shift{.shift = true};
    struct Case {
        const char* what;
        bool reader;
        bool equation;
        InputEvent event;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"the release pastes", true, false, key(sc("Paste"), {}, false), "abXY"},
        {"the press pastes nothing", true, false, key(sc("Paste")), "ab"},
        {"with Alt nothing", true, false, key(sc("Paste"), alt, false), "ab"},
        {"with Shift nothing", true, false, key(sc("Paste"), shift, false), "ab"},
        {"without a pasteboard reader nothing", false, false, key(sc("Paste"), {}, false), "ab"},
        {"inside an equation nothing", true, true, key(sc("Paste"), {}, false), ""},
    };
    for (const Case& c : cases) {
        Services services;
        if (c.reader) services.clipboard_text = [] { return std::optional<std::string>("XY"); };
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), std::move(services), nullptr);
        ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}));
        if (c.equation) {
            ASSERT_TRUE(app.session->run("insert.equation", Json::object())) << c.what;
            ASSERT_TRUE(app.session->math.has_value()) << c.what;
        }
        const std::string before = body_text(app);
        keys::canvas_events(app, {c.event}, {});
        if (c.equation)
            EXPECT_EQ(body_text(app), before) << c.what;
        else
            EXPECT_EQ(body_text(app), c.body) << c.what;
    }
}

// The input method's commit types what it composed as it stands, and only the commit ends the
// composition: a plain text input while a composition shows is judged as typing.
TEST(CanvasKeys, InputMethodCommitTypesAsComposed) {
    ToolkitContext toolkit;
    Mods command;
    command.command = true;
    Mods alt;
    alt.alt = true;
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        Mods held;
        std::string body;
        std::string composing;
    };
    const std::vector<Case> cases = {
        {"a commit with Mod held types", {commit("\xE6\x97\xA5")}, command, "ab\xE6\x97\xA5", ""},
        {"a commit with no composition shown types", {commit("x\ty")}, {}, "abx\ty", ""},
        {"an empty commit ends the composition", {text("k", InputEvent::Kind::composition), commit("")}, {}, "ab", ""},
        {"text while composing is typing, not the commit",
         {text("k", InputEvent::Kind::composition), text("\t")},
         {},
         "ab",
         "k"},
        {"text with Mod while composing is dropped",
         {text("k", InputEvent::Kind::composition), text("z")},
         command,
         "ab",
         "k"},
        {"an Alt chord the key map ran does not swallow a commit",
         {key(sc("G"), alt), commit("\xE6\x97\xA5")},
         {},
         "ab\xC2\xA9\xE6\x97\xA5",
         ""},
        {"the Alt chord's own text is still swallowed", {key(sc("G"), alt), text("\xC2\xA9")}, {}, "ab\xC2\xA9", ""},
    };
    for (const Case& c : cases) {
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
        ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}));
        ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "text.copyright", "Alt+G"));
        keys::canvas_events(app, InputQueue(c.events.begin(), c.events.end()), c.held);
        EXPECT_EQ(body_text(app), c.body) << c.what;
        EXPECT_EQ(app.canvas.composition_text, c.composing) << c.what;
    }
}

// In read mode nothing types, but the copy chord puts the selected text on the clipboard
// without a command; with nothing selected the clipboard keeps what it held.
TEST(CanvasKeys, ReadModeCopiesTheSelectedTextAndTypesNothing) {
    ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("Read this line")), Services{}, nullptr);
    app.session->view.readMode = true;
    ASSERT_TRUE(app.session->run("select.range", Json{{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                                                      {"focus", {{"story", "body"}, {"path", {0}}, {"off", 9}}}}));
    Mods command;
    command.command = true;
    ImGui::SetClipboardText("before");
    const uint64_t edits = app.session->edit_generation;
    keys::canvas_events(app, {text("x"), key(sc("C"), command)}, {});
    EXPECT_STREQ(ImGui::GetClipboardText(), "this");
    EXPECT_EQ(body_text(app), "Read this line") << "no typing in read mode";
    EXPECT_EQ(app.session->edit_generation, edits);
    app.session->selection = engine::Selection::caret(doc::Pos::body(0, 2));
    ImGui::SetClipboardText("kept");
    keys::canvas_events(app, {key(sc("C"), command)}, {});
    EXPECT_STREQ(ImGui::GetClipboardText(), "kept");
}

// Mod+Q is a chord like any other on the pages: the user's command for it runs, and unbound it
// runs nothing (quitting by it is the desktop's, not the key map's).
TEST(CanvasKeys, ModQGoesThroughTheKeyMapAlone) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    Mods command;
    command.command = true;
    ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "text.copyright", "Mod+Q"));
    keys::canvas_events(app, {key(sc("Q"), command)}, {});
    EXPECT_FALSE(app.quit_requested);
    EXPECT_NE(body_text(app).find("\xC2\xA9"), std::string::npos) << "the user's command ran";
    ZuvaApp plain(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    EXPECT_FALSE(keys::dispatch(plain, sc("Q"), command)) << "unbound, nothing runs";
    keys::canvas_events(plain, {key(sc("Q"), command)}, {});
    EXPECT_FALSE(plain.quit_requested);
    EXPECT_EQ(body_text(plain), "ab");
}

// Escape in a text box chooses the box as an object; what is typed then goes on at the end of its
// text, and the box with its text stays in the document.
TEST(CanvasKeys, EscapeInATextBoxChoosesItAndTypingGoesBackIntoIt) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}));
    ASSERT_TRUE(app.session->run("insert.textBox", Json::object()));
    const doc::StoryRef box = app.session->selection.focus.story;
    ASSERT_FALSE(box.is_body());
    const auto box_text = [&] {
        const doc::para::Paragraph* p = app.session->doc.para(box, doc::Path{0});
        return p ? p->text : std::string("(no text box)");
    };
    keys::canvas_events(app, {text("in")}, {});
    ASSERT_EQ(box_text(), "in");

    keys::canvas_events(app, {key(sc("Escape"))}, {});
    const auto [start, end] = app.session->selection.ordered();
    EXPECT_TRUE(start.story.is_body() && end.story.is_body()) << "the selection left the box";
    EXPECT_EQ(start.off, 2u);
    EXPECT_EQ(end.off, 5u) << "the box's object character is chosen";

    keys::canvas_events(app, {text("x")}, {});
    EXPECT_EQ(box_text(), "inx") << "typing goes on in the box";
    EXPECT_EQ(app.session->selection.focus.story, box);
    const doc::para::Paragraph* body = app.session->doc.para(doc::StoryRef::Body(), doc::Path{0});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text.size(), 5u) << "the body keeps its text and the box: " << body->text;
}

// While key tips show, the pages take nothing of the frame: neither a key the key tips left
// there nor any text; once they are gone, typing reaches the document again.
TEST(CanvasKeys, NothingReachesTheDocumentWhileKeyTipsShow) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    ASSERT_TRUE(app.session->run("select.range", Json{{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                                                      {"focus", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}));
    for (const keytips::Phase phase : {keytips::Phase::Tabs, keytips::Phase::Controls}) {
        app.keytip_phase = phase;
        keys::canvas_events(app, {key(sc("H")), text("h"), key(sc("Backspace")), text("b")}, {});
        EXPECT_EQ(body_text(app), "ab") << static_cast<int>(phase);
    }
    app.keytip_phase = keytips::Phase::Off;
    keys::canvas_events(app, {key(sc("B")), text("b")}, {});
    EXPECT_EQ(body_text(app), "b");
}

// The keys the pages take before the key map, in their order: Escape first leaves a drawing tool
// (the stroke being drawn goes with it), then switches the table pen off, then leaves the header
// the caret is in; Ctrl+Tab, which the key map does not know, types nothing.
TEST(CanvasKeys, EscapeGoesThroughItsStepsInTurnAndCtrlTabTypesNothing) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("ab")), Services{}, nullptr);
    engine::Session& s = *app.session;
    Mods command;
    command.command = true;
    ASSERT_TRUE(s.run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 1}}}}));
    keys::canvas_events(app, {key(sc("Tab"), command)}, {});
    EXPECT_EQ(body_text(app), "ab") << "no tab character";

    ASSERT_TRUE(s.run("insert.editHeader", Json::object()));
    ASSERT_FALSE(s.selection.focus.story.is_body());
    s.view.draw.mode = engine::cmd::draw::DrawMode::with(doc::freeform::InkTool::pen);
    app.canvas.pen_stroke = std::make_shared<ink::Stroke>();
    app.canvas.table_pen_mode = canvas::TablePen::draw;
    keys::canvas_events(app, {key(sc("Escape"))}, {});
    EXPECT_EQ(s.view.draw.mode.kind, engine::cmd::draw::DrawMode::select);
    EXPECT_FALSE(app.canvas.pen_stroke) << "the stroke being drawn is dropped";
    EXPECT_EQ(app.canvas.table_pen_mode, canvas::TablePen::draw) << "the first Escape leaves the table pen on";
    keys::canvas_events(app, {key(sc("Escape"))}, {});
    EXPECT_EQ(app.canvas.table_pen_mode, canvas::TablePen::none);
    EXPECT_FALSE(s.selection.focus.story.is_body()) << "the second Escape was the table pen's";
    keys::canvas_events(app, {key(sc("Escape"))}, {});
    EXPECT_TRUE(s.selection.focus.story.is_body()) << "the third leaves the header";
    EXPECT_EQ(s.selection.focus.off, 0u) << "for the start of the body";
}

TEST(CanvasKeys, ShiftExtendsCaretMovesUnlessTheShiftedChordIsBound) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abcdef")), Services{}, nullptr);
    ASSERT_TRUE(app.session->run("caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}}));
    Mods shift;
    shift.shift = true;
    Mods command_shift = shift;
    command_shift.command = true;
    EXPECT_TRUE(keys::dispatch(app, sc("End"), command_shift)) << "Mod+Shift+End extends to the end";
    EXPECT_EQ(app.session->selected_text(), "abcdef");
    ASSERT_TRUE(app.session->keymap.assign(*app.session->registry, "select.all", "Shift+F4"));
    EXPECT_TRUE(keys::dispatch(app, sc("F4"), shift));
    EXPECT_FALSE(keys::dispatch(app, sc(";"), {}));
    EXPECT_FALSE(keys::dispatch(app, sc("B"), shift)) << "Shift+B has nothing bound unshifted that extends";
}

TEST(CanvasKeys, WindowShortcutsRunOnlyWithModAltOrFunctionKeysOutsideThePages) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    Mods command;
    command.command = true;
    app.canvas.had_focus = true;
    keys::global_shortcuts(app, {key(sc("A"), command)}, false);
    EXPECT_EQ(app.session->selected_text(), "") << "the pages took the keys";
    app.canvas.had_focus = false;
    keys::global_shortcuts(app, {key(sc("A"), command)}, true);
    EXPECT_EQ(app.session->selected_text(), "") << "a text field takes the keys";
    keys::global_shortcuts(app, {key(sc("A")), text("x")}, false);
    EXPECT_EQ(body_text(app), "abc") << "plain keys do nothing here";
    keys::global_shortcuts(app, {key(sc("A"), command)}, false);
    EXPECT_EQ(app.session->selected_text(), "abc");
    // Escape leaves full screen whatever the selection; with a modifier it does not.
    app.canvas_keys = true;  // the frame found nothing else up
    app.session->view.fullScreen = true;
    Mods shift;
    shift.shift = true;
    keys::global_shortcuts(app, {key(sc("Escape"), shift)}, false);
    EXPECT_TRUE(app.session->view.fullScreen);
    keys::global_shortcuts(app, {key(sc("Escape"))}, false);
    EXPECT_FALSE(app.session->view.fullScreen);
}

// Escape leaves full screen only when nothing else is up to take it: the frame found the
// window idle (no dialog, no File view, no key tips, no menu), no modal window of its own is up
// and no drag runs on the pages, from the pages' keys and from the window's alike.
TEST(CanvasKeys, EscapeLeavesFullScreenOnlyWhenNothingElseIsUp) {
    struct Case {
        const char* what;
        std::function<void(ZuvaApp&)> set;
    };
    const Case busy[] = {
        {"the frame found the window busy", [](ZuvaApp& a) { a.canvas_keys = false; }},
        {"a dialog", [](ZuvaApp& a) { a.dialog = dialogs::Dialog::open("zoom", a); }},
        {"an object drag", [](ZuvaApp& a) { a.canvas.object_drag = std::make_shared<objects::ObjectDrag>(); }},
        {"a table border drag",
         [](ZuvaApp& a) { a.canvas.resize_drag = std::make_shared<table_resize::ResizeDrag>(); }},
        {"a table held by its handle",
         [](ZuvaApp& a) { a.canvas.table_drag = std::make_shared<table_mouse::TableMouseDrag>(); }},
        // Its own Escape closes it; the window stays in full screen.
        {"the colour dialog",
         [](ZuvaApp& a) { a.colors = std::make_unique<colors::ColorsDialog>(colors::FieldId{1}, std::nullopt); }},
    };
    for (const bool from_pages : {false, true})
        for (const Case& c : busy) {
            ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
            app.session->view.fullScreen = true;
            app.canvas_keys = true;
            c.set(app);
            if (c.what == std::string_view("a dialog")) {
                ASSERT_TRUE(app.dialog);
            }
            EXPECT_FALSE(keys::leave_full_screen(app, sc("Escape"), Mods{}, from_pages)) << c.what;
            EXPECT_TRUE(app.session->view.fullScreen) << c.what << (from_pages ? " (pages)" : " (window)");
        }
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    app.session->view.fullScreen = true;
    app.canvas_keys = true;
    EXPECT_TRUE(keys::leave_full_screen(app, sc("Escape"), Mods{}, true)) << "nothing up, a caret";
    EXPECT_FALSE(app.session->view.fullScreen);
    // A crop handle held is no drag that keeps the window's Escape (on the pages crop mode takes
    // the key before it comes here).
    app.session->view.fullScreen = true;
    app.canvas.crop_drag = std::make_shared<crop::CropDrag>();
    EXPECT_TRUE(keys::leave_full_screen(app, sc("Escape"), Mods{}, false)) << "a crop handle held";
    EXPECT_FALSE(app.session->view.fullScreen);
}

TEST(CanvasKeys, APlainEscapeLeavesFocusModeAndIsTakenFromTheFrame) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("abc")), Services{}, nullptr);
    Mods shift;
    shift.shift = true;
    app.frame_events = {key(sc("Escape"))};
    EXPECT_FALSE(detail::leave_focus_mode(app)) << "not in focus mode";
    EXPECT_EQ(app.frame_events.size(), 1u) << "the key stays for the pages";
    ASSERT_TRUE(app.run("view.focus", Json{{"value", true}}));
    app.frame_events = {key(sc("Escape"), shift), key(sc("Escape"), {}, false)};
    EXPECT_FALSE(detail::leave_focus_mode(app)) << "Escape with Shift held, and a release";
    EXPECT_TRUE(app.session->view.focusMode);
    EXPECT_EQ(app.frame_events.size(), 2u);
    app.frame_events = {key(sc("A")), key(sc("Escape")), key(sc("Escape"), {}, false), key(sc("Escape"))};
    EXPECT_TRUE(detail::leave_focus_mode(app));
    EXPECT_FALSE(app.session->view.focusMode);
    ASSERT_EQ(app.frame_events.size(), 2u) << "both presses are taken, the release and other keys stay";
    EXPECT_EQ(app.frame_events[0].key, sc("A"));
    EXPECT_FALSE(app.frame_events[1].pressed);
}

}  // namespace
}  // namespace quirewell::interface
