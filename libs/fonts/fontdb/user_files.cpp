// User font files: signatures, unpacking WOFF and WOFF2, stored names, writing into the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <woff2/decode.h>
#include <woff2/output.h>

#include <unicode/uchar.h>

#include <unistd.h>
#include <algorithm>

#include "base/ascii.hpp"
#include "base/file_write.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "fonts/face.hpp"
#include "fonts/fontdb/user_internal.hpp"
#include "fonts/name_table.hpp"
#include "fonts/sfnt.hpp"
#include "fonts/user.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;

// Turns the bytes of a font file into a plain font and stores it in a folder under a free name.
// decode_font_file goes by the first four bytes: TrueType, OpenType and collections are copied as
// they are, while WOFF and WOFF2 are unpacked under a size limit and sniffed again. stored_name
// builds a file name from the given one and the unpacked bytes, unique_name numbers it where it is
// taken, and write_unique writes through a hidden temporary file. The rest words errors and
// matches names, mostly without regard to ASCII case.
std::vector<std::string> UserFont::families() const {
    std::vector<std::string> out;
    // The first spelling of a family wins and the order of the faces is kept: Foo, FOO, Bar gives
    // Foo, Bar.
    for (const auto& [family, style] : faces)
        if (std::none_of(out.begin(), out.end(), [&](const std::string& f) { return ascii_iequal(f, family); }))
            out.push_back(family);
    return out;
}

namespace {

std::string escaped_quoted(std::string_view s) {
    std::string out = "\"";
    for (size_t o = 0; o < s.size();) {
        auto d = base::utf8::decode(s, o);
        // Advances by at least one byte, so a decode that reports length 0 can't stall the loop.
        o += std::max<size_t>(1, d.len);
        switch (d.cp) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\t':
            out += "\\t";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\0':
            out += "\\0";
            break;
        default:
            if (!u_isprint(UChar32(d.cp)) && d.cp != U' ') {
                char buf[16];
                std::snprintf(buf, sizeof buf, "\\u{%x}", unsigned(d.cp));
                out += buf;
            } else {
                base::utf8::append(out, d.cp);
            }
        }
    }
    return out + "\"";
}

}  // namespace

std::string UserFontError::message() const {
    switch (kind) {
    case Kind::Empty:
        return "the font file is empty";
    case Kind::TooLarge: {
        // Rounds up, so a file one byte over the limit, 52428801 bytes, reads as 51 MB and not as
        // 50. Testing the remainder avoids the overflow that adding to a huge size before dividing
        // could cause.
        uint64_t mb = size / 1048576 + (size % 1048576 ? 1 : 0);
        return "the font file is too large (" + std::to_string(mb) + " MB; at most 50 MB)";
    }
    case Kind::NotAFont:
        return "not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)";
    case Kind::WebFont:
        return "the web font couldn't be read: " + text;
    case Kind::Unreadable:
        return "the font couldn't be read: " + text;
    case Kind::AlreadyAvailable: {
        std::string s = "already available: ";
        for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
        return s;
    }
    case Kind::TooMany:
        return "too many added fonts (at most 1000); remove some first";
    case Kind::NotAdded:
        return escaped_quoted(text) + " isn't a font you added";
    }
    return {};
}

