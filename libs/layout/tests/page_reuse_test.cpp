// Relayout after an edit: a layout through the cache of the previous one takes the unchanged
// pages over and must give exactly what a fresh layout gives, whatever the edit was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/page/dump.hpp"
#include "layout/page/entry.hpp"
#include "layout/page/reuse.hpp"
#include "layout/page/sections.hpp"
#include "proof/proof.hpp"
#include "support.hpp"

namespace quirewell::layout::test {
namespace page_reuse_test {

using doc::Document;
using doc::para::Paragraph;
namespace obj = doc::para::obj;

std::string words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i % 7 == 6 ? "longerword " : "word ";
    return s;
}

// About fifteen pages of paragraphs of one to four lines, with a list, tables, footnotes,
// pictures behind the text and floating beside it, page breaks and, from paragraph 150, a
// second section with other margins and a page number field in its header.
Document sample() {
    Document d;
    d.body.clear();
    doc::numbering::Level lv;
    lv.indent = 36;
    lv.hanging = 18;
    std::uint32_t list = *d.numbering.try_add_levels({lv}, std::nullopt);
    for (int i = 0; i < 260; ++i) {
        Paragraph p = para10(words(4 + (i * 37) % 60));
        p.props.mut().spaceAfter = 4;
        if (i % 9 == 4) p.props.mut().numbering = doc::props::NumRef{list, 0};
        if (i % 23 == 5) {
            obj::NoteRef ref;
            ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(para10("A note " + words(20)))});
            EXPECT_TRUE(p.insert_object(p.text.size(), ref, size10()));
        }
        if (i % 31 == 7 || i % 31 == 20) {
            obj::Image im;
            im.w = 80;
            im.h = 60;
            im.float_.wrap = i % 31 == 7 ? doc::para::Wrap::behindText : doc::para::Wrap::square;
            EXPECT_TRUE(p.insert_object(0, im, size10()));
        }
        if (i % 53 == 30) p.text += "\f";
        if (i == 149) {
            doc::section::SectionProps first;
            first.pageNumStart = 3;
            p.section = first;
        }
        d.body.push_back(doc::para_block(std::move(p)));
        if (i % 17 == 10) d.body.push_back(doc::SharedBlock(doc::Block(doc::table::Table(3, 2, 300))));
    }
    d.lastSection.marginLeft = 100;
    d.lastSection.marginTop = 90;
    auto header = para10("Page ");
    obj::Field f;
    f.instr = "PAGE";
    EXPECT_TRUE(header.insert_object(header.text.size(), f, size10()));
    d.lastSection.headers.default_ = d.add_part(doc::PartKind::header, {doc::para_block(std::move(header))});
    return d;
}

// Everything a layout holds that the dump does not show: the body paths of pictures, frames
// and cells, each page's first block and the index.
std::string extra(const DocLayout& laid) {
    std::string out;
    std::function<void(const Placed&)> item = [&](const Placed& it) {
        it.visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, placed::Clip>) {
                for (const auto& c : v.items) item(c);
            } else if constexpr (requires { v.path; }) {
                if (v.story.body) out += " " + v.path.text();
            }
        });
    };
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi) {
        out += "page " + std::to_string(pi) + " first " + std::to_string(laid.pages[pi].first_block) + ":";
        for (const auto& it : laid.pages[pi].items) item(it);
        out += "\n";
    }
    return out;
}

void expect_same_as_fresh(const Document& d, const DocLayout& relaid, const std::string& what) {
    LayoutCache fresh_cache;
    DocLayout fresh = layout(d, fresh_cache, {});
    ASSERT_EQ(relaid.pages.size(), fresh.pages.size()) << what;
    EXPECT_EQ(dump(d, relaid), dump(d, fresh)) << what;
    EXPECT_EQ(extra(relaid), extra(fresh)) << what;
    for (std::uint32_t b = 0; b < d.body.size(); b += 7)
        EXPECT_EQ(relaid.pieces(doc::Path::top(b)), fresh.pieces(doc::Path::top(b))) << what << " block " << b;
}

std::size_t para_at_or_after(const Document& d, std::size_t i) {
    while (i < d.body.size() && !d.body[i]->para()) ++i;
    return i;
}

struct Edit {
    const char* what;
    std::function<void(Document&)> apply;
    bool keeps_first_page;  // the pages before the edit come over unchanged
    bool keeps_last_page;   // and so do the pages after it
    bool relays_little;     // the pages after it come over (maybe with their blocks renumbered)
};

void type_at(Document& d, std::size_t block, std::size_t off, std::string_view text) {
    (void)d.insert_text(doc::Pos::body(std::uint32_t(para_at_or_after(d, block)), off), text, {});
}

const Edit kEdits[] = {
    {"a letter typed in the middle", [](Document& d) { type_at(d, 120, 3, "x"); }, true, true, true},
    {"a line's worth typed in the middle", [](Document& d) { type_at(d, 120, 3, words(30)); }, true, true, true},
    {"a paragraph split in the middle",
     [](Document& d) { (void)d.split_paragraph(doc::Pos::body(std::uint32_t(para_at_or_after(d, 100)), 5)); }, true,
     false, true},
    {"a plain paragraph removed",
     [](Document& d) { (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(std::uint32_t(93))); }, true, false,
     true},
    {"a list paragraph removed (the later numbers change)",
     [](Document& d) { (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(std::uint32_t(90))); }, true, false,
     false},
    {"a letter typed near the start", [](Document& d) { type_at(d, 1, 0, "x"); }, false, true, true},
    {"a letter typed in the last paragraph", [](Document& d) { type_at(d, d.body.size() - 1, 0, "x"); }, true, false,
     true},
    {"a letter typed in a table cell",
     [](Document& d) {
         std::size_t t = 80;
         while (!d.body[t]->table()) ++t;
         (void)d.insert_text(doc::Pos{doc::StoryRef::Body(), doc::Path{std::uint32_t(t), 0, 1, 0}, 0}, "cell", {});
     },
     true, true, true},
    {"a list paragraph leaves its list",
     [](Document& d) {
         std::size_t i = 80;
         while (!(d.body[i]->para() && d.body[i]->para()->props->numbering)) ++i;
         doc::unshare(d.body[i]).para()->props.mut().numbering.reset();
     },
     true, false, false},
    {"the first section's margins",
     [](Document& d) {
         for (auto& b : d.body)
             if (b->para() && b->para()->section) doc::unshare(b).para()->section->marginLeft = 120;
     },
     false, false, false},
    {"the header's text",
     [](Document& d) {
         auto id = *d.lastSection.headers.default_;
         d.parts[id].blocks = {doc::para_block(para10("Another header"))};
     },
     false, false, false},
};

