// Compound-file reader: opening, listing, looking up and reading every stream must never
// crash, hang or allocate beyond the input's size; whatever reads back must write and read
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cfb/cfb.hpp"

namespace fuzz_cfb {

namespace cfb = quirewell::cfb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = cfb::File::open(cfb::ByteView(data, size));
    if (!file) return 0;
    std::vector<cfb::Bytes> contents;
    std::vector<cfb::NewStream> streams;
    for (const auto& e : file->entries()) {
        (void)file->is_storage(e.path);
        if (e.kind != cfb::Kind::stream) continue;
        auto bytes = file->read(e.path);
        if (!bytes) continue;
        contents.push_back(std::move(*bytes));
        streams.push_back({e.path, {}});
    }
    (void)file->read("/EncryptionInfo");
    (void)file->is_stream("/WordDocument");
    for (std::size_t i = 0; i < streams.size(); ++i) streams[i].data = contents[i];
    auto written = cfb::write(streams);
    if (!written) return 0;  // names that a writer may not use (duplicates, forbidden characters)
    auto again = cfb::File::open(*written);
    if (!again) std::abort();
    for (std::size_t i = 0; i < streams.size(); ++i) {
        auto bytes = again->read(streams[i].path);
        if (!bytes || *bytes != contents[i]) std::abort();
    }
    return 0;
}

}  // namespace fuzz_cfb