namespace user {

// Goes by content alone; the file's name plays no part. Fewer than 4 bytes can't hold a signature
// and give no kind.
std::optional<FontFileKind> sniff(std::span<const uint8_t> b) {
    if (b.size() < 4) return std::nullopt;
    uint32_t t = sfnt::u32(b, 0);
    if (t == 0x00010000 || t == sfnt::tag("true") || t == sfnt::tag("typ1")) return FontFileKind::TrueType;
    if (t == sfnt::tag("OTTO")) return FontFileKind::OpenType;
    if (t == sfnt::tag("ttcf")) return FontFileKind::Collection;
    if (t == sfnt::tag("wOFF")) return FontFileKind::Woff;
    if (t == sfnt::tag("wOF2")) return FontFileKind::Woff2;
    return std::nullopt;
}

namespace {

// The default value stands for a damaged file. With too_large set, size holds the unpacked size
// that broke the limit.
struct DecodeError {
    bool too_large = false;
    uint64_t size = 0;
};

// WOFF 1.0: every table's offsets and lengths are checked against the file before use; the
// output size is known before anything is allocated.
std::expected<std::vector<uint8_t>, DecodeError> decode_woff(std::span<const uint8_t> b) {
    if (b.size() < 44) return std::unexpected(DecodeError{});
    uint32_t flavor = sfnt::u32(b, 4);
    uint16_t num = sfnt::u16(b, 12);
    if (num == 0 || !sfnt::fits(b, 44, size_t(num) * 20)) return std::unexpected(DecodeError{});
    // The output is a 12-byte header, 16 bytes for each table record and the tables padded to 4
    // bytes. One table of 10 bytes gives 12 + 16 + 12 = 40. The sum is 64 bits wide, so 65535
    // tables of nearly 4 GiB each can't wrap it past the limit check.
    uint64_t total = 12 + 16 * uint64_t(num);
    for (uint16_t i = 0; i < num; ++i) {
        size_t e = 44 + size_t(i) * 20;
        uint32_t off = sfnt::u32(b, e + 4), comp = sfnt::u32(b, e + 8), orig = sfnt::u32(b, e + 12);
        // A table packed to more than its original length is refused; equal lengths mean it is
        // stored unpacked, which the copy below depends on.
        if (!sfnt::fits(b, off, comp) || comp > orig) return std::unexpected(DecodeError{});
        total += (uint64_t(orig) + 3) & ~uint64_t(3);
    }
    if (total > kMaxDecodedBytes) return std::unexpected(DecodeError{true, total});
    // Filled with zeros, so the padding between tables needs no writing of its own.
    std::vector<uint8_t> out(size_t(total), 0);
    auto put16 = [&](size_t o, uint16_t v) {
        out[o] = uint8_t(v >> 8);
        out[o + 1] = uint8_t(v);
    };
    auto put32 = [&](size_t o, uint32_t v) {
        put16(o, uint16_t(v >> 16));
        put16(o + 2, uint16_t(v));
    };
    uint16_t pow2 = 1, log2 = 0;
    // Finds the largest power of two not above num, for the search fields of the header. For 10
    // tables, pow2 is 8 and log2 is 3, and the fields become 8 * 16 = 128, 3 and 160 - 128 = 32.
    while (uint32_t(pow2) * 2 <= num) {
        pow2 = uint16_t(pow2 * 2);
        ++log2;
    }
    put32(0, flavor);
    put16(4, num);
    put16(6, uint16_t(pow2 * 16));
    put16(8, log2);
    put16(10, uint16_t(num * 16 - pow2 * 16));
    // Table data starts right after the records and advances by the same padded lengths that were
    // summed into total, so each table lands inside the buffer.
    size_t data = 12 + 16 * size_t(num);
    for (uint16_t i = 0; i < num; ++i) {
        size_t e = 44 + size_t(i) * 20;
        uint32_t tag = sfnt::u32(b, e), off = sfnt::u32(b, e + 4), comp = sfnt::u32(b, e + 8),
                 orig = sfnt::u32(b, e + 12), sum = sfnt::u32(b, e + 16);
        size_t r = 12 + size_t(i) * 16;
        put32(r, tag);
        put32(r + 4, sum);
        put32(r + 8, uint32_t(data));
        put32(r + 12, orig);
        if (comp == orig) {
            std::copy_n(b.data() + off, orig, out.data() + data);
        } else {
            uLongf len = orig;
            // len goes in as the room for this table and comes back as the bytes written. A table
            // that unpacks to less than it declares is refused, since its record already states
            // orig.
            if (uncompress(out.data() + data, &len, b.data() + off, comp) != Z_OK || len != orig)
                return std::unexpected(DecodeError{});
        }
        data += (size_t(orig) + 3) & ~size_t(3);
    }
    return out;
}

std::expected<std::vector<uint8_t>, DecodeError> decode_woff2(std::span<const uint8_t> b) {
    size_t declared = woff2::ComputeWOFF2FinalSize(b.data(), b.size());
    // The declared size comes from the file itself, so it serves only for an early refusal and for
    // reserving memory.
    if (declared > kMaxDecodedBytes) return std::unexpected(DecodeError{true, declared});
    std::string buf;
    buf.reserve(std::min<size_t>(declared, kMaxDecodedBytes));
    woff2::WOFF2StringOut out(&buf);
    // Bounds what is really written, whatever the header declared. The library's own default limit
    // is lower and would refuse large fonts that are allowed here.
    out.SetMaxSize(kMaxDecodedBytes);
    if (!woff2::ConvertWOFF2ToTTF(b.data(), b.size(), &out)) return std::unexpected(DecodeError{});
    buf.resize(out.Size());
    return std::vector<uint8_t>(buf.begin(), buf.end());
}

}  // namespace

// Checks run from cheap to costly: emptiness, size, signature, then unpacking. On success the
// result begins with a TrueType, OpenType or collection signature; whether the tables behind it
// parse is left to the caller.
std::expected<std::vector<uint8_t>, UserFontError> decode_font_file(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::unexpected(UserFontError::empty());
    if (bytes.size() > kMaxFileBytes) return std::unexpected(UserFontError::too_large(bytes.size()));
    auto kind = sniff(bytes);
    if (!kind) return std::unexpected(UserFontError::not_a_font());
    if (*kind == FontFileKind::TrueType || *kind == FontFileKind::OpenType || *kind == FontFileKind::Collection)
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    std::expected<std::vector<uint8_t>, DecodeError> decoded;
    // Unpacking can throw, for example when memory runs out; here that becomes an ordinary error
    // about this one font.
    try {
        decoded = *kind == FontFileKind::Woff ? decode_woff(bytes) : decode_woff2(bytes);
    } catch (...) {
        return std::unexpected(UserFontError::web_font("damaged file"));
    }
    if (!decoded) {
        if (decoded.error().too_large) return std::unexpected(UserFontError::too_large(decoded.error().size));
        return std::unexpected(UserFontError::web_font("GenericError"));
    }
    if (decoded->size() > kMaxDecodedBytes) return std::unexpected(UserFontError::too_large(decoded->size()));
    // A web font inside a web font is refused, so unpacking happens at most once.
    auto inner = sniff(*decoded);
    if (!inner || *inner == FontFileKind::Woff || *inner == FontFileKind::Woff2)
        return std::unexpected(UserFontError::web_font("it doesn't hold a TrueType or OpenType font"));
    return std::move(*decoded);
}

// Looks at the text after the last dot only, and accepts the web font endings that
// is_stored_font_path leaves out, because the folder holds unpacked fonts.
bool is_font_file_name(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view ext = name.substr(dot + 1);
    for (auto e : {"ttf", "otf", "ttc", "otc", "woff", "woff2"})
        if (ascii_iequal(ext, e)) return true;
    return false;
}

// Both slash kinds end a folder part, whatever the platform. With TrueType contents,
// C:\fonts\My.Font!.woff becomes My_Font_.ttf: dots in the stem are replaced too, so the one dot
// in the result is the one before the extension.
std::string stored_name(std::string_view name, std::span<const uint8_t> decoded) {
    size_t slash = name.find_last_of("/\\");
    std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = file.rfind('.');
    std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
    std::string cleaned;
    size_t count = 0;
    // Counts characters, not bytes, so the cut at 64 never falls inside a multi-byte character.
    for (size_t o = 0; o < stem.size() && count < 64; ++count) {
        auto d = base::utf8::decode(stem, o);
        o += std::max<size_t>(1, d.len);
        UChar32 c = UChar32(d.cp);
        int8_t t = u_charType(c);
        bool keep = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER ||
                    t == U_OTHER_NUMBER || c == ' ' || c == '-' || c == '_';
        if (keep)
            base::utf8::append(cleaned, d.cp);
        else
            cleaned += '_';
    }
    cleaned = std::string(base::trim_white_space(cleaned));
    // A name that is empty or starts with a dash gets a prefix: nothing left gives font.ttf, and
    // -Bold gives font-Bold.ttf.
    if (cleaned.empty() || cleaned[0] == '-') cleaned = "font" + cleaned;
    auto kind = sniff(decoded);
    // The extension follows the unpacked contents, not the given name, so that is_stored_font_path
    // accepts the file at the next start.
    const char* ext = kind == FontFileKind::OpenType ? "otf" : kind == FontFileKind::Collection ? "ttc" : "ttf";
    return cleaned + "." + ext;
}

// Foo.ttf, when taken, becomes Foo-2.ttf, then Foo-3.ttf, up to Foo-9999.ttf. The last resort
// Foo-x.ttf is returned without asking `taken`, so a caller that must not collide has to check the
// result itself, as write_unique does.
std::string unique_name(std::string_view name, const std::function<bool(std::string_view)>& taken) {
    if (!taken(name)) return std::string(name);
    size_t dot = name.rfind('.');
    std::string stem(dot == std::string_view::npos ? name : name.substr(0, dot));
    std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
    for (int n = 2; n <= 9999; ++n) {
        std::string c = stem + "-" + std::to_string(n) + "." + ext;
        if (!taken(c)) return c;
    }
    return stem + "-x." + ext;
}

std::expected<std::filesystem::path, std::error_code> write_unique(const std::filesystem::path& folder,
                                                                   std::string_view name,
                                                                   std::span<const uint8_t> bytes) {
    QW_TRY(base::create_dirs(folder, 0777));
    auto exists = [&](std::string_view n) {
        struct stat st {};
        return ::stat((folder / std::string(n)).c_str(), &st) == 0;
    };
    std::string chosen = unique_name(name, exists);
    // Even the last name is taken: renaming onto it would replace another stored font.
    if (exists(chosen)) return std::unexpected(std::make_error_code(std::errc::file_exists));
    // In the same folder as the target, so the rename stays within one file system. The leading
    // dot and the .part ending each keep is_stored_font_path from loading a leftover.
    std::filesystem::path tmp = folder / ("." + chosen + ".part");
    {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
        size_t done = 0;
        while (done < bytes.size()) {
            // A write may take only part of the bytes; done remembers how far it got, and the next
            // round continues from there.
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                // A write that failed (a full disk, say) would leave up to 50 MiB of partial
                // font behind in a hidden file that nothing ever removes.
                std::error_code err(errno, std::generic_category());
                ::close(fd);
                ::unlink(tmp.c_str());
                return std::unexpected(err);
            }
            done += size_t(w);
        }
        // On the disk before the rename: a crash right after it would otherwise leave an empty
        // or torn file under the font's name, and the font the user added is gone at the next
        // start (skipped as unreadable).
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            std::error_code err(errno, std::generic_category());
            ::unlink(tmp.c_str());
            return std::unexpected(err);
        }
    }
    std::filesystem::path target = folder / chosen;
    std::error_code ec;
    // The font appears under its final name in one step, so a reader of the folder doesn't meet it
    // half written.
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        // A separate error code, so that cleaning up doesn't overwrite the reason the rename
        // failed.
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return std::unexpected(ec);
    }
    // The rename itself kept on the disk, for the same reason.
    if (int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return target;
}

