/*
 * Feeds literal inputs to the small steps behind editor commands and compares the results exactly,
 * from ordering recovery snapshots and finding the table border near a point to reading JSON
 * parameters and building JSON records. The tests share no state and open no document; where a
 * page is needed, the test builds its items in memory. Many records are compared as text from
 * dump(), which works because nlohmann::json keeps object keys sorted, so the expected strings
 * list keys alphabetically and not in the order the code sets them. Several of the steps are
 * declared by hand below, and those declarations have to stay in line with their definitions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/catalog.hpp"
#include "engine/cmd/format/results.hpp"
#include "engine/cmd/objects/item_lists.hpp"
#include "engine/cmd/outline/outline_internal.hpp"
#include "engine/cmd/references/citation_rules.hpp"
#include "engine/cmd/table/pen.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "engine/cmd/table/pointer_internal.hpp"
#include "engine/cmd/tools/listings.hpp"
#include "engine/command.hpp"
#include "engine/recovery/listing.hpp"
#include "engine/recovery/listing_internal.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"

// The borders a drawn row offers, which the pointer's answers show only one at a time.
namespace quirewell::engine::cmd::tools::detail {
// A change to the name or parameter types of a definition must be repeated in these hand-written
// declarations, or the test program no longer links. A change of return type alone need not be
// reported by the compiler or linker.
nlohmann::json macro_listing(const std::map<std::string, Steps>& macros);
}  // namespace quirewell::engine::cmd::tools::detail
namespace quirewell::engine::cmd::table_mouse::detail {
std::vector<BorderAt> drawn_borders(const std::vector<float>& borders, const std::vector<table_resize::DrawnRow>& rows);
}  // namespace quirewell::engine::cmd::table_mouse::detail

// Steps of the listings that their commands show only for the documents at hand.
namespace quirewell::engine::recovery::desktop::detail {
// The reference to an array fixes the length: a buffer of any size other than 16 bytes does not
// compile.
std::string id_text(const unsigned char (&bytes)[16]);
}  // namespace quirewell::engine::recovery::desktop::detail

namespace quirewell::engine::cmd::accessibility::detail {
// Reorders the array it is given, so a caller that still needs the listed order has to copy it
// first.
void order_issues(nlohmann::json& issues);
}  // namespace quirewell::engine::cmd::accessibility::detail

namespace quirewell::engine::cmd::format::detail {
std::string case_text(const std::vector<std::pair<std::size_t, char32_t>>& chars);
}  // namespace quirewell::engine::cmd::format::detail

using namespace quirewell::engine;
using namespace quirewell::engine::cmd;
using nlohmann::json;

namespace {

// The number sits between "snapshot-" and a closing ".json", and folders in front of the name
// don't matter. Without digits there, or with more text after ".json", there is no generation.
TEST(RecoveryListing, SnapshotGenerations) {
    EXPECT_EQ(recovery::desktop::generation("/r/x/snapshot-12.json"), 12u);
    // A leading plus sign is accepted, so two different names can give the same number.
    EXPECT_EQ(recovery::desktop::generation("snapshot-+7.json"), 7u);
    EXPECT_EQ(recovery::desktop::generation("snapshot-.json"), std::nullopt);
    EXPECT_EQ(recovery::desktop::generation("snapshot-x.json"), std::nullopt);
    // The largest 64-bit value still reads; one more gives no number instead of wrapping round to
    // 0, which would sort the file as the oldest.
    EXPECT_EQ(recovery::desktop::generation("snapshot-18446744073709551615.json"), UINT64_MAX);
    EXPECT_EQ(recovery::desktop::generation("snapshot-18446744073709551616.json"), std::nullopt);
    EXPECT_EQ(recovery::desktop::generation("snapshot-1.json.tmp"), std::nullopt);
    // The same path is listed twice to show that sorting drops nothing. The two names without a
    // number end up last as "snapshot-x.json", "other", the order they were listed in.
    std::vector<std::filesystem::path> files{"d/snapshot-x.json", "d/snapshot-9.json", "d/other", "d/snapshot-12.json",
                                             "d/snapshot-9.json"};
    recovery::desktop::sort_newest_first(files);
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{"d/snapshot-12.json", "d/snapshot-9.json", "d/snapshot-9.json",
                                                         "d/snapshot-x.json", "d/other"}));
}

// Newest first by the number the name gives, not by the name's text; names that give the same
// number keep the order the folder listed them in; names that give none go last, in their order.
TEST(RecoveryListing, SnapshotsSortByNumberAndTiesKeepTheFolderOrder) {
    struct Case {
        std::vector<std::filesystem::path> listed, sorted;
    };
    // As text, "10" would sort below "2" and "9"; by number it comes first. The second and third
    // lists hold the same three spellings of 5 in opposite orders, so a tie broken by the name's
    // text would fail one of them.
    const Case cases[] = {
        {{"snapshot-2.json", "snapshot-10.json", "snapshot-9.json"},
         {"snapshot-10.json", "snapshot-9.json", "snapshot-2.json"}},
        {{"snapshot-5.json", "snapshot-+5.json", "snapshot-05.json", "snapshot-6.json"},
         {"snapshot-6.json", "snapshot-5.json", "snapshot-+5.json", "snapshot-05.json"}},
        {{"snapshot-05.json", "snapshot-+5.json", "snapshot-5.json"},
         {"snapshot-05.json", "snapshot-+5.json", "snapshot-5.json"}},
        {{"snapshot--1.json", "snapshot-1.json", "pending-1.tmp", "snapshot-.json", "snapshot-3.json"},
         {"snapshot-3.json", "snapshot-1.json", "snapshot--1.json", "pending-1.tmp", "snapshot-.json"}},
    };
    for (const Case& c : cases) {
        // Sorting works in place and the case is const, so each list is copied first.
        auto files = c.listed;
        recovery::desktop::sort_newest_first(files);
        EXPECT_EQ(files, c.sorted) << c.listed.front();
    }
    for (const char* none : {"snapshot--1.json", "pending-1.tmp", "snapshot-.json", "snapshot-+.json", "snapshot-1"})
        EXPECT_EQ(recovery::desktop::generation(none), std::nullopt) << none;
}

TEST(RecoveryListing, InventoryAndIds) {
    // Times are compared as text, latest first, which works because ISO dates put the year first.
    // Two entries have equal times, and "a1" stays ahead of "c3" as in the input.
    std::vector<recovery::RecoveryInfo> by_id{{"a1", "One", "2024-01-01T10:00:00Z"},
                                              {"b2", "Two", "2024-03-01T10:00:00Z"},
                                              {"c3", "Three", "2024-01-01T10:00:00Z"},
                                              {"d4", "Four", "2024-01-01T10:00:00"}};
    auto inv = recovery::desktop::inventory(by_id);
    ASSERT_EQ(inv.size(), 4u);
    EXPECT_EQ(inv[0].id, "b2");
    EXPECT_EQ(inv[1].id, "a1");
    EXPECT_EQ(inv[2].id, "c3");
    EXPECT_EQ(inv[3].id, "d4");  // a prefix of a longer text sorts as the smaller
    EXPECT_EQ(recovery::info_json(inv[0]).dump(), R"({"id":"b2","name":"Two","savedAt":"2024-03-01T10:00:00Z"})");
    // Each byte becomes two lowercase digits with a leading zero kept: 10 gives "0a", 0 gives "00"
    // and 255 gives "ff". Dropping the zeros would make the length vary.
    unsigned char bytes[16] = {10, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(recovery::desktop::detail::id_text(bytes), "0a00ff0102030405060708090a0b0c0d");
    // The value can't be predicted, so just its shape is checked: 32 characters, two for each of
    // 16 bytes, all lowercase hex.
    auto id = recovery::desktop::new_id();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 32u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(TablePointer, NearestRowBorder) {
    // Each row ends with its top and bottom. The top of row r is border r and its bottom is border
    // r + 1, so three rows have borders 0 to 3, and y = 150 is border 2 from either side.
    std::vector<table_resize::DrawnRow> rows{{{}, 0, 100, 120}, {{}, 1, 120, 150}, {{}, 2, 150, 170}};
    // The border at 100 is 3.5 away, which still counts; from 96.4 it is 3.6 away and does not.
    EXPECT_EQ(table_mouse::nearest_row_border(rows, 96.5f), 0u);
    EXPECT_EQ(table_mouse::nearest_row_border(rows, 96.4f), std::nullopt);
    EXPECT_EQ(table_mouse::nearest_row_border(rows, 150.0f), 2u);  // bottom of row 1 comes first
    EXPECT_EQ(table_mouse::nearest_row_border(rows, 148.0f), 2u);
    EXPECT_EQ(table_mouse::nearest_row_border(rows, 172.0f), 3u);
    EXPECT_EQ(table_mouse::nearest_row_border({}, 10.0f), std::nullopt);
    // Comparisons with NaN are false, so a NaN position must end as no border and not as the first
    // one looked at.
    EXPECT_EQ(table_mouse::nearest_row_border(rows, std::nanf("")), std::nullopt);
}

TEST(TablePointer, NearestOverAnyCandidates) {
    using table_mouse::BorderAt;
    const float nan = std::nanf("");
    // Candidates in their order, each an index and a position; the same index may come twice.
    const std::vector<BorderAt> rows{{0, 100}, {1, 120}, {1, 121}, {2, 150}};
    // Expected distances such as |120.9 - 121| have no exact float value, so they are written as
    // the same float subtraction and round the same way. A NaN in the point, the reach or a
    // candidate rules out that match without hiding a later good candidate.
    const struct {
        std::vector<BorderAt> candidates;
        float at, reach;
        std::optional<table_mouse::BorderNear> found;
    } cases[] = {
        {{}, 10, 3.5f, std::nullopt},
        {rows, 96.5f, 3.5f, table_mouse::BorderNear{0, 3.5f}},  // exactly at reach
        {rows, 96.4f, 3.5f, std::nullopt},
        {rows, 120.5f, 3.5f, table_mouse::BorderNear{1, 0.5f}},  // midway: the earlier
        {rows, 120.9f, 3.5f, table_mouse::BorderNear{1, std::fabs(120.9f - 121.0f)}},
        {{{7, 0}, {3, 4}, {5, 5}}, 4.6f, 5, table_mouse::BorderNear{5, std::fabs(4.6f - 5.0f)}},  // nearest, not first
        {rows, nan, 3.5f, std::nullopt},
        {rows, 100, nan, std::nullopt},
        {{{0, nan}, {1, 101}}, 100, 3.5f, table_mouse::BorderNear{1, 1.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(table_mouse::nearest(c.candidates, c.at, c.reach), c.found) << c.at;
    // The column search is the same search over the borders that are drawn cell edges.
    const std::vector<table_resize::DrawnRow> drawn{{{0, 2}, 0, 10, 20}, {{2, 0, 7}, 1, 20, 30}};
    // The rows name edges 0, 2 and 7. Border 1 at 50 is no cell's edge and is left out, 7 lies
    // beyond the three borders and is ignored, and 0 and 2 come out once each though both rows
    // name them.
    EXPECT_EQ(table_mouse::detail::drawn_borders({0, 50, 100}, drawn), (std::vector<BorderAt>{{0, 0}, {2, 100}}));
}

TEST(TablePointer, NearestColumnBorderCountsOnlyCellEdges) {
    // Borders at 0, 50 and 100 pt; only 0 and 100 are edges of drawn cells.
    const std::vector<float> borders{0, 50, 100};
    // The second row lists its edges out of order and includes index 7, for which there is no
    // border, so neither may upset the search.
    const std::vector<table_resize::DrawnRow> rows{{{0, 2}, 0, 10, 20}, {{2, 0, 7}, 1, 20, 30}};
    const float nan = std::nanf("");
    // From 98 the border at 100 is 2 away, and the answer is 2, its place among all borders, not
    // 1, its place among the drawn ones. From 4.2 the borders at 0, 3 and 5 are 4.2, 1.2 and 0.8
    // away, so the last one wins.
    const struct {
        std::vector<float> borders;
        std::vector<table_resize::DrawnRow> rows;
        float x, reach;
        std::optional<uint32_t> found;
    } cases[] = {
        {{}, rows, 0, 3.5f, std::nullopt},
        {borders, {}, 0, 3.5f, std::nullopt},
        {borders, rows, 98, 3.5f, 2u},            // the index among all borders
        {borders, rows, 50, 3.5f, std::nullopt},  // no cell edge there
        {borders, rows, 3.5f, 3.5f, 0u},          // exactly at reach
        {borders, rows, 3.6f, 3.5f, std::nullopt},
        {{0, 4, 8}, {{{0, 1}, 0, 0, 1}}, 2, 4, 0u},        // midway: the left one
        {{0, 3, 5}, {{{0, 1, 2}, 0, 0, 1}}, 4.2f, 5, 2u},  // the nearest, not the first
        {borders, rows, nan, 3.5f, std::nullopt},
        {borders, rows, 0, nan, std::nullopt},
    };
    for (const auto& c : cases) {
        // The index is narrowed to uint32_t to match the table's type; the distance is checked
        // separately below.
        const auto found = table_mouse::nearest(c.borders, c.rows, c.x, c.reach);
        EXPECT_EQ(found ? std::optional<uint32_t>(static_cast<uint32_t>(found->index)) : std::nullopt, c.found)
            << c.x << " " << c.reach;
    }
    // The first border within reach, and the nearest after it, with their distances.
    const std::vector<float> near{0, 3, 5};
    const std::vector<table_resize::DrawnRow> all{{{0, 1, 2}, 0, 0, 1}};
    // Reach 5 already takes in the border at 0, 4.2 away, so the search stops there although
    // nearer ones follow.
    const auto first = table_mouse::first_within(near, all, 4.2f, 5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0u);
    EXPECT_FLOAT_EQ(first->distance, 4.2f);
    // Starts from the candidate that first_within found and replaces it when a later border is
    // nearer: 3 is 1.2 away, then 5 is 0.8 away.
    const auto best = table_mouse::keep_nearest(near, all, 4.2f, 5, *first);
    EXPECT_EQ(best.index, 2u);
    EXPECT_FLOAT_EQ(best.distance, std::fabs(4.2f - 5.0f));
    // From 4.0 the borders at 3 and 5 are both 1.0 away. Replacing on an equal distance would move
    // the answer to index 2.
    EXPECT_EQ(table_mouse::keep_nearest(near, all, 4.0f, 5, {1, 1.0f}).index, 1u)
        << "an equal distance keeps the earlier";
}

// Two tables' borders near the eraser's point, each between two side-by-side cells of one row:
// the nearer wins by more than 0.01 pt, else the more deeply nested, else the earlier.
TEST(TablePointer, EraserKeepsTheBestCandidate) {
    struct Border {
        std::size_t depth;  // the length of the table's path
        float x;            // where the two cells meet
    };
    // Lays out one two-cell table per border on a single page, erases at (202, 120) and returns
    // the place in the list of the border that was picked, or nothing.
    auto run = [](std::vector<Border> borders) -> std::optional<std::size_t> {
        std::vector<layout::Placed> items;
        for (std::size_t i = 0; i < borders.size(); ++i) {
            // The path begins with the border's place in the list and is padded with zeros up to
            // the wanted depth, so its first element still identifies the table at any nesting.
            doc::Path path = doc::Path::top(static_cast<uint32_t>(i));
            while (path.size() < borders[i].depth) path.ix.push_back(0);
            for (uint32_t k = 0; k < 2; ++k) {
                layout::placed::Cell c;
                // The left cell ends at x and the right one starts there, so they share exactly
                // one border. Both span y from 100 to 140, which puts the eraser's y of 120 well
                // inside the row.
                c.rect = {k == 0 ? borders[i].x - 50 : borders[i].x, 100, 50, 40};
                c.table = path;
                c.cell = k;
                items.push_back(layout::Placed(c));
            }
        }
        std::vector<layout::Page> pages(1);
        pages[0].items = std::move(items);
        const auto t = table_draw::erase_target(pages, 0, 202, 120);
        if (!t) return std::nullopt;
        // EXPECT is needed here: an ASSERT does a plain return on failure, which does not compile
        // in a lambda that returns a value.
        EXPECT_TRUE(t->vertical);
        EXPECT_FLOAT_EQ(t->x0, t->x1);
        return t->table.ix.front();
    };
    // The borders are 2 and 2.005 away from x = 202. The difference of 0.005 is within 0.01, so
    // distance doesn't decide.
    EXPECT_EQ(run({{1, 200}, {1, 204.005f}}), 0u) << "a near tie keeps the earlier";
    EXPECT_EQ(run({{1, 200}, {4, 204.005f}}), 1u) << "a near tie goes to the deeper table";
    // Here the distances are 2 and 1.98. The gap of 0.02 is more than 0.01, so the nearer border
    // wins even against a table nested at depth 4.
    EXPECT_EQ(run({{4, 200}, {1, 203.98f}}), 1u) << "nearer by more than 0.01 pt";
    EXPECT_EQ(run({{1, 206}}), 0u) << "4 pt away";
    // The distances are 4.5 and 5, so depth 9 doesn't help: reach is tested before nesting counts.
    EXPECT_EQ(run({{1, 206.5f}, {9, 207}}), std::nullopt) << "beyond 4 pt";
    EXPECT_EQ(table_draw::no_border_error().message(), "there's no border between two cells there");
}

TEST(TablePointer, NewTableRectangle) {
    using Kind = table_draw::PenStroke::Kind;
    const std::vector<layout::Page> none;  // no page: no table under any stroke
    // The stroke runs up and to the left, from (100, 100) to (50, 80). The rectangle still has its
    // corner at the smaller x and y, (50, 80), with a positive size of 50 by 20.
    const auto drawn = table_draw::stroke(none, 0, 100, 100, 50, 80);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->kind, Kind::NewTable);
    EXPECT_EQ(drawn->table, (table_draw::Rect{50, 80, 50, 20}));
    // The same stroke ending at y = 89 is 11 high and draws no table, while a height of 20 does.
    EXPECT_FALSE(table_draw::stroke(none, 0, 100, 100, 50, 89));
    EXPECT_FALSE(table_draw::stroke(none, 0, 0, 0, INFINITY, 50));
    // Finite ends whose distance is not a finite number: the rectangle is all zeros, not a
    // width of 0 at the stroke's corner.
    const auto huge = table_draw::stroke(none, 0, -3e38f, 10, 3e38f, 60);
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->kind, Kind::NewTable);
    EXPECT_EQ(huge->table, (table_draw::Rect{0, 0, 0, 0}));
}

TEST(ItemLists, ChartNumbersAndSeries) {
    // A number's text starts with its digits: a fraction alone (".5", "-.5") reads as no number.
    auto values = json::parse(R"([1, "2.5", " 3 ", "x", null, true, "1e3", "inf", ".5", "-", "-.5", "-0.5"])");
    std::vector<std::optional<double>> got;
    // Strings are read with spaces around them and with exponents, so " 3 " gives 3 and "1e3"
    // gives 1000. "inf", true and null give none, which keeps infinities out of the chart's data.
    for (const auto& v : values) got.push_back(chart::number(v));
    EXPECT_EQ(got, (std::vector<std::optional<double>>{1.0, 2.5, 3.0, std::nullopt, std::nullopt, std::nullopt, 1000.0,
                                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, -0.5}));
    json many = json::array();
    // Series past the 255th are dropped without an error; the values of one series are cut in the
    // same way at 4000 below.
    for (int i = 0; i < 300; ++i) many.push_back({{"name", "s"}, {"values", json::array({1})}});
    auto s = chart::series_list(many);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->size(), 255u);
    json big = json::array();
    for (int i = 0; i < 5000; ++i) big.push_back(i);
    // Odd elements keep their place in the list: the bare string becomes a series with no name and
    // no values, and the numeric name 42 becomes the text "42".
    auto b = chart::series_list(json::array({{{"values", big}}, "str", {{"name", 42}}}));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->size(), 3u);
    EXPECT_EQ((*b)[0].values.size(), 4000u);
    EXPECT_EQ((*b)[1].name, "");
    EXPECT_TRUE((*b)[1].values.empty());
    EXPECT_EQ((*b)[2].name, "42");
    // Unlike an odd element, `values` that isn't an array fails the whole call, even though the
    // string looks like numbers.
    auto bad = chart::series_list(json::array({{{"values", "1,2"}}}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "bad parameters: `values`: an array of numbers (null for none)");
}

TEST(ItemLists, SmartArtItems) {
    // Two tabs give level 2 and are removed from the text. Levels are held to 0 to 7, so 9 becomes
    // 7 and -1 becomes 0, and 2.7 is cut to 2, not rounded to 3.
    auto items = smart_art::items_of(json::parse(
        R"(["\t\tChild", {"text": "Top", "level": 9}, {"level": -1}, {"text": 12, "level": 2.7}, "plain"])"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 5u);
    EXPECT_EQ((*items)[0].level, 2);
    EXPECT_EQ((*items)[0].text, "Child");
    EXPECT_EQ((*items)[1].level, 7);
    EXPECT_EQ((*items)[2].level, 0);
    EXPECT_EQ((*items)[2].text, "");
    EXPECT_EQ((*items)[3].level, 2);
    EXPECT_EQ((*items)[3].text, "12");
    // The inner json{...} makes the pair an object; without it the array would hold the
    // two-element array ["level", 5].
    EXPECT_EQ((*smart_art::items_of(json::array({json{{"level", 5}}})))[0].level, 5);
    // A bare number is neither a string nor an object, and one such element refuses the whole
    // list.
    auto bad = smart_art::items_of(json::array({1}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(
        bad.error().message(),
        R"(bad parameters: `items`: [string | {"text": string, "level"?: 0-7}] (a string's leading tabs are its level))");
    EXPECT_EQ(smart_art::items_of(json::array()).error().message(), "bad parameters: `items` needs at least one item");
    EXPECT_FALSE(smart_art::items_of(json("a")).has_value());
}

TEST(CitationRules, StyleNamesAndAliases) {
    // Letters are lowercased and digits kept; spaces, punctuation and the non-ASCII letter are
    // dropped, so different spellings of a style compare equal.
    EXPECT_EQ(citations::normalize_style_name("GB/T 7714"), "gbt7714");
    EXPECT_EQ(citations::normalize_style_name("ISO 690 (Author-Date) é"), "iso690authordate");
    // The answer is the index of the alias list, not of the alias. The longest alias that matches
    // wins: "iso690numerical" starts with "iso", "iso690" and "iso690n", and the seven-letter one
    // is in list 1.
    std::vector<std::vector<std::string_view>> aliases{{"iso", "iso690"}, {"iso690n"}, {"apa"}, {"iso690"}};
    EXPECT_EQ(citations::match_alias(aliases, "iso690numerical"), 1u);
    EXPECT_EQ(citations::match_alias(aliases, "iso690authordate"), 3u);  // last of equal length
    EXPECT_EQ(citations::match_alias(aliases, "isox"), 0u);
    EXPECT_EQ(citations::match_alias(aliases, "mla"), std::nullopt);
}

TEST(CitationRules, AuthorsPagesAndIndexLevels) {
    // Names are split at semicolons and trimmed, and blank pieces are dropped. The comma stays
    // inside a name, so "Smith, J." is one author.
    EXPECT_EQ(citations::author_pieces(" Smith, J. ;; Doe, A "), (std::vector<std::string>{"Smith, J.", "Doe, A"}));
    EXPECT_EQ(citations::author_pieces("Solo"), (std::vector<std::string>{"Solo"}));
    EXPECT_TRUE(citations::author_pieces("   ").empty());
    // The last page is the largest 32-bit unsigned value; printing it through a signed type would
    // give -1.
    EXPECT_EQ(citations::page_list({3, 10, 4294967295u}), "3, 10, 4294967295");
    EXPECT_EQ(citations::page_list({}), "");
    EXPECT_EQ(index::entry_levels("Fruit: Apple:"), (std::vector<std::string>{"Fruit", "Apple"}));
    // Ten parts give nine levels, and the tenth is dropped, not joined to the ninth, which stays
    // "i".
    EXPECT_EQ(index::entry_levels("a:b:c:d:e:f:g:h:i:j").size(), 9u);
    EXPECT_EQ(index::entry_levels("a:b:c:d:e:f:g:h:i:j").back(), "i");
}

TEST(ToolListings, IssueOrder) {
    auto issues = json::parse(R"([{"kind": "tip", "n": 1}, {"kind": "warning", "n": 2}, {"n": 3},
                                   {"kind": "error", "n": 4}, {"kind": "warning", "n": 5}, {"kind": 0, "n": 6}])");
    // Errors come first, then warnings 2 and 5 in their listed order. The tip, the issue without a
    // kind and the one whose kind is a number follow as listed, so a missing or non-text kind must
    // not throw.
    accessibility::detail::order_issues(issues);
    std::vector<int> order;
    for (const auto& i : issues) order.push_back(i["n"]);
    EXPECT_EQ(order, (std::vector<int>{4, 2, 5, 1, 3, 6}));
}

TEST(ToolListings, MacrosVersionsIcons) {
    // No macros gives an empty object, not null, so a reader can treat both cases alike.
    EXPECT_EQ(tools::detail::macro_listing({}).dump(), "{}");
    // A macro without steps still appears, as an empty array. "a" is listed before "b" although it
    // is inserted second, since the map sorts its names.
    std::map<std::string, Steps> macros{{"b", {{"text.insert", json{{"text", "a"}}}}}, {"a", {}}};
    EXPECT_EQ(tools::detail::macro_listing(macros).dump(),
              R"({"a":[],"b":[{"command":"text.insert","params":{"text":"a"}}]})");
    EXPECT_EQ(versions::listing({{"first", "2024-01-01T00:00:00Z"}}).dump(),
              R"([{"date":"2024-01-01T00:00:00Z","index":0,"label":"first"}])");
    EXPECT_EQ(insert::icon_record({"heart", "Heart", "Symbols", {"love", "like"}}).dump(),
              R"({"category":"Symbols","id":"heart","keywords":["love","like"],"name":"Heart"})");
}

TEST(ToolListings, ListItems) {
    // An empty value falls back to the display text; a given one is kept as it is.
    EXPECT_EQ(controls::list_item_record("Red", "").dump(), R"({"display":"Red","value":"Red"})");
    EXPECT_EQ(controls::list_item_record("Red", "r").dump(), R"({"display":"Red","value":"r"})");
}

TEST(ToolListings, ParityRecords) {
    // Both leading text members get the id, and the rest is filler: the report below turns on
    // which ids are registered.
    auto rec = [](std::string_view id) { return CommandSpec{id, id, "", "", "{}", always, nullptr, false}; };
    const json report = catalog::parity(Registry({rec("format.bold"), rec("edit.undo")}));
    // One record per tab, in the order the tabs first appear, each with its members by name.
    ASSERT_EQ(report["tabs"].size(), 24u);
    EXPECT_EQ(report["tabs"][0]["tab"], "File");
    // Neither registered command belongs to this tab, so all 22 of its entries are missing.
    EXPECT_EQ(report["tabs"][0]["live"], 0);
    EXPECT_EQ(report["tabs"][0]["missing"].size(), 22u);
    const json& quick = report["tabs"][1];
    // The delimiter in R"~( is needed because the text itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string. Four missing entries and the live
    // `edit.undo` make the total of 5.
    EXPECT_EQ(quick.dump(),
              R"~({"live":1,"missing":["Toolbar › Undo Actions (`edit.undoTo`)","Toolbar › Redo (`edit.redo`)",)~"
              R"~("Toolbar › Repeat (`edit.repeat`)","Toolbar › AutoSave (`file.autosave`)"],)~"
              R"~("tab":"Quick Access","total":5})~");
    EXPECT_EQ(report["tabs"][3]["tab"], "Home");
    EXPECT_EQ(report["tabs"][3]["live"], 1);
    // This total and the overall one count the catalog's entries, so adding or removing an entry
    // means updating these numbers.
    EXPECT_EQ(report["tabs"][3]["total"], 103);
    EXPECT_EQ(report["tabs"][4]["missing"][0], "Pages › Cover Page (`insert.coverPage`)");
    EXPECT_EQ(report["live"], 2);
    EXPECT_EQ(report["total"], 504);
    // 2 of 504 is 0.3968 percent, rounded to one decimal.
    EXPECT_EQ(report["percent"], 0.4);
}

TEST(FormatResults, FacesCaseTextAndHeadings) {
    EXPECT_EQ(font::face_entries({{"Inter", "Regular"}, {"Inter", "Bold"}}).dump(),
              R"([{"family":"Inter","style":"Regular"},{"family":"Inter","style":"Bold"}])");
    // The characters are joined in order as UTF-8, and the jump from index 0 to 2 leaves no gap in
    // the text.
    EXPECT_EQ(format::detail::case_text({{0, U'É'}, {2, U'a'}, {3, U'😀'}}), "Éa😀");
    // Blocks 2 and 8 hold the remembered heading text, both 3 away from index 5.
    std::vector<uint8_t> levels{10, 1, 1, 10, 10, 10, 10, 10, 1, 10};
    // Level 10 marks body text. Blocks 3 to 7 share hash 7 but are body text, and block 1 is a
    // heading with another hash, which leaves 2 and 8 as matches.
    std::vector<std::optional<uint64_t>> hashes{7, 5, 7, 7, 7, 7, 7, 7, 7, std::nullopt};
    EXPECT_EQ(outline::best_heading(levels, {}, hashes, 5, 7, 0, 10), 2u);  // tie: the lower index
    // The set names headings that may not be chosen again, so with 2 taken the equally distant 8
    // is found.
    EXPECT_EQ(outline::best_heading(levels, {2}, hashes, 5, 7, 0, 10), 8u);
    EXPECT_EQ(outline::best_heading(levels, {2, 8}, hashes, 5, 7, 0, 10), std::nullopt);  // body text never
    levels[3] = 2;  // a heading at 3 is nearer than 8
    EXPECT_EQ(outline::best_heading(levels, {2}, hashes, 5, 7, 0, 10), 3u);
    // The range starts at 4, which shuts out both 2 and 3 although 3 is nearer to index 5.
    EXPECT_EQ(outline::best_heading(levels, {}, hashes, 5, 7, 4, 10), 8u);  // only within the range
}

}  // namespace