TEST(PageReuse, RelayoutAfterAnEditEqualsAFreshLayout) {
    for (const auto& e : kEdits) {
        Document d = sample();
        LayoutCache cache;
        DocLayout before = layout(d, cache, {});
        ASSERT_GE(before.pages.size(), 10u);
        std::uint64_t full = cache.hits + cache.misses;
        e.apply(d);
        DocLayout after = layout(d, cache, {});
        std::uint64_t looked_up = cache.hits + cache.misses - full;
        EXPECT_EQ(looked_up * 2 < full, e.relays_little) << e.what << ": " << looked_up << " of " << full;
        expect_same_as_fresh(d, after, e.what);
        // The pages kept are the previous layout's own lists.
        EXPECT_EQ(after.pages[0].items.same(before.pages[0].items), e.keeps_first_page) << e.what;
        EXPECT_EQ(after.pages.back().items.same(before.pages.back().items), e.keeps_last_page) << e.what;
        // A second edit on top of the first relayout.
        (void)d.insert_text(doc::Pos::body(std::uint32_t(para_at_or_after(d, 60)), 0), "yz", {});
        DocLayout again = layout(d, cache, {});
        expect_same_as_fresh(d, again, std::string(e.what) + ", then another letter");
    }
}

// A document of the same pattern over and over, as generated documents are: a heading kept with
// the next paragraph, four paragraphs, a bulleted and a numbered list item and, every other
// time, a table. Its page breaks fall at the same places of the pattern, so that lines added at
// the start can move every later page break: no later page stays as it was.
TEST(PageReuse, TypingIntoARepeatingDocumentOfHeadingsListsAndTablesEqualsAFreshLayout) {
    Document d;
    d.body.clear();
    doc::numbering::Level bullet, number;
    bullet.indent = number.indent = 36;
    bullet.hanging = number.hanging = 18;
    bullet.format = doc::NumFormat::bullet;
    bullet.text = "\u2022";
    number.text = "%1.";
    const std::uint32_t bullets = *d.numbering.try_add_levels({bullet}, std::nullopt);
    const std::uint32_t numbers = *d.numbering.try_add_levels({number}, std::nullopt);
    for (int i = 0; i < 40; ++i) {
        Paragraph heading = para10("Section " + std::to_string(i + 1));
        heading.props.mut().keepNext = true;
        heading.props.mut().outlineLevel = std::uint8_t(i % 2);
        heading.props.mut().spaceBefore = 12;
        d.body.push_back(doc::para_block(std::move(heading)));
        for (int k = 0; k < 4; ++k) {
            Paragraph p = para10(words(40 + 7 * k));
            p.props.mut().spaceAfter = 6;
            d.body.push_back(doc::para_block(std::move(p)));
        }
        for (std::uint32_t list : {bullets, numbers}) {
            Paragraph item = para10("an item of the list");
            item.props.mut().numbering = doc::props::NumRef{list, 0};
            d.body.push_back(doc::para_block(std::move(item)));
        }
        if (i % 2 == 0) {
            doc::table::Table t(3, 3, 300);
            for (auto& row : t.rows)
                for (auto& cell : row.cells) cell.blocks = doc::Blocks({doc::para_block(para10("cell"))});
            d.body.push_back(doc::SharedBlock(doc::Block(std::move(t))));
        }
    }
    LayoutCache cache;
    DocLayout before = layout(d, cache, {});
    ASSERT_GE(before.pages.size(), 12u);
    bool moved_all = false;
    for (int key = 0; key < 24; ++key) {
        (void)d.insert_text(doc::Pos::body(1, 0), words(10), {});
        DocLayout after = layout(d, cache, {});
        moved_all = moved_all || !after.pages.back().items.same(before.pages.back().items);
        expect_same_as_fresh(d, after, "after " + std::to_string(key + 1) + " insertions");
        before = std::move(after);
    }
    EXPECT_TRUE(moved_all) << "the lines added at the start changed the last page";
}

// Finishing a pass puts each page's floating objects in stacking order and indexes its body
// blocks; pages taken over unchanged get both answers from the last pass. Pictures anchored two
// to a paragraph in falling stacking order make those pages change order. The relayout after an
// edit must equal a fresh layout, item order included, and must have reused answers.
TEST(PageReuse, StackingOrderAndTheIndexOfPagesTakenOverEqualAFreshLayout) {
    Document d = sample();
    for (std::size_t i = 3; i < d.body.size(); i += 40) {
        std::size_t k = para_at_or_after(d, i);
        if (k >= d.body.size()) break;
        auto* p = doc::unshare(d.body[k]).para();
        for (std::uint32_t height : {100u, 200u}) {  // each goes first: 200 before 100
            obj::Image im;
            im.w = 40;
            im.h = 30;
            im.float_.wrap = doc::para::Wrap::inFrontOfText;
            im.float_.relativeHeight = height;
            EXPECT_TRUE(p->insert_object(0, im, size10()));
        }
    }
    LayoutCache cache;
    DocLayout before = layout(d, cache, {});
    ASSERT_TRUE(cache.page_memo);
    std::size_t reordered = 0;
    for (const auto& [from, e] : cache.page_memo->stacked) reordered += !e.to.same(e.from);
    EXPECT_GE(reordered, 3u) << "pages whose pictures changed places";
    EXPECT_EQ(cache.page_memo->reused, 0u);
    for (const char* typed : {"x", "a few more words"}) {
        type_at(d, 120, 3, typed);
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, typed);
        EXPECT_GT(cache.page_memo->reused, after.pages.size()) << "most pages' answers come over";
        EXPECT_TRUE(after.pages[0].items.same(before.pages[0].items));
    }
}

// The memo of the page lists is kept from pass to pass and brought up to date: it answers for
// the lists taken over, and holds only lists the last layout shows.
TEST(PageReuse, ThePageListMemoIsKeptAndHoldsOnlyTheListsShown) {
    Document d = sample();
    LayoutCache cache;
    (void)layout(d, cache, {});
    ASSERT_TRUE(cache.page_memo);
    const PageMemo* kept = cache.page_memo.get();
    for (const char* typed : {"x", "a few more words", "and a line's worth of words typed in at once here"}) {
        type_at(d, 120, 3, typed);
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, typed);
        ASSERT_EQ(cache.page_memo.get(), kept) << typed;
        EXPECT_GT(cache.page_memo->reused, after.pages.size()) << typed;
        std::set<const std::vector<Placed>*> shown;
        for (const auto& pg : after.pages)
            for (const ItemList* l : {&pg.items, &pg.header_items, &pg.footer_items}) shown.insert(&l->get());
        for (const auto& [from, e] : cache.page_memo->stacked) EXPECT_TRUE(shown.count(&e.to.get())) << typed;
        for (const auto& [list, e] : cache.page_memo->blocks) EXPECT_TRUE(shown.count(list)) << typed;
        EXPECT_EQ(cache.page_memo->blocks.size(), after.pages.size()) << typed;
    }
}

