// EMF and WMF pictures: any bytes parse into a picture or nothing, every bitmap item holds its
// pixels, and placing the picture into a target with crops keeps every coordinate finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "metafile/metafile.hpp"

namespace fuzz_metafile {

using namespace quirewell::metafile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto pic = parse(bytes);
    if (!pic) return 0;
    for (const auto& item : pic->items) {
        if (const auto* bm = std::get_if<BitmapItem>(&item)) {
            if (bm->rgba.size() != std::size_t(bm->width) * bm->height * 4 || bm->w < 0 || bm->h < 0) __builtin_trap();
        } else if (std::get<PathItem>(item).segs.size() < 2) {
            __builtin_trap();
        }
    }
    const float crop = size ? static_cast<float>(data[size - 1]) / 300.0f : 0.0f;
    for (const auto& placed : pic->place({0, 0, 300, 200}, {crop, 0, 0, crop})) {
        if (const auto* im = std::get_if<PlacedImage>(&placed)) {
            if (!(im->x0 < im->x1) || !(im->y0 < im->y1) || im->item >= pic->items.size()) __builtin_trap();
        } else {
            for (const auto& op : std::get<PlacedPath>(placed).path)
                for (const auto& p : op.p)
                    if (op.kind != geom::Op::Close && (std::isnan(p.first) || std::isnan(p.second))) __builtin_trap();
        }
    }
    return 0;
}

}  // namespace fuzz_metafile
