#pragma once
// What paragraph layout asks of the layout pass for fields and note marks: the page being
// laid out, the pages at which earlier parts of the paragraph were placed, and note numbers.
// The page layout owns one per pass and hands it to every paragraph it lays out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/text/num_format.hpp"
#include "layout/styleref.hpp"

namespace quirewell::layout {

struct NoteNum {
    std::size_t section_index = 0;
    std::uint32_t number = 1;
    std::uint32_t ordinal = 1;
    doc::NumFormat format{doc::NumFormat::decimal};
};

// The bookmark page table: bookmark name to (page number, page number format).
using BookmarkPages = std::map<std::string, std::pair<std::uint32_t, doc::NumFormat>>;

struct FieldCtx {
    // While headers and footers are laid out: the body's style index and the page's position.
    std::optional<std::pair<std::shared_ptr<const StyleIndex>, StylePos>> styleref;
    // (byte offset, page number) of the current paragraph's pieces, ascending by offset.
    std::vector<std::pair<std::size_t, std::uint32_t>> page_starts;
    // The numbers of the pass's notes, and the document's title, author and file name: shared
    // read-only values for the whole pass.
    base::Shared<std::map<std::uint32_t, NoteNum>> notes;
    base::Shared<std::string> title;
    base::Shared<std::string> author;
    base::Shared<std::string> file_name;
    // PAGEREF targets and their hash (0 while no PAGEREF field needs them).
    base::Shared<BookmarkPages> bookmarks;
    std::uint64_t bookmarks_hash = 0;
    std::uint32_t page = 1;
    std::uint32_t page_count = 1;
    std::uint32_t section_pages = 1;
    std::uint32_t section = 1;  // 1-based
    doc::NumFormat page_format{doc::NumFormat::decimal};

    // The hash of the texts the paragraph's STYLEREF fields show from the position (1 for
    // none); 0 without a position.
    std::uint64_t styleref_key(const doc::para::Paragraph& p) const;
    // The hash of the title, author and file name (what TITLE, AUTHOR and FILENAME show), which
    // keys the paragraphs showing them: without it the cache would keep showing an old title.
    std::uint64_t props_key() const;
    // A note's number in the section's note format, or 1 in `fmt` when the note is not numbered.
    std::string note_mark(std::uint32_t id, doc::NumFormat fmt) const;
};

// The first word of a field code without leading "=", in ASCII upper case.
std::string field_name(std::string_view instr);
using doc::NumFormat;

// The number format a `\*` switch names, or none.
std::optional<NumFormat> format_switch(std::string_view instr);
// "{ " + the trimmed instruction + " }".
std::string field_code_text(std::string_view instr);
// The text a field shows on a page and whether it depends on the page.
std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           std::uint32_t page);

}  // namespace quirewell::layout
