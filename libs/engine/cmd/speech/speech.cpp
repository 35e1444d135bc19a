/*
 * Drives reading aloud through one controller kept in the session, and moves the caret past
 * citations. Starting collects sentences from the selection or caret and hands them to the
 * controller; the playback commands then act on that controller and answer with its status.
 * Changing whether citations are skipped rebuilds the sentence list from the sentence being read.
 * The caret move works on the document alone and doesn't touch the controller.
 */
#include "engine/cmd/speech/speech.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/speech/read_aloud.hpp"
#include "engine/speech/read_aloud_internal.hpp"

namespace quirewell::engine::cmd::speech {

namespace {

namespace sp = engine::speech;

// Made on first use and then kept, so the speed and the citation choice outlive a single reading.
// Even asking for the status creates it.
sp::ReadAloud& controller(Session& s) {
    if (!s.read_aloud) s.read_aloud = std::make_shared<sp::ReadAloud>();
    return *s.read_aloud;
}

std::optional<float> finite_number(const Json& args, const char* name) {
    if (!args.is_object()) return std::nullopt;
    const auto it = args.find(name);
    if (it == args.end() || !it->is_number()) return std::nullopt;
    const float v = static_cast<float>(it->get<double>());
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

// Between two citations: only white space, commas and semicolons.
bool only_separators(std::string_view text) {
    // An empty stretch counts as separators, so citations that touch are joined too.
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (!base::is_white_space(d.cp) && d.cp != ',' && d.cp != ';') return false;
        // Steps at least one byte, so the loop ends even if a decoded length is zero.
        i += std::max<std::size_t>(d.len, 1);
    }
    return true;
}

}  // namespace

CmdResult read_aloud(Session& s, const Json& args) {
    sp::ReadAloud& ra = controller(s);
    // Set before the sentences are collected, since it decides what goes into them. Anything but a
    // boolean leaves the earlier choice.
    if (args.is_object() && args.contains("skipCitations") && args["skipCitations"].is_boolean())
        ra.skip_citations = args["skipCitations"].get<bool>();
    // While reading or paused, the same command acts as play/pause and doesn't collect sentences
    // again.
    if (ra.state() != sp::PlayState::stopped) {
        ra.play_pause();
        return ra.status();
    }
    const bool caret = s.selection.anchor == s.selection.focus;
    const auto [from, to] = s.selection.ordered();
    auto list = caret ? sp::sentences(s.doc, from, std::nullopt, ra.skip_citations)
                      : sp::sentences(s.doc, from, to, ra.skip_citations);
    // A caret with nothing to read after it starts over from the top of its story; a selection is
    // never widened this way.
    if (list.empty() && caret) list = sp::sentences(s.doc, s.doc.start_of(from.story), std::nullopt, ra.skip_citations);
    if (list.empty()) return std::unexpected(CmdError::plain("there's nothing to read"));
    ra.start(std::move(list));
    return ra.status();
}

CmdResult play_pause(Session& s, const Json& args) {
    sp::ReadAloud& ra = controller(s);
    // With nothing loaded yet, play starts a reading and passes its arguments on.
    if (ra.progress().second == 0) return read_aloud(s, args);
    ra.play_pause();
    return ra.status();
}

CmdResult next(Session& s, const Json&) {
    controller(s).skip(1);
    return controller(s).status();
}

CmdResult previous(Session& s, const Json&) {
    controller(s).skip(-1);
    return controller(s).status();
}

CmdResult stop(Session& s, const Json&) {
    controller(s).stop();
    return controller(s).status();
}

CmdResult speed(Session& s, const Json& args) {
    auto value = finite_number(args, "value");
    // "rate" is taken when "value" is missing or isn't a usable number.
    if (!value) value = finite_number(args, "rate");
    if (!value) return std::unexpected(CmdError::bad_params("`value` (number, 0.5…3) is required"));
    controller(s).set_rate(*value);
    return controller(s).status();
}

CmdResult skip_citations(Session& s, const Json& args) {
    sp::ReadAloud& ra = controller(s);
    const bool given = args.is_object() && args.contains("value") && args["value"].is_boolean();
    // Asking for the setting already in force returns at once, so the current sentence doesn't
    // start over.
    if (given && args["value"].get<bool>() == ra.skip_citations) return ra.status();
    ra.skip_citations = given ? args["value"].get<bool>() : !ra.skip_citations;
    // Reading goes on from the start of the current sentence. start() begins playing, so a paused
    // reading is paused again afterwards. If the new list is empty, the controller keeps the old
    // one.
    if (const auto now = ra.current()) {
        const sp::PlayState was = ra.state();
        auto list = sp::sentences(s.doc, now->start, std::nullopt, ra.skip_citations);
        if (!list.empty()) {
            ra.start(std::move(list));
            if (was == sp::PlayState::paused) ra.play_pause();
        }
    }
    return ra.status();
}

CmdResult status(Session& s, const Json&) { return controller(s).status(); }

// Starts from the later end of the selection and lands after the next citation, or after a whole
// run: from before "[1], [2] and [3]" it stops after "[2]".
CmdResult past_citation(Session& s, const Json&) {
    const doc::Pos point = s.selection.ordered().second;
    std::vector<std::pair<doc::Pos, doc::Pos>> ranges =
        sp::past_citations(s.doc.field_ranges(point.story), point.story);
    for (const doc::Path& path : s.doc.para_paths(point.story)) {
        const auto* para = s.doc.para(point.story, path);
        if (!para) continue;
        std::size_t object = 0;
        // Each placeholder character in the text, three bytes long, stands for one inline object
        // in order, so the n-th one found belongs to objects[n]. Both have to advance together.
        for (std::size_t off = para->text.find("\xEF\xBF\xBC");
             off != std::string::npos && object < para->objects.size();
             off = para->text.find("\xEF\xBF\xBC", off + 3), ++object) {
            const auto* field = para->objects[object].as<doc::para::obj::Field>();
            if (field && sp::is_citation_code(field->instr))
                ranges.emplace_back(doc::Pos{point.story, path, off}, doc::Pos{point.story, path, off + 3});
        }
    }
    // Citations come from two sources, so they have to be put in document order before the first
    // one ahead can be picked.
    std::stable_sort(ranges.begin(), ranges.end());
    // Compares with the end of each range: a caret inside a citation leaves that one, and a caret
    // right behind it goes on to the next.
    auto it = std::find_if(ranges.begin(), ranges.end(), [&](const auto& r) { return point < r.second; });
    if (it == ranges.end()) return std::unexpected(CmdError::plain("there's no citation after the caret"));
    doc::Pos end = it->second;
    for (auto next = std::next(it); next != ranges.end(); ++next) {
        // A run stays within one paragraph. A range that begins before the current end also stops
        // it, as the length of the text between would wrap round below zero.
        if (next->first.path != end.path || next->first.story != end.story || next->first.off < end.off) break;
        const auto* para = s.doc.para(end.story, end.path);
        if (!para || next->first.off > para->text.size() ||
            !only_separators(std::string_view(para->text).substr(end.off, next->first.off - end.off)))
            break;
        end = next->second;
    }
    end = s.doc.clamp(end);
    s.selection = Selection::caret(end);
    s.goal_x.reset();
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::speech
