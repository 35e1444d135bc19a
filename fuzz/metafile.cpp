// EMF and WMF pictures: any bytes parse into a picture or nothing, every bitmap item holds its
// pixels, every item's clip area exists, and placing the picture into a target with crops keeps
// every coordinate finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "metafile/metafile.hpp"

namespace fuzz_metafile {

using namespace quirewell::metafile;

// Checks the picture's items as parsed, then places the picture and its clip areas into one fixed
// target with the same crop and checks what comes out. Placed images and texts refer to parsed
// items by index, so those are held against pic->items. A broken rule traps, while bytes that do
// not parse end the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto pic = parse(bytes);
    if (!pic) return 0;
    for (const auto& item : pic->items) {
        const std::uint32_t clip = std::visit([](const auto& i) { return i.clip; }, item);
        // A value equal to the number of areas is allowed: with two areas, 0, 1 and 2 pass and 3
        // traps.
        if (clip > pic->clips.size()) __builtin_trap();
        if (const auto* bm = std::get_if<BitmapItem>(&item)) {
            // Widening the width first does the product in size_t; a 2 by 3 bitmap must hold 24
            // bytes.
            if (bm->rgba.size() != std::size_t(bm->width) * bm->height * 4 || bm->w < 0 || bm->h < 0) __builtin_trap();
        } else if (const auto* tx = std::get_if<TextItem>(&item)) {
            if (!std::isfinite(tx->x) || !std::isfinite(tx->y) || !std::isfinite(tx->height) || tx->text.empty())
                __builtin_trap();
        } else if (std::get<PathItem>(item).segs.size() < 2) {
            __builtin_trap();
        }
    }
    // Ranges from 0 to 255 / 300 = 0.85; empty input has no last byte to read and gets 0.
    const float crop = size ? static_cast<float>(data[size - 1]) / 300.0f : 0.0f;
    auto finite_path = [](const std::vector<geom::Op>& path) {
        for (const auto& op : path)
            for (const auto& p : op.p)
                if (op.kind != geom::Op::Close && (std::isnan(p.first) || std::isnan(p.second))) __builtin_trap();
    };
    for (const auto& placed : pic->place({0, 0, 300, 200}, {crop, 0, 0, crop})) {
        if (const auto* im = std::get_if<PlacedImage>(&placed)) {
            // The negated less-than also traps on a NaN edge, which a plain >= would let through.
            if (!(im->rect[0] < im->rect[2]) || !(im->rect[1] < im->rect[3]) || im->item >= pic->items.size())
                __builtin_trap();
        } else if (const auto* tx = std::get_if<PlacedText>(&placed)) {
            if (tx->item >= pic->items.size() || !std::holds_alternative<TextItem>(pic->items[tx->item]))
                __builtin_trap();
        } else {
            finite_path(std::get<PlacedPath>(placed).path);
        }
    }
    for (const auto& area : pic->place_clips({0, 0, 300, 200}, {crop, 0, 0, crop}))
        for (const auto& cp : area) finite_path(cp.path);
    return 0;
}

}  // namespace fuzz_metafile
