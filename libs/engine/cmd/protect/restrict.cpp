/*
 * Carries out requests to protect a document, to lift its protection and to manage the text that
 * stays editable. An exception lives in the text as a start and an end mark with the same id,
 * while the mode, the formatting limit and the password hash live in the document settings.
 * `restrict` takes a request in stages, and a request it accepts ends in `state`, which reads the
 * answer from the document itself. Exceptions and locked styles can be changed through it only
 * while no protection is set.
 */
#include "engine/cmd/protect/restrict.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "crypto/protection.hpp"
#include "doc/model/document.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/protect/check.hpp"
#include "engine/cmd/protect/protect_internal.hpp"
#include "engine/cmd/review/change_list.hpp"
#include "engine/cmd/review/review_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"

namespace quirewell::engine::cmd::protect {

namespace {

// The cap on strings taken from one request. Further ones are ignored without an error.
constexpr std::size_t kMaxLockedStyles = 10000;
// The spin count of the password hashes this program stores.
constexpr std::uint32_t kPasswordSpinCount = 100000;
// The values accepted for `mode`. The error text in `restrict` spells out the same list, so both
// must change together.
constexpr std::string_view kModes[] = {"none", "readOnly", "comments", "trackedChanges", "forms"};

std::vector<doc::PermRange> own_ranges(const Session& s) { return user_ranges(s.doc.perm_ranges(), s.author); }

// Makes the selected text editable by everyone. A caret, or a selection reaching across two
// stories, is refused.
std::expected<void, CmdError> add_exception(Session& s) {
    const auto [start, end] = s.selection.ordered();
    if (start.story != end.story || start == end)
        return std::unexpected(CmdError::bad_params("select the text that stays editable"));
    std::uint32_t id = 0;
    const std::vector<doc::PermRange> ranges = s.doc.perm_ranges();
    if (!ranges.empty()) {
        // The new id is one above the highest in use, so ids 4 and 9 give 10. At the largest
        // 32-bit value it stays there instead of wrapping to 0.
        const std::uint32_t top = std::max_element(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
                                      return a.id < b.id;
                                  })->id;
        id = top == std::numeric_limits<std::uint32_t>::max() ? top : top + 1;
    }
    // The end mark goes in first. Inserting the start mark first would shift an end in the same
    // paragraph and make `end` stale.
    if (auto r = s.insert_mark(end, doc::para::obj::PermEnd{id}, {}); !r)
        return std::unexpected(CmdError::from(r.error()));
    if (auto r = s.insert_mark(start, doc::para::obj::PermStart{id, "everyone", ""}, {}); !r)
        return std::unexpected(CmdError::from(r.error()));
    // The same text stays selected, inside the region, from its start on.
    const uint64_t moved = end.path == start.path ? 3 : 0;
    // A mark takes up 3 offsets. With 5 to 9 selected in one paragraph, the start mark fills 5 to
    // 8 and the selection becomes 8 to 12. An end in another paragraph keeps its offset.
    s.selection =
        Selection{doc::Pos{start.story, start.path, start.off + 3}, doc::Pos{end.story, end.path, end.off + moved}};
    return {};
}

// The style sheet's locked flags from the list of ids (exact) and names (ASCII case ignored).
void lock_styles(Session& s, const Json& list) {
    std::vector<std::string_view> names;
    for (const Json& item : list) {
        if (names.size() == kMaxLockedStyles) break;
        if (item.is_string()) names.push_back(item.get_ref<const std::string&>());
    }
    auto named = [&](const doc::styles::Style& st) {
        return std::any_of(names.begin(), names.end(),
                           [&](std::string_view n) { return st.id == n || base::ascii_iequal(st.name, n); });
    };
    const std::vector<doc::styles::Style>& now = s.doc.styles.styles;
    // Compares through the read-only list first, so `mut()` isn't called when no flag would
    // change.
    if (std::none_of(now.begin(), now.end(), [&](const auto& st) { return st.locked != named(st); })) return;
    // The list replaces the earlier choice: a style it doesn't name is unlocked, and an empty list
    // unlocks them all.
    for (auto& st : s.doc.styles.styles.mut()) st.locked = named(st);
}

}  // namespace

