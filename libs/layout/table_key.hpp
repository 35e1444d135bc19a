#pragma once
// The keys of the layout's own hash tables (the cache's laid-out paragraphs, sizes and picture
// outlines): each table draws a key of its own, so that no document can make its entries collide.
#include "base/siphash.hpp"

namespace quirewell::layout {

// A fresh SipHash key: a random seed for each thread, moved on for every table.
base::SipKey fresh_table_key();

}  // namespace quirewell::layout
