// Story reading: paragraphs, runs, breaks, symbols, hyperlinks, fields, markers and revisions.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "docx/read/read.hpp"
#include "docx/read/reader.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

using doc::para::InlineObject;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

const Paragraph& body_para(const doc::Document& d, std::size_t i) { return *d.body.at(i)->para(); }

// Run text keeps printable text, tabs and well-formed characters, turns line feeds and carriage
// returns into spaces, drops other controls and U+FFFC and replaces a stray byte, wherever the
// character stands in a stretch of ASCII (which is passed over in blocks), and the same when read
// from a run.
TEST(ReadStory, CleanTextAtEveryOffset) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"\t", "\t"},
        {"\n", " "},
        {"\r", " "},
        {"\x01", ""},
        {"\x1F", ""},
        {"\x7F", "\x7F"},
        {"\xEF\xBF\xBC", ""},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xFF", "\xEF\xBF\xBD"},
    };
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz 0123";
    for (const auto& c : cases)
        for (std::size_t at = 0; at <= ascii.size(); ++at) {
            const std::string in = ascii.substr(0, at) + c.in + ascii.substr(at);
            const std::string want = ascii.substr(0, at) + c.out + ascii.substr(at);
            EXPECT_EQ(read::story::clean_text(in), want) << at;
            std::string into = "x";
            read::story::clean_text_into(into, in);
            EXPECT_EQ(into, "x" + want) << at;
        }
    for (std::size_t at : {0u, 7u, 8u, 9u, 17u}) {
        const std::string text = ascii.substr(0, at) + "\n\xC3\xA9" + ascii.substr(at);
        auto d = read_body("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
        EXPECT_EQ(body_para(d, 0).text, ascii.substr(0, at) + " \xC3\xA9" + ascii.substr(at)) << at;
    }
}

TEST(ReadStory, RunTextAndBreaks) {
    struct Case {
        const char* run;
        const char* text;
    } cases[] = {
        {"<w:t>a\nb\rc</w:t>", "a b c"},
        {"<w:t>a\x0B\tb</w:t>", "a\tb"},
        {"<w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t>",
         "a\x0C"
         "b"},
        {"<w:t>a</w:t><w:br w:type=\"column\"/>", "a\x0E"},
        {"<w:t>a</w:t><w:br w:type=\"textWrapping\"/><w:cr/>", "a\n\n"},
        // A positional tab is a tab like any other: it goes to the next tab stop.
        {"<w:tab/><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"dot\"/><w:softHyphen/><w:noBreakHyphen/>",
         "\t\t\u00AD\u2011"},
        {"<w:sym w:font=\"Wingdings\" w:char=\"F04A\"/>", "\uF04A"},
        {"<w:sym w:char=\"1F\"/><w:sym w:char=\"D800\"/><w:sym w:char=\"FFFC\"/><w:sym w:char=\"-41\"/>", ""},
        // A "+" sign may stand before the digits; a sign alone is no number.
        {"<w:sym w:char=\"+F04A\"/><w:sym w:char=\"+\"/><w:sym w:char=\"+-41\"/>", "\uF04A"},
    };
    for (const auto& c : cases) {
        auto d = read_body(std::string("<w:p><w:r>") + c.run + "</w:r></w:p>");
        EXPECT_EQ(body_para(d, 0).text, c.text) << c.run;
    }
    auto d = read_body(R"(<w:p><w:r><w:sym w:font="Wingdings" w:char=" f04a "/></w:r></w:p>)");
    EXPECT_EQ(body_para(d, 0).runs.at(0).props->font, "Wingdings");
}

// A paragraph of the body reads the same whether the body's parse gives it as its text alone (as
// it does for a plain paragraph whose properties it met before) or as a tree (as it does the
// first time, and for a paragraph in a table cell): its text, runs and their formatting, its
// properties and its mark's.
TEST(ReadStory, PlainParagraphsReadAsTheirTreesRead) {
    const char* cases[] = {
        "<w:p><w:r><w:t>plain</w:t></w:r></w:p>",
        "<w:p/>",
        "<w:p w:rsidR=\"00A1\"><w:pPr><w:pStyle w:val=\"Heading1\"/><w:jc w:val=\"center\"/></w:pPr>"
        "<w:r w:rsidR=\"00B2\"><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr><w:t xml:space=\"preserve\"> a b </w:t></w:r>"
        "<w:proofErr w:type=\"spellStart\"/><w:r><w:t>c</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>",
        "<w:p><w:pPr><w:rPr><w:i/></w:rPr></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:tab/><w:t>x</w:t><w:br/>"
        "<w:lastRenderedPageBreak/><w:t>y\tz</w:t></w:r><w:r/><w:r><w:t/></w:r></w:p>",
        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>level only</w:t></w:r></w:p>",
        "<w:p><w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>a</w:t><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>a</w:t></w:r><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p>",
        "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/></w:r></w:p>",
        "<w:p><w:r><w:t>a</w:t><w:br w:clear=\"all\"/></w:r></w:p>",
        "<w:p><w:r><w:t>a</w:t><w:tab w:x=\"1\"></w:tab></w:r></w:p>",
        "<w:p><w:r><w:t>x<w:b/>y</w:t></w:r><w:t>z</w:t><w:tab/></w:p>",
        "<w:p><w:r><w:rPr><w:lang w:val='en-GB'/><w:rFonts w:ascii=\"A &gt; B\"/></w:rPr><w:t>q</w:t></w:r></w:p>",
        "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"A\"/></w:rPr></w:pPr><w:r><w:t>m</w:t></w:r></w:p>",
        "<w:p><w:r><w:rPr><w:rPrChange w:id=\"2\" w:author=\"A\"><w:rPr/></w:rPrChange></w:rPr><w:t>n</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>\xC3\xA9\r\n\x01end</w:t></w:r></w:p>",
        // Text cleaned where a control character or a character beyond ASCII stands, near the
        // ends of blocks of sixteen bytes.
        "<w:p><w:r><w:t>0123456789abcde\nf</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>0123456789abcdef\n</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>0123456789abcdef0123456789abcde\x01</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>0123456789abcdef0123456789abcdef\r</w:t></w:r><w:r><w:t>x\ny</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>\t0123456789abcdef0123456789 \xE2\x82\xAC \xEF\xBF\xBC</w:t></w:r></w:p>",
        // One run of one text and nothing else, near that form.
        "<w:p><w:r><w:t></w:t></w:r></w:p>",
        "<w:p><w:r><w:t xml:space=\"preserve\">  two  spaces </w:t></w:r></w:p>",
        "<w:p><w:r><w:t xml:space=\"preserve\"></w:t></w:r></w:p>",
        "<w:p><w:r><w:t>a &amp; b &lt; c</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>0123456789abcdef0123456789\tx</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>caf\xC3\xA9 au lait</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>line\r\nend</w:t></w:r></w:p>",
        "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
        "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:t xml:space=\"preserve\"> heading </w:t></w:r></w:p>",
        "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>centred</w:t></w:r></w:p>",
        "<w:p><w:pPr><w:jc w:val=\"center\"/><w:pPrChange w:id=\"3\" w:author=\"A\"><w:pPr><w:jc w:val=\"left\"/>"
        "</w:pPr></w:pPrChange></w:pPr><w:r><w:t>changed</w:t></w:r></w:p>",
        "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
        "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>italic</w:t></w:r></w:p>",
        // Properties that set nothing: a record of the default value apart from the default one.
        "<w:p><w:pPr><w:rPr/></w:pPr><w:r><w:rPr/><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
    };
    for (const char* c : cases) {
        const std::string para(c);
        auto d = read_body(para + para + para + "<w:tbl><w:tr><w:tc>" + para + "</w:tc></w:tr></w:tbl>");
        ASSERT_GE(d.body.size(), 4u) << c;
        const Paragraph& cell = *d.body.at(3)->table()->rows.at(0).cells.at(0).blocks.at(0)->para();
        for (std::size_t i = 0; i < 3; ++i) {
            const Paragraph& p = body_para(d, i);
            EXPECT_EQ(p.text, cell.text) << i << " " << c;
            EXPECT_EQ(p.runs, cell.runs) << i << " " << c;
            EXPECT_EQ(*p.props, *cell.props) << i << " " << c;
            EXPECT_EQ(*p.mark, *cell.mark) << i << " " << c;
            // And they hold the records the reader's pools give, as those from the tree do.
            EXPECT_TRUE(doc::Cow<doc::props::ParaProps>::same(p.props, cell.props)) << i << " " << c;
            EXPECT_TRUE(doc::Cow<doc::props::CharProps>::same(p.mark, cell.mark)) << i << " " << c;
            for (std::size_t r = 0; r < std::min(p.runs.size(), cell.runs.size()); ++r)
                EXPECT_TRUE(doc::Cow<doc::props::CharProps>::same(p.runs[r].props, cell.runs[r].props))
                    << i << " " << c << " run " << r;
        }
    }
}

