// Tracked changes and sections of OpenDocument texts: changed regions read into revision marks
// (a real file checked against python3-odf's walk of it, and small packages for the rules), our
// own changes written and read back by us, python3-odf and pandoc, and column and master-page
// sections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "doc/model/document.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/odt/odt.hpp"
#include "testing/testdata.hpp"
#include "zip/archive.hpp"
#include "zip/package.hpp"

namespace quirewell::formats::odt::tracked_test {
namespace {

namespace fs = std::filesystem;
using model::Para;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

constexpr std::string_view kRoot =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)";

std::string odt_of(std::string_view automatic, std::string_view body, std::string_view styles = {}) {
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", std::string(kRoot) + "<office:automatic-styles>" + std::string(automatic) +
                                          "</office:automatic-styles><office:body><office:text>" + std::string(body) +
                                          "</office:text></office:body></office:document-content>");
    if (!styles.empty()) parts.emplace_back("styles.xml", std::string(styles));
    return *zip::zip_entries(parts);
}

std::string region(std::string_view id, std::string_view kind, std::string_view author, std::string_view date,
                   std::string_view content = {}) {
    return "<text:changed-region text:id=\"" + std::string(id) + "\"><text:" + std::string(kind) +
           "><office:change-info><dc:creator>" + std::string(author) + "</dc:creator><dc:date>" + std::string(date) +
           "</dc:date></office:change-info>" + std::string(content) + "</text:" + std::string(kind) +
           "></text:changed-region>";
}

// A paragraph with its changes: {+…} inserted, {-…} deleted, {±…} both; a closing ¶+ or ¶-
// for a changed paragraph mark; [kind level] for headings and list items.
std::string marked(const Para& p) {
    std::string out;
    if (p.kind == model::ParaKind::Heading) out += "[h" + std::to_string(p.level) + "]";
    if (p.list) out += "[l" + std::to_string(p.list->level) + "]";
    for (const auto& in : p.inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) {
            if (t->fmt.ins && t->fmt.del)
                out += "{\xC2\xB1" + t->text + "}";
            else if (t->fmt.ins)
                out += "{+" + t->text + "}";
            else if (t->fmt.del)
                out += "{-" + t->text + "}";
            else
                out += t->text;
        } else if (const auto* b = std::get_if<model::Bookmark>(&in)) {
            out += "<" + b->name + ">";
        } else {
            out += "<obj>";
        }
    }
    if (p.ins) out += "\xC2\xB6+";
    if (p.del) out += "\xC2\xB6-";
    return out;
}

std::vector<std::string> marked(const model::Flow& f) {
    std::vector<std::string> out;
    for (const auto& b : f.blocks) out.push_back(b.para() ? marked(*b.para()) : "<table>");
    return out;
}

std::vector<std::string> read_marked(const std::string& bytes) {
    auto d = import(bytes);
    if (!d) return {"error: " + d.error()};
    return marked(model::flow_of(*d, true));
}

// The revision marks in document order as (kind, author, date, text), neighbours with one
// mark joined.
std::vector<std::string> changes_of(const model::Flow& f) {
    std::vector<std::string> out;
    std::optional<model::RevMark> last;
    for (const auto& b : f.blocks)
        if (const Para* p = b.para())
            for (const auto& in : p->inlines) {
                const auto* t = std::get_if<model::Text>(&in);
                const std::optional<model::RevMark> m = t ? (t->fmt.del ? t->fmt.del : t->fmt.ins) : std::nullopt;
                if (m && last == m) {
                    out.back() += t->text;
                } else if (m) {
                    out.push_back(std::string(t->fmt.del ? "del|" : "ins|") + m->author + "|" + m->date + "|" +
                                  t->text);
                }
                last = m;
            }
    return out;
}

// python3-odf's view of the same changes: each text:change gives its deletion's text, and the
// text between a change start and its end gives the insertion.
constexpr std::string_view kOdfChanges = R"PY(
import sys
from odf.opendocument import load
from odf.element import Node
doc = load(sys.argv[1])
T = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'
DC = 'http://purl.org/dc/elements/1.1/'
def text_of(n):
    if n.nodeType == Node.TEXT_NODE: return n.data
    if n.qname == (T, 's'): return ' ' * int(n.attributes.get((T, 'c'), '1'))
    if n.qname == (T, 'tab'): return '\t'
    return ''.join(text_of(c) for c in n.childNodes)
