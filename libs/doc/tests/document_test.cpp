#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "doc/edit/edit.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

TEST(Document, NewDocument) {
    Document d;
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_TRUE(d.body[0]->para()->text.empty());
    EXPECT_TRUE(d.parts.empty());
    ASSERT_EQ(d.settings.themeColors.size(), 12u);
    EXPECT_EQ(d.settings.themeColors[4].hex(), "156082");
    EXPECT_EQ(d.settings.themeColors[11].hex(), "96607D");
    EXPECT_EQ(d.settings.defaultTab, 36);
    EXPECT_EQ(d.settings.compatMode, 15u);
    EXPECT_EQ(d.settings.endnoteFormat, NumFormat::lowerRoman);
    EXPECT_FALSE(d.settings.math);
    EXPECT_EQ(d.lastSection, section::SectionProps{});
    EXPECT_TRUE(d.styles.find("Normal"));
    EXPECT_TRUE(d.numbering.abstracts.empty() && d.numbering.nums.empty());
    EXPECT_TRUE(d.footnoteSeparators.is_empty());
}

TEST(Document, CopySharesBlocks) {
    Document d = Document::from_text("a\nb\nc");
    Document copy = d;
    for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(SharedBlock::ptr_eq(d.body[i], copy.body[i]));
    auto p = copy.para_mut(StoryRef::Body(), Path{1});
    ASSERT_TRUE(p);
    ASSERT_TRUE((*p)->insert_text(1, "!", {}));
    EXPECT_EQ(d.body[1]->para()->text, "b");
    EXPECT_FALSE(SharedBlock::ptr_eq(d.body[1], copy.body[1]));
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[0], copy.body[0]));
}

