// The table of contents through Session::run: inserted over the headings with the page numbers
// of our own layout, linked to `_Toc` bookmarks, rebuilt, replaced and removed; its
// instruction written from the arguments and read back into entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/model/table.hpp"
#include "doc/styles/numbering.hpp"
#include "docx/read/read.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/layout_service.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "layout/page/records.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::engine::cmd::references {
namespace {

using nlohmann::json;
namespace obj = doc::para::obj;

class Toc : public ::testing::Test {
protected:
    Session s{doc::Document::from_text(""), [] {
                  Services svc;
                  svc.layout = page_layout_service();
                  return svc;
              }()};

    // A title line and an empty paragraph (the caret's), then `chapters` chapters, each a Heading1, a Heading2 and a Heading3 followed by `body` lines.
    void load(int chapters, int body) {
        std::string text = "Title line\n\n";
        for (int c = 1; c <= chapters; ++c) {
            text += "Chapter " + std::to_string(c) + "\nSection " + std::to_string(c) + ".1\nPart " +
                    std::to_string(c) + ".1.1\n";
            for (int i = 0; i < body; ++i) text += "Body text of chapter " + std::to_string(c) + "\n";
        }
        s.set_document(doc::Document::from_text(text));
        for (std::uint32_t b = 0; b < s.doc.body.size(); ++b) {
            const std::string t = para(b).text;
            const char* style = t.starts_with("Chapter")   ? "Heading1"
                                : t.starts_with("Section") ? "Heading2"
                                : t.starts_with("Part")    ? "Heading3"
                                                           : nullptr;
            if (style) (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b)))->props.mut().style = style;
        }
        s.selection = Selection::caret(doc::Pos::body(1, 0));
    }
    const doc::para::Paragraph& para(std::uint32_t b) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(b));
    }
    json run(std::string_view id, const json& args = json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // The page number our layout gives the start of a body block now.
    std::uint32_t page_of(std::uint32_t block) {
        const auto laid = s.layout();
        const auto page = s.services.layout.caret_page(*laid, doc::Pos::body(block, 0), 0);
        return page ? laid->pages[*page].number : 0;
    }
    std::string instr_at(std::uint32_t b) {
        for (const auto& o : para(b).objects)
            if (const auto* f = o.as<obj::Field>()) return f->instr;
        return {};
    }
    std::string bookmark_at_start(std::uint32_t b) {
        const auto* o = para(b).object_at(0);
        const auto* start = o ? o->as<obj::BookmarkStart>() : nullptr;
        return start ? start->name : std::string();
    }
};

TEST_F(Toc, EntriesCarryThePagesOfTheLayoutThatHoldsThem) {
    // Forty chapters: a table of 120 entries fills pages and pushes every heading further on.
    load(40, 12);
    const std::size_t before = s.doc.body.size();
    run("references.toc");
    const auto range = toc_range(s.doc.body);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 1u);
    EXPECT_EQ(range->second, 1u + 120u);
    EXPECT_EQ(para(1).text.substr(0, 8), "Contents");
    EXPECT_EQ(*para(1).props->style, "TOCHeading");
    EXPECT_EQ(instr_at(1), R"(TOC \o "1-3" \h \z \u)");
    EXPECT_EQ(s.doc.body.size(), before + 1 + 120);
    EXPECT_GT(page_of(123), 2u) << "the table takes pages of its own";

    std::uint32_t heading = 123;  // the first heading after the table
    for (std::uint32_t m = 0; m < 120; ++m) {
        const doc::para::Paragraph& e = para(2 + m);
        while (!para(heading).props->style || !para(heading).props->style->starts_with("Heading")) ++heading;
        const std::string level = std::to_string(m % 3 + 1);
        ASSERT_EQ(*e.props->style, "TOC" + level) << m;
        const std::string heading_text = para(heading).plain_text();
        EXPECT_EQ(e.text, heading_text + "\t" + std::to_string(page_of(heading))) << m;
        // One right tab at the text width less half a point, dotted; the link to the heading's bookmark.
        ASSERT_TRUE(e.props->tabs);
        ASSERT_EQ(e.props->tabs->size(), 1u);
        EXPECT_EQ((*e.props->tabs)[0].align, doc::props::TabAlign::right);
        EXPECT_EQ((*e.props->tabs)[0].leader, doc::props::TabLeader::dot);
        EXPECT_FLOAT_EQ((*e.props->tabs)[0].pos, 612 - 144 - 0.5f);
        ASSERT_EQ(e.runs.size(), 1u);
        const std::string name = bookmark_at_start(heading);
        EXPECT_TRUE(name.starts_with("_Toc")) << heading;
        EXPECT_EQ(e.runs[0].props->link, "#" + name);
        EXPECT_EQ(*e.mark, doc::props::CharProps{});
        ++heading;
    }
    EXPECT_EQ(bookmark_at_start(123), "_Toc000000001");
}

