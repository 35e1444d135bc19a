#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"

using namespace quirewell::doc;

namespace quirewell::doc {
struct Testing {
    static std::size_t chunk_count(const BlockList& l) { return l.chunk_count(); }
};
}  // namespace quirewell::doc

namespace {

SharedBlock numbered_block(int n) {
    para::Paragraph p;
    p.text = std::to_string(n);
    return para_block(std::move(p));
}

// The list holds exactly the handles of the model, in order, through indexing and iteration.
void expect_list_matches(const BlockList& list, const std::vector<SharedBlock>& model) {
    ASSERT_EQ(list.size(), model.size());
    ASSERT_EQ(list.empty(), model.empty());
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_TRUE(SharedBlock::ptr_eq(list[i], model[i])) << "index " << i;
    std::size_t i = 0;
    for (const SharedBlock& b : list) ASSERT_TRUE(SharedBlock::ptr_eq(b, model[i++]));
    std::size_t chunked = 0;
    list.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        EXPECT_FALSE(chunk.empty());
        EXPECT_LE(chunk.size(), BlockList::chunk_max);
        for (const SharedBlock& b : chunk) ASSERT_TRUE(SharedBlock::ptr_eq(b, model[chunked++]));
    });
    EXPECT_EQ(chunked, model.size());
}

}  // namespace

// Random inserts and removals of single blocks and ranges, at the ends and in the middle, keep
// the list equal to a plain vector doing the same, with every chunk between 1 and the maximum.
TEST(BlockList, MatchesAVectorUnderRandomEdits) {
    std::mt19937 rng(7);
    BlockList list;
    std::vector<SharedBlock> model;
    int next = 0;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t n = model.size();
        const auto pick = [&](std::size_t hi) { return std::uniform_int_distribution<std::size_t>(0, hi)(rng); };
        switch (pick(5)) {
        case 0:
        case 1: {
            SharedBlock b = numbered_block(next++);
            list.push_back(b);
            model.push_back(b);
            break;
        }
        case 2: {
            const std::size_t at = pick(n);
            SharedBlock b = numbered_block(next++);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), b);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), b);
            break;
        }
        case 3: {
            const std::size_t at = pick(n);
            std::vector<SharedBlock> many;
            for (std::size_t k = pick(300); k > 0; --k) many.push_back(numbered_block(next++));
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), many.begin(), many.end());
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), many.begin(), many.end());
            break;
        }
        case 4: {
            if (n == 0) break;
            const std::size_t at = pick(n - 1);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        default: {
            const std::size_t a = pick(n), b = std::min(n, a + pick(400));
            auto it = list.erase(list.begin() + static_cast<std::ptrdiff_t>(a),
                                 list.begin() + static_cast<std::ptrdiff_t>(b));
            EXPECT_EQ(it.index(), a);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
            break;
        }
        }
        ASSERT_NO_FATAL_FAILURE(expect_list_matches(list, model)) << "after step " << step;
    }
    EXPECT_GT(model.size(), 2 * BlockList::chunk_max);
    // Chunks stay reasonably full: no more than four times the fewest possible.
    EXPECT_LE(Testing::chunk_count(list), 4 * (model.size() / BlockList::chunk_max + 1));
}

// A copy shares every chunk; writing through one list copies only the chunk written, and the
// other list never sees the change.
TEST(BlockList, CopiesShareChunksUntilWritten) {
    BlockList list;
    for (int i = 0; i < 1000; ++i) list.push_back(numbered_block(i));
    const BlockList copy = list;
    EXPECT_TRUE(BlockList::same_chunks(list, copy));
    EXPECT_EQ(list, copy);

    unshare(list[500]).para()->text = "changed";
    EXPECT_EQ(copy[500]->para()->text, "500");
    EXPECT_EQ(list[500]->para()->text, "changed");
    EXPECT_FALSE(BlockList::same_chunks(list, copy));
    std::size_t shared = 0;
    for (std::size_t i = 0; i < list.size(); ++i) shared += SharedBlock::ptr_eq(list[i], copy[i]) ? 1 : 0;
    EXPECT_EQ(shared, 999u);
    EXPECT_NE(list, copy);

    // Reading a shared list through const access copies nothing.
    BlockList again = copy;
    const BlockList& view = again;
    for (const SharedBlock& b : view) (void)b->is_para();
    EXPECT_TRUE(BlockList::same_chunks(again, copy));

    // Equal contents in differently cut chunks compare equal.
    BlockList rebuilt(copy.to_vector());
    rebuilt.insert(rebuilt.begin(), numbered_block(-1));
    rebuilt.erase(rebuilt.begin());
    EXPECT_EQ(rebuilt, copy);
}

