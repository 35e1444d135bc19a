// Mail-merge recipient lists read from files other programs wrote: workbooks (xlsx, OpenDocument
// and legacy xls files by path or as bytes, the choice of sheet, the readers' refusals shown
// unchanged) and delimited text, with the filter and sort rules applied to what they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/mailings/recipients.hpp"
#include "testing/testdata.hpp"

namespace quirewell::engine {
namespace recipient_workbooks_tests {

using nlohmann::json;
using Rows = std::vector<std::vector<std::string>>;

std::string sheet_path(const char* name) {
    return (std::filesystem::path(quirewell::testing::testdata_dir()) / "sheets" / name).string();
}

std::string csv_path(const char* name) {
    return (std::filesystem::path(quirewell::testing::testdata_dir()) / "csv" / name).string();
}

std::string sheet_base64(const char* name) {
    std::ifstream f(sheet_path(name), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    return cmd::insert::base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

class RecipientWorkbooks : public testing::CommandTest {};

TEST_F(RecipientWorkbooks, SeveralSheetsAskForAChoiceAndLoadNothing) {
    run("mailings.recipients", {{"csv", "Old\nx"}});
    const json r = run("mailings.recipients", {{"path", sheet_path("any_sheets.xlsx")}});
    EXPECT_EQ(r, json::parse(R"({"sheets": ["Visible", "Hidden", "VeryHidden"], "chooseSheet": true})"));
    EXPECT_EQ(s.merge.fields, std::vector<std::string>{"Old"});

    // The same workbook as bytes, its first sheet by number: the first non-blank row names the fields.
    EXPECT_EQ(run("mailings.recipients", {{"data", sheet_base64("any_sheets.xlsx")}, {"sheet", 1}}),
              json::parse(R"({"fields": ["1", "2"], "records": 3, "sheet": "Visible"})"));
    EXPECT_EQ(s.merge.all, (Rows{{"3", "4"},
                                 {"5", "6"},
                                 {"This workbook contains 4 sheets: Visible, Hidden, VeryHidden "
                                  "and Chart",
                                  ""}}));
}

TEST_F(RecipientWorkbooks, EveryKindReadsBySheetNameOrNumber) {
    for (const char* name : {"SampleSS.xlsx", "SampleSS.ods", "SampleSS.xls"}) {
        EXPECT_EQ(run("mailings.recipients", {{"path", sheet_path(name)}, {"sheet", " sheet number 2"}})["sheet"],
                  "Sheet Number 2")
            << name;
        EXPECT_EQ(s.merge.fields, std::vector<std::string>{"Start of 2nd sheet"}) << name;
        EXPECT_EQ(s.merge.all, (Rows{{"Sheet 2 row 2"}, {"I'm in bold blue, on a yellow background"}, {"cb=1"}, {"1"}}))
            << name;
        // A whole number written with a fraction part is a number all the same.
        EXPECT_EQ(run("mailings.recipients", {{"path", sheet_path(name)}, {"sheet", 2.0}})["sheet"], "Sheet Number 2")
            << name;
        run("mailings.recipients", {{"path", sheet_path(name)}, {"sheet", 1}, {"headers", false}});
        EXPECT_EQ(s.merge.fields, (std::vector<std::string>{"Column 1", "Column 2"})) << name;
        EXPECT_EQ(s.merge.all.size(), 3u) << name;
    }
    // One sheet only: read without asking.
    EXPECT_EQ(run("mailings.recipients", {{"path", sheet_path("date.xls")}}),
              json::parse(R"({"fields": ["2021-01-01", "15"], "records": 2, "sheet": "Sheet1"})"));
    EXPECT_EQ(s.merge.all, (Rows{{"2021-01-02", "16"}, {"15:10:10", "17"}}));
}

// The records that merge, as the values of one column.
std::vector<std::string> column_of_records(const engine::cmd::mailings::MergeState& merge, std::size_t column) {
    std::vector<std::string> out;
    for (const auto& record : merge.records) out.push_back(record.at(column));
    return out;
}

TEST_F(RecipientWorkbooks, TextListsFilterAndSortByNumberThenText) {
    // A statistics program's export: quoted headings, numbers, and percents (text, not numbers).
    EXPECT_EQ(run("mailings.recipients", {{"path", csv_path("test-columnar.csv")}}),
              json::parse(R"({"fields": ["Record Number", "Square of the Record Number", "Description of the Row",
                  "Percent Done", "Percent Increment", "date", "datetime", "time"], "records": 11})"));
    json r = run("mailings.filterRecipients",
                 {{"rules",
                   {{{"field", " square of the record number"}, {"op", "Greater Than"}, {"value", 30}},
                    {{"field", "PERCENT INCREMENT"}, {"value", " m "}, {"join", "or"}}}},
                  {"sort", {{{"field", "Percent Done"}, {"descending", true}}}}});
    EXPECT_EQ(r["records"], 6);
    EXPECT_EQ(r["of"], 11);
    EXPECT_EQ(column_of_records(s.merge, 3), (std::vector<std::string>{"90%", "80%", "70%", "60%", "100%", "0%"}));
    r = run("mailings.sortRecipients", {{"field", "Square of the Record Number"}, {"descending", true}});
    EXPECT_EQ(r["rules"].size(), 2u);
    EXPECT_EQ(column_of_records(s.merge, 0), (std::vector<std::string>{"10", "9", "8", "7", "6", "0"}));

    // An office suite's export with a title row, blank rows and a note below the table: the
    // title names the fields, the blank rows are gone, and texts sort after every number.
    EXPECT_EQ(run("mailings.recipients", {{"path", csv_path("testCSV.csv")}}),
              json::parse(R"({"fields": ["Sample CSV File - Numbers and their Squares", "Column 2", "Column 3"],
                  "records": 17})"));
    r = run("mailings.filterRecipients",
            {{"rules", {{{"field", "Column 3"}, {"op", ">"}, {"value", "100"}}}}, {"sort", "column 3"}});
    EXPECT_EQ(column_of_records(s.merge, 2),
              (std::vector<std::string>{"121", "144", "169", "196", "225", "", "Square"}));
    EXPECT_EQ(s.merge.records[5][0], "Written and saved in Apache OpenOffice.\n");

    // Quoted commas and line breaks stay in their cells; numbers compare by value.
    run("mailings.recipients", {{"path", csv_path("comma_in_quotes.csv")}, {"headers", false}});
    EXPECT_EQ(s.merge.fields, (std::vector<std::string>{"Column 1", "Column 2", "Column 3", "Column 4", "Column 5"}));
    run("mailings.filterRecipients", {{"rules", {{{"field", "Column 5"}, {"op", "eq"}, {"value", "8123"}}}}});
    EXPECT_EQ(s.merge.records, (Rows{{"John", "Doe", "120 any st.", "Anytown, WW", "08123"}}));
    run("mailings.recipients", {{"path", csv_path("newlines_crlf.csv")}});
    run("mailings.filterRecipients", {{"rules", {{{"field", "a"}, {"op", "contains"}, {"value", " TIME "}}}}});
    EXPECT_EQ(s.merge.records, (Rows{{"Once upon \na time", "5", "6"}}));
}

TEST_F(RecipientWorkbooks, RefusalsPassThrough) {
    struct Case {
        json args;
        const char* error;
    };
    const Case cases[] = {
        {{{"path", sheet_path("password.xls")}},
         "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it again"},
        {{{"path", sheet_path("SampleSS.xlsx")}, {"sheet", 4}}, "the workbook has 3 sheets; there is no sheet 4"},
        {{{"path", sheet_path("SampleSS.ods")}, {"sheet", "Nope"}}, "no sheet named \"Nope\""},
        {{{"path", sheet_path("SampleSS.xlsx")}, {"sheet", 0}},
         "bad parameters: `sheet` must be a sheet name or number"},
        {{{"path", sheet_path("SampleSS.xlsx")}, {"sheet", 1.5}},
         "bad parameters: `sheet` must be a sheet name or number"},
        {{{"path", sheet_path("SampleSS.xlsx")}, {"sheet", -2}},
         "bad parameters: `sheet` must be a sheet name or number"},
        {{{"data", "UEsDBAo="}, {"path", "list.xlsx"}},
         "not a valid spreadsheet package (invalid Zip archive: Could not find EOCD)"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("mailings.recipients", c.args), c.error) << c.args.dump();
}

TEST(RecipientFileNames, TheExtensionOfTheLastComponentDecides) {
    struct Case {
        const char* path;
        std::optional<std::string> extension;
        bool workbook;
    };
    const Case cases[] = {
        {"/home/u/List.CSV", "csv", false},
        {"/home/u/List.XLSX", "xlsx", true},
        {"old.Xls", "xls", true},
        {"a/b.ods", "ods", true},
        {"book.xlsm", "xlsm", true},
        {"/home/u/.csv", std::nullopt, false},
        {"/tmp/.xlsx", std::nullopt, false},
        {"..", std::nullopt, false},
        {"dir.xlsx/list", std::nullopt, false},
        {"a.tar.xls", "xls", true},
        {"xlsx", std::nullopt, false},
        {"list.xlsx.txt", "txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cmd::mailings::extension(c.path), c.extension) << c.path;
        EXPECT_EQ(cmd::mailings::is_spreadsheet_name(c.path), c.workbook) << c.path;
    }
}

TEST_F(RecipientWorkbooks, OnlyASpreadsheetNamedWebPageIsRefused) {
    const std::string page = "<html>Name,City</html>\nAda,Paris\n";
    const std::string data =
        cmd::insert::base64_encode({reinterpret_cast<const std::uint8_t*>(page.data()), page.size()});
    EXPECT_EQ(fails("mailings.recipients", {{"data", data}, {"path", "/tmp/List.XLS"}}),
              "this spreadsheet file is a web page (HTML), not a workbook; open it in a spreadsheet program, save it "
              "as .xlsx or .csv and select it again");
    // A name that is only an extension is not a workbook's: the text is read as a list.
    EXPECT_EQ(run("mailings.recipients", {{"data", data}, {"path", "/tmp/.xls"}})["records"], 1);
}

}  // namespace recipient_workbooks_tests
}  // namespace quirewell::engine
