// The reader on real documents other programs wrote, checked against peers: antiword's text,
// olefile's streams and msoffcrypto-tool's decryption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "cfb/cfb.hpp"
#include "doc/model/block.hpp"
#include "doc/model/form_field.hpp"
#include "doc/model/form_field_internal.hpp"
#include "docbin/tests/docbin_fixture.hpp"
#include "testing/tools.hpp"

namespace {

using namespace qw_docbin_test;
namespace testing = quirewell::testing;

// Compares antiword's text of a document with ours, word by word, and prints every
// difference that is not one of those we accept:
// - antiword writes list labels (bullets, "1.", "a)", "ii.", "1-") before numbered paragraphs;
//   we keep them as the paragraphs' list membership, so they are not in our text;
// - antiword writes "[pic]" for a picture; we hold an image object;
// - antiword writes note marks ("[1]", "[i]") after the reference and appends the notes after
//   a line of dashes; we hold note references and the notes as parts.
const char* kPeerDiff = R"PY(
import re, subprocess, sys, difflib
doc, ours = sys.argv[1], open(sys.argv[2], encoding='utf-8').read()
peer = subprocess.run(['antiword', '-w', '0', doc], capture_output=True, text=True).stdout
peer = peer.split('\n-----------------------\n')[0].replace('|', ' ')
a, o = peer.split(), ours.split()
label = re.compile(r'^([0-9]+|[A-Za-z]|[ivxlcdmIVXLCDM]+)[.)\-]$|^\W$|^\[pic\]$|^\[[0-9ivx]+\]$')
mark = re.compile(r'\[[0-9ivx]+\]$')
for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, o, autojunk=False).get_opcodes():
    if tag == 'equal': continue
    if tag == 'delete' and all(label.match(w) for w in a[i1:i2]): continue
    if tag == 'replace' and i2 - i1 == j2 - j1 and all(mark.sub('', x) == y for x, y in zip(a[i1:i2], o[j1:j2])): continue
    print(tag, a[i1:i2][:20], '->', o[j1:j2][:20])
)PY";

TEST(DocbinCorpus, BodyTextEqualsAntiwords) {
    QW_NEED_TOOL(testing::have_program("antiword"), "antiword");
    const std::string script = testing::temp_file(kPeerDiff, ".py");
    for (const char* name : {"Lists.doc", "table-merges.doc", "test-fields.doc", "PageSpecificHeadFoot.doc",
                             "equation.doc", "rc4cryptoapi_password_plain.doc", "test_numbered_list.doc",
                             "WithArtShapes.doc", "MarkAuthorsTable.doc", "doc_with_embedded.doc"}) {
        SCOPED_TRACE(name);
        const auto d = read_doc(name);
        const std::string ours = testing::temp_file(blocks_text(d.body), ".txt");
        auto [status, out] =
            testing::run("/usr/bin/python3 '" + script + "' '" + fixture_path(name) + "' '" + ours + "'");
        std::filesystem::remove(ours);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "");
    }
    std::filesystem::remove(script);
}

// The streams the reader reads are those olefile reads.
TEST(DocbinCorpus, StreamsEqualOlefiles) {
    QW_NEED_TOOL(testing::python_has("olefile"), "python3-olefile");
    const char* dump = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for name in ('WordDocument', '0Table', '1Table', 'Data'):
    print(name, ole.openstream(name).read().hex() if ole.exists(name) else '-')
)PY";
    const std::string script = testing::temp_file(dump, ".py");
    for (const char* name : {"MarkAuthorsTable.doc", "Lists.doc", "doc_with_embedded.doc"}) {
        SCOPED_TRACE(name);
        auto bytes = fixture(name);
        auto file = quirewell::cfb::File::open(bytes);
        ASSERT_TRUE(file);
        std::string ours;
        for (const char* s : {"WordDocument", "0Table", "1Table", "Data"}) {
            ours += std::string(s) + " ";
            auto got = quirewell::docbin::stream(*file, s);
            if (!got) {
                ours += "-\n";
                continue;
            }
            static constexpr char hex[] = "0123456789abcdef";
            for (auto b : *got) ours += {hex[b >> 4], hex[b & 15]};
            ours += "\n";
        }
        auto [status, out] = testing::run("/usr/bin/python3 '" + script + "' '" + fixture_path(name) + "'");
        ASSERT_EQ(status, 0) << out;
        EXPECT_TRUE(out == ours) << "streams differ";
    }
    std::filesystem::remove(script);
}

