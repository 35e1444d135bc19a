// The workbook readers of recipient lists: the row store, number and date display, xlsx
// packages and worksheets, OpenDocument spreadsheets, legacy .xls workbooks, and the front,
// on real files compared with openpyxl and xlrd reading the same files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cfb/cfb.hpp"
#include "formats/sheet/readers.hpp"
#include "formats/sheet/sheet.hpp"
#include "testing/testdata.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::sheet {
namespace xls::detail {
// The RK packed-number decoding, internal to the legacy reader.
double rk_number(std::uint32_t r);
}  // namespace xls::detail

// Lets EntryLimitsAndErrors look at Package's running byte count. It stands outside the unnamed
// namespace below, so it is a type of the enclosing namespace that a declaration in a header can
// also name; moved inside, it would become a different type.
struct Testing {
    static std::uint64_t total(const Package& p) { return p.total_; }
};

namespace {

namespace fs = std::filesystem;

// Reads the file in binary, so that zip and compound-file bytes arrive unchanged. A file that
// can't be opened gives an empty string and no error; the failure then shows up later, when a
// reader refuses the empty input.
std::string sheet_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string sheet_data(std::string_view name) {
    return sheet_file(fs::path(testing::testdata_dir()) / "sheets" / std::string(name));
}

// Runs a shell command and returns its standard output, passed through a temporary file. The file
// name depends on the process alone, so two calls in one process must not overlap. Paths inside
// the command must already be quoted by the caller.
std::string sheet_run(const std::string& cmd) {
    const fs::path out = fs::temp_directory_path() / ("qw-sheet-" + std::to_string(::getpid()) + ".txt");
    // A non-zero exit status gives a text that no sheet listing equals, so a broken peer script
    // fails the comparison and can't pass as an empty workbook. The script's error output is
    // discarded.
    if (std::system((cmd + " > " + out.string() + " 2>/dev/null").c_str()) != 0) return "(failed)";
    std::string s = sheet_file(out);
    fs::remove(out);
    return s;
}

// Rows as lines of cells joined by "|", line feeds in cells written as "\n".
std::string dump(const Rows& rows) {
    std::string out;
    for (const Row& r : rows) {
        // The separator goes before each cell but the first, so leading blanks and the number of
        // cells stay visible: {"", "b"} prints as "|b". An empty row would print as a bare line
        // feed.
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (i) out += '|';
            for (char c : r[i]) out += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        out += '\n';
    }
    return out;
}

// Uses EXPECT and not ASSERT because gtest's fatal assertions need a function returning void.
// After a failed read it returns no rows, so the caller goes on and its own comparison usually
// fails as well, with the reader's message already printed.
Rows read_sheet(std::string_view bytes, SheetSel sel = Index{0}) {
    auto r = read_rows(bytes, sel);
    EXPECT_TRUE(r) << r.error();
    return r ? r->rows : Rows();
}

// The counterpart of read_sheet for inputs that must be refused. An unexpected success becomes a
// text of its own, so comparing with the wanted message fails and says why.
std::string fail_of(std::string_view bytes, SheetSel sel = Index{0}) {
    auto r = read_rows(bytes, sel);
    return r ? std::string("(succeeded)") : r.error();
}

// ---- Row store ----

TEST(SheetGrid, DropsBlankRowsAndCutsTrailingBlanks) {
    Grid g;
    // A row of blanks adds nothing even though it is asked for once; the last push, asked for zero
    // times, adds nothing although it has text.
    g.push({"", "", ""}, 1);
    g.push({"a", "", ""}, 1);
    g.push({"", "b"}, 1);
    g.push({"x"}, 0);
    EXPECT_EQ(g.rows, (Rows{{"a"}, {"", "b"}}));
    // The count covers the cells kept, not those pushed: {"a", "", ""} is cut to one cell and {"",
    // "b"} keeps both, since its blank comes before text. That makes 1 + 2 = 3.
    EXPECT_EQ(g.cells, 3u);
}

TEST(SheetGrid, RowAndCellCaps) {
    Grid g;
    g.push({"r"}, 5);
    EXPECT_EQ(g.rows.size(), 5u);
    // Sets the row count directly, two short of the cap, instead of pushing that many rows. Of the
    // next five copies two fit: 99'998 + 2 = 100'000.
    g.rows.resize(99'998);
    g.push({"r"}, 5);
    EXPECT_EQ(g.rows.size(), 100'000u);

    Grid c;
    // Leaves room for one more cell under the cap of 2'000'000. The row of three is then cut to
    // its first cell and is not refused whole; the push after that finds no room and adds no row.
    c.cells = 1'999'999;
    c.push({"a", "b", "c"}, 1);
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0], Row{"a"});
    c.push({"d"}, 3);
    EXPECT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.cells, 2'000'000u);
}

