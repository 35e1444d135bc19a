#include "layout/para/face.hpp"

#include <unicode/uchar.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace quirewell::layout::fontsvc {
namespace {

constexpr std::uint32_t kMeasureFace = 1;

std::int32_t advance_of(char32_t c) {
    if (c == U' ') return 250;
    auto gc = u_charType(static_cast<UChar32>(c));
    if (gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK || gc == U_FORMAT_CHAR || gc == U_CONTROL_CHAR) return 0;
    auto w = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    if (w == U_EA_WIDE || w == U_EA_FULLWIDTH) return 1000;
    return 500;
}

}  // namespace

Resolved resolve(std::string_view, bool bold, bool italic) {
    return Resolved{FaceRef{kMeasureFace, 400, false, 1000}, bold, italic, false};
}

std::string charset_base_family(std::string_view name) {
    static constexpr std::string_view kSuffixes[] = {" cyr", " ce", " greek", " tur", " baltic", " (hebrew)",
                                                     " (arabic)", " (vietnamese)"};
    for (std::string_view s : kSuffixes)
        if (name.size() > s.size() && base::ascii_iequal(name.substr(name.size() - s.size()), s))
            return std::string(name.substr(0, name.size() - s.size()));
    return std::string(name);
}

std::pair<double, double> line_metrics(const FaceRef&) { return {750.0, 250.0}; }

bool covers(const FaceRef&, char32_t c) { return c != 0xFFFD; }

bool has_family(std::string_view) { return true; }

std::optional<FaceRef> fallback_styled(char32_t, std::uint32_t, bool, bool) { return std::nullopt; }

std::optional<FaceRef> fallback_for_east_asian(std::span<const char32_t>, std::uint32_t, bool, bool) {
    return std::nullopt;
}

std::vector<ShapedGlyph> shape(const FaceRef&, std::string_view text, std::span<const Feature>,
                               doc::FunctionRef<char32_t(char32_t)> map, std::optional<bool>, std::string_view) {
    std::vector<ShapedGlyph> out;
    std::uint32_t cluster = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        char32_t c = map(d.cp);
        auto gc = u_charType(static_cast<UChar32>(d.cp));
        bool mark = gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK;
        if (!mark || out.empty()) cluster = static_cast<std::uint32_t>(i);
        out.push_back(ShapedGlyph{cluster, static_cast<std::uint32_t>(c), advance_of(c), 0, 0});
        i += d.len;
    }
    return out;
}

}  // namespace quirewell::layout::fontsvc
