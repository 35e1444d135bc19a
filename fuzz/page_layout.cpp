// Page layout of any DOCX: whatever the reader makes of the bytes lays out in every view (print
// with margin balloons, web and outline) into a finite set of pages, the caret, point and
// equation queries answer on them, and their first pages make display lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doc/model/block.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "layout/display/page.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/entry.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::fontsvc::detail {
void use_measuring_face(bool on);
}  // namespace quirewell::layout::fontsvc::detail

namespace fuzz_page_layout {

using namespace quirewell;

namespace {

void lay_out(const doc::Document& d) {
    for (auto mode : {layout::ViewMode::print, layout::ViewMode::web, layout::ViewMode::outline}) {
        layout::LayoutCache cache;
        layout::LayoutOptions o;
        o.mode = mode;
        o.width = 500;
        o.margin_balloons = mode == layout::ViewMode::print;
        auto laid = layout::layout(d, cache, o);
        if (laid.pages.empty()) __builtin_trap();
        for (std::size_t i = 0; i < laid.pages.size() && i < 4; ++i) {
            (void)layout::hit::hit(laid, i, doc::StoryRef::Body(), 100, 100);
            (void)layout::hit::story_at(laid, i, 100, 100);
            (void)layout::hit::equation_hit(laid, i, doc::StoryRef::Body(), 100, 100);
        }
        (void)layout::display::page_display(d, laid.pages[0], {});
        if (!d.body.empty()) {
            (void)layout::hit::caret_on(laid, doc::Pos::body(0, 0), 0);
            (void)layout::hit::equation_geom(laid, doc::Pos::body(0, 0), 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool measuring = (layout::fontsvc::detail::use_measuring_face(true), true);
    (void)measuring;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto d = docx::read::read(bytes)) lay_out(*d);
    if (auto d = docx::read_xml(bytes)) lay_out(*d);
    return 0;
}

}  // namespace fuzz_page_layout