TEST(Document, FromText) {
    struct Case {
        const char* text;
        std::vector<std::string> want;
    } cases[] = {
        {"", {""}},
        {"a\r\n\r\nb\n", {"a", "", "b", ""}},
        {"x\r\r", {"x"}},
        {"a"
         "\xEF\xBF\xBC"
         "b",
         {"ab"}},
    };
    for (const auto& c : cases) {
        auto d = Document::from_text(c.text);
        std::vector<std::string> got;
        for (auto& b : d.body) got.push_back(b->para()->text);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(Document, PartIds) {
    struct Case {
        std::vector<std::uint32_t> existing;
        std::uint32_t want;
    } cases[] = {{{}, 1}, {{1, 2, 7}, 8}, {{4294967295u}, 1}, {{1, 2, 4294967295u}, 3}};
    for (const auto& c : cases) {
        Document d;
        for (auto id : c.existing) d.parts[id] = Part{PartKind::header, {pb("x")}, {}};
        auto id = d.try_add_part(PartKind::footer, {});
        ASSERT_TRUE(id);
        EXPECT_EQ(*id, c.want);
        ASSERT_EQ(d.parts[*id].blocks.size(), 1u);
        EXPECT_TRUE(d.parts[*id].blocks[0]->para());
    }
}

TEST(Document, PartIdsExhausted) {
    // Every id from 1 is taken when the largest is the maximum: simulate with a dense map tail.
    EXPECT_EQ(free_id(std::vector<std::uint32_t>{0, 4294967295u}, 1), 1u);
    EXPECT_EQ(free_id(std::vector<std::uint32_t>{}, 7), 7u);
    EXPECT_EQ(free_id(std::vector<std::uint32_t>{3}, 7), 7u);
    EXPECT_EQ(free_id(std::vector<std::uint32_t>{4294967294u, 4294967295u}, 4294967294u), std::nullopt);
    auto err = DocError::msg("no free part id");
    EXPECT_EQ(err.message(), "no free part id");
}

TEST(Document, NextShapeId) {
    Document d;
    EXPECT_EQ(d.next_shape_id(), 1u);
    para::obj::Group g;
    g.children.push_back({0, 0, shape_showing(std::nullopt, 12)});
    para::obj::Group outer;
    para::obj::Group inner;
    inner.children.push_back({0, 0, shape_showing(std::nullopt, 50)});
    outer.children.push_back({0, 0, para::InlineObject(inner)});
    d.body = {pb({shape_showing(std::nullopt, 3)}), table_of({{pb({shape_showing(std::nullopt, 9)})}}),
              pb({para::InlineObject(g)})};
    EXPECT_EQ(d.next_shape_id(), 13u);
    Document nested;
    nested.body = {pb({para::InlineObject(outer)})};
    EXPECT_EQ(nested.next_shape_id(), 1u);
    nested.parts[2] = Part{PartKind::header, {pb({shape_showing(std::nullopt, 4294967295u)})}, {}};
    EXPECT_EQ(nested.next_shape_id(), 4294967295u);
}

TEST(Document, AddMedia) {
    Document d;
    EXPECT_EQ(d.add_media({1, 2, 3}, "png"), "image1.png");
    EXPECT_EQ(d.add_media({1, 2, 3}, "jpg"), "image1.png");
    EXPECT_EQ(d.add_media({4}, "png"), "image2.png");
    EXPECT_EQ(d.add_media({5}, "gif"), "image3.gif");
    Document only2;
    only2.media.emplace("image2.png", Bytes(std::vector<std::uint8_t>{9}));
    Document other = only2;
    EXPECT_EQ(only2.add_media({1}, "png"), "image3.png");
    EXPECT_EQ(other.add_media({1}, "jpg"), "image2.jpg");
}

TEST(Document, CustomProps) {
    Document d;
    d.customProps.push_back({"client", "i4", "7"});
    d.customProps.push_back({"Other", "lpwstr", "o"});
    d.set_custom_prop("Client", "X");
    EXPECT_EQ(d.customProps[0].name, "client");
    EXPECT_EQ(d.customProps[0].kind, "lpwstr");
    EXPECT_EQ(d.customProps[0].value, "X");
    d.set_custom_prop("New", "n");
    EXPECT_EQ(d.customProps.back().name, "New");
    d.customProps.push_back({"CLIENT", "lpwstr", "dup"});
    d.remove_custom_prop("cLiEnT");
    ASSERT_EQ(d.customProps.size(), 2u);
    EXPECT_EQ(d.customProps[0].name, "Other");
}

TEST(Document, Sections) {
    Document d = Document::from_text("a\nb\nc\nd");
    auto s = d.sections();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, 3u);
    EXPECT_EQ(s[0].second, &d.lastSection);
    unshare(d.body[1]).para()->section = section::SectionProps{};
    s = d.sections();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, 1u);
    EXPECT_EQ(d.section_index_of(0), 0u);
    EXPECT_EQ(d.section_index_of(2), 1u);
    EXPECT_EQ(d.section_index_of(99), 0u);
    EXPECT_EQ(&d.section_mut(99), &d.lastSection);
    EXPECT_EQ(&d.section_mut(3), &d.lastSection);
    Document copy = d;
    d.section_mut(0).pageW = 500;
    EXPECT_EQ(d.body[1]->para()->section->pageW, 500);
    EXPECT_EQ(copy.body[1]->para()->section->pageW, 612);  // the shared block was copied first

    Document empty;
    empty.body.clear();
    ASSERT_EQ(empty.sections().size(), 1u);
    EXPECT_EQ(empty.sections()[0].first, 0u);

    // A section break inside a table cell is not a section.
    Document t;
    auto cell = pb("x");
    unshare(cell).para()->section = section::SectionProps{};
    t.body = {table_of({{cell}}), pb("y")};
    EXPECT_EQ(t.sections().size(), 1u);
}

TEST(Document, NoteOptions) {
    Document d;
    section::SectionProps s;
    s.endnotePr.pos = section::NotePos::pageBottom;
    auto e = d.note_options(s, true);
    EXPECT_EQ(e.pos, section::NotePos::docEnd);
    EXPECT_EQ(e.format, NumFormat::lowerRoman);
    EXPECT_EQ(e.start, 1u);
    s.footnotePr.numStart = 0;
    EXPECT_EQ(d.note_options(s, false).start, 1u);
    s.footnotePr.numStart = 40000;
    EXPECT_EQ(d.note_options(s, false).start, 32767u);
    d.settings.footnotePr.pos = section::NotePos::beneathText;
    d.settings.footnotePr.numRestart = section::NoteRestart::eachPage;
    d.settings.footnotePr.numFmt = NumFormat::upperRoman;  // not consulted
    auto f = d.note_options(s, false);
    EXPECT_EQ(f.pos, section::NotePos::beneathText);
    EXPECT_EQ(f.restart, section::NoteRestart::eachPage);
    EXPECT_EQ(f.format, NumFormat::decimal);
    s.endnotePr.pos = section::NotePos::sectEnd;
    EXPECT_EQ(d.note_options(s, true).pos, section::NotePos::sectEnd);
}