// Empty page lists share one list (a page without a header or a footer holds no allocation
// for them) until one is written to, which gives that one a list of its own and leaves the
// others empty.
TEST(PageReuse, EmptyPageListsShareOneListUntilOneIsWritten) {
    ItemList a, b;
    EXPECT_TRUE(a.same(b));
    const std::vector<Placed>* shared = &b.get();
    a.push_back(placed::Fill{Rect{1, 2, 3, 4}, doc::props::Rgb{5, 6, 7}});
    EXPECT_FALSE(a.same(b));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].get<placed::Fill>()->rect.y, 2);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(&b.get(), shared);
    EXPECT_TRUE(ItemList().same(b));
    ItemList c = a;
    c.clear();
    EXPECT_EQ(a.size(), 1u) << "a list emptied apart from its copy";
    Document d = sample();
    LayoutCache cache;
    const DocLayout laid = layout(d, cache, {});
    std::size_t shared_lists = 0;
    for (const auto& pg : laid.pages)
        for (const ItemList* l : {&pg.header_items, &pg.footer_items})
            if (l->empty()) shared_lists += l->same(b);
    EXPECT_GE(shared_lists, laid.pages.size()) << "the sample has no headers or no footers";
}

TEST(PageReuse, PagesTakenOverAreTurnedUprightOnce) {
    Document d = sample();
    d.lastSection.textDirection = doc::props::TextDirection::down;
    for (auto& b : d.body)
        if (b->para() && b->para()->section)
            doc::unshare(b).para()->section->textDirection = d.lastSection.textDirection;
    LayoutCache cache;
    DocLayout before = layout(d, cache, {});
    ASSERT_GE(before.pages.size(), 10u);
    EXPECT_EQ(before.pages[0].w, d.lastSection.pageW);
    type_at(d, 120, 3, "x");
    DocLayout after = layout(d, cache, {});
    expect_same_as_fresh(d, after, "a letter typed in the middle of turned pages");
    DocLayout unchanged = layout(d, cache, {});
    expect_same_as_fresh(d, unchanged, "the same document again");
}

TEST(PageReuse, AnUnchangedDocumentKeepsEveryPage) {
    Document d = sample();
    LayoutCache cache;
    DocLayout first = layout(d, cache, {});
    std::uint64_t misses = cache.misses;
    DocLayout second = layout(d, cache, {});
    EXPECT_EQ(cache.misses, misses);
    ASSERT_EQ(first.pages.size(), second.pages.size());
    for (std::size_t i = 0; i + 1 < first.pages.size(); ++i)
        EXPECT_TRUE(second.pages[i].items.same(first.pages[i].items)) << i;
    EXPECT_EQ(dump(d, second), dump(d, first));
}

// The checkpoints of the pages taken over after an edit stay where the last pass left them,
// whether the pass resumed before the edit or, for an edit in the first blocks, started over:
// a long document has one for every page, and moving them all costs each key milliseconds.
TEST(PageReuse, TheCheckpointsOfPagesTakenOverStayInPlace) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{120}}) {
        SCOPED_TRACE("a letter typed in block " + std::to_string(block));
        Document d = sample();
        LayoutCache cache;
        DocLayout before = layout(d, cache, {});
        ASSERT_TRUE(cache.flow);
        ASSERT_GE(cache.flow->checkpoints.size(), 10u);
        const Checkpoint* last = &cache.flow->checkpoints.back();
        const std::size_t count = cache.flow->checkpoints.size();
        type_at(d, block, 0, "x");
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, "the letter typed");
        ASSERT_TRUE(cache.flow);
        EXPECT_EQ(cache.flow->checkpoints.size(), count);
        EXPECT_EQ(&cache.flow->checkpoints.back(), last);
        EXPECT_TRUE(after.pages.back().items.same(before.pages.back().items));
    }
}

// Endnotes placed at the ends of their sections, one referred to from every paragraph: a
// checkpoint knows which are still to place, and the pages after an edit are taken over only
// where the same are. A section break moved within the edit changes which section some notes
// belong to, and so which are placed before the pages after it.
TEST(PageReuse, EndnotesStillToPlaceAfterAnEditAreThoseOfAFreshLayout) {
    // Paragraph `i` with the references to the endnotes `refs` at its end.
    const auto paragraph = [](int i, const std::vector<std::uint32_t>& refs) {
        Paragraph p = para10(words(20 + (i * 13) % 40));
        for (const std::uint32_t id : refs) {
            obj::NoteRef ref;
            ref.kind = doc::para::NoteKind::endnote;
            ref.id = id;
            EXPECT_TRUE(p.insert_object(p.text.size(), ref, size10()));
        }
        if (i == 49 || i == 99) p.section = doc::section::SectionProps{};
        return doc::para_block(std::move(p));
    };
    const auto sample_with_endnotes = [&] {
        Document d;
        d.body.clear();
        d.settings.endnotePr.pos = doc::section::NotePos::sectEnd;
        for (int i = 0; i < 150; ++i) {
            const std::uint32_t id =
                d.add_part(doc::PartKind::endnote, {doc::para_block(para10("Endnote " + std::to_string(i)))});
            d.body.push_back(paragraph(i, {id}));
        }
        return d;
    };
    const auto move_break = [](Document& d, std::size_t from, std::size_t to) {
        auto props = *d.body[from]->para()->section;
        doc::unshare(d.body[from]).para()->section.reset();
        doc::unshare(d.body[to]).para()->section = props;
    };
    // The note of paragraph 98 referred to from the end of paragraph 100 instead, in the next
    // section: numbered as before, placed at the next section's end (its reference is on
    // another page: all is laid out again).
    const auto move_reference = [&](Document& d) {
        std::vector<std::uint32_t> ids;
        for (const std::size_t b : {98, 100})
            for (const auto& o : d.body[b]->para()->objects)
                if (const auto* r = o.as<obj::NoteRef>()) ids.push_back(r->id);
        ASSERT_EQ(ids.size(), 2u);
        d.body[98] = paragraph(98, {});
        d.body[100] = paragraph(100, ids);
    };
    const Edit edits[] = {
        {"a letter typed in the second section", [](Document& d) { type_at(d, 70, 3, "x"); }, true, true, true},
        {"the second section's break two paragraphs later", [&](Document& d) { move_break(d, 99, 101); }, true, true,
         true},
        {"the second section's break two paragraphs earlier", [&](Document& d) { move_break(d, 99, 97); }, true, true,
         true},
        {"the first section's break two paragraphs later", [&](Document& d) { move_break(d, 49, 51); }, true, true,
         true},
        {"a reference moved into the next section", move_reference, false, true, true},
    };
    for (const auto& e : edits) {
        Document d = sample_with_endnotes();
        LayoutCache cache;
        DocLayout before = layout(d, cache, {});
        ASSERT_GE(before.pages.size(), 8u);
        e.apply(d);
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, e.what);
        EXPECT_EQ(after.pages[0].items.same(before.pages[0].items), e.keeps_first_page) << e.what;
    }
    // With the endnotes at the document's end, which section a note is in does not matter: a
    // section break moved in the first section leaves the later pages to be taken over.
    const bool relays_little_at_doc_end[] = {true, false, false, true, false};
    for (std::size_t k = 0; k < std::size(edits); ++k) {
        const Edit& e = edits[k];
        Document d = sample_with_endnotes();
        d.settings.endnotePr.pos = doc::section::NotePos::docEnd;
        LayoutCache cache;
        DocLayout before = layout(d, cache, {});
        const std::uint64_t full = cache.hits + cache.misses;
        e.apply(d);
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, std::string(e.what) + ", at the document's end");
        EXPECT_EQ((cache.hits + cache.misses - full) * 2 < full, relays_little_at_doc_end[k]) << e.what;
    }
    // What is left compares by the notes, not by the list they are in.
    using List = EndnotesLeft::List;
    const auto list = [](List l) { return std::make_shared<const List>(std::move(l)); };
    const EndnotesLeft none, all{list({{4, 0}, {5, 1}, {6, 1}}), 0}, two{all.list, 1};
    struct Case {
        const char* what;
        EndnotesLeft a, b;
        bool same;
    };
    const Case cases[] = {
        {"none and none", none, EndnotesLeft{}, true},
        {"none and all placed", none, EndnotesLeft{all.list, 3}, true},
        {"one list, as many placed", two, EndnotesLeft{all.list, 1}, true},
        {"one list, more placed", all, two, false},
        {"another list of the same notes", two, EndnotesLeft{list({{9, 0}, {5, 1}, {6, 1}}), 1}, true},
        {"a note of another section", two, EndnotesLeft{list({{5, 1}, {6, 2}}), 0}, false},
        {"another note", two, EndnotesLeft{list({{5, 1}, {7, 1}}), 0}, false},
        {"a note more", two, EndnotesLeft{list({{5, 1}, {6, 1}, {7, 1}}), 0}, false},
        {"none and some", none, two, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.same) << c.what;
        EXPECT_EQ(c.b == c.a, c.same) << c.what;
    }
}

