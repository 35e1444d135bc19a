/*
 * Packs a content type and raw bytes into one opaque object of a paragraph and unpacks them again.
 */
#include "doc/model/foreign_chunk.hpp"

namespace quirewell::doc::para {

namespace {
constexpr std::string_view kFormat = "chunk";
}

Paragraph foreign_chunk_paragraph(std::string_view content_type, std::string_view bytes) {
    std::string markup;
    markup.reserve(content_type.size() + 1 + bytes.size());
    markup += content_type;
    markup += '\n';
    markup += bytes;
    Paragraph p = Paragraph::with_text({}, {});
    (void)p.insert_object(0, obj::Opaque{std::string(kFormat), std::move(markup), {}}, {});
    return p;
}

std::optional<ForeignChunk> foreign_chunk_of(const Paragraph& p) {
    if (p.objects.size() != 1) return std::nullopt;
    const auto* o = p.objects.front().as<obj::Opaque>();
    if (!o || o->format != kFormat) return std::nullopt;
    const std::string_view markup = o->xml;
    // The first line feed is the separator, so the bytes may hold more of them but the content
    // type none.
    const std::size_t lf = markup.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    // Both views point into the paragraph's object and last no longer than its string.
    return ForeignChunk{markup.substr(0, lf), markup.substr(lf + 1)};
}

}  // namespace quirewell::doc::para
