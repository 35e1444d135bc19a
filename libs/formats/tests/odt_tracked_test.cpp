// Tracked changes and sections of OpenDocument texts: changed regions read into revision marks
// (a real file checked against python3-odf's walk of it, and small packages for the rules), our
// own changes written and read back by us, python3-odf and pandoc, and column and master-page
// sections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "doc/model/document.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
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

// Binary mode keeps a package's bytes as they are. A file that cannot be opened gives an empty
// string, so the failure shows in what the caller does with the bytes, such as the import's
// result.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// An opening root tag with the namespace prefixes the test bodies use. It is left open on purpose:
// odt_of writes the matching end tag after the body.
constexpr std::string_view kRoot =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/">)";

// Packs a small OpenDocument text: the mimetype part comes first, as the package format asks, then
// content.xml, and styles.xml only when styles is not empty. The automatic styles and the body are
// pasted in as raw XML, so callers must pass well-formed fragments that use the prefixes declared
// in kRoot.
std::string odt_of(std::string_view automatic, std::string_view body, std::string_view styles = {}) {
    zip::PartList parts;
    parts.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    parts.emplace_back("content.xml", std::string(kRoot) + "<office:automatic-styles>" + std::string(automatic) +
                                          "</office:automatic-styles><office:body><office:text>" + std::string(body) +
                                          "</office:text></office:body></office:document-content>");
    if (!styles.empty()) parts.emplace_back("styles.xml", std::string(styles));
    return *zip::zip_entries(parts);
}

// One entry of the tracked-changes list. The kind is used as an element name, so "deletion" gives
// a text:deletion element, with the deleted paragraphs passed as content after the change-info.
// Nothing is escaped: the arguments go into the XML as they are.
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
    // Each text run gets its own brackets even when its neighbour carries the same mark, so a run
    // split shows up as "{+a}{+b}". Two adjacent inserted runs in a test's expected string are
    // therefore two runs, not necessarily two changes.
    std::string out;
    // The prefixes stack, heading first, so a level 2 heading in a top-level list item reads
    // "[h2][l0]".
    if (p.kind == model::ParaKind::Heading) out += "[h" + std::to_string(p.level) + "]";
    if (p.list) out += "[l" + std::to_string(p.list->level) + "]";
    for (const auto& in : p.inlines) {
        if (const auto* t = std::get_if<model::Text>(&in)) {
            // Text with both marks has to be tested for first, or it would come out as a plain
            // insertion and the deletion would be lost from the result.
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
            // Other inlines leave a visible placeholder, so one that should have been dropped
            // breaks the comparison instead of passing unseen.
            out += "<obj>";
        }
    }
    // These are the marks of the paragraph end, kept apart from those of the text: "{+new}"
    // followed by the plus sign means that both the text and the break after it were inserted.
    if (p.ins) out += "\xC2\xB6+";
    if (p.del) out += "\xC2\xB6-";
    return out;
}

// One string per block, so comparing the vectors checks the number and order of blocks as well as
// their text. A table counts as one entry and its cells are not looked into.
std::vector<std::string> marked(const model::Flow& f) {
    std::vector<std::string> out;
    for (const auto& b : f.blocks) out.push_back(b.para() ? marked(*b.para()) : "<table>");
    return out;
}

// An import error becomes the single entry of the result, so the expectation fails with the
// message in its output instead of a missing document being dereferenced. The flag true asks
// flow_of for the text with its changes; with false it gives the text as if they were accepted.
std::vector<std::string> read_marked(const std::string& bytes) {
    auto d = import(bytes);
    if (!d) return {"error: " + d.error()};
    return marked(model::flow_of(*d, true));
}

