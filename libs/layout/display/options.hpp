#pragma once
// The display switches every display-list builder receives: formatting marks, dimming of the
// part of the page not being edited, whether markup shows, screen-only items, ink, and how
// tracked changes are marked (the mark and markup records are in markup_options.hpp).
#include "layout/display/markup_options.hpp"

namespace quirewell::layout::display {

struct DisplayOptions {
    bool show_all = false;  // every mark, as if the four mark switches were on
    FormattingMarks marks;
    bool dim_header_footer = false;  // header and footer at opacity 0.45
    bool dim_body = false;           // body at opacity 0.45
    bool markup = false;             // tracked changes and comments shown
    bool screen = false;             // screen-only items (the empty-equation placeholder) drawn
    bool hide_ink = false;           // ink drawings left out
    MarkupOptions markup_options;
    bool operator==(const DisplayOptions&) const = default;
};

}  // namespace quirewell::layout::display
