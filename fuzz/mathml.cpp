// MathML through the HTML reader: any bytes inside a math element convert within the limits,
// and any linear text written as MathML reads back from its annotation unchanged (less the
// control characters and the white space at its ends, which the reader drops).
// Seeds: presentation markup of every element the reader knows, annotations, deep nesting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/html/mathml_internal.hpp"
#include "formats/html/reader.hpp"

namespace fuzz_mathml {

namespace {
using namespace quirewell;
using namespace quirewell::formats;

std::optional<std::pair<std::string, bool>> read_first(std::string_view html) {
    html::Lexer lexer(html);
    while (auto tok = lexer.next())
        if (auto* s = std::get_if<html::StartTag>(&*tok);
            s && mathml::local_name(s->name) == "math" && !s->self_closing)
            return mathml::read(mathml::collect(lexer, *s));
    return std::nullopt;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)read_first("<math>" + std::string(text) + "</math>");
    if (!base::utf8::valid(text)) return 0;
    for (bool display : {false, true}) {
        const auto back = read_first(mathml::linear_to_mathml(text, display));
        std::string want;
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            if (!(d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F))) want.append(text, i, d.len);
            i += d.len;
        }
        want = std::string(base::trim_white_space(want));
        if (want.empty() ? back.has_value() : (!back || back->first != want || back->second != display)) std::abort();
    }
    return 0;
}

}  // namespace fuzz_mathml