TEST(PageReuse, OtherOptionsOrAClearedCacheLayEverythingOutAgain) {
    Document d = sample();
    LayoutCache cache;
    DocLayout first = layout(d, cache, {});
    LayoutOptions hidden;
    hidden.hidden_text = true;
    DocLayout other = layout(d, cache, hidden);
    EXPECT_FALSE(other.pages[0].items.same(first.pages[0].items));
    cache.clear();
    DocLayout again = layout(d, cache, {});
    EXPECT_FALSE(again.pages[0].items.same(first.pages[0].items));
    EXPECT_EQ(dump(d, again), dump(d, first));
}

// What reaches every paragraph's layout without being in its key makes the pass's fingerprint:
// any member of any style, the default tab (all values that are not numbers alike), the
// footnote number format, the hyphenation settings, the dictionaries, the outline view and its
// hide-formatting switch. Other settings and switching between print and web view do not.
TEST(PageReuse, TheFingerprintFollowsWhatReachesParagraphLayout) {
    struct Change {
        const char* what;
        std::function<void(Document&, LayoutOptions&)> apply;
        bool changes;
    };
    const Change changes[] = {
        {"nothing", [](Document&, LayoutOptions&) {}, false},
        {"a style's gallery priority", [](Document& d, LayoutOptions&) { d.styles.get_mut("Normal")->priority = 3; },
         true},
        {"the default tab", [](Document& d, LayoutOptions&) { d.settings.defaultTab = 48; }, true},
        {"the footnote format",
         [](Document& d, LayoutOptions&) { d.settings.footnoteFormat = doc::NumFormat::lowerRoman; }, true},
        {"automatic hyphenation", [](Document& d, LayoutOptions&) { d.settings.autoHyphenation = true; }, true},
        {"the hyphenation zone", [](Document& d, LayoutOptions&) { d.settings.hyphenationZone = 30; }, true},
        {"capitals hyphenated",
         [](Document& d, LayoutOptions&) { d.settings.hyphenateCaps = !d.settings.hyphenateCaps; }, true},
        {"the dictionaries", [](Document&, LayoutOptions&) { ++proof::DICTIONARY_GENERATION; }, true},
        {"tracking changes", [](Document& d, LayoutOptions&) { d.settings.trackChanges = true; }, false},
        {"web view", [](Document&, LayoutOptions& o) { o.mode = ViewMode::web; }, false},
        {"outline view",
         [](Document&, LayoutOptions& o) {
             o.mode = ViewMode::outline;
             o.outline = OutlineView{};
         },
         true},
    };
    Document base;
    base.body = {doc::para_block(para10("one")), doc::para_block(para10("two"))};
    for (const Change& c : changes) {
        LayoutCache cache;
        (void)layout(base, cache, {});
        const std::uint64_t before = cache.fingerprint;
        const std::size_t laid = cache.misses;
        Document d = base;
        LayoutOptions o;
        c.apply(d, o);
        (void)layout(d, cache, o);
        EXPECT_EQ(cache.fingerprint != before, c.changes) << c.what;
        if (c.changes) {
            EXPECT_EQ(cache.misses, 2 * laid) << c.what << ": every paragraph laid out again";
        }
    }
    // Default tabs that are not numbers count alike.
    Document nan = base, inf = base;
    nan.settings.defaultTab = std::numeric_limits<float>::quiet_NaN();
    inf.settings.defaultTab = std::numeric_limits<float>::infinity();
    LayoutCache tabs;
    (void)layout(nan, tabs, {});
    const std::uint64_t nan_fp = tabs.fingerprint;
    (void)layout(inf, tabs, {});
    EXPECT_EQ(tabs.fingerprint, nan_fp);
    // In outline view the hide-formatting switch counts; collapsing a heading does not.
    LayoutOptions outline;
    outline.mode = ViewMode::outline;
    outline.outline = OutlineView{};
    LayoutCache views;
    (void)layout(base, views, outline);
    const std::uint64_t plain = views.fingerprint;
    auto fold = outline;
    fold.outline->collapsed.insert(0);
    fold.outline->show_level = 2;
    (void)layout(base, views, fold);
    EXPECT_EQ(views.fingerprint, plain);
    auto hide = outline;
    hide.outline->hide_formatting = true;
    (void)layout(base, views, hide);
    EXPECT_NE(views.fingerprint, plain);
}

// The fingerprint is the digest of the style text and the switches, not of a history: caches
// over equal documents agree on it, a sheet changed and changed back gives the first fingerprint
// again, and a sheet of the same styles in another order gives another.
TEST(PageReuse, TheFingerprintIsAFunctionOfTheStyleTextAndTheSwitches) {
    Document base;
    base.body = {doc::para_block(para10("one"))};
    LayoutCache first, second;
    (void)layout(base, first, {});
    Document other = base;
    other.styles.get_mut("Normal")->priority = 5;
    (void)layout(other, second, {});
    EXPECT_NE(second.fingerprint, first.fingerprint);
    other.styles.get_mut("Normal")->priority = base.styles.find("Normal")->priority;
    const std::size_t laid = second.misses;
    (void)layout(other, second, {});
    EXPECT_EQ(second.fingerprint, first.fingerprint) << "changed back";
    EXPECT_EQ(second.misses, laid + 1) << "the one paragraph laid out again once, for the change";
    Document turned = base;
    auto& list = turned.styles.styles.mut();
    ASSERT_GE(list.size(), 2u);
    std::swap(list[0], list[1]);
    LayoutCache third;
    (void)layout(turned, third, {});
    EXPECT_NE(third.fingerprint, first.fingerprint);
}

