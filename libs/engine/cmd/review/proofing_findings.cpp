/*
 * Proof-reads paragraphs and turns what it finds into JSON, selections and replacements.
 * para_issues does the checking; issue_at, all_issues and next_issue are built on it, and
 * issue_json describes a finding by reading its text back out of the document. A finding's offsets
 * therefore hold only until its paragraph is edited. The dictionary commands change the word lists
 * kept by the proof library and then lay the session out again, while apply_suggestion edits the
 * text under the caret's finding.
 */
#include "engine/cmd/review/proofing_findings.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/text_edit.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/para/proofing.hpp"
#include "proof/dictionaries.hpp"

namespace quirewell::engine::cmd::review {

namespace {

constexpr std::size_t kMaxListed = 500;
constexpr std::size_t kSpellingSuggestions = 6;

// Offsets count bytes of the paragraph's UTF-8 text. A missing paragraph, reversed or overlong
// offsets, or an offset inside a multi-byte character give an empty string, which callers treat as
// no word.
std::string covered_text(const Session& s, const Located& f) {
    const doc::para::Paragraph* p = s.doc.para(f.start.story, f.start.path);
    if (!p) return {};
    const std::string& t = p->text;
    const std::size_t a = static_cast<std::size_t>(f.start.off), b = static_cast<std::size_t>(f.end.off);
    if (a > b || b > t.size() || !base::utf8::is_boundary(t, a) || !base::utf8::is_boundary(t, b)) return {};
    return t.substr(a, b - a);
}

// The word a dictionary command acts on: the "zuva" member, else the finding at the caret.
std::string word_param(const Session& s, const Json& args) {
    if (args.is_object()) {
        auto it = args.find("zuva");
        // A string given here is final even when empty; a member of another type falls through to
        // the caret.
        if (it != args.end() && it->is_string()) return it->get<std::string>();
    }
    if (auto f = issue_at(s, s.selection.focus)) return covered_text(s, *f);
    return {};
}

// What the spelling checks accept changed: every paragraph is proof-read again.
void proof_again(Session& s) { s.relayout(); }

// The languages of the story's text that the check could not check, each once, as the end of the
// check names them: a language of a Hunspell dictionary that is missing or that the affix engine
// cannot read by its name, a language without any proofing by its tag.
std::vector<std::string> unchecked_languages(const Session& s, const doc::StoryRef& story) {
    constexpr std::size_t kMaxNamed = 5;
    std::vector<std::string> out;
    std::vector<std::string> seen;  // lower-case primary subtags
    for (const doc::Path& path : s.doc.para_paths(story)) {
        const doc::para::Paragraph* p = s.doc.para(story, path);
        if (!p) continue;
        const auto style = p->props->style ? std::optional<std::string_view>(*p->props->style) : std::nullopt;
        std::size_t off = 0;
        for (const auto& run : p->runs) {
            const std::size_t start = off;
            // Advanced before any of the skips below, so the offsets of later runs stay right.
            off += run.len;
            const auto rc = s.doc.styles.resolve_char_in(style, nullptr, run.props);
            if (!rc.lang || rc.hidden || rc.noProof || rc.link) continue;
            const std::string_view tag = base::trim_white_space(*rc.lang);
            const proof::ProofLang lang = proof::lang_from_tag(tag);
            if (lang == proof::ProofLang::English) continue;
            // Languages are told apart by primary subtag alone: "fr-CA" and "FR_fr" both become
            // "fr" and are named once, by the first tag met.
            std::string primary(tag.substr(0, tag.find_first_of("-_")));
            for (char& c : primary) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (std::find(seen.begin(), seen.end(), primary) != seen.end()) continue;
            // Only text with a letter in it counts: a space marked French checks nothing.
            const std::string_view text = std::string_view(p->text).substr(std::min(start, p->text.size()), run.len);
            // Setting bit 0x20 folds ASCII capitals to small letters. Bytes from 0xC0 up begin a
            // multi-byte character, which counts as a letter without being decoded, so Cyrillic or
            // Greek text passes.
            if (std::none_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }) &&
                std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }))
                continue;
            // Noted only after the letter test, so that a blank run doesn't hide later text in the
            // same language, and before can_check, so that a language that can be checked is also
            // asked about once.
            seen.push_back(primary);
            if (proof::can_check(lang)) continue;
            out.push_back(lang == proof::ProofLang::None ? std::string(tag) + " (no spelling checker for this language)"
                                                         : std::string(proof::lang_name(lang)) +
                                                               " (no Hunspell dictionary for it that can be read)");
            if (out.size() >= kMaxNamed) return out;
        }
    }
    return out;
}

}  // namespace

std::vector<Located> para_issues(const Session& s, const doc::StoryRef& story, const doc::Path& path) {
    const doc::para::Paragraph* p = s.doc.para(story, path);
    if (!p) return {};
    const auto runs = layout::para::proof_runs(s.doc, *p, nullptr);
    proof::ProofOptions o;
    o.ignore_uppercase = s.prefs.ignoreUppercase;
    o.ignore_numbers = s.prefs.ignoreNumbers;
    o.ignore_internet = s.prefs.ignoreInternet;
    std::vector<Located> out;
    for (proof::Issue& is : layout::para::paragraph_issues(*p, runs, o, true)) {
        doc::Pos a{story, path, static_cast<decltype(doc::Pos{}.off)>(is.start)};
        doc::Pos b{story, path, static_cast<decltype(doc::Pos{}.off)>(is.end)};
        // The issue is moved only after both offsets have been read from it.
        out.push_back({a, b, std::move(is)});
    }
    return out;
}