TEST(Document, ReachableListsPartsOnceInOrderFound) {
    Document d;
    d.parts[5] = Part{PartKind::footnote, {pb({note_ref(3)})}, {}};
    d.parts[3] = Part{PartKind::footnote, {pb("n")}, {}};
    d.parts[7] = Part{PartKind::header, {pb("h")}, {}};
    d.body = {pb({note_ref(5), note_ref(5), note_ref(7), note_ref(99)})};
    auto refs = [](const para::InlineObject& o) {
        PartRefs r;
        if (auto* n = o.as<para::obj::NoteRef>()) r.push_back({n->id, {PartKind::footnote}});
        return r;
    };
    auto got = d.reachable({StoryRef::Body()}, refs);
    EXPECT_EQ(got, (std::vector<StoryRef>{StoryRef::Body(), StoryRef::Part(5), StoryRef::Part(3)}));
    EXPECT_EQ(d.reachable({StoryRef::Part(42)}, refs), (std::vector<StoryRef>{StoryRef::Part(42)}));
}

TEST(Document, EnsureNonempty) {
    Document d;
    d.body = {table_of({{}, {table_of({{pb("x")}})}, {pb("ok")}})};
    d.parts[1] = Part{PartKind::header, {}, {}};
    d.parts[2] = Part{PartKind::header, {table_of({{pb("x")}})}, {}};
    Document before = d;
    d.ensure_nonempty();
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_TRUE(d.body[1]->is_para());
    const auto& cells = d.body[0]->table()->rows[0].cells;
    EXPECT_EQ(cells[0].blocks.size(), 1u);
    ASSERT_EQ(cells[1].blocks.size(), 2u);
    EXPECT_TRUE(cells[1].blocks[1]->is_para());
    EXPECT_EQ(cells[2].blocks.size(), 1u);
    EXPECT_EQ(d.parts[1].blocks.size(), 1u);
    EXPECT_EQ(d.parts[2].blocks.size(), 1u);  // a part ending with a table gets nothing
    // The copy taken before still sees the old table.
    EXPECT_TRUE(before.body[0]->table()->rows[0].cells[0].blocks.empty());
}

// A body of several chunks (BlockList::chunk_max blocks each): the tables to fill are found in
// every chunk, and only they are copied.
TEST(Document, EnsureNonemptyFillsTablesInEveryChunk) {
    Document d;
    d.body.clear();
    const std::vector<std::size_t> tables = {0, 127, 128, 200, 333};
    for (std::size_t i = 0; i < 340; ++i)
        d.body.push_back(std::find(tables.begin(), tables.end(), i) != tables.end() ? table_of({{}, {pb("x")}})
                                                                                    : pb("p"));
    Document before = d;
    d.ensure_nonempty();
    ASSERT_EQ(d.body.size(), 340u);
    for (std::size_t i = 0; i < d.body.size(); ++i) {
        if (std::find(tables.begin(), tables.end(), i) == tables.end()) {
            EXPECT_TRUE(SharedBlock::ptr_eq(d.body[i], before.body[i])) << i;
            continue;
        }
        const auto& cells = d.body[i]->table()->rows[0].cells;
        ASSERT_EQ(cells[0].blocks.size(), 1u) << i;
        EXPECT_TRUE(cells[0].blocks[0]->is_para());
        EXPECT_EQ(cells[1].blocks.size(), 1u) << i;
        EXPECT_TRUE(before.body[i]->table()->rows[0].cells[0].blocks.empty()) << i;
    }
}

