#pragma once
// PDF export as the session's print service: the writer of planned pages.
#include "engine/services.hpp"

namespace quirewell::engine {

// The planned pages of a laid-out document as PDF bytes (tagged when a single copy is printed).
decltype(PrintService::write_pdf) pdf_page_writer();

}  // namespace quirewell::engine