// Edits that change what every pass reads of the body as a whole: its sections and the note
// references, some inside a text box whose paragraph stays the same block.
struct BodyEdit {
    const char* what;
    std::function<void(Document&)> apply;
};

std::uint32_t boxed_note(Document& d) {
    obj::NoteRef ref;
    ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(para10("A boxed note"))});
    Paragraph inside = para10("In the box ");
    EXPECT_TRUE(inside.insert_object(inside.text.size(), ref, size10()));
    return d.add_part(doc::PartKind::textBox, {doc::para_block(std::move(inside))});
}

void add_note(Document& d, std::size_t block) {
    obj::NoteRef ref;
    ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(para10("A new note"))});
    auto& p = *doc::unshare(d.body[para_at_or_after(d, block)]).para();
    EXPECT_TRUE(p.insert_object(0, ref, size10()));
}

const BodyEdit kBodyEdits[] = {
    {"a footnote added in the middle (the later ones renumber)", [](Document& d) { add_note(d, 100); }},
    {"a footnote added before the first", [](Document& d) { add_note(d, 0); }},
    {"a paragraph with a footnote removed",
     [](Document& d) {
         auto has_note = [](const doc::Block& b) {
             const auto* p = b.para();
             return p && std::any_of(p->objects.begin(), p->objects.end(),
                                     [](const auto& o) { return o.template as<obj::NoteRef>() != nullptr; });
         };
         std::size_t i = 0;
         for (std::size_t seen = 0; i < d.body.size(); ++i)
             if (has_note(*d.body[i]) && ++seen == 3) break;
         ASSERT_LT(i, d.body.size());
         (void)d.remove_block(doc::StoryRef::Body(), doc::Path::top(std::uint32_t(i)));
     }},
    {"a section ends in the middle",
     [](Document& d) {
         doc::section::SectionProps s;
         s.marginLeft = 150;
         doc::unshare(d.body[para_at_or_after(d, 60)]).para()->section = s;
     }},
    {"the first section's break removed",
     [](Document& d) {
         for (auto& b : d.body)
             if (b->para() && b->para()->section) doc::unshare(b).para()->section.reset();
     }},
    {"blocks added and removed at both ends",
     [](Document& d) {
         d.body.insert(d.body.begin(), doc::para_block(para10("A new first paragraph")));
         d.body.erase(d.body.end() - 2);
     }},
    {"a footnote added inside a text box the body already shows",
     [](Document& d) {
         // The text box was there before the first layout; only its story changes.
         std::uint32_t box = 0;
         for (auto& [id, part] : d.parts)
             if (part.kind == doc::PartKind::textBox) box = id;
         ASSERT_NE(box, 0u);
         obj::NoteRef ref;
         ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(para10("Another boxed note"))});
         Paragraph more = para10("More in the box ");
         EXPECT_TRUE(more.insert_object(more.text.size(), ref, size10()));
         d.parts[box].blocks.push_back(doc::para_block(std::move(more)));
     }},
};

// A document with a text box (holding a footnote) shown by a body paragraph.
Document sample_with_box() {
    Document d = sample();
    obj::Shape s;
    s.kind = doc::para::ShapeKind::textBox;
    s.w = 100;
    s.h = 40;
    s.story = boxed_note(d);
    auto& p = *doc::unshare(d.body[para_at_or_after(d, 70)]).para();
    EXPECT_TRUE(p.insert_object(0, s, size10()));
    return d;
}

// Where a body changed since the last pass, found chunk by chunk (the body holds its blocks in
// chunks of up to 128): the same as comparing block by block, for edits at and across the
// chunks' edges, blocks put in and taken out, a chunk grown until it splits, and no change.
TEST(PageReuse, WhereTheBodyChangedIsFoundAcrossItsChunks) {
    doc::Blocks before;
    for (int i = 0; i < 600; ++i) before.push_back(doc::para_block(para10("block " + std::to_string(i))));
    auto retyped = [](doc::Blocks& b, std::size_t i) { b[i] = doc::para_block(para10("typed")); };
    const std::pair<const char*, std::function<void(doc::Blocks&)>> cases[] = {
        {"nothing", [](doc::Blocks&) {}},
        {"the first block", [&](doc::Blocks& b) { retyped(b, 0); }},
        {"the last block of a chunk", [&](doc::Blocks& b) { retyped(b, 127); }},
        {"the first block of the next", [&](doc::Blocks& b) { retyped(b, 128); }},
        {"blocks on both sides of an edge", [&](doc::Blocks& b) { retyped(b, 127), retyped(b, 129); }},
        {"the last block", [&](doc::Blocks& b) { retyped(b, 599); }},
        {"a block put in at an edge",
         [](doc::Blocks& b) { b.insert(b.begin() + 128, doc::para_block(para10("new"))); }},
        {"a block taken out", [](doc::Blocks& b) { b.erase(b.begin() + 300); }},
        {"the first block taken out", [](doc::Blocks& b) { b.erase(b.begin()); }},
        {"a chunk grown until it splits",
         [](doc::Blocks& b) {
             for (int i = 0; i < 200; ++i) b.insert(b.begin() + 200, doc::para_block(para10("more")));
         }},
        {"a block put in after the last", [](doc::Blocks& b) { b.push_back(doc::para_block(para10("end"))); }},
        {"the same block again at another place",
         [](doc::Blocks& b) { b.insert(b.begin() + 50, doc::SharedBlock(b[49])); }},
        {"everything after the start",
         [](doc::Blocks& b) {
             for (std::size_t i = 1; i < b.size(); ++i) b[i] = doc::para_block(para10("all new"));
         }},
    };
    for (const auto& [what, edit] : cases) {
        doc::Blocks now = before;
        edit(now);
        std::size_t first = 0, same = 0;
        const std::size_t n = std::min(before.size(), now.size());
        while (first < n && doc::SharedBlock::ptr_eq(before[first], now[first])) ++first;
        while (same < n - first &&
               doc::SharedBlock::ptr_eq(before[before.size() - 1 - same], now[now.size() - 1 - same]))
            ++same;
        const BodyDiff diff = diff_body(before, now);
        EXPECT_EQ(diff.first, first) << what;
        EXPECT_EQ(diff.tail, now.size() - same) << what;
        EXPECT_EQ(diff.delta, std::ptrdiff_t(now.size()) - std::ptrdiff_t(before.size())) << what;
    }
}

