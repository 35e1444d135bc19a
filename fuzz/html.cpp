// The HTML reader: any bytes decode and become a document, and our HTML of that document reads
// back into a document again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/document.hpp"
#include "formats/html/html.hpp"
#include "formats/html/reader.hpp"

namespace fuzz_html {

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text = html::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto d = html::import(text);
    (void)html::import(html::export_(d));
    return 0;
}

}  // namespace fuzz_html