regions = {}
for r in doc.text.getElementsByType(__import__('odf.text', fromlist=['x']).ChangedRegion):
    kind = [c for c in r.childNodes if c.nodeType == Node.ELEMENT_NODE][0]
    info = [c for c in kind.childNodes if c.nodeType == Node.ELEMENT_NODE and c.qname[1] == 'change-info'][0]
    field = lambda name: ''.join(text_of(c) for c in info.childNodes if c.nodeType == Node.ELEMENT_NODE and c.qname == (DC, name)).strip()
    content = ''.join(text_of(c) for c in kind.childNodes if c.nodeType == Node.ELEMENT_NODE and c.qname[1] == 'p')
    regions[r.attributes[(T, 'id')]] = (kind.qname[1], field('creator'), field('date'), content)
out, open_ins = [], []
def walk(n):
    if n.nodeType == Node.TEXT_NODE or n.qname in ((T, 's'), (T, 'tab')):
        if open_ins: out.append(['ins', open_ins[-1], text_of(n)])
        return
    if n.qname == (T, 'tracked-changes'): return
    if n.qname == (T, 'change'):
        r = regions.get(n.attributes[(T, 'change-id')])
        if r and r[0] == 'deletion': out.append(['del', None, r[3], r])
        return
    if n.qname == (T, 'change-start'):
        i = n.attributes[(T, 'change-id')]
        if regions.get(i, ('',))[0] == 'insertion': open_ins.append(i)
        return
    if n.qname == (T, 'change-end'):
        i = n.attributes[(T, 'change-id')]
        if i in open_ins: open_ins.remove(i)
        return
    for c in n.childNodes: walk(c)
walk(doc.text)
merged = []
for e in out:
    if e[0] == 'ins' and merged and merged[-1][0] == 'ins' and merged[-1][1] == e[1]: merged[-1][2] += e[2]
    else: merged.append(e)
for e in merged:
    k, i, t = e[0], e[1], e[2]
    r = regions[i] if i else e[3]
    print('%s|%s|%s|%s' % ('ins' if k == 'ins' else 'del', r[1], r[2], t))
)PY";

std::vector<std::string> odf_changes(const fs::path& file) {
    const fs::path dir = fs::temp_directory_path() / ("qw-odtc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "changes.py") << kOdfChanges;
    const std::string cmd =
        "/usr/bin/python3 " + (dir / "changes.py").string() + " " + file.string() + " > " + (dir / "out").string();
    std::vector<std::string> lines;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(dir / "out");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        lines.push_back("python3-odf failed");
    }
    fs::remove_all(dir);
    return lines;
}

bool have_odf() { return std::system("/usr/bin/python3 -c 'import odf' 2>/dev/null") == 0; }

TEST(OdtTrackedRead, RealFileAgreesWithPythonOdf) {
    const fs::path path = fs::path(testing::testdata_dir()) / "odt" / "changeTracked.odt";
    auto d = import(slurp(path));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->settings.trackChanges, true);
    const auto flow = model::flow_of(*d, true);
    const std::vector<std::string> ours = changes_of(flow);
    EXPECT_EQ(ours, (std::vector<std::string>{"del|Unknown Author|2014-09-09T11:32:00|bin",
                                              "ins|Unknown Author|2014-09-09T11:31:00| ich wurde ei",
                                              "ins|Unknown Author|2014-09-09T11:32:00|ngefügt"}));
    if (have_odf()) {
        EXPECT_EQ(ours, odf_changes(path));
    }
    EXPECT_EQ(marked(flow)[0], "Ich {-bin} eine odt-Datei mit aktiviertem{+ ich wurde ei}{+ngefügt} ChangeTracking.");
    // The format change is kept out of the marks, and the three changes are three revisions.
    EXPECT_EQ(d->revisions.size(), 3u);
    // With every change accepted the space before the deletion and the one after it stay.
    EXPECT_EQ(model::flow_of(*d, false).blocks[0].para()->text(),
              "Ich  eine odt-Datei mit aktiviertem ich wurde eingefügt ChangeTracking.");
}

