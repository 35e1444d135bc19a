/*
 * Builds the text from the inside out: each value becomes a string first, then one shared helper
 * sets brackets and separators around the strings. Nesting rests on the indent in the options,
 * which the list form raises before it formats its entries. The opening bracket gets no indent,
 * because the caller has already placed it.
 */
#include "layout/para/debug.hpp"

#include <cctype>
#include <charconv>

namespace quirewell::layout::para {
namespace {

std::string integer(std::size_t v, DebugOptions::Ints ints) {
    // A 64-bit value needs at most 20 decimal digits, so the conversion cannot run out of room.
    char buf[24];
    // to_chars writes lower-case hex, so 255 gives "ff", which upperHex then raises to "FF".
    const int base = ints == DebugOptions::Ints::decimal ? 10 : 16;
    const auto end = std::to_chars(buf, buf + sizeof buf, v, base).ptr;
    std::string out(buf, end);
    if (ints == DebugOptions::Ints::upperHex)
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The members of a record or list between its brackets, in either form.
std::string members(char open, const std::vector<std::string>& items, char close, const DebugOptions& o) {
    std::string out(1, open);
    if (o.multiline) {
        if (items.empty()) return out + close;
        const std::string inner(o.indent + 4, ' ');
        out += '\n';
        // Only an item's first line is indented here; its later lines must already carry their own
        // indent.
        for (const std::string& item : items) out += inner + item + ",\n";
        out += std::string(o.indent, ' ');
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    }
    return out + close;
}

}  // namespace

namespace detail {

// A justification's value name with a capital initial: "CenterGroup", "Center", "Left", "Right".
std::string_view debug_name(doc::math::MathJc jc) {
    using doc::math::MathJc;
    switch (jc) {
    case MathJc::centerGroup:
        return "CenterGroup";
    case MathJc::center:
        return "Center";
    case MathJc::left:
        return "Left";
    case MathJc::right:
        return "Right";
    }
    return "?";
}

}  // namespace detail

using detail::debug_name;

std::string debug_text(const DisplayEntry& entry, const DebugOptions& o) {
    return members('(', {integer(entry.first, o.ints), std::string(debug_name(entry.second))}, ')', o);
}

std::string debug_text(const std::vector<DisplayEntry>& displays, const DebugOptions& o) {
    DebugOptions inner = o;
    // Must match the four spaces in members: from indent 0, an entry's values stand at 8 and its
    // closing bracket at 4.
    inner.indent += 4;
    std::vector<std::string> items;
    items.reserve(displays.size());
    for (const DisplayEntry& e : displays) items.push_back(debug_text(e, inner));
    return members('[', items, ']', o);
}

}  // namespace quirewell::layout::para