// The body's outline is gathered again only where the body changed; it must equal the outline of
// a fresh walk, and the relayout must equal a fresh layout.
TEST(PageReuse, BodyOutlineAfterAnEditEqualsAFreshWalk) {
    auto same = [](const BodyOutline& a, const BodyOutline& b, const std::string& what) {
        ASSERT_EQ(a.sections.size(), b.sections.size()) << what;
        for (std::size_t i = 0; i < a.sections.size(); ++i) {
            EXPECT_EQ(a.sections[i].first, b.sections[i].first) << what << " section " << i;
            EXPECT_EQ(a.sections[i].second, b.sections[i].second) << what << " section " << i;
        }
        ASSERT_EQ(a.notes.size(), b.notes.size()) << what;
        for (std::size_t i = 0; i < a.notes.size(); ++i) {
            EXPECT_EQ(a.notes[i].block, b.notes[i].block) << what << " note " << i;
            EXPECT_EQ(a.notes[i].id, b.notes[i].id) << what << " note " << i;
        }
        EXPECT_EQ(a.boxed, b.boxed) << what;
    };
    for (const auto& e : kBodyEdits) {
        Document d = sample_with_box();
        const BodyOutline first = BodyOutline::of(d);
        ASSERT_EQ(first.boxed.size(), 1u);
        ASSERT_GE(first.notes.size(), 12u);
        LayoutCache cache;
        DocLayout before = layout(d, cache, {});
        e.apply(d);
        if (::testing::Test::HasFatalFailure()) return;
        same(BodyOutline::of(d, &first), BodyOutline::of(d), e.what);
        DocLayout after = layout(d, cache, {});
        expect_same_as_fresh(d, after, e.what);
    }
}

// Pruning waits until the cached layouts and sizes together outnumber four times the keys a pass
// used (at least 4,096 entries), and then keeps only those keys' entries.
TEST(PageReuse, PruningKeepsTheUsedKeysOnlyOnceTheCacheOutgrowsThem) {
    struct Case {
        std::size_t layouts, sizes, used;
        bool pruned;
    };
    const Case cases[] = {
        {3000, 1000, 900, false},  // 4,000 entries are not above 4,096
        {3096, 1000, 900, false},  // exactly 4,096
        {3097, 1000, 900, true},   // one above
        {5000, 1000, 900, true},   // well above
        {8000, 0, 2000, false},    // 8,000 is not above four times 2,000
        {8001, 0, 2000, true},
    };
    for (const auto& c : cases) {
        LayoutCache cache;
        auto key = [](std::uint64_t i) { return Key{i + 1, 7, 0, 0, 0}; };
        for (std::size_t i = 0; i < c.layouts; ++i) cache.paragraphs[key(i)] = base::Shared<para::ParaLayout>();
        for (std::size_t i = 0; i < c.sizes; ++i) cache.sizes[key(i)] = {1.0f, 1.0f};
        for (std::size_t i = 0; i < c.used; ++i) cache.used.push_back(KeyUse::of(key(i)));
        cache.settle_used();
        cache.prune();
        const std::size_t kept_sizes = std::min(c.sizes, c.used);
        EXPECT_EQ(cache.paragraphs.size(), c.pruned ? c.used : c.layouts) << c.layouts << "/" << c.used;
        EXPECT_EQ(cache.sizes.size(), c.pruned ? kept_sizes : c.sizes) << c.layouts << "/" << c.used;
        for (std::size_t i = 0; i < c.used; ++i) EXPECT_TRUE(cache.paragraphs.count(key(i))) << i;
    }
}

// Every table of the cache hashes its keys with keys of its own: keys that collide in one table
// do not in the next. The hash a pass notes of a used key is the same for every table.
TEST(PageReuse, EachCacheTableHashesWithItsOwnKeys) {
    LayoutCache a, b;
    const Key k{12, 7, 3, 0x42a00000u, 0};
    std::size_t differ = 0;
    for (std::uint64_t stamp = 1; stamp <= 16; ++stamp) {
        Key s = k;
        s.stamp = stamp;
        differ += a.paragraphs.hash_function()(s) != b.paragraphs.hash_function()(s);
        differ += a.paragraphs.hash_function()(s) != a.sizes.hash_function()(s);
        EXPECT_EQ(a.paragraphs.hash_function()(s), a.paragraphs.hash_function()(s));
        EXPECT_EQ(KeyUse::of(s), KeyUse::of(s));
    }
    EXPECT_EQ(differ, 32u);
    contour::PictureKey picture{"media/image1.png", doc::Bytes(std::vector<std::uint8_t>{1, 2, 3}), 3, {}};
    EXPECT_NE(a.outlines.entries.hash_function()(picture), b.outlines.entries.hash_function()(picture));
    a.paragraphs[k] = base::Shared<para::ParaLayout>();
    b.paragraphs = a.paragraphs;
    EXPECT_TRUE(b.paragraphs.contains(k)) << "a copied table finds its keys";
}

// Framed paragraphs among the text (at the margin where they stand, and on the page, two of them
// sharing one frame): typing before them or into them, and changing one, lays out as a fresh
// layout does.
TEST(PageReuse, TypingAroundFramedParagraphsEqualsAFreshLayout) {
    Document d = sample();
    std::size_t framed = 0;
    for (std::size_t i = 3; i < d.body.size(); i += 19) {
        if (!d.body[i]->para()) continue;
        doc::props::TextFrame f;
        f.w = 120;
        f.wrap = "around";
        if (framed % 2 == 0) {
            f.hAnchor = "margin";
            f.vAnchor = "text";
            f.xAlign = "right";
        } else {
            f.x = 80;
            f.y = 400;
        }
        doc::unshare(d.body[i]).para()->props.mut().frame = f;
        ++framed;
    }
    ASSERT_GT(framed, 10u);
    // The paragraph after the first frame shares it.
    ASSERT_TRUE(d.body[4]->para());
    doc::unshare(d.body[4]).para()->props.mut().frame = d.body[3]->para()->props->frame;
    LayoutCache cache;
    (void)layout(d, cache, {});
    (void)d.insert_text(doc::Pos::body(std::uint32_t(para_at_or_after(d, 40)), 0), "typed words ", {});
    expect_same_as_fresh(d, layout(d, cache, {}), "typing before frames");
    (void)d.insert_text(doc::Pos::body(3, 0), words(40), {});
    expect_same_as_fresh(d, layout(d, cache, {}), "typing into the first of two paragraphs sharing a frame");
    {
        auto* framed_para = doc::unshare(d.body[3]).para();
        framed_para->props.mut().frame->w = 200;
        framed_para->touch();
    }
    expect_same_as_fresh(d, layout(d, cache, {}), "a wider frame");
}

