#pragma once
// Blocks: a paragraph or a table. Stories hold their blocks through shared pointers and copy
// a block before its first change (`unshare`), so copies of a document share unchanged blocks.
// A table is held in its block: it takes no more room than a paragraph does (88 bytes against 112).
#include <utility>
#include <variant>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/forward.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"

namespace quirewell::doc {

struct Block {
    std::variant<para::Paragraph, table::Table> v;

    // An empty paragraph, made as such: a defaulted constructor would have every new record
    // cleared byte by byte first.
    Block() {}                                       // NOLINT(modernize-use-equals-default)
    Block(const para::Paragraph& p) : v(p) {}        // NOLINT: implicit by design
    Block(para::Paragraph&& p) : v(std::move(p)) {}  // NOLINT: implicit by design
    Block(table::Table t) : v(std::move(t)) {}       // NOLINT: implicit by design
    // A paragraph made in its place from these arguments of its constructor.
    template <class... A>
    explicit Block(std::in_place_t, A&&... a) : v(std::in_place_index<0>, std::forward<A>(a)...) {}

    bool is_para() const { return v.index() == 0; }
    bool is_table() const { return v.index() == 1; }
    para::Paragraph* para() { return std::get_if<para::Paragraph>(&v); }
    const para::Paragraph* para() const { return std::get_if<para::Paragraph>(&v); }
    table::Table* table() { return std::get_if<table::Table>(&v); }
    const table::Table* table() const { return std::get_if<table::Table>(&v); }

    bool operator==(const Block&) const = default;
};

// Write access to the block a holder points at, copying it first when it is shared.
inline Block& unshare(SharedBlock& b) { return b.make_mut(); }
// A paragraph wrapped into a new shared block (made in its place there).
inline SharedBlock para_block(para::Paragraph p) { return SharedBlock::make(std::move(p)); }

}  // namespace quirewell::doc
