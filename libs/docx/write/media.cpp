// Media parts: every picture of the document gets a safe file name under "word/media/", with an
// extension that tells its kind; those a written part shows are stored once each.
#include <unordered_set>

#include "base/ascii.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {

// Tells the kind from the leading bytes, with "bin" for unknown data. The other extensions
// returned here must be known to content_type_for as well.
std::string_view sniff_ext(const std::vector<std::uint8_t>& b) {
    // The length is checked first, so a signature reaching past the end is a mismatch and not a
    // read out of range.
    auto at = [&](std::size_t i, std::string_view s) {
        if (b.size() < i + s.size()) return false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (b[i + k] != static_cast<std::uint8_t>(s[k])) return false;
        return true;
    };
    if (b.size() < 2) return "bin";
    if (b.size() < 4) return at(0, "\xFF\xD8") ? "jpeg" : at(0, "BM") ? "bmp" : "bin";
    if (at(0, "\x89PNG")) return "png";
    if (at(0, "\xFF\xD8")) return "jpeg";
    if (at(0, "GIF8")) return "gif";
    if (at(0, "BM")) return "bmp";
    // Other formats share the RIFF container, so the tag at offset 8 has to match too.
    if (at(0, "RIFF") && at(8, "WEBP")) return "webp";
    // The explicit length keeps the zero byte in the signature; without it the view would end
    // before the zero.
    if (at(0, std::string_view("II*\0", 4)) || at(0, std::string_view("MM\0*", 4))) return "tiff";
    if (at(0, "\xD7\xCD\xC6\x9A")) return "wmf";
    if (at(40, " EMF")) return "emf";
    if (at(0, "<svg") || at(0, "<?xml")) return "svg";
    return "bin";
}

}  // namespace

std::string_view content_type_for(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // Only the last dot counts, and a name without one is taken as an extension whole, so "png"
    // gives image/png.
    std::string ext = ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpe" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "tif" || ext == "tiff") return "image/tiff";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    if (ext == "ico") return "image/x-icon";
    if (ext == "webp") return "image/webp";
    return "application/octet-stream";
}

void Writer::assign_media() {
    std::unordered_set<std::string> taken;
    for (const auto& [name, bytes] : doc.media) {
        std::string kept;
        for (char c : name) {
            // The cut at 80 characters can remove the extension; the name then takes the second
            // branch below.
            if (kept.size() >= 80) break;
            bool ok = base::is_ascii_alnum(c) || c == '-' || c == '.' || c == '_';
            if (ok) kept.push_back(c);
        }
        std::string candidate;
        if (!kept.empty() && kept.front() != '.' && kept.find('.') != std::string::npos &&
            content_type_for(kept) != "application/octet-stream") {
            candidate = kept;
        } else {
            std::string_view stem = kept;
            while (!stem.empty() && stem.front() == '.') stem.remove_prefix(1);
            while (!stem.empty() && stem.back() == '.') stem.remove_suffix(1);
            // The old ending stays in the stem: PNG data named "my pic.dat" becomes
            // "mypic.dat.png". A name with no usable characters becomes "image.png".
            candidate =
                std::string(stem.empty() ? std::string_view("image") : stem) + "." + std::string(sniff_ext(*bytes));
        }
        // Both branches leave a dot in the candidate, so rfind succeeds.
        std::size_t dot = candidate.rfind('.');
        std::string stem = candidate.substr(0, dot);
        std::string ext = candidate.substr(dot + 1);
        // Names are compared in lower case, because part names in the package must differ by more
        // than case. After "a.png", "A.png" becomes "A_2.png".
        for (std::uint64_t n = 1; taken.contains(ascii_lower(candidate));)
            candidate = stem + "_" + std::to_string(++n) + "." + ext;
        taken.insert(ascii_lower(candidate));
        media_files[name] = candidate;
    }
}

}  // namespace quirewell::docx::write
