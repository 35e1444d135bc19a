/*
 * Collects the embedded font files of a document from its pass-through map. The font table part
 * gives the w:embed elements, the manifest gives the relationships of that part, and each
 * relationship target is in turn the map key of the font's bytes. A missing table or manifest ends
 * the work with an empty list, while a problem with one font skips just that font. The first 32
 * bytes of each font are then XORed with the key from its w:fontKey.
 */
#include "docx/common/fonts.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/core.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/document.hpp"
#include "docx/common/container.hpp"
#include "docx/common/manifest.hpp"
#include "docx/common/names.hpp"

namespace quirewell::docx::fonts {

namespace {

constexpr const char* kLog = "quirewell_docx::fonts";
constexpr std::size_t kMaxFonts = 64;

// The view borrows the stored bytes, so the document has to outlive it.
std::string_view view(const doc::Bytes& b) { return {reinterpret_cast<const char*>(b->data()), b->size()}; }

}  // namespace

// The obfuscation key of a w:fontKey GUID text: its 32 hexadecimal digits (braces and hyphens
// anywhere ignored) as 16 bytes in reverse order. The tests reach it too (declared again there).
namespace detail {
std::optional<std::array<uint8_t, 16>> font_key(std::string_view text);
}  // namespace detail
using detail::font_key;

std::optional<std::array<uint8_t, 16>> detail::font_key(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != '{' && c != '}' && c != '-') digits.push_back(c);
    // Counting after the punctuation is dropped means that 31 or 33 digits fail here, and that the
    // pair indexing below stays in range.
    if (digits.size() != 32) return std::nullopt;
    std::array<uint8_t, 16> key{};
    for (std::size_t i = 0; i < 16; ++i) {
        int hi = base::hex_digit(digits[2 * i]), lo = base::hex_digit(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit pair lands in the last byte: text starting "{1A2B" gives key[15] = 0x1A
        // and key[14] = 0x2B.
        key[15 - i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return key;
}

std::vector<std::string> embedded_fonts(const doc::Document& document) {
    std::vector<std::string> out;
    const auto& carried = document.passthrough;
    auto table_bytes = carried.find(std::string(names::part_font_table));
    if (table_bytes == carried.end()) return out;
    auto table = parse_ns(view(table_bytes->second));
    if (!table) return out;
    auto manifest_bytes = carried.find(std::string(kEmbeddedPartsKey));
    if (manifest_bytes == carried.end()) return out;
    EmbeddedManifest manifest = EmbeddedManifest::parse(view(manifest_bytes->second));
    auto entry = manifest.parts.find(names::part_font_table);
    if (entry == manifest.parts.end()) return out;
    // A reference into the local manifest, as is the rel pointer taken below; the manifest must
    // stay alive until the loop ends.
    const std::vector<Rel>& rels = entry->second.rels;

    for (const Node& fn : table->nodes) {
        const El* font = fn.el();
        if (!font || font->name != "w:font") continue;
        for (const Node& en : font->nodes) {
            const El* embed = en.el();
            if (!embed || (embed->name != "w:embedRegular" && embed->name != "w:embedBold" &&
                           embed->name != "w:embedItalic" && embed->name != "w:embedBoldItalic"))
                continue;
            // Counts fonts already loaded, not elements seen, so skipped ones use up none of the
            // 64 places. It is tested before the next element is examined.
            if (out.size() >= kMaxFonts) {
                QW_LOG_WARN(kLog, "docx: more than {} embedded fonts; the rest are not loaded", kMaxFonts);
                return out;
            }
            auto id = embed->attr("r:id");
            if (!id) continue;
            const Rel* rel = nullptr;
            // External relationships are passed over because their targets are not parts in the
            // map.
            for (const Rel& r : rels)
                if (r.id == *id && !r.external) {
                    rel = &r;
                    break;
                }
            if (!rel) continue;
            auto part = carried.find(rel->target);
            if (part == carried.end()) continue;
            std::array<uint8_t, 16> key{};
            if (auto text = embed->attr("w:fontKey")) {
                auto k = font_key(*text);
                if (!k) {
                    QW_LOG_WARN(kLog, "docx: embedded font {} has an unreadable key {}", rel->target,
                                base::utf8::debug_quoted(*text));
                    continue;
                }
                key = *k;
            }
            // Works on a copy, so the document's own bytes stay as they were read and can be saved
            // again.
            std::string bytes(view(part->second));
            // The 16-byte key is used twice over the 32 bytes: byte 0 and byte 16 both take
            // key[0]. A shorter file is processed to its end only.
            for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 32); ++i)
                bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ key[i % 16]);
            out.push_back(std::move(bytes));
        }
    }
    return out;
}

}  // namespace quirewell::docx::fonts
