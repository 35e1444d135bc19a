#include "doc/edit/edit.hpp"

namespace quirewell::doc::edit {

void each_para(const Block& block, FunctionRef<void(const para::Paragraph&)> fn) {
    if (const auto* p = block.para()) {
        fn(*p);
        return;
    }
    // Pending blocks in reverse reading order, so that the back is the next one.
    std::vector<const Block*> pending{&block};
    while (!pending.empty()) {
        const Block* b = pending.back();
        pending.pop_back();
        if (const auto* p = b->para()) {
            fn(*p);
            continue;
        }
        const auto& t = *b->table();
        for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
            for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
                for (auto k = c->blocks.rbegin(); k != c->blocks.rend(); ++k) pending.push_back(&**k);
    }
}

void each_para_mut(Block& block, FunctionRef<void(para::Paragraph&)> fn) {
    if (auto* p = block.para()) {
        fn(*p);
        return;
    }
    std::vector<Block*> pending{&block};
    while (!pending.empty()) {
        Block* b = pending.back();
        pending.pop_back();
        if (auto* p = b->para()) {
            fn(*p);
            continue;
        }
        auto& t = *b->table();
        for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
            for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
                for (auto k = c->blocks.rbegin(); k != c->blocks.rend(); ++k) pending.push_back(&unshare(*k));
    }
}

std::pair<Pos, Pos> order(const Pos& a, const Pos& b) {
    if (!(b < a)) return {a, b};
    return {b, a};
}

}  // namespace quirewell::doc::edit
