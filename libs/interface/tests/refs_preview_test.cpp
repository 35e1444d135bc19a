// The preview sheet of the contents and index pages: its size, its outline, where entries and
// page numbers go, and the leader characters between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/refs_toc.hpp"
#include "interface/tests/toolkit_context.hpp"
#include "token_sets.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs_refs::detail {
// The contents preview's entries for the shown levels and the page-numbers switch: "Heading n"
// for n from 1 to the smaller of `levels` and 3, indented by n - 1, on page 2n - 1 when page
// numbers are on.
std::vector<SampleRow> toc_sample_rows(std::uint8_t levels, bool page_numbers);
}  // namespace quirewell::interface::dialogs_refs::detail
namespace quirewell::interface::dialogs_refs {
using detail::toc_sample_rows;
}  // namespace quirewell::interface::dialogs_refs

namespace quirewell::interface {
namespace refs_preview_test {

struct Drawn {
    ImVec2 origin, size;
    std::vector<ImDrawVert> verts;
};

Drawn draw(const std::vector<dialogs_refs::SampleRow>& rows, bool right_align, char leader) {
    Drawn d;
    d.verts = drawn_vertices([&](ImDrawList*) {
        d.origin = ImGui::GetCursorScreenPos();
        dialogs_refs::sample(rows, right_align, leader);
        d.size = ImGui::GetItemRectSize();
    });
    return d;
}

// The glyph quads (four vertices each, after the sheet's fill and outline) in a colour: their
// left edges, in drawing order.
std::vector<float> glyph_lefts(const Drawn& d, ImU32 colour) {
    std::vector<float> out;
    for (std::size_t i = 0; i + 3 < d.verts.size(); ++i)
        if (d.verts[i].col == colour && d.verts[i + 1].col == colour && d.verts[i + 2].col == colour &&
            d.verts[i + 3].col == colour && d.verts[i].uv.x != d.verts[i + 1].uv.x) {
            out.push_back(std::min(d.verts[i].pos.x, d.verts[i + 3].pos.x));
            i += 3;
        }
    return out;
}

bool has_colour(const Drawn& d, ImU32 colour) {
    return std::any_of(d.verts.begin(), d.verts.end(), [&](const ImDrawVert& v) { return v.col == colour; });
}

constexpr ImU32 kGrey = IM_COL32(90, 90, 90, 255);

TEST(ContentsPreview, TheSheetIsSizedByItsRowsAndOutlinedInTheStrongBorder) {
    ToolkitContext toolkit;
    const Drawn empty = draw({}, true, '.');
    EXPECT_FLOAT_EQ(empty.size.x, 260);
    EXPECT_FLOAT_EQ(empty.size.y, 27);
    EXPECT_TRUE(has_colour(empty, IM_COL32_WHITE));
    EXPECT_TRUE(has_colour(empty, light_tokens().border_strong.packed()));
    EXPECT_FALSE(has_colour(empty, light_tokens().border.packed()));
    EXPECT_FALSE(has_colour(empty, IM_COL32_BLACK));
    const Drawn three = draw({{0, "Heading 1", "1"}, {1, "Heading 2", "3"}, {2, "Heading 3", "5"}}, true, '.');
    EXPECT_FLOAT_EQ(three.size.y, 3 * 17 + 10);
}

TEST(ContentsPreview, PageNumbersAndLeaders) {
    ToolkitContext toolkit;
    // Right-aligned: the page number ends 8 points in from the right edge, with leader dots
    // between the entry and it, all of them more than 3 points clear of the number.
    const Drawn right = draw({{0, "Heading", "12"}}, true, '.');
    const std::vector<float> page = glyph_lefts(right, IM_COL32_BLACK);
    const std::vector<float> dots = glyph_lefts(right, kGrey);
    ASSERT_GE(page.size(), 9u);  // "Heading" and "12"
    const float page_x = page[page.size() - 2];
    EXPECT_GT(page_x, right.origin.x + 260 - 8 - 20);
    ASSERT_GT(dots.size(), 10u);
    const float entry_end = page[6];  // the left of the "g" of "Heading"
    EXPECT_GT(dots.front(), entry_end);
    EXPECT_LT(dots.back(), page_x - 3);
    // Not right-aligned: no leaders, the number 4 points after the entry.
    const Drawn follow = draw({{0, "Heading", "12"}}, false, '.');
    EXPECT_TRUE(glyph_lefts(follow, kGrey).empty());
    const std::vector<float> after = glyph_lefts(follow, IM_COL32_BLACK);
    ASSERT_GE(after.size(), 9u);
    EXPECT_LT(after[after.size() - 2], page_x - 100);
    // No leader character, or a row without a page number: no leaders.
    EXPECT_TRUE(glyph_lefts(draw({{0, "Heading", "12"}}, true, '\0'), kGrey).empty());
    EXPECT_TRUE(glyph_lefts(draw({{0, "Heading", ""}}, true, '.'), kGrey).empty());
    // An entry that reaches the page number leaves no room for leaders.
    const Drawn crowded =
        draw({{0, "An entry so long that it runs right up to the number at the right margin", "12"}}, true, '.');
    EXPECT_TRUE(glyph_lefts(crowded, kGrey).empty());
    // Deeper levels are indented 12 points a level.
    const Drawn levels = draw({{0, "A", ""}, {2, "A", ""}}, true, '.');
    const std::vector<float> a = glyph_lefts(levels, IM_COL32_BLACK);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[1] - a[0], 24, 0.01);
}

// The contents preview shows at most three levels, on the odd pages 1, 3, 5, each level one step
// further in; without page numbers the pages are empty.
TEST(ContentsPreview, EntriesFollowTheShownLevelsAndThePageNumbersSwitch) {
    using Row = std::tuple<unsigned, std::string, std::string>;
    auto rows = [](std::uint8_t levels, bool pages) {
        std::vector<Row> out;
        for (const auto& r : dialogs_refs::toc_sample_rows(levels, pages)) out.emplace_back(r.level, r.text, r.page);
        return out;
    };
    struct Case {
        std::uint8_t levels;
        bool pages;
        std::vector<Row> want;
    };
    const Case cases[] = {
        {0, true, {}},
        {1, true, {{0, "Heading 1", "1"}}},
        {2, true, {{0, "Heading 1", "1"}, {1, "Heading 2", "3"}}},
        {9, true, {{0, "Heading 1", "1"}, {1, "Heading 2", "3"}, {2, "Heading 3", "5"}}},
        {3, false, {{0, "Heading 1", ""}, {1, "Heading 2", ""}, {2, "Heading 3", ""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows(c.levels, c.pages), c.want) << int(c.levels) << " " << c.pages;
    // A translated interface puts the number into the catalogue's text.
    i18n::CURRENT = *i18n::Lang::from_code("de");
    const auto german = rows(2, true);
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(german, (std::vector<Row>{{0, "\u00DCberschrift 1", "1"}, {1, "\u00DCberschrift 2", "3"}}));
}

}  // namespace refs_preview_test
}  // namespace quirewell::interface
