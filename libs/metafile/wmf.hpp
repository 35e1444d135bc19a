#pragma once
// Windows Metafiles (MS-WMF), with or without the placeable header: vector drawing and
// device-independent bitmap transfer records played onto a device-context canvas, and the
// picture frame from the headers and the mapping the records leave behind.
#include <cstdint>
#include <optional>
#include <span>

#include "metafile/canvas.hpp"

namespace quirewell::metafile::wmf {

// The canvas after playing every record, with the frame; nothing when the headers are refused
// or no record follows them.
std::optional<canvas::Parsed> parse(std::span<const std::uint8_t> bytes);

}  // namespace quirewell::metafile::wmf
