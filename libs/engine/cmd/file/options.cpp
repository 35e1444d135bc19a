/*
 * Reads, checks and changes the user's editing and proofing settings for two commands, and reports
 * the resulting state. The larger command works in two passes: it first turns each JSON member
 * into an optional local, returning at the first bad one, and only then writes the values to the
 * session and the proofing module. If a setting was given the document is laid out again,
 * otherwise a request to open the settings page is queued; both ways end in the same settings
 * report. The small command sets or flips a single switch. The table at the end binds the command
 * names and their help text to the handlers.
 */
#include "engine/cmd/file/options.hpp"

#include <array>
#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/control_char.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/cmd/file/author.hpp"
#include "engine/cmd/records.hpp"
#include "engine/io/file_access.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/prefs_internal.hpp"
#include "geom/region.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::engine::cmd::options {

namespace {

// Both the test for a known pane and the list in its error message come from this array. The help
// text in specs() repeats the names by hand, so change both together.
constexpr std::string_view kPanes[] = {"general",  "display",       "proofing", "save",
                                       "language", "accessibility", "advanced", "agents"};

using Flag = bool session::Prefs::*;
// Pairs a JSON key with a pointer to the bool it controls, so one loop can check all switches and
// another can apply them.
struct Setter {
    std::string_view name;
    Flag member;
};
// The switches of the editing preferences, in the order they are checked and applied.
constexpr std::array<Setter, 7> flags{{{"typingReplacesSelection", &session::Prefs::typingReplacesSelection},
                                       {"insertKeyOvertype", &session::Prefs::insertKeyOvertype},
                                       {"overtype", &session::Prefs::overtype},
                                       {"markGrammar", &session::Prefs::markGrammar},
                                       {"ignoreUppercase", &session::Prefs::ignoreUppercase},
                                       {"ignoreNumbers", &session::Prefs::ignoreNumbers},
                                       {"ignoreInternet", &session::Prefs::ignoreInternet}}};
// Kept apart from Setter because a pointer to member is tied to its class, and these bools live in
// FormattingMarks, one level below the preferences.
struct MarkSetter {
    std::string_view name;
    bool FormattingMarks::*member;
};
// These keys are looked up inside the nested "marks" object, not at the top level of the
// arguments.
constexpr std::array<MarkSetter, 4> mark_flags{{{"tabs", &FormattingMarks::tabs},
                                                {"spaces", &FormattingMarks::spaces},
                                                {"paragraphs", &FormattingMarks::paragraphs},
                                                {"hidden", &FormattingMarks::hidden}}};

using base::is_control;

// Steps by decoded character, not by byte, so a byte inside a multi-byte character is never tested
// by itself. The loop relies on d.len being at least 1.
bool has_control(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto d = base::utf8::decode(s, i);
        if (is_control(d.cp)) return true;
        i += d.len;
    }
    return false;
}

// A member that is absent or null counts as not given.
const Json* member(const Json& args, std::string_view name) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(name);
    if (it == args.end() || it->is_null()) return nullptr;
    // The pointer refers into args, so it is valid only while args lives unchanged.
    return &*it;
}

CmdError not_bool(std::string_view name) {
    return CmdError::bad_params("`" + std::string(name) + "` must be true or false");
}

// An empty result has two meanings: the member was not given, or it had the wrong type and error
// is now set. Callers must therefore look at error before they trust an empty result. For example,
// "overtype": 1 sets error, because a number is not taken as a boolean.
std::optional<bool> bool_member(const Json& obj, std::string_view name, std::optional<CmdError>& error) {
    const Json* v = member(obj, name);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) {
        if (!error) error = not_bool(name);
        return std::nullopt;
    }
    return v->get<bool>();
}

// Trims the text, drops control characters and keeps at most 9 characters, counted as decoded
// characters and not bytes. Dropped ones don't use up the limit: J, a control character, K gives
// "JK" with kept at 2. Blank input gives an empty string.
std::string clean_initials(std::string_view given) {
    std::string_view trimmed = base::trim_white_space(given);
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < trimmed.size() && kept < 9;) {
        auto d = base::utf8::decode(trimmed, i);
        if (!is_control(d.cp)) {
            out.append(trimmed, i, d.len);
            ++kept;
        }
        i += d.len;
    }
    return out;
}

// Rebuilds the tag from the parsed region, so what gets saved is the language, plus the territory
// if there is one, and not the text as typed. Language "pl" with territory "PL" gives "pl-PL";
// without a territory it gives "pl".
std::string region_tag(std::string_view given) {
    geom::Region r = geom::Region::from_tag(given);
    return r.territory.empty() ? r.language : r.language + "-" + r.territory;
}

