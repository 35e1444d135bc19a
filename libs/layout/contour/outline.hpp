#pragma once
// Wrap outlines of pictures and shapes: the stored wrap polygon, a shape's preset outline, or
// an outline traced from a picture's transparency, as fractions of the object's box. Traced
// outlines are cached per picture and crop.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "geom/geometry.hpp"
#include "layout/table_key.hpp"

namespace quirewell::layout::contour {

using Outline = std::shared_ptr<const std::vector<std::pair<float, float>>>;

// The picture an outline was traced from: its media name, the very bytes (held, so that a
// replaced picture cannot be mistaken for the one cached) and the crop.
struct PictureKey {
    std::string name;
    doc::Bytes bytes;
    std::size_t len = 0;
    std::array<std::uint32_t, 4> crop{};  // bit patterns of left, top, right, bottom
    bool operator==(const PictureKey& o) const {
        return name == o.name && doc::Bytes::ptr_eq(bytes, o.bytes) && len == o.len && crop == o.crop;
    }
};

struct PictureKeyHash {
    base::SipKey key = fresh_table_key();
    std::size_t operator()(const PictureKey& k) const;
};

// At most 256 entries; a miss that finds more than 255 empties it first. Absence of an outline
// is cached too.
struct OutlineCache {
    std::unordered_map<PictureKey, std::optional<Outline>, PictureKeyHash> entries;
    void clear() { entries.clear(); }
};

// The outline of an object whose float wraps tight or through; none otherwise, and none for a
// graphic or group without a stored polygon.
std::optional<Outline> wrap_outline(const doc::para::InlineObject& obj, const std::map<std::string, doc::Bytes>& media,
                                    OutlineCache& cache);

// Decodes a picture and traces the outline of its opaque part within the crop.
std::optional<Outline> picture_outline(std::span<const std::uint8_t> bytes, const std::array<float, 4>& crop);

}  // namespace quirewell::layout::contour
