#pragma once
// What the writers' list tests share: a document's numbered list with the same list restarted
// and a new instance of it that starts at 10, and list items in them.
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"

namespace quirewell::formats::numbered_lists {

// The instances of one numbered list: the list, the list counting again from 1, and the list
// starting at 10 (its id is `ten`).
struct Lists {
    std::uint32_t list = 0, again = 0, ten = 40;
};

inline Lists add_to(doc::Document& d) {
    namespace num = doc::numbering;
    Lists out;
    const auto list = d.numbering.try_add_levels(num::levels_for(num::ListKind{num::ListKind::number}), {});
    EXPECT_TRUE(list);
    const auto again = list ? d.numbering.restart(*list) : std::nullopt;
    EXPECT_TRUE(again);
    if (!list || !again) return out;
    num::Num ten = *d.numbering.num(*list);
    ten.id = out.ten;
    ten.startOverrides = {{std::uint8_t{0}, 10u}};
    d.numbering.nums.push_back(ten);
    out.list = *list;
    out.again = *again;
    return out;
}

// A paragraph of the text in the list instance, at the level.
inline doc::SharedBlock item(std::string_view text, std::uint32_t list, std::uint8_t level = 0) {
    auto p = doc::para::Paragraph::with_text(text, {});
    p.props.mut().numbering = doc::props::NumRef{list, level};
    return doc::para_block(std::move(p));
}

}  // namespace quirewell::formats::numbered_lists
