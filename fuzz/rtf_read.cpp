// The RTF reader: any bytes either fail with the signature error or give a document whose plain
// text is valid UTF-8 and whose RTF output reads back; what was read back writes and reads again
// to the same text (the first round may leave out what the writer does not keep, such as the
// content of covered cells).
// Seeds: small RTF files of other programs (code pages, tables, lists, Unicode fallbacks) and
// hand-written pieces for pictures, fields, headers, sections and deep groups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"

namespace fuzz_rtf_read {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quirewell;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto doc = formats::rtf::import(bytes);
    if (!doc) {
        if (doc.error().empty()) std::abort();
        return 0;
    }
    const std::string text = formats::txt::export_(*doc);
    if (!base::utf8::valid(text)) std::abort();
    const std::string rtf = formats::rtf::export_(*doc);
    auto back = formats::rtf::import(rtf);
    if (!back) std::abort();
    auto again = formats::rtf::import(formats::rtf::export_(*back));
    if (!again || formats::txt::export_(*again) != formats::txt::export_(*back)) std::abort();
    return 0;
}

}  // namespace fuzz_rtf_read
