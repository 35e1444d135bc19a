#include "crypto/data_spaces.hpp"

#include "base/utf16.hpp"

namespace quirewell::crypto {

namespace {

void u32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reader, updater and writer versions, each 1.0 (two u16 values).
void versions(Bytes& out) {
    for (int i = 0; i < 3; ++i) {
        out.insert(out.end(), {1, 0, 0, 0});
    }
}

// Writes a u32 length counting `body` (itself included when `self` is set) and then `body`.
void counted(Bytes& out, const Bytes& body, bool self) {
    u32(out, static_cast<std::uint32_t>(body.size() + (self ? 4 : 0)));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

void lp_p4(Bytes& out, std::string_view text) {
    Bytes units;
    base::utf16::for_each_unit(text, [&](char16_t u) {
        units.push_back(static_cast<std::uint8_t>(u & 0xFF));
        units.push_back(static_cast<std::uint8_t>(u >> 8));
    });
    u32(out, static_cast<std::uint32_t>(units.size()));
    out.insert(out.end(), units.begin(), units.end());
    while (out.size() % 4 != 0) out.push_back(0);
}

Bytes data_space_version() {
    Bytes out;
    lp_p4(out, "Microsoft.Container.DataSpaces");
    versions(out);
    return out;
}

Bytes data_space_map() {
    Bytes out;
    u32(out, 8);  // header length
    u32(out, 1);  // entries
    Bytes entry;
    u32(entry, 1);  // reference components
    u32(entry, 0);  // a stream
    lp_p4(entry, "EncryptedPackage");
    lp_p4(entry, "StrongEncryptionDataSpace");
    counted(out, entry, true);
    return out;
}

Bytes data_space_definition() {
    Bytes out;
    u32(out, 8);  // header length
    u32(out, 1);  // transform references
    lp_p4(out, "StrongEncryptionTransform");
    return out;
}

Bytes primary_transform() {
    Bytes header;
    u32(header, 1);  // transform type
    lp_p4(header, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
    Bytes out;
    counted(out, header, true);
    lp_p4(out, "Microsoft.Container.EncryptionTransform");
    versions(out);
    // Encryption name (an empty text), block size, cipher mode and reserved: the values
    // that encrypted files in the wild carry (the block size is 0 there, not 16).
    u32(out, 0);
    u32(out, 0);
    u32(out, 0);
    u32(out, 4);
    return out;
}

}  // namespace quirewell::crypto
