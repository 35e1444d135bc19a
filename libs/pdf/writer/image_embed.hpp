#pragma once
// Internal: writes an image (and its soft mask) into the file.
#include "pdf/writer/state.hpp"

namespace quirewell::pdf::writer {

void write_image(DocState& s, const Image& image, int ref);

}  // namespace quirewell::pdf::writer