bool is_stored_font_path(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return false;
    std::string name = path.filename().string();
    size_t dot = name.rfind('.');
    // A dot at position 0 means a hidden file without an extension, such as one named just .ttf;
    // it isn't loaded.
    if (name == ".." || dot == std::string::npos || dot == 0) return false;
    std::string_view ext = std::string_view(name).substr(dot + 1);
    if (!base::utf8::valid(ext)) return false;
    for (auto e : {"ttf", "otf", "ttc", "otc"})
        if (ascii_iequal(ext, e)) return true;
    return false;
}

// With nothing loaded yet, none_of is true and the face counts as new. Both names must match for a
// clash, so Foo Bold is new beside Foo Regular.
bool is_new_face(const FontFace& face, std::span<const std::shared_ptr<const FontFace>> loaded) {
    return std::none_of(loaded.begin(), loaded.end(), [&](const FacePtr& g) {
        return ascii_iequal(g->family, face.family) && ascii_iequal(g->style, face.style);
    });
}

std::pair<std::string, std::string> face_pair(const FontFace& face) { return {face.family, face.style}; }

// The two tests complement each other: the family kept in the record needs no loaded face, while
// the ids catch other names by which a loaded face is known.
bool removal_matches(const UserFont& font, std::string_view name, const std::set<uint32_t>& ids) {
    return std::any_of(font.faces.begin(), font.faces.end(),
                       [&](const auto& p) { return ascii_iequal(p.first, name); }) ||
           std::any_of(font.face_ids.begin(), font.face_ids.end(), [&](uint32_t id) { return ids.count(id) > 0; });
}

}  // namespace user

}  // namespace quirewell::fonts
