#pragma once
// The export entry points and one writing pass.
#include <cstdint>
#include <expected>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "layout/page/options.hpp"
#include "pdf/export.hpp"

namespace quirewell::pdf {

// A font the writer could not embed in a pass, with the face it was made from.
struct FontFailed {
    std::string message;
    uint32_t face = 0;
};

// The bytes, an error, or the face to draw as outlines in another pass.
using WriteOutcome = std::variant<std::string, ExportError, FontFailed>;

// Takes a file's bytes in order, a piece at a time; false when they could not be taken (the
// export then stops).
using PutBytes = std::function<bool(std::string_view)>;

// One complete pass over the selected pages (0-based layout indices in output order). With
// `put`, the file goes to it as it is put together and the outcome's bytes are empty; a face
// that fails does so before any byte is put.
WriteOutcome write(const doc::Document& doc, const layout::DocLayout& laid, const PdfOptions& options,
                   const std::vector<std::size_t>& selection, std::set<uint32_t>& outline_faces,
                   const PutBytes* put = nullptr);

// The pages of a laid-out document as PDF; a face that fails to embed is drawn as outlines in a
// new pass (at most 32 faces). Spelling and grammar marks the layout holds are not drawn.
std::expected<std::string, ExportError> export_layout(const doc::Document& doc, const layout::DocLayout& laid,
                                                      const PdfOptions& options);
// The same file handed to `put` as it is put together, never held whole: made whole first, the
// PDF of a 5,000-page document raised the export's peak memory by 10 % (see the file commands).
std::expected<void, ExportError> export_layout(const doc::Document& doc, const layout::DocLayout& laid,
                                               const PdfOptions& options, const PutBytes& put);

// The options of the layout `export_` makes: print view, hidden text left out, deletions left out
// without markup, comment balloons in the margin with comments.
layout::LayoutOptions print_layout_options(const PdfOptions& options);

// The document laid out afresh for print (its own cache) and exported.
std::expected<std::string, ExportError> export_(const doc::Document& doc, const PdfOptions& options);
// The same file handed to `put` as it is put together.
std::expected<void, ExportError> export_(const doc::Document& doc, const PdfOptions& options, const PutBytes& put);

}  // namespace quirewell::pdf
