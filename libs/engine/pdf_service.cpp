#include "engine/pdf_service.hpp"

#include "base/ascii.hpp"
#include "base/file_write.hpp"
#include "layout/page/records.hpp"
#include "pdf/write.hpp"

namespace quirewell::engine {

namespace {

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
        options.compress = true;
        auto bytes = pdf::export_layout(doc, laid, options);
        if (!bytes) return std::unexpected(to_error(bytes.error()));
        return std::move(*bytes);
    };
}

decltype(FileService::save) pdf_file_saver() {
    return
        [](const std::string& path, const doc::Document& doc, const SaveOptions& o) -> std::expected<void, CmdError> {
            if (!base::ascii_lower(path).ends_with(".pdf"))
                return std::unexpected(CmdError::not_available("saving files is not built yet"));
            pdf::PdfOptions options;
            options.tagged = true;
            options.markup = o.markup;
            options.comments = o.comments;
            options.compress = true;
            auto bytes = pdf::export_(doc, options);
            if (!bytes) return std::unexpected(pdf_error(to_error(bytes.error())));
            if (auto w = base::write_file_atomic(path, *bytes); !w) return std::unexpected(CmdError::plain(w.error()));
            return {};
        };
}

}  // namespace quirewell::engine
