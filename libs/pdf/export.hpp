#pragma once
// PDF export: a document laid out for print and written as PDF bytes (export), or a document
// already laid out, optionally only some of its pages (export_layout). A face the writer cannot
// embed is drawn as glyph outlines; a page or picture problem never fails the export.
//
//   PdfOptions o;  o.tagged = true;
//   std::expected<std::string, ExportError> pdf = pdf::export_layout(doc, layout, o);
//   if (!pdf) show(pdf.error().message());
#include <atomic>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quirewell::doc {
class Document;
}
namespace quirewell::layout {
struct DocLayout;
}

namespace quirewell::pdf {

// How far an export running on another thread has come, and its caller's wish to stop it. The
// page count is known once the document is laid out (0 before); `done` counts the pages written.
// A cancelled export stops before its next page and fails without bytes. A long export runs
// beside the window so that it does not freeze; the pages counted so far show it is under way.
struct Progress {
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> pages{0};
    std::atomic<bool> cancel{false};
};

struct PdfOptions {
    std::optional<std::vector<std::size_t>> pages;  // 0-based, output order; absent: every page
    std::optional<std::string> title;
    std::optional<std::string> author;
    bool tagged = false;
    bool markup = false;
    bool comments = false;
    bool compress = true;
    std::shared_ptr<Progress> progress;  // none: nobody watches
    // A folder where the file's finished streams wait, in a file without a name, while a file
    // handed on in pieces is put together (the folder it is written to, say); empty: in memory.
    // Held in memory instead, the streams of a 5,000-page document raised the export's peak from
    // 189-192 MB to 201-202 MB, about 6 % (bench_pdf LayOutExportToFile).
    std::string spill_folder;
};

struct ExportError {
    enum class Kind { NoPages, NoSuchPage, Write };
    Kind kind = Kind::Write;
    std::size_t page = 0;  // NoSuchPage: 1-based
    std::string text;      // Write: the writing pass's text
    // "the document has no pages to export", "page 4 does not exist", "PDF writing failed: …"
    std::string message() const;
};

}  // namespace quirewell::pdf
