/*
 * Turns language tags into English display names and works out the rows of the proofing-language
 * menu from them. A name is sought in stages: an exact row in the common or the longer table, then
 * a language joined with a region, then the proofing language the tag maps to, and at last the tag
 * itself. For the menu, `menu_state` reads the current tag, and `menu_entries` names it and asks
 * `language_checks` which common rows to tick. The ticks rest partly on comparing names, so the
 * tables and the naming code have to agree on their wording.
 */
#include "interface/chrome/language_names.hpp"
#include "interface/chrome/language_names_internal.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "proof/proof.hpp"

namespace quirewell::interface::languages {

namespace {

using Row = LanguageRow;

// The common proofing languages, consulted first.
constexpr Row kCommon[] = {
    {"en-US", "English (United States)"},
    {"en-GB", "English (United Kingdom)"},
    {"pl-PL", "Polish"},
    {"pt-BR", "Portuguese (Brazil)"},
    {"it-IT", "Italian"},
    {"hr-HR", "Croatian"},
    {"tr-TR", "Turkish"},
    {"ru-RU", "Russian"},
};

// Used for exact lookups, for the list `named_languages` hands out, and for the bare language name
// when a tag carries some other region. Rows of one language must share the text before " (", as
// "Spanish (Spain)" and "Spanish (Mexico)" do, because the first row found stands for the
// language.
constexpr Row kNames[] = {
    {"en-US", "English (United States)"},
    {"en-GB", "English (United Kingdom)"},
    {"de-DE", "German (Germany)"},
    {"fr-FR", "French (France)"},
    {"es-ES", "Spanish (Spain)"},
    {"es-MX", "Spanish (Mexico)"},
    {"it-IT", "Italian"},
    {"pt-BR", "Portuguese (Brazil)"},
    {"pt-PT", "Portuguese (Portugal)"},
    {"nl-NL", "Dutch"},
    {"sv-SE", "Swedish"},
    {"da-DK", "Danish"},
    {"nb-NO", "Norwegian (Bokm\u00E5l)"},
    {"fi-FI", "Finnish"},
    {"et-EE", "Estonian"},
    {"pl-PL", "Polish"},
    {"cs-CZ", "Czech"},
    {"uk-UA", "Ukrainian"},
    {"ru-RU", "Russian"},
    {"sr-Cyrl-RS", "Serbian (Cyrillic)"},
    {"sr-Latn-RS", "Serbian (Latin)"},
    {"el-GR", "Greek"},
    {"tr-TR", "Turkish"},
    {"ja-JP", "Japanese"},
    {"zh-CN", "Chinese (Simplified)"},
    {"zh-TW", "Chinese (Traditional)"},
    {"ko-KR", "Korean"},
    {"ar-SA", "Arabic"},
    {"he-IL", "Hebrew"},
};

// Codes are matched ignoring ASCII case. A region without a row here is shown as its own code in
// capitals, so "es-419" reads "Spanish (419)".
constexpr Row kRegions[] = {{"AE", "U.A.E."},         {"AO", "Angola"},
                            {"AR", "Argentina"},      {"AT", "Austria"},
                            {"AU", "Australia"},      {"BA", "Bosnia and Herzegovina"},
                            {"BE", "Belgium"},        {"BO", "Bolivia"},
                            {"BR", "Brazil"},         {"BY", "Belarus"},
                            {"CA", "Canada"},         {"CH", "Switzerland"},
                            {"CL", "Chile"},          {"CN", "China"},
                            {"CO", "Colombia"},       {"CR", "Costa Rica"},
                            {"CV", "Cabo Verde"},     {"CY", "Cyprus"},
                            {"DE", "Germany"},        {"DO", "Dominican Republic"},
                            {"EC", "Ecuador"},        {"EG", "Egypt"},
                            {"ES", "Spain"},          {"FR", "France"},
                            {"GB", "United Kingdom"}, {"GT", "Guatemala"},
                            {"HK", "Hong Kong SAR"},  {"IE", "Ireland"},
                            {"IN", "India"},          {"IQ", "Iraq"},
                            {"IT", "Italy"},          {"JM", "Jamaica"},
                            {"JO", "Jordan"},         {"KW", "Kuwait"},
                            {"KZ", "Kazakhstan"},     {"LB", "Lebanon"},
                            {"LI", "Liechtenstein"},  {"LU", "Luxembourg"},
                            {"MA", "Morocco"},        {"MC", "Monaco"},
                            {"ME", "Montenegro"},     {"MO", "Macao SAR"},
                            {"MX", "Mexico"},         {"MY", "Malaysia"},
                            {"MZ", "Mozambique"},     {"NL", "Netherlands"},
                            {"NZ", "New Zealand"},    {"PE", "Peru"},
                            {"PH", "Philippines"},    {"PR", "Puerto Rico"},
                            {"PT", "Portugal"},       {"PY", "Paraguay"},
                            {"QA", "Qatar"},          {"RU", "Russia"},
                            {"SG", "Singapore"},      {"SY", "Syria"},
                            {"TW", "Taiwan"},         {"UA", "Ukraine"},
                            {"US", "United States"},  {"UY", "Uruguay"},
                            {"VE", "Venezuela"},      {"ZA", "South Africa"}};

// Accepts two ASCII letters or three digits, so a script subtag such as "Cyrl" is passed over. The
// `| 0x20` folds capitals onto small letters and brings no other character into a to z.
bool is_region(std::string_view s) {
    auto all = [&](auto pred) { return std::all_of(s.begin(), s.end(), pred); };
    return (s.size() == 2 && all([](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; })) ||
           (s.size() == 3 && all([](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

// The span views a constant table, so it stays valid for the whole run.
std::span<const LanguageRow> named_languages() { return kNames; }

}  // namespace quirewell::interface::languages

namespace quirewell::interface::options {

// These literals must stay equal to the names in `kCommon`: `language_checks` compares display
// names exactly, and a tag named through here would lose its tick if the wording differed.
std::string_view language_name(proof::ProofLang lang) {
    switch (lang) {
    case proof::ProofLang::Polish:
        return "Polish";
    case proof::ProofLang::Portuguese:
        return "Portuguese (Brazil)";
    case proof::ProofLang::Italian:
        return "Italian";
    case proof::ProofLang::Croatian:
        return "Croatian";
    case proof::ProofLang::Turkish:
        return "Turkish";
    case proof::ProofLang::Russian:
        return "Russian";
    default:
        return {};
    }
}

}  // namespace quirewell::interface::options

namespace quirewell::interface::ribbon {

using languages::is_region;
using languages::kCommon;
using languages::kNames;
using languages::kRegions;
using languages::LanguageRow;

// Exact rows win over composed names, which is why "pl-PL" gives plain "Polish" while "pl-DE" goes
// on to the region step and gives "Polish (Germany)".
std::string language_name(std::optional<std::string_view> given) {
    const std::string_view tag = given ? *given : std::string_view("en-US");
    for (const LanguageRow& r : kCommon)
        if (base::ascii_iequal(r.tag, tag)) return std::string(r.name);
    for (const LanguageRow& r : kNames)
        if (base::ascii_iequal(r.tag, tag)) return std::string(r.name);
    std::vector<std::string_view> parts;
    // Splits at both '-' and '_', so "pt_BR" is read like "pt-BR" from here on. At least one part
    // is pushed even for an empty tag, which keeps `parts.front()` valid below.
    for (std::size_t start = 0;;) {
        const std::size_t cut = tag.find_first_of("-_", start);
        parts.push_back(tag.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    const std::string_view primary = parts.front();
    // Starts after the primary subtag, since a two-letter language such as "de" would itself pass
    // as a region. The first region found settles the result.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (!is_region(parts[i])) continue;
        const LanguageRow* base = nullptr;
        for (const LanguageRow& r : kNames)
            if (base::ascii_iequal(r.tag.substr(0, r.tag.find('-')), primary)) {
                base = &r;
                break;
            }
        // Without a language name there is nothing to join the region to, so the tag is returned
        // as given.
        if (!base) return std::string(tag);
        // Drops the row's own qualifier before adding the region: for "sr-Cyrl-ME" the row
        // "Serbian (Cyrillic)" is cut to "Serbian" and the result is "Serbian (Montenegro)". A
        // name without " (" is kept whole, because `find` then gives npos.
        const std::string_view base_name = base->name.substr(0, base->name.find(" ("));
        std::string region;
        for (const LanguageRow& r : kRegions)
            if (base::ascii_iequal(r.tag, parts[i])) region = r.name;
        if (region.empty())
            for (char c : parts[i]) region += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        return std::string(base_name) + " (" + region + ")";
    }
    const uint8_t lang = static_cast<uint8_t>(proof::lang_from_tag(tag));
    // English is settled here because `options::language_name` has no name for it. Just the bare
    // "en", in either case, becomes "English (United States)"; other tags that get this far as
    // English come back unchanged.
    if (lang == static_cast<uint8_t>(proof::ProofLang::English))
        return base::ascii_iequal(tag, "en") ? "English (United States)" : std::string(tag);
    const std::string_view name = options::language_name(static_cast<proof::ProofLang>(lang));
    return name.empty() ? std::string(tag) : std::string(name);
}

// Follows the focus end of the selection. When there is no paragraph there, or it names no style,
// `style` stays empty and the typing properties are resolved without one.
std::optional<std::string> caret_lang_tag(const engine::Session& session) {
    const doc::Pos& focus = session.selection.focus;
    const auto* para = session.doc.para(focus.story, focus.path);
    std::optional<std::string_view> style;
    if (para && para->props->style) style = *para->props->style;
    const doc::props::CharProps typing = session.typing_props_at();
    return session.doc.styles.resolve_char_in(style, nullptr, typing).lang;
}

std::string caret_language(const engine::Session& session) { return i18n::t(language_name(caret_lang_tag(session))); }

// A null "lang" takes the caret's tag just when the selection is collapsed; over a range it leaves
// `current` empty, so no language is ticked. A missing or malformed state gives the defaults.
MenuState menu_state(const nlohmann::json* format_state, bool collapsed, const std::optional<std::string>& caret_tag) {
    MenuState out;
    if (!format_state || !format_state->is_object()) return out;
    const auto lang = format_state->find("lang");
    if (lang != format_state->end() && lang->is_string())
        out.current = lang->get<std::string>();
    else if (lang != format_state->end() && lang->is_null() && collapsed)
        out.current = caret_tag.value_or("en-US");
    // The type is tested before `get<bool>`, which throws on a value that is not a boolean; such a
    // value counts as off.
    const auto no_proof = format_state->find("noProof");
    out.no_proof = no_proof != format_state->end() && no_proof->is_boolean() && no_proof->get<bool>();
    return out;
}

// For "de-DE" no common row is ticked, so "German (Germany)" comes first, ticked, and the menu has
// 12 entries; for "pl-PL" the Polish row is ticked and there are 11.
std::vector<MenuEntry> menu_entries(const MenuState& state) {
    using A = MenuEntry::Action;
    const std::string& current = state.current;
    const std::optional<std::string> name =
        current.empty() ? std::nullopt : std::optional<std::string>(language_name(current));
    const std::array<bool, 8> ticks =
        ribbon::language_checks(current, [](std::string_view tag) { return language_name(tag); });
    // The common rows are gathered apart because whether an extra row goes above them is known
    // once all the ticks have been seen.
    std::vector<MenuEntry> rows;
    bool any = false;
    for (std::size_t i = 0; i < std::size(kCommon); ++i) {
        any = any || ticks[i];
        rows.push_back({std::string(kCommon[i].name), ticks[i], false, A::set_language, std::string(kCommon[i].tag)});
    }
    std::vector<MenuEntry> out;
    // Carries the current tag unaltered, so choosing this row sets the same language again.
    if (name && !any) out.push_back({*name, true, false, A::set_language, current});
    out.insert(out.end(), rows.begin(), rows.end());
    out.push_back({"Do Not Check Spelling or Grammar", state.no_proof, true, A::switch_no_proof, {}});
    out.push_back({"Set Proofing Language\u2026", false, true, A::choose_language, {}});
    out.push_back({"Language Preferences\u2026", false, false, A::preferences, {}});
    return out;
}

// A row can be ticked by its tag, by a bare two-letter tag or by its name. "pt_BR" equals no row's
// tag, yet its display name is "Portuguese (Brazil)", so that row is ticked through the name.
std::array<bool, 8> language_checks(std::string_view tag, const std::function<std::string(std::string_view)>& name_of) {
    // Two-letter tags that tick the common row of their language.
    static constexpr std::string_view kShortTicks[] = {"en-US", "pl-PL", "pt-BR", "it-IT", "hr-HR", "tr-TR"};
    // The result has a fixed size and is indexed in step with `kCommon`, so adding or removing a
    // common language means changing the array size here, in the header and in `menu_entries`.
    static_assert(std::size(kCommon) == 8);
    const std::optional<std::string> name = tag.empty() ? std::nullopt : std::optional<std::string>(name_of(tag));
    std::array<bool, 8> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const LanguageRow& r = kCommon[i];
        // "en-GB" is absent from the short list, so a bare "en" ticks the United States row and
        // not both English ones.
        const bool short_tick =
            tag.size() == 2 &&
            std::find(std::begin(kShortTicks), std::end(kShortTicks), r.tag) != std::end(kShortTicks) &&
            base::ascii_iequal(r.tag.substr(0, 2), tag);
        out[i] = base::ascii_iequal(r.tag, tag) || short_tick || (name && *name == r.name);
    }
    return out;
}

}  // namespace quirewell::interface::ribbon
