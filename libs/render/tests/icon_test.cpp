// The icon library: the path language, the table, search and rendering.
#include <array>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::render::icon_lib {
namespace {

// The table's icon with this id (the test fails on a missing one).
const Icon& icon(std::string_view id) {
    for (const Icon& i : ICONS)
        if (i.id == id) return i;
    ADD_FAILURE() << "no icon " << id;
    return ICONS.front();
}

// One path text parsed as an icon of its own, stroked or (with `fill`) filled.
std::expected<std::vector<Piece>, RenderError> parse_path(std::string_view text, bool fill = false) {
    const std::pair<bool, std::string_view> paths[] = {{fill, text}};
    const Icon one{"one", "One", Category::Shapes, {}, paths};
    auto p = one.parse();
    if (!p && p.error().message().starts_with("one: "))
        return std::unexpected(RenderError(p.error().message().substr(5)));
    if (!p) return std::unexpected(RenderError("(no icon id) " + p.error().message()));
    return p;
}

std::vector<std::size_t> sizes(std::string_view text) {
    auto p = parse_path(text);
    EXPECT_TRUE(p) << text << ": " << (p ? "" : p.error().message());
    std::vector<std::size_t> v;
    if (p)
        for (const auto& piece : *p) v.push_back(piece.points.size());
    return v;
}

std::string error_of(std::string_view text) {
    auto p = parse_path(text);
    return p ? std::string("(parsed)") : p.error().message();
}

TEST(IconPaths, Pieces) {
    EXPECT_EQ(sizes("M3.5 12 L20 12 M14 6 L20 12 L14 18"), (std::vector<std::size_t>{2, 3}));
    EXPECT_TRUE(sizes("M1 1").empty());
    EXPECT_EQ(sizes("M1 1 5 5"), (std::vector<std::size_t>{2}));
    EXPECT_EQ(sizes("O12 12 9"), (std::vector<std::size_t>{48}));
    EXPECT_EQ(sizes("R3.5 3.5 17 17 2.5"), (std::vector<std::size_t>{28}));
    EXPECT_EQ(sizes("R0 0 10 10 0"), (std::vector<std::size_t>{4}));
    EXPECT_EQ(sizes("A12 12 7.5 -45 225"), (std::vector<std::size_t>{37}));
    EXPECT_EQ(sizes("A1 1 1 0 0"), (std::vector<std::size_t>{3}));
    EXPECT_EQ(sizes("M0 0 Q5 5 10 0"), (std::vector<std::size_t>{13}));
    EXPECT_EQ(sizes("M0 0 C1 1 2 2 3 3"), (std::vector<std::size_t>{17}));
    EXPECT_EQ(sizes("M1-2 3,4"), (std::vector<std::size_t>{2}));
    auto r = parse_path("R0 0 10 4 9");
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ((*r)[0].points[0].first, 8) << "radius limited to half the smaller side";
    auto closed = parse_path("M0 0 L4 0 L4 4 Z");
    ASSERT_TRUE(closed);
    EXPECT_TRUE((*closed)[0].closed);
}

TEST(IconPaths, Errors) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"L1 1", "L without a current point"},
        {"M0 0 L4 0 L4 4 Z L8 8", "L without a current point"},
        {"O12 12 0", "bad circle"},
        {"O12 12", "O needs 3 numbers"},
        {"A1 1 1 0 721", "bad arc"},
        {"M1 1 l2 2", "unknown command 'l'"},
        {"M1 1 L2", "L needs 2 numbers"},
        {"O1 1 1 5", "number without a command"},
        {"M1 1.2.3", "bad number \"1.2.3\""},
        {"M1 1 L2 2 1 1e5", "unknown command 'e'"},
        {"R0 0 0 5 1", "bad rectangle"},
        {"5", "number without a command"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(IconTable, ParsesWholly) {
    auto table = ICONS;
    ASSERT_EQ(table.size(), 61u);
    std::size_t paths = 0, filled = 0;
    for (const auto& icon : table) {
        auto p = icon.parse();
        ASSERT_TRUE(p) << p.error().message();
        EXPECT_FALSE(icon.pieces().empty()) << icon.id;
        EXPECT_GE(icon.keywords.size(), 2u);
        EXPECT_LE(icon.keywords.size(), 5u);
        for (const auto& [fill, text] : icon.paths) paths += 1, filled += fill;
        for (std::size_t c = 0; &icon != &table[0] && c < 1; ++c)
            EXPECT_LE(int((&icon - 1)->category), int(icon.category)) << "categories are adjacent and in order";
    }
    EXPECT_EQ(paths, 77u);
    EXPECT_EQ(filled, 13u);
    auto filled_piece = parse_path("M0 0 L4 0 L4 4", true);
    ASSERT_TRUE(filled_piece);
    ASSERT_EQ(filled_piece->size(), 1u);
    EXPECT_TRUE((*filled_piece)[0].fill && (*filled_piece)[0].closed) << "a filled piece is closed";
    EXPECT_EQ(icon("arrow-right").label, "Arrow Right");
    EXPECT_EQ(icon("person-add").label, "Add Person");
    for (const auto& p : icon("calendar").pieces())
        if (p.fill) {
            EXPECT_TRUE(p.closed);
        }
}

std::vector<std::string_view> ids(const std::vector<const Icon*>& v) {
    std::vector<std::string_view> out;
    for (const auto* i : v) out.push_back(i->id);
    return out;
}

TEST(IconSearch, WordsMatchIdsLabelsCategoriesAndKeywords) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(ids(search("arrow", std::nullopt)),
              (V{"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"}));
    EXPECT_EQ(ids(search("cat", std::nullopt)), (V{"mail", "chat", "megaphone", "bell", "inbox", "paw", "map-pin"}));
    EXPECT_EQ(ids(search("new user", std::nullopt)), (V{"person-add"}));
    EXPECT_EQ(ids(search("ARROW east", std::nullopt)), (V{"arrow-right"}));
    EXPECT_EQ(ids(search("", Category::Weather)),
              (V{"sun", "cloud", "rain", "lightning", "moon", "snowflake", "droplet"}));
    EXPECT_EQ(search("  ", std::nullopt).size(), 61u);
    // Any white space cuts words: a no-break space, an ideographic space, a tab.
    for (const char* q : {"arrow\u00A0east", "arrow\u3000east", "\u2003arrow\teast\u00A0"})
        EXPECT_EQ(ids(search(q, std::nullopt)), (V{"arrow-right"})) << q;
    // Words are lowered by the Unicode case mapping: the Kelvin sign lowers to k.
    EXPECT_FALSE(search("k", std::nullopt).empty());
    EXPECT_EQ(ids(search("\u212A", std::nullopt)), ids(search("k", std::nullopt)));
}