// The RC4 CryptoAPI document reads, with its password, to the model of its plain twin and of
// what msoffcrypto-tool decrypts it to.
TEST(DocbinCorpus, DecryptedDocumentsEqualTheirPlainForms) {
    const auto plain = read_doc("rc4cryptoapi_password_plain.doc");
    const auto decrypted = read_doc("rc4cryptoapi_password.doc", "Password1234_");
    EXPECT_TRUE(decrypted == plain);
    EXPECT_EQ(blocks_text(decrypted.body), "lorem ipsum\n");
    EXPECT_EQ(blocks_text(read_doc("password_tika_binaryrc4.doc", "tika").body),
              "This is an encrypted Word 2007 File.\n");
    if (!testing::tool_present(testing::python_has("msoffcrypto"), "python3-msoffcrypto-tool")) return;
    testing::TempFolder dir;
    const auto out = (dir / "peer.doc").string();
    auto [status, text] = testing::run("/usr/bin/python3 -m msoffcrypto -p Password1234_ '" +
                                       fixture_path("rc4cryptoapi_password.doc") + "' '" + out + "'");
    ASSERT_EQ(status, 0) << text;
    const std::string peer = testing::file_bytes(out);
    auto d = quirewell::docbin::read_with_password(
        std::span(reinterpret_cast<const std::uint8_t*>(peer.data()), peer.size()), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_TRUE(*d == decrypted);
}

}  // namespace

namespace {

using namespace qw_docbin_test;
namespace p = quirewell::doc::props;
namespace obj = quirewell::doc::para::obj;

const quirewell::doc::para::Paragraph* para_with(const quirewell::doc::Document& d, std::string_view text) {
    for (const auto& b : d.body)
        if (const auto* para = b->para(); para && para->text == text) return para;
    return nullptr;
}

TEST(DocbinCorpus, ListsStylesAndDefaults) {
    const auto d = read_doc("Lists.doc");
    // The style sheet's own default font, not the font table's first entry.
    EXPECT_EQ(d.styles.defaultChr.font, "Calibri");
    const auto* list_style = d.styles.get("List Paragraph");
    ASSERT_TRUE(list_style);
    EXPECT_FALSE(list_style->para.contextualSpacing) << "the file's spacing switch is not read";
    const auto* heading = d.styles.get("Heading 1");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->para.outlineLevel, 0);
    EXPECT_EQ(heading->chr.bold, true);
    const auto* item = para_with(d, "Unordered list 1");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->props->numbering);
    const auto* ordered = para_with(d, "OL 2.2.1");
    ASSERT_TRUE(ordered && ordered->props->numbering);
    EXPECT_EQ(ordered->props->numbering->level, 2);
    // Each paragraph names a list instance the numbering holds, whose level has a label.
    const auto& nums = d.numbering.nums.get();
    const auto num =
        std::find_if(nums.begin(), nums.end(), [&](const auto& n) { return n.id == ordered->props->numbering->num; });
    ASSERT_NE(num, nums.end());
    const auto& levels = d.numbering.abstracts[num->abstractId].levels;
    ASSERT_GT(levels.size(), 2u);
    EXPECT_EQ(levels[2].text, "%1.%2.%3.");
    EXPECT_EQ(levels[2].format, quirewell::doc::NumFormat::decimal);
}

// A numbered label of words keeps its letters: test_numbered_list.doc numbers its Greek list
// "Some-1-CrazyFormat", "Some-2-CrazyFormat", whose o's are no bullets.
TEST(DocbinCorpus, ANumberedLabelKeepsItsLetters) {
    const auto d = read_doc("test_numbered_list.doc");
    const auto* item = para_with(d, "Greek numbering with crazy format - alpha");
    ASSERT_TRUE(item && item->props->numbering);
    const auto& nums = d.numbering.nums.get();
    const auto num =
        std::find_if(nums.begin(), nums.end(), [&](const auto& n) { return n.id == item->props->numbering->num; });
    ASSERT_NE(num, nums.end());
    const auto& levels = d.numbering.abstracts[num->abstractId].levels;
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0].text, "Some-%1-CrazyFormat");
}

TEST(DocbinCorpus, TablesTakeTheirCellLayoutFromEveryRow) {
    const auto d = read_doc("table-merges.doc");
    ASSERT_TRUE(d.body[0]->table());
    const auto& t = *d.body[0]->table();
    ASSERT_EQ(t.rows.size(), 4u);
    // Rows whose cells stand at different places share one grid of five columns.
    ASSERT_EQ(t.grid.size(), 5u);
    std::vector<std::vector<std::uint32_t>> spans;
    for (const auto& r : t.rows) {
        spans.emplace_back();
        for (const auto& c : r.cells) spans.back().push_back(c.props->columns());
    }
    EXPECT_EQ(spans, (std::vector<std::vector<std::uint32_t>>{{3, 2}, {1, 1, 2, 1}, {1, 1, 2, 1}, {5}}));
    EXPECT_FLOAT_EQ(*t.rows[0].cells[0].props->width, 343.6f);
    // The cell descriptors' borders and vertical merges.
    const auto& a = t.rows[0].cells[0];
    ASSERT_TRUE(a.props->borders);
    ASSERT_TRUE(a.props->borders->top);
    EXPECT_EQ(a.props->borders->top->style, p::BorderStyle::single);
    EXPECT_EQ(t.rows[1].cells[0].props->vmerge, p::VMerge::restart);
    EXPECT_EQ(blocks_text(t.rows[2].cells[3].blocks), "I\nJ\n");
}

