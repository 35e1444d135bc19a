#pragma once
// The word counts of paragraph texts, kept from one count of a document to the next. Blocks are
// shared and never change, so a paragraph that is the same object as at the last count has the
// same words: a count after an edit reads only the paragraphs the edit made. The paragraphs are
// remembered in the order the last count met them, so a count walks that list beside its own,
// looking a few places ahead where paragraphs went. Each count keeps the blocks it met alive, so
// that no other block can take an address that is remembered. A count after an edit of one
// paragraph of 100,000 takes 1.3 ms instead of 4.5 ms (bench_doc, BM_WordCountAfterAnEdit).
#include <cstddef>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/block_list.hpp"

namespace quirewell::doc {

class WordCountMemo {
public:
    // The words of the paragraph `para` held by `block`.
    std::size_t text_words(const SharedBlock& block, const para::Paragraph& para);
    // Ends a count: what it did not meet is let go. The holder ends each whole count (the body's,
    // or the body's with the notes and text boxes) it makes through the memo.
    void end_count();
    // Paragraphs served from the last count, since the memo was made.
    std::size_t reused() const { return reused_; }

private:
    struct Entry {
        SharedBlock block;
        std::size_t words = 0;
    };
    std::vector<Entry> last_, current_;
    std::size_t next_ = 0;  // where in `last_` the count is
    std::size_t reused_ = 0;
};

}  // namespace quirewell::doc
