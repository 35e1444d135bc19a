// The LaTeX reader over any source: it ends with a tree for every input, the tree nests
// no deeper than the reader's limits allow, and the LaTeX the writer makes of that tree reads again.
// Seeds: formulas using the commands and environments the reader knows, and nesting at the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/eq/math.hpp"
#include "doc/eq/math_latex.hpp"

namespace {

using namespace quirewell::doc;

std::size_t depth_of(const math::Row& row) {
    std::size_t deepest = 0;
    std::vector<std::pair<const math::Row*, std::size_t>> stack{{&row, 1}};
    while (!stack.empty()) {
        auto [r, d] = stack.back();
        stack.pop_back();
        if (d > deepest) deepest = d;
        for (const math::MNode& n : *r)
            math::for_each_arg(n, [&, d = d](const math::Row& a) { stack.emplace_back(&a, d + 1); });
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    math::Row row = math_latex::parse_latex(text);
    // Every argument row is entered through at most a few parse levels, and those are capped.
    if (depth_of(row) > 4 * 64) std::abort();
    math::Row again = math_latex::parse_latex(math_latex::to_latex(row));
    if (depth_of(again) > 4 * 64) std::abort();
    return 0;
}
