/*
 * Chooses faces for East Asian interface text in stages. The compiled-in rows come first, the
 * characters they do not map are worked out next, and that remainder is the sample against which
 * system font files are scored. The folder list for the search is widened by with_asset_data
 * before any path is built. Nothing is kept between calls, so each search reads its candidate
 * files from disk again, and the winning file's bytes are moved into the result, which owns them.
 */
#include "fonts/ui_fallback.hpp"

#include <algorithm>
#include <fstream>
#include <set>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/name_table.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts {

namespace fs = std::filesystem;

std::vector<const TolvaneFont*> ui_cjk_fonts(bool chinese_first) {
    auto first_regular = [](const std::vector<const TolvaneFont*>& list) -> const TolvaneFont* {
        for (auto* f : list)
            if (f->style == "Regular") return f;
        return nullptr;
    };
    const TolvaneFont* ja = first_regular(japanese_ui_fonts());
    const TolvaneFont* zh = first_regular(chinese_fonts());
    std::vector<const TolvaneFont*> out;
    // A list without a "Regular" row gives a null pointer, which is dropped here, so callers get
    // zero to two entries and never a null.
    for (auto* f : chinese_first ? std::array{zh, ja} : std::array{ja, zh})
        if (f) out.push_back(f);
    return out;
}