// The records a read gives its paragraphs are counted once for each holder, however the reader
// counted them as it read: a body of many alike paragraphs (more than are counted ahead at a
// time) holds each of its records exactly as often as the document names it, so that the
// record goes with the last paragraph that has it.
TEST(ReadStory, RecordsOfTheParagraphsReadAreCountedOncePerHolder) {
    const std::string plain = "<w:p><w:r><w:t>plain</w:t></w:r></w:p>";
    const std::string heading = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>head</w:t></w:r></w:p>";
    const std::string bold = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r></w:p>";
    const std::string two = "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>";
    std::string body;
    for (int i = 0; i < 400; ++i) body += i % 10 == 0 ? heading : i % 7 == 1 ? two : i % 3 == 0 ? bold : plain;
    body += "<w:tbl><w:tr><w:tc>" + plain + bold + "</w:tc></w:tr></w:tbl>";
    auto d = std::make_unique<doc::Document>(read_body(body));
    ASSERT_GE(d->body.size(), 401u);

    // Each record's holders in the document and its count.
    std::map<const void*, std::pair<std::size_t, std::size_t>> seen;
    const auto note = [&](const auto& cow) {
        auto& [holders, count] = seen[&*cow];
        ++holders;
        count = cow.shared().use_count();
    };
    const auto note_para = [&](const Paragraph& p) {
        note(p.props);
        note(p.mark);
        for (const auto& r : p.runs) note(r.props);
    };
    for (const auto& b : d->body) {
        if (const Paragraph* p = b->para()) note_para(*p);
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    for (const auto& cb : cell.blocks)
                        if (const Paragraph* p = cb->para()) note_para(*p);
    }
    EXPECT_GE(seen.size(), 5u);
    // The default records have holders all over the process; the others only here.
    const void* plain_para = &*doc::Cow<doc::props::ParaProps>();
    const void* plain_char = &*doc::Cow<doc::props::CharProps>();
    std::size_t looked = 0;
    for (const auto& [record, n] : seen)
        if (record != plain_para && record != plain_char) {
            EXPECT_EQ(n.second, n.first) << "a record held " << n.first << " times";
            ++looked;
        }
    EXPECT_GE(looked, 4u);
}

TEST(ReadStory, BreakStandingInParagraphHasEmptyFormatting) {
    auto d = read_body(R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:br/></w:p>)");
    const auto& p = body_para(d, 0);
    EXPECT_EQ(p.text, "a\n");
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_TRUE(p.runs[1].props->is_empty());
}

TEST(ReadStory, EqualAdjacentRunsMerge) {
    auto d = read_body(
        R"(<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>ab</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>cd</w:t></w:r></w:p>)");
    ASSERT_EQ(body_para(d, 0).runs.size(), 1u);
    EXPECT_EQ(body_para(d, 0).runs[0].len, 4u);
}

// A run without properties takes what the element around it sets (a link, an insertion, a
// deletion) and nothing from the run before it; elsewhere it has the default formatting, one
// record shared by every such run and by the paragraph marks.
TEST(ReadStory, RunsWithoutPropertiesTakeTheirContextOnly) {
    auto d = read_body(
        R"(<w:p><w:r><w:t>a</w:t></w:r></w:p>)"
        R"(<w:p><w:hyperlink w:anchor="top"><w:r><w:t>b</w:t></w:r></w:hyperlink><w:r><w:t>c</w:t></w:r></w:p>)"
        R"(<w:p><w:ins w:id="1" w:author="A" w:date="D"><w:r><w:t>d</w:t></w:r></w:ins><w:r><w:t>e</w:t></w:r></w:p>)"
        R"(<w:p><w:del w:id="2" w:author="A" w:date="D"><w:r><w:delText>f</w:delText></w:r></w:del>)"
        R"(<w:r><w:t>g</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>h</w:t></w:r><w:r><w:t>i</w:t></w:r></w:p>)");
    ASSERT_EQ(d.body.size(), 5u);
    const auto& plain = body_para(d, 0).runs.at(0).props;
    EXPECT_EQ(*plain, doc::props::CharProps{});
    struct Case {
        std::size_t para;
        std::optional<std::string> link;
        std::optional<std::uint32_t> ins, del;
        bool bold;
    };
    const std::vector<Case> contexts = {
        {1, "#top", {}, {}, false},
        {2, {}, 0u, {}, false},
        {3, {}, {}, 1u, false},
        {4, {}, {}, {}, true},
    };
    for (const Case& c : contexts) {
        const Paragraph& p = body_para(d, c.para);
        ASSERT_EQ(p.runs.size(), 2u) << c.para;
        const auto& first = *p.runs[0].props;
        EXPECT_EQ(first.link, c.link) << c.para;
        EXPECT_EQ(first.ins, c.ins) << c.para;
        EXPECT_EQ(first.del, c.del) << c.para;
        EXPECT_EQ(first.bold.value_or(false), c.bold) << c.para;
        // The plain run after it.
        EXPECT_TRUE(doc::Cow<doc::props::CharProps>::same(p.runs[1].props, plain)) << c.para;
    }
    for (std::size_t i = 0; i < d.body.size(); ++i)
        EXPECT_TRUE(doc::Cow<doc::props::CharProps>::same(body_para(d, i).mark, plain)) << i;
}

TEST(ReadStory, HyperlinksAndRevisionsCombine) {
    Pkg pkg{
        R"(<w:p><w:hyperlink r:id="rL" w:anchor="top"><w:ins w:author="A" w:date="D"><w:r><w:t>x</w:t></w:r><w:bookmarkStart w:id="1" w:name="bm"/></w:ins></w:hyperlink></w:p>)",
        {{"rL", "hyperlink", " https://example.com/a ", "ext"}}};
    auto d = read::read_opened(pkg.build());
    ASSERT_TRUE(d);
    const auto& p = body_para(*d, 0);
    ASSERT_EQ(p.runs.size(), 1u);  // the bookmark carries the same link and revision
    EXPECT_EQ(p.runs[0].props->link, "https://example.com/a#top");
    EXPECT_EQ(p.runs[0].props->ins, 0u);
    ASSERT_EQ(d->revisions.size(), 1u);
    EXPECT_EQ(d->revisions[0].author, "A");
    EXPECT_TRUE(p.objects.at(0).is<obj::BookmarkStart>());
}

