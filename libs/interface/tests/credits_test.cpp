// The credits: number texts, the contributor summary line, the orders of the contributors view
// and the tool share.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/credits.hpp"
#include "interface/widgets/memory.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::credits::detail {
std::span<const ModelCredit> models();
// Whether choosing the column sorts smallest first (name and commit times).
bool ascending_first(int column);
// A tool's share of all commits with one decimal, over the total but never less than 45.
std::string share(uint64_t commits, uint64_t total_commits);
// The six texts of a tool's row in the models table: company, model, version, commits, share
// and "+added / −removed".
std::array<std::string, 6> model_row(const ModelCredit& m, uint64_t total_commits);
// "@user", or the display or real name when the style asks for one the contributor has.
std::string shown_name(const Contributor& c, NameStyle style);
// The Contributors tab over the contributors `list` in place of the built-in ones.
void contributors_ui(dialogs::DialogContext& ctx, std::span<const Contributor> list);
}  // namespace quirewell::interface::credits::detail
namespace quirewell::interface::credits {
using detail::ascending_first;
using detail::model_row;
using detail::models;
using detail::share;
using detail::shown_name;
}  // namespace quirewell::interface::credits

namespace quirewell::interface {
namespace {

using credits::Contributor;
using credits::NameStyle;

TEST(Credits, GroupedAndSignedNumbers) {
    struct Case {
        uint64_t n;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{std::numeric_limits<uint64_t>::max(), "18,446,744,073,709,551,615"}})
        EXPECT_EQ(credits::group(c.n), c.text) << c.n;
    EXPECT_EQ(credits::signed_(0), "+0");
    EXPECT_EQ(credits::signed_(1500), "+1,500");
    EXPECT_EQ(credits::signed_(-1500), "\u22121,500");
    // A magnitude past 64 bits shows as the largest 64-bit value.
    const __int128 huge = -(static_cast<__int128>(std::numeric_limits<uint64_t>::max()) * 4);
    EXPECT_EQ(credits::signed_(huge), "\u221218,446,744,073,709,551,615");
}

// The hover text of a name: its counts and the dates of its first and last commits.
TEST(Credits, SummaryLine) {
    Contributor c{"ana", "2026-01-02T03:04:05Z", "2026-10-10T00:00:00Z", {}, {}, 1234, 56789, 1500, 2000, 1001, 2};
    EXPECT_EQ(c.summary(),
              "@ana: 1234 PRs, 56789 commits, +1,500 / \u22122,000 lines (\u0394 \u2212500), +1001 / \u22122 binary "
              "assets, 2026-01-02 \u2013 2026-10-10");
    Contributor quiet{"bo", "", "", {}, {}, 0, 0, 7, 7, 0, 0};
    EXPECT_EQ(quiet.summary(),
              "@bo: 0 PRs, 0 commits, +7 / \u22127 lines (\u0394 +0), +0 / \u22120 binary assets, "
              "\u2014 \u2013 \u2014");
}

TEST(Credits, DisplayOrders) {
    const Contributor list[] = {
        {"zed", "2026-03-01T00:00:00Z", "", {}, std::string_view("Ann Zed"), 0, 5, 10, 0, 0, 0},
        {"amy", "", "", std::string_view("Amy"), {}, 0, 9, 0, 10, 0, 0},
        {"Bob", "2026-01-01T00:00:00Z", "", {}, {}, 0, 5, 3, 1, 0, 0},
        {"@carl", "2026-01-01T00:00:00Z", "", {}, {}, 0, 1, 0, 0, 0, 0},
    };
    auto users = [](const std::vector<const Contributor*>& order) {
        std::string out;
        for (const auto* c : order) out += std::string(c->user) + " ";
        return out;
    };
    // The default view: first commit, earliest first, ties by name, no time last.
    EXPECT_EQ(users(credits::sorted(list, 8, NameStyle::user, true)), "Bob @carl zed amy ");
    // Commits, largest first; ties by name.
    EXPECT_EQ(users(credits::sorted(list, 2, NameStyle::user, false)), "amy Bob zed @carl ");
    EXPECT_EQ(users(credits::sorted(list, 2, NameStyle::user, true)), "@carl Bob zed amy ");
    // Names ignore leading "@" and case; a missing real name falls back to the "@" form.
    EXPECT_EQ(users(credits::sorted(list, 0, NameStyle::user, true)), "amy Bob @carl zed ");
    EXPECT_EQ(users(credits::sorted(list, 0, NameStyle::real, true)), "amy zed Bob @carl ");
    EXPECT_EQ(credits::shown_name(list[0], NameStyle::real), "Ann Zed");
    EXPECT_EQ(credits::shown_name(list[2], NameStyle::real), "@Bob");
    EXPECT_EQ(credits::shown_name(list[1], NameStyle::display), "Amy");
    // The line delta is signed: amy's −10 comes first.
    EXPECT_EQ(users(credits::sorted(list, 5, NameStyle::user, true)), "amy @carl Bob zed ");
    EXPECT_TRUE(credits::ascending_first(0) && credits::ascending_first(8) && credits::ascending_first(9));
    EXPECT_FALSE(credits::ascending_first(2));
}

TEST(Credits, ToolShareHasOneDecimalOverTheTotalButNeverUnderFortyFive) {
    struct Case {
        uint64_t commits, total;
        const char* text;
    };
    for (const Case& c : {Case{34, 45, "75.6%"}, Case{1, 45, "2.2%"}, Case{34, 12, "75.6%"}, Case{34, 0, "75.6%"},
                          Case{34, 100, "34.0%"}, Case{1, 100, "1.0%"}, Case{200, 200, "100.0%"}, Case{1, 3000, "0.0%"},
                          Case{0, 0, "0.0%"}})
        EXPECT_EQ(credits::share(c.commits, c.total), c.text) << c.commits << " of " << c.total;
}

// The models table credits one tool at two versions, with its commits and lines.
TEST(Credits, TheModelsTableHasTheToolsTwoRows) {
    const auto rows = credits::models();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].company, rows[1].company);
    EXPECT_EQ(rows[0].model, rows[1].model);
    EXPECT_NE(rows[0].version, rows[1].version);
    struct Case {
        uint64_t total;
        const char* share[2];
    };
    for (const Case& c : {Case{0, {"75.6%", "2.2%"}}, Case{45, {"75.6%", "2.2%"}}, Case{100, {"34.0%", "1.0%"}}}) {
        const auto first = credits::model_row(rows[0], c.total), second = credits::model_row(rows[1], c.total);
        EXPECT_EQ(first[3], "34");
        EXPECT_EQ(second[3], "1");
        EXPECT_EQ(first[4], c.share[0]) << c.total;
        EXPECT_EQ(second[4], c.share[1]) << c.total;
        EXPECT_EQ(first[5], "+61,120 / \u22122,060");
        EXPECT_EQ(second[5], "+22 / \u22121");
    }
}

}  // namespace
}  // namespace quirewell::interface

