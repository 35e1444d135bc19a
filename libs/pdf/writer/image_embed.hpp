#pragma once
// Internal: writes an image (and its soft mask) into the file.
#include "pdf/writer/state.hpp"

namespace quirewell::pdf::writer {

// The image's stream objects are made on a worker thread, which holds the image meanwhile.
void write_image(DocState& s, const std::shared_ptr<Image>& image, int ref);

// One plane of 8-bit RGBA pixels: the colour, the red samples of a grey picture, or the alpha.
enum class Plane { rgb, grey, alpha };
// The plane's rows, each through the PNG row filter that suits it, Flate-compressed: the stream
// data of an image whose dictionary carries predictor_parms.
std::string predicted_stream(const uint8_t* rgba, uint32_t w, uint32_t h, Plane plane);
std::string predictor_parms(uint32_t w, Plane plane);

}  // namespace quirewell::pdf::writer