// The budget and the completion in one reading of the body give what the two give one after
// the other: the same message, and, within the budget, the same document; over it, the
// document is left as it was.
TEST(Budget, OverBudgetOrCompleteIsTheBudgetThenTheCompletion) {
    const std::string big(budget::kMaxParagraphText + 1, 'x');
    struct Case {
        const char* what;
        std::function<Document()> make;
        bool over;
    };
    auto many = [] {
        Document d;
        d.body.clear();
        for (std::size_t i = 0; i < 340; ++i)
            d.body.push_back(i == 0 || i == 127 || i == 128 || i == 200 || i == 339 ? table_of({{}, {pb("x")}})
                                                                                    : pb("p"));
        return d;
    };
    const std::vector<Case> cases = {
        {"empty body",
         [] {
             Document d;
             d.body.clear();
             return d;
         },
         false},
        {"tables to fill, parts to fill",
         [] {
             Document d;
             d.body = {table_of({{}, {table_of({{pb("x")}})}, {pb("ok")}})};
             d.parts[1] = Part{PartKind::header, {}, {}};
             d.parts[2] = Part{PartKind::header, {table_of({{pb("x")}})}, {}};
             return d;
         },
         false},
        {"tables in every chunk, the last block one", many, false},
        {"a cell's paragraph over the limit",
         [&] {
             Document d;
             d.body = {pb("a"), table_of({{}, {pb(big.c_str())}}), pb("b")};
             return d;
         },
         true},
        {"a part's paragraph over the limit",
         [&] {
             Document d;
             d.body = {table_of({{}})};
             d.parts[3] = Part{PartKind::footer, {pb(big.c_str())}, {}};
             d.parts[4] = Part{PartKind::header, {}, {}};
             return d;
         },
         true},
    };
    for (const Case& c : cases) {
        Document two = c.make();
        const std::string expected = budget::over_budget(two);
        ASSERT_EQ(!expected.empty(), c.over) << c.what;
        if (expected.empty()) two.ensure_nonempty();
        Document one = c.make();
        const Document untouched = one;
        EXPECT_EQ(budget::over_budget_or_complete(one), expected) << c.what;
        EXPECT_TRUE(one == two) << c.what;
        if (c.over) {
            EXPECT_TRUE(one == untouched) << c.what;
        }
    }
}

