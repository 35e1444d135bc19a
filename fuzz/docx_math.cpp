// The equation writer over any Office Math markup: the input is an "m:oMath" element as it may
// stand in a story part. Whatever the reader makes of it, and whether the writer keeps the
// markup or rebuilds the equation (inline or display, with or without a run colour, numbered or
// not), what it writes is well-formed with the story parts' namespace declarations.
// Seeds: the equations of the fixture equation.docx (dotnet/Open-XML-SDK, MIT), one per file,
// a hand-made equation with one structure of every kind, and two hand-made pieces of markup
// that parse leniently but are not well-formed on their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "docx/common/omml.hpp"
#include "docx/write/math.hpp"
#include "xml/reader.hpp"

namespace fuzz_docx_math {

namespace {

using namespace quirewell;
using namespace quirewell::doc::math;
namespace wm = quirewell::docx::write::math;

void check(const Math& m, bool display, const std::optional<doc::props::Rgb>& color) {
    docx::W w;
    wm::write_equation(w, "a<b & \"c\"", display, m, color);
    if (!xml::well_formed(wm::wrap_ns(w.take()))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    std::string_view markup(reinterpret_cast<const char*>(data), size);
    auto root = docx::parse_ns(wm::wrap_ns(markup));
    if (!root) return 0;
    const docx::El* omath = root->child("m:oMath");
    if (!omath) return 0;
    Math read = docx::read::math::read_omath(*omath, MathJc::left);
    for (std::string kept : {read.omml, std::string(markup), std::string()}) {
        Math m = read;
        m.omml = kept;
        for (bool display : {false, true}) {
            check(m, display, std::nullopt);
            check(m, display, doc::props::Rgb{0x12, 0x34, 0x56});
        }
    }
    // The same nodes as the one row of a numbered display array.
    Math arr;
    arr.nodes = {MNode{EqArr{{read.nodes, read.nodes}}}};
    std::uint32_t counter = 0;
    if (auto numbered = wm::resolve_numbers(arr, true, counter)) check(*numbered, true, std::nullopt);
    return 0;
}

}  // namespace fuzz_docx_math
