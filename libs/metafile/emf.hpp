#pragma once
// Enhanced Metafiles (MS-EMF): the header and its frame, and the vector drawing and bitmap
// transfer records played onto a device-context canvas. Text, clipping, palettes and EMF+
// content are not played.
#include <cstdint>
#include <optional>
#include <span>

#include "metafile/canvas.hpp"

namespace quirewell::metafile::emf {

// The canvas after playing every record, with the frame from the header; nothing when the
// header is refused or no record follows it.
std::optional<canvas::Parsed> parse(std::span<const std::uint8_t> bytes);

}  // namespace quirewell::metafile::emf
