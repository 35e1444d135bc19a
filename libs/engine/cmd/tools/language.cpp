/*
 * Sets the language and the no-proofing flag on the selection, and optionally the detection
 * preference and the document's default language. Arguments are read into optionals first, so that
 * "not given" stays distinct from false and only the given properties are written. The preference
 * and the defaults are written directly, while the selection goes through format::apply with a
 * callback that edits character properties. A call that names only the preference returns before
 * the selection is touched.
 */
#include "engine/cmd/tools/language.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/format/apply.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine::cmd::tools {

CmdResult language(Session& s, const Json& args) {
    // Arguments that aren't an object count as naming nothing. The pointer returned points into
    // `args`, so it mustn't outlive the call.
    const auto member = [&](const char* name) -> const Json* {
        if (!args.is_object()) return nullptr;
        const auto it = args.find(name);
        return it == args.end() ? nullptr : &*it;
    };
    std::optional<std::string> tag;
    // A malformed tag fails here, before anything has been written. A `lang` that isn't a string
    // is treated as absent.
    if (const Json* lang = member("lang"); lang && lang->is_string()) {
        tag = proof::normalize_tag(lang->get_ref<const std::string&>());
        if (!tag)
            return std::unexpected(
                CmdError::bad_params("`lang` must be a language tag such as pl-PL or en-US, not " + lang->dump()));
    }
    std::optional<bool> no_proof;
    if (const Json* v = member("noProof"); v && v->is_boolean()) no_proof = v->get<bool>();
    const Json* detect = member("detect");
    const bool has_detect = detect && detect->is_boolean();
    if (has_detect) s.prefs.detectLanguage = detect->get<bool>();
    // `default` comes on top of the change to the selection and doesn't replace it: the code goes
    // on to format::apply below. It needs an explicit `lang`, because the en-US fallback is chosen
    // only later and never reaches the document defaults.
    if (const Json* d = member("default"); d && d->is_boolean() && d->get<bool>()) {
        if (!tag) return std::unexpected(CmdError::bad_params("`default` needs `lang`"));
        s.doc.styles.defaultChr.lang = *tag;
        // The Normal style gets the same tag as the sheet's default, so the two agree; other
        // styles keep the language they have.
        for (auto& style : s.doc.styles.styles.mut())
            if (style.id == "Normal") style.chr.lang = *tag;
    }
    // With neither a language nor `noProof`, a call with `detect` is a change of preference only
    // and ends here. Without `detect` the selection becomes en-US. A call with `noProof` alone
    // skips this block, so its text keeps its language.
    if (!tag && !no_proof) {
        if (has_detect) return Json{{"detect", s.prefs.detectLanguage}};
        tag = "en-US";
    }
    return format::apply(s, [&](doc::props::CharProps& p) {
        // Each property is written only if it was given: {"noProof": true} sets the flag and
        // leaves `lang` alone, and {"lang": "pl-PL"} does the reverse.
        if (tag) p.lang = *tag;
        if (no_proof) p.no_proof = *no_proof;
    });
}

}  // namespace quirewell::engine::cmd::tools
