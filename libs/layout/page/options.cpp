/*
 * Turns numeral mode names and locale tags into NumeralMode values without keeping any state.
 */
#include "layout/page/options.hpp"

#include <array>
#include <string>

#include "base/ascii.hpp"

namespace quirewell::layout {

std::optional<NumeralMode> parse_numeral_mode(std::string_view text) {
    // In the order of the NumeralMode enumerators, because the index found is cast straight to the
    // enum.
    static constexpr std::array<std::string_view, 4> names{"arabic", "hindi", "context", "system"};
    std::string lower = base::ascii_lower(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lower == names[i]) return NumeralMode(i);
    return std::nullopt;
}

NumeralMode resolve_numeral_mode(NumeralMode mode, std::optional<std::string_view> locale) {
    if (mode != NumeralMode::system) return mode;
    if (!locale) return NumeralMode::arabic;
    std::string_view tag = *locale;
    // "fa_IR.UTF-8" gives "fa"; with no separator the end is npos and substr takes the whole tag.
    std::size_t end = tag.find_first_of("-.@_");
    std::string lang = base::ascii_lower(tag.substr(0, end));
    for (std::string_view l : {"ar", "fa", "ur", "ps", "sd", "ku", "ckb"})
        if (lang == l) return NumeralMode::hindi;
    return NumeralMode::arabic;
}

}  // namespace quirewell::layout