TEST(SheetGrid, PushCappedCountsCharacters) {
    // One character short of the cap of 32'767, so "xyz" gives up just its "x" and the later "q"
    // adds nothing.
    std::string t(32'766, 'a');
    push_capped(t, "xyz");
    EXPECT_EQ(t.size(), 32'767u);
    EXPECT_EQ(t.back(), 'x');
    push_capped(t, "q");
    EXPECT_EQ(t.size(), 32'767u);
    // Characters, not bytes: two-byte characters fill the same budget.
    std::string u;
    // Each é takes two bytes in UTF-8. A cap counted in bytes would have stopped this text at
    // about half its length; counted in characters, one of the two pushed below still fits, which
    // makes 65'534 bytes.
    for (int i = 0; i < 32'766; ++i) u += "\u00E9";
    push_capped(u, "\u00E9\u00E9");
    EXPECT_EQ(u.size(), 2u * 32'767u);
    // A running count gives the same text, piece by piece.
    std::string counted;
    std::size_t chars = 0;
    // "a" and é take turns, starting with "a", so the first 32'767 pieces are 16'384 one-byte and
    // 16'383 two-byte characters: 49'150 bytes, which is 16'383 * 3 + 1. The remaining 7'233 calls
    // must leave both the text and the count as they are.
    for (int i = 0; i < 40'000; ++i) push_capped(counted, chars, i % 2 ? "\u00E9" : "a");
    EXPECT_EQ(chars, 32'767u);
    EXPECT_EQ(counted.size(), 32'767u / 2 * 3 + 1);
}

// A cell made of many character references reads to the cap (each reference is a piece of its
// own, and the text is not recounted for each).
TEST(SheetGrid, CellOfManyReferences) {
    // The plain run stops seven characters short of the cell cap, so seven of the 200'000
    // ampersand references fit and the rest are dropped. Counting the whole text anew for each
    // reference would make this test very slow.
    std::string refs = "<row><c t=\"inlineStr\"><is><t>" + std::string(32'760, 'a');
    for (int i = 0; i < 200'000; ++i) refs += "&amp;";
    const std::string rels =
        R"(<Relationships><Relationship Id="r1" Type="x/worksheet" Target="s.xml"/></Relationships>)";
    const std::string bytes = *zip::zip_entries(
        {{"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="r1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels", rels},
         {"xl/s.xml", "<worksheet><sheetData>" + refs + "</t></is></c></row></sheetData></worksheet>"}});
    const auto r = read_rows(bytes, Index{0});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows, (Rows{{std::string(32'760, 'a') + std::string(7, '&')}}));
}

// ---- Display ----

TEST(SheetDisplay, SerialDates) {
    // In the 1900 date system Excel numbers a 29 February 1900 that never existed, as serial 60.
    // Serials from 60 on are therefore moved back one day: 59 and 60 both show 28 February, and 61
    // shows 1 March. The 1904 system has no such day and starts at serial 0.
    struct Case {
        bool d1904;
        DateKind kind;
        double x;
        // Empty when the serial can't be shown as a date: negative, not a number, or past
        // 9999-12-31, which is serial 2'958'465. The cell readers then show the plain number, as
        // CellValues checks with -1 in a date style.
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
    // Times are rounded to the second before they are split up, so 44999.999999, which is 86'399.9
    // seconds into its day, rounds up to a full day and carries into the next date at 00:00.
    // Seconds are printed only when they are not zero.
    for (const auto& c : cases) EXPECT_EQ(serial_date(c.d1904, c.kind, c.x), c.want) << c.x;
}

TEST(SheetDisplay, IsoDates) {
    // The cases fix how lenient the parser is. A zone offset is dropped without shifting the time,
    // fractions of a second are cut, and a midnight time is left out. A one-digit month is padded
    // but a one-digit day is refused; month 13 is refused, while 30 February passes because the
    // day isn't checked against the month.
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
    // Numbers are shown with at most 15 significant digits, which turns 0.1 + 0.2, stored as
    // 0.30000000000000004, into "0.3". From 1e15 upwards and for very small values the exponent
    // form is used, with a capital E, no plus sign and no padding.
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
    // An "m" means minutes beside hours or seconds and a month otherwise, hence "mm:ss" is a time
    // and "mmm" a date. Letters that are quoted, escaped or part of a colour in brackets don't
    // count, so the "d" in 0"d", in \d and in [Red] makes no date. A date code after "General;"
    // doesn't either.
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

// The built-in ids by their ranges, and the workbook's own codes before them (an own code for a
// built-in date id that is no date makes it none).
TEST(SheetDisplay, DateKindOfFormat) {
    // An entry that holds no kind differs from no entry at all. Id 14 is present with an empty
    // kind and so stops being a date, id 20 changes from time to date, and id 164, which has no
    // built-in meaning, becomes a date only through this map.
    const FormatKinds own{{164, custom_date("yyyy-mm-dd")}, {14, std::nullopt}, {20, DateKind::Date}};
    struct Case {
        std::uint32_t id;
        // The expected kind with an empty map and with the map above. The two differ just for the
        // ids 14, 20 and 164; elsewhere the workbook's own codes must not disturb the built-in
        // ranges.
        std::optional<DateKind> plain, with_own;
    } cases[] = {
        {0, std::nullopt, std::nullopt},      {13, std::nullopt, std::nullopt},
        {14, DateKind::Date, std::nullopt},   {17, DateKind::Date, DateKind::Date},
        {18, DateKind::Time, DateKind::Time}, {20, DateKind::Time, DateKind::Date},
        {21, DateKind::Time, DateKind::Time}, {22, DateKind::DateTime, DateKind::DateTime},
        {23, std::nullopt, std::nullopt},     {26, std::nullopt, std::nullopt},
        {27, DateKind::Date, DateKind::Date}, {36, DateKind::Date, DateKind::Date},
        {37, std::nullopt, std::nullopt},     {44, std::nullopt, std::nullopt},
        {45, DateKind::Time, DateKind::Time}, {47, DateKind::Time, DateKind::Time},
        {48, std::nullopt, std::nullopt},     {49, std::nullopt, std::nullopt},
        {50, DateKind::Date, DateKind::Date}, {58, DateKind::Date, DateKind::Date},
        {59, std::nullopt, std::nullopt},     {164, std::nullopt, DateKind::Date},
        {0xFFFF, std::nullopt, std::nullopt}, {0xFFFFFFFF, std::nullopt, std::nullopt},
    };
    // The ids sit on both sides of each range's ends, such as 13 and 14, 22 and 23, or 58 and 59,
    // so a bound that is off by one shows up. The two largest ids check that values far beyond the
    // ranges give no kind.
    for (const auto& c : cases) {
        EXPECT_EQ(date_kind_of_format(c.id, {}), c.plain) << c.id;
        EXPECT_EQ(date_kind_of_format(c.id, own), c.with_own) << c.id;
    }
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

// Writes a whole workbook in the layout the peer script prints: a "== name" line for each sheet,
// then its rows. It relies on sheet_names and read_rows numbering the sheets alike, since the
// index of a name is used to select the rows.
std::string ours(std::string_view bytes) {
    std::string s;
    auto names = sheet_names(bytes);
    EXPECT_TRUE(names) << names.error();
    // The names must not be touched after an error, so the function leaves with an empty text; the
    // EXPECT above has already recorded the message.
    if (!names) return s;
    for (std::size_t i = 0; i < names->size(); ++i) {
        s += "== " + (*names)[i] + "\n";
        auto r = read_rows(bytes, Index{i});
        EXPECT_TRUE(r) << r.error();
        // A sheet that can't be read keeps its title line but gets no rows, and the loop goes on,
        // so one bad sheet doesn't hide the results of the others.
        if (r) s += dump(r->rows);
    }
    return s;
}

// Has the Python library read the same file and returns its listing, to be compared with ours().
// The kind chooses the library: "xlsx" means openpyxl, and the script takes the xlrd branch for
// other values.
std::string peer(const fs::path& p, std::string_view kind) {
    const fs::path script = fs::temp_directory_path() / ("qw-sheet-peer-" + std::to_string(::getpid()) + ".py");
    // The stream is a temporary that ends with this statement, which flushes and closes the script
    // before Python opens it. A named stream still open on the next line could leave the script
    // partly unwritten.
    std::ofstream(script) << kPeer;
    std::string got = sheet_run("/usr/bin/python3 " + script.string() + " '" + p.string() + "' " + std::string(kind));
    fs::remove(script);
    return got;
}

// Tries the import with the same interpreter that peer() runs, so a module found here is also
// there for the script. The exit status is the answer; a missing interpreter counts as a missing
// module.
bool has_module(const char* m) {
    return std::system(("/usr/bin/python3 -c 'import " + std::string(m) + "' 2>/dev/null").c_str()) == 0;
}

// Without openpyxl there is nothing to compare with, so the test is skipped and not failed. Both
// listings use the same display rules: the script repeats our number, date and blank-cell
// conventions, and a change to one side needs the same change to the other.
TEST(SheetRealFiles, XlsxEqualsOpenpyxl) {
    if (!has_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
    for (const char* name : {"date.xlsx", "date_1904.xlsx", "inlineStr_with_value.xlsx", "errors.xlsx", "SampleSS.xlsx",
                             "any_sheets.xlsx", "merge_cells.xlsx"}) {
        const fs::path p = fs::path(testing::testdata_dir()) / "sheets" / name;
        EXPECT_EQ(ours(sheet_file(p)), peer(p, "xlsx")) << name;
    }
}

TEST(SheetRealFiles, XlsEqualsXlrd) {
    if (!has_module("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
    for (const char* name : {"date.xls", "date_1904.xls", "SampleSS.xls", "biff5-rich-text-string.xls",
                             "any_sheets.xls", "merge_cells.xls"}) {
        // The path is needed in two forms: our reader gets the file's bytes, while the peer
        // process opens the file by itself.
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
    // Fatal on purpose: without the written workbook the checks below would all fail on empty
    // input and hide the cause.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + py.string() + " " + out.string()).c_str()), 0);
    const std::string bytes = sheet_file(out);
    EXPECT_EQ(detect(bytes), SheetKind::Xlsx);
    EXPECT_EQ(*sheet_names(bytes), (std::vector<std::string>{"People", "Numbers", "Empty"}));
    EXPECT_EQ(ours(bytes), peer(out, "xlsx"));
    // The lookup of " people " finds "People", so outer spaces and letter case are ignored. The
    // literal text also pins what agreeing with the peer can't: the appended empty row is gone,
    // blanks between cells stay, and a time of 18:00:05 keeps its seconds.
    EXPECT_EQ(dump(read_sheet(bytes, Name{" people "})),
              "Name|City|Born|Amount|Member\nAnn|Paris|1980-05-17|250|TRUE\nBob||2023-03-15 12:30|0.3|FALSE\n"
              "Cy|Lyon||-7.25|||far\n||18:00:05\nMot\u00f6rhead \u65e5\u672c\n");
    fs::remove(out);
    fs::remove(py);
}

// The same workbook in the strict namespaces, which the peer does not read, reads as the
// transitional one does; merged cells keep their text in the first cell, the covered ones blank.
TEST(SheetRealFiles, StrictAndMergedCells) {
    EXPECT_EQ(ours(sheet_data("SampleSS.strict.xlsx")), ours(sheet_data("SampleSS.xlsx")));
    EXPECT_EQ(ours(sheet_data("merged_cells.ods")), "== Sheet1\nA|B|C\nA|B|C\n||C\n");
}

TEST(SheetRealFiles, OdsSheetsAndRows) {
    // Inputs for the OpenDocument reader come from real files here. The last check asks that the
    // same workbook saved as .ods and as .xlsx gives identical rows.
    const std::string date = sheet_data("date.ods");
    EXPECT_EQ(detect(date), SheetKind::Ods);
    auto r = read_rows(date, Index{0});
    ASSERT_TRUE(r) << r.error();
    // Dates with and without a time, durations with fractional seconds rounded.
    EXPECT_EQ(dump(r->rows), "2021-01-01|15\n2021-01-01 10:10:10|16\n10:10:10|17\n10:10:10|18\n");
    const std::string any = sheet_data("any_sheets.ods");
    // Hidden sheets are listed along with the visible one, so they take part in the numbering that
    // Index uses.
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

// ---- Packages, relationships and the workbook part ----

constexpr std::string_view kRootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Other tests use types such as "x/worksheet" or "a/officeDocument" and are read just the same, so
// the reader goes by the end of the type and not by this full prefix. That is also what lets
// workbooks in the strict namespaces work.
constexpr std::string_view kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The values are put in without escaping, so the arguments must not contain quotes, ampersands or
// angle brackets.
std::string rel(std::string_view id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelType) + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"/>";
}

std::string zip_of(const zip::PartList& parts) { return *zip::zip_entries(parts); }

// A workbook of one worksheet (or the sheets given), with optional shared strings and styles.
std::string xlsx_of(std::string_view sheet_data_xml, std::string_view sst = {}, std::string_view styles = {},
                    std::string_view workbook_pr = {}) {
    // Targets come in both forms. This one is relative and is resolved from the workbook's folder,
    // giving xl/worksheets/sheet1.xml; the styles target begins with a slash and counts from the
    // package root.
    std::string rels = "<Relationships>" + rel("rId1", "worksheet", "worksheets/sheet1.xml");
    if (!sst.empty()) rels += rel("rId2", "sharedStrings", "sharedStrings.xml");
    if (!styles.empty()) rels += rel("rId3", "styles", "/xl/styles.xml");
    rels += "</Relationships>";
    zip::PartList parts{
        {"_rels/.rels", std::string(kRootRels)},
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\">" + std::string(workbook_pr) +
                                "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData>" + std::string(sheet_data_xml) + "</sheetData></worksheet>"},
    };
    // A part is written under the same condition as its relationship above. Keep the two in step:
    // a relationship to a part that isn't in the package makes the whole read fail, as
    // MissingPartsFail shows.
    if (!sst.empty()) parts.emplace_back("xl/sharedStrings.xml", "<sst>" + std::string(sst) + "</sst>");
    if (!styles.empty()) parts.emplace_back("xl/styles.xml", std::string(styles));
    return zip_of(parts);
}

TEST(SheetPackage, KindOfPackages) {
    const std::string wb = "<workbook/>";
    const std::string word_rels =
        R"(<Relationships><Relationship Type="http://x/officeDocument" Target="word/document.xml"/></Relationships>)";
    // The cases set out which sign decides. A workbook part wins over a content.xml beside it. An
    // office document that exists but is no workbook rules the package out, even with content.xml
    // present. Otherwise content.xml makes it OpenDocument, unless a mimetype entry names another
    // kind; the template type, also with a line feed after it, is accepted.
    struct Case {
        const char* what;
        zip::PartList parts;
        std::optional<SheetKind> kind;
    } cases[] = {
        {"workbook and content.xml", {{"xl/workbook.xml", wb}, {"content.xml", "<x/>"}}, SheetKind::Xlsx},
        {"word-processing package", {{"_rels/.rels", word_rels}, {"word/document.xml", "<w/>"}}, std::nullopt},
        {"word package with content.xml, no mimetype",
         {{"_rels/.rels", word_rels}, {"word/document.xml", "<w/>"}, {"content.xml", "<x/>"}},
         std::nullopt},
        {"content.xml without mimetype", {{"content.xml", "<x/>"}}, SheetKind::Ods},
        {"spreadsheet template mimetype",
         {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet-template\n"}, {"content.xml", "<x/>"}},
         SheetKind::Ods},
        {"text mimetype",
         {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}},
         std::nullopt},
        // The office document names no entry: the usual workbook name is used.
        {"dangling office document",
         {{"_rels/.rels",
           R"(<Relationships><Relationship Type="a/officeDocument" Target="xl/Workbook2.xml"/></Relationships>)"},
          {"xl/workbook.xml", wb}},
         SheetKind::Xlsx},
    };
    for (const auto& c : cases) EXPECT_EQ(detect(zip_of(c.parts)), c.kind) << c.what;
    // Starting like a zip archive isn't enough; the archive has to open. Detection reports "no
    // kind" for damaged and for empty input, whereas sheet_names below explains itself with a
    // message.
    EXPECT_EQ(detect("PK\x03\x04garbage"), std::nullopt);
    EXPECT_EQ(detect(""), std::nullopt);
    EXPECT_EQ(sheet_names(zip_of({{"_rels/.rels", word_rels}, {"word/document.xml", "<w/>"}})).error(),
              "not an Excel or OpenDocument spreadsheet");
    // Only the start is compared, because the text in brackets is the detail of why the package
    // couldn't be opened and isn't fixed by this test.
    EXPECT_TRUE(sheet_names("plain text").error().starts_with("not a valid spreadsheet package ("));
}

TEST(SheetPackage, RelationshipTargets) {
    // The second argument is the folder that relative targets are resolved against, here that of
    // the part owning the relationships.
    const auto rels =
        relationships(R"(<Relationships>)"
                      R"(<Relationship Id="a" Type="t" Target="/xl/worksheets/sheet1.xml"/>)"
                      R"(<Relationship Id="b" Type="t" Target="../media/x.xml"/>)"
                      R"(<Relationship Id="c" Type="t" Target="../../../../up.xml"/>)"
                      R"(<Relationship Id="d" Type="t" Target="http://example.com/" TargetMode="EXTERNAL"/>)"
                      R"(<Relationship Id="e" Type="t" Target="./a//b.xml"/>)"
                      R"(</Relationships>)",
                      "xl/worksheets");
    // Five relationships go in and four come out. The external one is left out since it names no
    // part of the package, and its mode is recognised in capitals too. The others keep their
    // order, so "e" moves up to index 3.
    ASSERT_EQ(rels.size(), 4u);
    EXPECT_EQ(rels[0].target, "xl/worksheets/sheet1.xml");
    // From xl/worksheets, ".." leads to xl, giving xl/media/x.xml. The next target climbs further
    // than the folder is deep; the surplus steps stop at the package root, leaving "up.xml". In
    // the last one "." and the empty segment between two slashes vanish.
    EXPECT_EQ(rels[1].target, "xl/media/x.xml");
    EXPECT_EQ(rels[2].target, "up.xml");
    EXPECT_EQ(rels[3].id, "e");
    EXPECT_EQ(rels[3].target, "xl/worksheets/a/b.xml");
}

TEST(SheetPackage, WorkbookSheetsAndDateSystem) {
    const std::string rels = "<Relationships>" + rel("r1", "worksheet", "worksheets/a.xml") +
                             rel("r2", "chartsheet", "chartsheets/c.xml") + rel("r3", "worksheet", "worksheets/b.xml") +
                             "</Relationships>";
    const auto book = [&](std::string_view body) {
        return zip_of({{"xl/workbook.xml", std::string(body)}, {"xl/_rels/workbook.xml.rels", rels}});
    };
    // Of five sheet elements two survive. "Chart" points to a chart sheet, "Gone" to an id that no
    // relationship has, and the first "B" carries its id in an attribute with another name, r:xid.
    // Only "A" and the second "B" lead to a worksheet.
    const std::string three =
        book(R"(<workbook xmlns:r="r"><workbookPr date1904="TRUE"/><sheets><sheet name="A" r:id="r1"/>)"
             R"(<sheet name="Chart" r:id="r2"/><sheet name="Gone" r:id="r9"/><sheet name="B" r:xid="r3"/>)"
             R"(<sheet name="B" r:id="r3"/></sheets></workbook>)");
    auto p = Package::open(three);
    ASSERT_TRUE(p);
    auto wb = workbook(*p);
    ASSERT_TRUE(wb) << wb.error();
    ASSERT_EQ(wb->sheets.size(), 2u);
    EXPECT_EQ(wb->sheets[1].name, "B");
    EXPECT_EQ(wb->sheets[1].path, "xl/worksheets/b.xml");
    EXPECT_TRUE(wb->date1904);
    // The flag is on for "1" and for "true" in either case. Other words count as off, and the
    // value isn't trimmed, so " 1" is off as well.
    for (const auto& [value, on] :
         std::vector<std::pair<std::string, bool>>{{"1", true}, {"true", true}, {"yes", false}, {" 1", false}}) {
        // Kept in a named string because of the borrowing noted below: handing book(...) straight
        // to Package::open would leave the package pointing at a destroyed temporary.
        const std::string bytes = book("<workbook><workbookPr date1904=\"" + value + "\"/></workbook>");
        auto q = Package::open(bytes);  // the package borrows the bytes
        EXPECT_EQ(workbook(*q)->date1904, on) << value;
    }
    // A workbook part cut off after its first sheet still lists it.
    const std::string cut_bytes = book(R"(<workbook xmlns:r="r"><sheets><sheet name="A" r:id="r1"/><sheet name=)");
    auto cut = Package::open(cut_bytes);
    EXPECT_EQ(workbook(*cut)->sheets.size(), 1u);
    const std::string ods_bytes = zip_of({{"content.xml", "<x/>"}});
    auto none = Package::open(ods_bytes);
    EXPECT_EQ(workbook(*none).error(), "the workbook part is missing");
}

TEST(SheetPackage, ResolveSheets) {
    // Three of these names equal "sales" once case and outer spaces are ignored, at 0, 1 and 3.
    // Taking the first such match would give 0, so the exact comparison has to run over the whole
    // list first.
    const std::vector<std::string> names{"sales ", "Sales", "Other", "sales"};
    EXPECT_EQ(*resolve(names, Name{"sales"}), 3u);  // an exact match wins, even later
    EXPECT_EQ(*resolve({"Sales", "x"}, Name{" sales "}), 0u);
    EXPECT_EQ(resolve({"Sales"}, Name{"nope"}).error(), "no sheet named \"nope\"");
    // Index counts from zero but the message counts as a person does, so Index{2} is reported as
    // sheet 3. An empty list has a message of its own, checked next.
    EXPECT_EQ(resolve({"a", "b"}, Index{2}).error(), "the workbook has 2 sheets; there is no sheet 3");
    EXPECT_EQ(resolve({}, Index{0}).error(), "the workbook has no sheets");
    EXPECT_EQ(*resolve({"a", "b"}, Index{1}), 1u);
}

TEST(SheetPackage, EntryLimitsAndErrors) {
    const std::string bytes = zip_of({{"a.xml", std::string(1000, 'x')}});
    auto p = Package::open(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->read("b.xml").error(), "b.xml is missing");
    EXPECT_EQ(p->read("a.xml")->size(), 1000u);
    // The count holds the 1000 bytes of the entry that was read; the failed read of "b.xml" before
    // it added nothing.
    EXPECT_EQ(Testing::total(*p), 1000u);
}

// However many entries the archive lists, each is found by its name: a workbook whose parts come
// after a hundred thousand others is read as any other.
TEST(SheetPackage, PartsAfterManyEntriesAreFound) {
    zip::PartList parts;
    // The filler entries are empty, so the archive is large in number and not in size. Their count
    // is above 65'535, the most that the 16-bit entry count in a plain zip end record can hold.
    // They come first, so a reader that stopped listing early would miss the workbook.
    for (int i = 0; i < 100'005; ++i) parts.emplace_back("e/" + std::to_string(i), "");
    parts.emplace_back("_rels/.rels", std::string(kRootRels));
    parts.emplace_back("xl/workbook.xml",
                       R"(<workbook xmlns:r="r"><sheets><sheet name="Data" r:id="rId1"/></sheets></workbook>)");
    parts.emplace_back("xl/_rels/workbook.xml.rels",
                       "<Relationships>" + rel("rId1", "worksheet", "worksheets/sheet1.xml") + "</Relationships>");
    parts.emplace_back("xl/worksheets/sheet1.xml",
                       "<worksheet><sheetData><row><c><v>7</v></c></row></sheetData></worksheet>");
    const std::string bytes = zip_of(parts);
    EXPECT_EQ(detect(bytes), SheetKind::Xlsx);
    const auto r = read_rows(bytes, Index{0});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows, (Rows{{"7"}}));
}

TEST(SheetXml, WalkDepthEntitiesAndErrors) {
    // The elements nest 300 deep and the walk reports the first 256 levels. The other 44 starts,
    // and the text at the bottom, are passed over without an event.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<d>";
    deep += "hidden";
    for (int i = 0; i < 300; ++i) deep += "</d>";
    std::string texts;
    std::size_t starts = 0;
    // Clears both results first, so several inputs can be tried in turn. The slash after each text
    // event makes the piece boundaries visible, including those of empty pieces.
    const auto collect = [&](std::string_view xml) {
        texts.clear();
        starts = 0;
        walk(xml, [&](const WalkEv& ev) {
            if (ev.kind == WalkEv::Kind::Text) texts += std::string(ev.text) + "/";
            if (ev.kind == WalkEv::Kind::Start) ++starts;
        });
    };
    collect(deep);
    EXPECT_EQ(starts, 256u);
    EXPECT_EQ(texts, "");
    collect("<a>x&amp;y&#x41;&bogus;<![CDATA[<z>]]></a>");
    // References and CDATA arrive as pieces of their own: "x", "&", "y", then "A" for the numeric
    // reference. The unknown reference gives an empty piece, seen as two slashes in a row. Markup
    // inside CDATA stays text.
    EXPECT_EQ(texts, "x/&/y/A//<z>/");
    collect("<a><b>one</c>two</a>");  // a mismatched end tag stops the walk
    EXPECT_EQ(texts, "one/");
    const Element el{"c", {}};
    EXPECT_EQ(attr(el, "r"), std::nullopt);
}

// ---- xlsx worksheets ----

TEST(SheetXlsx, CellReferencesAndRows) {
    // The letters are a base-26 number with A as 1, less one to count from zero: AA is 26 + 1 - 1
    // = 26, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16'383, Excel's last column. More than three
    // letters, or none, give no column.
    EXPECT_EQ(ref_col("A7"), 0u);
    EXPECT_EQ(ref_col("z1"), 25u);
    EXPECT_EQ(ref_col("AA3"), 26u);
    EXPECT_EQ(ref_col("XFD1"), 16'383u);
    EXPECT_EQ(ref_col("ABCD1"), std::nullopt);
    EXPECT_EQ(ref_col("7"), std::nullopt);

    // Rows may come out of order and are put in order by number. A cell without a reference takes
    // the column after the one before it. The second row 2 replaces C2 but leaves D2 alone, and
    // the row without a number follows it. After the unusable ABCD3 the next cell has no known
    // place and is lost, until B3 sets the column again.
    const std::string rows = R"(
        <row r="5"><c><v>a5</v></c><c><v>b5</v></c></row>
        <row r="2"><c r="C2"><v>c2</v></c><c><v>d2</v></c></row>
        <row r="2"><c r="C2"><v>C2 again</v></c></row>
        <row><c r="ABCD3"><v>lost</v></c><c><v>lost too</v></c><c r="B3"><v>b3</v></c></row>
        <row r="9"><c r="ALL9"><v>last column</v></c><c r="ALM9"><v>beyond</v></c></row>
        <row r="10"><c r="A10" t="s"><v>99</v></c><c r="B10"/></row>)";
    // ALL is column 676 + 12 * 26 + 12 = 1000, index 999, the last one kept, hence 999 separators;
    // ALM is one further and is dropped. Row 10 has a shared string that doesn't exist and an
    // empty cell, so it is blank and leaves no line.
    EXPECT_EQ(dump(read_sheet(xlsx_of(rows))), "||C2 again|d2\n|b3\na5|b5\n" + std::string(999, '|') + "last column\n");
}

TEST(SheetXlsx, CellValues) {
    // The second entry is made of formatted runs, which are joined as they stand, including the
    // space after "two". The phonetic guide beside them isn't part of the cell's text.
    const std::string sst =
        R"(<si><t>plain</t></si>)"
        R"(<si><r><t>two </t></r><r><t xml:space="preserve">runs</t></r><rPh><t>phonetic</t></rPh></si>)";
    // A cell's s attribute counts the entries of cellXfs from zero. The xf in cellStyleXfs must
    // not be counted, or each style would shift by one. Id 14 is redefined as a plain number
    // format, so style 2 shows 45000.5 and no date.
    const std::string styles =
        R"(<styleSheet><numFmts><numFmt numFmtId="14" formatCode="0.0"/><numFmt numFmtId="170" formatCode="yyyy-mm-dd"/>)"
        R"(</numFmts><cellStyleXfs><xf numFmtId="22"/></cellStyleXfs><cellXfs><xf numFmtId="0"/><xf numFmtId="22"/>)"
        R"(<xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="bad"/></cellXfs></styleSheet>)";
    // The index " 1 " is read despite its spaces, while a "str" value keeps its own. A boolean
    // without a value is FALSE. Style 9 doesn't exist, so 45000 stays a number; "abc" can't be
    // read as one and is shown as it is.
    const std::string rows =
        R"(<row>)"
        R"(<c t="s"><v>0</v></c><c t="s"><v> 1 </v></c><c t="b"/><c t="b"><v>true</v></c>)"
        R"(<c t="e"><v>#N/A</v></c><c t="str"><v> spaced </v></c>)"
        R"(<c t="d"><v>2024-03-05T09:15:00</v></c><c t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r>)"
        R"(<rPh><t>x</t></rPh></is></c><c><is><t>no v</t></is></c>)"
        R"(<c s="1"><v>45000.5</v></c><c s="2"><v>45000.5</v></c><c s="3"><v>45000</v></c>)"
        R"(<c s="9"><v>45000</v></c><c><v>abc</v></c><c s="3"><v>-1</v></c><c><v>1e15</v></c>)"
        R"(</row>)";
    EXPECT_EQ(dump(read_sheet(xlsx_of(rows, sst, styles))),
              "plain|two runs|FALSE|TRUE|#N/A| spaced |2024-03-05 09:15|inline|no v|2023-03-15 12:00|45000.5|"
              "2023-03-15|45000|abc|-1|1E15\n");
    // The same serial 0 has another meaning in the 1904 system. A date-and-time style keeps the
    // 00:00 of midnight, unlike the ISO dates, where it is left out.
    EXPECT_EQ(
        dump(read_sheet(xlsx_of(R"(<row><c s="1"><v>0</v></c></row>)", {}, styles, R"(<workbookPr date1904="1"/>)"))),
        "1904-01-01 00:00\n");
    // No shared-strings part: shared-string cells are empty.
    EXPECT_EQ(dump(read_sheet(xlsx_of(R"(<row><c t="s"><v>0</v></c><c><v>7</v></c></row>)"))), "|7\n");
}

TEST(SheetXlsx, MissingPartsFail) {
    // The workbook promises a shared-strings part that the package lacks. That is an error even
    // though the worksheet has no cells, whereas a workbook with no such relationship reads
    // normally and leaves its shared-string cells empty.
    std::string rels = "<Relationships>" + rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                       rel("rId2", "sharedStrings", "strings.xml") + "</Relationships>";
    const std::string bytes = zip_of({
        {"xl/workbook.xml", R"(<workbook xmlns:r="r"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/sheet1.xml", "<worksheet/>"},
    });
    EXPECT_EQ(fail_of(bytes), "xl/strings.xml is missing");
}

// ---- OpenDocument spreadsheets ----

std::string ods_of(std::string_view tables) {
    // The prefixes are bound to made-up namespace names and the content is still read, so the
    // reader doesn't insist on the real OpenDocument ones.
    return zip_of({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml",
                    "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\"><office:body>"
                    "<office:spreadsheet>" +
                        std::string(tables) + "</office:spreadsheet></office:body></office:document-content>"}});
}

TEST(SheetOds, RowsCellsAndRepeats) {
    // The blank row repeated 1'048'576 times must vanish without using up the row cap, and the
    // 10'000 blanks after "b" are trailing and are cut. In the row repeated twice, the covered
    // cell loses its text but keeps its place, and the annotation isn't taken as cell text.
    const std::string t =
        R"(<table:table table:name="One">)"
        R"(<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="3"/><table:table-cell><text:p>b</text:p>)"
        R"(</table:table-cell><table:table-cell table:number-columns-repeated="10000"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048576"><table:table-cell/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="3">)"
        R"(<text:p>x</text:p></table:table-cell><table:covered-table-cell><text:p>hid</text:p></table:covered-table-cell>)"
        R"(<table:table-cell><text:p>y</text:p><text:p/><text:p>z<text:s text:c="3"/>w<text:s/>)"
        R"(<text:tab/>v<text:line-break/>u</text:p><office:annotation><text:p>note</text:p></office:annotation>)"
        R"(</table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell table:number-columns-repeated="2000"><text:p>r</text:p>)"
        R"(</table:table-cell></table:table-row></table:table>)"
        R"(<table:table><table:table-row><table:table-cell><table:table table:name="Inner"/>)"
        R"(<text:p>n</text:p></table:table-cell></table:table-row></table:table>)";
    const std::string bytes = ods_of(t);
    // The second table has no name and gets one from its position. The table nested in its cell
    // isn't a sheet, so "Inner" isn't listed and the outer cell keeps its own text, "n".
    EXPECT_EQ(*sheet_names(bytes), (std::vector<std::string>{"One", "Sheet2"}));
    const Rows rows = read_sheet(bytes, Name{"One"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Row{"a", "", "", "", "b"}));
    // Paragraphs are joined by line feeds, so the empty one between "y" and "z" leaves two in a
    // row. A space element with count 3 gives three spaces, one without a count gives one; tab and
    // line-break elements become those characters.
    EXPECT_EQ(rows[1], (Row{"x", "x", "x", "", "y\n\nz   w \tv\nu"}));
    EXPECT_EQ(rows[2], rows[1]);
    // The cell is repeated 2000 times, but a row ends at 1000 columns.
    EXPECT_EQ(rows[3], Row(1000, "r"));
    EXPECT_EQ(dump(read_sheet(bytes, Index{1})), "n\n");
    EXPECT_EQ(fail_of(ods_of("")), "the spreadsheet has no sheets");
}

TEST(SheetOds, ValuesAndSpaces) {
    std::string spaces = "<text:p><text:s text:c=\"5000\"/>.</text:p>";
    // Typed attributes win over the text shown, but only if they can be read; "abc" as a float or
    // "soon" as a date falls back to the paragraph. Hours aren't wrapped at 24, so PT36H shows
    // 36:00, and 3.5 seconds round to 4. Durations with days or fractional hours fall back as
    // well, and a percentage keeps its shown text.
    struct Case {
        std::string type, attrs, text, want;
    } cases[] = {
        {"boolean", R"(office:boolean-value="TRUE")", "t", "TRUE"},
        {"boolean", R"(office:boolean-value="0")", "t", "FALSE"},
        {"float", R"(office:value="abc")", "shown", "shown"},
        {"float", R"(office:value=" 0.30000000000000004 ")", "0.3", "0.3"},
        {"date", R"(office:date-value="2024-03-05T14:30:00")", "t", "2024-03-05 14:30"},
        {"date", R"(office:date-value="soon")", "t", "t"},
        {"time", R"(office:time-value="PT0H0M0S")", "t", "00:00"},
        {"time", R"(office:time-value="PT36H")", "t", "36:00"},
        {"time", R"(office:time-value="PT1H2M3.5S")", "t", "01:02:04"},
        {"time", R"(office:time-value="PT1.5H")", "t", "t"},
        {"time", R"(office:time-value="P1DT2H")", "t", "t"},
        // The buffer holds at most 20 bytes before a character joins it; what is left after the
        // last letter is ignored, a whole character (é, two bytes) included.
        {"time", R"(office:time-value="PT1H0000000000000000000é")", "t", "01:00"},
        {"time", R"(office:time-value="PT1H000000000000000000000")", "t", "t"},
        {"time", R"(office:time-value="PT00000000000000000002H")", "t", "02:00"},
        {"percentage", R"(office:value="0.5")", "50%", "50%"},
    };
    for (const auto& c : cases) {
        const std::string t = "<table:table><table:table-row><table:table-cell office:value-type=\"" + c.type + "\" " +
                              c.attrs + "><text:p>" + c.text +
                              "</text:p></table:table-cell></table:table-row>"
                              "</table:table>";
        EXPECT_EQ(dump(read_sheet(ods_of(t))), c.want + "\n") << c.type << " " << c.attrs;
    }
    const Rows r = read_sheet(ods_of("<table:table><table:table-row><table:table-cell>" + spaces +
                                     "</table:table-cell></table:table-row></table:table>"));
    // One space element yields at most 1000 spaces whatever its count says, and the text after it
    // is kept.
    EXPECT_EQ(r, (Rows{{std::string(1000, ' ') + "."}}));
    // Content that breaks off inside a row keeps the rows finished before it.
    const Rows cut =
        read_sheet(ods_of("<table:table><table:table-row><table:table-cell><text:p>kept</text:p>"
                          "</table:table-cell></table:table-row><table:table-row><table:table-cell>"
                          "<text:p>lost"));
    // The markup is left open, so the end tag that ods_of adds for the spreadsheet doesn't match
    // and stops the walk. The second row never reaches its end and is dropped together with its
    // text.
    EXPECT_EQ(cut, (Rows{{"kept"}}));
}

// ---- Legacy xls ----

std::string biff(std::uint16_t type, std::string_view data) {
    std::string r;
    // The header of a record: its type, then the length of its data, both 16 bits with the low
    // byte first. The data must therefore be shorter than 65'536 bytes, or the length written
    // would be wrong.
    for (std::uint16_t v : {type, static_cast<std::uint16_t>(data.size())}) {
        r += static_cast<char>(v & 0xFF);
        r += static_cast<char>(v >> 8);
    }
    return r + std::string(data);
}
// Built from a list of two characters, so a zero byte is kept; a string made from a C literal
// would end there. Bits above the low 16 are dropped.
std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
std::string f64(double x) {
    // Copies the bit pattern into an integer and writes that with the low half first, which gives
    // the same bytes whatever the byte order of the machine.
    std::uint64_t b = 0;
    std::memcpy(&b, &x, 8);
    return le32(static_cast<std::uint32_t>(b)) + le32(static_cast<std::uint32_t>(b >> 32));
}
std::string cell(std::uint16_t row, std::uint16_t col, std::uint16_t xf) { return le16(row) + le16(col) + le16(xf); }
// A short one-byte XLUnicodeString.
std::string ustr(std::string_view s) { return le16(static_cast<std::uint32_t>(s.size())) + '\0' + std::string(s); }

struct BiffSheet {
    std::string name;
    // Tells worksheets from other sheets: the tests use 0 for a worksheet and 2 for a chart, and
    // the reader lists just the former.
    std::uint8_t type = 0;
    std::string records;  // between the sheet's BOF and EOF
};

// A Workbook stream: globals with the extra records, then the sheets.
std::string biff_stream(const std::string& globals, const std::vector<BiffSheet>& sheets,
                        std::uint16_t version = 0x0600) {
    const std::string bof = biff(0x0809, le16(version) + le16(0x0005) + std::string(12, '\0'));
    // The sheet records in the globals hold each sheet's position in the stream, so the full
    // length of the globals must be known before the first of them is written. The 4 added here
    // are the closing record, which is a bare header.
    std::size_t size = bof.size() + globals.size() + 4;
    // Each sheet record takes a 4-byte header, 8 fixed bytes (position 4, then four single bytes)
    // and the name. These numbers must match what the loop below writes, or the positions would
    // point into the middle of records.
    for (const auto& s : sheets) size += 4 + 8 + s.name.size();
    std::string head = bof + globals, body;
    for (const auto& s : sheets) {
        // The sheet begins where the globals end plus what earlier sheets already take up, so this
        // must be worked out before the body grows in the next statement.
        head += biff(0x0085, le32(static_cast<std::uint32_t>(size + body.size())) + '\0' + static_cast<char>(s.type) +
                                 static_cast<char>(s.name.size()) + '\0' + s.name);
        // A sheet's opening record has a fixed version. The version parameter changes the globals
        // alone, which is enough for the refusal checked in SheetsAndRefusals.
        body += biff(0x0809, le16(0x0600) + le16(0x0010) + std::string(12, '\0')) + s.records + biff(0x000A, "");
    }
    return head + biff(0x000A, "") + body;
}

// Wraps the stream in a compound file under the given name. The name matters: "Workbook" is read,
// "Book" is refused as an older format, and others aren't taken as a workbook.
std::string compound(const std::string& stream, const char* name = "Workbook") {
    const std::vector<cfb::NewStream> streams{{name, cfb::as_bytes(stream)}};
    auto bytes = cfb::write(streams);
    return {bytes->begin(), bytes->end()};
}

TEST(SheetXls, RkNumbers) {
    // The two low bits are flags: the first divides by 100, the second says that the upper 30 bits
    // are a signed integer and not the top of a double. 0x1EE is 123 * 4 + 2, so 123; 0xC0E7 is
    // 12345 * 4 + 3, so 123.45. In the last case the sign must survive the shift to give -1.
    EXPECT_EQ(xls::detail::rk_number(0x3FF00000), 1);
    EXPECT_EQ(xls::detail::rk_number(0x3FF00001), 0.01);
    EXPECT_EQ(xls::detail::rk_number(0x000001EE), 123);
    EXPECT_EQ(xls::detail::rk_number(0x0000C0E7), 123.45);
    EXPECT_EQ(xls::detail::rk_number(0xFFFFFFFE), -1);
}

TEST(SheetXls, CellRecords) {
    // XF 0: General; XF 1: built-in date 14; XF 2: a custom date format 170.
    const std::string globals = biff(0x041E, le16(170) + ustr("yyyy\\-mm\\-dd")) + biff(0x00E0, le16(0) + le16(0)) +
                                biff(0x00E0, le16(0) + le16(14)) + biff(0x00E0, le16(0) + le16(170));
    // Later records win: cell (4, 0) is first a label and then the number 7. The shared string 5
    // has no table behind it and stays blank. Column 1000 is past the last one, so row 5
    // disappears and six rows remain of seven. The final label has 40'000 characters and is cut to
    // 32'767.
    const std::string cells =
        biff(0x0203, cell(0, 0, 1) + f64(45000)) + biff(0x0203, cell(0, 1, 0) + f64(45000)) +
        biff(0x027E, cell(0, 2, 0) + le32(0x3FF00001)) + biff(0x0203, cell(0, 3, 2) + f64(45000.25)) +
        biff(0x00BD, le16(1) + le16(3) + le16(0) + le32(0x000001EE) + le16(0) + le32(0xFFFFFFFE) + le16(5)) +
        biff(0x0205, cell(2, 0, 0) + "\x2A\x01") + biff(0x0205, cell(2, 1, 0) + "\x07\x01") +
        biff(0x0205, cell(2, 2, 0)) + biff(0x0205, cell(2, 3, 0) + "\x01\x00") +
        biff(0x0006, cell(3, 0, 0) + std::string("\x00\x00", 2) + std::string(4, '\0') + le16(0xFFFF) + le32(0)) +
        biff(0x0207, ustr("formula text")) +
        biff(0x0006, cell(3, 1, 0) + std::string("\x00\x00", 2) + std::string(4, '\0') + le16(0xFFFF) + le32(0)) +
        biff(0x0006, cell(3, 2, 0) + std::string("\x03\x00", 2) + std::string(4, '\0') + le16(0xFFFF) + le32(0)) +
        biff(0x0006, cell(3, 3, 0) + f64(2.5) + le16(0) + le32(0)) + biff(0x0204, cell(4, 0, 0) + ustr("label")) +
        biff(0x0203, cell(4, 0, 0) + f64(7)) + biff(0x00FD, cell(4, 1, 0) + le32(5)) +
        biff(0x0204, cell(5, 1000, 0) + ustr("too far")) +
        biff(0x0204, cell(6, 0, 0) + le16(40'000) + '\0' + std::string(40'000, 'q'));
    const std::string stream = biff_stream(globals, {{"First", 0, cells}});
    const std::string bytes = compound(stream);
    EXPECT_EQ(detect(bytes), SheetKind::Xls);
    const Rows rows = read_sheet(bytes);
    ASSERT_EQ(rows.size(), 6u);
    // The same 45000 shows as a date or as a number depending on its format record. The custom
    // format has no time part, so the quarter day in the last cell isn't shown.
    EXPECT_EQ(rows[0], (Row{"2023-03-15", "45000", "0.01", "2023-03-15"}));
    // One record fills several cells, starting at column 3, hence the three blanks. It carries two
    // values, and these make two cells even though the record ends with the number 5.
    EXPECT_EQ(rows[1], (Row{"", "", "", "123", "-1"}));
    // The third record has no value bytes, and the fourth has just one, because its literal ends
    // at the zero byte. What is absent reads as zero, which gives FALSE and TRUE.
    EXPECT_EQ(rows[2], (Row{"#N/A", "#DIV/0!", "FALSE", "TRUE"}));
    // A formula with a text result gets its text from the record that follows it. The second
    // formula is followed by another formula instead, so it stays blank and must not take over the
    // earlier text. The fourth holds its number directly.
    EXPECT_EQ(rows[3], (Row{"formula text", "", "", "2.5"}));
    EXPECT_EQ(rows[4], Row{"7"});
    EXPECT_EQ(rows[5], Row{std::string(32'767, 'q')});
    // The 1904 date system.
    const std::string d1904 =
        biff_stream(biff(0x0022, le16(1)) + globals, {{"S", 0, biff(0x0203, cell(0, 0, 1) + f64(0))}});
    EXPECT_EQ(read_sheet(compound(d1904)), (Rows{{"1904-01-01"}}));
}

TEST(SheetXls, SharedStringsAcrossContinueRecords) {
    // String 1 starts in one-byte characters and goes on in two-byte ones after the CONTINUE's
    // flags byte; string 2 has rich-text runs and phonetic data; string 3 follows them.
    const std::string sst_head = le32(3) + le32(3);
    const std::string s1 = le16(4) + '\0' + "ab";
    // The first byte switches the rest of string 1 to two-byte characters, so "c" and "d" are each
    // followed by a zero. String 2 announces one formatting run and 3 phonetic bytes, which follow
    // its text as four zero bytes and "PHO". Skipping a wrong number of bytes there would spoil
    // string 3.
    const std::string cont = std::string("\x01", 1) + "c" + '\0' + "d" + '\0' + le16(2) + "\x0C" + le16(1) + le32(3) +
                             "xy" + le32(0) + "PHO" + le16(1) + '\0' + "z";
    const std::string globals = biff(0x00FC, sst_head + s1) + biff(0x003C, cont);
    // The last cell asks for string 3 of a table that holds 0 to 2. It comes out blank and, being
    // at the end of the row, is cut, so three cells are expected.
    const std::string cells = biff(0x00FD, cell(0, 0, 0) + le32(0)) + biff(0x00FD, cell(0, 1, 0) + le32(1)) +
                              biff(0x00FD, cell(0, 2, 0) + le32(2)) + biff(0x00FD, cell(0, 3, 0) + le32(3));
    const std::string bytes = compound(biff_stream(globals, {{"S", 0, cells}}));
    EXPECT_EQ(read_sheet(bytes), (Rows{{"abcd", "xy", "z"}}));
}

TEST(SheetXls, SheetsAndRefusals) {
    const std::string cells = biff(0x0204, cell(0, 0, 0) + ustr("third"));
    // The chart between the two worksheets isn't listed and isn't counted, so Index{1} has to lead
    // to "Third". Numbering by the records in the file would pick the chart.
    const std::string bytes = compound(biff_stream({}, {{"Visible", 0, {}}, {"Chart", 2, {}}, {"Third", 0, cells}}));
    EXPECT_EQ(*sheet_names(bytes), (std::vector<std::string>{"Visible", "Third"}));
    EXPECT_EQ(read_sheet(bytes, Index{1}), (Rows{{"third"}}));

    // The same stream under the older name is still detected as a legacy workbook. That way
    // reading it can tell the user what to do, instead of saying that the file is no spreadsheet.
    const std::string book = compound(biff_stream({}, {{"S", 0, {}}}), "Book");
    EXPECT_EQ(detect(book), SheetKind::Xls);
    EXPECT_EQ(fail_of(book),
              "this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx (Excel "
              "Workbook) and select it again");
    EXPECT_EQ(fail_of(compound(biff_stream({}, {{"S", 0, {}}}, 0x0500))),
              "this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again");
    EXPECT_EQ(fail_of(compound(biff_stream(biff(0x002F, le16(0)), {{"S", 0, cells}}))),
              "the workbook is password-protected; remove the password in Excel (or save it as .xlsx) and select it "
              "again");
    // Two bytes are too short even for a record header, so no opening record is found.
    EXPECT_EQ(fail_of(compound("xx")), "not an Excel 97\u20132003 workbook (no BIFF8 BOF record)");
    const std::string other = compound("data", "WordDocument");
    EXPECT_EQ(detect(other), std::nullopt);
    EXPECT_EQ(fail_of(other), "not an Excel workbook (no Workbook stream)");
    // Cuts the file shortly after the 512-byte header of the compound file. The container then
    // can't be read, and only the start of the message is fixed here because the rest is its
    // detail.
    std::string broken = bytes;
    broken.resize(600);
    EXPECT_TRUE(fail_of(broken).starts_with("not a valid Excel 97\u20132003 workbook (")) << fail_of(broken);
}

// ---- The front ----

TEST(SheetFront, ExtensionsAndFieldNames) {
    // Letter case and leading dots are ignored, two dots included. An ending that merely resembles
    // a workbook's, such as "xlsb", is refused.
    for (const char* e : {"XLSX", ".xls", "..ods", "xlsm"}) EXPECT_TRUE(is_extension(e)) << e;
    for (const char* e : {"csv", "xlsb", "x", ""}) EXPECT_FALSE(is_extension(e)) << e;
    // Names are compared without regard to case, and a repeated one gets the number of its
    // occurrence while keeping its own spelling.
    EXPECT_EQ(field_names({"Name", "name", "NAME"}), (std::vector<std::string>{"Name", "name 2", "NAME 3"}));
    EXPECT_EQ(field_names({"", " "}), (std::vector<std::string>{"Column 1", "Column 2"}));
    // A blank header is named after its position, and that name can already be taken: the second
    // column would be "Column 2", which the first one uses, so it is numbered like any other
    // repeat.
    EXPECT_EQ(field_names({"Column 2", ""}), (std::vector<std::string>{"Column 2", "Column 2 2"}));
    EXPECT_EQ(field_names({" City "}), std::vector<std::string>{"City"});
}

// Adds up bytes, not characters, because the budget it is compared with is in bytes.
std::size_t text_bytes(const Rows& rows) {
    std::size_t n = 0;
    for (const Row& r : rows)
        for (const std::string& t : r) n += t.size();
    return n;
}

// One long text copied into many cells keeps the sheet's text within its byte budget: a repeated
// OpenDocument cell and row, and an xlsx shared string named by many cells.
TEST(SheetGrid, CopiesOfALongTextStayWithinTheByteBudget) {
    std::string long_cell = "<text:p>";
    // A space element gives at most 1000 spaces, so 33 of them are needed to pass the cell cap:
    // 33'000 is cut to 32'767.
    for (int i = 0; i < 33; ++i) long_cell += "<text:s text:c=\"1000\"/>";
    const std::string ods = ods_of(
        "<table:table><table:table-row table:number-rows-repeated=\"10\">"
        "<table:table-cell table:number-columns-repeated=\"1000\">" +
        long_cell + "</text:p></table:table-cell></table:table-row></table:table>");
    const Rows rows = read_sheet(ods);
    EXPECT_LE(text_bytes(rows), kMaxTextBytes);
    // The repeats ask for 10 rows of 1000 such cells, 327'670'000 bytes. The division rounds down,
    // so the check wants just the rows that fit whole; a row that would pass the budget isn't
    // added in part.
    EXPECT_EQ(rows.size(), kMaxTextBytes / (1000 * 32'767));

    std::string cells;
    // The same limit reached another way: each cell is tiny in the file, yet names a string of
    // 32'767 characters. Together the 9'000 rows would need 294'903'000 bytes.
    for (int r = 1; r <= 9'000; ++r) cells += "<row><c t=\"s\"><v>0</v></c></row>";
    const Rows shared = read_sheet(xlsx_of(cells, "<si><t>" + std::string(32'767, 'x') + "</t></si>"));
    EXPECT_LE(text_bytes(shared), kMaxTextBytes);
    EXPECT_EQ(shared.size(), kMaxTextBytes / 32'767);

    std::string labels;
    for (std::uint16_t r = 0; r < 9'000; ++r) labels += biff(0x00FD, cell(r, 0, 0) + le32(0));
    // The string with its counts still fits into one record, since 8 + 3 + 32'767 bytes is below
    // the 16-bit length limit, so no continuing record is needed.
    const std::string sst = biff(0x00FC, le32(1) + le32(1) + le16(32'767) + '\0' + std::string(32'767, 'y'));
    const Rows legacy = read_sheet(compound(biff_stream(sst, {{"S", 0, labels}})));
    EXPECT_LE(text_bytes(legacy), kMaxTextBytes);
    EXPECT_EQ(legacy.size(), kMaxTextBytes / 32'767);
}

}  // namespace
}  // namespace quirewell::formats::sheet
