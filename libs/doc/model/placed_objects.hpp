#pragma once
// A paragraph's inline objects together with where they stand in its text.
#include <cstddef>
#include <vector>

#include "doc/model/paragraph.hpp"

namespace quirewell::doc::para {

struct PlacedObject {
    std::size_t offset;  // the byte offset of the object's U+FFFC
    const InlineObject* object;
};

// Each object with the offset of its U+FFFC, in text order. A U+FFFC past the last object has
// none and is left out.
std::vector<PlacedObject> placed_objects(const Paragraph& p);

}  // namespace quirewell::doc::para