// The checked dictionaries folder: none for "auto", else an existing full path.
std::expected<std::optional<std::string>, CmdError> folder_param(const Json& v) {
    if (!v.is_string())
        return std::unexpected(CmdError::bad_params("`dictionariesFolder` must be a folder path, or auto"));
    std::string_view trimmed = base::trim_white_space(v.get_ref<const std::string&>());
    // This is a success that holds no folder, not an error. Blank text counts as "auto".
    if (trimmed.empty() || base::ascii_iequal(trimmed, "auto")) return std::nullopt;
    if (base::utf8::count_chars(trimmed) > 4096 || has_control(trimmed))
        return std::unexpected(CmdError::bad_params("`dictionariesFolder` isn't a folder path"));
    std::string path(trimmed);
    // Only a leading "~/" is expanded: with HOME=/home/u, "~/dict" becomes /home/u/dict. substr(2)
    // must drop the slash too, since joining an absolute "/dict" would replace the home folder.
    // With HOME unset or empty the "~" stays and the full path test below refuses it.
    if (path.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        if (home && *home) path = (std::filesystem::path(home) / path.substr(2)).string();
    }
    if (!path.starts_with("/"))
        return std::unexpected(
            CmdError::bad_params("`dictionariesFolder`: " + Json(std::string(trimmed)).dump() + " isn't a full path"));
    // Proofing reads dictionaries from this folder for the rest of the run: a script may name
    // only a folder it is allowed to read.
    QW_TRY(file_access::check_read(path));
    // With an error code the test returns false instead of throwing, so a path that can't be
    // examined gets the same answer as a missing one.
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return std::unexpected(CmdError::plain("no folder at " + path));
    return base::utf8::sanitize(path);
}

}  // namespace

// Accepts the list as a whole or not at all: one bad item refuses it. A missing member gives an
// empty list, and order and duplicates are kept.
std::expected<std::vector<std::string>, CmdError> words_param(const Json& args, std::string_view name) {
    const Json* v = member(args, name);
    if (!v) return std::vector<std::string>{};
    const std::string not_words = "`" + std::string(name) + "` must be a list of words";
    if (!v->is_array()) return std::unexpected(CmdError::bad_params(not_words));
    if (v->size() > 1000)
        return std::unexpected(CmdError::bad_params("`" + std::string(name) + "` takes at most 1000 words"));
    std::vector<std::string> out;
    for (const Json& item : *v) {
        if (!item.is_string()) return std::unexpected(CmdError::bad_params(not_words));
        std::string_view word = base::trim_white_space(item.get_ref<const std::string&>());
        // The length is measured after trimming, so 64 characters pass and 65 fail. The scan then
        // refuses inner white space: " kot " is stored as "kot", while "dwa koty" is an error.
        bool ok = !word.empty() && base::utf8::count_chars(word) <= 64;
        for (std::size_t i = 0; ok && i < word.size();) {
            auto d = base::utf8::decode(word, i);
            if (is_control(d.cp) || base::is_white_space(d.cp)) ok = false;
            i += d.len;
        }
        if (!ok)
            return std::unexpected(CmdError::bad_params("`" + std::string(name) +
                                                        "`: " + Json(std::string(word)).dump() +
                                                        " isn't a single word of at most 64 characters"));
        out.emplace_back(word);
    }
    return out;
}

// The folder is set before the reloads, so that they work with the new choice, and the counter
// goes up last, once the reloads are done. No folder clears the earlier choice.
void use_dictionaries_folder(const std::optional<std::string>& folder) {
    proof::hunspell::set_dictionary_dir(folder ? std::optional<std::filesystem::path>(*folder) : std::nullopt);
    for (proof::ProofLang lang : {proof::ProofLang::Polish, proof::ProofLang::Portuguese, proof::ProofLang::Italian,
                                  proof::ProofLang::Croatian, proof::ProofLang::Turkish})
        proof::reload_dictionary(lang);
    proof::DICTIONARY_GENERATION.fetch_add(1);
}

namespace detail {

// The installed spelling dictionaries as the Options page lists them: {"language": its code ("" for
// none), "file": the path as text, or null when none was found}, in the order given.
Json dictionary_list(std::vector<std::pair<proof::ProofLang, std::optional<std::filesystem::path>>> found) {
    // Made an array explicitly, so that no dictionaries gives [] and not null.
    Json out = Json::array();
    // File names can hold bytes that aren't valid UTF-8, which Json refuses to dump by default, so
    // the path is sanitized first.
    for (auto& [lang, file] : found)
        out.push_back({{"language", proof::lang_code(lang)},
                       {"file", file ? Json(base::utf8::sanitize(file->native())) : Json(nullptr)}});
    return out;
}

}  // namespace detail