// The table after "Level" stands where its first cell boundary is (972 twips), as it names no
// left indent of its own, and its empty cells keep the paragraph properties of their marks
// (the list style, no space after, single lines), as the cells with text do.
TEST(DocbinCorpus, EmptyCellsKeepTheirMarksPropertiesAndTablesTheirPlace) {
    const auto d = read_doc("test_numbered_list.doc");
    const quirewell::doc::table::Table* t = nullptr;
    for (const auto& b : d.body)
        if (b->table()) {
            t = b->table();
            break;
        }
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->props->indent.value_or(0), 48.6f, 0.001f);
    ASSERT_EQ(t->rows.size(), 3u);
    std::size_t empty = 0;
    for (std::size_t r = 0; r < t->rows.size(); ++r)
        for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " cell " + std::to_string(c));
            const auto& blocks = t->rows[r].cells[c].blocks;
            ASSERT_FALSE(blocks.empty());
            const auto* para = blocks.back()->para();
            ASSERT_TRUE(para);
            if (!para->text.empty() || blocks.size() != 1) continue;
            ++empty;
            EXPECT_EQ(para->props->style, d.styles.get("List Paragraph")->id);
            EXPECT_EQ(para->props->spaceAfter, 0.0f);
            EXPECT_EQ(para->props->lineSpacing, (p::LineSpacing{p::LineSpacing::Rule::multiple, 1.0f}));
        }
    EXPECT_EQ(empty, 10u) << "two cells of the first row and all of the other two";
}

// Cells that name no preferred width are as wide as the row's cell layout places them, so the
// header tables keep the widths they were drawn at instead of shrinking round their text.
TEST(DocbinCorpus, CellsWithoutAWidthTakeItFromTheirRowsLayout) {
    const auto d = read_doc("PageSpecificHeadFoot.doc");
    const auto& sec = d.lastSection;
    ASSERT_TRUE(sec.headers.default_ && sec.headers.even);
    for (const auto& id : {*sec.headers.default_, *sec.headers.even}) {
        const auto& blocks = d.parts.at(id).blocks;
        ASSERT_FALSE(blocks.empty());
        ASSERT_TRUE(blocks[0]->table());
        const auto& t = *blocks[0]->table();
        ASSERT_EQ(t.grid.size(), 2u);
        EXPECT_NEAR(t.grid[0] + t.grid[1], 479.5f, 0.01f) << "2,877 and 6,713 twips";
        ASSERT_EQ(t.rows.size(), 1u);
        ASSERT_EQ(t.rows[0].cells.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            ASSERT_TRUE(t.rows[0].cells[c].props->width) << "cell " << c;
            EXPECT_FLOAT_EQ(*t.rows[0].cells[c].props->width, t.grid[c]) << "cell " << c;
        }
    }
}

// Each header and footer story ends with a mark that only guards it from the next story: the
// footers hold their one line, the headers their table and the paragraph after it, and nothing
// more.
TEST(DocbinCorpus, HeadersAndFootersEndBeforeTheirStorysGuardMark) {
    const auto d = read_doc("PageSpecificHeadFoot.doc");
    const auto& sec = d.lastSection;
    ASSERT_TRUE(sec.footers.default_ && sec.footers.even && sec.headers.default_ && sec.headers.even);
    const auto& odd = d.parts.at(*sec.footers.default_).blocks;
    EXPECT_EQ(blocks_text(odd), "Footer Left\tFooter Middle Footer Right\n");
    EXPECT_EQ(odd.size(), 1u);
    const auto& even = d.parts.at(*sec.footers.even).blocks;
    ASSERT_FALSE(even.empty());
    ASSERT_TRUE(even.back()->para());
    EXPECT_EQ(even.back()->para()->text, "This is a simple footer on the second page");
    for (const auto& id : {*sec.headers.default_, *sec.headers.even}) {
        const auto& blocks = d.parts.at(id).blocks;
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_TRUE(blocks[0]->table());
        ASSERT_TRUE(blocks[1]->para());
        EXPECT_EQ(blocks[1]->para()->text, "");
    }
}

// Files made with different headers on even pages say so in their document properties; the even
// headers read show only with that setting.
TEST(DocbinCorpus, EvenPagesTakeTheirOwnHeadersWhereTheFileSaysSo) {
    const struct {
        const char* file;
        bool even_odd;
    } cases[] = {{"PageSpecificHeadFoot.doc", true},
                 {"test_2006ml.doc", true},
                 {"Lists.doc", false},
                 {"table-merges.doc", false},
                 {"test-fields.doc", false}};
    for (const auto& c : cases) EXPECT_EQ(read_doc(c.file).settings.evenOddHeaders, c.even_odd) << c.file;
}

