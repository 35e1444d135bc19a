#include <gtest/gtest.h>

#include <compare>

#include <nlohmann/json.hpp>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/cmd/mailings/merge_tables_internal.hpp"

using namespace quirewell::engine;
using namespace quirewell::engine::cmd::mailings;
using nlohmann::json;

namespace {

TEST(FilterOps, ParseWords) {
    struct Case {
        const char* in;
        std::optional<FilterOp> op;
    };
    const Case cases[] = {
        {"  Not Equal ", FilterOp::notEqual},
        {"Not-Equal-To", FilterOp::notEqual},
        {"not_equal_to", FilterOp::notEqual},
        {"LESS THAN OR EQUAL", FilterOp::lessOrEqual},
        {"does not contain", FilterOp::notContains},
        {"is blank", FilterOp::blank},
        {"=>", std::nullopt},
        {"=<", std::nullopt},
        {"≠", std::nullopt},
        {" \t ", std::nullopt},
        {">=", FilterOp::greaterOrEqual},
        {"<>", FilterOp::notEqual},
        {"Equals", FilterOp::equal},
        {"is not blank", FilterOp::notBlank},
        {"greater-than", FilterOp::greater},
        {"lt", FilterOp::less},
        {"not empty", FilterOp::notBlank},
        {"contain", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterOp::parse(c.in), c.op) << "'" << c.in << "'";
    for (std::size_t i = 0; i < kFilterOpCodes.size(); ++i)
        EXPECT_EQ(FilterOp::parse(kFilterOpCodes[i]), FilterOp(static_cast<FilterOp::Value>(i))) << kFilterOpCodes[i];
}

TEST(LabelSheets, ProductsAndLookup) {
    ASSERT_EQ(LabelProduct::all().size(), 9u);
    const LabelProduct* p = LabelProduct::by_id("a4-3x7");
    ASSERT_NE(p, nullptr);
    // 66.04 mm and 15.15 mm, each times 72/25.4 in single precision.
    EXPECT_EQ(p->pitch_x, 187.20001f);
    EXPECT_EQ(p->top, 42.94488f);
    EXPECT_EQ(p->columns, 3u);
    EXPECT_EQ(p->rows, 7u);
    EXPECT_EQ(LabelProduct::by_id("Letter-3x10"), nullptr);
    EXPECT_EQ(LabelProduct::by_id("a4-2x4 "), nullptr);
    const LabelProduct* l = LabelProduct::by_id("letter-4x20");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->kind, "return");
    EXPECT_EQ(l->left, 21.6f);
    EXPECT_EQ(LabelProduct::all().back().id, "a4-2x4");
}

// Every A4 length is the sheet's millimetre measure times 72/25.4, both in single precision.
TEST(LabelSheets, A4MeasuresAreMillimetresInPoints) {
    struct Case {
        const char* id;
        float width, height, top, left, pitch_x, pitch_y;  // millimetres
    } cases[] = {
        {"a4-3x7", 63.5f, 38.1f, 15.15f, 7.21f, 66.04f, 38.1f},
        {"a4-2x7", 99.1f, 38.1f, 15.15f, 4.65f, 101.6f, 38.1f},
        {"a4-3x8", 63.5f, 33.9f, 12.9f, 7.21f, 66.04f, 33.9f},
        {"a4-2x4", 99.1f, 67.7f, 13.1f, 4.65f, 101.6f, 67.7f},
    };
    volatile float per_mm = 72.0f / 25.4f;  // worked out at run time, in single precision
    auto pt = [&](float v) { return static_cast<float>(v * per_mm); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const LabelProduct* p = LabelProduct::by_id(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->paper, "A4");
        EXPECT_EQ(p->width, pt(c.width));
        EXPECT_EQ(p->height, pt(c.height));
        EXPECT_EQ(p->top, pt(c.top));
        EXPECT_EQ(p->left, pt(c.left));
        EXPECT_EQ(p->pitch_x, pt(c.pitch_x));
        EXPECT_EQ(p->pitch_y, pt(c.pitch_y));
    }
}

TEST(MatchColumn, FirstMatchingColumnWins) {
    EXPECT_EQ(match_column({"First_Name", "Last"}, {"FirstName"}), "First_Name");
    EXPECT_EQ(match_column({"First-Name"}, {"FirstName"}), std::nullopt);
    EXPECT_EQ(match_column({"Given", "Name"}, {"Name", "Given"}), "Given");
    EXPECT_EQ(match_column({"first name"}, {"FIRSTNAME"}), "first name");
    EXPECT_EQ(match_column({}, {"x"}), std::nullopt);
}

TEST(MergeRules, ReportedForms) {
    std::vector<FilterRule> rules{{"City", "ber", false, FilterOp::contains}, {"Age", "30", true, FilterOp::greater}};
    EXPECT_EQ(rules_json(rules).dump(), R"([{"field":"City","join":"and","op":"contains","value":"ber"},)"
                                        R"({"field":"Age","join":"or","op":"greater","value":"30"}])");
    EXPECT_EQ(sort_json({{"Name", true}}).dump(), R"([{"descending":true,"field":"Name"}])");
}

TEST(MergeRules, ReadingSortKeys) {
    std::vector<std::string> fields{"Name", "City"};
    auto a = read_sort_key(json("Name"), fields);
    auto b = read_sort_key(json::parse(R"({"field": "Name"})"), fields);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_FALSE(a->descending);
    auto c = read_sort_key(json::parse(R"({"field": "  city ", "descending": "yes"})"), fields);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->field, "City");
    EXPECT_FALSE(c->descending);
    auto d = read_sort_key(json(3), fields);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().message(), "bad parameters: each sort key needs a `field`");
    auto e = read_sort_key(json::parse(R"({"field": 4})"), fields);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message(), "bad parameters: each sort key needs a `field`");
    auto f = read_sort_key(json(" Zip "), fields);
    ASSERT_FALSE(f);
    EXPECT_EQ(f.error().message(), "bad parameters: no field named ` Zip ` in the recipient list");
}

