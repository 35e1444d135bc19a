#pragma once
// Document-level information of an export: the metadata record from the core properties and the
// options, the creation date read from the core "created" text, and the bookmark tree built
// from the headings found on the exported pages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/export.hpp"
#include "pdf/writer/writer.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::pdf {

// Title, author, subject, keywords, language, creator, producer and creation date: the core
// properties' date, else the time of the export.
writer::Metadata metadata(const doc::Document& doc, const PdfOptions& options);

// One heading found for the bookmark tree.
struct HeadingEntry {
    uint8_t level = 0;  // outline level, at most 8
    std::string title;
    std::size_t page = 0;  // output page
    float x = 0, y = 0;
};

}  // namespace quirewell::pdf