TEST(ReadStory, RevisionsAreShared) {
    auto d = read_body(R"(<w:p><w:ins w:id="1" w:author="A" w:date="D"><w:r><w:t>x</w:t></w:r></w:ins></w:p>)"
                       R"(<w:p><w:ins w:id="2" w:author="A" w:date="D"><w:r><w:t>y</w:t></w:r></w:ins>)"
                       R"(<w:del w:id="3" w:author="A" w:date="D"><w:r><w:delText>z</w:delText></w:r></w:del></w:p>)");
    ASSERT_EQ(d.revisions.size(), 2u);
    EXPECT_EQ(d.revisions[1].kind, doc::RevisionKind::delete_);
    EXPECT_EQ(body_para(d, 1).runs[0].props->ins, 0u);
    EXPECT_EQ(body_para(d, 1).runs[1].props->del, 1u);
}

// A row inserted or deleted with changes tracked says so in its properties, sharing the
// revision of the text in it, and is written back so.
TEST(ReadStory, TrackedRowsKeepTheirRevision) {
    auto cell = [](std::string_view text) {
        return std::string(R"(<w:tc><w:p><w:del w:id="9" w:author="A" w:date="D"><w:r><w:delText>)") +
               std::string(text) + "</w:delText></w:r></w:del></w:p></w:tc>";
    };
    auto d = read_body(R"(<w:tbl><w:tr><w:trPr><w:ins w:id="5" w:author="B" w:date="E"/></w:trPr>)"
                       R"(<w:tc><w:p><w:r><w:t>new</w:t></w:r></w:p></w:tc></w:tr>)"
                       R"(<w:tr><w:trPr><w:cantSplit/><w:del w:id="6" w:author="A" w:date="D"/></w:trPr>)" +
                       cell("old") + "</w:tr><w:tr>" + cell("kept") + "</w:tr></w:tbl><w:p/>");
    const auto* t = d.body.at(0)->table();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows.size(), 3u);
    ASSERT_TRUE(t->rows[0].props->ins && t->rows[1].props->del);
    EXPECT_EQ(d.revisions[*t->rows[0].props->ins].kind, doc::RevisionKind::insert);
    EXPECT_EQ(d.revisions[*t->rows[0].props->ins].author, "B");
    EXPECT_EQ(d.revisions[*t->rows[1].props->del].kind, doc::RevisionKind::delete_);
    EXPECT_TRUE(t->rows[1].props->cantSplit);
    EXPECT_EQ(t->rows[1].props->del, t->rows[1].cells[0].blocks[0]->para()->runs[0].props->del);
    EXPECT_FALSE(t->rows[2].props->ins || t->rows[2].props->del);
    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    const auto* u = back->body.at(0)->table();
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(u->rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(u->rows[i].props, t->rows[i].props) << i;
    EXPECT_EQ(back->revisions, d.revisions);
}

TEST(ReadStory, MoveNamesComeFromOpenRanges) {
    auto d = read_body(
        R"(<w:p><w:moveFromRangeStart w:id="5" w:name="move1"/><w:moveFrom w:author="A"><w:r><w:t>x</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="5"/></w:p>)");
    ASSERT_EQ(d.revisions.size(), 1u);
    EXPECT_EQ(d.revisions[0].kind, doc::RevisionKind::delete_);
}

TEST(ReadStory, FormerRunFormatting) {
    auto d = read_body(
        R"(<w:p><w:r><w:rPr><w:b/><w:rPrChange w:author="A"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>x</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rPrChange w:author="B"/></w:rPr><w:t>y</w:t></w:r></w:p>)");
    const auto& r = body_para(d, 0).runs;
    ASSERT_EQ(r.size(), 2u);
    ASSERT_TRUE(r[0].props->fmt_change);
    EXPECT_EQ(r[0].props->fmt_change->old.italic, true);
    ASSERT_TRUE(r[1].props->fmt_change);
    EXPECT_TRUE(r[1].props->fmt_change->old.is_empty());
    EXPECT_EQ(d.revisions.size(), 2u);
}

TEST(ReadStory, ComplexFieldCollapses) {
    auto d = read_body(
        R"(<w:p><w:r><w:t>p. </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    const auto& p = body_para(d, 0);
    EXPECT_EQ(p.text, "p. \uFFFC");
    ASSERT_EQ(p.objects.size(), 1u);
    const auto* f = p.objects[0].as<obj::Field>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->instr, "PAGE");
    EXPECT_EQ(f->result, "3");
}

// A collapsed field shows as its result was formatted when the whole result shares one
// formatting (a link's colour and underline); a mixed result keeps the formatting of the run
// that began the field.
TEST(ReadStory, CollapsedFieldTakesTheFormattingOfItsResult) {
    const std::string begin =
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> HYPERLINK "http://a/" </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
    const std::string end = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
    const std::string link = R"(<w:rPr><w:color w:val="0000FF"/><w:u w:val="single"/></w:rPr>)";
    struct Case {
        const char* name;
        std::string result;
        bool blue;
    };
    const Case cases[] = {
        {"one formatted run", "<w:r>" + link + "<w:t>site</w:t></w:r>", true},
        {"two runs formatted alike", "<w:r>" + link + "<w:t>si</w:t></w:r><w:r>" + link + "<w:t>te</w:t></w:r>", true},
        {"mixed formatting", "<w:r>" + link + "<w:t>si</w:t></w:r><w:r><w:t>te</w:t></w:r>", false},
    };
    for (const Case& c : cases) {
        auto d = read_body(begin + c.result + end);
        const auto& p = body_para(d, 0);
        ASSERT_EQ(p.objects.size(), 1u) << c.name;
        const auto* f = p.objects[0].as<obj::Field>();
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->result, "site") << c.name;
        ASSERT_EQ(p.runs.size(), 1u) << c.name;
        const auto& props = p.runs[0].props;
        EXPECT_EQ(props->color == doc::props::TextColor::of({0, 0, 255}), c.blue) << c.name;
        EXPECT_EQ(props->underline.has_value(), c.blue) << c.name;
    }
}

// A field without a result takes on the formatting of its instruction's runs when they share
// one, on top of the run that began it; mixed instruction runs leave the beginning's alone.
TEST(ReadStory, FieldWithoutResultTakesTheFormattingOfItsInstruction) {
    const std::string begin = R"(<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:fldChar w:fldCharType="begin"/></w:r>)";
    const std::string bold = R"(<w:rPr><w:b/><w:i/></w:rPr>)";
    const std::string end =
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
    struct Case {
        const char* name;
        std::string instr;
        bool bold;
    };
    const Case cases[] = {
        {"one formatted run", "<w:r>" + bold + "<w:instrText> MERGEFIELD a </w:instrText></w:r>", true},
        {"two runs alike",
         "<w:r>" + bold + "<w:instrText> MERGEFIELD</w:instrText></w:r><w:r>" + bold +
             "<w:instrText> a </w:instrText></w:r>",
         true},
        {"mixed runs",
         "<w:r>" + bold + "<w:instrText> MERGEFIELD</w:instrText></w:r><w:r><w:instrText> a </w:instrText></w:r>",
         false},
    };
    for (const Case& c : cases) {
        auto d = read_body(begin + c.instr + end);
        const auto& p = body_para(d, 0);
        ASSERT_EQ(p.objects.size(), 1u) << c.name;
        const auto* f = p.objects[0].as<obj::Field>();
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->instr, "MERGEFIELD a") << c.name;
        ASSERT_EQ(p.runs.size(), 1u) << c.name;
        const auto& props = p.runs[0].props;
        EXPECT_EQ(props->bold == true && props->italic == true, c.bold) << c.name;
        EXPECT_EQ(props->no_proof, std::optional<bool>(true)) << c.name;
    }
}