TEST(MergeRules, RecordOrder) {
    std::vector<std::string> fields{"Name", "Age"};
    std::vector<std::vector<std::string>> recs{{"b", "10"}, {"a", "9"}, {"c"}, {"A", "9"}, {"d", "x"}};
    std::vector<std::size_t> idx{0, 1, 2, 3, 4};
    order_records(idx, recs, fields, {{"age", false}});
    // Numbers compare as numbers and come before texts; a missing cell reads as empty text,
    // which sorts before other text.
    EXPECT_EQ(idx, (std::vector<std::size_t>{1, 3, 0, 2, 4}));
    idx = {0, 1, 2, 3, 4};
    order_records(idx, recs, fields, {{"Name", true}});
    EXPECT_EQ(idx, (std::vector<std::size_t>{4, 2, 0, 1, 3}));  // a and A are equal: table order kept
    idx = {3, 1};
    order_records(idx, recs, fields, {{"Missing", false}});
    EXPECT_EQ(idx, (std::vector<std::size_t>{3, 1}));
}

TEST(MergeRules, RowTextsAndDelimiter) {
    EXPECT_EQ(field_texts(json::parse(R"([" Name ", 3, true, null])")),
              (std::vector<std::string>{"Name", "3", "true", ""}));
    EXPECT_EQ(row_texts(json::parse(R"([" a ", 1.5, "c", "d"])"), 3), (std::vector<std::string>{" a ", "1.5", "c"}));
    EXPECT_EQ(row_texts(json::parse(R"(["a"])"), 3), (std::vector<std::string>{"a"}));
    EXPECT_EQ(csv_delimiter("a;b,c\nx,y,z,w"), ';');
    EXPECT_EQ(csv_delimiter("name city"), '\t');
    EXPECT_EQ(csv_delimiter("a,b,c;d\r\n"), ',');
    EXPECT_EQ(csv_delimiter("a\tb\tc,d"), '\t');
}

TEST(MergeRules, CellsCompare) {
    using O = std::weak_ordering;
    struct Case {
        const char* a;
        const char* b;
        O order;
    };
    const Case cases[] = {
        {"9", "10", O::less},
        {" Berlin ", "berlin", O::equivalent},
        {"b", "A", O::greater},
        {"10", "apple", O::less},
        {" 7 ", "7.0", O::equivalent},
        {"-1.5e2", "+3", O::less},
        // Only finite decimal numbers are numbers: hexadecimal and the non-finite words compare as
        // text, after every number.
        {"0x1", "5", O::greater},
        {"0x1", "0a", O::greater},
        {"inf", "1e308", O::greater},
        {"NaN", "5", O::greater},
        // Numbers are in the total order, so a negative zero is less than a zero and not equal to it.
        {"-0", "0", O::less},
        {"0.0", "-0.0", O::greater},
        {"-0", " -0.0 ", O::equivalent},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_cells(c.a, c.b), c.order) << c.a << " against " << c.b;
}

}  // namespace