// A table in a cell (paragraphs of depth 2 whose cells and rows end at marks that say so)
// stays in that cell, and the table holding it keeps its rows and cells.
TEST(DocbinCorpus, NestedTablesStayInTheirCells) {
    const auto d = read_doc("test_2006ml.doc");
    const quirewell::doc::table::Table* outer = nullptr;
    const quirewell::doc::table::Table* inner = nullptr;
    std::size_t row = 0, holder = 0;
    for (const auto& b : d.body)
        if (const auto* t = b->table())
            for (std::size_t r = 0; r < t->rows.size(); ++r)
                for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c)
                    for (const auto& cb : t->rows[r].cells[c].blocks)
                        if (cb->table() && !inner) {
                            outer = t;
                            inner = cb->table();
                            row = r;
                            holder = c;
                        }
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(outer->rows.size(), 4u);
    for (const auto& r : outer->rows) EXPECT_EQ(r.cells.size(), 3u);
    EXPECT_EQ(blocks_text(outer->rows[0].cells[0].blocks), "R1c1\n");
    EXPECT_EQ(row, 3u);
    EXPECT_EQ(holder, 1u);
    ASSERT_EQ(inner->rows.size(), 3u);
    for (const auto& r : inner->rows) EXPECT_EQ(r.cells.size(), 4u);
    EXPECT_EQ(blocks_text(inner->rows[0].cells[0].blocks), "Embedded table r1c1\n");
    EXPECT_EQ(inner->grid.size(), 4u);
    // The paragraph that follows the nested table in its cell.
    const auto& cell = outer->rows[row].cells[holder].blocks;
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_TRUE(cell[1]->para());
}

// A contents field's entries stay paragraphs of their own, each showing its page number and
// never the codes of the fields in it.
TEST(DocbinCorpus, AContentsFieldKeepsItsEntries) {
    const auto d = read_doc("test_2006ml.doc");
    std::vector<std::string> entries;
    bool in_contents = false, ended = false;
    for (const auto& b : d.body) {
        const auto* p = b->para();
        if (!p) continue;
        for (const auto& o : p->objects)
            if (const auto* s = o.as<obj::FieldStart>(); s && s->instr.starts_with("TOC")) in_contents = true;
        if (in_contents && !ended) entries.push_back(p->plain_text());
        for (const auto& o : p->objects)
            if (in_contents && o.is<obj::FieldEnd>()) ended = true;
    }
    ASSERT_TRUE(ended);
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], "Heading1\t3");
    EXPECT_EQ(entries[1], "Heading2\t3");
    for (const auto& e : entries) EXPECT_EQ(e.find("PAGEREF"), std::string::npos) << e;
}

// The contents entries of the kitchen-sink document are bookmarked: all three of them come in,
// each with its start before its end, as in the same document saved as DOCX.
TEST(DocbinCorpus, EveryBookmarkOfTheEndTableIsRead) {
    const auto d = read_doc("test_2006ml.doc");
    std::vector<std::string> order;
    for (const auto& path : d.para_paths(quirewell::doc::StoryRef::Body()))
        for (const auto& o : d.para(quirewell::doc::StoryRef::Body(), path)->objects) {
            if (const auto* s = o.as<quirewell::doc::para::obj::BookmarkStart>()) order.push_back("+" + s->name);
            if (const auto* e = o.as<quirewell::doc::para::obj::BookmarkEnd>()) order.push_back("-" + e->name);
        }
    EXPECT_EQ(order, (std::vector<std::string>{"+_Toc467647797", "-_Toc467647797", "+_Toc467647605", "-_Toc467647605",
                                               "+_Toc467647606", "-_Toc467647606"}));
}