// The revision marks in document order as (kind, author, date, text), neighbours with one
// mark joined.
std::vector<std::string> changes_of(const model::Flow& f) {
    // Deleted text gives "del|" entries and inserted text "ins|" entries in the same layout the
    // Python script prints, so the two lists can be compared directly. Paragraph marks and table
    // contents are not reported.
    std::vector<std::string> out;
    // Kept across paragraphs on purpose. A deletion that runs over a paragraph end, such as "half"
    // and then "second" in the next paragraph, becomes one entry "halfsecond", just as the script
    // joins the paragraphs of one deleted region. An unmarked run or an inline that is not text
    // clears it, and the next marked run starts a new entry.
    std::optional<model::RevMark> last;
    for (const auto& b : f.blocks)
        if (const Para* p = b.para())
            for (const auto& in : p->inlines) {
                const auto* t = std::get_if<model::Text>(&in);
                // A deletion wins where text is both inserted and deleted. This agrees with the
                // script, which skips the tracked-changes list while walking and reports a
                // deletion's whole text once, at its change point.
                const std::optional<model::RevMark> m =
                    t ? (t->fmt.del ? t->fmt.del : t->fmt.ins).optional() : std::nullopt;
                // Testing m first matters: two empty optionals compare equal, so without it a
                // second unmarked inline would reach back() on a list that may be empty, and a
                // text pointer that may be null.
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
def walk(n, in_p=False):
    if n.nodeType == Node.TEXT_NODE or n.qname in ((T, 's'), (T, 'tab')):
        if open_ins and in_p: out.append(['ins', open_ins[-1], text_of(n)])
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
    for c in n.childNodes: walk(c, in_p or n.qname in ((T, 'p'), (T, 'h')))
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

// Runs kOdfChanges on the file and gives its output, one line per change. The process id in the
// directory name keeps test processes running side by side apart. That directory is removed at the
// end, so the file passed in must not lie in it; the round-trip test uses another prefix for that
// reason.
std::vector<std::string> odf_changes(const fs::path& file) {
    const fs::path dir = fs::temp_directory_path() / ("qw-odtc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before Python is started.
    std::ofstream(dir / "changes.py") << kOdfChanges;
    const std::string cmd =
        "/usr/bin/python3 " + (dir / "changes.py").string() + " " + file.string() + " > " + (dir / "out").string();
    std::vector<std::string> lines;
    // A failing script gives one line that no change entry can equal, so the caller's comparison
    // fails with a readable reason rather than with an empty list.
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream in(dir / "out");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    } else {
        lines.push_back("python3-odf failed");
    }
    fs::remove_all(dir);
    return lines;
}

// The comparison with python3-odf is optional: where the module cannot be imported those checks
// are left out, and the tests still hold to their literal expectations.
bool have_odf() { return std::system("/usr/bin/python3 -c 'import odf' 2>/dev/null") == 0; }

// The real file is held against two references: the literal list, which works on every machine,
// and python3-odf where it is installed.
TEST(OdtTrackedRead, RealFileAgreesWithPythonOdf) {
    const fs::path path = fs::path(testing::testdata_dir()) / "odt" / "changeTracked.odt";
    auto d = import(slurp(path));
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->settings.trackChanges, true);
    const auto flow = model::flow_of(*d, true);
    const std::vector<std::string> ours = changes_of(flow);
    // The two insertions touch and share an author but are a minute apart, so they have different
    // marks and stay two entries.
    EXPECT_EQ(ours, (std::vector<std::string>{"del|Unknown Author|2014-09-09T11:32:00|bin",
                                              "ins|Unknown Author|2014-09-09T11:31:00| ich wurde ei",
                                              "ins|Unknown Author|2014-09-09T11:32:00|ngefügt"}));
    if (have_odf()) {
        EXPECT_EQ(ours, odf_changes(path));
    }
    // The deletion sits between two spaces of the text that was kept, which is why both of them
    // are still there once "bin" is taken out.
    EXPECT_EQ(marked(flow)[0], "Ich {-bin} eine odt-Datei mit aktiviertem{+ ich wurde ei}{+ngefügt} ChangeTracking.");
    // The format change is kept out of the marks, and the three changes are three revisions.
    EXPECT_EQ(d->revisions.size(), 3u);
    // With every change accepted the space before the deletion and the one after it stay.
    EXPECT_EQ(model::flow_of(*d, false).blocks[0].para()->text(),
              "Ich  eine odt-Datei mit aktiviertem ich wurde eingefügt ChangeTracking.");
}

// A body after its list of changed regions, read with its changes.
struct ReadCase {
    // The label is printed when the case fails. The regions go inside the tracked-changes element
    // and the body follows it; want holds one marked() string per block expected.
    const char* what;
    std::string regions, body;
    std::vector<std::string> want;
};

// Each case becomes a package of its own, so ids such as d1 can be used again from case to case.
// The tracked-changes element is written even when a case has no regions.
void expect_read(std::span<const ReadCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(read_marked(odt_of({}, "<text:tracked-changes>" + c.regions + "</text:tracked-changes>" + c.body)),
                  c.want)
            << c.what;
}

TEST(OdtTrackedRead, DeletionsComeBackAtTheirChangePoints) {
    // A deleted region with n paragraphs stands for n-1 deleted paragraph marks when its change
    // point is inside a paragraph. This one has a single paragraph, so it restores the text "ab"
    // and no mark, and the paragraph around it stays whole.
    const std::string ab = "<text:p>ab</text:p>";
    // Two paragraphs restore one deleted mark. Placed between x and y they split the paragraph:
    // the first half ends with "ab" and a deleted mark, and the second starts with "cd", takes the
    // heading level of the last deleted paragraph and goes on with y. Both halves keep the list
    // level of the paragraph they came from.
    const std::string abcd = "<text:p>ab</text:p><text:h text:outline-level=\"2\">cd</text:h>";
    // A change point between paragraphs has no text to join, so there even the last restored
    // paragraph carries a deleted mark: "ab" becomes a block of its own. The later cases fix what
    // gives no text at all: tables, pictures, ids that are unknown or name an insertion, a second
    // use of a deletion already placed, and a second region or kind element that repeats an
    // earlier one.
    const ReadCase cases[] = {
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
        {"deleted content that is only a table restores nothing",
         region("d1", "deletion", "A", "D",
                "<table:table><table:table-row><table:table-cell><text:p>in</text:p>"
                "</table:table-cell></table:table-row></table:table>"),
         "<text:p>x<text:change text:change-id=\"d1\"/>y</text:p>",
         {"xy"}},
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
    expect_read(cases);
}

// Insertions behave like a list of open ids: a start adds its id unless it is already there, an
// end takes it out, and text gets the mark of the one opened last. With i1 around i2, a and c are
// marked by i1 and b by i2.
TEST(OdtTrackedRead, InsertionMarks) {
    // A paragraph end between start and end is inserted too, which is where the mark after "{+b}"
    // in the first case comes from. In the case about spaces, the blank after b is kept because
    // the change end follows it, while the blanks at the paragraph edges around c are dropped.
    const ReadCase cases[] = {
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
    expect_read(cases);

    // Authors and dates lose their surrounding spaces; two regions alike stay two revisions.
    auto d =
        import(odt_of({}, "<text:tracked-changes>" + region("i1", "insertion", "  Ann \n", " 2024-01-02T03:04:05Z ") +
                              region("i2", "insertion", "Ann", "2024-01-02T03:04:05Z") +
                              "</text:tracked-changes><text:p><text:change-start text:change-id=\"i1\"/>a"
                              "<text:change-end text:change-id=\"i1\"/><text:change-start text:change-id=\"i2\"/>b"
                              "<text:change-end text:change-id=\"i2\"/></text:p>"));
    ASSERT_TRUE(d) << d.error();
    // Once trimmed, the two regions have the same author and date, so merging by those values
    // would leave one revision. Two are expected because they are two regions in the file.
    ASSERT_EQ(d->revisions.size(), 2u);
    EXPECT_EQ(d->revisions[0].author, "Ann");
    EXPECT_EQ(d->revisions[0].date, "2024-01-02T03:04:05Z");
    EXPECT_EQ(d->revisions[1].kind, doc::RevisionKind::insert);
}

// Checks the caps on what is read from the tracked-changes list, and that the list's track-changes
// attribute sets the document's switch whether or not there are changes.
TEST(OdtTrackedRead, LimitsAndSwitch) {
    // The 10,001st region is skipped, and changes naming it do nothing.
    std::string many = "<text:tracked-changes text:track-changes=\"false\">";
    // The ids run from r0 to r10000, which makes 10,001 regions: r9999 is the last one kept and
    // r10000 is the first one over the limit.
    for (int i = 0; i < 10'001; ++i) many += region("r" + std::to_string(i), "insertion", "A", "D");
    many += "</text:tracked-changes>";
    auto d = import(odt_of(
        {}, many + "<text:p><text:change-start text:change-id=\"r9999\"/>a<text:change-end text:change-id=\"r9999\"/>"
                   "<text:change-start text:change-id=\"r10000\"/>b</text:p>"));
    ASSERT_TRUE(d) << d.error();
    // The start of r10000 is never closed, so b would carry a mark if that region had been read.
    // Plain b shows it was skipped, and the mark on a shows the limit is not one too low.
    EXPECT_EQ(marked(model::flow_of(*d, true)), (std::vector<std::string>{"{+a}b"}));
    // The attribute is "false" although the list holds regions: the switch says whether new edits
    // are tracked, not whether there are changes.
    EXPECT_EQ(d->settings.trackChanges, false);
    // An author longer than 256 characters keeps its first 256.
    auto e =
        import(odt_of({}, "<text:tracked-changes>" + region("i1", "insertion", std::string(300, 'x'), "D") +
                              "</text:tracked-changes><text:p><text:change-start text:change-id=\"i1\"/>a</text:p>"));
    ASSERT_TRUE(e);
    // This must hold before the revision is indexed below. The 300 letters are ASCII, so the
    // length of 256 there is the same in bytes and in characters.
    ASSERT_EQ(e->revisions.size(), 1u);
    EXPECT_EQ(e->revisions[0].author.size(), 256u);
}

// Left open like kRoot; the test that uses it adds the end tag together with its page layouts and
// master pages.
constexpr std::string_view kStylesRoot =
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">)";

// (first block, start, columns with separator flag, page width, first page number) per section.
std::vector<std::string> sections_of(const doc::Document& d) {
    // The number in each line is the index of the block that ends the section. Three blocks a,
    // table and c in a single section give one line starting with 2, and three sections of one
    // block each give 0, 1 and 2.
    std::vector<std::string> out;
    for (const auto& [block, s] : d.sections()) {
        // Any start other than continuous is written as "page", so a test that cares which kind of
        // page start it is has to look at the field itself. The width is cut to whole points,
        // which keeps fractions out of the expected strings.
        std::string line = std::to_string(block) + " " +
                           (s->start == doc::section::SectionStart::continuous ? "cont" : "page") + " c" +
                           std::to_string(s->columns.count) + (s->columns.separator ? "|" : "") + " w" +
                           std::to_string(static_cast<int>(s->pageW));
        // Without a first page number nothing is added, so a line with no "n" also states that the
        // page count runs on.
        if (s->pageNumStart) line += " n" + std::to_string(*s->pageNumStart);
        out.push_back(line);
    }
    return out;
}

// A body and the sections it reads as.
struct SectionCase {
    // Only the body differs from case to case; the styles it names come from the test that runs
    // it. The expected strings are those of sections_of.
    const char* what;
    std::string body;
    std::vector<std::string> want;
};

TEST(OdtSections, ColumnSections) {
    // Sect1 has two columns with a solid line between them, which shows as "c2|". Sect2 asks for a
    // single column, so it looks like the page around it and can be told apart only by the section
    // it makes.
    const std::string sect =
        R"(<style:style style:name="Sect1" style:family="section"><style:section-properties>)"
        R"(<style:columns fo:column-count="2" fo:column-gap="0.5cm"><style:column-sep style:style="solid"/></style:columns>)"
        R"(</style:section-properties></style:style>)"
        R"(<style:style style:name="Sect2" style:family="section"><style:section-properties>)"
        R"(<style:columns fo:column-count="1"/></style:section-properties></style:style>)";
    // Holds exactly one paragraph, so it adds one to the block indexes wherever it is put into a
    // body.
    const std::string two = R"(<text:section text:style-name="Sect1" text:name="S"><text:p>b</text:p></text:section>)";
    // Text before, in and after a column section makes up to three sections, and those after the
    // first are continuous, so no new page starts. In the nested case the blocks are a, b, b, d
    // and e: the outer section ends at d, index 3, and the inner one makes no break. Inside a
    // table cell the section is ignored and the whole body ends at index 2.
    const SectionCase cases[] = {
        {"between paragraphs",
         "<text:p>a</text:p>" + two + "<text:p>c</text:p>",
         {"0 page c1 w612", "1 cont c2| w612", "2 cont c1 w612"}},
        {"at the end: the last section has the columns",
         "<text:p>a</text:p>" + two,
         {"0 page c1 w612", "1 cont c2| w612"}},
        {"a single column is a section that does not start a page",
         R"(<text:p>a</text:p><text:section text:style-name="Sect2"><text:p>b</text:p></text:section><text:p>c</text:p>)",
         {"0 page c1 w612", "1 cont c1 w612", "2 cont c1 w612"}},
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
    // The gap of 0.5 cm is stored in points: 0.5 / 2.54 * 72 is about 14.17. Index 1 is the
    // section with the two columns.
    EXPECT_NEAR(d->sections()[1].second->columns.space, 14.17f, 0.01f);
}

// A master page named by the style of a paragraph or table in the body starts a section with that
// page's size and columns. The widths 612 and 842 tell the two pages apart in the expected
// strings.
TEST(OdtSections, MasterPagesStartSections) {
    // The Wide page has a column separator of style "none", which must read as no separator: its
    // lines say "c3" without the bar.
    const std::string styles =
        std::string(kStylesRoot) +
        R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="612pt" fo:page-height="792pt"/></style:page-layout>)"
        R"(<style:page-layout style:name="pm2"><style:page-layout-properties fo:page-width="842pt" fo:page-height="595pt" style:print-orientation="landscape">)"
        R"(<style:columns fo:column-count="3"><style:column-sep style:style="none"/></style:columns></style:page-layout-properties></style:page-layout></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
        R"(<style:master-page style:name="Wide" style:page-layout-name="pm2"/></office:master-styles></office:document-styles>)";
    // P1 names the Wide page, restarts the numbering at 5 and asks for a page break as well. P2
    // has the page number "auto", which must read as no restart, so its section has no "n". Tb
    // puts the master page on a table, and Col has a column break, which is not a section break.
    const std::string automatic =
        R"(<style:style style:name="P0" style:family="paragraph" style:master-page-name="Standard"/>)"
        R"(<style:style style:name="P1" style:family="paragraph" style:master-page-name="Wide"><style:paragraph-properties style:page-number="5" fo:break-before="page"/></style:style>)"
        R"(<style:style style:name="P2" style:family="paragraph" style:master-page-name="Standard"><style:paragraph-properties style:page-number="auto"/></style:style>)"
        R"(<style:style style:name="Tb" style:family="table" style:master-page-name="Wide"/>)"
        R"(<style:style style:name="Col" style:family="paragraph"><style:paragraph-properties fo:break-before="column"/></style:style>)";
    // The paragraph in the cell uses P1 on purpose: a master page named inside a table must not
    // start a section.
    const std::string table =
        "<table:table><table:table-row><table:table-cell><text:p text:style-name=\"P1\">in</text:p></table:table-cell>"
        "</table:table-row></table:table>";
    // In the case after a table, the blocks are a, the table, an added empty paragraph and c. The
    // section break is carried by a paragraph and the table cannot hold it, so the first section
    // ends at index 2 and c is index 3. The case with the table style also ends on an empty
    // paragraph, after the table, hence its last index of 2.
    const SectionCase cases[] = {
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
        {"a column break starts no section",
         R"(<text:p text:style-name="P1">a</text:p><text:p text:style-name="Col">b</text:p><text:p>c</text:p>)",
         {"2 page c3 w842 n5"}},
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
    // P1 asks for a page break itself. Keeping it beside the section break would state the same
    // break twice.
    EXPECT_FALSE(flow.blocks[1].para()->page_break_before);
    // The properties of the final section are also found in lastSection, here those of the Wide
    // page.
    EXPECT_TRUE(d->lastSection.landscape);
}

// The side a page layout is for ("style:page-usage") is not read: a master page for right or
// left pages only starts its section on the next page, as every master page does.
TEST(OdtSections, MasterPagesOfOnePageSideStartOnTheNextPage) {
    // The three pages differ in width, so the width alone shows which master page a section took.
    const std::string styles =
        std::string(kStylesRoot) +
        R"(<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="612pt" fo:page-height="792pt"/></style:page-layout>)"
        R"(<style:page-layout style:name="pmR" style:page-usage="right"><style:page-layout-properties fo:page-width="595pt" fo:page-height="842pt"/></style:page-layout>)"
        R"(<style:page-layout style:name="pmL" style:page-usage="left"><style:page-layout-properties fo:page-width="500pt" fo:page-height="700pt"/></style:page-layout></office:automatic-styles>)"
        R"(<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>)"
        R"(<style:master-page style:name="Right" style:page-layout-name="pmR"/>)"
        R"(<style:master-page style:name="Left" style:page-layout-name="pmL"/></office:master-styles></office:document-styles>)";
    const std::string automatic =
        R"(<style:style style:name="PR" style:family="paragraph" style:master-page-name="Right"/>)"
        R"(<style:style style:name="PL" style:family="paragraph" style:master-page-name="Left"/>)";
    auto d = import(odt_of(
        automatic,
        R"(<text:p>a</text:p><text:p text:style-name="PR">b</text:p><text:p text:style-name="PL">c</text:p>)", styles));
    ASSERT_TRUE(d) << d.error();
    const auto sections = d->sections();
    // The number of sections must be right before they are indexed. With one paragraph for each
    // page, every section is a single block.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].second->pageW, 595);
    // Looked at directly because sections_of writes every start that is not continuous as "page"
    // and could not show a right-page or left-page start.
    EXPECT_EQ(sections[1].second->start, doc::section::SectionStart::nextPage);
    EXPECT_EQ(d->lastSection.pageW, 500);
    EXPECT_EQ(d->lastSection.start, doc::section::SectionStart::nextPage);
}

// ---- writing ----

model::RevMark by(std::string author, std::string date = "2024-05-06T07:08:09Z") {
    // The fixed default date makes separate calls for one author give equal marks, so runs built
    // from two calls of by("A") count as the same change. The last field of the mark stays empty.
    return model::RevMark{std::move(author), std::move(date), std::nullopt};
}

// Only the insertion is set and the rest of the format is the default. Text that is both inserted
// and deleted is made by setting the second mark on the result of one of these helpers.
model::Fmt ins_fmt(const model::RevMark& m) {
    model::Fmt f;
    f.ins = m;
    return f;
}

model::Fmt del_fmt(const model::RevMark& m) {
    model::Fmt f;
    f.del = m;
    return f;
}

// Takes content.xml out of a written package. If the package does not open, the entry is not there
// or reading it fails, the result is an empty string, which then fails the caller's comparison.
std::string content_of(const std::string& package) {
    auto archive = zip::Archive::open(package, 100);
    if (!archive) return {};
    const auto& entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == "content.xml") {
            auto data = archive->open_entry(i);
            // Both branches need one type, so the failing one makes an empty result of whatever
            // read returns. The call inside decltype is only looked at for its type and never
            // runs, so data is not dereferenced there.
            auto bytes = data ? archive->read(*data, 1 << 24, entries[i].size) : decltype(archive->read(*data, 0, 0))();
            return bytes ? *bytes : std::string();
        }
    return {};
}

// The body of content.xml, line ends removed, and its tracked changes.
std::pair<std::string, std::string> written(const model::Flow& f, bool track = false) {
    // Exports the flow and cuts the XML in two, so a test can compare the body and the
    // tracked-changes list separately. An export error is returned in place of the body, where the
    // comparison will print it.
    doc::Document d = model::to_doc_in(doc::section::SectionProps{}, f);
    d.settings.trackChanges = track;
    auto bytes = export_(d);
    if (!bytes) return {"error: " + bytes.error(), {}};
    std::string c = content_of(*bytes);
    // 13 is the length of the tag searched for, so the body starts right behind it.
    const std::size_t at = c.find("<office:text>") + 13;
    std::string body = c.substr(at, c.find("</office:text>") - at);
    std::string changes;
    // The list lies inside office:text and has to be cut out of the body. 23 is the length of its
    // end tag, which makes e the position just after it. Without a list, changes stays empty, and
    // that is how the tests tell "no list" from "an empty list".
    if (const std::size_t t = body.find("<text:tracked-changes"); t != std::string::npos) {
        const std::size_t e = body.find("</text:tracked-changes>") + 23;
        changes = body.substr(t, e - t);
        body.erase(t, e - t);
    }
    // Done after the cut, so line ends are dropped from the body only; the list of changes is
    // compared exactly as written.
    std::erase(body, '\n');
    return {body, changes};
}

// Builds a paragraph run by run. An empty format {} in the list means plain text without a change.
Para text_para(std::initializer_list<std::pair<std::string, model::Fmt>> runs) {
    Para p;
    for (const auto& [t, f] : runs) p.push_text(t, f);
    return p;
}

// The change-info as the writer is expected to put it, with author and date copied unescaped, so
// the test marks must hold no characters that XML would escape.
std::string info(const model::RevMark& m) {
    return "<office:change-info><dc:creator>" + m.author + "</dc:creator><dc:date>" + m.date +
           "</dc:date></office:change-info>";
}

// Each case gives paragraphs and the exact XML they must be written as, both the body and the
// regions. Regions are numbered ct1, ct2 and so on in the order they are listed.
TEST(OdtTrackedWrite, ParagraphsAndRegions) {
    const auto a = by("A"), b = by("B");
    const std::string start1 = "<text:change-start text:change-id=\"ct1\"/>",
                      end1 = "<text:change-end text:change-id=\"ct1\"/>";
    const std::string ins_a =
        "<text:changed-region text:id=\"ct1\"><text:insertion>" + info(a) + "</text:insertion></text:changed-region>";
    // The changes field holds the regions alone; the loop at the end adds the element around them.
    struct Case {
        const char* what;
        std::vector<Para> paras;
        std::string body, changes;
    } cases[] = {
        {"an inserted paragraph mark carries the insertion into the next paragraph, which ends it",
         [&] {
             Para p = text_para({{"x", {}}, {"y", ins_fmt(a)}});
             // With the paragraph mark inserted as well, the insertion covers the break, so its
             // end may not come before the paragraph's end tag. It is written at the start of the
             // next paragraph, ahead of z.
             p.ins = a;
             return std::vector<Para>{p, text_para({{"z", {}}})};
         }(),
         R"(<text:p text:style-name="Standard">x)" + start1 + R"(y</text:p><text:p text:style-name="Standard">)" +
             end1 + "z</text:p>",
         ins_a},
        {"a bookmark between two insertions alike ends the first",
         [&] {
             Para p = text_para({{"a", ins_fmt(a)}});
             // The bookmark carries no change, so the open insertion has to end before it. The b
             // after it gets a region of its own, ct2, although author and date are the same.
             p.inlines.emplace_back(model::Bookmark{"bm"});
             p.push_text("b", ins_fmt(a));
             return std::vector<Para>{p};
         }(),
         R"(<text:p text:style-name="Standard">)" + start1 + "a" + end1 +
             R"(<text:bookmark text:name="bm"/><text:change-start text:change-id="ct2"/>b<text:change-end text:change-id="ct2"/></text:p>)",
         ins_a + "<text:changed-region text:id=\"ct2\"><text:insertion>" + info(a) +
             "</text:insertion></text:changed-region>"},
        {"two formats of one insertion are one region",
         [&] {
             model::Fmt bold = ins_fmt(a);
             // Bold changes the format but not the mark, so the insertion stays open across the
             // span and no second region is made.
             bold.bold = true;
             return std::vector<Para>{text_para({{"a", ins_fmt(a)}, {"b", bold}})};
         }(),
         R"(<text:p text:style-name="Standard">)" + start1 + R"(a<text:span text:style-name="T1">b</text:span>)" +
             end1 + "</text:p>",
         ins_a},
        {"one author after another",
         {text_para({{"a", ins_fmt(a)}, {"b", ins_fmt(b)}})},
         R"(<text:p text:style-name="Standard">)" + start1 + "a" + end1 +
             R"(<text:change-start text:change-id="ct2"/>b<text:change-end text:change-id="ct2"/></text:p>)",
         ins_a + "<text:changed-region text:id=\"ct2\"><text:insertion>" + info(b) +
             "</text:insertion></text:changed-region>"},
        {"deleted text inside a paragraph",
         [&] {
             Para p = text_para({{"x", {}}, {"gone", del_fmt(a)}, {"y", {}}});
             // The alignment gives the paragraph an automatic style, P1. The deleted text must be
             // stored in a paragraph with the same style, not in Standard, which this case would
             // otherwise not show.
             p.align = doc::props::Align::center;
             return std::vector<Para>{p};
         }(),
         R"(<text:p text:style-name="P1">x<text:change text:change-id="ct1"/>y</text:p>)",
         "<text:changed-region text:id=\"ct1\"><text:deletion>" + info(a) +
             R"(<text:p text:style-name="P1">gone</text:p></text:deletion></text:changed-region>)"},
        {"a deleted paragraph mark alone joins two paragraphs",
         [&] {
             Para first = text_para({{"one", {}}});
             // Only the break between the paragraphs is deleted. The body has one paragraph in the
             // first one's style, and the region holds two empty paragraphs, which stand for that
             // one mark. The second is a heading, so the kind of the paragraph that was joined on
             // is not lost.
             first.del = a;
             Para second = text_para({{"two", {}}});
             second.kind = model::ParaKind::Heading;
             second.level = 1;
             return std::vector<Para>{first, second};
         }(),
         R"(<text:p text:style-name="Standard">one<text:change text:change-id="ct1"/>two</text:p>)",
         "<text:changed-region text:id=\"ct1\"><text:deletion>" + info(a) +
             R"(<text:p text:style-name="Standard"></text:p><text:p text:style-name="Heading_20_1"></text:p></text:deletion></text:changed-region>)"},
        {"an insertion inside a deletion is its own region, listed first",
         {text_para({{"x", {}},
                     {"a", del_fmt(a)},
                     {"b",
                      [&] {
                          // One run with two marks: B inserted it and A then deleted it. The
                          // insertion becomes ct1, and the stored text of the deletion, ct2,
                          // points to it with its own change start and end.
                          model::Fmt f = del_fmt(a);
                          f.ins = b;
                          return f;
                      }()}})},
         R"(<text:p text:style-name="Standard">x<text:change text:change-id="ct2"/></text:p>)",
         "<text:changed-region text:id=\"ct1\"><text:insertion>" + info(b) +
             "</text:insertion></text:changed-region><text:changed-region text:id=\"ct2\"><text:deletion>" + info(a) +
             R"(<text:p text:style-name="Standard">a<text:change-start text:change-id="ct1"/>b<text:change-end text:change-id="ct1"/></text:p></text:deletion></text:changed-region>)"},
        {"an inserted mark at the end of the body is ended after it",
         [&] {
             Para p = text_para({{"x", ins_fmt(a)}});
             // There is no next paragraph to carry the end of the insertion, so it is written
             // after the last paragraph, directly in the body.
             p.ins = a;
             return std::vector<Para>{p};
         }(),
         R"(<text:p text:style-name="Standard">)" + start1 + "x" + start1.substr(0, 0) + "</text:p>" + end1, ins_a},
        {"a date keeps its text exactly",
         {text_para({{"x", ins_fmt(by("A", " 2020-01-01T00:00:00Z "))}})},
         R"(<text:p text:style-name="Standard">)" + start1 + "x" + end1 + "</text:p>",
         "<text:changed-region text:id=\"ct1\"><text:insertion>" + info(by("A", " 2020-01-01T00:00:00Z ")) +
             "</text:insertion></text:changed-region>"},
    };
    for (const auto& c : cases) {
        model::Flow f;
        for (const auto& p : c.paras) f.blocks.emplace_back(p);
        const auto [body, changes] = written(f);
        EXPECT_EQ(body, c.body) << c.what;
        // written is called with the switch off, so the expected list says "false" even though it
        // holds changes. A case with no expected regions would mean that no list is written.
        EXPECT_EQ(changes, c.changes.empty() ? ""
                                             : "<text:tracked-changes text:track-changes=\"false\">" + c.changes +
                                                   "</text:tracked-changes>")
            << c.what;
    }
}

TEST(OdtTrackedWrite, SwitchTablesAndClock) {
    // Switched on without changes: an empty list that says so.
    model::Flow plain;
    plain.blocks.emplace_back(text_para({{"x", {}}}));
    // The switch needs a place in the file even when there is nothing to list; with the switch off
    // and no changes the list is left out.
    EXPECT_EQ(written(plain, true).second, "<text:tracked-changes text:track-changes=\"true\"></text:tracked-changes>");
    EXPECT_EQ(written(plain, false).second, "");

    // An insertion ends before a table and at the end of each cell.
    model::Flow f;
    Para p = text_para({{"x", ins_fmt(by("A"))}});
    // The inserted mark would carry the insertion into the next paragraph, but a table follows.
    // The paragraph in the cell is set up the same way, with the end of the cell after it.
    p.ins = by("A");
    f.blocks.emplace_back(p);
    model::FTable t;
    model::Cell cell;
    Para inner = text_para({{"in", ins_fmt(by("A"))}});
    inner.ins = by("A");
    cell.blocks.emplace_back(inner);
    t.rows.push_back({cell});
    f.blocks.emplace_back(t);
    const std::string body = written(f).first;
    // The change end stands between the paragraph and the table, so the insertion does not reach
    // into the cells. The text in the cell starts afresh as ct2 although its mark is equal.
    EXPECT_NE(body.find("</text:p><text:change-end text:change-id=\"ct1\"/><table:table "), std::string::npos) << body;
    EXPECT_NE(body.find("</text:p><text:change-end text:change-id=\"ct2\"/></table:table-cell>"), std::string::npos)
        << body;

    // A change without a date is dated now, in UTC.
    model::Flow undated;
    // A date of blanks only counts as no date.
    undated.blocks.emplace_back(text_para({{"x", ins_fmt(by("A", "  "))}}));
    const std::string changes = written(undated).second;
    const std::size_t at = changes.find("<dc:date>") + 9;
    const std::string date = changes.substr(at, changes.find("</dc:date>") - at);
    // The form 1970-01-01T00:00:00Z has 20 characters. The current time cannot be compared
    // exactly, so the length, the final Z and the year are checked, and the year as a string,
    // which works because it has four digits.
    ASSERT_EQ(date.size(), 20u) << date;
    EXPECT_EQ(date.back(), 'Z');
    EXPECT_GE(date.substr(0, 4), "2025");
    EXPECT_EQ(model::iso_utc(0), "1970-01-01T00:00:00Z");
    // Times before 1970 are held at the epoch instead of giving a negative date.
    EXPECT_EQ(model::iso_utc(-5), "1970-01-01T00:00:00Z");
    // 951,782,400 seconds is the start of 29 February 2000, and 86,399 more reach the last second
    // of that day. The case covers the leap day of a year divisible by 400 and the step just
    // before the next day.
    EXPECT_EQ(model::iso_utc(951'782'400 + 86'399), "2000-02-29T23:59:59Z");
}

// A document with every kind of change, written and read back by us, python3-odf and pandoc.
TEST(OdtTrackedWrite, RoundTripAndPeers) {
    const auto a = by("Ann"), b = by("Bo", "2023-02-03T04:05:06Z");
    model::Flow f;
    f.blocks.emplace_back(text_para({{"Kept ", {}}, {"added ", ins_fmt(a)}, {"removed", del_fmt(b)}, {" end", {}}}));
    // A deletion that covers the end of one paragraph, its mark and the start of the next. The
    // writer has to store it as one change, and the reader has to split it into two paragraphs
    // again.
    Para split = text_para({{"first ", {}}, {"half", del_fmt(b)}});
    split.del = b;
    f.blocks.emplace_back(split);
    f.blocks.emplace_back(text_para({{"second", del_fmt(b)}, {" half", {}}}));
    Para new_mark = text_para({{"new", ins_fmt(a)}});
    // The inserted mark is followed by a list item, so the end of the insertion has to find its
    // place inside the list and must not mark "item " as inserted.
    new_mark.ins = a;
    f.blocks.emplace_back(new_mark);
    Para item = text_para({{"item ", {}}, {"x", ins_fmt(b)}});
    item.list = model::ListMark{false, 0};
    f.blocks.emplace_back(item);
    doc::Document d = model::to_doc_in(doc::section::SectionProps{}, f);
    d.settings.trackChanges = true;
    auto bytes = export_(d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto back = import(*bytes);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->settings.trackChanges);
    const auto before = model::flow_of(d, true), after = model::flow_of(*back, true);
    // Both documents go through the same view, which compares what was written with what came
    // back. The literal list after it catches a loss that happens on both sides alike.
    EXPECT_EQ(marked(after), marked(before));
    EXPECT_EQ(marked(after), (std::vector<std::string>{"Kept {+added }{-removed} end", "first {-half}\xC2\xB6-",
                                                       "{-second} half", "{+new}\xC2\xB6+", "[l0]item {+x}"}));
    // marked leaves out who made a change and when; this comparison covers the authors and dates.
    EXPECT_EQ(changes_of(after), changes_of(before));

    const fs::path dir = fs::temp_directory_path() / ("qw-odtcw-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "changes.odt";
    // The temporary stream closes here, so the other programs find the complete package.
    std::ofstream(file, std::ios::binary) << *bytes;
    if (have_odf()) {
        EXPECT_EQ(odf_changes(file), changes_of(after));
    }
    if (std::system("pandoc --version >/dev/null 2>&1") == 0) {
        // pandoc's OpenDocument reader shows a file with its changes accepted: inserted text in,
        // deleted text out.
        const std::string out = (dir / "p.txt").string();
        ASSERT_EQ(
            std::system(
                ("pandoc --track-changes=all -f odt -t plain --wrap=none " + file.string() + " > " + out).c_str()),
            0);
        std::string theirs = slurp(out);
        std::string ours;
        // The flow was built from paragraphs only, so para() is never null here. With the changes
        // accepted, the two halves around the deleted mark read as "first half".
        for (const auto& blk : model::flow_of(*back, false).blocks) ours += blk.para()->text() + " ";
        auto words = [](std::string s) {
            std::string w;
            // Every run of characters that are not letters or digits becomes a single space, and
            // none is written at the start. Line breaks, list bullets and doubled spaces therefore
            // do not count: "- item x" and "item x" are the same.
            for (char ch : s)
                if (std::isalnum(static_cast<unsigned char>(ch)))
                    w += ch;
                else if (!w.empty() && w.back() != ' ')
                    w += ' ';
            while (!w.empty() && w.back() == ' ') w.pop_back();
            return w;
        };
        EXPECT_EQ(words(theirs), words(ours));
        // Fixes the words themselves, so two empty texts or two equal mistakes cannot pass:
        // "added" and "new" are in, while "removed" and "second" are gone.
        EXPECT_EQ(words(ours), "Kept added end first half new item x");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::formats::odt::tracked_test
