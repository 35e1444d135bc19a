// The package reader: any bytes either open within the limits or fail cleanly, and every part
// that opened can be looked up, related and zipped again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zip/package.hpp"

namespace fuzz_zip {

using namespace quirewell::zip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto package = Package::open(bytes);
    if (!package) return 0;
    ContentTypes types = ContentTypes::read(*package);
    (void)types.of("word/document.xml");
    (void)package->rels("");
    (void)package->rels("word/document.xml");
    for (const auto& [name, part] : package->parts) (void)package->get(name);
    PartList list(package->parts.begin(), package->parts.end());
    auto again = zip_entries(list);
    if (again) (void)Package::open(*again);
    return 0;
}

}  // namespace fuzz_zip
