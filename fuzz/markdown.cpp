// The Markdown reader: any bytes become a document, and what the writer makes of it reads
// back into a document again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/document.hpp"
#include "formats/markdown/markdown.hpp"
#include "formats/text/txt.hpp"

namespace fuzz_markdown {

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string text = txt::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto d = markdown::import(text);
    (void)markdown::import(markdown::export_(d));
    return 0;
}

}  // namespace fuzz_markdown
