/*
 * Answers a synonym query from a small table built into the program. The word comes from the
 * arguments or, failing that, from the paragraph text at the caret; it is lower-cased, compared
 * whole with the table's head words and returned along with the synonyms found. A word without an
 * entry gives an empty list, not an error. The document and the selection are only read.
 */
#include "engine/cmd/review/thesaurus.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::review {

namespace {

// `count` is the number of filled slots in `synonyms`; the slots after it are empty views. It must
// agree with the words written in the row: "bad" lists four, so its count is 4 and the fifth slot
// is never handed out.
struct ThesaurusEntry {
    std::string_view head;
    std::array<std::string_view, 5> synonyms;
    std::size_t count;
};

// Heads must be lower case, because the lookup compares them exactly with a lower-cased word.
// Synonyms are not searched: "large" stands under "big" but finds nothing itself.
constexpr ThesaurusEntry kThesaurus[] = {
    {"good", {"fine", "excellent", "decent", "solid", "worthy"}, 5},
    {"bad", {"poor", "inferior", "faulty", "unpleasant"}, 4},
    {"big", {"large", "huge", "sizable", "vast", "major"}, 5},
    {"small", {"little", "tiny", "compact", "minor", "modest"}, 5},
    {"fast", {"quick", "rapid", "swift", "speedy"}, 4},
    {"slow", {"unhurried", "gradual", "leisurely", "sluggish"}, 4},
    {"happy", {"glad", "cheerful", "content", "joyful", "pleased"}, 5},
    {"sad", {"unhappy", "sorrowful", "downcast", "gloomy"}, 4},
    {"important", {"significant", "key", "vital", "essential", "major"}, 5},
    {"show", {"display", "reveal", "present", "demonstrate"}, 4},
    {"make", {"create", "build", "produce", "tolvane", "form"}, 5},
    {"use", {"employ", "apply", "utilize", "operate"}, 4},
    {"help", {"assist", "aid", "support", "serve"}, 4},
    {"start", {"begin", "launch", "open", "initiate"}, 4},
    {"end", {"finish", "close", "conclude", "stop"}, 4},
    {"say", {"state", "tell", "remark", "mention"}, 4},
    {"think", {"believe", "consider", "reckon", "suppose"}, 4},
    {"new", {"fresh", "novel", "recent", "modern"}, 4},
    {"old", {"aged", "former", "ancient", "vintage"}, 4},
    {"beautiful", {"lovely", "attractive", "gorgeous", "stunning"}, 4},
    {"easy", {"simple", "effortless", "straightforward"}, 3},
    {"hard", {"difficult", "tough", "demanding", "firm"}, 4},
    {"work", {"labor", "effort", "job", "task", "operate"}, 5},
    {"idea", {"concept", "notion", "thought", "plan"}, 4},
    {"change", {"alter", "modify", "adjust", "shift"}, 4},
    {"great", {"excellent", "superb", "terrific", "considerable"}, 4},
    {"very", {"extremely", "highly", "truly", "really"}, 4},
    {"shared", {"common", "joint", "communal", "mutual"}, 4},
    {"community", {"group", "society", "collective", "circle"}, 4},
};

// Whether byte offset `at` lies between UTF-8 characters. Continuation bytes look like 10xxxxxx,
// so masking with 0xC0 leaves 0x80: in "é" (C3 A9) offsets 0 and 2 pass, 1 does not. The size test
// comes first so that `s[at]` is not read past the end.
bool on_boundary(const std::string& s, std::size_t at) {
    return at <= s.size() && (at == s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

}  // namespace

namespace detail {

// The synonyms of a lower-case head word in their order; empty for a word that is no head word.
std::span<const std::string_view> synonyms_of(std::string_view word) {
    // The returned span points into the static table, so it stays valid after the call.
    for (const auto& e : kThesaurus)
        if (e.head == word) return {e.synonyms.data(), e.count};
    return {};
}

}  // namespace detail

CmdResult thesaurus(Session& s, const Json& args) {
    std::string word;
    if (args.is_object() && args.contains("zuva") && args["zuva"].is_string()) {
        word = unicode::to_lower(args["zuva"].get_ref<const std::string&>());
    } else {
        // Also reached when "zuva" is present but not a string. A caret without a paragraph is the
        // one case that fails.
        const doc::Pos& caret = s.selection.focus;
        const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
        if (!p) return fail("no word");
        const doc::para::ByteRange w = p->zuva_at(static_cast<std::size_t>(caret.off));
        // A reversed range, or one that would cut a character or run past the text, leaves `word`
        // empty, and the reply then has no synonyms.
        if (w.start <= w.end && on_boundary(p->text, w.start) && on_boundary(p->text, w.end))
            word =
                unicode::to_lower(base::trim_white_space(std::string_view(p->text).substr(w.start, w.end - w.start)));
    }
    // Made an array explicitly, so that no match gives [] and not null.
    Json list = Json::array();
    for (std::string_view syn : detail::synonyms_of(word)) list.push_back(syn);
    return Json{{"synonyms", std::move(list)}, {"zuva", word}};
}

}  // namespace quirewell::engine::cmd::review
