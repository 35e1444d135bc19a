/*
 * Checks the head of the main stream step by step and copies out the story lengths and the (fc,
 * lcb) table. The first check that fails ends the parse, so a caller gets either a Fib with its
 * whole table or an error. The size test comes first because the fixed offsets read after it lie
 * below 152.
 */
#include "docbin/fib.hpp"

#include <string>

namespace quirewell::docbin {

std::expected<Fib, DocbinError> Fib::parse(ByteView s) {
    if (s.size() < 152)
        return std::unexpected(
            DocbinError::not_zuva97("WordDocument stream is " + std::to_string(s.size()) + " bytes"));
    const std::uint16_t ident = le16(s, 0);
    if (ident == 0xA5DC)
        return std::unexpected(DocbinError::not_zuva97("Dore 6.0/95 format, only Dore 97-2003 is supported"));
    if (ident != 0xA5EC)
        return std::unexpected(DocbinError::not_zuva97("magic 0x" + hex4(ident) + ", expected 0xA5EC"));
    const std::uint16_t nfib = le16(s, 2);
    if (const auto csw = le16(s, 32); csw != 14)
        return std::unexpected(DocbinError::not_zuva97("csw is 0x" + hex4(csw)));
    if (const auto cslw = le16(s, 62); cslw != 22)
        return std::unexpected(DocbinError::not_zuva97("cslw is 0x" + hex4(cslw)));
    Fib f;
    // A negative length counts as zero; cast as it stands, -1 would become 4294967295 characters.
    auto len = [&](std::size_t off) -> std::uint32_t {
        const std::int32_t v = les32(s, off);
        return v < 0 ? 0 : static_cast<std::uint32_t>(v);
    };
    f.ccp_text = len(76);
    f.ccp_ftn = len(80);
    f.ccp_hdd = len(84);
    f.ccp_atn = len(92);
    f.ccp_edn = len(96);
    f.ccp_txbx = len(100);
    f.ccp_hdr_txbx = len(104);
    // Added in 64 bits, as seven lengths near 2^31 would wrap a 32-bit sum and could slip under
    // the limit.
    const std::uint64_t sum =
        std::uint64_t{f.ccp_text} + f.ccp_ftn + f.ccp_hdd + f.ccp_atn + f.ccp_edn + f.ccp_txbx + f.ccp_hdr_txbx;
    if (sum > 100'000'000)
        return std::unexpected(DocbinError::limit_exceeded("document claims " + std::to_string(sum) + " characters"));
    if (s.size() == 152) return std::unexpected(DocbinError::not_zuva97("empty RgFcLcb"));
    const std::uint16_t cb = s.size() == 153 ? s[152] : le16(s, 152);
    if (cb == 0) return std::unexpected(DocbinError::not_zuva97("empty RgFcLcb"));
    struct MinSize {
        std::uint16_t nfib, cb;
    };
    static constexpr MinSize sizes[] = {
        {0x00C1, 0x005D}, {0x00D9, 0x006C}, {0x0101, 0x0088}, {0x010C, 0x00A4}, {0x0112, 0x00B7}};
    // An nFib that is not in the table passes with any non-zero count.
    for (const auto& m : sizes)
        if (m.nfib == nfib && cb < m.cb)
            return std::unexpected(DocbinError::not_zuva97("cbRgFcLcb is 0x" + hex4(cb) + " for nFib 0x" + hex4(nfib)));
    if (!fits(s, 154, std::uint64_t{8} * cb)) return std::unexpected(DocbinError::not_zuva97("truncated RgFcLcb"));
    // Each pair is two 32-bit values: a count of 0x5D gives 186 values in 744 bytes from offset
    // 154.
    f.fc_lcb.resize(std::size_t{2} * cb);
    for (std::size_t i = 0; i < f.fc_lcb.size(); ++i) f.fc_lcb[i] = le32(s, 154 + 4 * i);
    f.which_table = (s[11] & 0x02) != 0;
    return f;
}

}  // namespace quirewell::docbin