// Whole paragraphs counted one at a time pass each limit exactly where it lies, with that
// limit's message, also after text counted of a paragraph still open.
TEST(Budget, WholeParagraphsPassEachLimitWhereItLies) {
    struct Case {
        const char* name;
        std::size_t open_text;  // counted with `text` before the paragraphs
        // The paragraphs' texts in order, each as (bytes, how many such paragraphs).
        std::vector<std::pair<std::size_t, std::size_t>> paragraphs;
        std::size_t passed_at;  // the paragraph that passes a limit, from 1; 0: none does
        const char* message;
    };
    const std::size_t text = budget::kMaxParagraphText;
    const std::size_t share = budget::kMaxText / 8;  // eight such reach the text limit
    const Case cases[] = {
        {"the most paragraphs", 0, {{0, budget::kMaxParagraphs}}, 0, ""},
        {"one paragraph more",
         0,
         {{0, budget::kMaxParagraphs + 1}},
         budget::kMaxParagraphs + 1,
         "too large to open: more than 1,000,000 paragraphs"},
        {"the longest paragraph", 0, {{1, 1}, {text, 1}}, 0, ""},
        {"a byte longer", 0, {{1, 1}, {text + 1, 1}}, 2, "too large to open: a paragraph of more than 4 MiB of text"},
        {"the most text", 0, {{share, 8}, {0, 1}}, 0, ""},
        {"a byte more text", 0, {{share, 8}, {1, 2}}, 9, "too large to open: more than 32 MiB of text"},
        {"after open text, the longest", text - 5, {{5, 1}}, 0, ""},
        {"after open text, a byte longer",
         text - 5,
         {{6, 1}, {1, 1}},
         1,
         "too large to open: a paragraph of more than 4 MiB of text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        budget::Budget b;
        if (c.open_text) {
            ASSERT_TRUE(b.text(c.open_text));
        }
        std::size_t n = 0, passed_at = 0;
        for (const auto& [bytes, times] : c.paragraphs)
            for (std::size_t i = 0; i < times; ++i) {
                ++n;
                if (!b.paragraph(bytes) && !passed_at) passed_at = n;
            }
        EXPECT_EQ(passed_at, c.passed_at);
        EXPECT_EQ(b.message(), c.message);
        EXPECT_EQ(b.over(), c.passed_at != 0);
    }
}

// The budget counts the blocks from the index asked for on, wherever in the list's chunks it
// falls, tables' cells included: paragraphs of a 256th of the document's text limit pass it
// past 256 of them.
TEST(Budget, CountsTheBlocksFromAnIndex) {
    const std::string text(budget::kMaxText / 256, 'a');
    Blocks blocks;
    for (std::size_t i = 0; i < 300; ++i)
        blocks.push_back(i == 150 ? table_of({{pb(text.c_str())}, {pb(text.c_str())}}) : pb(text.c_str()));
    // 301 paragraphs in all, two of them in the table's cells.
    struct Case {
        std::size_t from;
        bool within;
    };
    for (const Case& c : std::vector<Case>{{0, false},
                                           {44, false},  // 257 paragraphs, the table's two among them
                                           {45, true},   // 256
                                           {128, true},
                                           {299, true},
                                           {300, true}}) {
        budget::Budget b;
        EXPECT_EQ(b.blocks(blocks, c.from), c.within) << c.from;
        EXPECT_EQ(b.message().empty(), c.within) << c.from;
        if (!c.within) {
            EXPECT_EQ(b.message(), "too large to open: more than 32 MiB of text");
        }
    }
    // Counted a block at a time as a reader adds them, the same limit is passed at the same block.
    budget::Budget b;
    Blocks grown;
    std::size_t passed_at = 0;
    for (std::size_t i = 0; i < blocks.size() && !passed_at; ++i) {
        grown.push_back(blocks[i]);
        if (!b.blocks(grown, grown.size() - 1)) passed_at = i;
    }
    EXPECT_EQ(passed_at, 255u);  // the 257th paragraph, the table holding two
}

// An edit is held to the budget in what it changed and added: a paragraph it made too long,
// in the body, a table's cell or a part; the whole document's text, also when another story
// grew. An edit that takes text away passes, and so does one of blocks it left untouched.
TEST(Budget, AnEditIsHeldToTheBudgetInWhatItChanged) {
    const std::string longest(budget::kMaxParagraphText, 'a'), longer = longest + "a";
    const std::string share(budget::kMaxText / 8, 'a');
    const std::string paragraph = "too large to open: a paragraph of more than 4 MiB of text";
    Document before;
    before.body = {pb("a"), table_of({{pb("b")}}), pb(longest.c_str())};
    before.parts[3] = Part{PartKind::footer, {pb("c")}, {}};
    struct Case {
        const char* name;
        std::function<void(Document&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"nothing changed", [](Document&) {}, ""},
        {"a body paragraph made too long", [&](Document& d) { d.body[0] = pb(longer.c_str()); }, paragraph},
        {"a cell's paragraph made too long", [&](Document& d) { d.body[1] = table_of({{pb(longer.c_str())}}); },
         paragraph},
        {"a footer paragraph made too long",
         [&](Document& d) {
             d.parts[3] = Part{PartKind::footer, {pb(longer.c_str())}, {}};
         },
         paragraph},
        {"a new part with a paragraph too long",
         [&](Document& d) {
             d.parts[4] = Part{PartKind::header, {pb(longer.c_str())}, {}};
         },
         paragraph},
        {"the longest paragraph shortened", [&](Document& d) { d.body[2] = pb("x"); }, ""},
        {"the text of eight long paragraphs and a little more",
         [&](Document& d) {
             for (int i = 0; i < 7; ++i) d.body.push_back(pb(share.c_str()));
             d.parts[3] = Part{PartKind::footer, {pb(share.c_str())}, {}};
         },
         "too large to open: more than 32 MiB of text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document now = before;
        c.edit(now);
        budget::EditCounts counts;
        EXPECT_EQ(counts.check(now, before), c.message);
        // Refused, the counts stay those of the document before, which passes again; made, the
        // edit is counted, and the next edit of the same document passes.
        EXPECT_EQ(counts.check(c.message.empty() ? now : before, before), "");
    }
    // Taking text from a document already past a limit passes; the text added after it is held
    // to the limit, in a story the edits before did not touch.
    Document over = before;
    over.body.push_back(pb(longer.c_str()));
    Document less = over;
    less.body[0] = pb("");
    budget::EditCounts counts;
    EXPECT_EQ(counts.check(less, over), "");
    Document more = less;
    for (int i = 0; i < 7; ++i) more.parts[10 + i] = Part{PartKind::header, {pb(share.c_str())}, {}};
    EXPECT_EQ(counts.check(more, less), "too large to open: more than 32 MiB of text");
    more.parts.erase(16);
    more.parts.erase(15);
    EXPECT_EQ(counts.check(more, less), "");
}