TEST_F(Toc, RebuildingKeepsBookmarksAndTheLeaderAndRemovingTakesTheTableOut) {
    load(3, 2);
    run("references.toc", {{"tabLeader", "hyphen"}});
    const auto first = s.doc.bookmarks(s.doc.body);
    ASSERT_EQ(first.size(), 9u);
    run("references.updateToc");
    run("references.toc");  // {} with a table: rebuilds
    EXPECT_EQ(s.doc.bookmarks(s.doc.body), first) << "no second bookmark at a heading";
    EXPECT_EQ((*para(2).props->tabs)[0].leader, doc::props::TabLeader::hyphen);
    EXPECT_EQ(toc_range(s.doc.body)->second, 10u);

    // A new heading gets the number one above the largest.
    auto& h = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(s.doc.body.size() - 1));
    (void)h.insert_text(0, "Appendix", {});
    h.props.mut().style = "Heading1";
    run("references.updateToc");
    EXPECT_EQ(bookmark_at_start(static_cast<std::uint32_t>(s.doc.body.size() - 1)), "_Toc000000010");

    const std::size_t with_table = s.doc.body.size();
    run("references.removeToc");
    EXPECT_EQ(s.doc.body.size(), with_table - 11);
    EXPECT_FALSE(toc_range(s.doc.body));
    EXPECT_EQ(s.doc.bookmarks(s.doc.body).size(), 10u) << "the bookmarks stay";
    const doc::Document after = s.doc;
    run("references.removeToc");
    EXPECT_EQ(s.doc, after);
}

// Rebuilding or removing the table moves the paragraphs after it; the selection stays on its
// text there.
TEST_F(Toc, TheSelectionAfterTheTableStaysOnItsText) {
    load(2, 1);  // a title, an empty line, then each chapter's three headings and a body line
    run("references.toc");
    const auto block_of = [&](std::string_view text) {
        for (std::uint32_t b = 0; b < s.doc.body.size(); ++b)
            if (para(b).text == text) return b;
        return 0u;
    };
    const auto body_1 = [&] { return block_of("Body text of chapter 1"); };
    s.selection = Selection{doc::Pos::body(body_1(), 5), doc::Pos::body(body_1(), 9)};
    ASSERT_EQ(s.selected_text(), "text");
    struct Step {
        const char* id;
        const char* heading;  // a paragraph made a heading first: the table grows by an entry
        std::size_t entries;
    };
    const Step steps[] = {{"references.updateToc", "Body text of chapter 2", 7},
                          {"references.updateFields", "Title line", 8},
                          {"references.removeToc", nullptr, 0}};
    for (const Step& step : steps) {
        if (step.heading)
            (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block_of(step.heading))))->props.mut().style =
                "Heading1";
        run(step.id);
        const auto range = toc_range(s.doc.body);
        EXPECT_EQ(range ? range->second - range->first : 0, step.entries) << step.id;
        EXPECT_EQ(s.selection, (Selection{doc::Pos::body(body_1(), 5), doc::Pos::body(body_1(), 9)})) << step.id;
        EXPECT_EQ(s.selected_text(), "text") << step.id;
    }
}

