#pragma once
// A readable text form of a laid-out paragraph, one line of text per laid-out line: its
// position, height, baseline, extent, byte range, end reason and text. Tests compare it with
// expected files that a reviewer can read in a diff.
#include <string>
#include <string_view>

#include "layout/para/types.hpp"

namespace quirewell::layout::para {

struct DumpOptions {
    bool xs = false;        // also each line's cluster positions
    bool clusters = false;  // also every cluster with its kind, range, advance and break flags
};

// Numbers are written with at most two decimals, trailing zeros dropped.
std::string dump(const ParaLayout& pl, std::string_view text, DumpOptions options = {});
// One number as `dump` writes it.
std::string dump_num(float v);

}  // namespace quirewell::layout::para
