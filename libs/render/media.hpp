#pragma once
// Pictures prepared for drawing, and the two process-wide caches that keep them: decoded raster
// pictures (`pixmap_for`) and parsed metafiles (`vector_for`), keyed by media name and valid
// while the media buffer stays the same object. Each cache holds at most 256 entries and
// 128 MiB and is emptied whole when an admission would pass a limit; an entry that alone costs
// more is not kept. A raster picture is decoded at the resolution it is drawn at (a power-of-two
// reduction of its own, made while it is decoded, and no wider or taller than the rasteriser
// draws), never whole: four photographs of 11,500 pixels a side took 2.4 GB to show.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared.hpp"
#include "layout/display/picture_text.hpp"
#include "metafile/metafile.hpp"

namespace quirewell::render {

// Premultiplied pixels as 32-bit words 0xAARRGGBB, rows from the top, 1 to 65,535 a side.
struct Pixmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> px;
    // The picture's sides were divided by this while it was decoded (a power of two): 1 for a
    // picture at its own resolution.
    std::uint32_t reduced_by = 1;

    // Premultiplied (r, g, b, a) of one pixel.
    std::array<std::uint8_t, 4> rgba(std::uint32_t x, std::uint32_t y) const;
};
using PixmapPtr = std::shared_ptr<const Pixmap>;

// A metafile picture ready for repeated drawing: the bitmaps of its items moved out into
// premultiplied pixmaps and its texts shaped, one slot per item (none for paths, refused
// bitmaps and texts that give no glyphs).
struct Vector {
    metafile::Picture picture;
    std::vector<PixmapPtr> pixmaps;
    std::vector<std::shared_ptr<const layout::display::PictureText>> texts;
};
using VectorPtr = std::shared_ptr<const Vector>;

using MediaMap = std::map<std::string, base::Shared<std::vector<std::uint8_t>>>;

// The widest and tallest picture the rasteriser draws, in pixels.
inline constexpr std::uint32_t kMaxDrawnSide = 32767;

// Straight RGBA (4 × width × height bytes) premultiplied into a pixmap; none for a bad size.
std::optional<Pixmap> premul_pixmap(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);
// Sides that ask for a picture's own resolution.
inline constexpr std::uint32_t kFullSize = 0xFFFFFFFF;
// A raster picture recognised by its content, decoded within the limits (reduced while decoded
// to the size it is drawn at) and premultiplied.
std::optional<Pixmap> decode_pixmap(std::span<const std::uint8_t> bytes, std::uint32_t drawn_width = kFullSize,
                                    std::uint32_t drawn_height = kFullSize);

bool is_metafile(std::span<const std::uint8_t> bytes);
// The natural size of a metafile, its longer side reduced to 1,584, and "emf" or "wmf".
struct MetafileSize {
    float width = 0;
    float height = 0;
    std::string ext;
};
std::optional<MetafileSize> metafile_size(std::span<const std::uint8_t> bytes);
Vector build_vector(metafile::Picture picture);

// The decoded picture under `name`, to be drawn over drawn_width × drawn_height device pixels:
// from the cache when its buffer is unchanged and the cached pixmap has at least the resolution
// that size needs, else decoded at that size (without the cache's lock: two threads that miss
// it both decode, and the later one's entry replaces the earlier).
PixmapPtr pixmap_for(const MediaMap& media, std::string_view name, std::uint32_t drawn_width = kFullSize,
                     std::uint32_t drawn_height = kFullSize);
// The prepared metafile of a buffer found under `name`; none (logged once) when unreadable.
VectorPtr vector_for(std::string_view name, const base::Shared<std::vector<std::uint8_t>>& source);

// Crop fractions (left, top, right, bottom) clamped to 0..0.95, 0 when not finite.
std::array<double, 4> sanitize_crop(const std::array<float, 4>& crop);

struct CacheStats {
    std::size_t entries = 0;
    std::uint64_t bytes = 0;
    std::uint64_t decodes = 0;  // pictures decoded since the process began (image cache)
};
CacheStats image_cache_stats();

}  // namespace quirewell::render
