// Enclosed-character fields: whether the symbol was enlarged or the text shrunk is not written
// in the instruction; it shows in the font sizes of the instruction's runs.
#include "base/utf8.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read::story {

namespace {

// The size of the last mark at or before the offset.
std::optional<float> size_at(const FieldState& field, std::size_t offset) {
    std::optional<float> out;
    for (const auto& [at, size] : field.sizes) {
        if (at > offset) break;
        out = size;
    }
    return out;
}

}  // namespace

std::optional<doc::eq::Enclosure> enclosure(const FieldState& field) {
    auto enc = doc::eq::Enclosure::parse(field.instr);
    if (!enc) return std::nullopt;
    const std::string& instr = field.instr;
    std::optional<std::size_t> symbol;
    for (std::size_t i = 0; i < instr.size();) {
        auto d = base::utf8::decode(instr, i);
        std::size_t len = std::max<std::size_t>(1, d.len);
        if (doc::eq::enclose_shape_from_symbol(std::string_view(instr).substr(i, len)) == enc->shape) {
            symbol = i;
            break;
        }
        i += len;
    }
    if (!symbol) return std::nullopt;
    std::size_t text_at = *symbol;
    if (!enc->text.empty()) {
        auto first = base::utf8::decode(enc->text, 0);
        std::size_t found = instr.find(enc->text.substr(0, std::max<std::size_t>(1, first.len)), *symbol);
        if (found != std::string::npos) text_at = found;
    }
    std::optional<float> s = size_at(field, *symbol), t = size_at(field, text_at), own = field.props.size;
    bool enlarge = false;
    if (s) {
        if (t)
            enlarge = *s > *t + 0.01f && (!own || *t >= *own - 0.01f);
        else
            enlarge = !own || *s > *own + 0.01f;
    }
    enc->style = enlarge ? doc::eq::EncloseStyle::enlarge : doc::eq::EncloseStyle::shrink;
    return enc;
}

}  // namespace quirewell::docx::read::story
