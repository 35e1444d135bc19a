// Mail-merge recipient lists: loading from text and JSON rows, the filter and sort of the
// records, and the commands that set them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "engine/cmd/mailings/recipients_internal.hpp"

namespace quirewell::engine {
namespace recipients_tests {

using nlohmann::json;
namespace mm = cmd::mailings;
using Rows = std::vector<std::vector<std::string>>;

// Cells are compared exactly as read. The separator shows in the first line: with both a comma and
// a semicolon there, the semicolon wins and `a,b` stays one cell, while a heading without either
// leaves `Smith, John` whole. Quotes also work in the middle of a cell, so `a"b,c"d` reads as
// `ab,cd`. Rows whose cells are all empty disappear, but spaces around a cell stay.
TEST(RecipientText, DelimitersQuotesAndBlankRows) {
    struct Case {
        const char* text;
        Rows rows;
    };
    const Case cases[] = {
        {"a,b;c\n1,2;3", {{"a,b", "c"}, {"1,2", "3"}}},
        {"Name\nSmith, John", {{"Name"}, {"Smith, John"}}},
        {"x,y\n\"say \"\"hi\"\"\",\"two\nlines\"", {{"x", "y"}, {"say \"hi\"", "two\nlines"}}},
        {"a\"b,c\"d,e\n", {{"ab,cd", "e"}}},
        {",,,\n\nA,B", {{"A", "B"}}},
        {"a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"p,q\rr,s", {{"p", "q"}, {"r", "s"}}},
        {" x , y ", {{" x ", " y "}}},
    };
    for (const Case& c : cases) EXPECT_EQ(mm::parse_csv(c.text), c.rows) << c.text;
    // Names are trimmed, and a blank one is called after its position. Repeats are found without
    // regard to case and numbered by occurrence, not by column: the third name, `name`, is the
    // second of its kind and becomes `name 2`.
    EXPECT_EQ(mm::field_names({" Name ", "", "name", "NAME"}),
              (std::vector<std::string>{"Name", "Column 2", "name 2", "NAME 3"}));
}

TEST(RecipientText, TablesFromRowsAndHeadings) {
    const auto empty = mm::header_split({}, true);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "the recipient list is empty");
    // A heading with no rows under it is a valid table without records; only a list with no rows
    // at all is an error.
    EXPECT_EQ(mm::header_split({{"Name", "City"}}, true), mm::RecipientTable({"Name", "City"}, {}));
    // Without headings the widest row sets the width, here 3, and shorter rows are filled with
    // empty cells, even a row with no cells.
    EXPECT_EQ(mm::header_split({{"a"}, {"b", "c", "d"}, {}}, false),
              mm::RecipientTable({"Column 1", "Column 2", "Column 3"}, {{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}}));
    // With headings, the heading row sets the width instead, so the third cell `z` has no field
    // and is dropped.
    EXPECT_EQ(mm::header_split({{" Name ", "Name"}, {"x", "y", "z"}}, true),
              mm::RecipientTable({"Name", "Name 2"}, {{"x", "y"}}));

    EXPECT_EQ(mm::table_from_rows({{"fields", {"A"}}}), mm::RecipientTable());
    // Object rows name their own fields, in the order they first turn up: `b` from the first row,
    // then `a`. A null or absent member gives an empty cell, a number gives its text, and the
    // entry `x`, which isn't an object, adds no record.
    EXPECT_EQ(mm::table_from_rows({{"rows", json::parse(R"([{"b": " 1 "}, {"a": 2, "b": null}, "x"])")}}),
              mm::RecipientTable({"b", "a"}, {{" 1 ", ""}, {"", "2"}}));
    // Array rows carry no names, so `fields` gives both the names and the width: 3 is cut from the
    // first row and the second is filled up. Names are trimmed and a number is taken as its text.
    EXPECT_EQ(mm::table_from_rows({{"rows", {{1, 2, 3}, {4}}}, {"fields", {" A ", 7}}}),
              mm::RecipientTable({"A", "7"}, {{"1", "2"}, {"4", ""}}));
    const auto arrays = mm::table_from_rows({{"rows", {{1, 2}}}});
    ASSERT_FALSE(arrays);
    EXPECT_EQ(arrays.error().message(), "bad parameters: `fields` is required when `rows` are arrays");
}

// The result is a list of indices into `all` in merge order, not the rows themselves, so the
// filter and the sort can be checked together and the source rows stay in place.
TEST(RecipientFilter, RecordsThatPassAndTheirOrder) {
    const std::vector<std::string> fields{"Name", "City", "Amount"};
    const Rows all{{"Ann", "  Paris ", "250"}, {"Bob", "Lyon", "99"}, {"Cy", "paris", "n/a"},
                   {"Di", "Nice", ""},         {"Ed", "Lyon", "10"},  {"Fay", "Rome", "1.5"}};
    using R = mm::FilterRule;
    using Op = mm::FilterOp;
    struct Case {
        const char* name;
        std::vector<R> rules;
        std::vector<mm::SortKey> sort;
        std::vector<std::size_t> expected;
    };
    // The flag in a rule joins it to the rule before, true meaning "or". Lyon and below 50, or
    // Fay: Bob fails with 99, Ed passes with 10 and Fay passes through the "or", giving {4, 5}.
    // Texts, the empty one included, rank above numbers, so `n/a` and the blank are greater than
    // 100 and lead a descending sort. With two keys both spellings of Paris tie, and Amount puts
    // 250 before `n/a`.
    const Case cases[] = {
        {"no rules", {}, {}, {0, 1, 2, 3, 4, 5}},
        {"text equal, trimmed and case-free", {{"city", "PARIS", false, Op::equal}}, {}, {0, 2}},
        {"numbers before texts", {{"Amount", "100", false, Op::greater}}, {}, {0, 2, 3}},
        {"and binds tighter than or",
         {{"City", "Lyon", false, Op::equal}, {"Amount", "50", false, Op::less}, {"Name", "Fay", true, Op::equal}},
         {},
         {4, 5}},
        {"contains nothing", {{"Name", "", false, Op::contains}}, {}, {0, 1, 2, 3, 4, 5}},
        {"does not contain nothing", {{"Name", "", false, Op::notContains}}, {}, {}},
        {"blank", {{"Amount", "", false, Op::blank}}, {}, {3}},
        {"rule on a missing field is left out", {{"Zip", "1", false, Op::equal}}, {}, {0, 1, 2, 3, 4, 5}},
        {"descending numbers then texts", {}, {{"Amount", true}}, {2, 3, 0, 1, 4, 5}},
        {"two keys", {}, {{"City", false}, {"Amount", false}}, {4, 1, 3, 0, 2, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(mm::select_records(fields, all, c.rules, c.sort), c.expected) << c.name;
}

TEST(RecipientFilter, RulesAreReadFromTheArgumentObject) {
    const std::vector<std::string> fields{"Name", "City"};
    using Op = mm::FilterOp;
    struct Case {
        json args;
        std::vector<mm::FilterRule> rules;
    };
    // Arguments that aren't an object, or whose `rules` is absent, null or empty, mean no filter
    // and aren't an error. In the last case the field takes the list's own spelling and the
    // operator ignores case and spaces, but the value ` Lyon ` keeps its spaces. `comparison` is
    // accepted in place of `op`.
    const Case cases[] = {
        {json::object(), {}},
        {json::array({{{"field", "Name"}}}), {}},
        {{{"rules", nullptr}}, {}},
        {{{"rules", json::array()}}, {}},
        {{{"sort", "Name"}}, {}},
        {{{"rules",
           {{{"field", " city "}, {"op", "Not Equal"}, {"value", " Lyon "}},
            {{"field", "name"}, {"comparison", "contains"}, {"value", 5}, {"join", " Or "}}}}},
         {{"City", " Lyon ", false, Op::notEqual}, {"Name", "5", true, Op::contains}}},
    };
    for (const Case& c : cases) {
        const auto rules = mm::parse_rules(fields, c.args);
        ASSERT_TRUE(rules) << c.args.dump();
        EXPECT_EQ(*rules, c.rules) << c.args.dump();
    }
    const auto bad = mm::parse_rules(fields, {{"rules", json::array({"City"})}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "bad parameters: each rule needs a `field`");
}

class Recipients : public testing::CommandTest {
protected:
    // The amounts are chosen so that number order and text order differ: as numbers they run 10,
    // 99, 250, as texts 10, 250, 99.
    void load_list() {
        run("mailings.recipients", {{"csv", "Name,City,Amount\nAnn,Paris,250\nBob,Lyon,99\nCy,Paris,10\n"}});
    }
};

TEST_F(Recipients, LoadsTextAndRows) {
    // This has to come before the first list is loaded, since the session is shared by the whole
    // test and a list would make the command succeed.
    EXPECT_EQ(fails("mailings.filterRecipients", json::object()),
              "not available: mailings.filterRecipients: select recipients first");
    EXPECT_EQ(run("mailings.recipients", {{"csv", "a,b\n1,2,3\n4"}}), json({{"fields", {"a", "b"}}, {"records", 2}}));
    EXPECT_EQ(s.merge.all, (Rows{{"1", "2"}, {"4", ""}}));

    // With `headers` false the first row is a record too, which makes three, and the longest row
    // gives five columns.
    run("mailings.recipients", {{"csv", "1,2\n1,2,3,4,5\n1,2,3"}, {"headers", false}});
    EXPECT_EQ(s.merge.fields, (std::vector<std::string>{"Column 1", "Column 2", "Column 3", "Column 4", "Column 5"}));
    EXPECT_EQ(s.merge.all.size(), 3u);

    // A JSON object keeps its members sorted by key, so the fields start with `a` although the
    // text has `b` first. The row with only a null `c` still counts as a record, with every cell
    // empty; the bare 7 doesn't.
    run("mailings.recipients", {{"rows", json::parse(R"([{"b": 1, "a": true}, {"c": null}, 7])")}});
    EXPECT_EQ(s.merge.fields, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.merge.all, (Rows{{"true", "1", ""}, {"", "", ""}}));

    run("mailings.recipients", {{"fields", {" First ", "Last"}}, {"rows", {{" Jo ", "Li\t", "extra"}, {"Al"}}}});
    EXPECT_EQ(s.merge.fields, (std::vector<std::string>{"First", "Last"}));
    EXPECT_EQ(s.merge.all, (Rows{{" Jo ", "Li\t"}, {"Al", ""}}));
    // No rows under given fields is a list with 0 records, whereas a text with only blank rows is
    // refused as empty below.
    EXPECT_EQ(run("mailings.recipients", {{"rows", json::array()}, {"fields", {"X"}}})["records"], 0);

    struct Case {
        json args;
        const char* error;
    };
    // `encoding` matters only for bytes in `data`: beside `csv`, which is already text, an unknown
    // name is ignored and the command succeeds, for which `fails` gives "(succeeded)". Beside
    // `data` the same name is refused, trimmed in the message.
    const Case cases[] = {
        {json::object(), "bad parameters: `csv`, `path`, `data` or `rows` required"},
        {json::array(), "bad parameters: `csv`, `path`, `data` or `rows` required"},
        {{{"rows", {{1, 2}}}}, "bad parameters: `fields` is required when `rows` are arrays"},
        {{{"data", "***"}}, "bad parameters: `data` isn't valid base64"},
        {{{"csv", "\t\t\n\n"}}, "the recipient list is empty"},
        {{{"csv", "a"}, {"encoding", "klingon"}}, "(succeeded)"},
        {{{"data", "YSxiCjEsMg=="}, {"encoding", " klingon "}}, "bad parameters: unknown `encoding` `klingon`"},
        {{{"data", "UEsDBAo="}, {"path", "list.xlsx"}},
         "not a valid spreadsheet package (invalid Zip archive: Could not find EOCD)"},
        {{{"data", "PGh0bWw+"}, {"path", "list.XLSX"}},
         "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it as "
         ".xlsx or .csv and select it again"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("mailings.recipients", c.args), c.error) << c.args.dump();
    // Text from bytes: in the encoding named, else the one the bytes show (a spreadsheet
    // program's "Unicode text" is UTF-16 with a byte-order mark).
    const std::pair<json, Rows> decoded[] = {
        {{{"data", "//5OAGEAbQBlAAkAQwBpAHQAeQANAAoASgBvAHMA6QAJAFAAYQByAGkAcwANAAoA"}},
         {{"Name", "City"}, {"Jos\u00E9", "Paris"}}},
        {{{"data", "lryRTwqOUpNjCg=="}, {"encoding", " shift_jis "}}, {{"\u540D\u524D"}, {"\u5C71\u7530"}}},
        {{{"data", "TmFtZQpKb3PpCg=="}, {"encoding", "latin1"}}, {{"Name"}, {"Jos\u00E9"}}},
        {{{"data", "77u/TmFtZQpKb3NlCg=="}}, {{"Name"}, {"Jose"}}},  // a UTF-8 byte-order mark
    };
    // `headers` isn't given, so the first decoded row becomes the fields and the rest the records.
    for (const auto& [args, rows] : decoded) {
        run("mailings.recipients", args);
        EXPECT_EQ(s.merge.fields, rows.front()) << args.dump();
        EXPECT_EQ(s.merge.all, Rows(rows.begin() + 1, rows.end())) << args.dump();
    }
}

TEST_F(Recipients, FilterAndSortCommands) {
    load_list();
    // The records that merge are copies of the list's rows, in merge order.
    const auto rows_at = [&](std::vector<std::size_t> at) {
        Rows out;
        for (const std::size_t i : at) out.push_back(s.merge.all.at(i));
        return out;
    };
    // A bare string for `sort` stands for one ascending key, and `!=` is another spelling of
    // notEqual. The reply gives the normalized form of both. Bob is left out, and Cy's 10 comes
    // before Ann's 250.
    json r = run("mailings.filterRecipients",
                 {{"rules", {{{"field", " city "}, {"comparison", "!="}, {"value", "Lyon"}}}}, {"sort", "Amount"}});
    EXPECT_EQ(r, json::parse(R"({"records": 2, "of": 3,
        "rules": [{"field": "City", "op": "notEqual", "value": "Lyon", "join": "and"}],
        "sort": [{"field": "Amount", "descending": false}]})"));
    EXPECT_EQ(s.merge.records, rows_at({2, 0}));

    // A null `rules` clears the filter and keeps the sort; {} clears both.
    r = run("mailings.filterRecipients", {{"rules", nullptr}});
    EXPECT_EQ(r["records"], 3);
    EXPECT_EQ(r["sort"].size(), 1u);
    EXPECT_EQ(s.merge.records, rows_at({2, 1, 0}));
    r = run("mailings.filterRecipients", json::object());
    EXPECT_EQ(r["sort"], json::array());
    EXPECT_EQ(s.merge.records, rows_at({0, 1, 2}));
    // Members other than the two count as neither: the keys go as well.
    run("mailings.filterRecipients", {{"sort", "Amount"}});
    r = run("mailings.filterRecipients", {{"records", 1}});
    EXPECT_EQ(r["sort"], json::array());
    EXPECT_EQ(s.merge.records, rows_at({0, 1, 2}));

    // A value is stored as text, null as the empty text. A `join` that isn't text falls back to
    // "and", while a text that is neither word, such as the empty one, is refused further down.
    r = run("mailings.filterRecipients", {{"rules",
                                           {{{"field", "Name"}, {"value", 5}, {"join", " OR "}},
                                            {{"field", "Name"}, {"value", nullptr}, {"join", 3}}}}});
    EXPECT_EQ(r["rules"][0]["value"], "5");
    EXPECT_EQ(r["rules"][0]["join"], "or");
    EXPECT_EQ(r["rules"][1]["value"], "");
    EXPECT_EQ(r["rules"][1]["join"], "and");

    // The state that every refused command below must leave untouched. A rule without `op` tests
    // for equality.
    const json before = run("mailings.filterRecipients", {{"rules", {{{"field", "City"}, {"value", "Paris"}}}}});
    json many = json::array();
    for (int i = 0; i < 64; ++i) many.push_back({{"field", "Name"}, {"op", "notBlank"}});
    EXPECT_EQ(fails("mailings.filterRecipients", {{"rules", many}}), "(succeeded)");
    // The 64 rules just accepted replaced the filter, so it is set again to match `before`; the
    // rule added next makes 65, one over the limit.
    run("mailings.filterRecipients", {{"rules", {{{"field", "City"}, {"value", "Paris"}}}}});
    many.push_back({{"field", "Name"}});
    struct Case {
        json args;
        const char* error;
    };
    const Case cases[] = {
        {{{"rules", many}}, "bad parameters: at most 64 filter rules"},
        {{{"rules", "City"}}, "bad parameters: `rules` must be an array of {field, op, value, join}"},
        {{{"rules", {{{"value", "x"}}}}}, "bad parameters: each rule needs a `field`"},
        {{{"rules", {{{"field", "Zip"}}}}}, "bad parameters: no field named `Zip` in the recipient list"},
        {{{"rules", {{{"field", "City"}, {"join", ""}}}}}, "bad parameters: `join` must be \"and\" or \"or\""},
        {{{"rules", {{{"field", "City"}, {"op", "near"}}}}},
         "bad parameters: unknown `op` `near`; one of equal, notEqual, less, greater, lessOrEqual, greaterOrEqual, "
         "blank, notBlank, contains, notContains"},
        {{{"sort", 5}}, "bad parameters: `sort` must be an array of {field, descending}"},
        {{{"sort", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}}}, "bad parameters: at most 8 sort keys"},
        {{{"sort", {7}}}, "bad parameters: each sort key needs a `field`"},
    };
    // Comparing the whole filter state after each failure shows that arguments are checked in full
    // before anything is stored. A command that stored its rules first would fail here even with
    // the right message.
    for (const Case& c : cases) {
        EXPECT_EQ(fails("mailings.filterRecipients", c.args), c.error) << c.args.dump();
        EXPECT_EQ(cmd::mailings::filter_result(s), before) << c.args.dump();
    }

    // Sorting leaves the rules alone, so only the two Paris records are ordered, 250 before 10.
    // Called without arguments, the command clears the keys.
    r = run("mailings.sortRecipients", {{"field", "amount"}, {"descending", true}});
    EXPECT_EQ(r["rules"], before["rules"]);  // the filter stays
    EXPECT_EQ(s.merge.records, rows_at({0, 2}));
    EXPECT_EQ(run("mailings.sortRecipients")["sort"], json::array());

    // A new list drops the filter.
    load_list();
    EXPECT_EQ(cmd::mailings::filter_result(s)["rules"], json::array());
}

// Rebuilding the records also brings the merge fields of the document up to date.
TEST_F(Recipients, ApplyingTheFilterRefreshesTheMergeFields) {
    load("x");
    load_list();
    caret(0, 1);
    run("mailings.insertField", {{"field", "Name"}});
    run("mailings.preview", {{"value", true}});
    EXPECT_EQ(para(0).plain_text(), "xAnn");
    // The filter state is set directly, without a command, so `apply_filter` alone must rebuild
    // the records and refresh the field. Cy has the lowest amount, becomes the first record and is
    // the one previewed.
    s.merge.sort = {{"Amount", false}};
    mm::apply_filter(s);
    EXPECT_EQ(para(0).plain_text(), "xCy");
    // No record passes this rule, so there is nothing to preview: the preview is switched off and
    // the field shows its name in guillemets again.
    s.merge.rules = {{"City", "Nowhere", false, mm::FilterOp::equal}};
    mm::apply_filter(s);
    EXPECT_FALSE(s.merge.preview);
    EXPECT_EQ(para(0).plain_text(), "x\u00ABName\u00BB");
}

}  // namespace recipients_tests
}  // namespace quirewell::engine
