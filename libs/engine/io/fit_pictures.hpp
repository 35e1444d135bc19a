#pragma once
// Pictures in line with the text that are wider than the page's text are scaled down to it, so
// that a document from a lightweight format (or pasted from one) does not run off the page.
#include "doc/model/document.hpp"

namespace quirewell::engine::io {

// The body's paragraphs, table cells included (64 levels of nesting): every inline picture wider
// than `picture_width_limit` is fitted. Blocks are copied only where a picture changes; headers,
// footers, notes, comments and text boxes are left as they are.
void fit_pictures(doc::Document& d);

}  // namespace quirewell::engine::io
