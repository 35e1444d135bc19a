#pragma once
// Internal: writes an image (and its soft mask) into the file.
#include "pdf/writer/state.hpp"

namespace quirewell::pdf::writer {

// The image's stream objects; a worker thread takes its streams out of it into their bodies.
void write_image(DocState& s, const std::shared_ptr<Image>& image, int ref);

// One plane of 8-bit RGBA pixels: the colour, the red samples of a grey picture, or the alpha.
enum class Plane { rgb, grey, alpha };
// The decoding parameters of a plane's stream: each row went through the PNG row filter that
// suits it before compression.
std::string predictor_parms(uint32_t w, Plane plane);

}  // namespace quirewell::pdf::writer