namespace quirewell::interface {
namespace {

// Thirty contributors with names long enough that a narrow view cannot hold them on one line.
std::vector<Contributor> many_contributors() {
    static std::vector<std::string> users;
    if (users.empty())
        for (int i = 0; i < 30; ++i) users.push_back("contributor" + std::to_string(100 + i));
    std::vector<Contributor> out;
    for (const std::string& u : users) out.push_back(Contributor{u, "", "", {}, {}, 1, 1, 1, 1, 0, 0});
    return out;
}

// One frame of the contributors view in a window `width` wide at (10, 10).
void draw_view(ZuvaApp& app, const std::vector<Contributor>& list, float width) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(width, 500));
    ImGui::Begin("credits");
    credits::detail::contributors_ui(app, list);
    ImGui::End();
    ImGui::Render();
}

// The grab bag is one wrapping row: in a narrow view the names go on as many lines as they need,
// none past the view's right edge.
TEST(CreditsView, TheGrabBagWrapsInANarrowView) {
    const ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    const std::vector<Contributor> list = many_contributors();
    draw_view(app, list, 300);
    draw_view(app, list, 300);
    const ImU32 link = ImGui::GetColorU32(ImGuiCol_ButtonActive);
    std::set<int> lines;
    float right = 0;
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l)
        for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
            if (v.col == link) {
                lines.insert(static_cast<int>(std::floor(v.pos.y / 8)));
                right = std::max(right, v.pos.x);
            }
    EXPECT_GT(lines.size(), 6u) << "thirty names of about 100 px each in 300 px";
    EXPECT_LE(right, 10 + 300);
}

