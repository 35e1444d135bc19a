/*
 * Builds a session around a document, swaps its document or services later, and keeps what depends
 * on them in step: layout, citation style, caret, search matches and status text. The constructors
 * all end in the one taking a registry and services, which repairs the document before placing the
 * caret. Replacing the document resets per-document state and raises two counters, one numbering
 * documents and one numbering edits. Cached results are matched against those counters, so code
 * that changes the document has to raise the edit counter too.
 */
#include "engine/session.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "docjson/docjson.hpp"
#include "engine/cmd/citations/styles.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/clipboard_internal.hpp"
#include "engine/cmd/edit/search.hpp"
#include "engine/cmd/records.hpp"
#include "engine/services.hpp"
#include "engine/session/layout_behind.hpp"
#include "engine/session/layout_entry.hpp"
#include "engine/session/layout_worker.hpp"
#include "engine/session/password.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "engine/speech/read_aloud.hpp"
#include "proof/proof.hpp"

namespace quirewell::engine {

namespace {

// The citation style of a document: the style it names when that style is known, else APA.
std::string citation_style_of(const doc::Document& d) {
    if (d.settings.bibStyle)
        if (const auto* row = cmd::citations::find_style(*d.settings.bibStyle)) return std::string(row->display_name);
    return "APA";
}

}  // namespace

// The constructor initialises the session's members of the same names from this object, so it has
// to exist before them.
struct Session::Held {
    explicit Held(Services s) : services(std::move(s)) {}
    Services services;
    session::ViewState view;
    session::Prefs prefs;
    RibbonLayout ribbon;
    KeyMap keymap;
    std::optional<Password> password;
    std::optional<LayoutCacheEntry> cached_layout;
};

Session::Session(doc::Document document) : Session(std::move(document), cmd::registry(), Services{}) {}

Session::Session(doc::Document document, Services svc)
    : Session(std::move(document), cmd::registry(), std::move(svc)) {}

Session::Session(doc::Document document, Registry reg) : Session(std::move(document), std::move(reg), Services{}) {}

Session::Session(doc::Document document, Registry reg, Services svc)
    : held_(std::make_unique<Held>(std::move(svc))),
      services(held_->services),
      doc(std::move(document)),
      view(held_->view),
      prefs(held_->prefs),
      ribbon(held_->ribbon),
      password(held_->password),
      cached_layout(held_->cached_layout),
      read_aloud(std::make_shared<speech::ReadAloud>()),
      registry(std::move(reg)),
      keymap(held_->keymap) {
    // The repairs come before the caret is placed, because the body must hold a block for start_of
    // to point at.
    docjson::keep_floats_finite(doc);
    doc.ensure_nonempty();
    selection = Selection::caret(doc.start_of(doc::StoryRef::Body()));
    init();
}

// Defined here because destroying the unique_ptr needs the complete type of Held, which only this
// file has.
Session::~Session() = default;

void Session::init() {
    default_region = geom::Region{};
    citation_style = citation_style_of(doc);
    if (services.layout.new_cache) layout_cache = services.layout.new_cache();
}

void Session::set_services(Services svc) {
    // A layout running behind holds the session's layout cache until it is done, so it is ended
    // before the services and the cache are replaced.
    end_layout_behind(true);
    services = std::move(svc);
    cached_layout.reset();
    layout_cache = services.layout.new_cache ? services.layout.new_cache() : nullptr;
}

void Session::set_document(doc::Document document, bool prepared) {
    // Must run before the counter rises and the document is replaced: it moves the old document
    // into the clip source. If the clipboard was taken from document 4 and 4 is current, the
    // source is kept under 4; at the next replacement 5 no longer equals 4, so that source stays
    // as it is.
    if (clipboard && clip_document == document_generation)
        clip_source = ClipSource{document_generation, cmd::paste::clip_source_of(std::move(doc), *clipboard)};
    ++document_generation;
    edit_counts = {};
    // Read from the parameter before the next line moves it away.
    citation_style = citation_style_of(document);
    doc = std::move(document);
    // A caller passing prepared must already have done both repairs, since the caret below relies
    // on them.
    if (!prepared) {
        docjson::keep_floats_finite(doc);
        doc.ensure_nonempty();
    }
    // Wiped while the value still exists; after the reset there is nothing left to call it on.
    if (password) password->wipe();
    password.reset();
    display_name.reset();
    open_losses.reset();
    disk_stamp.reset();
    selection = Selection::caret(doc.start_of(doc::StoryRef::Body()));
    typing_props.reset();
    picks.clear();
    picture_originals.clear();
    go_back_list.clear();
    column_block.reset();
    widened.reset();
    math.reset();  // left set, the next typing would leave the gone equation for its place in this document
    column_mode = false;
    hf_list.clear();
    go_back_cursor = 0;
    view.outline.collapsed.clear();
    // The found matches were positions in the document that is gone.
    find.matches = {};
    find.index = 0;
    find.cached.reset();
    reset_history();
    // Raised rather than set to zero, so that nothing cached for an edit of the old document can
    // match the new one.
    ++edit_generation;
    dirty = false;
    relayout();
    unlaid_since_opened = true;
}

doc::Document Session::blank_document() const {
    doc::Document d;
    auto paper = region().paper_size();
    d.lastSection.pageW = paper.width;
    d.lastSection.pageH = paper.height;
    return d;
}

geom::Region Session::region() const {
    if (prefs.region) return geom::Region::from_tag(*prefs.region);
    return default_region;
}

// The user's preference wins, then the measurement system the region states, then its territory. A
// US region that states a measurement other than usCustomary therefore gives centimeters.
geom::Unit Session::units() const {
    if (prefs.measurementUnits) return *prefs.measurementUnits;
    geom::Region r = region();
    if (r.measurement)
        return *r.measurement == geom::Measurement::usCustomary ? geom::Unit::inches : geom::Unit::centimeters;
    if (r.territory == "US" || r.territory == "LR" || r.territory == "MM") return geom::Unit::inches;
    return geom::Unit::centimeters;
}

// Initials typed by the user win unless blank; otherwise the first character of each word of the
// author's name is taken, so "Ada  Mary Lovelace" gives "AML". Only white space starts a new word:
// "Jean-Luc" gives "J". A blank name gives an empty string.
std::string Session::user_initials() const {
    std::string_view own = base::trim_white_space(initials);
    if (!own.empty()) return std::string(own);
    std::string out;
    bool at_word_start = true;
    for (std::size_t i = 0; i < author.size();) {
        auto d = base::utf8::decode(author, i);
        bool ws = base::is_white_space(d.cp);
        // Copies the whole encoded length, so a multi-byte character is not cut.
        if (!ws && at_word_start) out.append(author, i, d.len);
        at_word_start = ws;
        i += d.len;
    }
    return out;
}

void Session::set_editing_language(const std::optional<std::string>& tag) {
    std::optional<std::string> normal;
    if (tag) normal = proof::normalize_tag(*tag);
    if (normal == editing_language) return;
    editing_language = normal;
    // The language reaches the document's default style only while the document is untouched: no
    // path, no edits, no undo or redo steps, no visible text and fewer than two paragraphs.
    // Otherwise only the session's setting changes.
    if (path || dirty || !undo_stack.empty() || !redo_stack.empty()) return;
    if (!base::trim_white_space(doc.story_text(doc::StoryRef::Body(), false)).empty()) return;
    if (doc.paragraph_count() >= 2) return;
    doc.styles.defaultChr.lang = editing_language ? *editing_language : std::string("en-US");
    ++edit_generation;
    relayout();
}

// Failure is only logged, and a service without a save function counts as a failure.
void Session::persist_user_dictionary(const std::vector<std::string>& words) {
    if (!user_dictionary) return;
    std::expected<void, CmdError> r =
        services.dictionary.save ? services.dictionary.save(*user_dictionary, words)
                                 : std::unexpected(CmdError::plain("the user dictionary cannot be written yet"));
    if (!r) QW_LOG_WARN("quirewell_engine::session", "custom dictionary: save failed: {}", r.error().message());
}

void Session::stamp_save() {
    uint32_t percent = 100;
    if (std::isfinite(view.zoom)) {
        double p = std::round(static_cast<double>(view.zoom) * 100.0);
        // Clamped before the cast, because converting a double outside the integer's range is
        // undefined. A zoom of 1.25 is stored as 125 and 7.0 as 500; a non-finite zoom keeps 100.
        percent = static_cast<uint32_t>(std::clamp(p, 10.0, 500.0));
    }
    std::optional<doc::ZoomFit> fit;
    if (view.fit == "onePage")
        fit = doc::ZoomFit::onePage;
    else if (view.fit == "pageWidth")
        fit = doc::ZoomFit::pageWidth;
    else if (view.fit == "textWidth")
        fit = doc::ZoomFit::textWidth;
    // Plain 100 percent without a fit is stored as no zoom setting at all.
    if (percent == 100 && !fit)
        doc.settings.zoom.reset();
    else
        doc.settings.zoom = doc::Zoom{percent, fit};

    std::string now = cmd::now_iso();
    doc.core.modified = now;
    if (doc.core.created.empty()) doc.core.created = now;
    doc.core.lastModifiedBy = author;
    // Stops at the largest value instead of wrapping to zero.
    if (doc.core.revision < UINT32_MAX) ++doc.core.revision;
}

// The returned reference into the cache lasts until the cache is next replaced or reset.
const MatchList& Session::find_highlights() {
    if (!find.highlight) {
        static const MatchList none;
        return none;
    }
    if (find.cached && find.cached_generation == edit_generation) return *find.cached;
    auto r = cmd::edit::search_full(*this, doc::StoryRef::Body(), false);
    // A failed search is cached as an empty list, so it is not run again until the next edit or
    // reset of the cache.
    find.cached = r ? std::move(r->found) : MatchList();
    find.cached_generation = edit_generation;
    return *find.cached;
}

namespace {

std::string with_count(std::string_view text, std::uint64_t count) {
    const std::string number = std::to_string(count);
    constexpr std::string_view kPlace = "{count}";
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(kPlace, at);
        // When no place is left, the length computed from npos is cut to the end of the text, so
        // the tail is appended before returning. With 3, "{count} of {count}" becomes "3 of 3".
        out.append(text.substr(at, found - at));
        if (found == std::string_view::npos) return out;
        out += number;
        at = found + kPlace.size();
    }
}

}  // namespace

namespace {

// Zero takes the general form, as does every count but 1.
std::string_view counted_form(const Session::CountedNote& n) { return n.count == 1 ? n.one : n.text; }

}  // namespace

void counted_note(Session& s, std::string_view one, std::string_view other, std::uint64_t count) {
    s.status_count = Session::CountedNote{std::string(one), std::string(other), count};
    s.status_note = with_count(counted_form(*s.status_count), count);
}

// Gives the count only while the note still reads as it was built from it. The text is rebuilt and
// compared, so a note overwritten since yields nothing even though the old count is still stored.
std::optional<Session::CountedNote> counted_status(const Session& s) {
    if (!s.status_count || s.status_note.empty() ||
        with_count(counted_form(*s.status_count), s.status_count->count) != s.status_note)
        return std::nullopt;
    return s.status_count;
}

}  // namespace quirewell::engine