// "protection" is null with no protection, but the string "none" when only formatting is limited.
// "exceptions" and "regions" cover the permission ranges of the current user, in forms mode too,
// where `next_region` goes by content controls instead.
Json state(const Session& s) {
    const doc::Settings& set = s.doc.settings;
    Json locked = Json::array();
    for (const auto& st : s.doc.styles.styles)
        if (st.locked) locked.push_back(st.id);
    Json regions = Json::array();
    const std::vector<doc::PermRange> own = own_ranges(s);
    for (const auto& r : own) regions.push_back(Json{{"end", pos_json(r.end)}, {"start", pos_json(r.start)}});
    return Json{
        {"exceptions", own.size()},
        {"formFields", s.doc.fillable_controls()},
        {"formatting", set.protectFormatting},
        {"lockedStyles", std::move(locked)},
        {"password", !set.protectHash.empty()},
        {"protection", set.protection ? Json(*set.protection) : Json(nullptr)},
        {"regions", std::move(regions)},
    };
}

// With no protection set the password isn't looked at and the settings are simply cleared. A wrong
// password or an unsupported hash returns before anything changes.
CmdResult stop_protection(Session& s, std::string_view password) {
    doc::Settings& set = s.doc.settings;
    if (set.protection) {
        switch (crypto::check_protection_password(set.protectHash, password)) {
        case crypto::ProtectionCheck::NoHash:
        case crypto::ProtectionCheck::Match:
            break;
        case crypto::ProtectionCheck::Mismatch:
            return std::unexpected(CmdError::bad_params(
                password.empty() ? "type the document's password to stop protection" : "the password is incorrect"));
        case crypto::ProtectionCheck::Unsupported:
            return std::unexpected(CmdError::not_available("This password type isn't supported"));
        }
    }
    // Locked style flags, exception marks and change tracking are left as they are.
    set.protection.reset();
    set.protectFormatting = false;
    set.protectHash.clear();
    return state(s);
}

std::expected<void, CmdError> remove_exceptions(Session& s, bool all) {
    const auto [start, end] = s.selection.ordered();
    std::vector<std::uint32_t> ids;
    // Ranges of all users are considered, not just the current one's. Both bounds count as
    // touching: a caret at 20 selects a range from 10 to 20.
    for (const auto& r : s.doc.perm_ranges())
        if (all || (r.start.story == start.story && r.start <= end && r.end >= start)) ids.push_back(r.id);
    if (ids.empty()) return {};
    // Matches a start or an end mark by id, so both halves of a pair go, even when they sit in
    // different paragraphs.
    auto chosen = [&](const doc::para::InlineObject& o) {
        std::optional<std::uint32_t> id;
        if (const auto* a = o.as<doc::para::obj::PermStart>()) id = a->id;
        if (const auto* b = o.as<doc::para::obj::PermEnd>()) id = b->id;
        return id && std::find(ids.begin(), ids.end(), *id) != ids.end();
    };
    for (const doc::StoryRef story : s.doc.control_stories()) {
        for (const doc::Path& path : s.doc.para_paths(story)) {
            // The offsets are collected before any deletion, since deleting changes the objects
            // being walked.
            std::vector<std::size_t> marks;
            if (const doc::para::Paragraph* p = s.doc.para(story, path))
                for (const auto& [off, o] : doc::para::placed_objects(*p))
                    if (chosen(*o)) marks.push_back(off);
            // Paragraphs without a chosen mark are never requested for writing.
            if (marks.empty()) continue;
            auto p = s.doc.para_mut(story, path);
            if (!p) return std::unexpected(CmdError::from(p.error()));
            // Deletes from the back so that earlier offsets stay valid. With marks at 5 and 12,
            // removing 5 to 8 first would move the other to 9.
            for (auto it = marks.rbegin(); it != marks.rend(); ++it)
                if (auto r = (*p)->delete_(*it, *it + 3); !r) return std::unexpected(CmdError::from(r.error()));
        }
    }
    // The selection may now point past the end of a shortened paragraph.
    s.clamp_selection();
    return {};
}

namespace {

// The regions the user may edit, in the order the search for the next one walks them.
std::vector<Region> editable_regions(const Session& s) {
    std::vector<Region> regions;
    const doc::Settings& set = s.doc.settings;
    // Forms protection goes by content controls. The other modes, and a document without
    // protection, go by the user's permission ranges.
    if (set.protection && *set.protection == "forms") {
        for (const doc::StoryRef story : s.doc.control_stories())
            for (const auto& r : s.doc.control_ranges(story))
                if (r.control.contents_editable()) regions.emplace_back(r.content_start(), r.end);
        // `next_region` takes the first match, so the order of this list decides which region
        // comes next.
        sort_regions(regions);
    } else {
        for (const auto& r : own_ranges(s)) regions.emplace_back(r.start, r.end);
    }
    return regions;
}

}  // namespace

