// The workbook readers of recipient lists: the row store, number and date display, xlsx
// packages and worksheets, OpenDocument spreadsheets, legacy .xls workbooks, and the front,
// on real files compared with openpyxl and xlrd reading the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cfb/cfb.hpp"
#include "formats/sheet/readers.hpp"
#include "formats/sheet/sheet.hpp"
#include "testing/testdata.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::sheet {
namespace {

namespace fs = std::filesystem;

std::string sheet_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string sheet_data(std::string_view name) {
    return sheet_file(fs::path(testing::testdata_dir()) / "sheets" / std::string(name));
}

std::string sheet_run(const std::string& cmd) {
    const fs::path out = fs::temp_directory_path() / ("qw-sheet-" + std::to_string(::getpid()) + ".txt");
    if (std::system((cmd + " > " + out.string() + " 2>/dev/null").c_str()) != 0) return "(failed)";
    std::string s = sheet_file(out);
    fs::remove(out);
    return s;
}

// Rows as lines of cells joined by "|", line feeds in cells written as "\n".
std::string dump(const Rows& rows) {
    std::string out;
    for (const Row& r : rows) {
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i) out += '|';
            for (char c : r[i]) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        out += '\n';
    }
    return out;
}

Rows read_sheet(std::string_view bytes, SheetSel sel = SheetIndex{0}) {
    auto r = read_rows(bytes, sel);
    EXPECT_TRUE(r) << r.error();
    return r ? r->rows : Rows();
}

std::string fail_of(std::string_view bytes, SheetSel sel = SheetIndex{0}) {
    auto r = read_rows(bytes, sel);
    return r ? std::string("(succeeded)") : r.error();
}

// ---- Row store ----

TEST(SheetGrid, DropsBlankRowsAndCutsTrailingBlanks) {
    Grid g;
    g.push({"", "", ""}, 1);
    g.push({"a", "", ""}, 1);
    g.push({"", "b"}, 1);
    g.push({"x"}, 0);
    EXPECT_EQ(g.rows, (Rows{{"a"}, {"", "b"}}));
    EXPECT_EQ(g.cells, 3u);
}

TEST(SheetGrid, RowAndCellCaps) {
    Grid g;
    g.push({"r"}, 5);
    EXPECT_EQ(g.rows.size(), 5u);
    g.rows.resize(99'998);
    g.push({"r"}, 5);
    EXPECT_EQ(g.rows.size(), 100'000u);

    Grid c;
    c.cells = 1'999'999;
    c.push({"a", "b", "c"}, 1);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0], Row{"a"});
    c.push({"d"}, 3);
    EXPECT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.cells, 2'000'000u);
}

