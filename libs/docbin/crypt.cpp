#include "docbin/crypt.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/utf16.hpp"
#include "base/utf8.hpp"
#include "crypto/primitives.hpp"

namespace quirewell::docbin::crypt {

Rc4::Rc4(ByteView key) {
    for (std::size_t k = 0; k < 256; ++k) state[k] = static_cast<std::uint8_t>(k);
    if (!key.empty())
        for (std::size_t k = 0; k < 256; ++k) {
            j = static_cast<std::uint8_t>(j + state[k] + key[k % key.size()]);
            std::swap(state[k], state[j]);
        }
    j = 0;
}

Rc4::~Rc4() { crypto::secure_wipe(state.data(), state.size()); }

void Rc4::apply(std::span<std::uint8_t> bytes) {
    for (auto& b : bytes) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + state[i]);
        std::swap(state[i], state[j]);
        b ^= state[static_cast<std::uint8_t>(state[i] + state[j])];
    }
}

namespace {

// MD5 (RFC 1321).
struct Md5 {
    std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint8_t buf[64]{};
    std::uint64_t len = 0;

    static std::uint32_t rol(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    void block(const std::uint8_t* p) {
        static constexpr std::uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static constexpr int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        std::uint32_t m[16];
        for (int i = 0; i < 16; ++i) m[i] = le32(p + 4 * i);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const std::uint32_t t = d;
            d = c;
            c = b;
            b = b + rol(a + f + K[i] + m[g], S[i]);
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        crypto::secure_wipe(m, sizeof m);
    }

    void update(ByteView in) {
        for (std::uint8_t byte : in) {
            buf[len % 64] = byte;
            ++len;
            if (len % 64 == 0) block(buf);
        }
    }

    std::array<std::uint8_t, 16> finish() {
        const std::uint64_t bits = len * 8;
        const std::uint8_t one = 0x80, zero = 0;
        update(ByteView(&one, 1));
        while (len % 64 != 56) update(ByteView(&zero, 1));
        std::uint8_t lenb[8];
        for (int i = 0; i < 8; ++i) lenb[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        update(ByteView(lenb, 8));
        std::array<std::uint8_t, 16> out;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<std::uint8_t>(h[i] >> (8 * k));
        crypto::secure_wipe(buf, sizeof buf);
        crypto::secure_wipe(h, sizeof h);
        return out;
    }
};

}  // namespace

std::array<std::uint8_t, 16> md5(ByteView bytes) {
    Md5 m;
    m.update(bytes);
    return m.finish();
}

std::array<std::uint8_t, 20> sha1(std::initializer_list<ByteView> pieces) {
    // One running state and a 64-byte buffer on the stack: a digest per block key costs no
    // allocation.
    std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::uint8_t buf[64];
    std::uint64_t len = 0;
    const auto feed = [&](ByteView in) {
        while (!in.empty()) {
            const std::size_t used = len % 64;
            if (used == 0 && in.size() >= 64) {
                crypto::sha1_block(h, in.data());
                len += 64;
                in = in.subspan(64);
                continue;
            }
            const std::size_t take = std::min(in.size(), 64 - used);
            std::memcpy(buf + used, in.data(), take);
            len += take;
            in = in.subspan(take);
            if (len % 64 == 0) crypto::sha1_block(h, buf);
        }
    };
    for (ByteView p : pieces) feed(p);
    // Padding: a one bit, zeros up to 56 bytes into a block, then the bit count big-endian.
    const std::uint64_t bits = len * 8;
    const std::uint8_t one = 0x80;
    static constexpr std::uint8_t kZeros[64] = {};
    feed(ByteView(&one, 1));
    feed(ByteView(kZeros, (120 - len % 64) % 64));
    std::uint8_t count[8];
    for (int k = 0; k < 8; ++k) count[k] = static_cast<std::uint8_t>(bits >> (56 - 8 * k));
    feed(ByteView(count, 8));
    std::array<std::uint8_t, 20> out;
    for (int w = 0; w < 5; ++w)
        for (int k = 0; k < 4; ++k) out[4 * w + k] = static_cast<std::uint8_t>(h[w] >> (24 - 8 * k));
    crypto::secure_wipe(buf, sizeof buf);
    crypto::secure_wipe(h.data(), sizeof h);
    return out;
}

namespace {

// The tables of the XOR obfuscation of the published standard.
constexpr std::uint8_t kPadArray[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                        0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
constexpr std::uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                            0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::uint16_t kXorMatrix[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};

DocbinError truncated() { return DocbinError::malformed("the encryption header is truncated"); }
DocbinError unsupported(std::string text) { return DocbinError::encryption(std::move(text)); }

// The password's first 255 UTF-16 units as little-endian bytes.
crypto::SecureBytes utf16le(std::string_view password) {
    crypto::SecureBytes out;
    out.reserve(510);
    std::size_t units = 0;
    base::utf16::for_each_unit(password, [&](char16_t u) {
        if (units >= 255) return;
        ++units;
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    });
    return out;
}

std::string hex_plain(std::uint32_t v) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string s;
    do {
        s.insert(s.begin(), digits[v & 15]);
        v >>= 4;
    } while (v != 0);
    return s;
}

bool rc4_check(const Cipher& c, ByteView verifier, ByteView hash, bool sha) {
    crypto::SecureBytes v(verifier.begin(), verifier.end()), h(hash.begin(), hash.end());
    const auto key = c.block_key(0);
    Rc4 rc4(key);
    rc4.apply(v);
    rc4.apply(h);
    if (sha) {
        auto d = sha1({v});
        const bool ok = std::equal(d.begin(), d.end(), h.begin(), h.end());
        crypto::secure_wipe(d.data(), d.size());
        return ok;
    }
    auto d = md5(v);
    const bool ok = std::equal(d.begin(), d.end(), h.begin(), h.end());
    crypto::secure_wipe(d.data(), d.size());
    return ok;
}

}  // namespace

Cipher::~Cipher() { crypto::secure_wipe(xor_array.data(), xor_array.size()); }

std::vector<crypto::SecureBytes> xor_candidates(std::string_view password) {
    std::vector<crypto::SecureBytes> out;
    crypto::SecureBytes latin;
    bool latin_ok = true;
    for (std::size_t i = 0, n = 0; i < password.size() && n < 15; ++n) {
        const auto d = base::utf8::decode(password, i);
        i += d.len;
        if (d.cp >= 0x100) latin_ok = false;
        latin.push_back(static_cast<std::uint8_t>(d.cp));
    }
    crypto::SecureBytes low;
    std::size_t units = 0;
    base::utf16::for_each_unit(password, [&](char16_t u) {
        if (units++ >= 15) return;
        const auto lo = static_cast<std::uint8_t>(u), hi = static_cast<std::uint8_t>(u >> 8);
        low.push_back(lo != 0 ? lo : hi);
    });
    if (latin_ok && !latin.empty()) out.push_back(latin);
    if (!low.empty() && !(latin_ok && low == latin)) out.push_back(low);
    return out;
}

std::uint32_t xor_verifier(ByteView c) {
    const std::size_t n = c.size();
    std::uint16_t key = n >= 1 && n <= 15 ? kInitialCode[n - 1] : 0;
    std::int32_t m = 104;
    for (std::size_t k = n; k-- > 0; m -= 7) {
        const std::uint8_t b = c[k];
        for (int bit = 0; bit < 7; ++bit)
            if ((b >> (6 - bit)) & 1) {
                const std::int32_t idx = m - bit;
                if (idx >= 0 && idx <= 104) key ^= kXorMatrix[idx];
            }
    }
    std::uint16_t v = 0;
    auto step = [&](std::uint8_t b) { v = static_cast<std::uint16_t>((((v << 1) & 0x7FFF) | ((v >> 14) & 1)) ^ b); };
    for (std::size_t k = n; k-- > 0;) step(c[k]);
    step(static_cast<std::uint8_t>(n));
    v ^= 0xCE4B;
    return (std::uint32_t{key} << 16) | v;
}

std::expected<Cipher, DocbinError> Cipher::open(std::uint16_t flags, std::uint32_t lkey, ByteView table,
                                                std::string_view password) {
    if (flags & 0x8000) {
        for (const auto& cand : xor_candidates(password)) {
            const std::uint32_t v = xor_verifier(cand);
            if (v != lkey) continue;
            const std::uint16_t key = static_cast<std::uint16_t>(v >> 16);
            Cipher c;
            c.xor_form = true;
            for (std::size_t i = 0; i < 16; ++i) {
                const std::uint8_t a = i < cand.size() ? cand[i] : kPadArray[i - cand.size()];
                const std::uint8_t kb = static_cast<std::uint8_t>(i % 2 == 0 ? key : key >> 8);
                const std::uint8_t x = a ^ kb;
                c.xor_array[i] = static_cast<std::uint8_t>((x >> 1) | (x << 7));
            }
            return c;
        }
        return std::unexpected(DocbinError::wrong_password());
    }
    if (table.size() < 4) return std::unexpected(truncated());
    const std::uint16_t major = le16(table, 0), minor = le16(table, 2);
    if (major == 1 && minor == 1) {
        if (table.size() < 52) return std::unexpected(truncated());
        auto pw = utf16le(password);
        auto d0 = md5(pw);
        crypto::secure_wipe(pw.data(), pw.size());
        crypto::SecureBytes buf;
        buf.reserve(336);
        for (int i = 0; i < 16; ++i) {
            buf.insert(buf.end(), d0.begin(), d0.begin() + 5);
            buf.insert(buf.end(), table.begin() + 4, table.begin() + 20);
        }
        auto d1 = md5(buf);
        Cipher c;
        c.key.assign(d1.begin(), d1.begin() + 5);
        c.key_len = 16;
        c.header_len = 52;
        crypto::secure_wipe(d0.data(), d0.size());
        crypto::secure_wipe(d1.data(), d1.size());
        if (!rc4_check(c, table.subspan(20, 16), table.subspan(36, 16), false))
            return std::unexpected(DocbinError::wrong_password());
        return c;
    }
    if ((major == 2 || major == 3 || major == 4) && minor == 2) return open_crypto_api(table, password);
    return std::unexpected(
        unsupported("unknown encryption version " + std::to_string(major) + "." + std::to_string(minor)));
}

std::expected<Cipher, DocbinError> Cipher::open_crypto_api(ByteView t, std::string_view password) {
    if (t.size() < 8) return std::unexpected(truncated());
    const std::uint32_t flags = le32(t, 4);
    if (flags & 0x10) return std::unexpected(unsupported("the document uses an external encryption provider"));
    if (flags & 0x20) return std::unexpected(unsupported("AES-encrypted .doc files are not supported"));
    if (!(flags & 0x04)) return std::unexpected(unsupported("unknown encryption header"));
    if (t.size() < 12) return std::unexpected(truncated());
    const std::uint32_t header_size = le32(t, 8);
    if (header_size < 32 || header_size > t.size())
        return std::unexpected(DocbinError::malformed("the encryption header has a bad size"));
    const std::uint32_t alg = le32(t, 20), alg_hash = le32(t, 24);
    std::uint32_t key_size = le32(t, 28);
    if (alg != 0 && alg != 0x6801) return std::unexpected(unsupported("encryption algorithm 0x" + hex_plain(alg)));
    if (alg_hash != 0 && alg_hash != 0x8004)
        return std::unexpected(unsupported("hash algorithm 0x" + hex_plain(alg_hash)));
    if (key_size == 0) key_size = 40;
    if (key_size < 40 || key_size > 128 || key_size % 8 != 0)
        return std::unexpected(unsupported("a " + std::to_string(key_size) + "-bit key"));
    const std::uint64_t v = 12 + std::uint64_t{header_size};
    if (t.size() < v + 4 || le32(t, static_cast<std::size_t>(v)) != 16)
        return std::unexpected(DocbinError::malformed("the encryption salt has a bad size"));
    if (t.size() < v + 36) return std::unexpected(truncated());
    if (t.size() < v + 40 || le32(t, static_cast<std::size_t>(v + 36)) != 20)
        return std::unexpected(unsupported("a verifier hash that is not SHA-1"));
    if (t.size() < v + 60) return std::unexpected(truncated());
    const std::size_t vo = static_cast<std::size_t>(v);
    auto pw = utf16le(password);
    auto d0 = sha1({t.subspan(vo + 4, 16), ByteView(pw)});
    crypto::secure_wipe(pw.data(), pw.size());
    Cipher c;
    c.key.assign(d0.begin(), d0.end());
    crypto::secure_wipe(d0.data(), d0.size());
    c.key_len = key_size / 8;
    c.header_len = header_size + 72;
    c.crypto_api = true;
    if (!rc4_check(c, t.subspan(vo + 20, 16), t.subspan(vo + 40, 20), true))
        return std::unexpected(DocbinError::wrong_password());
    return c;
}

crypto::SecureBytes Cipher::block_key(std::uint32_t block) const {
    if (xor_form) return {};
    const std::uint8_t n[4] = {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8),
                               static_cast<std::uint8_t>(block >> 16), static_cast<std::uint8_t>(block >> 24)};
    // The key is digested with the block number as two pieces, and the result is sized once:
    // the block key is the only buffer a block's key costs.
    if (!crypto_api) {
        Md5 m;
        m.update(ByteView(key));
        m.update(ByteView(n, 4));
        auto d = m.finish();
        crypto::SecureBytes out(d.begin(), d.end());
        crypto::secure_wipe(d.data(), d.size());
        return out;
    }
    auto d = sha1({ByteView(key), ByteView(n, 4)});
    const std::size_t take = std::min<std::size_t>(key_len, 20);
    // A 40-bit key is padded with zeros to 16 bytes.
    crypto::SecureBytes out(key_len == 5 ? 16 : take, 0);
    std::copy_n(d.begin(), take, out.begin());
    crypto::secure_wipe(d.data(), d.size());
    return out;
}

void Cipher::decrypt(std::span<std::uint8_t> s, std::size_t clear) const {
    if (xor_form) {
        for (std::size_t p = clear; p < s.size(); ++p) {
            const std::uint8_t k = xor_array[p % 16];
            if (s[p] != 0 && s[p] != k) s[p] ^= k;
        }
        return;
    }
    for (std::size_t start = 0, n = 0; start < s.size(); start += 512, ++n) {
        const std::size_t len = std::min<std::size_t>(512, s.size() - start);
        const auto block = s.subspan(start, len);
        crypto::SecureBytes saved;
        if (clear > start)
            saved.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(std::min(len, clear - start)));
        Rc4 rc4(block_key(static_cast<std::uint32_t>(n)));
        rc4.apply(block);
        std::copy(saved.begin(), saved.end(), block.begin());
    }
}

}  // namespace quirewell::docbin::crypt
