#pragma once
// The budget every reader works within, so that a small file (a package whose parts expand a
// thousandfold, a line of fifty megabytes, a binary document whose piece table claims gigabytes)
// cannot take all memory in reading or in laying out what was read. Readers count as they read
// and stop at the first limit passed; the file is then refused with a message naming that limit.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "doc/forward.hpp"
#include "doc/model/block_list.hpp"

namespace quirewell::doc::budget {

// Paragraphs of a document, table cells' and parts' included.
inline constexpr std::size_t kMaxParagraphs = 1'000'000;
// Bytes of text of one paragraph.
inline constexpr std::size_t kMaxParagraphText = std::size_t{4} << 20;
// Lines of a text file read line by line (a paragraph takes one at least): the reader stops at
// the limit before it builds anything of the lines.
inline constexpr std::size_t kMaxLines = 2 * kMaxParagraphs;
// Bytes of text of the whole document: a book of some ten thousand pages.
inline constexpr std::uint64_t kMaxText = std::uint64_t{32} << 20;

class Budget {
public:
    // Counts `bytes` more text of the paragraph being read; false once a limit is passed.
    bool text(std::size_t bytes) {
        open_text_ += bytes;
        return check();
    }
    // Counts the paragraph being read as ended; false once a limit is passed.
    bool end_paragraph() {
        ++paragraphs_;
        const bool ok = check();
        text_ += open_text_;
        open_text_ = 0;
        return ok;
    }
    // Counts one line of a text read line by line; false once more lines than the limit were
    // counted. A line's length is not held to anything here: its markup may make it many times
    // longer than its text (a paragraph formatted anew at every character), and the paragraph it
    // makes is held to the paragraph's limit once read.
    bool line();
    // Counts one whole paragraph holding `text` bytes.
    [[gnu::always_inline]] bool paragraph(std::size_t text) {
        // Between paragraphs and within every limit with it, as nearly always: counted at once,
        // as the two steps of `paragraph_in_steps` would count it.
        if (open_text_ == 0 && paragraphs_ < kMaxParagraphs && text <= kMaxParagraphText && text_ + text <= kMaxText &&
            message_.empty()) [[likely]] {
            ++paragraphs_;
            text_ += text;
            return true;
        }
        return paragraph_in_steps(text);
    }
    // Counts the paragraphs of `blocks` from index `from` on (none when it is past their end),
    // tables' cells included, for a reader that counts what it has just built.
    bool blocks(const Blocks& blocks, std::size_t from = 0);
    bool over() const { return !message_.empty(); }
    // The limit passed, as the reader's failure text ("too large to open: more than 1,000,000
    // paragraphs"); empty while within the budget.
    const std::string& message() const { return message_; }

private:
    bool check() {
        // Within every limit, as nearly always: nothing more to look at.
        if (paragraphs_ <= kMaxParagraphs && open_text_ <= kMaxParagraphText && text_ + open_text_ <= kMaxText)
            [[likely]]
            return message_.empty();
        return over_limit();
    }
    // A limit is passed: the message named, unless one was before.
    [[gnu::noinline]] bool over_limit();
    // One whole paragraph counted as its text and then its end.
    [[gnu::noinline]] bool paragraph_in_steps(std::size_t text) { return this->text(text) && end_paragraph(); }
    // Counts the paragraphs of one block, tables' cells included.
    bool block(const Block& block);

    std::size_t paragraphs_ = 0;
    std::size_t lines_ = 0;
    std::size_t open_text_ = 0;  // of the paragraph being read
    std::uint64_t text_ = 0;     // of the paragraphs counted
    std::string message_;
};

// The budget's message for a document read whole: its paragraphs counted as they lie in the
// body, the tables and the parts; empty when it is within the budget.
std::string over_budget(const Document& d);
// The same; and when the document is within the budget, `Document::ensure_nonempty` done.
std::string over_budget_or_complete(Document& d);
// The same for a reader that counted the body as it read it: `body` holds the body's paragraphs
// counted in order as the one above counts them (a table's through its cells) and nothing else.
// The body is not counted again; the parts are counted after it as above.
std::string over_budget_or_complete(Document& d, Budget body);

// The counts an edit is held to, kept from one edit to the next: a limit that applies on
// opening applies to the edit that would pass it, so that what an edit makes opens again. The
// counts are taken of the document last passed (its stories, held as they were) and brought up
// to date from the blocks an edit changed, so an edit costs what it changed, not the length.
class EditCounts {
public:
    // The budget's message when `now`, the document an edit of `before` made, passes a limit (a
    // paragraph the edit changed or made holds more text than a paragraph may, or the whole
    // document more paragraphs or text than a document may); empty otherwise, and `now` is then
    // the document counted. An edit that adds neither paragraphs nor text passes, whatever the
    // document holds. With no document counted yet, `before` is counted whole and passes as it is.
    std::string check(const Document& now, const Document& before);
    // Counts `d` whole, as the first `check` counts the document before its edit: a document
    // counted on the thread that read it is not walked again on the thread of its first edit.
    void count(const Document& d);

    // The estimate of the bytes the document counted takes as XML (`markup_estimate` of its
    // paragraphs, with the tables' rows and cells), and whether the edit last passed made it
    // grow: one that did may have taken the document's saved parts past what opening a file
    // allows, which no count here says for sure.
    std::uint64_t markup() const { return tally_.markup; }
    bool markup_grew() const { return markup_grew_; }

    struct Tally {
        std::uint64_t paragraphs = 0;
        std::uint64_t text = 0;
        std::uint64_t markup = 0;
    };

private:
    bool counted_ = false;
    Blocks body_;
    std::map<std::uint32_t, Blocks> parts_;
    Tally tally_;
    bool markup_grew_ = false;
};

}  // namespace quirewell::doc::budget