TEST_F(Toc, ArgumentsReplaceTheTableInPlace) {
    load(3, 2);
    run("references.toc");
    s.selection = Selection::caret(doc::Pos::body(0, 3));
    run("references.toc", {{"levels", 2}, {"pageNumbers", false}, {"title", "Inhalt"}});
    const auto range = toc_range(s.doc.body);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, std::make_pair(std::size_t{1}, std::size_t{7}));
    EXPECT_EQ(para(0).text, "Title line");
    EXPECT_EQ(para(1).text.substr(0, 6), "Inhalt");
    EXPECT_EQ(instr_at(1), R"(TOC \o "1-2" \h \z \u \n "1-2")");
    EXPECT_EQ(para(2).text, "Chapter 1") << "no page number";
    EXPECT_FALSE(para(2).props->tabs) << "no tab stop without a number";
    EXPECT_EQ(para(8).text, "");
    EXPECT_EQ(para(9).plain_text(), "Chapter 1");

    // A space as the separator: no tab stop.
    run("references.toc", {{"rightAlign", false}});
    EXPECT_EQ(instr_at(1), R"(TOC \o "1-3" \h \z \u \p " ")");
    EXPECT_EQ(para(2).text, "Chapter 1 1");
    EXPECT_FALSE(para(2).props->tabs);
}

TEST_F(Toc, PageBreaksBeforeAHeadingAndTablesWithoutEntriesOrNumbers) {
    s.set_document(doc::Document::from_text("\n\f\fAfter break\nText"));
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1)))->props.mut().style = "Heading1";
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    run("references.toc");
    // The bookmark and the page lookup come after the form feeds.
    const auto* mark = para(3).object_at(2);
    ASSERT_TRUE(mark && mark->is<obj::BookmarkStart>());
    EXPECT_EQ(para(3).text.substr(0, 2), "\f\f");
    EXPECT_EQ(para(1).text, "After break\t3") << "two page breaks: the heading is on page 3";

    // \n without a value: no entry shows a number or has a tab stop.
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0)))->objects[0].as<obj::Field>()->instr =
        R"(TOC \o "1-3" \n)";
    run("references.updateToc");
    EXPECT_EQ(para(1).text, "After break");
    EXPECT_FALSE(para(1).props->tabs);
    EXPECT_FALSE(para(1).runs[0].props->link) << "no \\h: no link";

    // No entries: the holder alone.
    s.set_document(doc::Document::from_text("Plain\nText"));
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    run("references.toc");
    EXPECT_EQ(*toc_range(s.doc.body), std::make_pair(std::size_t{1}, std::size_t{1}));
    EXPECT_EQ(para(0).text, "") << "the split leaves an empty paragraph above";
    EXPECT_EQ(para(2).text, "Plain");
}

// A heading after a page break: its hidden bookmarks start after the break, at its first
// character, and the pages of cross-references and entries are that character's page.
TEST_F(Toc, AHeadingAfterAPageBreakHasThePageOfItsText) {
    s.set_document(doc::Document::from_text("A\n\fB\nText"));
    for (std::uint32_t b : {0u, 1u})
        (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b)))->props.mut().style = "Heading1";
    s.selection = Selection::caret(doc::Pos::body(2, 4));
    EXPECT_EQ(run("insert.crossReference", {{"to", "heading"}, {"target", "B"}, {"show", "page"}}),
              json({{"inserted", "2"}}));
    EXPECT_EQ(para(1).text[0], '\f');
    const auto* ref = para(1).object_at(1);
    ASSERT_TRUE(ref && ref->is<obj::BookmarkStart>()) << "the bookmark starts after the break";
    // A second reference reuses the bookmark.
    run("insert.crossReference", {{"to", "heading"}, {"target", "B"}, {"show", "page"}});
    EXPECT_EQ(s.doc.bookmarks(s.doc.body).size(), 1u);

    // At the start of "A" the split leaves an empty paragraph above the table.
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    run("references.toc");
    EXPECT_EQ(para(2).text, "A\t1");
    EXPECT_EQ(para(3).text, "B\t2") << "the `_Ref` bookmark before the text does not hide the break";
    const auto* toc = para(5).object_at(1);
    ASSERT_TRUE(toc && toc->is<obj::BookmarkStart>());
    EXPECT_TRUE(toc->as<obj::BookmarkStart>()->name.starts_with("_Toc"));

    // A bookmark another program put before the break: the page field shows the heading's page.
    s.set_document(doc::Document::from_text("A\n\fB\nText"));
    auto* b = *s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(1));
    ASSERT_TRUE(b->insert_object(b->text.size(), obj::BookmarkEnd{"mark"}, {}));
    ASSERT_TRUE(b->insert_object(0, obj::BookmarkStart{"mark"}, {}));
    s.selection = Selection::caret(doc::Pos::body(2, 4));
    EXPECT_EQ(run("insert.crossReference", {{"to", "bookmark"}, {"target", "mark"}, {"show", "page"}}),
              json({{"inserted", "2"}}));
}

