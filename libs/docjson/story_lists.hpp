#pragma once
// The block lists of a snapshot: every block list of a document (its stories' and those of their
// table cells) in the order its text holds them, and its style list. Gathered while a snapshot is
// written, they let the copy read back from the file take the very blocks and styles of the
// document that was written wherever they read back equal to the ones in their place, so that
// checking a copy holds memory only for what differs and for the block being read, not for a
// second document. A copy of a document that differs from the written one only shares less.
// Read back alone, the copy of a 5,000-page document (a 16 MB snapshot) took 437 MiB more at the
// peak of writing and checking it, and 518 ms instead of 281 ms; matched, 7 MiB more.
#include <cstddef>
#include <functional>
#include <vector>

namespace quirewell::doc {
class BlockList;
namespace styles {
class StyleList;
}
}  // namespace quirewell::doc

namespace quirewell::docjson {

struct StoryLists {
    // Writing appends each block list; reading matches the lists in that order.
    std::vector<const doc::BlockList*> lists;
    std::size_t next = 0;  // reading: the next block list met
    // The same for style lists: a style list read whole equal to its counterpart is that list.
    std::vector<const doc::styles::StyleList*> styles;
    std::size_t next_styles = 0;
    // Reading: whether the blocks and styles read are kept. A read that only checks a text (a
    // scan for the copies worth listing) keeps none: each is read whole, then dropped, and the
    // document read holds no story's blocks and no styles.
    bool keep = true;
    // Reading: told the position in the text after each block is read, with or without lists to
    // match (what lies before it is no longer needed but to word a failure).
    std::function<void(const char*)> passed;
};

}  // namespace quirewell::docjson
