/*
 * Turns an affix file and a word file into an AffixDict. load reads both files, has decode convert
 * them to UTF-8 by the one character set named in the affix file, and hands the texts to
 * AffixDict::from_hunspell. Each step returns either its result or a message, and the first
 * failure ends the load, so no half-read dictionary comes out.
 */
#include "proof/hunspell.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/hunspell_internal.hpp"

namespace quirewell::proof::hunspell {

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    // The path as text: bytes of the name that are no UTF-8 read as U+FFFD.
    const std::string shown = base::utf8::sanitize(path.native());
    std::error_code ec;
    // The size is checked before anything is allocated, so an oversized file costs no memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::unexpected(shown + ": " + ec.message());
    if (size > kMaxFileBytes) return std::unexpected(shown + ": too large (" + std::to_string(size) + " bytes)");
    // Reads errno at the moment it is called, so it must run before any other call that may change
    // errno.
    const auto os_error = [&shown] { return shown + ": " + std::system_category().message(errno); };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(os_error());
    // Read at most the size taken above even when the file grew since.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal has transferred nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before close, which may overwrite errno.
            auto failed = os_error();
            ::close(fd);
            return std::unexpected(std::move(failed));
        }
        // End of file before the expected size means that the file shrank; the resize below then
        // drops the unused zero bytes.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

namespace {

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string invalid_at(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        // decode yields U+FFFD for broken input, but the text may also hold a genuine U+FFFD, so
        // its three-byte encoding is ruled out first.
        if (d.cp == 0xFFFD && !(s.substr(i).starts_with("\xEF\xBF\xBD")))
            return "invalid byte 0x" + std::string(1, "0123456789abcdef"[static_cast<unsigned char>(s[i]) >> 4]) +
                   std::string(1, "0123456789abcdef"[static_cast<unsigned char>(s[i]) & 15]) + " at offset " +
                   std::to_string(i);
        // Moves at least one byte even for a zero length, so the loop ends.
        i += d.len ? d.len : 1;
    }
    return "invalid sequence";
}

}  // namespace

std::expected<std::pair<std::string, std::string>, std::string> decode(std::string_view aff, std::string_view dic) {
    // The character set is not known yet, and the cut at 8,192 bytes may split a character, so the
    // head is sanitized just to find the ASCII SET line. The full texts are converted from their
    // original bytes.
    const std::string head = base::utf8::sanitize(aff.substr(0, 8192));
    std::string name = "UTF-8";
    std::string_view rest = head;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        if (line.starts_with("SET ")) {
            name = std::string(base::trim_white_space(line.substr(4)));
            break;
        }
    }
    // Without a SET line the name stays UTF-8. Upper-casing lets spellings such as "utf-8" match.
    const std::string up = ascii_upper(name);
    if (up == "UTF-8" || up == "UTF8") {
        // UTF-8 input is checked rather than repaired, so a wrong SET line gives an error with the
        // byte and its offset.
        if (!base::utf8::valid(aff)) return std::unexpected(".aff: not UTF-8: " + invalid_at(aff));
        if (!base::utf8::valid(dic)) return std::unexpected(".dic: not UTF-8: " + invalid_at(dic));
        return std::pair{std::string(aff), std::string(dic)};
    }
    if (up == "ISO-8859-2" || up == "ISO8859-2") return std::pair{decode_latin2(aff), decode_latin2(dic)};
    if (up == "KOI8-R" || up == "KOI8R") return std::pair{decode_high(aff, kKoi8rHigh), decode_high(dic, kKoi8rHigh)};
    if (up == "WINDOWS-1251" || up == "CP1251" || up == "MICROSOFT-CP1251")
        return std::pair{decode_high(aff, kCp1251High), decode_high(dic, kCp1251High)};
    return std::unexpected("unsupported encoding " + up);
}

std::expected<AffixDict, std::string> load(const std::filesystem::path& aff, const std::filesystem::path& dic) {
    auto a = read_file(aff);
    if (!a) return std::unexpected(a.error());
    auto d = read_file(dic);
    if (!d) return std::unexpected(d.error());
    auto texts = decode(*a, *d);
    if (!texts) return std::unexpected(texts.error());
    // The file's own bytes go before the words are read from their decoded text.
    std::string().swap(*a);
    std::string().swap(*d);
    return AffixDict::from_hunspell(texts->first, texts->second,
                                    {"Hunspell dictionary " + base::utf8::sanitize(dic.string())});
}

}  // namespace quirewell::proof::hunspell