// A short list (a table cell's) holds one chunk like any other: its copies share it, and growing
// or writing one copy leaves the others as they were, also when it grows past one chunk and
// shrinks back.
TEST(BlockList, ShortListsShareTheirChunkUntilWritten) {
    const SharedBlock first = numbered_block(0);
    BlockList one{first};
    const BlockList copy = one;
    EXPECT_TRUE(BlockList::same_chunks(one, copy));
    EXPECT_EQ(Testing::chunk_count(one), 1u);

    one.push_back(numbered_block(1));
    unshare(one[0]).para()->text = "changed";
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_TRUE(SharedBlock::ptr_eq(copy[0], first));
    EXPECT_EQ(copy[0]->para()->text, "0");
    EXPECT_EQ(one[0]->para()->text, "changed");

    std::vector<SharedBlock> model = one.to_vector();
    while (model.size() <= BlockList::chunk_max) {
        model.push_back(numbered_block(static_cast<int>(model.size())));
        one.push_back(model.back());
    }
    ASSERT_NO_FATAL_FAILURE(expect_list_matches(one, model));
    EXPECT_EQ(Testing::chunk_count(one), 2u);
    const BlockList grown = one;
    one.erase(one.begin() + 1, one.end());
    model.resize(1);
    ASSERT_NO_FATAL_FAILURE(expect_list_matches(one, model));
    EXPECT_EQ(Testing::chunk_count(one), 1u);
    EXPECT_EQ(grown.size(), BlockList::chunk_max + 1);
    one.erase(one.begin());
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(Testing::chunk_count(one), 0u);
    EXPECT_EQ(one, BlockList());
    EXPECT_EQ(copy.size(), 1u);

    // A list moved from is empty and takes blocks again, whatever it held.
    for (BlockList from : {BlockList{first}, grown}) {
        const std::size_t n = from.size();
        BlockList to = std::move(from);
        EXPECT_EQ(to.size(), n);
        EXPECT_TRUE(from.empty());  // NOLINT: reused after the move on purpose
        from.push_back(first);
        EXPECT_EQ(from.size(), 1u);
        to = std::move(from);
        EXPECT_TRUE(from.empty());  // NOLINT: reused after the move on purpose
        EXPECT_TRUE(SharedBlock::ptr_eq(to[0], first));
    }
}

// A document copy (an undo step) shares the body's chunks, and an edit of one paragraph leaves
// the copy as it was.
TEST(BlockList, DocumentCopiesShareTheBody) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    Document d = Document::from_text(text);
    const Document before = d;
    EXPECT_TRUE(BlockList::same_chunks(d.body, before.body));
    ASSERT_TRUE(d.insert_text(Pos::body(1500, 0), "x", props::CharProps{}));
    EXPECT_EQ(d.body[1500]->para()->text, "xline 1500");
    EXPECT_EQ(before.body[1500]->para()->text, "line 1500");
    EXPECT_TRUE(SharedBlock::ptr_eq(d.body[10], before.body[10]));
}

// The changed span between a list and an earlier copy covers what an edit touched, whatever
// the chunks: an insertion, a removal, a replacement, nothing.
TEST(BlockList, ChangedSpanCoversTheEdit) {
    BlockList before;
    for (int i = 0; i < 1000; ++i) before.push_back(numbered_block(i));
    using Span = std::pair<std::size_t, std::size_t>;
    BlockList same = before;
    EXPECT_EQ(BlockList::changed(same, before), (Span{1000, 1000}));

    BlockList inserted = before;
    inserted.insert(inserted.begin() + 500, numbered_block(-1));
    EXPECT_EQ(BlockList::changed(inserted, before), (Span{500, 501}));

    BlockList removed = before;
    removed.erase(removed.begin() + 10, removed.begin() + 300);
    EXPECT_EQ(BlockList::changed(removed, before), (Span{10, 10}));

    BlockList replaced = before;
    replaced[999] = numbered_block(-2);
    EXPECT_EQ(BlockList::changed(replaced, before), (Span{999, 1000}));

    BlockList appended = before;
    appended.push_back(numbered_block(-3));
    EXPECT_EQ(BlockList::changed(appended, before), (Span{1000, 1001}));
    EXPECT_EQ(BlockList::changed(before, appended), (Span{1000, 1000}));
}