TEST(ReadStory, ContentsFieldIsARangeOverParagraphs) {
    auto d = read_body(
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> TOC \o "1-3" </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>One</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Two</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    const auto& p0 = body_para(d, 0);
    ASSERT_EQ(p0.objects.size(), 1u);
    ASSERT_TRUE(p0.objects[0].is<obj::FieldStart>());
    EXPECT_EQ(p0.objects[0].as<obj::FieldStart>()->instr, R"(TOC \o "1-3")");
    EXPECT_EQ(p0.text, "\uFFFCOne");
    EXPECT_EQ(body_para(d, 1).text, "Two\uFFFC");
    EXPECT_TRUE(body_para(d, 1).objects.at(0).is<obj::FieldEnd>());
}

// A result that runs on past its paragraph (an index, a bibliography, a link over two
// paragraphs) makes a range, so its end is kept; a field cut inside its instruction, or a form
// field, is written out at the paragraph end without a result.
TEST(ReadStory, FieldSpanningParagraphsIsARange) {
    const std::string begin = R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)";
    const std::string separate = R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
    const std::string end = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    auto d = read_body("<w:p>" + begin + R"(<w:r><w:instrText> INDEX \c "2" </w:instrText></w:r>)" + separate +
                       R"(<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p>)" + end + "</w:p>");
    const auto& p0 = body_para(d, 0);
    EXPECT_EQ(p0.text, "\uFFFCa");
    ASSERT_TRUE(p0.objects.at(0).is<obj::FieldStart>());
    EXPECT_EQ(p0.objects[0].as<obj::FieldStart>()->instr, R"(INDEX \c "2")");
    EXPECT_EQ(body_para(d, 1).text, "b");
    EXPECT_EQ(body_para(d, 2).text, "\uFFFC");
    EXPECT_TRUE(body_para(d, 2).objects.at(0).is<obj::FieldEnd>());

    // Nested: the inner field is cut too and closes in the second paragraph.
    auto n = read_body("<w:p>" + begin + R"(<w:r><w:instrText>HYPERLINK "x"</w:instrText></w:r>)" + separate + begin +
                       R"(<w:r><w:instrText>REF a</w:instrText></w:r>)" + separate +
                       R"(<w:r><w:t>v</w:t></w:r></w:p>)" + R"(<w:p><w:r><w:t>w</w:t></w:r>)" + end + end + "</w:p>");
    EXPECT_EQ(body_para(n, 0).text, "\uFFFC\uFFFCv");
    EXPECT_EQ(body_para(n, 1).text, "w\uFFFC\uFFFC");
    ASSERT_EQ(body_para(n, 1).objects.size(), 2u);
    EXPECT_TRUE(body_para(n, 1).objects[1].is<obj::FieldEnd>());

    auto i = read_body("<w:p>" + begin + R"(<w:r><w:instrText>IF 1 = </w:instrText></w:r></w:p>)" +
                       R"(<w:p><w:r><w:instrText>1</w:instrText></w:r>)" + separate + R"(<w:r><w:t>b</w:t></w:r>)" +
                       end + "</w:p>");
    ASSERT_TRUE(body_para(i, 0).objects.at(0).is<obj::Field>());
    EXPECT_EQ(body_para(i, 0).objects[0].as<obj::Field>()->instr, "IF 1 =");
    EXPECT_EQ(body_para(i, 1).text, "b");

    auto f = read_body(
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="t"/></w:ffData></w:fldChar></w:r>)"
        R"(<w:r><w:instrText>FORMTEXT</w:instrText></w:r>)" +
        separate + R"(<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r>)" + end + "</w:p>");
    const auto* form = body_para(f, 0).objects.at(0).as<obj::Field>();
    ASSERT_TRUE(form);
    EXPECT_NE(form->form.find("w:name"), std::string::npos);
    EXPECT_EQ(body_para(f, 1).text, "b");
}

TEST(ReadStory, NestedFieldInInstructionGivesItsResult) {
    auto d = read_body(
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>MERGEFIELD x</w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Ann</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
        R"(<w:r><w:instrText> = "Ann" "y" "n"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
        R"(<w:r><w:t>y</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    const auto& p = body_para(d, 0);
    ASSERT_EQ(p.objects.size(), 1u);
    EXPECT_EQ(p.objects[0].as<obj::Field>()->instr, R"(IF Ann = "Ann" "y" "n")");
    EXPECT_EQ(p.objects[0].as<obj::Field>()->result, "y");
}

TEST(ReadStory, TooManyNestedFieldsAreIgnoredInBalance) {
    std::string body = "<w:p>";
    for (int i = 0; i < 33; ++i) body += R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)";
    for (int i = 0; i < 33; ++i) body += R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
    body += R"(<w:r><w:t>after</w:t></w:r></w:p>)";
    auto d = read_body(body);
    const auto& p = body_para(d, 0);
    ASSERT_EQ(p.objects.size(), 1u);  // only the outermost field writes out
    EXPECT_EQ(p.text, "\uFFFCafter");
}

TEST(ReadStory, SimpleFields) {
    auto d =
        read_body(R"(<w:p><w:fldSimple w:instr=" DATE "><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>)"
                  R"(<w:p><w:fldSimple w:instr="  ADDIN Zotero x "><w:r><w:t>cite</w:t></w:r></w:fldSimple></w:p>)");
    EXPECT_EQ(body_para(d, 0).objects.at(0).as<obj::Field>()->result, "today");
    const auto& p1 = body_para(d, 1);
    EXPECT_EQ(p1.text, "\uFFFCcite\uFFFC");
    EXPECT_EQ(p1.objects.at(0).as<obj::FieldStart>()->instr, "ADDIN Zotero x");
}

// White space around a value, or between the words of an instruction, is any Unicode white
// space: a hyperlink's target, a field's first word, a symbol's code, a control's id and the
// prefixes an alternate content's choice requires.
TEST(ReadStory, ValuesAreTrimmedOfAnyWhiteSpace) {
    Pkg pkg{R"(<w:p><w:hyperlink r:id="rL"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>)"
            R"(<w:p><w:fldSimple w:instr="&#x3000;TOC&#xA0;\o"><w:r><w:t>entry</w:t></w:r></w:fldSimple></w:p>)"
            R"(<w:p><w:r><w:sym w:font="Wingdings" w:char="&#xA0;F04A&#x2028;"/></w:r></w:p>)"
            R"(<w:sdt><w:sdtPr><w:id w:val="&#xA0;12&#xA0;"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>)"
            R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps&#xA0;w14"><w:t>choice</w:t></mc:Choice>)"
            R"(<mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>)",
            {{"rL", "hyperlink", "\u00A0https://example.com/a\u3000", "ext"}}};
    auto d = read::read_opened(pkg.build());
    ASSERT_TRUE(d);
    EXPECT_EQ(body_para(*d, 0).runs.at(0).props->link, "https://example.com/a");
    const auto& toc = body_para(*d, 1);
    ASSERT_FALSE(toc.objects.empty());
    ASSERT_TRUE(toc.objects.front().is<obj::FieldStart>());
    EXPECT_EQ(toc.text, "\uFFFCentry\uFFFC");
    EXPECT_EQ(body_para(*d, 2).text, "\uF04A");
    EXPECT_EQ(body_para(*d, 2).runs.at(0).props->font, "Wingdings");
    const auto* control = body_para(*d, 3).objects.at(0).as<obj::ControlStart>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->control->id, 12);
    EXPECT_EQ(body_para(*d, 4).text, "choice");
}