// The controls row wraps too: in a narrow view nothing of it reaches past the view's right edge.
TEST(CreditsView, TheControlsRowWrapsInANarrowView) {
    const ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    const std::vector<Contributor> list = many_contributors();
    draw_view(app, list, 300);
    draw_view(app, list, 300);
    const ImGuiWindow* window = ImGui::FindWindowByName("credits");
    ASSERT_TRUE(window);
    const float room = 300 - 2 * ImGui::GetStyle().WindowPadding.x;
    EXPECT_LE(window->ContentSize.x, room + 0.5f) << "the row's items stand beside one another past the edge";
}

// The controls row has two separators: between the name styles and the sort controls, and
// between those and the layouts; each is a vertical line of the toolkit's separator colour.
TEST(CreditsView, TheControlsRowHasTwoVerticalSeparators) {
    const ToolkitContext toolkit;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    const std::vector<Contributor> list = many_contributors();
    ImVec4& colour = ImGui::GetStyle().Colors[ImGuiCol_Separator];
    const ImVec4 kept = colour;
    colour = ImVec4(1, 0, 1, 1);
    draw_view(app, list, 1400);
    draw_view(app, list, 1400);
    colour = kept;
    const ImU32 mark = IM_COL32(255, 0, 255, 255);
    // The separator colour's vertices, gathered by where they stand across.
    std::map<long, std::pair<float, float>> columns;  // x → the lowest and highest y there
    const ImDrawData* d = ImGui::GetDrawData();
    for (int l = 0; l < d->CmdListsCount; ++l)
        for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
            if (v.col == mark) {
                auto [it, added] = columns.try_emplace(std::lround(v.pos.x), v.pos.y, v.pos.y);
                it->second.first = std::min(it->second.first, v.pos.y);
                it->second.second = std::max(it->second.second, v.pos.y);
            }
    // A line's smoothed edges stand a pixel apart: tall columns closer than 4 px are one line.
    int vertical = 0;
    long last = -100;
    for (const auto& [x, ys] : columns)
        if (ys.second - ys.first > 8) {
            if (x - last > 3) ++vertical;
            last = x;
        }
    EXPECT_EQ(vertical, 2);
    memory::forget();
}

// The table's column headers are in strong text.
TEST(CreditsView, TheTablesHeadersAreStrong) {
    const ToolkitContext toolkit;
    fonts::set_pixels_per_point(1.0f);
    fonts::ensure(i18n::english(), "");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("")), Services{}, nullptr);
    const std::vector<Contributor> list = many_contributors();
    auto glyph_uv = [](fonts::Family family) {
        fonts::push(family, ImGui::GetFontSize());
        const ImFontGlyph* g = ImGui::GetFont()->FindGlyph('C');
        fonts::pop();
        return g ? ImVec2(g->U0, g->V0) : ImVec2(-1, -1);
    };
    ImVec2 strong, plain;
    auto drawn = [](ImVec2 uv) {
        const ImDrawData* d = ImGui::GetDrawData();
        for (int l = 0; l < d->CmdListsCount; ++l)
            for (const ImDrawVert& v : d->CmdLists[l]->VtxBuffer)
                if (v.uv.x == uv.x && v.uv.y == uv.y) return true;
        return false;
    };
    // The Table layout is chosen by its toggle in the controls row; the headers show in the frames after.
    for (int i = 0; i < 6; ++i) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        strong = glyph_uv(fonts::Family::semibold);
        plain = glyph_uv(fonts::Family::proportional);
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(1400, 500));
        ImGui::Begin("credits");
        memory::set(memory::id("credits_view"), credits::View{.layout = credits::Layout::table});
        credits::detail::contributors_ui(app, list);
        ImGui::End();
        ImGui::Render();
    }
    ASSERT_FALSE(strong.x == plain.x && strong.y == plain.y) << "two faces";
    EXPECT_TRUE(drawn(strong)) << "\"Commits\" in the strong face";
    const std::optional<credits::View> kept = memory::get<credits::View>(memory::id("credits_view"));
    ASSERT_TRUE(kept) << "the choices are stored back under their fixed id";
    EXPECT_EQ(kept->layout, credits::Layout::table);
    EXPECT_EQ(kept->column, 8u);
    memory::forget();
}

}  // namespace
}  // namespace quirewell::interface
