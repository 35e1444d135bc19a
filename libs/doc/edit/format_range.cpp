// Character formatting of ranges, paragraph formatting of selections, and restyling.
#include <algorithm>

#include "base/try.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {

std::expected<void, DocError> Document::format_range(const Pos& a, const Pos& b,
                                                     FunctionRef<void(props::CharProps&)> change) {
    auto [s, e] = edit::order(a, b);
    for (const auto& path : paths_between(s, e)) {
        para::Paragraph& para_ = *QW_TRY(para_mut(s.story, path));
        const std::size_t len = para_.text.size();
        const auto lo = path == s.path ? static_cast<std::size_t>(std::min<std::uint64_t>(s.off, SIZE_MAX)) : 0;
        const auto hi = path == e.path ? static_cast<std::size_t>(std::min<std::uint64_t>(e.off, SIZE_MAX)) : len;
        if (auto r = para_.format(lo, hi, change); !r) return r;
        if (lo != 0 || hi != len) continue;
        // The whole paragraph: its mark takes the change too, but never a hyperlink.
        std::optional<std::string> style = para_.mark->style;
        change(para_.mark.mut());
        if (para_.mark->link) {
            para_.mark.mut().link.reset();
            para_.mark.mut().style = style == "Hyperlink" ? std::nullopt : std::move(style);
        }
        para_.touch();
    }
    return {};
}

std::expected<void, DocError> Document::format_paragraphs(const Pos& a, const Pos& b,
                                                          FunctionRef<void(props::ParaProps&)> change) {
    auto [s, e] = edit::order(a, b);
    for (const auto& path : para_paths_in(s, e)) {
        para::Paragraph* p = QW_TRY(para_mut(s.story, path));
        change(p->props.mut());
        p->touch();
    }
    return {};
}

std::size_t Document::restyle(std::string_view from, std::optional<std::string_view> to) {
    std::size_t total = 0;
    auto visit = [&](Blocks& blocks) {
        for (auto& b : blocks)
            if (edit::uses_style(*b, from, 0)) total += edit::restyle_block(unshare(b), from, to, 0);
    };
    visit(body);
    for (auto& [_, part] : parts) visit(part.blocks);
    return total;
}

}  // namespace quirewell::doc

namespace quirewell::doc::edit {
namespace {

// Tables are followed through sixteen levels, the top-level table counting as the first.
constexpr std::size_t kLevels = limits::kTableDepth;

bool para_uses(const para::Paragraph& p, std::string_view name) {
    if (p.props->style == name || p.mark->style == name) return true;
    return std::any_of(p.runs.begin(), p.runs.end(), [&](const para::Run& r) { return r.props->style == name; });
}

}  // namespace

bool uses_style(const Block& block, std::string_view name, std::size_t depth) {
    if (const auto* p = block.para()) return para_uses(*p, name);
    if (depth >= kLevels) return false;
    for (const auto& row : block.table()->rows)
        for (const auto& cell : row.cells)
            for (const auto& b : cell.blocks)
                if (uses_style(*b, name, depth + 1)) return true;
    return false;
}

std::size_t restyle_block(Block& block, std::string_view from, std::optional<std::string_view> to, std::size_t depth) {
    if (auto* p = block.para()) {
        bool changed = false;
        auto fix = [&](std::optional<std::string>& style) {
            if (!style || *style != from) return;
            if (to)
                *style = std::string(*to);
            else
                style.reset();
            changed = true;
        };
        // Only the records that name the style are written (and so copied when shared).
        auto fix_in = [&](auto& props) {
            if (props->style && *props->style == from) fix(props.mut().style);
        };
        fix_in(p->props);
        fix_in(p->mark);
        for (auto& r : p->runs) fix_in(r.props);
        if (!changed) return 0;
        p->normalize();
        p->touch();
        return 1;
    }
    if (depth >= kLevels) return 0;
    std::size_t n = 0;
    for (auto& row : block.table()->rows) {
        for (auto& cell : row.cells) {
            for (auto& b : cell.blocks) {
                const bool examine = b->is_para() || depth + 1 < kLevels;
                if (examine && uses_style(*b, from, depth + 1)) n += restyle_block(unshare(b), from, to, depth + 1);
            }
        }
    }
    return n;
}

}  // namespace quirewell::doc::edit