TEST(ReadStory, FieldWithPictureResultBecomesRangeOnlyForDrawings) {
    // A result run inside an insertion that the field start is not in expands the field.
    auto d = read_body(
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>REF a</w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:ins w:author="A"><w:r><w:t>v</w:t></w:r></w:ins>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    const auto& p = body_para(d, 0);
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_TRUE(p.objects[0].is<obj::FieldStart>());
    EXPECT_TRUE(p.objects[1].is<obj::FieldEnd>());
    EXPECT_EQ(p.text, "\uFFFCv\uFFFC");
}

TEST(ReadStory, MarkersBetweenBlocksOpenTheNextParagraphOrEndTheStory) {
    auto d = read_body(
        R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p><w:bookmarkStart w:id="1" w:name="m"/>)"
        R"(<w:p><w:r><w:t>b</w:t></w:r></w:p><w:bookmarkStart w:id="2" w:name="n"/><w:bookmarkEnd w:id="2"/>)");
    const auto& p1 = body_para(d, 1);
    EXPECT_EQ(p1.text, "\uFFFCb\uFFFC\uFFFC");
    EXPECT_TRUE(p1.runs[0].props->is_empty());
    EXPECT_EQ(p1.objects.at(0).as<obj::BookmarkStart>()->name, "m");
    EXPECT_EQ(p1.objects.at(2).as<obj::BookmarkEnd>()->name, "n");
}

TEST(ReadStory, BookmarksWithoutUsableNamesVanish) {
    std::string long_name(257, 'x');
    auto d = read_body(R"(<w:p><w:bookmarkStart w:id="1" w:name=""/><w:bookmarkEnd w:id="1"/>)"
                       R"(<w:bookmarkStart w:id="2" w:name=")" +
                       long_name + R"("/><w:r><w:t>a</w:t></w:r></w:p>)");
    EXPECT_EQ(body_para(d, 0).text, "a");
}

TEST(ReadStory, PermissionRangesNumberedInOrder) {
    auto d =
        read_body(R"(<w:p><w:permStart w:id="x" w:edGrp="everyone"/><w:permStart w:id="y"/><w:r><w:t>a</w:t></w:r>)"
                  R"(<w:permEnd w:id="y"/><w:permEnd w:id="x"/></w:p>)");
    const auto& o = body_para(d, 0).objects;
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].as<obj::PermStart>()->id, 0u);
    EXPECT_EQ(o[1].as<obj::PermEnd>()->id, 1u);
    EXPECT_EQ(o[2].as<obj::PermEnd>()->id, 0u);
}

TEST(ReadStory, DropCapJoinsNextParagraph) {
    const char* drop = R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="2"/></w:pPr><w:r><w:t>%s</w:t></w:r></w:p>)";
    auto make = [&](const std::string& first) {
        char buf[512];
        std::snprintf(buf, sizeof buf, drop, first.c_str());
        return read_body(std::string(buf) +
                         R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>ord</w:t></w:r></w:p>)");
    };
    auto d = make("W");
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(body_para(d, 0).text, "Word");
    EXPECT_EQ(body_para(d, 0).props->dropCap, 2);
    EXPECT_EQ(body_para(d, 0).props->align, doc::props::Align::center);
    EXPECT_EQ(make(std::string(17, 'W')).body.size(), 2u);
    // The drop cap joins the one paragraph after it: short paragraphs after that stay apart.
    auto three =
        read_body(std::string(R"(<w:p><w:pPr><w:framePr w:dropCap="drop"/></w:pPr><w:r><w:t>O</w:t></w:r></w:p>)"
                              R"(<w:p><w:r><w:t>nce</w:t></w:r></w:p><w:p><w:r><w:t>upon</w:t></w:r></w:p>)"
                              R"(<w:p><w:r><w:t>a time</w:t></w:r></w:p>)"));
    ASSERT_EQ(three.body.size(), 3u);
    EXPECT_EQ(body_para(three, 0).text, "Once");
    EXPECT_EQ(body_para(three, 0).props->dropCap, 3);
    EXPECT_EQ(body_para(three, 1).text, "upon");
    EXPECT_FALSE(body_para(three, 1).props->dropCap);
    EXPECT_EQ(body_para(three, 2).text, "a time");
}

// The letter is stored at the size it was drawn, lowered to its last line: joined, it takes the
// size and shift of the text it starts (past a bookmark that opens that text), keeping its font.
TEST(ReadStory, DropCapLetterTakesTheSizeOfItsText) {
    const std::string letter =
        R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="3"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Serif"/>)"
        R"(<w:position w:val="-8"/><w:sz w:val="115"/><w:szCs w:val="115"/></w:rPr><w:t>O</w:t></w:r></w:p>)";
    struct Case {
        std::string text_rpr;
        std::optional<float> size, size_cs;
    };
    const std::vector<Case> cases = {
        {R"(<w:sz w:val="24"/><w:szCs w:val="22"/>)", 12.0f, 11.0f},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto d = read_body(letter + R"(<w:p><w:bookmarkStart w:id="1" w:name="b"/><w:r><w:rPr>)" + c.text_rpr +
                           R"(</w:rPr><w:t>nce</w:t></w:r></w:p>)");
        ASSERT_EQ(d.body.size(), 1u);
        const auto& p = body_para(d, 0);
        ASSERT_EQ(p.text, "O\uFFFCnce");
        ASSERT_FALSE(p.runs.empty());
        const auto& first = *p.runs.front().props;
        EXPECT_EQ(first.size, c.size) << c.text_rpr;
        EXPECT_EQ(first.size_cs, c.size_cs) << c.text_rpr;
        EXPECT_FALSE(first.position) << c.text_rpr;
        EXPECT_EQ(first.font, "Serif") << c.text_rpr;
    }
}

TEST(ReadStory, BlockLevelDeletionsAreNotRead) {
    auto d = read_body(
        R"(<w:moveFrom><w:p><w:r><w:t>gone</w:t></w:r></w:p></w:moveFrom><w:ins><w:p><w:r><w:t>kept</w:t></w:r></w:p></w:ins>)");
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(body_para(d, 0).text, "kept");
}

TEST(ReadStory, FootnoteReferenceWithoutKnownNoteIsSkipped) {
    auto d = read_body(R"(<w:p><w:r><w:footnoteReference w:id="7"/><w:t>x</w:t></w:r></w:p>)");
    EXPECT_EQ(body_para(d, 0).text, "x");
}

TEST(ReadStory, InlineControls) {
    auto d = read_body(
        R"(<w:p><w:sdt><w:sdtPr><w:tag w:val="t"/></w:sdtPr></w:sdt><w:r><w:t>a</w:t></w:r>)"
        R"(<w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:r><w:t>  Click here </w:t></w:r></w:sdtContent></w:sdt></w:p>)");
    const auto& p = body_para(d, 0);
    EXPECT_EQ(p.text, "a\uFFFC  Click here \uFFFC");
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].as<obj::ControlStart>()->control->placeholderText, "Click here");
}