TEST(DocbinCorpus, NotesHeadersAndFields) {
    const auto d = read_doc("test-fields.doc");
    std::map<quirewell::doc::PartKind, int> kinds;
    for (const auto& [id, part] : d.parts) ++kinds[part.kind];
    EXPECT_EQ(kinds[quirewell::doc::PartKind::footnote], 1);
    EXPECT_EQ(kinds[quirewell::doc::PartKind::endnote], 1);
    EXPECT_GE(kinds[quirewell::doc::PartKind::textBox], 1);
    // The note references point at the note parts, and the date is a field with its result.
    std::vector<const quirewell::doc::para::obj::NoteRef*> refs;
    const quirewell::doc::para::obj::Field* date = nullptr;
    for (const auto& b : d.body)
        if (const auto* para = b->para())
            for (const auto& o : para->objects) {
                if (const auto* r = o.as<quirewell::doc::para::obj::NoteRef>()) refs.push_back(r);
                if (const auto* f = o.as<quirewell::doc::para::obj::Field>(); f && !date) date = f;
            }
    ASSERT_EQ(refs.size(), 2u);
    for (const auto* r : refs) {
        ASSERT_TRUE(d.parts.contains(r->id));
        EXPECT_EQ(d.parts.at(r->id).kind, r->kind == quirewell::doc::para::NoteKind::footnote
                                              ? quirewell::doc::PartKind::footnote
                                              : quirewell::doc::PartKind::endnote);
    }
    ASSERT_TRUE(date);
    EXPECT_EQ(date->result, "19/11/2010 14:49:00");
    const auto* footnote =
        &d.parts.at(refs[1]->kind == quirewell::doc::para::NoteKind::footnote ? refs[1]->id : refs[0]->id);
    EXPECT_NE(blocks_text(footnote->blocks).find("Footnote with field"), std::string::npos);
    // The note's own number mark refers to the note itself.
    const auto* first = footnote->blocks[0]->para();
    ASSERT_TRUE(first && !first->objects.empty());
    const auto* own = first->objects[0].as<quirewell::doc::para::obj::NoteRef>();
    ASSERT_TRUE(own);
    EXPECT_EQ(d.parts.at(own->id).kind, quirewell::doc::PartKind::footnote);
    EXPECT_EQ(&d.parts.at(own->id), footnote);

    const auto h = read_doc("PageSpecificHeadFoot.doc");
    const auto& sec = h.lastSection;
    // Odd and even page headers and footers; the first page has none of its own.
    EXPECT_FALSE(sec.titlePage);
    EXPECT_FALSE(sec.headers.first);
    ASSERT_TRUE(sec.headers.default_ && sec.footers.default_ && sec.headers.even && sec.footers.even);
    EXPECT_NE(blocks_text(h.parts.at(*sec.headers.even).blocks).find("Even Page"), std::string::npos);
    EXPECT_EQ(h.parts.at(*sec.headers.default_).kind, quirewell::doc::PartKind::header);
    EXPECT_EQ(h.parts.at(*sec.footers.default_).kind, quirewell::doc::PartKind::footer);
}

TEST(DocbinCorpus, Pictures) {
    const auto d = read_doc("doc_with_embedded.doc");
    ASSERT_FALSE(d.media.empty());
    std::size_t images = 0;
    for (const auto& b : d.body)
        if (const auto* para = b->para())
            for (const auto& o : para->objects)
                if (const auto* img = o.as<quirewell::doc::para::obj::Image>()) {
                    ++images;
                    EXPECT_TRUE(d.media.contains(img->media)) << img->media;
                    EXPECT_GE(img->w, 1.0f);
                    EXPECT_LE(img->w, 1584.0f);
                }
    EXPECT_GE(images, 1u);
    const auto m = read_doc("MarkAuthorsTable.doc");
    EXPECT_EQ(m.media.size(), 1u);
}

// A ZuvaArt shape held in line has no picture of its own: testPictures.doc's "Caption" under
// "WordArt Object:" shows its word in its font, centred in a text box of the shape's size,
// rather than nothing.
TEST(DocbinCorpus, AnArtShapeInLineShowsItsWords) {
    namespace dp = quirewell::doc::para;
    const auto d = read_doc("testPictures.doc");
    const dp::obj::Shape* art = nullptr;
    bool after_label = false;
    for (const auto& b : d.body) {
        const auto* para = b->para();
        if (!para || art) continue;
        if (para->text == "WordArt Object:") after_label = true;
        for (const auto& o : para->objects)
            if (const auto* s = o.as<dp::obj::Shape>(); s && after_label) art = s;
    }
    ASSERT_TRUE(art);
    EXPECT_EQ(art->kind, dp::ShapeKind::textBox);
    EXPECT_NEAR(art->w, 295.5f, 0.5f);  // 76.8 points at 384.8 %
    EXPECT_NEAR(art->h, 76.5f, 0.5f);
    ASSERT_TRUE(art->story && d.parts.contains(*art->story));
    const auto& part = d.parts.at(*art->story);
    EXPECT_EQ(part.kind, quirewell::doc::PartKind::textBox);
    EXPECT_EQ(blocks_text(part.blocks), "Caption\n");
    const auto* words = part.blocks[0]->para();
    ASSERT_TRUE(words && !words->runs.empty());
    EXPECT_EQ(words->runs[0].props->font, std::optional<std::string>("Impact"));
    EXPECT_EQ(words->props->align, quirewell::doc::props::Align::center);
}

// A floating ZuvaArt shape shows its words too, in a text box neither filled nor outlined where
// a filled rectangle stood: ArtShapeOffice.doc (written by the office suite from ArtShape.fodt)
// floats the word "Fontwork" beside its first paragraph.
TEST(DocbinCorpus, AFloatingArtShapeShowsItsWords) {
    namespace dp = quirewell::doc::para;
    const auto d = read_doc("ArtShapeOffice.doc");
    std::vector<const dp::obj::Shape*> shapes;
    for (const auto& b : d.body)
        if (const auto* para = b->para())
            for (const auto& o : para->objects)
                if (const auto* s = o.as<dp::obj::Shape>()) shapes.push_back(s);
    ASSERT_EQ(shapes.size(), 1u);
    const auto* art = shapes[0];
    EXPECT_EQ(art->kind, dp::ShapeKind::textBox);
    EXPECT_TRUE(art->float_.is_floating());
    EXPECT_FALSE(art->fill);
    EXPECT_FALSE(art->stroke);
    ASSERT_TRUE(art->story && d.parts.contains(*art->story));
    EXPECT_EQ(blocks_text(d.parts.at(*art->story).blocks), "Fontwork\n");
}

