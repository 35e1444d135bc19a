// The LaTeX reader: any bytes become a document, and what the writer makes of it reads
// back into a document again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/document.hpp"
#include "formats/latex/latex.hpp"

namespace fuzz_latex {

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto d = latex::import(bytes);
    (void)latex::import(latex::export_(d));
    return 0;
}

}  // namespace fuzz_latex