TEST(ReadStory, BlockControlsMarkFirstAndLastBlocks) {
    auto d = read_body(
        R"(<w:sdt><w:sdtPr><w:lock w:val="contentLocked"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>a</w:t></w:r></w:p></w:sdtContent></w:sdt>)"
        R"(<w:sdt><w:sdtContent></w:sdtContent></w:sdt>)"
        R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/></w:docPartObj></w:sdtPr>)"
        R"(<w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt>)");
    ASSERT_EQ(d.body.size(), 2u);
    const auto& p = body_para(d, 0);
    EXPECT_EQ(p.text,
              "\uFFFC"
              "a\uFFFC");
    EXPECT_EQ(p.objects[0].as<obj::ControlStart>()->control->lock, doc::control::ControlLock::contentLocked);
    EXPECT_EQ(body_para(d, 1).text, "toc");
}

// The boundaries of a control around paragraphs take the formatting of the text beside them but
// not its tracked changes: rejecting an insertion that opens the control, or accepting a
// deletion that ends it, leaves the control whole.
TEST(ReadStory, BlockControlBoundariesAreNoPartOfTheChangesBesideThem) {
    auto d = read_body(
        R"(<w:sdt><w:sdtContent><w:p><w:ins w:id="1" w:author="a"><w:r><w:rPr><w:b/></w:rPr><w:t>new</w:t></w:r></w:ins>)"
        R"(<w:del w:id="2" w:author="a"><w:r><w:delText>old</w:delText></w:r></w:del></w:p></w:sdtContent></w:sdt>)");
    const auto& p = body_para(d, 0);
    ASSERT_EQ(p.text, "\uFFFCnewold\uFFFC");
    ASSERT_TRUE(p.objects.at(0).as<obj::ControlStart>());
    ASSERT_TRUE(p.objects.at(1).as<obj::ControlEnd>());
    EXPECT_TRUE(p.props_at(4).ins);
    EXPECT_TRUE(p.props_at(7).del);
    for (std::size_t at : {std::size_t{1}, std::size_t{10}}) {
        EXPECT_FALSE(p.props_at(at).ins) << at;
        EXPECT_FALSE(p.props_at(at).del) << at;
    }
    EXPECT_TRUE(p.props_at(1).bold) << "the start still looks like the text after it";
}

// The settings of each kind of control are read with the kind; unreadable symbols take the
// defaults and long lists are cut.
TEST(ReadStory, ControlKindSettings) {
    auto kind_of = [](const std::string& pr) {
        auto d = read_body("<w:sdt><w:sdtPr>" + pr + "</w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>");
        const auto* s = body_para(d, 0).objects.at(0).as<obj::ControlStart>();
        return s ? s->control->kind : doc::control::ControlKind{};
    };
    using K = doc::control::ControlKind;
    auto box_kind =
        kind_of(R"(<w14:checkbox><w14:checked w14:val="1"/><w14:checkedState w14:val="2612" w14:font="MS Gothic"/>)"
                R"(<w14:uncheckedState w14:val="+00a3"/></w14:checkbox>)");
    EXPECT_EQ(box_kind.type(), K::Type::checkBox);
    auto box = std::get<K::CheckBox>(box_kind.v);
    EXPECT_TRUE(box.checked);
    EXPECT_EQ(box.checkedChar, U'\u2612');
    EXPECT_EQ(box.checkedFont, "MS Gothic");
    EXPECT_EQ(box.uncheckedChar, U'\u00A3');
    EXPECT_EQ(box.uncheckedFont, "");
    box = std::get<K::CheckBox>(
        kind_of(R"(<w14:checkbox><w14:checkedState w14:val="D800"/><w14:uncheckedState w14:val="1F"/></w14:checkbox>)")
            .v);
    EXPECT_FALSE(box.checked);
    EXPECT_EQ(box.checkedChar, U'\u2612');
    EXPECT_EQ(box.uncheckedChar, U'\u2610');
    EXPECT_TRUE(std::get<K::CheckBox>(kind_of("<w14:checkbox><w14:checked/></w14:checkbox>").v).checked);

    std::string items;
    for (int i = 0; i < 1500; ++i)
        items += R"(<w:listItem w:displayText="d)" + std::to_string(i) + R"(" w:value="v"/>)";
    auto list_kind = kind_of(R"(<w:dropDownList w:lastValue="v">)" + items + "</w:dropDownList>");
    EXPECT_EQ(list_kind.type(), K::Type::dropDown);
    auto list = std::get<K::DropDown>(list_kind.v);
    ASSERT_EQ(list.items.size(), 1000u);
    EXPECT_EQ(list.items[999], (doc::control::ListItem{"d999", "v"}));
    EXPECT_EQ(list.lastValue, "v");
    auto shown = std::get<K::ComboBox>(
        kind_of(R"(<w:comboBox><w:listItem w:value="Choose an item."/><w:listItem w:displayText="" w:value="x"/>)"
                R"(<w:listItem w:displayText="Shown"/></w:comboBox>)")
            .v);
    EXPECT_EQ(shown.items,
              (std::vector<doc::control::ListItem>{{"Choose an item.", "Choose an item."}, {"", "x"}, {"Shown", ""}}))
        << "an item without a display text shows its value; an empty one stays empty";

    auto date =
        std::get<K::Date>(kind_of(R"(<w:date w:fullDate="2024-05-06T00:00:00Z"><w:dateFormat w:val="d.M.yyyy"/>)"
                                  R"(<w:lid w:val="de-DE"/><w:storeMappedDataAs w:val="dateTime"/>)"
                                  R"(<w:calendar w:val="gregorian"/></w:date>)")
                              .v);
    EXPECT_EQ(date.fullDate, "2024-05-06T00:00:00Z");
    EXPECT_EQ(date.format, "d.M.yyyy");
    EXPECT_EQ(date.lid, "de-DE");
    EXPECT_EQ(date.storeAs, "dateTime");
    EXPECT_EQ(date.calendar, "gregorian");

    auto gallery =
        std::get<K::Gallery>(kind_of(R"(<w:docPartList><w:docPartGallery w:val="Quick Parts"/>)"
                                     R"(<w:docPartCategory w:val="General"/><w:docPartUnique/></w:docPartList>)")
                                 .v);
    EXPECT_TRUE(gallery.list);
    EXPECT_EQ(gallery.gallery, "Quick Parts");
    EXPECT_EQ(gallery.category, "General");
    EXPECT_TRUE(gallery.unique);

    auto section =
        std::get<K::RepeatingSection>(kind_of(R"(<w15:repeatingSection><w15:sectionTitle w:val="Row"/>)"
                                              R"(<w15:doNotAllowInsertDeleteSection/></w15:repeatingSection>)")
                                          .v);
    EXPECT_EQ(section.title, "Row");
    EXPECT_TRUE(section.noInsertDelete);
    EXPECT_TRUE(std::get<K::Text>(kind_of(R"(<w:text w:multiLine="1"/>)").v).multiLine);
    EXPECT_FALSE(std::get<K::Text>(kind_of(R"(<w:text w:multiLine="off"/>)").v).multiLine);
    // A later kind replaces an earlier one with its settings.
    auto later = kind_of(R"(<w:comboBox><w:listItem w:displayText="a"/></w:comboBox><w:picture/>)");
    EXPECT_EQ(later, K(K::picture));
}