TEST(SheetGrid, PushCappedCountsCharacters) {
    std::string t(32'766, 'a');
    push_capped(t, "xyz");
    EXPECT_EQ(t.size(), 32'767u);
    EXPECT_EQ(t.back(), 'x');
    push_capped(t, "q");
    EXPECT_EQ(t.size(), 32'767u);
    // Characters, not bytes: two-byte characters fill the same budget.
    std::string u;
    for (int i = 0; i < 32'766; ++i) u += "\u00E9";
    push_capped(u, "\u00E9\u00E9");
    EXPECT_EQ(u.size(), 2u * 32'767u);
}

// ---- Display ----

TEST(SheetDisplay, SerialDates) {
    struct Case {
        bool d1904;
        DateKind kind;
        double x;
        std::optional<std::string> want;
    } cases[] = {
        {false, DateKind::Date, 0, "1899-12-31"},
        {false, DateKind::Date, 1, "1900-01-01"},
        {false, DateKind::Date, 59, "1900-02-28"},
        {false, DateKind::Date, 60, "1900-02-28"},
        {false, DateKind::Date, 61, "1900-03-01"},
        {false, DateKind::Date, 45000, "2023-03-15"},
        {false, DateKind::DateTime, 45000.5, "2023-03-15 12:00"},
        {false, DateKind::Time, 0.75, "18:00"},
        {false, DateKind::Time, 0.0000116, "00:00:01"},
        {false, DateKind::DateTime, 44999.999999, "2023-03-15 00:00"},
        {true, DateKind::Date, 0, "1904-01-01"},
        {false, DateKind::DateTime, 2'958'465.5, "9999-12-31 12:00"},
        {false, DateKind::Date, 2'958'466, std::nullopt},
        {false, DateKind::Date, -1, std::nullopt},
        {false, DateKind::Date, std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(serial_date(c.d1904, c.kind, c.x), c.want) << c.x;
}

TEST(SheetDisplay, IsoDates) {
    struct Case {
        std::string_view in;
        std::optional<std::string> want;
    } cases[] = {
        {"2024-03-05T14:30:00Z", "2024-03-05 14:30"},
        {"2024-03-05T00:00:00", "2024-03-05"},
        {"2024-03-05T14:30:15.250+01:00", "2024-03-05 14:30:15"},
        {"2024-03-05T14:30:00-05:30", "2024-03-05 14:30"},
        {"2024-3-05", "2024-03-05"},
        {"2024-02-30", "2024-02-30"},
        {"2024-03-05T09:15", "2024-03-05 09:15"},
        {"2024-13-01", std::nullopt},
        {"2024-03", std::nullopt},
        {"2024-03-5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(iso_datetime(c.in), c.want) << c.in;
}

TEST(SheetDisplay, Numbers) {
    struct Case {
        double x;
        std::string_view want;
    } cases[] = {
        {42, "42"},
        {-7, "-7"},
        {1e15, "1E15"},
        {0.1 + 0.2, "0.3"},
        {1.5e-10, "1.5E-10"},
        {123.456, "123.456"},
        {1.0 / 3, "0.333333333333333"},
        {1.5e20, "1.5E20"},
        {1e-10, "1E-10"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-0.5, "-0.5"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(number(c.x), c.want) << c.x;
}

TEST(SheetDisplay, FormatCodes) {
    struct Case {
        std::string_view code;
        std::optional<DateKind> want;
    } cases[] = {
        {"yyyy-mm-dd", DateKind::Date},
        {"d/m/yy h:mm", DateKind::DateTime},
        {"h:mm AM/PM", DateKind::Time},
        {"mmm", DateKind::Date},
        {"mm:ss", DateKind::Time},
        {"[h]:mm:ss", DateKind::Time},
        {"#,##0.00", std::nullopt},
        {"0\"d\"", std::nullopt},
        {"General", std::nullopt},
        {"", std::nullopt},
        {"General;yyyy-mm-dd", std::nullopt},
        {"[Red]0.00\\d", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(custom_date(c.code), c.want) << c.code;
    EXPECT_EQ(builtin_kind(14), DateKind::Date);
    EXPECT_EQ(builtin_kind(20), DateKind::Time);
    EXPECT_EQ(builtin_kind(22), DateKind::DateTime);
    EXPECT_EQ(builtin_kind(47), DateKind::Time);
    EXPECT_EQ(builtin_kind(58), DateKind::Date);
    EXPECT_EQ(builtin_kind(0), std::nullopt);
    EXPECT_EQ(builtin_kind(23), std::nullopt);
}

// ---- Real files against openpyxl and xlrd ----

// What openpyxl (xlsx) or xlrd (xls) read of every sheet, cell values written in our display
// forms, blank rows and trailing blank cells left out.
constexpr const char* kPeer = R"PY(
import sys, datetime, decimal, re
path, kind = sys.argv[1], sys.argv[2]
def num(x):
    if x != x: return 'NaN'
    if x in (float('inf'), float('-inf')): return 'inf' if x > 0 else '-inf'
    if float(x).is_integer() and abs(x) < 1e15: return str(int(x))
    y = float('%.14e' % x)
    if abs(y) >= 1e15 or abs(y) < 1e-9:
        m, e = repr(y).split('e') if 'e' in repr(y) else ('%r' % y, '0')
        return m.replace('.0', '') + 'E' + str(int(e))
    return format(decimal.Decimal(repr(y)), 'f')
def two(t):
    s = '%02d:%02d' % (t.hour, t.minute)
    return s + (':%02d' % t.second if t.second else '')
def out(rows):
    for r in rows:
        while r and r[-1] == '': r.pop()
        if r: print('|'.join(c.replace('\n', '\\n') for c in r))
if kind == 'xlsx':
    import openpyxl
    wb = openpyxl.load_workbook(path, data_only=True)
    for ws in wb.worksheets:
        print('== ' + ws.title)
        rows = []
        for row in ws.iter_rows():
            cells = []
            for c in row:
                v = c.value
                if v is None: cells.append('')
                elif isinstance(v, bool): cells.append('TRUE' if v else 'FALSE')
                elif isinstance(v, datetime.datetime):
                    f = c.number_format.lower()
                    d = '%04d-%02d-%02d' % (v.year, v.month, v.day)
                    cells.append(d + ' ' + two(v) if ('h' in f or 's' in f) else d)
                elif isinstance(v, datetime.time): cells.append(two(v))
                elif isinstance(v, datetime.timedelta):
                    t = round(v.total_seconds()) % 86400
                    cells.append(two(datetime.time(t // 3600, t // 60 % 60, t % 60)))
                elif isinstance(v, datetime.date): cells.append('%04d-%02d-%02d' % (v.year, v.month, v.day))
                elif isinstance(v, (int, float)): cells.append(num(v))
                else: cells.append(str(v))
            rows.append(cells)
        out(rows)
else:
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=True)
    for ws in wb.sheets():
        print('== ' + ws.name)
        rows = []
        for i in range(ws.nrows):
            cells = []
            for j in range(ws.ncols):
                c = ws.cell(i, j)
                if c.ctype in (0, 6): cells.append('')
                elif c.ctype == 1: cells.append(c.value)
                elif c.ctype == 4: cells.append('TRUE' if c.value else 'FALSE')
                elif c.ctype == 5: cells.append(xlrd.error_text_from_code.get(c.value, '#N/A'))
                elif c.ctype == 3:
                    fmt = re.sub(r'\[[^]]*\]', '', wb.format_map[wb.xf_list[c.xf_index].format_key].format_str.lower())
                    if 'd' not in fmt and 'y' not in fmt:
                        t = round((c.value - int(c.value)) * 86400)
                        cells.append(two(datetime.time(t // 3600, t // 60 % 60, t % 60)))
                        continue
                    t = xlrd.xldate.xldate_as_tuple(c.value, wb.datemode)
                    d = '%04d-%02d-%02d' % t[:3]
                    tm = datetime.time(*t[3:])
                    if t[:3] == (0, 0, 0): cells.append(two(tm))
                    else: cells.append(d + (' ' + two(tm) if ('h' in fmt or 's' in fmt) else ''))
                else: cells.append(num(c.value))
            rows.append(cells)
        out(rows)
)PY";

std::string ours(std::string_view bytes) {
    std::string s;
    auto names = sheet_names(bytes);
    EXPECT_TRUE(names) << names.error();
    if (!names) return s;
    for (std::size_t i = 0; i < names->size(); ++i) {
        s += "== " + (*names)[i] + "\n";
        auto r = read_rows(bytes, SheetIndex{i});
        EXPECT_TRUE(r) << r.error();
        if (r) s += dump(r->rows);
    }
    return s;
}

std::string peer(const fs::path& p, std::string_view kind) {
    const fs::path script = fs::temp_directory_path() / ("qw-sheet-peer-" + std::to_string(::getpid()) + ".py");
    std::ofstream(script) << kPeer;
    std::string got = sheet_run("/usr/bin/python3 " + script.string() + " '" + p.string() + "' " + std::string(kind));
    fs::remove(script);
    return got;
}

bool has_module(const char* m) {
    return std::system(("/usr/bin/python3 -c 'import " + std::string(m) + "' 2>/dev/null").c_str()) == 0;
}

TEST(SheetRealFiles, XlsxEqualsOpenpyxl) {
    if (!has_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
    for (const char* name : {"date.xlsx", "date_1904.xlsx", "inlineStr_with_value.xlsx", "errors.xlsx", "SampleSS.xlsx",
                             "any_sheets.xlsx"}) {
        const fs::path p = fs::path(testing::testdata_dir()) / "sheets" / name;
        EXPECT_EQ(ours(sheet_file(p)), peer(p, "xlsx")) << name;
    }
}

TEST(SheetRealFiles, XlsEqualsXlrd) {
    if (!has_module("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
    for (const char* name :
         {"date.xls", "date_1904.xls", "SampleSS.xls", "biff5-rich-text-string.xls", "any_sheets.xls"}) {
        const fs::path p = fs::path(testing::testdata_dir()) / "sheets" / name;
        EXPECT_EQ(ours(sheet_file(p)), peer(p, "xls")) << name;
    }
}

// A workbook written by openpyxl: numbers, dates and times, shared strings, blank cells and rows,
// booleans and three sheets; we read what openpyxl reads back.
TEST(SheetRealFiles, OpenpyxlFixtureReadsAsOpenpyxlReadsIt) {
    if (!has_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
    const fs::path out = fs::temp_directory_path() / ("qw-sheet-fixture-" + std::to_string(::getpid()) + ".xlsx");
    const std::string script = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'People'
ws.append(['Name', 'City', 'Born', 'Amount', 'Member'])
ws.append(['Ann', 'Paris', datetime.date(1980, 5, 17), 250, True])
ws.append(['Bob', None, datetime.datetime(2023, 3, 15, 12, 30), 0.1 + 0.2, False])
ws.append([])
ws.append(['Cy', 'Lyon', None, -7.25, None, None, 'far'])
ws['C6'] = datetime.time(18, 0, 5)
ws['A7'] = 'Mot\u00f6rhead \u65e5\u672c'
n = wb.create_sheet('Numbers')
n.append([1e20, 1.5e-10, 123456789012345678, 1 / 3])
n['B3'] = 45000
n['B3'].number_format = 'yyyy-mm-dd'
wb.create_sheet('Empty')
wb.save(sys.argv[1])
)PY";
    const fs::path py = fs::temp_directory_path() / ("qw-sheet-fixture-" + std::to_string(::getpid()) + ".py");
    std::ofstream(py) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + py.string() + " " + out.string()).c_str()), 0);
    const std::string bytes = sheet_file(out);
    EXPECT_EQ(detect(bytes), SheetKind::Xlsx);
    EXPECT_EQ(*sheet_names(bytes), (std::vector<std::string>{"People", "Numbers", "Empty"}));
    EXPECT_EQ(ours(bytes), peer(out, "xlsx"));
    EXPECT_EQ(dump(read_sheet(bytes, SheetName{" people "})),
              "Name|City|Born|Amount|Member\nAnn|Paris|1980-05-17|250|TRUE\nBob||2023-03-15 12:30|0.3|FALSE\n"
              "Cy|Lyon||-7.25|||far\n||18:00:05\nMot\u00f6rhead \u65e5\u672c\n");
    fs::remove(out);
    fs::remove(py);
}

TEST(SheetRealFiles, OdsSheetsAndRows) {
    const std::string date = sheet_data("date.ods");
    EXPECT_EQ(detect(date), SheetKind::Ods);
    auto r = read_rows(date, SheetIndex{0});
    ASSERT_TRUE(r) << r.error();
    // Dates with and without a time, durations with fractional seconds rounded.
    EXPECT_EQ(dump(r->rows), "2021-01-01|15\n2021-01-01 10:10:10|16\n10:10:10|17\n10:10:10|18\n");
    const std::string any = sheet_data("any_sheets.ods");
    EXPECT_EQ(*sheet_names(any), (std::vector<std::string>{"Visible", "Hidden", "VeryHidden", "Chart"}));
    const std::string sample = sheet_data("SampleSS.ods");
    EXPECT_EQ(dump(read_sheet(sample)), dump(read_sheet(sheet_data("SampleSS.xlsx"))));
}

TEST(SheetRealFiles, XlsRefusalsAndHiddenSheets) {
    EXPECT_EQ(detect(sheet_data("date.xls")), SheetKind::Xls);
    EXPECT_EQ(sheet_names(sheet_data("password.xls")).error(),
              "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select "
              "it again");
    EXPECT_EQ(*sheet_names(sheet_data("any_sheets.xls")), *sheet_names(sheet_data("any_sheets.xlsx")));
}

}  // namespace
}  // namespace quirewell::formats::sheet
