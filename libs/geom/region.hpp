#pragma once
// Regional defaults: paper size, measurement system and decimal separator, taken from a
// locale tag or, at start, from the environment.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::geom {

enum class Paper : uint8_t { A4, Letter };
enum class Measurement : uint8_t { metric, usCustomary };

struct PaperSize {
    std::string_view name;
    float width;
    float height;

    friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

struct Region {
    std::string language = "en";             // 2 or 3 lower-case letters
    std::string territory = "US";            // 2 upper-case letters, 3 digits (such as 419), or empty
    std::optional<Paper> paper;              // unset: derived from the territory
    std::optional<Measurement> measurement;  // unset: derived from the territory

    friend bool operator==(const Region&, const Region&) = default;

    // The region a locale tag (en_US.UTF-8, zh-Hans-CN, es-419, ...) names, paper and
    // measurement unset. Unusable tags give en, US.
    static Region from_tag(std::string_view tag);

    // The region with `paper` set from the territory of `paper_tag` and `measurement` from
    // that of `measurement_tag`; an absent tag leaves its field as it is.
    Region with_paper_and_measurement(std::optional<std::string_view> paper_tag,
                                      std::optional<std::string_view> measurement_tag) const;

    // The default paper: its name, width and height in points.
    PaperSize paper_size() const;

    // The decimal separator, '.' or ','.
    char decimal() const;

    // The region of the process's environment and locale, used at start when no region
    // preference is set.
    static Region from_locale_vars();
};

namespace region {

// Whether a locale variable's value is worth reading (not empty, C or POSIX).
bool usable_locale(std::string_view value);

// The process's current locale tag (empty for the C and POSIX locales).
std::string system_locale_tag();

}  // namespace region

}  // namespace quirewell::geom
