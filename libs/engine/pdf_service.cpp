/*
 * Returns a callable that copies the session's PDF options into the PDF library's, runs the export
 * and maps its errors back. With `put` set, the bytes go out through that function and the
 * returned string is empty; without it, the string is the file.
 */
#include "engine/pdf_service.hpp"

#include "layout/page/records.hpp"
#include "pdf/write.hpp"

namespace quirewell::engine {

namespace {

// The page number is carried for a missing page only, and the text for a writer failure only.
// `Write` leaves the switch so that the return below it also ends the function for the compiler.
PdfError to_error(const pdf::ExportError& e) {
    switch (e.kind) {
    case pdf::ExportError::Kind::NoPages:
        return {PdfError::Kind::no_pages, 0, {}};
    case pdf::ExportError::Kind::NoSuchPage:
        return {PdfError::Kind::missing_page, e.page, {}};
    case pdf::ExportError::Kind::Write:
        break;
    }
    return {PdfError::Kind::writer, 0, e.text};
}

}  // namespace

decltype(PrintService::write_pdf) pdf_page_writer() {
    return [](const doc::Document& doc, const layout::DocLayout& laid,
              const PdfOptions& o) -> std::expected<std::string, PdfError> {
        pdf::PdfOptions options;
        options.pages = o.pages;
        options.tagged = o.single_copy;
        options.markup = o.markup;
        options.comments = o.comments;
        options.compress = true;
        options.progress = o.progress;
        options.spill_folder = o.spill_folder;
        if (o.put) {
            if (auto done = pdf::export_layout(doc, laid, options, o.put); !done)
                return std::unexpected(to_error(done.error()));
            return std::string();
        }
        auto bytes = pdf::export_layout(doc, laid, options);
        if (!bytes) return std::unexpected(to_error(bytes.error()));
        return std::move(*bytes);
    };
}

}  // namespace quirewell::engine