// The entries' right tab lies inside a column of the table's own section, whatever section the
// caret is in when the table is rebuilt.
TEST_F(Toc, TheRightTabFitsTheColumnOfTheTablesSection) {
    load(1, 1);
    const float full = s.doc.lastSection.column_boxes().front().second;
    s.doc.lastSection.columns.count = 2;
    const float column = s.doc.lastSection.column_boxes().front().second;
    ASSERT_LT(column, full / 2);
    run("references.toc");
    ASSERT_TRUE(para(2).props->tabs);
    EXPECT_FLOAT_EQ(para(2).props->tabs->back().pos, column - 0.5f);
    // The table's section ends before the last paragraph, which is in a landscape section of
    // one column; the table is rebuilt with the caret there.
    const std::uint32_t last = static_cast<std::uint32_t>(s.doc.body.size() - 1);
    (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(last - 1)))->section = s.doc.lastSection;
    s.doc.lastSection.columns.count = 1;
    std::swap(s.doc.lastSection.pageW, s.doc.lastSection.pageH);
    s.selection = Selection::caret(doc::Pos::body(last, 0));
    run("references.updateToc");
    EXPECT_FLOAT_EQ(para(2).props->tabs->back().pos, column - 0.5f);
}

TEST_F(Toc, PlacementAtTheCaret) {
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t block;
        std::uint64_t off;
        std::uint32_t holder;
        std::vector<std::string> around;  // texts of the blocks before and after the table
    };
    const Case cases[] = {
        {"split in the middle", "Intro text\nChapter", 0, 5, 1, {"Intro", " text"}},
        {"before an empty paragraph", "Intro\n\nChapter", 1, 0, 1, {"Intro", ""}},
        // At the start of a paragraph the split leaves its empty first half above the table.
        {"at the start of a heading", "Intro\nChapter", 1, 0, 2, {"", "Chapter"}},
        {"at the start of a line", "Intro\nText\nChapter", 1, 0, 2, {"", "Text"}},
    };
    for (const Case& c : cases) {
        s.set_document(doc::Document::from_text(c.text));
        (*s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(s.doc.body.size() - 1)))->props.mut().style = "Heading1";
        s.selection = Selection::caret(doc::Pos::body(c.block, c.off));
        run("references.toc");
        const auto range = toc_range(s.doc.body);
        ASSERT_TRUE(range) << c.what;
        EXPECT_EQ(range->first, c.holder) << c.what;
        EXPECT_EQ(para(static_cast<std::uint32_t>(range->first - 1)).plain_text(), c.around[0]) << c.what;
        EXPECT_EQ(para(static_cast<std::uint32_t>(range->second + 1)).plain_text(), c.around[1]) << c.what;
    }
    // Not in the main text.
    load(1, 1);
    const std::uint32_t id = s.doc.add_part(doc::PartKind::header, doc::Blocks{doc::Block(doc::para::Paragraph())});
    s.selection = Selection::caret(doc::Pos{doc::StoryRef::Part(id), doc::Path::top(0), 0});
    const doc::Document before = s.doc;
    auto r = s.run("references.toc", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "a table of contents goes in the main text");
    EXPECT_EQ(s.doc, before);
}