TEST(OdtTrackedRead, DeletionsComeBackAtTheirChangePoints) {
    const std::string ab = "<text:p>ab</text:p>";
    const std::string abcd = "<text:p>ab</text:p><text:h text:outline-level=\"2\">cd</text:h>";
    struct Case {
        const char* what;
        std::string regions, body;
        std::vector<std::string> want;
    } cases[] = {
        {"one paragraph inside one",
         region("d1", "deletion", "A", "D", ab),
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"x{-ab}y"}},
        {"two paragraphs inside a list item",
         region("d1", "deletion", "A", "D", abcd),
         "<text:list><text:list-item><text:p>x<text:change text:change-id=\"d1\"/>y</text:p></text:list-item></text:list>",
         {"[l0]x{-ab}\xC2\xB6-", "[h2][l0]{-cd}y"}},
        {"three paragraphs",
         region("d1", "deletion", "A", "D", "<text:p>a</text:p><text:p>b</text:p><text:p>c</text:p>"),
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"x{-a}\xC2\xB6-", "{-b}\xC2\xB6-", "{-c}y"}},
        {"between paragraphs",
         region("d1", "deletion", "A", "D", ab),
         "<text:p>x</text:p><text:change text:change-id=\"d1\"/><text:p>y</text:p>",
         {"x", "{-ab}\xC2\xB6-", "y"}},
        {"a picture is not restored, a bookmark is",
         region("d1", "deletion", "A", "D",
                "<text:p>a<draw:frame svg:width=\"1pt\"><draw:image xlink:href=\"Pictures/none.png\"/></draw:frame>"
                "<text:bookmark text:name=\"bm\"/>b</text:p>"),
         "<text:p>x<text:change text:change-id=\"d1\"/></text:p>",
         {"x{-a}<bm>{-b}"}},
        {"a table is dropped",
         region("d1", "deletion", "A", "D",
                "<text:p>a</text:p><table:table><table:table-row><table:table-cell><text:p>in</text:p>"
                "</table:table-cell></table:table-row></table:table><text:p>b</text:p>"),
         "<text:change text:change-id=\"d1\"/><text:p>y</text:p>",
         {"{-a}\xC2\xB6-", "{-b}\xC2\xB6-", "y"}},
        {"an insertion inside deleted text",
         region("i1", "insertion", "B", "D") +
             region(
                 "d1", "deletion", "A", "D",
                 "<text:p>a<text:change-start text:change-id=\"i1\"/>b<text:change-end text:change-id=\"i1\"/>c</text:p>"),
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"x{-a}{\xC2\xB1"
          "b}{-c}y"}},
        {"a change naming an insertion or nothing does nothing",
         region("i1", "insertion", "A", "D"),
         "<text:p>x<text:change text:change-id=\"i1\"/><text:change text:change-id=\"zz\"/>y</text:p>",
         {"xy"}},
        {"a deletion is placed once",
         region("d1", "deletion", "A", "D", ab),
         "<text:p>x<text:change text:change-id=\"d1\"/>y<text:change text:change-id=\"d1\"/></text:p>",
         {"x{-ab}y"}},
        {"a second kind element is skipped",
         "<text:changed-region text:id=\"d1\"><text:insertion><office:change-info><dc:creator>A</dc:creator></office:change-info>"
         "</text:insertion><text:deletion><text:p>gone</text:p></text:deletion></text:changed-region>",
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"xy"}},
        {"the first region of an id wins",
         region("d1", "deletion", "A", "D", ab) + region("d1", "deletion", "A", "D", "<text:p>zz</text:p>"),
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"x{-ab}y"}},
        {"a region named by xml:id alone",
         "<text:changed-region xml:id=\"d1\"><text:deletion><office:change-info><dc:creator>A</dc:creator></office:change-info>"
         "<text:p>ab</text:p></text:deletion></text:changed-region>",
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"x{-ab}y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_marked(odt_of({}, "<text:tracked-changes>" + c.regions + "</text:tracked-changes>" + c.body)),
                  c.want)
            << c.what;
}