// A checkpoint's list counters are those of the pass, given back as they were, and the same as
// a pass's only where every list's counters and every instance started are.
TEST(PageReuse, ACheckpointsListCountersAreThePasssAndCompareWhole) {
    doc::numbering::Counters c;
    c.counts[7] = {1, 2, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 4};
    c.counts[3] = {5};
    c.counts[12] = {};
    c.started = {9, 2, 30};
    const KeptCounters kept = KeptCounters::of(c);
    const doc::numbering::Counters back = kept.get();
    EXPECT_EQ(back.counts, c.counts);
    EXPECT_EQ(back.started, c.started);
    EXPECT_TRUE(kept.same(c));
    struct Case {
        const char* what;
        std::function<void(doc::numbering::Counters&)> change;
    };
    const Case cases[] = {
        {"a counter moved on", [](auto& n) { n.counts[7][1] = 3; }},
        {"a level no longer counted", [](auto& n) { n.counts[3][0].reset(); }},
        {"a number counted at the next level instead",
         [](auto& n) {
             n.counts[7][2] = n.counts[7][1];
             n.counts[7][1].reset();
         }},
        {"a level counted from 0 where it was not counted", [](auto& n) { n.counts[7][2] = 0; }},
        {"the last level no longer counted", [](auto& n) { n.counts[7][8].reset(); }},
        {"a list no longer counted", [](auto& n) { n.counts.erase(12); }},
        {"another list counted", [](auto& n) { n.counts[4] = {}; }},
        {"a list counted instead of another",
         [](auto& n) {
             n.counts.erase(12);
             n.counts[13] = {};
         }},
        {"an instance no longer started", [](auto& n) { n.started.erase(2); }},
        {"another instance started", [](auto& n) { n.started.insert(5); }},
        {"an instance started instead of another",
         [](auto& n) {
             n.started.erase(2);
             n.started.insert(5);
         }},
    };
    for (const auto& k : cases) {
        doc::numbering::Counters now = c;
        k.change(now);
        EXPECT_FALSE(kept.same(now)) << k.what;
        EXPECT_TRUE(KeptCounters::of(now).same(now)) << k.what;
    }
    // Nothing counted or started, and instances started without a list counted.
    const doc::numbering::Counters none;
    const doc::numbering::Counters started_only = [] {
        doc::numbering::Counters s;
        s.started = {4};
        return s;
    }();
    for (const auto* one : {&none, &started_only}) {
        const doc::numbering::Counters back_one = KeptCounters::of(*one).get();
        EXPECT_EQ(back_one.counts, one->counts);
        EXPECT_EQ(back_one.started, one->started);
    }
    const doc::numbering::Counters* const all[] = {&none, &started_only, &c};
    for (const auto* a : all)
        for (const auto* b : all) EXPECT_EQ(KeptCounters::of(*a).same(*b), a == b);
}

// The page a body block's first piece is on.
std::size_t page_of(const DocLayout& laid, std::size_t block) {
    for (std::size_t pi = 0; pi < laid.pages.size(); ++pi)
        for (const auto& it : laid.pages[pi].items)
            if (const auto* l = it.get<placed::Lines>(); l && l->story.body && l->path == doc::Path::top(block))
                return pi;
    return laid.pages.size();
}

// A checkpoint keeps the page open at it as a range of the items the recorded page holds, after
// the items put in front of it later (pictures behind the text), or as a copy where the page
// changed after (items moved down by vertical centring). Edits that resume from the same
// checkpoint pass after pass and change what goes in front of its page lay out what a fresh
// layout does.
TEST(PageReuse, EditsResumedFromOnePageAgainAndAgainEqualAFreshLayout) {
    using doc::section::PageVAlign;
    const auto paragraph = [](std::size_t i, bool picture) {
        Paragraph p = para10(words(i % 3 == 2 ? 90 : 8));
        if (picture) {
            obj::Image im;
            im.w = 40;
            im.h = 30;
            im.float_.wrap = doc::para::Wrap::behindText;
            EXPECT_TRUE(p.insert_object(0, im, size10()));
        }
        return doc::para_block(std::move(p));
    };
    for (const PageVAlign valign : {PageVAlign::top, PageVAlign::center}) {
        SCOPED_TRACE(valign == PageVAlign::top ? "pages aligned at the top" : "pages centred");
        Document d;
        d.body.clear();
        for (std::size_t i = 0; i < 400; ++i) d.body.push_back(paragraph(i, i % 4 == 1));
        d.lastSection.valign = valign;
        LayoutCache cache;
        DocLayout first = layout(d, cache, {});
        ASSERT_TRUE(cache.flow);
        const auto& cps = cache.flow->checkpoints;
        const bool copies = std::any_of(cps.begin(), cps.end(), [](const Checkpoint& c) { return bool(c.open); });
        EXPECT_EQ(copies, valign != PageVAlign::top);
        // A page that begins with the rest of a paragraph and holds a picture ten blocks or more
        // after its checkpoint: an edit there resumes from that checkpoint.
        std::size_t at = 0;
        for (const auto& c : cps) {
            if (c.pages < 3 || c.open_count() == 0) continue;
            for (std::size_t b = c.block + 10; b < d.body.size() && !at; ++b)
                if (b % 4 == 1 && page_of(first, b) + 1 == c.pages && page_of(first, b + 1) + 1 == c.pages) at = b;
            if (at) break;
        }
        ASSERT_NE(at, 0u);
        struct Step {
            const char* what;
            std::function<void(Document&)> apply;
        };
        const Step steps[] = {
            {"its picture removed", [&](Document& doc) { doc.body[at] = paragraph(at, false); }},
            {"a letter typed there", [&](Document& doc) { type_at(doc, at, 2, "x"); }},
            {"a picture put back", [&](Document& doc) { doc.body[at] = paragraph(at, true); }},
            {"another letter typed", [&](Document& doc) { type_at(doc, at, 2, "y"); }},
            {"a picture added to the paragraph after",
             [&](Document& doc) { doc.body[at + 1] = paragraph(at + 1, true); }},
            {"a third letter typed", [&](Document& doc) { type_at(doc, at, 2, "z"); }},
        };
        for (const auto& step : steps) {
            step.apply(d);
            expect_same_as_fresh(d, layout(d, cache, {}), step.what);
        }
    }
}