// A table of contents saved by another program as a complex field over its entries is turned
// into our holder form on the first rebuild, and its headings' bookmarks are reused.
TEST_F(Toc, AComplexFieldFromAFileBecomesTheHolder) {
    const std::string bytes =
        quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "toc.docx");
    auto read = docx::read::read(bytes);
    ASSERT_TRUE(read) << read.error().message();
    s.set_document(std::move(*read));
    s.selection = Selection::caret(doc::Pos::body(0, 0));
    ASSERT_FALSE(toc_range(s.doc.body)) << "the file holds the table as a complex field";
    std::vector<std::string> headings;
    for (std::uint32_t b = 0; b < s.doc.body.size(); ++b)
        if (const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(b)); p && p->props->style == "Heading1")
            headings.emplace_back(base::trim_white_space(p->plain_text()));
    ASSERT_FALSE(headings.empty());
    const std::size_t marks = s.doc.bookmarks(s.doc.body).size();

    run("references.updateToc");
    const auto range = toc_range(s.doc.body);
    ASSERT_TRUE(range);
    EXPECT_EQ(instr_at(static_cast<std::uint32_t>(range->first)), R"(TOC \o "1-3" \h \z \u)");
    ASSERT_EQ(range->second - range->first, headings.size());
    for (std::size_t m = 0; m < headings.size(); ++m) {
        const doc::para::Paragraph& e = para(static_cast<std::uint32_t>(range->first + 1 + m));
        EXPECT_EQ(*e.props->style, "TOC1");
        EXPECT_EQ(e.text.substr(0, e.text.find('\t')), headings[m]);
        EXPECT_TRUE(e.runs[0].props->link->starts_with("#_Toc467580")) << *e.runs[0].props->link;
    }
    EXPECT_EQ(s.doc.bookmarks(s.doc.body).size(), marks) << "the headings' bookmarks are reused";
    EXPECT_EQ(s.doc.field_ranges(doc::StoryRef::Body()).size(), 0u) << "the old entries went with the complex field";
    // The field began with the first entry, under the "Contents" title: the field is left alone
    // in that paragraph, which holds nothing else, and the title stays above it.
    const doc::para::Paragraph& holder = para(static_cast<std::uint32_t>(range->first));
    EXPECT_EQ(holder.text, "\xEF\xBF\xBC");
    const doc::para::Paragraph& title = para(static_cast<std::uint32_t>(range->first - 1));
    EXPECT_EQ(title.props->style, "TOCHeading");
    EXPECT_EQ(base::trim_white_space(title.plain_text()), "Contents");
    const std::size_t blocks = s.doc.body.size();
    run("references.updateToc");
    EXPECT_EQ(toc_range(s.doc.body), range) << "a second rebuild finds the same table";
    EXPECT_EQ(s.doc.body.size(), blocks);
}

// Word often ends the field at the start of the paragraph after the last entry, a heading or
// body text: that paragraph is no entry, and a rebuild keeps it with its own style.
TEST_F(Toc, TheParagraphThatEndsAComplexFieldStaysAfterTheEntries) {
    load(2, 1);  // title, empty, then Chapter 1 (2), Section, Part, body, Chapter 2 (6), …
    doc::para::Paragraph first = doc::para::Paragraph::with_text("Old entry\t9", {});
    ASSERT_TRUE(first.insert_object(0, obj::FieldStart{"TOC \\o \"1-3\"", false}, {}));
    first.props.mut().style = "TOC1";
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(first))));
    doc::para::Paragraph& chapter = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(3));
    ASSERT_EQ(chapter.text, "Chapter 1");
    ASSERT_TRUE(chapter.insert_object(0, obj::FieldEnd{}, {}));
    ASSERT_FALSE(toc_range(s.doc.body));

    run("references.updateToc");
    const auto range = toc_range(s.doc.body);
    ASSERT_TRUE(range);
    std::vector<std::string> texts, styles;
    for (std::uint32_t b = 0; b < s.doc.body.size(); ++b) {
        texts.push_back(para(b).plain_text());
        styles.push_back(para(b).props->style.value_or("Normal"));
    }
    ASSERT_EQ(range->second - range->first, 6u) << "three headings of each chapter";
    const std::uint32_t after = static_cast<std::uint32_t>(range->second + 1);
    EXPECT_EQ(texts[after], "Chapter 1");
    EXPECT_EQ(styles[after], "Heading1");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Chapter 2"), 1);
    // A second rebuild finds the same table and the same heading after it.
    run("references.updateToc");
    EXPECT_EQ(toc_range(s.doc.body), range);
    EXPECT_EQ(para(after).plain_text(), "Chapter 1");
}