// A drawing canvas inserted in line, saved as a shape field whose result holds the canvas's
// anchor: the office suite shows it in the line of its own paragraph, which grows to its height,
// so the next paragraph starts below it rather than under the drawing.
TEST(DocbinCorpus, ACanvasInsertedInLineKeepsItsRoom) {
    namespace dp = quirewell::doc::para;
    const auto d = read_doc("testPictures.doc");
    std::size_t at = 0;
    while (at < d.body.size() && !(d.body[at]->para() && d.body[at]->para()->text == "Auto shape picture:")) ++at;
    ASSERT_LT(at + 2, d.body.size());
    const auto* holder = d.body[at + 1]->para();
    ASSERT_TRUE(holder);
    const dp::obj::Group* canvas = nullptr;
    for (const auto& o : holder->objects)
        if (const auto* g = o.as<dp::obj::Group>()) canvas = g;
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->float_, dp::Float{});
    EXPECT_EQ(canvas->w, 477.0f);
    EXPECT_EQ(canvas->h, 288.0f);
    EXPECT_EQ(canvas->children.size(), 3u);
    const auto* next = d.body[at + 2]->para();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text, "PNG inserted from clipboard:");
    // The other drawings of the file are pictures in line as they were.
    std::size_t pictures = 0;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* img = o.as<dp::obj::Image>()) {
                    ++pictures;
                    EXPECT_EQ(img->float_.wrap, dp::Wrap::inline_);
                }
    EXPECT_EQ(pictures, 6u);
}

// Each text box's range ends with a mark that parts it from the next box, not a paragraph of its
// own.
TEST(DocbinCorpus, TextBoxesEndBeforeTheirPartingMark) {
    namespace dp = quirewell::doc::para;
    const auto d = read_doc("test_2006ml.doc");
    std::vector<const dp::obj::Shape*> boxes;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<dp::obj::Shape>(); s && s->story) boxes.push_back(s);
    std::map<std::string, const quirewell::doc::Part*> by_text;
    for (const auto* s : boxes) by_text[blocks_text(d.parts.at(*s->story).blocks)] = &d.parts.at(*s->story);
    for (const char* text : {"This is the Author\n", "This is an engaging title page\n", "This is a text box\n",
                             "This is text within a shape\n", "\n"})
        EXPECT_TRUE(by_text.contains(text)) << text;
    // A box in a header ends the same way.
    const auto f = read_doc("test-fields.doc");
    std::size_t boxes_seen = 0;
    for (const auto& [id, part] : f.parts)
        if (part.kind == quirewell::doc::PartKind::textBox) {
            ++boxes_seen;
            EXPECT_EQ(part.blocks.size(), 1u) << blocks_text(part.blocks);
        }
    EXPECT_EQ(boxes_seen, 2u);
}

// The title page's drawings lie over one another in the drawing's order, not their anchors': the
// dark panel and the author's box over the tall white panel anchored after them. The boxes
// saved to grow with their text, or not to wrap it, say so; the panel that keeps its size does not.
TEST(DocbinCorpus, DrawingsStackInTheirDrawingsOrderAndTextBoxesGrowWithTheirText) {
    namespace dp = quirewell::doc::para;
    const auto d = read_doc("test_2006ml.doc");
    std::vector<const dp::obj::Shape*> shapes;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<dp::obj::Shape>()) shapes.push_back(s);
    auto sized = [&](float w, float h) -> const dp::obj::Shape* {
        for (const auto* s : shapes)
            if (std::fabs(s->w - w) < 0.01f && std::fabs(s->h - h) < 0.01f) return s;
        return nullptr;
    };
    const auto* white = sized(244.8f, 554.4f);
    const auto* dark = sized(226.45f, 237.6f);
    const auto* author = sized(220.3f, 20.65f);
    const auto* title = sized(220.3f, 132.15f);
    ASSERT_TRUE(white && dark && author && title);
    EXPECT_EQ(white->float_.wrap, dp::Wrap::inFrontOfText);
    EXPECT_EQ(dark->float_.wrap, dp::Wrap::inFrontOfText);
    const auto height = [](const dp::obj::Shape* s) { return s->float_.relativeHeight.value_or(0); };
    EXPECT_GT(height(dark), height(white));
    EXPECT_GT(height(author), height(white));
    ASSERT_TRUE(title->story && dark->story && author->story);
    EXPECT_EQ(blocks_text(d.parts.at(*title->story).blocks), "My Document Title\nMy Document Subtitle\n");
    EXPECT_TRUE(d.parts.at(*title->story).body.autoFit);
    EXPECT_TRUE(d.parts.at(*author->story).body.autoFit);
    EXPECT_FALSE(d.parts.at(*dark->story).body.autoFit);
    // The word art box keeps its lines unwrapped and grows round them.
    const auto* art = sized(144, 144);
    ASSERT_TRUE(art && art->story);
    const auto& art_body = d.parts.at(*art->story).body;
    EXPECT_TRUE(art_body.noWrap);
    EXPECT_TRUE(art_body.autoFit);
    EXPECT_FALSE(d.parts.at(*title->story).body.noWrap);
}

