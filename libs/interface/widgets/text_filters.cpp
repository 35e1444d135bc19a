/*
 * Both filters decode UTF-8 text one character at a time into a new string, so a character is
 * kept, dropped or swapped whole.
 */
#include "interface/widgets/text_filters.hpp"

#include "base/utf8.hpp"

namespace quirewell::interface {

std::string clean_new_label(std::string_view text) {
    std::string out;
    std::size_t kept = 0;
    // Only kept characters count towards the 40; dropped ones use up no room.
    for (std::size_t i = 0; i < text.size() && kept < 40;) {
        auto d = base::utf8::decode(text, i);
        const bool drop = d.cp == U'"' || d.cp == U'\\' || d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F);
        if (!drop) {
            base::utf8::append(out, d.cp);
            ++kept;
        }
        i += d.len;
    }
    return out;
}

std::string clean_marker_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        // A private-use character gives one bullet each, so a run of three gives three.
        base::utf8::append(out, d.cp >= 0xE000 && d.cp <= 0xF8FF ? U'\u2022' : d.cp);
        i += d.len;
    }
    return out;
}

}  // namespace quirewell::interface
