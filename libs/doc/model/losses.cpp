/*
 * Derives a short display name from a table's contents and tells whether any loss was recorded.
 * The two first_text overloads call each other, one walking rows and cells, the other blocks. They
 * share one output string, which must start empty because text in it ends the search.
 */
#include "doc/model/losses.hpp"

#include "doc/model/block.hpp"
#include "doc/model/table.hpp"

namespace quirewell::doc {

namespace {

// The first text of the table, row by row and cell by cell, nested tables included.
void first_text(const Blocks& blocks, std::string& out);

void first_text(const table::Table& table, std::string& out) {
    for (const auto& row : table.rows)
        for (const auto& cell : row.cells) {
            first_text(cell.blocks, out);
            if (!out.empty()) return;
        }
}

void first_text(const Blocks& blocks, std::string& out) {
    for (const auto& block : blocks) {
        if (const auto* p = block->para()) {
            std::string text = p->plain_text();
            std::size_t begin = text.find_first_not_of(" \t");
            if (begin != std::string::npos) {
                out = text.substr(begin);
                break;
            }
        } else if (const auto* t = block->table()) {
            first_text(*t, out);
        }
        if (!out.empty()) break;
    }
}

}  // namespace

std::string table_name_text(const table::Table& table) {
    std::string text;
    first_text(table, text);
    // Control characters become spaces before the cut, so a tab or line break also counts as a gap
    // between words.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    constexpr std::size_t kChars = 40;
    std::size_t at = 0, chars = 0;
    while (at < text.size() && chars < kChars) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++chars;
    }
    // With 40 one-byte characters kept, a space at byte 20 or later becomes the cut; with only
    // earlier spaces the word is split at 40.
    if (at < text.size()) {
        // Cut between words where the first half leaves room for it.
        if (text[at] != ' ')
            if (std::size_t space = text.rfind(' ', at); space != std::string::npos && space >= at / 2) at = space;
        text.resize(at);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += "\u2026";
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool Losses::empty() const {
    if (!tables.empty()) return false;
    // The array has a fixed size, so only a nonzero count shows a loss.
    for (std::size_t n : left_out)
        if (n) return false;
    return true;
}

}  // namespace quirewell::doc
