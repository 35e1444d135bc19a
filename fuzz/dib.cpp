// Device-independent bitmaps: the first byte picks the source rectangle and the transfer flags,
// the rest is a packed bitmap (header, table, bits); decoding never reads outside it and a
// result holds exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "metafile/dib.hpp"
#include "metafile/dib_internal.hpp"

namespace fuzz_dib {

using namespace quirewell::metafile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::uint8_t pick = data[0];
    std::span<const std::uint8_t> packed(data + 1, size - 1);
    auto head = dib::Header::read(packed);
    if (!head) return 0;
    const std::size_t table_end = std::size_t(head->table) + 4 * std::size_t(head->colours);
    if (table_end > packed.size()) return 0;
    dib::SrcRect src{pick & 1 ? -3 : 0, pick & 2 ? 2 : 0, pick & 4 ? 5 : 0, pick & 8 ? 4 : 0};
    auto r = dib::decode_clip(packed.first(table_end), packed.subspan(table_end), pick & 16, src, {0, 0, -10, 10});
    if (!r) return 0;
    auto& img = r->first;
    if (img.rgba.size() != std::size_t(img.width) * img.height * 4) __builtin_trap();
    dib::flip(img, pick & 32, pick & 64);
    dib::prepare(img, pick & 128 ? dib::kAlphaBlend | dib::kSourceAlpha | 200u << 8 : dib::rop_flags(0x008800C6));
    return 0;
}

}  // namespace fuzz_dib