TEST(OdtTrackedRead, InsertionMarks) {
    struct Case {
        const char* what;
        std::string regions, body;
        std::vector<std::string> want;
    } cases[] = {
        {"text and a paragraph mark inside an insertion",
         region("i1", "insertion", "A", "D"),
         "<text:p>a<text:change-start text:change-id=\"i1\"/>b</text:p><text:p>c<text:change-end text:change-id=\"i1\"/>d</text:p>",
         {"a{+b}\xC2\xB6+", "{+c}d"}},
        {"the same start twice is one entry",
         region("i1", "insertion", "A", "D"),
         "<text:p><text:change-start text:change-id=\"i1\"/><text:change-start text:change-id=\"i1\"/>a"
         "<text:change-end text:change-id=\"i1\"/>b</text:p>",
         {"{+a}b"}},
        {"a start naming a format change or deletion gives no mark",
         region("f1", "format-change", "A", "D") + region("d1", "deletion", "A", "D", "<text:p>z</text:p>"),
         "<text:p><text:change-start text:change-id=\"f1\"/><text:change-start text:change-id=\"d1\"/>a</text:p>",
         {"a"}},
        {"the innermost insertion wins and the outer one resumes",
         region("i1", "insertion", "A", "D") + region("i2", "insertion", "B", "D"),
         "<text:p><text:change-start text:change-id=\"i1\"/>a<text:change-start text:change-id=\"i2\"/>b"
         "<text:change-end text:change-id=\"i2\"/>c<text:change-end text:change-id=\"i1\"/>d</text:p>",
         {"{+a}{+b}{+c}d"}},
        {"spaces beside a change stay",
         region("i1", "insertion", "A", "D"),
         "<text:p> a <text:change-start text:change-id=\"i1\"/>b <text:change-end text:change-id=\"i1\"/></text:p><text:p> c </text:p>",
         {"a {+b }", "c"}},
        {"regions met inside a paragraph are skipped",
         {},
         "<text:p>x<text:tracked-changes>" + region("i1", "insertion", "A", "D") +
             "</text:tracked-changes><text:change-start text:change-id=\"i1\"/>y</text:p>",
         {"xy"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_marked(odt_of({}, "<text:tracked-changes>" + c.regions + "</text:tracked-changes>" + c.body)),
                  c.want)
            << c.what;

    // Authors and dates lose their surrounding spaces; two regions alike stay two revisions.
    auto d =
        import(odt_of({}, "<text:tracked-changes>" + region("i1", "insertion", "  Ann \n", " 2024-01-02T03:04:05Z ") +
                              region("i2", "insertion", "Ann", "2024-01-02T03:04:05Z") +
                              "</text:tracked-changes><text:p><text:change-start text:change-id=\"i1\"/>a"
                              "<text:change-end text:change-id=\"i1\"/><text:change-start text:change-id=\"i2\"/>b"
                              "<text:change-end text:change-id=\"i2\"/></text:p>"));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->revisions.size(), 2u);
    EXPECT_EQ(d->revisions[0].author, "Ann");
    EXPECT_EQ(d->revisions[0].date, "2024-01-02T03:04:05Z");
    EXPECT_EQ(d->revisions[1].kind, doc::RevisionKind::insert);
}

TEST(OdtTrackedRead, LimitsAndSwitch) {
    // The 10,001st region is skipped, and changes naming it do nothing.
    std::string many = "<text:tracked-changes text:track-changes=\"false\">";
    for (int i = 0; i < 10'001; ++i) many += region("r" + std::to_string(i), "insertion", "A", "D");
    many += "</text:tracked-changes>";
    auto d = import(odt_of(
        {}, many + "<text:p><text:change-start text:change-id=\"r9999\"/>a<text:change-end text:change-id=\"r9999\"/>"
                   "<text:change-start text:change-id=\"r10000\"/>b</text:p>"));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(marked(model::flow_of(*d, true)), (std::vector<std::string>{"{+a}b"}));
    EXPECT_EQ(d->settings.trackChanges, false);
    // An author longer than 256 characters keeps its first 256.
    auto e =
        import(odt_of({}, "<text:tracked-changes>" + region("i1", "insertion", std::string(300, 'x'), "D") +
                              "</text:tracked-changes><text:p><text:change-start text:change-id=\"i1\"/>a</text:p>"));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->revisions.size(), 1u);
    EXPECT_EQ(e->revisions[0].author.size(), 256u);
}

constexpr std::string_view kStylesRoot =
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">)";

// (first block, start, columns with separator flag, page width, first page number) per section.
std::vector<std::string> sections_of(const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& [block, s] : d.sections()) {
        std::string line = std::to_string(block) + " " +
                           (s->start == doc::section::SectionStart::continuous ? "cont" : "page") + " c" +
                           std::to_string(s->columns.count) + (s->columns.separator ? "|" : "") + " w" +
                           std::to_string(static_cast<int>(s->pageW));
        if (s->pageNumStart) line += " n" + std::to_string(*s->pageNumStart);
        out.push_back(line);
    }
    return out;
}

