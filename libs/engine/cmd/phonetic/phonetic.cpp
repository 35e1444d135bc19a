/*
 * Turns a run of plain text into one ruby object that carries the text inside it, edits that
 * object in place, or puts its text back. The command checks its arguments before touching the
 * document, then lets `ruby_at` choose: no object leads to insertion, an object with a guide text
 * to an edit, an object with an empty guide to removal. Each successful change selects its result,
 * so that `state` can read the answer back from the selection. The object stores an absolute raise
 * while callers speak of an offset; `raise_for` and `state` convert between the two and must stay
 * inverse.
 */
#include "engine/cmd/phonetic/phonetic.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/run_at.hpp"
#include "doc/styles/resolve.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::phonetic {

namespace {

constexpr float kDefaultBaseSize = 10.5f;
constexpr float kMaxPoints = 1584.0f;
constexpr std::size_t kMaxChars = 255;

// A control character or an object placeholder: never part of a guide or its base.
bool not_plain(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC; }

// The text without control characters and placeholders, cut to its first 255 characters.
std::string cleaned(std::string_view text) {
    std::string out;
    // Counts kept characters, not bytes; a dropped tab uses up none of the 255.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < kMaxChars;) {
        const auto d = base::utf8::decode(text, i);
        if (!not_plain(d.cp)) {
            out.append(text.substr(i, d.len));
            ++kept;
        }
        i += d.len;
    }
    return out;
}

// The height of the guide for an offset: base 10, size 5 and offset 0 give 8 + 1 = 9. A sum below
// zero is cut to 0, so offset -20 there reads back from `state` as -9.
float raise_for(float offset, float base, float size) {
    return std::clamp(offset + 0.8f * base + 0.2f * size, 0.0f, kMaxPoints);
}

// Half the whole points of the base, at least 1: 10.5 gives 5, 11 gives 5.5, 1 gives 1.
float default_size(float base) { return std::max(std::floor(base) * 0.5f, 1.0f); }

const doc::para::obj::Ruby* ruby_of(const doc::para::InlineObject* o) {
    return o ? std::get_if<doc::para::obj::Ruby>(&o->v) : nullptr;
}

// Both ends in one paragraph of one story.
bool one_paragraph(const doc::Pos& a, const doc::Pos& b) { return a.story == b.story && a.path == b.path; }

// A missing or non-numeric argument gives none, so the caller can use its default or the stored
// value. A number out of range is clamped, not refused: size 2000 becomes 1584.
std::optional<float> points(const Json& args, const char* name, float lo, float hi) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number()) return std::nullopt;
    const float v = static_cast<float>(it->get<double>());
    // Tested before the clamp, which would turn an infinity into a bound and let NaN through.
    if (!std::isfinite(v)) return std::nullopt;
    return std::clamp(v, lo, hi);
}

}  // namespace

std::optional<doc::Pos> ruby_at(const Session& s) {
    const auto [start, end] = s.selection.ordered();
    if (!one_paragraph(start, end)) return std::nullopt;
    const auto* p = s.doc.para(start.story, start.path);
    if (!p) return std::nullopt;
    if (start.off == end.off) {
        if (ruby_of(p->object_at(start.off))) return start;
        // The placeholder U+FFFC takes 3 bytes, so an object just before the caret starts 3 back.
        // The bound keeps the subtraction from wrapping, and between two guides the one after the
        // caret wins.
        if (start.off >= 3 && ruby_of(p->object_at(start.off - 3)))
            return doc::Pos{start.story, start.path, start.off - 3};
        return std::nullopt;
    }
    if (end.off == start.off + 3 && ruby_of(p->object_at(start.off))) return start;
    return std::nullopt;
}

float base_size(const Session& s, const doc::Pos& at) {
    const auto* p = s.doc.para(at.story, at.path);
    if (!p) return kDefaultBaseSize;
    const auto& props = doc::para::props_of_byte(*p, at.off);
    // The view points into the paragraph's style name, so it must not outlive `p`.
    const auto style = p->props->style ? std::optional<std::string_view>(*p->props->style) : std::nullopt;
    const float size = s.doc.styles.resolve_char_in(style, nullptr, props).size;
    return std::isfinite(size) ? std::clamp(size, 1.0f, kMaxPoints) : kDefaultBaseSize;
}

Json state(const Session& s) {
    if (auto at = ruby_at(s)) {
        // Dereferenced without a test because `ruby_at` has just found a ruby object at this
        // position.
        const auto& r = *ruby_of(s.doc.para(at->story, at->path)->object_at(at->off));
        const float b = r.base_size > 0 ? r.base_size : base_size(s, *at);
        // Undoes `raise_for`, rounded to tenths to hide float error: raise 9, base 10 and size 5
        // give 0.
        double offset = std::round(static_cast<double>(r.raise - 0.8f * b - 0.2f * r.size) * 10.0) / 10.0;
        if (offset == 0) offset = 0;  // no negative zero
        return Json{{"align", std::string(doc::keyword(r.align))},
                    {"base", r.base},
                    {"existing", true},
                    {"offset", offset},
                    {"ruby", r.ruby},
                    {"size", r.size}};
    }
    const auto [start, end] = s.selection.ordered();
    // Cleaned for display, so a selection with a tab shows its other characters here although
    // `phonetic` refuses it.
    const std::string base = one_paragraph(start, end) ? cleaned(s.selected_text()) : std::string();
    return Json{{"align", "center"}, {"base", base}, {"existing", false},
                {"offset", 0},       {"ruby", ""},   {"size", default_size(base_size(s, start))}};
}