// The plain settings of a control: its id as a signed 64-bit number with at most one sign, texts
// cleaned of controls and cut at 1,024 characters, and unmodelled children kept as markup up to
// a total of 64 KiB.
TEST(ReadStory, ControlIdTextsAndKeptMarkup) {
    auto control_of = [](const std::string& pr) {
        auto d = read_body("<w:sdt><w:sdtPr>" + pr + "</w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>");
        const auto* s = body_para(d, 0).objects.at(0).as<obj::ControlStart>();
        return s ? *s->control : doc::control::ContentControl{};
    };
    struct IdCase {
        const char* val;
        std::optional<std::int64_t> id;
    };
    const IdCase ids[] = {
        {"12", 12},
        {" +12 ", 12},
        {"-7", -7},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
    };
    for (const auto& c : ids)
        EXPECT_EQ(control_of(std::string(R"(<w:id w:val=")") + c.val + R"("/>)").id, c.id) << c.val;

    auto c = control_of(R"(<w:tag w:val="a&#9;b&#x85;c&#xFFFC;d"/><w:alias w:val=")" + std::string(2000, 'x') +
                        R"("/><w:lock w:val="locked"/>)");
    EXPECT_EQ(c.tag, "abcd");
    EXPECT_EQ(c.title, std::string(1024, 'x'));
    EXPECT_EQ(c.lock, doc::control::ControlLock::unlocked);

    // A data binding is no kind of its own: it is kept as markup and the control stays rich text.
    const std::string binding = R"(<w:dataBinding w:xpath="/a[1]" w:storeItemID="{1}"/>)";
    const std::string big = R"(<w15:appearance w15:val=")" + std::string(65500, 'b') + R"("/>)";
    c = control_of(binding + big + R"(<w:showingPlcHdr w:val="off"/>)" + binding);
    EXPECT_EQ(c.kind, doc::control::ControlKind::richText);
    ASSERT_EQ(c.extra.size(), 2u) << "the long child would pass 64 KiB; the later small one still fits";
    EXPECT_NE(c.extra[0].find("w:dataBinding"), std::string::npos);
    EXPECT_EQ(c.extra[1], c.extra[0]);
    EXPECT_FALSE(c.showingPlaceholder);
}

// A contents gallery is dissolved only while it is the control's kind: a later kind element
// replaces it, and the control then stays around its paragraphs.
TEST(ReadStory, ContentsGalleryDissolvesOnlyAsTheLastKind) {
    const std::string toc = R"(<w:docPartObj><w:docPartGallery w:val="Table of Contents"/></w:docPartObj>)";
    struct Case {
        std::string pr;
        bool dissolved;
    };
    const Case cases[] = {
        {toc, true},
        {"<w:richText/>" + toc, true},
        {toc + "<w:richText/>", false},
        {toc + "<w:text/>", false},
        {R"(<w:docPartList><w:docPartGallery w:val="Table of Contents"/></w:docPartList>)", false},
    };
    for (const auto& c : cases) {
        auto d = read_body("<w:sdt><w:sdtPr>" + c.pr +
                           "</w:sdtPr><w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt>");
        ASSERT_EQ(d.body.size(), 1u) << c.pr;
        EXPECT_EQ(body_para(d, 0).text, c.dissolved ? "toc" : "\uFFFCtoc\uFFFC") << c.pr;
    }
}

// Two block controls around one table: the outer one opens first and both close after it.
TEST(ReadStory, NestedBlockControlsAroundATable) {
    auto d = read_body(R"(<w:sdt><w:sdtPr><w:tag w:val="outer"/></w:sdtPr><w:sdtContent>)"
                       R"(<w:sdt><w:sdtPr><w:tag w:val="inner"/></w:sdtPr><w:sdtContent>)"
                       R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>)"
                       R"(<w:p><w:r><w:t>after</w:t></w:r></w:p></w:sdtContent></w:sdt>)");
    ASSERT_EQ(d.body.size(), 2u);
    const auto* t = d.body[0]->table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->controls.open.size(), 2u);
    EXPECT_EQ(t->controls.open[0].tag, "outer");
    EXPECT_EQ(t->controls.open[1].tag, "inner");
    EXPECT_EQ(t->controls.close, 1u);
    const auto& p = body_para(d, 1);
    EXPECT_EQ(p.text, "after\uFFFC");
    EXPECT_TRUE(p.objects.back().is<obj::ControlEnd>());

    auto only =
        read_body(R"(<w:sdt><w:sdtPr><w:tag w:val="outer"/></w:sdtPr><w:sdtContent>)"
                  R"(<w:sdt><w:sdtPr><w:tag w:val="inner"/></w:sdtPr><w:sdtContent>)"
                  R"(<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt></w:sdtContent></w:sdt>)");
    ASSERT_TRUE(only.body.at(0)->table());
    EXPECT_EQ(only.body[0]->table()->controls.open.size(), 2u);
    EXPECT_EQ(only.body[0]->table()->controls.close, 2u);
}

TEST(ReadStory, PhoneticGuides) {
    auto ruby = [](const std::string& rt, const std::string& pr) {
        return read_body(
            R"(<w:p><w:r><w:ruby>)" + pr + R"(<w:rt><w:r><w:rPr><w:b/><w:sz w:val="20"/></w:rPr><w:t>)" + rt +
            R"(</w:t></w:r></w:rt><w:rubyBase><w:r><w:rPr><w:b/><w:sz w:val="40"/></w:rPr><w:t>kan</w:t></w:r>)"
            R"(<w:r><w:t>ji</w:t></w:r></w:rubyBase></w:ruby></w:r></w:p>)");
    };
    auto d = ruby("\u304B", "");
    const auto& p = *d.body[0]->para();
    ASSERT_EQ(p.objects.size(), 1u);
    const auto* r = p.objects[0].as<obj::Ruby>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->base, "kanji");
    EXPECT_EQ(r->size, 10.0f);
    EXPECT_FLOAT_EQ(r->raise, 18.0f);
    EXPECT_EQ(r->base_size, 20.0f);
    EXPECT_FALSE(r->props);  // equal to the base's apart from the size
    EXPECT_EQ(r->align, doc::para::RubyAlign::center);
    auto plain = ruby("", R"(<w:rubyPr><w:hps w:val="12"/></w:rubyPr>)");
    EXPECT_EQ(plain.body[0]->para()->text, "kanji");
    auto sized = ruby(
        "x",
        R"(<w:rubyPr><w:rubyAlign w:val="left"/><w:hps w:val="12"/><w:hpsRaise w:val="30"/><w:lid w:val="ja-JP"/></w:rubyPr>)");
    const auto* s = sized.body[0]->para()->objects.at(0).as<obj::Ruby>();
    EXPECT_EQ(s->size, 6.0f);
    EXPECT_EQ(s->raise, 15.0f);
    EXPECT_EQ(s->align, doc::para::RubyAlign::left);
    EXPECT_EQ(s->lang, "ja-JP");
}