// Reports the values in effect and, separately, whether the user chose them: with no unit saved,
// "unit" still names one and "unitsFromRegion" is true.
Json current(const Session& s) {
    geom::Region region = s.region();
    Json dictionaries = detail::dictionary_list(proof::installed_dictionaries());
    const session::Prefs& p = s.prefs;
    // The decimal separator is wrapped in a string because Json would store a bare char as a
    // number.
    return Json{{"author", s.author},
                {"initials", s.user_initials()},
                {"unit", s.units().name()},
                {"unitsFromRegion", !p.measurementUnits.has_value()},
                {"region",
                 {{"language", region.language},
                  {"territory", region.territory},
                  {"paper", region.paper_size().name},
                  {"decimal", std::string(1, region.decimal())}}},
                {"regionFromSystem", !p.region.has_value()},
                {"typingReplacesSelection", p.typingReplacesSelection},
                {"insertKeyOvertype", p.insertKeyOvertype},
                {"overtype", p.overtype},
                {"marks", Json::parse(marks_json(p.marks).dump())},
                {"checkSpelling", s.view.proofing},
                {"markGrammar", p.markGrammar},
                {"ignoreUppercase", p.ignoreUppercase},
                {"ignoreNumbers", p.ignoreNumbers},
                {"ignoreInternet", p.ignoreInternet},
                {"dictionary", proof::user_dictionary()},
                {"dictionariesFolder", p.dictionariesFolder ? Json(*p.dictionariesFolder) : Json(nullptr)},
                {"dictionaries", std::move(dictionaries)}};
}

CmdResult options(Session& s, const Json& args) {
    // 1-10: read and check everything; nothing is applied before every member passed.
    std::string pane = "general";
    // A pane that isn't a string is ignored and "general" stays, but an unknown name is refused
    // even when settings come with it.
    if (const Json* v = member(args, "pane"); v && v->is_string()) {
        const std::string& given = v->get_ref<const std::string&>();
        bool known = false;
        std::string names;
        for (std::string_view p : kPanes) {
            known = known || p == given;
            names += (names.empty() ? "" : ", ") + std::string(p);
        }
        if (!known) return std::unexpected(CmdError::bad_params("unknown pane `" + given + "`; one of " + names));
        pane = given;
    }
    std::optional<std::string> author;
    if (const Json* v = member(args, "author")) {
        if (!v->is_string()) return std::unexpected(CmdError::bad_params("`author` must be a string"));
        // Only the type is checked here; set_author can still refuse the name when it is applied.
        author = v->get<std::string>();
    }
    std::optional<std::string> initials;
    if (const Json* v = member(args, "initials")) {
        if (!v->is_string()) return std::unexpected(CmdError::bad_params("`initials` must be a string"));
        initials = clean_initials(v->get_ref<const std::string&>());
    }
    // The outer optional says whether the member was given, the inner one whether it names a unit.
    // Absent or null leaves the outer empty and the saved choice alone; "auto" fills the outer
    // with an empty inner, which clears the choice; "picas" fills both. The region and folder
    // below work the same way.
    std::optional<std::optional<geom::Unit>> units;
    if (const Json* v = member(args, "units")) {
        const std::optional<std::string> name = v->is_string() ? std::optional(v->get<std::string>()) : std::nullopt;
        std::optional<geom::Unit> unit = name ? geom::Unit::from_name(*name) : std::nullopt;
        // Assigning an empty std::optional<geom::Unit> marks the member as given, which
        // std::nullopt would not do. A value that isn't a string leaves name empty, matches
        // neither branch and ends in the error.
        if (name == "auto")
            units = std::optional<geom::Unit>();
        else if (unit)
            units = unit;
        else
            return std::unexpected(
                CmdError::bad_params("`units` is one of inches, centimeters, millimeters, points, picas, auto"));
    }
    std::optional<std::optional<std::string>> region;
    if (const Json* v = member(args, "region")) {
        if (!v->is_string())
            return std::unexpected(CmdError::bad_params("`region` must be a locale tag like pl-PL, or auto"));
        std::string_view t = base::trim_white_space(v->get_ref<const std::string&>());
        region = (t.empty() || base::ascii_iequal(t, "auto")) ? std::optional<std::string>()
                                                              : std::optional<std::string>(region_tag(t));
    }
    std::optional<std::optional<std::string>> folder;
    if (const Json* v = member(args, "dictionariesFolder")) {
        // The assignment below fills the outer optional even when f is empty, so "auto" still
        // counts as given.
        auto f = QW_TRY(folder_param(*v));
        folder = std::move(f);
    }
    std::optional<CmdError> error;
    // Slot i belongs to flags[i]; the apply loop relies on the same index.
    std::array<std::optional<bool>, flags.size()> switches;
    for (std::size_t i = 0; i < flags.size() && !error; ++i) switches[i] = bool_member(args, flags[i].name, error);
    if (error) return std::unexpected(*error);
    std::array<std::optional<bool>, mark_flags.size()> marks;
    // An empty "marks" object is valid but fills no slot, so by itself it doesn't count as a
    // change.
    if (const Json* v = member(args, "marks")) {
        if (!v->is_object()) return std::unexpected(CmdError::bad_params("`marks` must be an object of true/false"));
        for (std::size_t i = 0; i < mark_flags.size() && !error; ++i)
            marks[i] = bool_member(*v, mark_flags[i].name, error);
        if (error) return std::unexpected(*error);
    }
    std::optional<bool> check_spelling = bool_member(args, "checkSpelling", error);
    if (error) return std::unexpected(*error);
    const std::vector<std::string> add = QW_TRY(words_param(args, "addWords"));
    const std::vector<std::string> remove = QW_TRY(words_param(args, "removeWords"));

    // 11: apply, the author first: its refusal ends the command before anything else changes.
    if (author) QW_TRY(file::set_author(s, Json{{"name", *author}}));
    if (initials) s.initials = *initials;
    // The dereference removes only the outer optional, so "auto" stores an empty preference.
    if (units) s.prefs.measurementUnits = *units;
    if (region) s.prefs.region = *region;
    if (folder) {
        // Both steps are needed: the call switches the dictionaries in use, the assignment records
        // the choice in the preferences.
        use_dictionaries_folder(*folder);
        s.prefs.dictionariesFolder = *folder;
    }
    // Tests whether values were given, not what they are: "checkSpelling": false counts, and so
    // does a value equal to the current one. The pane is left out on purpose, as it changes no
    // setting.
    bool given = author || initials || units || region || folder || check_spelling;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (switches[i]) {
            // The member access binds tighter than .*, so this reads as
            // s.prefs.*(flags[i].member).
            s.prefs.*flags[i].member = *switches[i];
            given = true;
        }
    for (std::size_t i = 0; i < mark_flags.size(); ++i)
        if (marks[i]) {
            s.prefs.marks.*mark_flags[i].member = *marks[i];
            given = true;
        }
    if (check_spelling) s.view.proofing = *check_spelling;
    // Additions run before removals, so a word in both lists is handled by the removal last.
    for (const auto& w : add) proof::add_zuva(w);
    for (const auto& w : remove) proof::remove_zuva(w);
    if (!add.empty() || !remove.empty()) {
        // The save merges the words other runs added to the file, except those removed here.
        s.persist_user_dictionary(remove);
        given = true;
    }

    // 12-13: a change lays the document out again; no change opens the Options page.
    if (given)
        s.relayout();
    else
        s.ui_requests.emplace_back(Json{{"open", "options"}, {"pane", pane}});
    // Taken after the changes, so the reply shows the new values. {"pane": "save"} gives "opened"
    // true; adding "overtype": true makes it false and the pane goes unused.
    Json out = current(s);
    out["opened"] = !given;
    return out;
}

