#pragma once
// The fields that the field commands act on when the selection is not empty.
#include <vector>

#include "doc/model/fields.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine::cmd::fields {

// The fields of the selection's story whose field-start mark lies at or after the selection's
// start and before its end, in story order. A field that starts before the selection, or at
// its end, is not taken; an empty selection takes none (the commands then look for a field at
// the selection's start).
std::vector<doc::fields::FieldRange> selected(const doc::Document& doc, const Selection& selection);

}  // namespace quirewell::engine::cmd::fields
