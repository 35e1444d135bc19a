/*
 * Finds the fields of a story by pairing start and end marks, then puts them in order of their
 * starts. scan_story calls scan with an empty path; scan walks the blocks, extends that shared
 * path in place and calls itself for table cells. Each call keeps its own stack of open starts, so
 * a pair cannot cross a cell border. Marks without a partner go to the stray list.
 */
#include "doc/model/fields.hpp"

#include <algorithm>
#include <limits>

#include "doc/limits.hpp"
#include "doc/text/chars.hpp"

namespace quirewell::doc::fields {
namespace {

// Clamps instead of wrapping, so an index beyond 32 bits cannot pass for a small one.
std::uint32_t index32(std::size_t i) {
    return i > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(i);
}

}  // namespace

void scan(StoryRef story, const Blocks& blocks, Path& prefix, std::size_t depth, Scan& out) {
    if (depth > limits::kTableDepth) return;
    struct Open {
        std::string instr;
        bool locked;
        Pos at;
    };
    std::vector<Open> stack;
    for (std::size_t bi = 0; bi < blocks.size(); ++bi) {
        prefix.ix.push_back(index32(bi));
        const Block& b = *blocks[bi];
        if (const auto* t = b.table()) {
            for (std::size_t r = 0; r < t->rows.size(); ++r) {
                for (std::size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    prefix.ix.push_back(index32(r));
                    prefix.ix.push_back(index32(c));
                    scan(story, t->rows[r].cells[c].blocks, prefix, depth + 1, out);
                    // Each level must leave the path as it found it, because the caller goes on
                    // using it.
                    prefix.ix.resize(prefix.ix.size() - 2);
                }
            }
        } else if (const auto* p = b.para()) {
            std::size_t k = 0;
            for (std::size_t off = p->text.find(chars::kObject); off != std::string::npos;
                 off = p->text.find(chars::kObject, off + chars::kObjectLen), ++k) {
                // The k-th object character in the text belongs to objects[k]; a surplus character
                // has no object to look up.
                if (k >= p->objects.size()) break;
                const auto& o = p->objects[k];
                if (const auto* fs = o.as<para::obj::FieldStart>()) {
                    stack.push_back({fs->instr, fs->locked, Pos{story, prefix, off}});
                } else if (o.is<para::obj::FieldEnd>()) {
                    if (stack.empty()) {
                        out.stray.emplace_back(prefix, off);
                    } else {
                        Open top = std::move(stack.back());
                        stack.pop_back();
                        // The depth is taken after the pop: with B nested in A, B closes first
                        // with depth 1, then A with depth 0.
                        out.ranges.push_back({std::move(top.at), Pos{story, prefix, off}, std::move(top.instr),
                                              top.locked, stack.size()});
                    }
                }
            }
        }
        prefix.ix.pop_back();
    }
    for (auto& o : stack) out.stray.emplace_back(std::move(o.at.path), static_cast<std::size_t>(o.at.off));
}

Scan scan_story(StoryRef story, const Blocks& blocks) {
    Scan s;
    Path prefix;
    scan(story, blocks, prefix, 0, s);
    // Ranges were appended as their ends were met, so an outer field follows its inner ones until
    // this sort.
    std::stable_sort(s.ranges.begin(), s.ranges.end(), [](const FieldRange& a, const FieldRange& b) {
        if (a.start.path != b.start.path) return a.start.path < b.start.path;
        return a.start.off < b.start.off;
    });
    return s;
}

}  // namespace quirewell::doc::fields
