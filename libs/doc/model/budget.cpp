#include "doc/model/budget.hpp"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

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

bool Budget::block(const Block& block) {
    if (const auto* p = block.para()) return paragraph(p->text.size());
    if (const auto* t = block.table())
        for (const auto& row : t->rows)
            for (const auto& cell : row.cells)
                if (!blocks(cell.blocks)) return false;
    return true;
}

bool Budget::blocks(const Blocks& blocks, std::size_t from) {
    const std::size_t size = blocks.size();
    if (from >= size) return !over();
    // A reader counts the one block it has just added: the last, reached without looking for
    // the chunk that holds it.
    if (from + 1 == size) return block(*blocks.back()) && !over();
    // Else the chunks are read in order: no block is looked for by its index.
    bool ok = true;
    std::size_t at = 0;
    blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        const std::size_t end = at + chunk.size();
        for (std::size_t i = std::max(at, from); ok && i < end; ++i) {
            // Paragraphs, nearly every block, counted here; tables through their cells.
            const Block& b = *chunk[i - at];
            const auto* p = b.para();
            ok = p ? paragraph(p->text.size()) : block(b);
        }
        at = end;
    });
    return ok && !over();
}

bool Budget::over_limit() {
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

std::string over_budget(const Document& d) {
    Budget b;
    if (b.blocks(d.body))
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    return b.message();
}

std::string over_budget_or_complete(Document& d) {
    Budget b;
    std::vector<std::size_t> to_fill;
    bool ok = true;
    std::size_t at = 0;
    // The blocks lie apart in memory, long since written: each is asked for a few ahead.
    constexpr std::size_t kAhead = 16;
    std::as_const(d.body).for_each_chunk([&](std::span<const SharedBlock> chunk) {
        for (std::size_t i = 0; ok && i < chunk.size(); ++i) {
            if (i + kAhead < chunk.size()) __builtin_prefetch(&*chunk[i + kAhead]);
            const Block& block = *chunk[i];
            if (const auto* p = block.para()) {
                ok = b.paragraph(p->text.size());
            } else if (const auto* t = block.table()) {
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells)
                        if (ok) ok = b.blocks(cell.blocks);
                if (Document::has_cell_to_fill(*t)) to_fill.push_back(at + i);
            }
        }
        at += chunk.size();
    });
    if (ok && !b.over())
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    if (b.over()) return b.message();
    d.ensure_nonempty(to_fill);
    return {};
}

std::string over_budget_or_complete(Document& d, Budget b, std::span<const std::size_t> tables_to_fill) {
    if (!b.over())
        for (const auto& [id, part] : d.parts)
            if (!b.blocks(part.blocks)) break;
    if (b.over()) return b.message();
    d.ensure_nonempty(tables_to_fill);
    return {};
}

}  // namespace quirewell::doc::budget
