/*
 * Finds languages by resolving character properties through the document's styles, so a language
 * set by a style counts as well as one set on a run.
 */
#include "engine/cmd/languages.hpp"

#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

std::optional<std::string> doc_lang(const doc::Document& d) {
    return d.styles.resolve_char_in(std::nullopt, nullptr, doc::props::CharProps{}).lang;
}

std::optional<std::string> para_lang(const doc::Document& d, const doc::para::Paragraph& p) {
    std::optional<std::string_view> style;
    if (p.props->style) style = *p.props->style;
    // Runs of length zero are skipped, since their language belongs to no text.
    for (const auto& run : p.runs)
        if (run.len > 0) return d.styles.resolve_char_in(style, nullptr, run.props).lang;
    return d.styles.resolve_char_in(style, nullptr, p.mark).lang;
}

std::optional<std::string> default_lang(const Session& s) {
    if (auto l = doc_lang(s.doc)) return l;
    return s.editing_language;
}

}  // namespace quirewell::engine::cmd