// The field may also end alone in a paragraph of its own after the entries, an empty line or the
// end of the contents' section, or at the end of the last old entry when that one ends the
// section: the section stays after the new entries, with its own empty line.
TEST_F(Toc, AnEmptyParagraphThatEndsAComplexFieldStaysWithItsSection) {
    for (const char* end_style : {"", "TOC1"}) {
        SCOPED_TRACE(end_style);
        load(1, 1);  // title, empty, Chapter 1 (2), Section, Part, body
        doc::para::Paragraph first = doc::para::Paragraph::with_text("Old entry\t9", {});
        ASSERT_TRUE(first.insert_object(0, obj::FieldStart{"TOC \\o \"1-3\"", false}, {}));
        first.props.mut().style = "TOC1";
        doc::para::Paragraph end = doc::para::Paragraph::with_text(*end_style ? "Last entry\t9" : "", {});
        ASSERT_TRUE(end.insert_object(end.text.size(), obj::FieldEnd{}, {}));
        if (*end_style) end.props.mut().style = end_style;
        doc::section::SectionProps contents = s.doc.lastSection;
        contents.marginLeft = 144;
        end.section = contents;
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(1), doc::Block(std::move(first))));
        ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), doc::Block(std::move(end))));
        ASSERT_EQ(s.doc.sections().size(), 2u);

        run("references.updateToc");
        const auto range = toc_range(s.doc.body);
        ASSERT_TRUE(range);
        ASSERT_EQ(range->second - range->first, 3u);
        const doc::para::Paragraph& after = para(static_cast<std::uint32_t>(range->second + 1));
        EXPECT_EQ(after.text, "") << "the empty line stays";
        ASSERT_TRUE(after.section) << "and so does the section it ends";
        EXPECT_EQ(after.section->marginLeft, 144);
        EXPECT_FALSE(para(static_cast<std::uint32_t>(range->first)).section);
        EXPECT_EQ(s.doc.sections().size(), 2u);
        const std::size_t blocks = s.doc.body.size();
        run("references.updateToc");
        EXPECT_EQ(toc_range(s.doc.body), range) << "a second rebuild finds the same table";
        EXPECT_EQ(s.doc.body.size(), blocks);
        EXPECT_EQ(s.doc.sections().size(), 2u);
    }
}

TEST(TocInstr, FromTheArguments) {
    const std::pair<json, const char*> cases[] = {
        {json::object(), R"(TOC \o "1-3" \h \z \u)"},
        {json::array(), R"(TOC \o "1-3" \h \z \u)"},
        {{{"levels", 0}}, R"(TOC \o "1-1" \h \z \u)"},
        {{{"levels", 12}}, R"(TOC \o "1-9" \h \z \u)"},
        {{{"levels", -2}}, R"(TOC \o "1-3" \h \z \u)"},
        {{{"levels", "5"}}, R"(TOC \o "1-3" \h \z \u)"},
        {{{"levels", 2.7}}, R"(TOC \o "1-2" \h \z \u)"},
        {{{"headingStyles", false}, {"hyperlinks", false}, {"outlineLevels", false}}, R"(TOC \z)"},
        {{{"hyperlinks", 0}}, R"(TOC \o "1-3" \h \z \u)"},
        {{{"tcFields", true}, {"levels", 4}}, R"(TOC \o "1-4" \h \z \u \f \l "1-4")"},
        {{{"pageNumbers", false}, {"rightAlign", false}}, R"(TOC \o "1-3" \h \z \u \n "1-3")"},
        {{{"styleLevels", {{"Title", 1}, {"Sub, Head", 2}, {"x", 0}}}},
         R"(TOC \o "1-3" \h \z \u \t "Sub Head,2,Title,1,x,1")"},
        {{{"styleLevels", {{"\",", 0}, {"Quote", 2}}}}, R"(TOC \o "1-3" \h \z \u \t "Quote,2")"},
        {{{"styleLevels", {{"A", "2"}, {"B", 2.5}, {"C", -1}, {" \",", 3}}}}, R"(TOC \o "1-3" \h \z \u)"},
        {{{"styleLevels", {{"Q\"uote,", 0}, {"Plain", 2}}}}, R"(TOC \o "1-3" \h \z \u \t "Plain,2,Quote,1")"},
    };
    for (const auto& [args, instr] : cases) EXPECT_EQ(toc_instr(args), instr) << args.dump();
    // Only the first 64 members, in name order.
    json many = json::object();
    for (int i = 0; i < 70; ++i) many[std::string(1, static_cast<char>('A' + i / 26)) + char('a' + i % 26)] = 1;
    const std::string t = toc_instr({{"styleLevels", many}});
    EXPECT_NE(t.find("Cl,1\""), std::string::npos) << t;
    EXPECT_EQ(t.find("Cm,1"), std::string::npos) << t;
}

