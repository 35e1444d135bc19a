// The row store every workbook reader fills, and the capped append of cell texts.
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet {

// Stores rows without their trailing empty cells, under running totals of rows, cells and text
// bytes, and appends cell text under a limit counted in UTF-8 characters. A row with no text is
// dropped before it counts, however often it repeats. Reaching a limit is no error: the rest is
// silently left out.
void Grid::push(Row row, std::uint64_t repeat) {
    while (!row.empty() && row.back().empty()) row.pop_back();
    if (row.empty()) return;
    for (std::uint64_t i = 0; i < repeat; ++i) {
        if (rows.size() >= kMaxRows || cells >= kMaxCells) return;
        Row copy = row;
        // At least 1 here because of the check above, so the last row is shortened to fit.
        const std::size_t budget = kMaxCells - cells;
        if (copy.size() >= budget) copy.resize(budget);
        std::size_t size = 0;
        for (const std::string& t : copy) size += t.size();
        // Subtracting from the limit avoids overflow, as `bytes` never exceeds it. A row whose
        // text does not fit is dropped whole, with its remaining repeats.
        if (size > kMaxTextBytes - bytes) return;
        bytes += size;
        cells += copy.size();
        rows.push_back(std::move(copy));
    }
}

// Recounts the whole text on each call; for many small pieces the form with a running count is
// cheaper.
void push_capped(std::string& text, std::string_view piece) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    push_capped(text, count, piece);
}

// `chars` must be the number of characters already in `text`, and is kept up to date here.
void push_capped(std::string& text, std::size_t& chars, std::string_view piece) {
    if (chars >= kMaxCellChars) return;
    std::size_t room = kMaxCellChars - chars;
    std::size_t end = 0;
    while (end < piece.size()) {
        if ((static_cast<unsigned char>(piece[end]) & 0xC0) != 0x80) {
            // Only the first byte of a character uses up room, so the cut falls between characters
            // and never inside one.
            if (room == 0) break;
            --room;
        }
        ++end;
    }
    chars = kMaxCellChars - room;
    text.append(piece.substr(0, end));
}

}  // namespace quirewell::formats::sheet
