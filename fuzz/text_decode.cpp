// Text decoding: any bytes decode to valid UTF-8 (by detection, and by the label the first
// bytes name), the sniffer answers, and a plain-text document read from them writes back as
// valid UTF-8 that reads as the same paragraphs (page breaks, which plain text does not keep,
// become paragraph ends: a run of them ends the paragraph before it, and one at the start of a
// paragraph vanishes; a U+FEFF that begins the text reads back as a byte-order mark).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "formats/text/txt.hpp"

namespace fuzz_text_decode {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quirewell;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!base::utf8::valid(formats::txt::decode(bytes))) std::abort();
    (void)formats::txt::is_text(bytes);
    // The first line names an encoding label, the rest is decoded in it.
    const std::size_t nl = bytes.find('\n');
    if (nl != std::string_view::npos && nl < 40) {
        auto as = formats::txt::decode_as(bytes.substr(nl + 1), bytes.substr(0, nl));
        if (as && !base::utf8::valid(*as)) std::abort();
    }
    const doc::Document d = formats::txt::import(bytes);
    const std::string text = formats::txt::export_(d);
    if (!base::utf8::valid(text)) std::abort();
    const doc::Document back = formats::txt::import(text);
    std::string before;
    bool line_start = true;
    const std::string original = d.story_text(doc::StoryRef::Body(), false);
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (original[i] == '\f') {
            while (i + 1 < original.size() && original[i + 1] == '\f') ++i;
            if (!line_start) before += '\n';
            line_start = true;
            continue;
        }
        before += original[i];
        line_start = original[i] == '\n';
    }
    if (before.starts_with("\uFEFF")) before.erase(0, 3);
    if (back.story_text(doc::StoryRef::Body(), false) != before) std::abort();
    return 0;
}

}  // namespace fuzz_text_decode