// Streams stored in pieces (the main text stream, the Data stream) give the same document as the
// same streams stored each in one piece.
// Compound files other programs wrote that hold no word-processing document: a workbook, plain
// or encrypted, is no legacy document, and asks for no password whether one is given or not.
TEST(DocbinCorpus, WorkbooksAreNoDocuments) {
    for (const char* name : {"SampleSS.xls", "password.xls"}) {
        SCOPED_TRACE(name);
        const std::string s = testing::file_bytes(std::string(testing::testdata_dir()) + "/sheets/" + name);
        const std::vector<std::uint8_t> bytes(s.begin(), s.end());
        ASSERT_TRUE(quirewell::cfb::File::open(bytes));
        EXPECT_FALSE(quirewell::docbin::is_encrypted(bytes));
        for (const auto& password : {std::optional<std::string_view>(), std::optional<std::string_view>("password")}) {
            auto d = quirewell::docbin::read_with_password(bytes, password);
            ASSERT_FALSE(d);
            EXPECT_EQ(d.error().kind, quirewell::docbin::DocbinError::Kind::NotZuva97);
            EXPECT_EQ(d.error().message(), "not a Dore 97-2003 document: no WordDocument stream");
        }
    }
}

TEST(DocbinCorpus, StreamsInPiecesReadAsInOnePiece) {
    const std::pair<const char*, const char*> cases[] = {
        {"doc_with_embedded.doc", "/Data"},
        {"MarkAuthorsTable.doc", "/WordDocument"},
        {"Bug33519.doc", "/WordDocument"},
    };
    for (const auto& [name, stream] : cases) {
        SCOPED_TRACE(name);
        const auto bytes = fixture(name);
        auto file = quirewell::cfb::File::open(bytes);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->is_stream(stream));
        ASSERT_FALSE(file->view(stream)) << "the fixture's " << stream << " stream is stored in pieces";
        std::vector<std::vector<std::uint8_t>> held;
        std::vector<quirewell::cfb::NewStream> streams;
        for (const auto& e : file->entries())
            if (e.kind == quirewell::cfb::Kind::stream) held.push_back(*file->read(e.path));
        std::size_t k = 0;
        for (const auto& e : file->entries())
            if (e.kind == quirewell::cfb::Kind::stream) streams.push_back({e.path, held[k++]});
        const auto whole = quirewell::cfb::write(streams);
        ASSERT_TRUE(whole);
        auto rewritten = quirewell::cfb::File::open(*whole);
        ASSERT_TRUE(rewritten);
        ASSERT_TRUE(rewritten->view(stream));
        auto in_pieces = quirewell::docbin::read_with_password(bytes, std::nullopt);
        auto in_one = quirewell::docbin::read_with_password(*whole, std::nullopt);
        ASSERT_TRUE(in_pieces && in_one);
        EXPECT_FALSE(in_pieces->body.empty());
        EXPECT_TRUE(*in_pieces == *in_one);
    }
}

// The comments are not read: each file's losses count as many as its annotation reference
// table lists (olefile reading the same tables finds these counts), and nothing else.
TEST(DocbinCorpus, TheCommentsLeftOutAreCounted) {
    using quirewell::doc::LeftOut;
    const std::pair<const char*, std::size_t> cases[] = {
        {"MarkAuthorsTable.doc", 3}, {"test-fields.doc", 1}, {"test_numbered_list.doc", 1},
        {"test_2006ml.doc", 1},      {"Lists.doc", 0},       {"PageSpecificHeadFoot.doc", 0}};
    for (const auto& [name, comments] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> file = fixture(name);
        quirewell::doc::Losses losses;
        ASSERT_TRUE(quirewell::docbin::read_with_password(file, std::nullopt, &losses));
        EXPECT_EQ(losses.count(LeftOut::comment), comments);
        losses.left_out[static_cast<std::size_t>(LeftOut::comment)] = 0;
        EXPECT_TRUE(losses.empty()) << "headers, notes and text boxes are read";
    }
}

}  // namespace

