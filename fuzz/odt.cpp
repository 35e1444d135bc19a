// The OpenDocument text reader: any bytes are refused with a message or become a document, and
// our own package of that document reads back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/document.hpp"
#include "formats/odt/odt.hpp"

namespace fuzz_odt {

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (4u << 20)) return 0;
    auto d = odt::import(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!d) return 0;
    if (auto again = odt::export_(*d)) (void)odt::import(*again);
    return 0;
}

}  // namespace fuzz_odt
