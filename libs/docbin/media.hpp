#pragma once
// The picture store of one read: inline pictures by their place in the Data stream and
// floating ones by their blip store index become named media entries within one budget.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/shared.hpp"
#include "docbin/bytes.hpp"
#include "docbin/source.hpp"

namespace quirewell::docbin {

struct Inline {
    std::string name;
    std::string description;
    std::array<float, 4> crop{0, 0, 0, 0};
    float width = 1;
    float height = 1;
    // A ZuvaArt shape held in line, which has no picture (and no media entry): its words, their
    // font and their colour (kept: without them the shape's words are lost from the page).
    std::string art_text, art_font;
    std::optional<std::array<std::uint8_t, 3>> art_color;
    bool operator==(const Inline&) const = default;
};

struct Blip;

// Whether an image signature starts at one of the places raw pictures put it, and where.
std::optional<std::size_t> sniff(ByteView bytes);
// The extension of the picture that starts at the signature.
const char* ext_of(ByteView bytes);

class Pictures {
public:
    using Media = std::map<std::string, base::Shared<std::vector<std::uint8_t>>>;

    std::optional<Inline> get(const Source& data, std::uint32_t location);
    // The media name of blip store entry `pib` (1-based) of `blips`; `delay` holds the blips
    // stored outside their entries.
    std::optional<std::string> bse(std::uint32_t pib, const std::vector<ByteView>& blips, const Source& delay);
    std::optional<std::string> insert(std::vector<std::uint8_t> bytes, const std::string& ext, bool undrawable);
    // Counts (and, ten times a document, logs) a picture at `cp` that could not be had.
    void dropped(std::uint32_t cp);

    // The budget less what is used, 0 once it is used up.
    std::uint64_t remaining() const { return used < budget ? budget - used : 0; }

    std::map<std::uint32_t, std::optional<Inline>> inline_;        // by picture location, failures too
    std::map<std::uint32_t, std::optional<std::string>> floating;  // by blip store index
    Media media;                                                   // the pictures stored, by name
    std::uint64_t used = 0;
    std::uint64_t budget = 268'435'456;
    std::uint64_t dropped_warnings = 0;
    std::uint64_t format_warnings = 0;
};

}  // namespace quirewell::docbin
