#include "geom/region.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::geom {

namespace {

// Territories whose default paper is Letter.
constexpr std::string_view letter_territories[] = {"BZ", "CA", "CL", "CO", "CR", "GT", "MX",
                                                   "NI", "PA", "PH", "PR", "SV", "US", "VE"};
static_assert(std::size(letter_territories) == 14);
// Territories that measure in US customary units.
constexpr std::string_view us_customary_territories[] = {"LR", "MM", "US"};
static_assert(std::size(us_customary_territories) == 3);

// Languages written with a decimal comma.
constexpr std::string_view comma_languages[] = {"af", "az", "be", "bg", "bs", "ca", "cs", "da", "de", "el", "es", "et",
                                                "eu", "fi", "fo", "fr", "gl", "hr", "hu", "hy", "id", "is", "it", "ka",
                                                "kk", "ky", "lb", "lt", "lv", "mk", "nb", "nl", "nn", "no", "pl", "pt",
                                                "ro", "ru", "sk", "sl", "sq", "sr", "sv", "tr", "uk", "uz", "vi"};
static_assert(std::size(comma_languages) == 47);
// Territories where Spanish is written with a decimal point.
constexpr std::string_view spanish_point_territories[] = {"419", "CU", "DO", "GT", "HN", "MX",
                                                          "NI",  "PA", "PE", "PR", "SV", "US"};
static_assert(std::size(spanish_point_territories) == 12);
// Territories where English is written with a decimal comma.
constexpr std::string_view english_comma_territories[] = {
    "AR", "AT", "BE", "BG", "BO", "BR", "CL", "CO", "CZ", "DE", "DK", "EC", "EE", "ES",
    "FI", "FR", "GR", "HR", "HU", "ID", "IS", "IT", "LT", "LU", "LV", "NL", "NO", "PL",
    "PT", "PY", "RO", "RS", "RU", "SE", "SI", "SK", "TR", "UA", "UY", "VE", "VN", "ZA"};
static_assert(std::size(english_comma_territories) == 42);

template <std::size_t N>
bool contains(const std::string_view (&list)[N], std::string_view s) {
    return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// The first `n` characters of `s`.
std::string_view first_chars(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < n; ++count) i += base::utf8::decode(s, i).len;
    return s.substr(0, i);
}

bool letter_paper(std::string_view territory) { return contains(letter_territories, territory); }

Measurement measurement_of(std::string_view territory) {
    return contains(us_customary_territories, territory) ? Measurement::usCustomary : Measurement::metric;
}

}  // namespace

Region Region::from_tag(std::string_view tag) {
    std::string_view s = first_chars(tag, 64);
    s = s.substr(0, std::min(s.find('@'), s.find('.')));
    s = base::trim_white_space(s);
    const Region fallback;
    if (s.empty()) return fallback;
    const std::string lower = base::ascii_lower(s);
    if (lower == "c" || lower == "posix") return fallback;

    // Subtags separated by '-' or '_'.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = s.find_first_of("-_", start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::string_view lang = parts[0];
    if (lang.size() < 2 || lang.size() > 3 || !std::all_of(lang.begin(), lang.end(), base::is_ascii_letter))
        return fallback;

    Region r;
    r.language = base::ascii_lower(lang);
    r.territory.clear();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        if (p.size() == 1) break;
        if (p.size() == 2 && std::all_of(p.begin(), p.end(), base::is_ascii_letter)) {
            r.territory = base::ascii_upper(p);
            break;
        }
        if (p.size() == 3 && std::all_of(p.begin(), p.end(), base::is_ascii_digit)) {
            r.territory = std::string(p);
            break;
        }
    }
    if (r.territory.empty() && r.language == "en") r.territory = "US";
    return r;
}

Region Region::with_paper_and_measurement(std::optional<std::string_view> paper_tag,
                                          std::optional<std::string_view> measurement_tag) const {
    Region r = *this;
    if (paper_tag) r.paper = letter_paper(from_tag(*paper_tag).territory) ? Paper::Letter : Paper::A4;
    if (measurement_tag) r.measurement = measurement_of(from_tag(*measurement_tag).territory);
    return r;
}

PaperSize Region::paper_size() const {
    const Paper p = paper.value_or(letter_paper(territory) ? Paper::Letter : Paper::A4);
    return p == Paper::Letter ? PaperSize{"Letter", 612, 792} : PaperSize{"A4", 595.28f, 841.89f};
}

char Region::decimal() const {
    if (contains(comma_languages, language)) {
        if (language == "de" && (territory == "CH" || territory == "LI")) return '.';
        if (language == "it" && territory == "CH") return '.';
        if (language == "es" && contains(spanish_point_territories, territory)) return '.';
        return ',';
    }
    if (language == "en" && contains(english_comma_territories, territory)) return ',';
    return '.';
}

namespace detail {

// The region over a given variable lookup and source of the system locale tag (none when the
// system reports none), which is asked only when neither LC_NUMERIC nor LANG names a locale.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
using LocaleSource = std::function<std::optional<std::string>()>;
Region from_locale_vars(const EnvLookup& env, const LocaleSource& system_locale);

Region from_locale_vars(const EnvLookup& env, const LocaleSource& system_locale) {
    auto usable = [&](const char* name) -> std::optional<std::string> {
        // A value that is not UTF-8 names no locale this program can read.
        auto v = env(name);
        if (v && base::utf8::valid(*v) && region::usable_locale(*v)) return v;
        return std::nullopt;
    };
    if (auto v = usable("QUIREWELL_REGION")) return Region::from_tag(*v);
    if (auto v = usable("LC_ALL")) return Region::from_tag(*v);
    std::string base_tag;
    if (auto v = usable("LC_NUMERIC")) {
        base_tag = *v;
    } else if (auto lang = usable("LANG")) {
        base_tag = *lang;
    } else if (auto system = system_locale()) {
        base_tag = std::move(*system);
    }
    const auto paper_tag = usable("LC_PAPER");
    const auto measurement_tag = usable("LC_MEASUREMENT");
    return Region::from_tag(base_tag).with_paper_and_measurement(
        paper_tag ? std::optional<std::string_view>(*paper_tag) : std::nullopt,
        measurement_tag ? std::optional<std::string_view>(*measurement_tag) : std::nullopt);
}

}  // namespace detail

Region Region::from_locale_vars() {
    return detail::from_locale_vars(
        [](const char* name) -> std::optional<std::string> {
            const char* v = std::getenv(name);
            if (v == nullptr) return std::nullopt;
            return std::string(v);
        },
        []() -> std::optional<std::string> {
            std::string tag = region::system_locale_tag();
            if (tag.empty()) return std::nullopt;
            return tag;
        });
}

namespace region {

bool usable_locale(std::string_view value) {
    const std::string_view v = base::trim_white_space(value);
    if (v.empty() || v == "c" || v == "C" || base::ascii_lower(v) == "posix") return false;
    return !v.starts_with("C.");
}

}  // namespace region

}  // namespace quirewell::geom