// A table of the body is read a row at a time as it is parsed; one inside custom XML is read
// whole. Both give the same table: properties and grid wherever they stand, rows inside row
// controls with their marks, exceptions, merged cells and nested tables.
TEST(ReadStory, BodyTablesReadAsParsedEqualTablesReadWhole) {
    const std::string cell = "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
    const std::string table =
        R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders><w:top w:val="single" w:sz="8"/>)"
        R"(</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
        R"(<w:tr><w:tblPrEx><w:jc w:val="center"/></w:tblPrEx>)" +
        cell + cell + "</w:tr>" + R"(<w:sdt><w:sdtPr><w:tag w:val="rows"/></w:sdtPr><w:sdtContent><w:tr>)" + cell +
        cell + "</w:tr><w:tr>" + cell + cell + "</w:tr></w:sdtContent></w:sdt>" +
        R"(<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/><w:vMerge w:val="restart"/></w:tcPr><w:tbl><w:tr>)" + cell +
        "</w:tr></w:tbl><w:p/></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:hMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc>"
        "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>";
    auto streamed = read_body(table + "<w:p/>");
    auto whole = read_body("<w:customXml w:element=\"t\">" + table + "</w:customXml><w:p/>");
    ASSERT_EQ(streamed.body.size(), 2u);
    const auto* t = streamed.body.at(0)->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows.size(), 5u);
    EXPECT_EQ(t->grid.size(), 2u);
    EXPECT_EQ(t->rows[1].controls.open.size(), 1u);
    EXPECT_EQ(t->rows[2].controls.close, 1u);
    EXPECT_EQ(t->rows[4].cells.size(), 1u);  // the merged continuation joins the first cell
    EXPECT_EQ(t->rows[4].cells.at(0).props->columns(), 2u);
    // A row's exceptions to the table's properties are not read; a cell without properties has
    // the default ones.
    EXPECT_EQ(*t->rows[0].props, doc::props::RowProps{});
    EXPECT_EQ(*t->rows[0].cells.at(0).props, doc::props::CellProps{});
    ASSERT_EQ(whole.body.size(), 2u);
    EXPECT_EQ(*streamed.body.at(0), *whole.body.at(0));
    // A table without rows is no table, whichever way it is read.
    EXPECT_EQ(read_body("<w:tbl><w:tblPr/></w:tbl><w:p/>").body.size(), 1u);
}

// A table wider than the model's 63 columns keeps its first 63; the read names it in its losses
// (its place among the body's tables and its first text), so that the user can be told.
TEST(ReadStory, TablesPastTheColumnLimitAreNamedInTheirLosses) {
    auto cells = [](int count, const std::string& first) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += "<w:tc><w:p>" + (i == 1 ? "<w:r><w:t>" + first + "</w:t></w:r>" : std::string()) + "</w:p></w:tc>";
        return out;
    };
    auto grid = [](int count) {
        std::string out = "<w:tblGrid>";
        for (int i = 0; i < count; ++i) out += R"(<w:gridCol w:w="300"/>)";
        return out + "</w:tblGrid>";
    };
    auto table = [](const std::string& grid, const std::string& row) {
        return "<w:tbl>" + grid + "<w:tr>" + row + "</w:tr></w:tbl>";
    };
    const std::string long_text = "Quarterly figures for every branch office of the north region";
    const std::string body =
        table(grid(3), cells(3, "fits")) + "<w:p/>" +       // 1: fits
        table(grid(70), cells(70, "Revenue")) + "<w:p/>" +  // 2: grid and cells cut
        table(grid(63), cells(64, long_text)) + "<w:p/>" +  // 3: a 64th cell
        table(grid(64), cells(2, "")) + "<w:p/>" +          // 4: a 64th grid column, no text
        table(grid(2), "<w:tc><w:p/></w:tc><w:tc>" + table("", cells(65, "inner")) + "<w:p/></w:tc>") +
        "<w:p/>" +                                      // 5: a nested table cut
        table(grid(63), cells(63, "full")) + "<w:p/>";  // 6: exactly at the limit
    const Package package = Pkg{body}.build();
    read::Losses losses;
    auto d = read::read_opened(package, &losses);
    ASSERT_TRUE(d);
    const std::vector<read::CutTable> expected = {
        {2, 70, "Revenue"},
        {3, 64, "Quarterly figures for every branch\u2026"},
        {4, 64, ""},
        {0, 65, "inner"},
    };
    EXPECT_EQ(losses.tables, expected);
    // The model's limit stands: the cut table holds 63 cells a row and 63 grid columns.
    const auto* cut = d->body.at(2)->table();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->grid.size(), 63u);
    EXPECT_EQ(cut->rows.at(0).cells.size(), 63u);
    // Without a list to fill the read is the same.
    auto quiet = read::read_opened(package);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(*quiet, *d);
}

// A main part with a second body: only the first is read, and the open says that the second's
// text was left out when it holds any, so that it does not pass for the whole document.
TEST(ReadStory, ASecondBodyIsNamedInTheLossesWhenItHoldsAnything) {
    const struct {
        const char* second;
        std::size_t named;
    } cases[] = {
        {"<w:body><w:p><w:r><w:t>Second</w:t></w:r></w:p></w:body>", 1}, {"<w:body/>", 0}, {"<w:body></w:body>", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        Package p;
        p.parts["_rels/.rels"] = rel_xml({{"rId1", kOfficeDoc, "word/document.xml"}});
        p.parts["word/document.xml"] = std::string("<w:document") + kNs +
                                       "><w:body><w:p><w:r><w:t>First</w:t></w:r></w:p></w:body>" + c.second +
                                       "</w:document>";
        read::Losses losses;
        auto d = read::read_opened(p, &losses);
        ASSERT_TRUE(d) << d.error().message();
        ASSERT_EQ(d->body.size(), 1u);
        EXPECT_EQ(d->body[0]->para()->text, "First");
        EXPECT_EQ(losses.count(doc::LeftOut::body), c.named);
    }
}

TEST(ReadStory, TextKeptInAnotherFormatIsPassedOver) {
    // A part the text names for conversion (here an HTML page) is not read: the element leaves
    // nothing in the body or in the cell, and is not written back.
    const std::string html = "<html><body><p>Imported paragraph</p></body></html>";
    const std::string body = R"(<w:p><w:r><w:t>Before</w:t></w:r></w:p><w:altChunk r:id="rId5"/>)"
                             R"(<w:tbl><w:tr><w:tc><w:altChunk r:id="rId5"/><w:p/></w:tc></w:tr></w:tbl>)"
                             R"(<w:p><w:r><w:t>After</w:t></w:r></w:p>)";
    Pkg pkg{body, {{"rId5", "aFChunk", "afchunk.htm"}}, {{"word/afchunk.htm", html}}};
    auto d = read::read_opened(pkg.build());
    ASSERT_TRUE(d);
    ASSERT_EQ(d->body.size(), 3u);
    EXPECT_EQ(d->body[0]->para()->text, "Before");
    ASSERT_TRUE(d->body[1]->table());
    const auto& cell = d->body[1]->table()->rows.at(0).cells.at(0).blocks;
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0]->para()->text, "");
    EXPECT_TRUE(cell[0]->para()->objects.empty());
    EXPECT_EQ(d->body[2]->para()->text, "After");
    auto parts = write::write_parts(*d, Flavor::Document);
    ASSERT_TRUE(parts);
    for (const auto& [name, bytes] : *parts) {
        EXPECT_NE(bytes, html) << name;
        EXPECT_EQ(bytes.find("altChunk"), std::string::npos) << name;
    }
}

TEST(ReadStory, ARealTableOfSixtyThreeColumnsLosesNothing) {
    read::Losses losses;
    auto d = read::read_with_password(read_fixture("docx/bug65649.docx"), std::nullopt, &losses);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_TRUE(losses.empty());
}

}  // namespace
}  // namespace quirewell::docx::testing
