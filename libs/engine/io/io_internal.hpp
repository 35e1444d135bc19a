#pragma once
// Steps of the file layer that its readers, savers and a few commands share.
#include <cstdint>
#include <string>
#include <string_view>

#include "doc/model/document.hpp"

namespace quirewell::engine::io {

// The lower-case extension of a name: after the last "/" or "\", after the last "."; empty when
// there is no dot or nothing follows it. Only ASCII letters are lowered.
std::string extension(std::string_view name);

// The largest file opened: 2 GiB.
inline constexpr uint64_t kMaxOpenBytes = uint64_t{1} << 31;

// The system's text of an error number: "<description> (os error N)".
std::string os_error(int err);

// The narrowest text width of the document's sections (page width less the side margins and
// the gutter, at least 18 pt), kept between 36 and 4,000 pt; 4,000 without sections.
float picture_width_limit(const doc::Document& d);

// Scales every inline picture of the paragraph whose width is finite and above the limit to the
// limit, keeping its proportions (height at least 1 pt); draws a new change stamp when one
// changed. Gives whether one changed.
bool fit_inline_pictures(doc::para::Paragraph& p, float limit);

}  // namespace quirewell::engine::io
