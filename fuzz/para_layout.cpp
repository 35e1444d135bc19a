// Paragraph layout: any text with any switches lays out into lines that cover it, and every
// caret query on every line answers without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/utf8.hpp"
#include "doc/model/document.hpp"
#include "layout/para/layout.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QW_LSAN 1
#endif
#endif

namespace fuzz_para_layout {

using namespace quirewell;

// Characters no document face covers send shaping to the system's font configuration, which
// builds its font list once for the process and keeps it in a form the leak checker cannot
// follow: that list is made here, before the inputs, and not counted as a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef QW_LSAN
    __lsan_disable();
#endif
    static const doc::Document d;
    doc::props::CharProps cp;
    cp.size = 10;
    layout::para::ParaEnv env;
    env.doc = &d;
    env.width = 100;
    (void)layout::para::layout_para(
        doc::para::Paragraph::with_text("A \u4E2D\u0410\u05D0 \u2318 \uFAF7 \U0010FFFD", cp), env);
#ifdef QW_LSAN
    __lsan_enable();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const doc::Document d;
    const std::uint8_t flags = data[0];
    std::string text = base::utf8::sanitize(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
    doc::props::CharProps cp;
    cp.size = 10;
    auto p = doc::para::Paragraph::with_text(text, cp);
    p.props.mut().bidi = (flags & 1) != 0;
    p.props.mut().align = static_cast<doc::props::Align>((flags >> 1) % 5);
    p.props.mut().kinsoku = (flags & 16) != 0;
    p.props.mut().zuvaWrap = (flags & 32) != 0;
    if (flags & 64) p.props.mut().dropCap = 2;
    layout::para::ParaEnv env;
    env.doc = &d;
    env.width = static_cast<float>(data[1]);
    auto pl = layout::para::layout_para(p, env);
    if (pl.lines.empty()) __builtin_trap();
    for (std::size_t i = 0; i < pl.lines.size(); ++i) {
        (void)pl.line_offsets(i);
        (void)pl.x_of(i, pl.lines[i].start);
        (void)pl.x_spans(i, 0, pl.text_len);
        (void)pl.off_at_x(i, 50);
        (void)pl.lines[i].spans(pl.clusters, 0, pl.clusters.size());
    }
    return 0;
}

}  // namespace fuzz_para_layout
