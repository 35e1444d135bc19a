#pragma once
// Windows Metafiles (MS-WMF), with or without the placeable header: vector drawing and
// device-independent bitmap transfer records played onto a device-context canvas, and the
// picture frame from the headers and the mapping the records leave behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "metafile/canvas.hpp"
#include "metafile/dib.hpp"

namespace quirewell::metafile::wmf {

// The canvas after playing every record, with the frame; nothing when the headers are refused
// or no record follows them.
std::optional<canvas::Parsed> parse(std::span<const std::uint8_t> bytes);

// The bitmap path of the three DIB records: the packed bitmap at `offset` of the record's first
// `len` bytes (its bits run to the end of the record), clipped to the source rectangle (x, y,
// width, height; y from the top with `from_top`) and placed on the destination rectangle.
void dib_blit(canvas::Canvas& cv, std::span<const std::uint8_t> record, std::size_t len, std::size_t offset,
              std::uint32_t rop, dib::DstRect dst, std::array<double, 4> src, bool from_top);

}  // namespace quirewell::metafile::wmf
