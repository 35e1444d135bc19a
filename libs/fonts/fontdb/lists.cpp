// Family lists for font menus and the font list command.
#include <algorithm>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/utf16.hpp"
#include "base/utf8.hpp"
#include "fonts/fontdb/state.hpp"
#include "fonts/name_table.hpp"

#include <unicode/ustring.h>

namespace quirewell::fonts {

using base::ascii_iequal;

namespace {

// The full Unicode lower-case form of a name.
std::string unicode_lower(std::string_view s) {
    std::u16string src;
    base::utf16::for_each_unit(s, [&](char16_t u) { src.push_back(u); });
    // Lower-casing can lengthen a name, as U+0130 becomes two units, so the buffer is larger than
    // the source. On an ICU failure the name is returned unchanged.
    std::u16string dst(src.size() * 3 + 4, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = u_strToLower(reinterpret_cast<UChar*>(dst.data()), int32_t(dst.size()),
                             reinterpret_cast<const UChar*>(src.data()), int32_t(src.size()), "", &err);
    if (U_FAILURE(err)) return std::string(s);
    std::string out;
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        // U16_NEXT advances i itself and joins a surrogate pair into one code point, so the loop
        // header has no increment.
        U16_NEXT(dst.data(), i, n, c);
        base::utf8::append(out, char32_t(c));
    }
    return out;
}

// Sorts names by their lower-case form and drops neighbours that differ only in ASCII case. The
// sort is stable, so the spelling inserted first survives: "Arial" before "ARIAL" leaves "Arial".
void sort_dedup(std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (auto& n : names) keyed.emplace_back(unicode_lower(n), std::move(n));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (auto& [k, n] : keyed)
        if (names.empty() || !ascii_iequal(names.back(), n)) names.push_back(std::move(n));
}

}  // namespace

std::vector<std::string> FontDb::families() {
    std::vector<std::string> names;
    {
        // Loaded faces are gathered before the catalogue, so their spelling wins in sort_dedup.
        // The two locks are taken one after the other, and neither is held during ensure_catalog.
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces) {
            names.push_back(f->family);
            names.push_back(f->legacy);
        }
    }
    ensure_catalog();
    {
        std::shared_lock lock(s_->catalog_lock);
        for (const auto& e : s_->catalog) {
            names.push_back(e.family);
            names.push_back(e.legacy);
        }
    }
    sort_dedup(names);
    return names;
}

std::vector<std::pair<std::string, std::string>> FontDb::localized_names(std::string_view language) {
    std::vector<std::pair<std::string, std::string>> out;
    auto take = [&](const std::vector<LocalName>& names) {
        for (const auto& l : names) {
            if (!name_language_matches(language, l.language)) continue;
            // The first matching name of a family is kept, so a loaded face takes precedence over
            // a catalogue entry.
            if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return ascii_iequal(p.first, l.family); }))
                continue;
            out.emplace_back(l.family, l.name);
        }
    };
    {
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces) take(f->local_names);
    }
    ensure_catalog();
    std::shared_lock lock(s_->catalog_lock);
    for (const auto& e : s_->catalog) take(e.local_names);
    return out;
}

std::vector<std::string> FontDb::families_in(std::string_view language) {
    std::unordered_map<std::string, std::string> map;
    // Keys are lower-cased so that the lookup below finds a family whatever its case.
    for (auto& [family, local] : localized_names(language)) map[unicode_lower(family)] = local;
    auto names = families();
    if (!map.empty())
        for (auto& n : names)
            if (auto it = map.find(unicode_lower(n)); it != map.end()) n = it->second;
    // Replacing names disturbs the order and can make two entries equal, so the list is sorted and
    // reduced again.
    sort_dedup(names);
    return names;
}

// Loaded faces are asked directly, while catalogue entries carry a stored flag, so no font has to
// be loaded for this list. Unlike families, it leaves out the legacy names.
std::vector<std::string> FontDb::east_asian_families() {
    std::vector<std::string> names;
    {
        std::shared_lock lock(s_->faces_lock);
        for (const auto& f : s_->faces)
            if (f->is_east_asian()) names.push_back(f->family);
    }
    ensure_catalog();
    {
        std::shared_lock lock(s_->catalog_lock);
        for (const auto& e : s_->catalog)
            if (e.east_asian) names.push_back(e.family);
    }
    sort_dedup(names);
    return names;
}

}  // namespace quirewell::fonts