TEST(TocRules, LevelRangesHeadingStylesAndLeaders) {
    const std::pair<const char*, std::optional<std::pair<std::uint8_t, std::uint8_t>>> ranges[] = {
        {"1-3", std::pair<std::uint8_t, std::uint8_t>{1, 3}},
        {" 2 - 5 ", std::pair<std::uint8_t, std::uint8_t>{2, 5}},
        {"5-2", std::pair<std::uint8_t, std::uint8_t>{2, 5}},
        {"0-12", std::pair<std::uint8_t, std::uint8_t>{1, 9}},
        {"4", std::pair<std::uint8_t, std::uint8_t>{4, 4}},
        {"+2-+3", std::pair<std::uint8_t, std::uint8_t>{2, 3}},
        {"1-3-7", std::pair<std::uint8_t, std::uint8_t>{1, 3}},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-3", std::nullopt},
        {"1-256", std::nullopt},
        {"a-3", std::nullopt},
    };
    for (const auto& [text, expected] : ranges) EXPECT_EQ(level_range(text), expected) << text;

    const std::pair<const char*, std::optional<std::uint8_t>> headings[] = {
        {"Heading1", 1},
        {"Heading 1", 1},
        {"Heading9", 9},
        {"Heading10", std::nullopt},
        {"Heading0", std::nullopt},
        {"heading1", std::nullopt},
        {"Heading", std::nullopt},
        {"HeadingX", std::nullopt},
    };
    for (const auto& [style, expected] : headings) {
        doc::props::ParaProps p;
        p.style = style;
        EXPECT_EQ(heading_style_level(p), expected) << style;
    }
    using doc::props::TabLeader;
    EXPECT_EQ(leader("none"), static_cast<std::uint8_t>(TabLeader::none));
    EXPECT_EQ(leader("middleDot"), static_cast<std::uint8_t>(TabLeader::middleDot));
    EXPECT_EQ(leader("Dots"), static_cast<std::uint8_t>(TabLeader::dot));
}

class TocEntries : public Toc {
protected:
    std::vector<TocEntry> entries(const char* instr) { return toc_entries(s, FieldCode::parse(instr).switches); }
};

