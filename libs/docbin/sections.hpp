#pragma once
// Sections: the page setup of each section and where it ends, and the table of header and
// footer stories.
#include <cstdint>
#include <utility>
#include <vector>

#include "doc/props/section_props.hpp"
#include "docbin/bytes.hpp"
#include "docbin/fib.hpp"
#include "docbin/source.hpp"

namespace quirewell::docbin {

struct Section {
    doc::section::SectionProps props;
    std::uint32_t end = 0;
};

namespace sections {

std::vector<Section> parse(const Source& main, ByteView table, const Fib& fib);
std::vector<std::pair<std::uint32_t, std::uint32_t>> header_stories(ByteView table, const Fib& fib);

}  // namespace sections
}  // namespace quirewell::docbin