namespace {

using namespace qw_docbin_test;

// The styles are the file's named slots alone, whatever flags the file gives them: none is quick,
// built in or given a priority, and no style of a gallery is added, so the gallery is empty.
TEST(DocbinCorpus, TheStylesAreTheFilesNamedSlotsAlone) {
    for (const char* name : {"Lists.doc", "table-merges.doc", "test_numbered_list.doc", "Bug33519.doc"}) {
        SCOPED_TRACE(name);
        const auto d = read_doc(name);
        EXPECT_TRUE(d.styles.gallery().empty());
        EXPECT_FALSE(d.styles.styles.empty());
        for (const auto& s : d.styles.styles) {
            EXPECT_FALSE(s.quick || s.builtin) << s.id;
            EXPECT_EQ(s.priority, std::nullopt) << s.id;
        }
    }
}

}  // namespace

namespace {

// The legacy form fields of a document the office suite wrote: each field keeps its data (kind,
// name, state, size, entries, limit), so that it shows and fills in as the same field of the
// office suite's DOCX does.
TEST(DocbinCorpus, FormFieldsKeepTheirData) {
    const auto d = read_doc("FormFieldsOffice.doc");
    const auto fields = quirewell::doc::form::enabled_fields(d);
    ASSERT_EQ(fields.size(), 4u);
    using quirewell::doc::form::FormKind;
    std::vector<std::string> shown;
    for (const auto& f : fields) {
        const auto* p = d.para(f.at.story, f.at.path);
        const auto* field = p->object_at(static_cast<std::size_t>(f.at.off))->as<quirewell::doc::para::obj::Field>();
        shown.push_back(field->instr + " " + quirewell::doc::form::shown(*field, f.data));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"FORMCHECKBOX \u2612", "FORMCHECKBOX \u2610", "FORMDROPDOWN Green",
                                               "FORMTEXT Ann Lee"}));
    EXPECT_EQ(fields[0].data.kind, FormKind::checkBox);
    EXPECT_EQ(fields[2].data.entries, (std::vector<std::string>{"Red", "Green", "Blue"}));
    EXPECT_EQ(fields[3].data.kind, FormKind::text);
    EXPECT_EQ(fields[3].data.maxLength, 20u);
}

}  // namespace

// Text takes only what its character sprms give it, no character style: the linked words of
// test_2006ml.doc, which the file sets in the style "Hyperlink", and the drop-down's prompt in
// "Placeholder Text" are in no style, as the words around them; the styles themselves are read.
TEST(DocbinCorpus, TextTakesNoCharacterStyle) {
    const auto d = read_doc("test_2006ml.doc");
    const auto* hyperlink = d.styles.get("Hyperlink");
    ASSERT_TRUE(hyperlink);
    EXPECT_EQ(hyperlink->kind, quirewell::doc::styles::StyleKind::character);
    EXPECT_EQ(hyperlink->chr.underline, quirewell::doc::props::Underline::single);
    struct Case {
        const char* text;  // the run that holds where this text first stands
        std::optional<std::string> style;
        bool linked;
    };
    const Case cases[] = {
        {"tika", std::nullopt, true},
        {"This is a hyperlink: ", std::nullopt, false},
        {"test.png", std::nullopt, true},
        {"This is a link to a local file: ", std::nullopt, false},
        {"Drop down1", std::nullopt, false},
        {"Heading1", std::nullopt, true},
        {"Table 1: Table1 Caption", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const quirewell::doc::para::Run* run = nullptr;
        for (const auto& b : d.body) {
            const auto* para = b->para();
            const std::size_t found = para ? para->text.find(c.text) : std::string::npos;
            if (run || found == std::string::npos) continue;
            std::size_t at = 0;
            for (const auto& r : para->runs) {
                if (!run && found < at + r.len) run = &r;
                at += r.len;
            }
        }
        ASSERT_TRUE(run);
        EXPECT_EQ(run->props->style, c.style);
        EXPECT_EQ(run->props->link.has_value(), c.linked);
    }
}

namespace {

void gather(const quirewell::doc::Blocks& blocks, std::string& text, std::size_t& marked) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            text += p->text + "\n";
            for (const auto& run : p->runs) marked += run.props->ins.has_value() || run.props->del.has_value();
            marked += p->mark->ins.has_value() || p->mark->del.has_value();
        } else if (const auto* t = b->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) gather(cell.blocks, text, marked);
        }
    }
}

// Text the file marks inserted or deleted is read as any other text: both stand in the document,
// no run or paragraph mark is marked, and the document has no revisions.
TEST(DocbinCorpus, TrackedTextIsReadAsAnyOtherText) {
    const struct {
        const char* file;
        std::vector<const char*> words;
    } cases[] = {
        {"MarkAuthorsTable.doc",
         {" my insert",
          "The two top level models making up the framework are:", "Adding something here for tracked changes"}},
        {"test_2006ml.doc", {"dog", "frog", "Deleted paragraph1", "Del r2c2", "R3c1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto d = read_doc(c.file);
        std::string text;
        std::size_t marked = 0;
        gather(d.body, text, marked);
        EXPECT_TRUE(d.revisions.empty());
        EXPECT_EQ(marked, 0u);
        for (const char* w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w;
    }
}

}  // namespace
