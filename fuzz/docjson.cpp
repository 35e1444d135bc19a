// The native document reader: any bytes either fail with an error value or give a document
// that writes as a native file and as a snapshot, reads back equal, and writes the same bytes
// again. Seeds: small native documents written by the writer (a paragraph with runs, objects,
// an equation, a table in a table, the settings and parts), and a few malformed texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>

#include "docjson/docjson.hpp"
#include "docjson/snapshot.hpp"

namespace quirewell::docjson::detail {
// The compact snapshot written into memory (docjson/write.cpp).
std::expected<std::string, Error> snapshot_text(std::uint64_t budget, std::uint32_t version, const RecoveryInfo& info,
                                                std::uint64_t generation, const doc::Document& doc);
}  // namespace quirewell::docjson::detail

namespace fuzz_docjson {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quirewell;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto doc = docjson::document_from_json(bytes);
    if (!doc) {
        if (doc.error().message.empty()) std::abort();
        return 0;
    }
    auto text = docjson::write_native(*doc);
    if (!text) std::abort();
    auto back = docjson::document_from_json(*text);
    if (!back || !(*back == *doc)) std::abort();
    auto again = docjson::write_native(*back);
    if (!again || *again != *text) std::abort();
    // A snapshot wraps the document one level deeper: it may refuse what a native file takes.
    auto snap = docjson::detail::snapshot_text(docjson::kMaxSnapshotBytes, 1, {"i", "n", "t"}, 1, *doc);
    if (snap) {
        auto snap_back = docjson::snapshot_from_json(std::make_unique<std::stringbuf>(std::string(*snap)));
        if (!snap_back || !(snap_back->document == *doc)) std::abort();
    }
    return 0;
}

}  // namespace fuzz_docjson