// A checkpoint keeps its builder with what pages seldom have apart: given back, it is the
// builder as it was, and it continues the flow like the builder only while every member the
// placement reads is the same.
TEST(PageReuse, ACheckpointsBuilderIsTheBuildersAndComparesWhole) {
    doc::section::SectionProps sect;
    const auto builder = [&](bool rare) {
        PageBuilder b(&sect, false);
        b.pages.resize(2);
        b.appended = {1, 2};
        b.columns = {{0, 420}};
        b.seps = std::make_shared<const NoteSeps>();
        b.prev = PrevPara{"Heading1", 6, true, false, true};
        b.frame_run.emplace().next = 9;
        b.section = 1;
        b.column = 1;
        b.first_item = 3;
        b.restart = 5;
        b.y = 100;
        b.col_top = 72;
        b.content_limit = 700;
        b.body_bottom = 720;
        b.lowest_col = 300;
        b.lowest = 310;
        b.foot_top = 730;
        b.number = 4;
        b.line_no = 17;
        b.continuous = b.next_beneath = b.beneath = b.page_break_flag = b.next_starts_page = true;
        b.para_starts = {4};
        if (rare) {
            b.cap = std::pair(std::size_t{1}, 250.0f);
            b.columns = {{0, 200}, {220, 200}};
            b.page_notes.push_back(NoteBox{{}, 7, 30, 0});
            b.carried.push_back(NoteBox{{}, 8, 20, 1});
            b.wraps.push_back(WrapArea{Rect{10, 20, 30, 40}, nullptr, true, doc::para::WrapText::left});
            b.float_tables.push_back(Rect{1, 2, 3, 4});
            b.para_starts = {4, 9};
            b.forced_column_page = 1;
        }
        return b;
    };
    for (const bool rare : {false, true}) {
        SCOPED_TRACE(rare ? "with columns, notes, wraps and the like" : "without");
        const PageBuilder b = builder(rare);
        const KeptBuilder kept = KeptBuilder::of(b);
        EXPECT_EQ(bool(kept.rare), rare);
        PageBuilder back(nullptr, false);
        back.pages.resize(1);
        back.appended = {0};
        kept.put(back);
        EXPECT_TRUE(back.pages.empty());
        EXPECT_TRUE(back.appended.empty());
        EXPECT_EQ(back.sect, b.sect);
        EXPECT_EQ(back.seps, b.seps);
        EXPECT_EQ(back.para_starts, b.para_starts);
        EXPECT_EQ(back.columns, b.columns);
        EXPECT_EQ(back.page_notes.size(), b.page_notes.size());
        EXPECT_TRUE(same_flow_state(kept, back));
        EXPECT_TRUE(same_flow_state(KeptBuilder::of(back), b));
        struct Change {
            const char* what;
            std::function<void(PageBuilder&)> apply;
        };
        const Change changes[] = {
            {"the cap", [](PageBuilder& n) { n.cap = std::pair(std::size_t{1}, 251.0f); }},
            {"a column less", [](PageBuilder& n) { n.columns.pop_back(); }},
            {"a column more", [](PageBuilder& n) { n.columns.emplace_back(500, 10); }},
            {"a column's width", [](PageBuilder& n) { n.columns.front().second -= 1; }},
            {"the notes waiting",
             [](PageBuilder& n) {
                 n.page_notes.push_back(NoteBox{{}, 1, 5, 0});
             }},
            {"the notes carried",
             [](PageBuilder& n) {
                 n.carried.push_back(NoteBox{{}, 2, 5, 1});
             }},
            {"the wrap areas",
             [](PageBuilder& n) {
                 n.wraps.push_back(WrapArea{Rect{0, 0, 1, 1}, nullptr, false, doc::para::WrapText::bothSides});
             }},
            {"the floating tables",
             [](PageBuilder& n) {
                 n.float_tables.push_back(Rect{5, 5, 5, 5});
             }},
            {"the restart pending", [](PageBuilder& n) { n.restart.reset(); }},
            {"the restart number", [](PageBuilder& n) { n.restart = 6; }},
            {"the section", [](PageBuilder& n) { n.section = 2; }},
            {"the column", [](PageBuilder& n) { n.column = 0; }},
            {"the first item", [](PageBuilder& n) { n.first_item = 2; }},
            {"y", [](PageBuilder& n) { n.y = 101; }},
            {"the column top", [](PageBuilder& n) { n.col_top = 73; }},
            {"the content limit", [](PageBuilder& n) { n.content_limit = 699; }},
            {"the page number", [](PageBuilder& n) { n.number = 5; }},
            {"the body bottom", [](PageBuilder& n) { n.body_bottom = 719; }},
            {"the line number", [](PageBuilder& n) { n.line_no = 18; }},
            {"the lowest column", [](PageBuilder& n) { n.lowest_col = 301; }},
            {"the lowest piece", [](PageBuilder& n) { n.lowest = 311; }},
            {"the footer top", [](PageBuilder& n) { n.foot_top = 731; }},
            {"continuous", [](PageBuilder& n) { n.continuous = false; }},
            {"the next notes beneath the text", [](PageBuilder& n) { n.next_beneath = false; }},
            {"notes beneath the text", [](PageBuilder& n) { n.beneath = false; }},
            {"the paragraph before", [](PageBuilder& n) { n.prev->after = 7; }},
            {"the page break flag", [](PageBuilder& n) { n.page_break_flag = false; }},
            {"the next section's page", [](PageBuilder& n) { n.next_starts_page = false; }},
            {"the forced column page", [](PageBuilder& n) { n.forced_column_page = 0; }},
            {"the frame run", [](PageBuilder& n) { n.frame_run->next = 10; }},
        };
        for (const auto& c : changes) {
            PageBuilder now = b;
            c.apply(now);
            EXPECT_FALSE(same_flow_state(kept, now)) << c.what;
            EXPECT_TRUE(same_flow_state(KeptBuilder::of(now), now)) << c.what;
        }
    }
}

// A checkpoint keeps the cache keys of its stretch packed: they come back as they went in, in
// their order, whatever the stamps and hashes.
TEST(PageReuse, ACheckpointsKeysComeBackAsTheyWentIn) {
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const std::vector<std::vector<KeyUse>> lists = {
        {},
        {{7, 0}},
        {{100, 0x0123456789ABCDEFull}, {101, 1}, {102, top}, {103, 0x8000000000000000ull}},
        {{500, 5}, {499, 6}, {20, 7}, {500, 8}},  // back and forth
        {{0, 1}, {top, 2}, {0, 3}, {top / 2, 4}, {top / 2 + 1, 5}, {1ull << 63, 6}},
        {{42, 9}, {42, 9}},  // the same key twice
    };
    for (const auto& keys : lists) {
        const KeptKeys kept = KeptKeys::of(keys);
        EXPECT_EQ(kept.size(), keys.size());
        EXPECT_EQ(kept.empty(), keys.empty());
        EXPECT_EQ(kept.get(), keys);
        std::vector<KeyUse> seen;
        kept.each([&](const KeyUse& k) { seen.push_back(k); });
        EXPECT_EQ(seen, keys);
    }
}

// Once the cache outgrows the keys in use, a relayout that took pages over from the last pass
// counts the keys of their stretches as used: the layouts their paragraphs show stay, and a walk
// of the whole body afterwards finds every one of them in the cache.
TEST(PageReuse, PruningAfterARelayoutKeepsTheLayoutsOfThePagesTakenOver) {
    Document d = sample();
    LayoutCache cache;
    layout(d, cache, {});
    const std::size_t held = cache.paragraphs.size();
    for (std::uint64_t i = 0; i < 8 * 4096; ++i) cache.paragraphs[Key{(1ull << 62) + i, 7, 0, 0, 0}] = SharedPara();
    type_at(d, 120, 3, "x");
    DocLayout after = layout(d, cache, {});
    expect_same_as_fresh(d, after, "the letter typed");
    EXPECT_LE(cache.paragraphs.size(), held + 2) << "the layouts no paragraph shows are gone";
    cache.flow.reset();
    const std::uint64_t misses = cache.misses;
    layout(d, cache, {});
    EXPECT_EQ(cache.misses, misses);
}

}  // namespace page_reuse_test
}  // namespace quirewell::layout::test