namespace ui_fallback {

namespace {

// Whether c lies in the East Asian ranges the interface checks.
bool is_east_asian_char(char32_t c) {
    // All bounds are inclusive. U+9875 passes through 4E00 to 9FFF, while 'A' (0x41) lies in no
    // range and so is never reported as uncovered.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace

// An ordered set gives the ascending, repeat-free list, and each font then marks the positions it
// maps. For a text holding U+306E, U+9875 and 'A' and one font that maps only U+306E, the list is
// {306E, 9875} and the result {9875}.
std::vector<char32_t> ui_uncovered_cjk(std::span<const std::string_view> texts,
                                       std::span<const TolvaneFont* const> fonts) {
    std::set<char32_t> chars;
    for (auto t : texts)
        for (size_t o = 0; o < t.size();) {
            auto d = base::utf8::decode(t, o);
            // Advancing by at least one byte keeps the loop moving even if a decode reports length
            // 0.
            o += std::max<size_t>(1, d.len);
            if (is_east_asian_char(d.cp)) chars.insert(d.cp);
        }
    std::vector<char32_t> list(chars.begin(), chars.end());
    std::vector<bool> covered(list.size(), false);
    for (const TolvaneFont* f : fonts) {
        // A collection's face 0; every compiled-in row is a single font.
        auto font = sfnt::Font::open(f->data, 0);
        // A font that does not open covers nothing, so its characters stay listed unless another
        // font maps them.
        if (!font) continue;
        auto glyphs = detail::cmap_glyphs(*font, list);
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0) covered[i] = true;
    }
    std::vector<char32_t> out;
    for (size_t i = 0; i < list.size(); ++i)
        if (!covered[i]) out.push_back(list[i]);
    return out;
}

std::vector<fs::path> with_asset_data(const std::vector<fs::path>& folders) {
    std::vector<fs::path> out;
    for (const auto& folder : folders) {
        std::string last = base::utf8::sanitize(folder.filename().string());
        if (last.starts_with("com_apple_MobileAsset_Font")) {
            // With the error code, an unreadable folder ends the listing instead of throwing; the
            // folder itself is still added below.
            std::error_code ec;
            fs::directory_iterator it(folder, ec);
            std::vector<fs::path> assets;
            size_t read = 0;
            // The limit of 8,192 counts every entry read, not only the .asset ones.
            for (; !ec && it != fs::directory_iterator() && read < 8192; it.increment(ec)) {
                ++read;
                std::string name = it->path().filename().string();
                size_t dot = name.rfind('.');
                if (dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "asset")
                    assets.push_back(it->path());
            }
            // Directory order is unspecified. Sorting makes the result repeatable, which matters
            // because the search settles ties by path order.
            std::sort(assets.begin(), assets.end());
            for (const auto& a : assets) out.push_back(a / "AssetData");
        }
        out.push_back(folder);
    }
    return out;
}

namespace {

// The CJK faces looked for, best first: each name is joined with every font folder, an absolute
// name stands for itself.
constexpr std::string_view kChinese[] = {
    "PingFang.ttc", "Hiragino Sans GB.ttc", "STHeiti Light.ttc", "STHeiti Medium.ttc",
    "/System/Library/PrivateFrameworks/FontServices.framework/Resources/Reserved/PingFangUI.ttc"};
constexpr std::string_view kJapanese[] = {
    "\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF W3.ttc",  // precomposed kana
    "Hiragino Sans W3.ttc",
    "PingFang.ttc",
    "Hiragino Sans GB.ttc",
    "STHeiti Light.ttc",
    "STHeiti Medium.ttc",
    "/System/Library/PrivateFrameworks/FontServices.framework/Resources/Reserved/PingFangUI.ttc"};

// The leading face within one file. Only covered, regular and preferred are compared, in that
// order; family and index are carried along for the result.
struct Best {
    size_t covered = 0;
    bool regular = false, preferred = false;
    std::string family;
    uint32_t index = 0;
};

}  // namespace

// Faces within a file compete on the whole score, but files compete on coverage alone, so an
// earlier path wins a tie. With 12 characters and files covering 10, 12 and 12, the second
// replaces the first and the third is never read.
std::optional<SystemUiFont> system_cjk_ui_font(bool chinese, std::span<const char32_t> chars) {
    std::vector<char32_t> sample(chars.begin(), chars.begin() + std::ptrdiff_t(std::min<size_t>(chars.size(), 4096)));
    // With nothing asked for, one probe character stands in, so that coverage can still tell a
    // usable face from a useless one.
    if (sample.empty()) sample.push_back(chinese ? U'\u9875' : U'\u306E');
    auto dirs = with_asset_data(system_font_dirs());
    std::vector<fs::path> paths;
    std::set<fs::path> tried;
    for (auto name :
         chinese ? std::span<const std::string_view>(kChinese) : std::span<const std::string_view>(kJapanese)) {
        fs::path n(name);
        // An absolute name is tried once and does not depend on there being any font folders.
        if (n.is_absolute()) {
            if (tried.insert(n).second) paths.push_back(n);
            continue;
        }
        for (const auto& d : dirs)
            if (tried.insert(d / n).second) paths.push_back(d / n);
    }
    std::optional<SystemUiFont> result;
    size_t best_count = 0;
    for (const auto& path : paths) {
        std::error_code ec;
        // The limit is 128 MiB inclusive. It is checked before reading, since the whole file is
        // loaded into memory.
        if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > 134'217'728 || ec) continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        // The signature at 0 and the collection count at 8 are both four-byte reads, so 12 bytes
        // must be there.
        if (data.size() < 12) continue;
        uint32_t sig = sfnt::u32(data, 0);
        uint32_t faces = 0;
        if (sig == sfnt::tag("ttcf")) {
            uint32_t count = sfnt::u32(data, 8);
            // The count is widened before the multiplication, so on 64-bit builds a huge count
            // cannot wrap round to a small size and pass.
            if (count == 0 || !sfnt::fits(data, 12, size_t(count) * 4)) continue;
            faces = std::min<uint32_t>(count, 64);
        } else if (sig == 0x00010000 || sig == sfnt::tag("OTTO")) {
            if (sfnt::face_count(data) != 1) continue;
            faces = 1;
        } else {
            continue;
        }
        std::optional<Best> file_best;
        for (uint32_t i = 0; i < faces; ++i) {
            auto font = sfnt::Font::open(data, i);
            if (!font) continue;
            // A face may map characters without holding outlines; one with none of these tables is
            // passed over.
            if (!font->has_table(sfnt::tag("glyf")) && !font->has_table(sfnt::tag("CFF ")) &&
                !font->has_table(sfnt::tag("CFF2")) && !font->has_table(sfnt::tag("VARC")))
                continue;
            auto glyphs = detail::cmap_glyphs(*font, sample);
            size_t covered = size_t(std::count_if(glyphs.begin(), glyphs.end(), [](uint32_t g) { return g != 0; }));
            if (covered == 0) continue;
            auto names = detail::face_names(*font);
            if (!names) continue;
            // The family preference only matters for Chinese: for Japanese it is true for every
            // face and decides nothing.
            Best b{covered, base::ascii_iequal(names->style, "Regular"),
                   !chinese || names->family.ends_with(" SC") || names->family.ends_with(" GB") ||
                       names->family.find("YaHei") != std::string::npos,
                   names->family, i};
            // The strict comparison keeps the lower face index on a full tie. Coverage 12 without
            // Regular still beats coverage 11 with it.
            if (!file_best || std::tuple(b.covered, b.regular, b.preferred) >
                                  std::tuple(file_best->covered, file_best->regular, file_best->preferred))
                file_best = b;
        }
        if (!file_best || (result && file_best->covered <= best_count)) continue;
        QW_LOG_DEBUG("quirewell_fonts::ui_fallback", "interface CJK fallback: {} ({}), {} of {} characters",
                     file_best->family, path.string(), file_best->covered, sample.size());
        best_count = file_best->covered;
        result = SystemUiFont{file_best->family, std::move(data), file_best->index};
        if (best_count == sample.size()) break;
    }
    return result;
}

}  // namespace ui_fallback

}  // namespace quirewell::fonts
