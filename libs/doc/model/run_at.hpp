#pragma once
// Which run holds a byte of a paragraph's text.
#include <cstddef>

#include "doc/forward.hpp"

namespace quirewell::doc::props {
struct CharProps;
}

namespace quirewell::doc::para {

// The character properties of the run holding the byte at `off` (at a run boundary, the run
// that starts there); the paragraph mark's when no run reaches past `off`. Unlike
// `Paragraph::props_at`, which gives the run that ends at a caret, this looks forward.
const props::CharProps& props_of_byte(const Paragraph& p, std::size_t off);

}  // namespace quirewell::doc::para
