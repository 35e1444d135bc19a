// The LaTeX reader over any source: it ends with a tree for every input, the tree nests
// no deeper than the reader's limits allow, and the LaTeX the writer makes of that tree reads again.
// Seeds: formulas using the commands and environments the reader knows, and nesting at the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doc/eq/math.hpp"
#include "doc/eq/math_latex.hpp"
#include "math_depth.hpp"

namespace fuzz_math_latex {

namespace {
using namespace quirewell::doc;
using quirewell::fuzz::math_depth;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    math::Row row = math_latex::parse_latex(text);
    // Every argument row is entered through at most a few parse levels, and those are capped.
    if (math_depth(row) > 4 * 64) std::abort();
    math::Row again = math_latex::parse_latex(math_latex::to_latex(row));
    if (math_depth(again) > 4 * 64) std::abort();
    return 0;
}

}  // namespace fuzz_math_latex
