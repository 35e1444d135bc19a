#pragma once
// PDF export as the session's services: the print service's writer of planned pages, and the
// file layer's saving of ".pdf" paths (a whole document laid out afresh for print). Paths with
// any other extension are not PDF exports; their writers are the file layer's.
#include "engine/services.hpp"

namespace quirewell::engine {

// The planned pages of a laid-out document as PDF bytes (tagged when a single copy is printed).
decltype(PrintService::write_pdf) pdf_page_writer();

// Saves the document as PDF when the path ends in ".pdf" (any case); other paths answer that
// saving files is not built yet.
decltype(FileService::save) pdf_file_saver();

}  // namespace quirewell::engine
