#pragma once
// What the File view keeps between frames: the print job outcome last told in the status line,
// the Print page's layout of a long document while it is made, the Print button's job while its pages are written, the
// PDF export running on its own thread and the outcome of the last one, and the Info page's last
// edited property. The interface root holds it; the frame driver polls its jobs once a frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/printing.hpp"
#include "tolvane/ui/printing.hpp"

namespace quirewell::interface::file_view {

struct FileViewState {
    // Printing: the Print page's layout of a long document while a thread of its own makes it (the
    // page's layout and preview image are in the toolkit's memory, its choices in the interface
    // settings; the printer panel, the print job and the outcome last shown in the status line
    // are the root's).
    std::shared_ptr<print_page::Relayout> print_relayout;
    // File › Export › PDF running on its own thread, if one is, and the outcome of the last one.
    pdf_export::JobHandle pdf_job;
    std::optional<std::string> pdf_outcome;
    // The Info page: the property last edited there and the edit generation right after it was
    // committed, so that typing into one field makes one undo step.
    std::optional<std::string> info_last_property;
    uint64_t info_edit_generation = 0;
};

}  // namespace quirewell::interface::file_view