TEST_F(TocEntries, StyleListsOutlineLevelsAndTcFields) {
    s.set_document(doc::Document::from_text("Quote text\nOwn level\nBody level\n\f\fAfter break\n \t\f\nWith tc"));
    auto set = [&](std::uint32_t b, auto change) {
        change(**s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b)));
    };
    set(0, [](auto& p) { p.props.mut().style = "Quote"; });
    set(1, [](auto& p) { p.props.mut().outlineLevel = 4; });
    set(2, [](auto& p) {
        p.props.mut().style = "Heading2";
        p.props.mut().outlineLevel = 9;
    });
    set(3, [](auto& p) { p.props.mut().style = "Heading1"; });
    set(4, [](auto& p) { p.props.mut().style = "Heading1"; });
    set(5, [](auto& p) {
        obj::Field tc;
        tc.instr = R"(TC "Marked entry" \f x \l 2)";
        (void)p.insert_object(4, tc, {});
        obj::Field other;
        other.instr = R"(TC "Other list" \f y)";
        (void)p.insert_object(p.text.size(), other, {});
    });

    // \t reads "name,level" pairs split at commas and semicolons; the style's display name counts.
    auto t = entries(R"(TOC \t "quote;2;B,+3,C,300")");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "Quote text");
    EXPECT_EQ(t[0].level, 1);

    // \u takes direct outline levels; a direct body-text level hides a heading style.
    auto u = entries(R"(TOC \o "1-9" \u)");
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].text, "Own level");
    EXPECT_EQ(u[0].level, 4);
    EXPECT_EQ(u[1].text, "After break");
    EXPECT_EQ(u[1].offset, 2u) << "after the two form feeds";
    // \u up to the high end of \o only.
    EXPECT_EQ(entries(R"(TOC \o "1-3" \u)").size(), 1u);
    // Without \u the heading style's own level counts.
    auto o = entries(R"(TOC \o "1-3")");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].text, "Body level");

    // \f with an identifier; \l limits the levels.
    auto tc = entries(R"(TOC \f x \l "1-2")");
    ASSERT_EQ(tc.size(), 1u);
    EXPECT_EQ(tc[0].text, "Marked entry");
    EXPECT_EQ(tc[0].level, 1);
    EXPECT_EQ(tc[0].offset, 4u);
    EXPECT_EQ(entries(R"(TOC \f)").size(), 2u);
    EXPECT_EQ(entries(R"(TOC \f y)").size(), 1u);
    EXPECT_EQ(entries(R"(TOC \f x \l 3)").size(), 0u);
}

TEST_F(TocEntries, NumberedHeadingsTakeTheirLabelsAndCellsAdvanceTheCounters) {
    s.set_document(doc::Document::from_text("One\nTwo\nThree\nBullet"));
    doc::numbering::Level numbered;
    numbered.text = "%1.";
    doc::numbering::Level spaced = numbered;
    spaced.suffix = doc::numbering::LevelSuffix::space;
    doc::numbering::Level bullet;
    bullet.format = doc::NumFormat::bullet;
    bullet.text = "\u2022";
    const std::uint32_t list = *s.doc.numbering.try_add_levels({numbered}, std::nullopt);
    const std::uint32_t other = *s.doc.numbering.try_add_levels({spaced}, std::nullopt);
    const std::uint32_t bullets = *s.doc.numbering.try_add_levels({bullet}, std::nullopt);
    auto heading = [&](std::uint32_t b, std::uint32_t num) {
        auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(b));
        p.props.mut().style = "Heading1";
        p.props.mut().numbering = doc::props::NumRef{num, 0};
    };
    heading(0, list);
    heading(1, other);
    heading(2, list);
    heading(3, bullets);
    // A numbered paragraph in a table between them takes number 2 of the list.
    doc::table::Table t(1, 1, 100);
    doc::para::Paragraph in_cell = doc::para::Paragraph::with_text("In a cell", {});
    in_cell.props.mut().style = "Heading1";
    in_cell.props.mut().numbering = doc::props::NumRef{list, 0};
    t.rows[0].cells[0].blocks = doc::Blocks{doc::Block(std::move(in_cell))};
    ASSERT_TRUE(s.doc.insert_block(doc::StoryRef::Body(), doc::Path::top(2), doc::Block(std::move(t))));

    std::vector<std::string> texts;
    for (const TocEntry& e : entries(R"(TOC \o "1-3")")) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"1.\tOne", "1. Two", "3.\tThree", "Bullet"}));

    // The headings a link can point to: levels from 1, the block of each heading.
    const auto targets = headings(entries(R"(TOC \o "1-9" \u)"));
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[2].block, 3u);
    EXPECT_EQ(targets[2].level, 1);
}

}  // namespace
}  // namespace quirewell::engine::cmd::references