namespace {

// text.overtype {"value"?: bool}: sets overtype, or toggles it without a true/false value.
CmdResult overtype(Session& s, const Json& args) {
    const Json* v = member(args, "value");
    // Unlike in file.options, a value of the wrong type is no error here: with overtype on, both
    // {} and {"value": "yes"} turn it off.
    s.prefs.overtype = (v && v->is_boolean()) ? v->get<bool>() : !s.prefs.overtype;
    return Json{{"value", s.prefs.overtype}};
}

}  // namespace

// The help text is written by hand and not built from the tables. A new switch needs an entry in
// flags, a line in current() and a mention here.
std::vector<CommandSpec> specs() {
    return {
        {"file.options", "Options", "File", "",
         R"~({"pane"?: "general|display|proofing|save|language|accessibility|advanced|agents", "author"?: string, "initials"?: string, "units"?: "inches|centimeters|millimeters|points|picas|auto" (auto: the region's), "region"?: string (a locale tag like pl-PL, saved: the paper File › New starts on, the default units and the decimal separator; auto: the system's), "typingReplacesSelection"?: bool, "insertKeyOvertype"?: bool, "overtype"?: bool, "marks"?: {"tabs"?: bool, "spaces"?: bool, "paragraphs"?: bool, "hidden"?: bool}, "checkSpelling"?: bool, "markGrammar"?: bool, "ignoreUppercase"?: bool, "ignoreNumbers"?: bool, "ignoreInternet"?: bool, "dictionariesFolder"?: string (a folder of Hunspell .aff/.dic files searched first, saved; auto: the system locations only), "addWords"?: [string], "removeWords"?: [string]} — with any setting it changes them and opens nothing; without, it opens File › Options (at `pane`). Returns the settings.)~",
         always, options, false},
        {"text.overtype", "Overtype", "File › Options › Advanced", "", R"~({"value"?: bool (default: toggle)})~",
         always, overtype, false},
    };
}

}  // namespace quirewell::engine::cmd::options
