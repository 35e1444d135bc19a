#include "doc/model/budget.hpp"

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/table.hpp"

namespace quirewell::doc::budget {

namespace {

// 1000000 as "1,000,000".
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

bool Budget::blocks(const Blocks& blocks, std::size_t from) {
    if (from >= blocks.size()) return !over();
    for (auto it = blocks.begin() + static_cast<std::ptrdiff_t>(from); it != blocks.end(); ++it) {
        const SharedBlock& block = *it;
        if (const auto* p = block->para()) {
            if (!paragraph(p->text.size())) return false;
        } else if (const auto* t = block->table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells)
                    if (!this->blocks(cell.blocks)) return false;
        }
    }
    return !over();
}

bool Budget::check() {
    if (!message_.empty()) return false;
    if (paragraphs_ > kMaxParagraphs)
        message_ = "too large to open: more than " + grouped(kMaxParagraphs) + " paragraphs";
    else if (open_text_ > kMaxParagraphText)
        message_ = "too large to open: a paragraph of more than " + grouped(kMaxParagraphText >> 20) + " MiB of text";
    else if (text_ + open_text_ > kMaxText)
        message_ = "too large to open: more than " + grouped(kMaxText >> 20) + " MiB of text";
    return message_.empty();
}

bool Budget::line(std::size_t bytes) {
    if (!message_.empty()) return false;
    if (++lines_ > kMaxLines)
        message_ = "too large to open: more than " + grouped(kMaxLines) + " lines";
    else if (bytes > kMaxParagraphText)
        message_ = "too large to open: a paragraph of more than " + grouped(kMaxParagraphText >> 20) + " MiB of text";
    return message_.empty();
}

bool Budget::text(std::size_t bytes) {
    open_text_ += bytes;
    return check();
}

bool Budget::end_paragraph() {
    ++paragraphs_;
    const bool ok = check();
    text_ += open_text_;
    open_text_ = 0;
    return ok;
}

std::string over_budget(const Document& d) {
    Budget b;
    if (b.blocks(d.body))
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    return b.message();
}

}  // namespace quirewell::doc::budget