TEST(OdtSections, ColumnSections) {
    const std::string sect =
        R"(<style:style style:name="Sect1" style:family="section"><style:section-properties>)"
        R"(<style:columns fo:column-count="2" fo:column-gap="0.5cm"><style:column-sep style:style="solid"/></style:columns>)"
        R"(</style:section-properties></style:style>)"
        R"(<style:style style:name="Sect2" style:family="section"><style:section-properties>)"
        R"(<style:columns fo:column-count="1"/></style:section-properties></style:style>)";
    const std::string two = R"(<text:section text:style-name="Sect1" text:name="S"><text:p>b</text:p></text:section>)";
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> want;
    } cases[] = {
        {"between paragraphs",
         "<text:p>a</text:p>" + two + "<text:p>c</text:p>",
         {"0 page c1 w612", "1 cont c2| w612", "2 cont c1 w612"}},
        {"at the end: the last section has the columns",
         "<text:p>a</text:p>" + two,
         {"0 page c1 w612", "1 cont c2| w612"}},
        {"a single column is no section",
         R"(<text:p>a</text:p><text:section text:style-name="Sect2"><text:p>b</text:p></text:section><text:p>c</text:p>)",
         {"2 page c1 w612"}},
        {"inner sections are content",
         "<text:p>a</text:p><text:section text:style-name=\"Sect1\"><text:p>b</text:p>" + two +
             "<text:p>d</text:p></text:section><text:p>e</text:p>",
         {"0 page c1 w612", "3 cont c2| w612", "4 cont c1 w612"}},
        {"inside a table cell",
         "<text:p>a</text:p><table:table><table:table-row><table:table-cell>" + two +
             "</table:table-cell></table:table-row></table:table><text:p>c</text:p>",
         {"2 page c1 w612"}},
    };
    for (const auto& c : cases) {
        auto d = import(odt_of(sect, c.body));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(sections_of(*d), c.want) << c.what;
    }
    auto d = import(odt_of(sect, "<text:p>a</text:p>" + two + "<text:p>c</text:p>"));
    ASSERT_TRUE(d);
    EXPECT_NEAR(d->sections()[1].second->columns.space, 14.17f, 0.01f);
}

TEST(OdtSections, MasterPagesStartSections) {
    const std::string styles =
        std::string(kStylesRoot) +
        R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="612pt" fo:page-height="792pt"/></style:page-layout>)"
        R"(<style:page-layout style:name="pm2"><style:page-layout-properties fo:page-width="842pt" fo:page-height="595pt" style:print-orientation="landscape">)"
        R"(<style:columns fo:column-count="3"><style:column-sep style:style="none"/></style:columns></style:page-layout-properties></style:page-layout></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
        R"(<style:master-page style:name="Wide" style:page-layout-name="pm2"/></office:master-styles></office:document-styles>)";
    const std::string automatic =
        R"(<style:style style:name="P0" style:family="paragraph" style:master-page-name="Standard"/>)"
        R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="Wide"><style:paragraph-properties style:page-number="5" fo:break-before="page"/></style:style>)"
        R"(<style:style style:name="P2" style:family="paragraph" style:master-page-name="Standard"><style:paragraph-properties style:page-number="auto"/></style:style>)"
        R"(<style:style style:name="Tb" style:family="table" style:master-page-name="Wide"/>)";
    const std::string table =
        "<table:table><table:table-row><table:table-cell><text:p text:style-name=\"P1\">in</text:p></table:table-cell>"
        "</table:table-row></table:table>";
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> want;
    } cases[] = {
        {"the first paragraph's master page sets the page",
         R"(<text:p text:style-name="P1">a</text:p><text:p text:style-name="P2">b</text:p><text:p>c</text:p>)",
         {"0 page c3 w842 n5", "2 page c1 w612"}},
        {"a later one ends the section before it",
         R"(<text:p text:style-name="P0">a</text:p><text:p>b</text:p><text:p text:style-name="P1">c</text:p>)",
         {"1 page c1 w612", "2 page c3 w842 n5"}},
        {"after a table the break goes on an empty paragraph",
         "<text:p>a</text:p>" + table + R"(<text:p text:style-name="P1">c</text:p>)",
         {"2 page c1 w612", "3 page c3 w842 n5"}},
        {"a table style's master page",
         R"(<text:p>a</text:p><table:table table:style-name="Tb"><table:table-row><table:table-cell>)"
         R"(<text:p>in</text:p></table:table-cell></table:table-row></table:table>)",
         {"0 page c1 w612", "2 page c3 w842"}},
    };
    for (const auto& c : cases) {
        auto d = import(odt_of(automatic, c.body, styles));
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(sections_of(*d), c.want) << c.what;
    }
    // The break already starts the page: the paragraph gets no page break of its own.
    auto d = import(odt_of(automatic, R"(<text:p>a</text:p><text:p text:style-name="P1">c</text:p>)", styles));
    ASSERT_TRUE(d);
    const auto flow = model::flow_of(*d, false);
    ASSERT_EQ(flow.blocks.size(), 2u);
    EXPECT_FALSE(flow.blocks[1].para()->page_break_before);
    EXPECT_TRUE(d->lastSection.landscape);
}

}  // namespace
}  // namespace quirewell::formats::odt::tracked_test
