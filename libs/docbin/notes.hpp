#pragma once
// Footnote and endnote tables, the count of the comments, and the bookmark tables of the main text.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "docbin/bytes.hpp"
#include "docbin/fib.hpp"
#include "docbin/walk.hpp"

namespace quirewell::docbin::notes {

// The CPs of a table of CPs followed by data elements of `d` bytes.
std::optional<std::vector<std::uint32_t>> plc_of(ByteView table, std::uint32_t fc, std::uint32_t lcb, std::uint32_t d);
// (reference CP, text start, text end) for each note.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> parse_notes(ByteView table, const Fib& fib,
                                                                                 std::size_t ref_pair,
                                                                                 std::size_t text_pair);
// How many comments the annotation reference table lists (none when their story is empty).
std::size_t comment_count(ByteView table, const Fib& fib);
std::vector<std::pair<std::uint32_t, Mark>> parse_bookmarks(ByteView table, const Fib& fib);
std::string sttb_strings(ByteView units, std::size_t count);

}  // namespace quirewell::docbin::notes
