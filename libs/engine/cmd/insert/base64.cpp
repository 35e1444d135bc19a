/*
 * Decoding collects six bits per character and emits a byte whenever eight are ready, while
 * encoding hands the bytes to the XML library's encoder.
 */
#include "engine/cmd/insert/base64.hpp"

#include "xml/base64.hpp"

namespace quirewell::engine::cmd::insert {

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+' || ch == '-')
            v = 62;
        else if (ch == '/' || ch == '_')
            v = 63;
        else if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == '=')
            continue;
        else
            return std::nullopt;
        // For "TWE=", T and W give 12 bits: the top eight are 77, "M", and four remain. E makes
        // ten: 97, "a", and the last two are dropped. Older bits shifted out of `acc` have already
        // been written.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    return xml::base64::encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quirewell::engine::cmd::insert