TEST(IconRender, SquareOfTheClampedSize) {
    const Icon& mail = icon("mail");
    auto small = render(mail, 0, {0, 0, 255});
    EXPECT_EQ(small.width, 8u);
    EXPECT_EQ(small.height, 8u);
    auto r = render(mail, 48, {0, 0, 255});
    ASSERT_EQ(r.data.size(), 48u * 48 * 4);
    EXPECT_EQ(r.data[0], 0);
    EXPECT_EQ(r.data[3], 0) << "untouched pixels are transparent";
    // The envelope's left edge, 2 units wide at x = 3 (pixels 4..8), halfway down.
    std::size_t i = (std::size_t(24) * 48 + 6) * 4;
    EXPECT_EQ(r.data[i + 2], 255);
    EXPECT_EQ(r.data[i + 3], 255);
    EXPECT_EQ(render(mail, 10000, {0, 0, 0}).width, 4096u);
}

// A large icon is painted in bands of rows: the straight sides of the square run on through
// every band's edge, each row between its corners the same as the next.
TEST(IconRender, BandsJoinWithoutSeams) {
    const Rendered r = render(icon("square"), 1200, {20, 120, 220});
    ASSERT_EQ(r.width, 1200u);
    const auto row = [&](std::size_t y) {
        return std::vector<std::uint8_t>(r.data.begin() + std::ptrdiff_t(y * 1200 * 4),
                                         r.data.begin() + std::ptrdiff_t((y + 1) * 1200 * 4));
    };
    // Corners end 6 units from the top and bottom: 300 and 900 pixels at 50 pixels a unit.
    const auto first = row(310);
    for (std::size_t y = 311; y < 890; ++y) ASSERT_EQ(row(y), first) << "row " << y;
    const std::size_t left_edge = 175 * 4;  // x = 3.5 units, in the middle of the 2-unit stroke
    EXPECT_EQ((std::array<std::uint8_t, 4>{first[left_edge], first[left_edge + 1], first[left_edge + 2],
                                           first[left_edge + 3]}),
              (std::array<std::uint8_t, 4>{20, 120, 220, 255}));
    EXPECT_EQ(first[600 * 4 + 3], 0) << "inside the square nothing is drawn";
    // The top side, between the corners, from one end to the other.
    const auto top = row(175);
    for (std::size_t x = 310; x < 890; ++x) ASSERT_EQ(top[x * 4 + 3], 255) << x;
}

}  // namespace
}  // namespace quirewell::render::icon_lib