CmdResult phonetic(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("ruby")) {
        s.ui_requests.emplace_back(Json{{"open", "phonetic"}});
        return state(s);
    }
    const Json& ruby_arg = args["ruby"];
    if (!ruby_arg.is_string() && !ruby_arg.is_null())
        return std::unexpected(CmdError::bad_params("`ruby` must be a string or null"));
    // Null, an empty string and white space alone all end as the empty guide, which means removal.
    // The cut to 255 comes before the trim, so leading spaces count towards it.
    const std::string guide =
        ruby_arg.is_string() ? std::string(base::trim_white_space(cleaned(ruby_arg.get<std::string>()))) : "";
    std::optional<doc::para::RubyAlign> align;
    // An alignment that isn't a string counts as absent; an unknown keyword is an error.
    if (auto it = args.find("align"); it != args.end() && it->is_string()) {
        align = doc::para::ruby_align_from_ooxml(it->get<std::string>());
        if (!align) return std::unexpected(CmdError::bad_params("unknown alignment `" + it->get<std::string>() + "`"));
    }
    const auto size = points(args, "size", 1.0f, kMaxPoints);
    const auto offset = points(args, "offset", -kMaxPoints, kMaxPoints);

    const auto at = ruby_at(s);
    if (!at) {
        if (guide.empty()) return std::unexpected(CmdError::plain("no phonetic guide at the selection"));
        const auto [start, end] = s.selection.ordered();
        if (start == end || !one_paragraph(start, end))
            return std::unexpected(
                CmdError::plain("select the text, within one paragraph, to set a phonetic guide over"));
        const auto* p = s.doc.para(start.story, start.path);
        if (!p) return std::unexpected(CmdError::plain("no paragraph at the selection"));
        // The end is limited first and the start to that end, so `to - from` can't wrap.
        const std::size_t to = std::min<std::size_t>(end.off, p->text.size());
        const std::size_t from = std::min<std::size_t>(start.off, to);
        const std::string_view base = std::string_view(p->text).substr(from, to - from);
        bool plain = !base.empty();
        for (std::size_t i = 0; plain && i < base.size();) {
            const auto d = base::utf8::decode(base, i);
            plain = !not_plain(d.cp);
            i += d.len;
        }
        if (!plain)
            return std::unexpected(
                CmdError::plain("a phonetic guide goes over plain text (no objects, tabs or breaks)"));
        // Too long a base is refused rather than cut, since cutting would lose document text.
        if (base::utf8::count_chars(base) > kMaxChars)
            return std::unexpected(
                CmdError::plain("a phonetic guide covers at most " + std::to_string(kMaxChars) + " characters"));
        // Formatting, text and size are copied out before the deletion changes the paragraph that
        // `p` and `base` refer to.
        const doc::props::CharProps props = doc::para::props_of_byte(*p, start.off);
        doc::para::obj::Ruby r;
        r.base = std::string(base);
        r.ruby = guide;
        r.base_size = base_size(s, start);
        r.size = size.value_or(default_size(r.base_size));
        r.raise = raise_for(offset.value_or(0.0f), r.base_size, r.size);
        r.align = align.value_or(doc::para::RubyAlign::center);
        auto deleted = s.doc.delete_range(start, end);
        if (!deleted) return std::unexpected(CmdError::from(deleted.error()));
        auto after = s.doc.insert_object(start, doc::para::InlineObject(std::move(r)), props);
        if (!after) return std::unexpected(CmdError::from(after.error()));
        s.selection = Selection{start, *after};
        return state(s);
    }

    // The fallback for an object that stores no base size of its own.
    const float b0 = base_size(s, *at);
    auto para = s.doc.para_mut(at->story, at->path);
    if (!para) return std::unexpected(CmdError::from(para.error()));
    doc::para::Paragraph& p = **para;
    const doc::props::CharProps props = doc::para::props_of_byte(p, at->off);
    auto* object = p.object_at_mut(at->off);
    auto* r = object ? std::get_if<doc::para::obj::Ruby>(&object->v) : nullptr;
    if (!r) return std::unexpected(CmdError::plain("no phonetic guide at the selection"));
    const doc::Pos end{at->story, at->path, at->off + 3};
    if (!guide.empty()) {
        const float b = r->base_size > 0 ? r->base_size : b0;
        // Must be worked out before the size changes. With base 10, raise 9 and size going from 5
        // to 10, the offset stays 0 and the raise becomes 10; taken afterwards it would be -1 and
        // the raise would stay 9.
        const float kept_offset = offset.value_or(r->raise - 0.8f * b - 0.2f * r->size);
        r->base_size = b;
        r->ruby = guide;
        if (align) r->align = *align;
        if (size) r->size = *size;
        r->raise = raise_for(kept_offset, b, r->size);
        p.touch();
        s.selection = Selection{*at, end};
        return state(s);
    }
    // Copied because the deletion removes the object that `r` points to.
    const std::string base = r->base;
    auto deleted = s.doc.delete_range(*at, end);
    if (!deleted) return std::unexpected(CmdError::from(deleted.error()));
    // The text returns with the formatting read at the object's place.
    auto after = s.doc.insert_text(*at, base, props);
    if (!after) return std::unexpected(CmdError::from(after.error()));
    s.selection = Selection{*at, *after};
    return state(s);
}

}  // namespace quirewell::engine::cmd::phonetic