Json issue_json(const Session& s, const Located& f) {
    const std::string text = covered_text(s, f);
    const bool spelling = f.issue.kind == proof::IssueKind::spelling;
    Json suggestions = Json::array();
    if (spelling) {
        // Spelling suggestions are looked up here, when a finding is described, while a grammar
        // finding already carries its own.
        for (auto& w : proof::suggest_in(text, kSpellingSuggestions, f.issue.lang)) suggestions.push_back(std::move(w));
    } else {
        for (const auto& w : f.issue.suggestions) suggestions.push_back(w);
    }
    return Json{{"end", pos_json(f.end)},
                {"kind", spelling ? "spelling" : "grammar"},
                {"lang", std::string(proof::lang_code(f.issue.lang))},
                {"message", f.issue.message},
                {"start", pos_json(f.start)},
                {"suggestions", std::move(suggestions)},
                {"text", text}};
}

std::optional<Located> issue_at(const Session& s, const doc::Pos& pos) {
    // Both ends count: a finding over 4 to 9 answers for a caret at 4 and at 9, just behind the
    // word. Where two findings touch, the earlier in the list wins.
    for (Located& f : para_issues(s, pos.story, pos.path))
        if (f.start.off <= pos.off && pos.off <= f.end.off) return std::move(f);
    return std::nullopt;
}

CmdResult all_issues(Session& s, const Json&) {
    Json out = Json::array();
    for (const doc::Path& path : s.doc.para_paths(doc::StoryRef::Body())) {
        for (const Located& f : para_issues(s, doc::StoryRef::Body(), path)) {
            // The list stops at the cap without an error or a sign that more findings exist.
            if (out.size() >= kMaxListed) return out;
            out.push_back(issue_json(s, f));
        }
    }
    return out;
}

// Walks the story holding the selection, from the paragraph of the selection's end round past the
// last one: with five paragraphs and the selection in index 3, the order is 3, 4, 0, 1, 2. An
// unlisted path starts the walk at index 0.
CmdResult next_issue(Session& s, const Json&) {
    const doc::Pos e = s.selection.ordered().second;
    const std::vector<doc::Path> paths = s.doc.para_paths(e.story);
    const std::size_t n = paths.size();
    std::size_t b = 0;
    for (std::size_t k = 0; k < n; ++k)
        if (paths[k] == e.path) {
            b = k;
            break;
        }
    for (std::size_t i = 0; i < n; ++i) {
        const doc::Path& path = paths[(b + i) % n];
        for (const Located& f : para_issues(s, e.story, path)) {
            // In a story of several paragraphs, a selected finding over 4 to 9 is passed over
            // because 4 lies before the selection's end at 9, and one starting at 9 or later is
            // taken.
            if (i == 0 && n > 1 && f.start.off < e.off) continue;
            s.selection.anchor = f.start;
            // The focus goes to the finding's end, which issue_at still counts as inside, so the
            // suggestion and dictionary commands then act on this finding.
            s.selection.focus = f.end;
            return issue_json(s, f);
        }
    }
    s.message = "The spelling and grammar check is complete.";
    // Text the check passed over unread is named, so that a clean result is not taken for it.
    const std::vector<std::string> unchecked = unchecked_languages(s, e.story);
    if (!unchecked.empty()) {
        s.message += " Text in these languages couldn't be checked: ";
        for (std::size_t k = 0; k < unchecked.size(); ++k) s.message += (k ? ", " : "") + unchecked[k];
        s.message += ".";
    }
    return Json{{"done", true}};
}

CmdResult suggestions(Session& s, const Json& args) {
    std::optional<doc::Pos> pos;
    if (args.is_object())
        if (auto it = args.find("pos"); it != args.end()) pos = parse_pos(*it);
    if (auto f = issue_at(s, pos ? *pos : s.selection.focus)) return issue_json(s, *f);
    // No finding at the position is an ordinary answer, null, and not an error.
    return Json(nullptr);
}

CmdResult add_to_dictionary(Session& s, const Json& args) {
    const std::string word = word_param(s, args);
    if (word.empty()) return std::unexpected(CmdError::bad_params("no word"));
    // A word of white space only is a word given, and fails as one that can't be cleaned.
    if (!proof::custom_zuva(word))
        return std::unexpected(
            CmdError::bad_params(Json(word).dump() + " isn't a single word of at most 64 characters"));
    // The list gets the trimmed word, while the answer returns the word as given. The new layout
    // has to come after this, since it is what checks the paragraphs against the changed list.
    proof::add_zuva(base::trim_white_space(word));
    s.persist_user_dictionary({});
    proof_again(s);
    return Json{{"added", word}};
}

CmdResult ignore_all(Session& s, const Json& args) {
    const std::string word = word_param(s, args);
    // Unlike adding, a missing or blank word is no error here: nothing is ignored, and the layout
    // and the answer follow all the same.
    if (!base::trim_white_space(word).empty()) proof::ignore_zuva(base::trim_white_space(word));
    proof_again(s);
    return Json{{"ignored", word}};
}

CmdResult apply_suggestion(Session& s, const Json& args) {
    const auto it = args.is_object() ? args.find("text") : Json::const_iterator{};
    // The object test comes first so that the default-made iterator of a non-object is never
    // compared or read.
    if (!args.is_object() || it == args.end() || !it->is_string())
        return std::unexpected(CmdError::bad_params("`text` (string) is required"));
    // Selecting the whole finding first makes the insertion act on it and not on a bare caret
    // within the word. Without a finding the selection stays as it is, and the text goes in there.
    if (auto f = issue_at(s, s.selection.focus)) {
        s.selection.anchor = f->start;
        s.selection.focus = f->end;
    }
    if (auto r = insert_text(s, it->get<std::string>(), false); !r) return std::unexpected(r.error());
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::review
