// Ink on the canvas without a window: the colour a stroke shows in on light and dark pages, and
// how a stroke takes its points.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "interface/canvas/canvas_internal.hpp"
#include "interface/canvas/ink.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::ink::detail {
// A pen's replay colour: its colour (black without one) at the drawing's opacity, the alpha
// rounded from 0…255 and the channels premultiplied by it.
theme::Rgba replay_color(std::optional<doc::props::Rgb> color, float opacity);
// When the last of the strokes is done (0 without strokes).
float replay_end(const std::vector<ReplayStroke>& strokes);
// Times the strokes: each takes its length at 400 pt a second (0.15 to 2.5 s), 0.12 s apart.
void time_strokes(std::vector<ReplayStroke>& strokes);
// Adds a pointer point to a stroke: the first always, later ones 1.5 px from the last (at the
// page's scale) while the stroke has room; true when it was added.
bool extend(Stroke& s, frame::Point at, float scale);
// Where "forward" jumps from `clock`: the end of the first stroke ending after it, else the end.
float forward(const std::vector<ReplayStroke>& strokes, float clock);
}  // namespace quirewell::interface::ink::detail
namespace quirewell::interface::ink {
using detail::extend;
using detail::forward;
using detail::replay_color;
using detail::replay_end;
using detail::time_strokes;
}  // namespace quirewell::interface::ink

namespace quirewell::interface {
namespace {

TEST(CanvasInk, ScreenColourOnLightAndDarkPages) {
    struct Case {
        bool dark;
        uint32_t rgb;
        uint8_t alpha;
        theme::Rgba want;
    };
    const Case cases[] = {
        {false, 0x000000, 255, {0, 0, 0, 255}},
        {true, 0x000000, 255, {255, 255, 255, 255}},  // black turns white on a dark page
        {true, 0xFFFF00, 128, {128, 128, 26, 128}},   // (255, 255, 51) premultiplied by 128
        {true, 0x595959, 217, {156, 156, 156, 217}},  // grey 89 → 166 → 183, then alpha 217
        {false, 0x3366FF, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ink::screen_ink(c.dark, doc::props::Rgb::from_u32(c.rgb), c.alpha), c.want) << std::hex << c.rgb;
}

TEST(CanvasInk, StrokesKeepPointsAtLeastOneAndAHalfPixelsApart) {
    ink::Stroke s;
    EXPECT_TRUE(ink::extend(s, {10, 10}, 2.0f)) << "the first point always";
    EXPECT_FALSE(ink::extend(s, {10.5f, 10}, 2.0f)) << "1 px at twice the scale";
    EXPECT_TRUE(ink::extend(s, {10.8f, 10}, 2.0f));
    while (s.points.size() < 5000) s.points.push_back({0, 0});
    EXPECT_FALSE(ink::extend(s, {500, 500}, 1.0f)) << "at most 5,000 points";
}

TEST(CanvasInk, ReplayTimesStrokesByTheirLength) {
    std::vector<ink::ReplayStroke> strokes;
    for (float length : {100.0f, 100.0f, 40.0f, 2000.0f}) {
        // Two paths: a line `length` long and a lone point, which adds no length.
        ink::ReplayStroke s;
        s.paths = {{{0, 0}, {length * 0.6f, 0}, {length * 0.6f, length * 0.4f}}, {{5, 5}}};
        strokes.push_back(s);
    }
    ink::time_strokes(strokes);
    EXPECT_FLOAT_EQ(strokes[0].start, 0);
    EXPECT_FLOAT_EQ(strokes[0].duration, 0.25f) << "400 pt a second";
    EXPECT_FLOAT_EQ(strokes[1].start, 0.37f) << "0.12 s after the first ends";
    EXPECT_FLOAT_EQ(strokes[2].duration, 0.15f) << "at least 0.15 s";
    EXPECT_FLOAT_EQ(strokes[3].duration, 2.5f) << "at most 2.5 s";
    // A stroke counts from the moment it starts: the first at 0, the second at 0.37 s.
    for (const auto& [at, begun] : {std::pair{0.0f, 1u}, std::pair{0.3f, 1u}, std::pair{strokes[1].start, 2u}}) {
        EXPECT_EQ(ink::begun(strokes, at), begun) << at;
    }
    EXPECT_FLOAT_EQ(ink::forward(strokes, 0.25f), 0.62f) << "0.25 is not later than 0.251";
    const float end = ink::replay_end(strokes);
    EXPECT_FLOAT_EQ(ink::forward(strokes, end), end);
    EXPECT_EQ(ink::begun(strokes, end), 4u);
    EXPECT_EQ(ink::replay_end({}), 0);
}

// A replay stroke's colour is its pen at the drawing's opacity, premultiplied: half-transparent
// red is (128, 0, 0) at alpha 128.
TEST(CanvasInk, AReplayStrokesColourIsItsPenPremultipliedByItsOpacity) {
    using doc::props::Rgb;
    struct Case {
        std::optional<Rgb> pen;
        float opacity;
        theme::Rgba want;
    };
    const Case cases[] = {
        {Rgb{255, 0, 0}, 0.5f, {128, 0, 0, 128}},
        {std::nullopt, 1.0f, {0, 0, 0, 255}},  // no colour of its own: black
        {Rgb{10, 200, 30}, 1.0f, {10, 200, 30, 255}},
        {Rgb{200, 100, 50}, 0.2f, {40, 20, 10, 51}},
        {Rgb{200, 100, 50}, 3.0f, {200, 100, 50, 255}},  // held to 1
        {Rgb{255, 255, 255}, 0.0f, {0, 0, 0, 0}},
        {Rgb{255, 255, 255}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ink::replay_color(c.pen, c.opacity), c.want) << c.opacity;
}

}  // namespace
}  // namespace quirewell::interface