// The comparison is strict, so a caret at the start of a region moves on to the following one.
// With regions starting at 10 and 30, 10 leads to 30, and 30 wraps round to 10.
std::optional<std::pair<doc::Pos, doc::Pos>> next_region(const Session& s, const doc::Pos& from) {
    const std::vector<Region> regions = editable_regions(s);
    if (regions.empty()) return std::nullopt;
    for (const auto& r : regions)
        if (r.first > from) return r;
    return regions.front();
}

CmdResult restrict(Session& s, const Json& args) {
    if (!args.is_object()) return state(s);

    // 1. Exceptions.
    if (auto it = args.find("exception"); it != args.end() && it->is_string()) {
        if (s.doc.settings.protection)
            return std::unexpected(CmdError::not_available("stop protection before changing the exceptions"));
        const std::string& what = it->get_ref<const std::string&>();
        if (what == "add")
            QW_TRY(add_exception(s));
        else if (what == "remove" || what == "removeAll")
            QW_TRY(remove_exceptions(s, what == "removeAll"));
        else
            return std::unexpected(CmdError::bad_params("`exception` is \"add\", \"remove\" or \"removeAll\""));
        // An exception request ends here, and its other members are ignored.
        return state(s);
    }

    // 2. Locked styles.
    if (auto it = args.find("lockedStyles"); it != args.end()) {
        if (!it->is_array())
            return std::unexpected(CmdError::bad_params("`lockedStyles` is a list of style ids or names"));
        if (s.doc.settings.protection)
            return std::unexpected(
                CmdError::not_available("stop protection before changing the formatting restrictions"));
        // Continues to the later steps, so one request can lock styles and start protection.
        lock_styles(s, *it);
    }

    // 3. The other members.
    std::optional<std::string> mode;
    if (auto it = args.find("mode"); it != args.end() && it->is_string()) {
        const std::string& m = it->get_ref<const std::string&>();
        if (std::find(std::begin(kModes), std::end(kModes), m) == std::end(kModes))
            return std::unexpected(CmdError::bad_params("unknown `mode` " + Json(m).dump() +
                                                        ": none, readOnly, comments, trackedChanges or forms"));
        mode = m;
    }
    // Absent, true and false lead to different outcomes below. A value of another type counts as
    // absent.
    std::optional<bool> formatting;
    if (auto it = args.find("formatting"); it != args.end() && it->is_boolean()) formatting = it->get<bool>();
    // The `contains` test must come first, because `[]` on a const JSON object requires the key to
    // exist.
    const bool stop = args.contains("stop") && args["stop"] == true;
    Password password;
    if (auto it = args.find("password"); it != args.end() && it->is_string())
        password = Password(it->get_ref<const std::string&>());

    // 4. Decide.
    if (stop) return stop_protection(s, password.view());
    // A request with only `lockedStyles` ends here.
    if (!mode && !formatting) return state(s);
    // Noted before the default is filled in, since a given "none" lifts protection and an absent
    // mode doesn't.
    const bool mode_given = mode.has_value();
    if (!mode) mode = "none";
    if (mode_given && *mode == "none" && formatting != true) return stop_protection(s, password.view());
    doc::Settings& set = s.doc.settings;
    // A password given here isn't tried against the stored hash. Protection without a hash may be
    // replaced directly.
    if (set.protection && !set.protectHash.empty())
        return std::unexpected(
            CmdError::not_available("the document is protected with a password: stop protection first"));
    // Reached only with no protection or one without a hash, so an empty password will do.
    if (*mode == "none" && formatting == false) return stop_protection(s, "");
    crypto::ProtectionAttrs hash;
    // The hash is made before the settings are touched, so a failure leaves them unchanged.
    if (!password.empty()) {
        auto made = crypto::protection_hash(password.view(), kPasswordSpinCount);
        if (!made) return std::unexpected(CmdError::bad_params(made.error().message()));
        hash = std::move(*made);
    }
    // `{"formatting": true}` alone stores "none" here, which still counts as protection:
    // exceptions and locked styles stay closed to change until it is stopped.
    set.protection = *mode;
    set.protectFormatting = formatting == true;
    set.protectHash = std::move(hash);
    if (*mode == "trackedChanges") set.trackChanges = true;
    return state(s);
}

}  // namespace quirewell::engine::cmd::protect
