/*
 * Copies styles from one document into another and serves the commands that update, list, copy and
 * rename them. The handlers load the source first, then hand ids to copy_styles, where a
 * StyleCopier collects the ids with what they depend on, copies the styles, and finally rewrites
 * their references. The rewrite has to come last because a style can refer to one that is copied
 * after it. Styles are matched between documents by name, ignoring ASCII case, while references
 * inside a document use ids, so a map from source id to target id joins the passes.
 */
#include "engine/cmd/templates/styles.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/templates/references.hpp"
#include "engine/cmd/unit_rules.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::templates {

namespace {

using doc::styles::Style;
using doc::styles::StyleSheet;

// The first match in sheet order, so with several names that differ only in case the earliest
// style is the one replaced.
const Style* first_named(const StyleSheet& sheet, std::string_view name) {
    for (const Style& st : sheet.styles)
        if (base::ascii_iequal(st.name, name)) return &st;
    return nullptr;
}

// One run of copy_styles: what was copied under which id, and the lists copied so far.
class StyleCopier {
public:
    // Holds references to both documents, so they must outlive the copier. An instance serves one
    // run, since run moves the result out and the maps are not reset.
    StyleCopier(doc::Document& target, const doc::Document& source) : target_(target), source_(source) {}

    CopyResult run(const std::vector<std::string>& ids) {
        collect(ids);
        copy();
        rewrite();
        return std::move(result_);
    }

private:
    const StyleSheet& src() const { return source_.styles; }
    StyleSheet& dst() { return target_.styles; }

    void collect(const std::vector<std::string>& ids) {
        // Filled in reverse so that ids are popped in the order given, which decides which ones
        // are kept when the limit is reached.
        std::vector<std::string> stack(ids.rbegin(), ids.rend());
        std::unordered_set<std::string> examined;
        while (!stack.empty()) {
            if (wanted_.size() >= kMaxCopiedStyles) break;
            std::string id = std::move(stack.back());
            stack.pop_back();
            // Skips repeated ids and also ends the walk when styles are based on each other in a
            // circle.
            if (!examined.insert(id).second) continue;
            const Style* st = src().get(id);
            if (!st) continue;
            wanted_.insert(id);
            if (st->linked) {
                const Style* partner = src().get(*st->linked);
                // The partner is taken only when the link runs both ways.
                if (partner && partner->linked == st->id) stack.push_back(partner->id);
            }
            if (st->basedOn) {
                const Style* base = src().get(*st->basedOn);
                // A base is brought along only when the target has no style of that name, so a
                // style nobody asked for doesn't overwrite the target's own. Asked for by id, the
                // same style would replace it.
                if (base && !first_named(dst(), base->name)) stack.push_back(base->id);
            }
        }
    }

    void copy() {
        // Walks the source sheet rather than wanted_, which has no fixed order, so added styles
        // and the result lists follow the source's order.
        for (const Style& st : src().styles) {
            if (!wanted_.contains(st.id)) continue;
            std::string id;
            if (const Style* same_name = first_named(dst(), st.name)) {
                // A paragraph style can't take the place of a character style with the same name.
                // The skipped style gets no entry in map_, so links to it are dropped in rewrite.
                if (dst().get(same_name->id)->kind != st.kind) {
                    result_.skipped.push_back(st.name);
                    continue;
                }
                result_.replaced.push_back(st.name);
                id = same_name->id;
            } else {
                result_.added.push_back(st.name);
                // The source id is kept if it is free. If the source's "Quote" has id "S1" and the
                // target already uses "S1" for "Intro", the copy gets a new id instead of
                // overwriting "Intro".
                id = dst().get(st.id) ? dst().new_id(st.name) : st.id;
            }
            Style copy = st;
            const Style* existing = dst().get(id);
            // Replacing a built-in style of the target leaves it built-in even when the source's
            // style is not marked so.
            copy.builtin = existing && existing->builtin ? true : st.builtin;
            copy.id = id;
            dst().upsert(std::move(copy));
            map_.emplace(st.id, id);
            pairs_.emplace_back(st.id, id);
        }
    }

    std::optional<std::string> remap(const std::string& ref) {
        return map_style_ref(src().styles, dst().styles, map_, ref);
    }

    void rewrite() {
        for (const auto& [source_id, target_id] : pairs_) {
            const Style* st = src().get(source_id);
            if (!st) continue;
            std::optional<std::string> based = st->basedOn ? remap(*st->basedOn) : std::nullopt;
            // Two source styles named "Note" and "note" end up under one target id. If one is
            // based on the other, the reference could then point at the style itself, which would
            // make the inheritance circular.
            if (based == target_id) based.reset();
            const std::optional<std::string> next = st->next ? remap(*st->next) : std::nullopt;
            std::optional<std::string> linked;
            // Only a partner copied in this run counts; otherwise the link is cleared.
            if (st->linked)
                if (auto it = map_.find(*st->linked); it != map_.end()) linked = it->second;
            std::optional<doc::props::NumRef> numbering;
            if (const auto& n = st->para.numbering) {
                // Number 0 names no list and is kept as it is. Any other number belongs to the
                // source's numbering and needs a list in the target; if none can be made, the
                // style loses its numbering.
                if (n->num == 0) {
                    numbering = n;
                } else {
                    const std::uint32_t m = list_for(n->num);
                    if (m != 0) numbering = doc::props::NumRef{m, n->level};
                }
            }
            Style* copy = dst().get_mut(target_id);
            if (!copy) continue;
            copy->basedOn = std::move(based);
            copy->next = next;
            copy->linked = std::move(linked);
            copy->para.numbering = numbering;
        }
    }

    // The target's list instance for the source's instance, copied on first use; 0 when the
    // source has no such list or the target's ids are used up.
    std::uint32_t list_for(std::uint32_t num) {
        // Source styles that share a list instance also share the one copy of it.
        if (auto it = lists_.find(num); it != lists_.end()) return it->second;
        const auto* instance = source_.numbering.num(num);
        const auto* definition = instance ? source_.numbering.abstract_num(instance->abstractId) : nullptr;
        if (!definition) return 0;
        constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
        doc::numbering::Numbering& numbering = target_.numbering;
        // New ids are one above the highest in use: abstracts 0, 2 and 5 give 6, and instances 1
        // and 3 give 4. Without any, instances start at 1 because 0 stands for no list. An id
        // already at the 32-bit maximum would wrap to 0 when raised, so the copy is given up
        // before anything is added.
        std::uint32_t abstract_id = 0, num_id = 1;
        if (!numbering.abstracts.empty()) {
            const std::uint32_t top = std::max_element(numbering.abstracts.begin(), numbering.abstracts.end(),
                                                       [](const auto& a, const auto& b) { return a.id < b.id; })
                                          ->id;
            if (top == kLast) return 0;
            abstract_id = top + 1;
        }
        if (!numbering.nums.empty()) {
            const std::uint32_t top =
                std::max_element(numbering.nums.begin(), numbering.nums.end(), [](const auto& a, const auto& b) {
                    return a.id < b.id;
                })->id;
            if (top == kLast) return 0;
            num_id = top + 1;
        }
        doc::numbering::AbstractNum copy;
        copy.id = abstract_id;
        copy.name = definition->name;
        copy.levels = definition->levels;
        // A level's style follows its copy when there is one. An uncopied style's id stays only if
        // the target has a style with that id, otherwise it would point at nothing.
        for (auto& level : copy.levels) {
            if (!level.style) continue;
            if (auto it = map_.find(*level.style); it != map_.end())
                level.style = it->second;
            else if (!dst().get(*level.style))
                level.style.reset();
        }
        numbering.abstracts.mut().push_back(std::move(copy));
        numbering.nums.mut().push_back(
            doc::numbering::Num{num_id, abstract_id, instance->startOverrides, instance->levelOverrides});
        lists_.emplace(num, num_id);
        return num_id;
    }

    doc::Document& target_;
    const doc::Document& source_;
    std::unordered_set<std::string> wanted_;
    std::unordered_map<std::string, std::string> map_;  // source id → the copy's id
    // The same pairs as in map_, kept in copy order so that rewrite adds new lists in a repeatable
    // order.
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::unordered_map<std::uint32_t, std::uint32_t> lists_;
    CopyResult result_;
};

// Relative references are resolved against the session's own file; without a path there is no
// base.
std::optional<std::string_view> session_base(const Session& s) {
    if (s.path) return std::string_view(*s.path);
    return std::nullopt;
}

std::expected<doc::Document, CmdError> load_given(const Session& s, std::string_view path, const Json& args) {
    return load_other(path, p::str(args, "data"), session_base(s));
}

}  // namespace

Json style_list(const doc::Document& document) {
    const auto& styles = document.styles.styles;
    // Indexed by the numeric value of StyleKind, so the order must follow that enumeration.
    static constexpr std::string_view kKinds[] = {"paragraph", "character", "table", "numbering"};
    std::vector<std::pair<std::string, const doc::styles::Style*>> keyed;
    for (const auto& st : styles) keyed.emplace_back(unicode::to_lower(st.name), &st);
    // The sort is stable, so names that are equal in lower case keep their sheet order. The
    // pointers beside the keys stay valid because the list is not changed here.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::array();
    for (const auto& [key, st] : keyed)
        out.push_back({{"id", st->id},
                       {"name", st->name},
                       {"type", kKinds[static_cast<std::size_t>(st->kind)]},
                       {"builtIn", st->builtin}});
    return out;
}

Json CopyResult::json() const { return Json{{"added", added}, {"replaced", replaced}, {"skipped", skipped}}; }

CopyResult copy_styles(doc::Document& target, const doc::Document& source, const std::vector<std::string>& ids) {
    return StyleCopier(target, source).run(ids);
}

// The document defaults are replaced outright, unlike styles, which are matched by name. Every
// source style is then asked for by id, though collect stops at kMaxCopiedStyles.
CopyResult apply_template_styles(doc::Document& target, const doc::Document& source) {
    target.styles.defaultChr = source.styles.defaultChr;
    target.styles.defaultPara = source.styles.defaultPara;
    std::vector<std::string> ids;
    ids.reserve(source.styles.styles.size());
    for (const Style& st : source.styles.styles) ids.push_back(st.id);
    return copy_styles(target, source, ids);
}

CmdResult update_styles(Session& s, const Json& args) {
    std::string reference;
    // A given "path" wins over the attached template, which it leaves unchanged.
    if (auto path = p::str(args, "path"))
        reference = *path;
    else if (s.doc.settings.attachedTemplate)
        reference = *s.doc.settings.attachedTemplate;
    else
        return std::unexpected(CmdError::bad_params("no template is attached; give `path`"));
    // Loaded completely before the session's document is touched, so a failed load leaves its
    // styles as they were.
    const doc::Document source = QW_TRY(load_given(s, reference, args));
    const CopyResult result = apply_template_styles(s.doc, source);
    s.dirty = true;
    return result.json();
}

CmdResult organizer(Session& s, const Json& args) {
    Json out{{"document", style_list(s.doc)}};
    if (auto path = p::str(args, "path")) {
        const doc::Document source = QW_TRY(load_given(s, *path, args));
        out["file"] = Json{{"path", *path}, {"styles", style_list(source)}};
    }
    return out;
}

// "styles" may be one string or a list; entries that are not strings are passed over, and a list
// with no strings fails like an empty one. All names are resolved to ids before the first copy, so
// one unknown name fails the command with the document unchanged.
CmdResult copy_from(Session& s, const Json& args) {
    const std::string path(QW_TRY(p::req_str(args, "path")));
    std::vector<std::string> names;
    const Json* styles = p::member(args, "styles");
    if (styles && styles->is_string()) {
        names.push_back(styles->get<std::string>());
    } else if (styles && styles->is_array()) {
        for (const Json& v : *styles) {
            if (names.size() >= kMaxCopiedStyles) break;
            if (v.is_string()) names.push_back(v.get<std::string>());
        }
        if (names.empty()) return std::unexpected(CmdError::bad_params("`styles` is empty"));
    } else {
        return std::unexpected(CmdError::bad_params("`styles` (list of style names) is required"));
    }
    const doc::Document source = QW_TRY(load_given(s, path, args));
    std::vector<std::string> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        const Style* st = source.styles.find(name);
        if (!st) return std::unexpected(CmdError::bad_params("`" + path + "` has no style `" + name + "`"));
        ids.push_back(st->id);
    }
    const CopyResult result = copy_styles(s.doc, source, ids);
    s.dirty = true;
    return result.json();
}

CmdResult rename(Session& s, const Json& args) {
    const std::string style(QW_TRY(p::req_str(args, "style")));
    const std::string_view given = QW_TRY(p::req_str(args, "name"));
    const std::string name(base::trim_white_space(given));
    // Counted after trimming and in characters rather than bytes, so a name of spaces has length 0
    // and is refused.
    const std::size_t chars = base::utf8::count_chars(name);
    if (chars < 1 || chars > kMaxStyleName)
        return std::unexpected(
            CmdError::bad_params("a style name has 1 to " + std::to_string(kMaxStyleName) + " characters"));
    const Style* found = s.doc.styles.find(style);
    if (!found) return std::unexpected(CmdError::bad_params("no style `" + style + "`"));
    if (found->builtin)
        return std::unexpected(CmdError::plain("`" + found->name + "` is a built-in style and can't be renamed"));
    for (const Style& other : s.doc.styles.styles)
        if (other.id != found->id && base::ascii_iequal(other.name, name))
            return std::unexpected(CmdError::plain("a style named `" + name + "` already exists"));
    // Copied first so that nothing is read through `found` once the sheet is opened for writing.
    // The id stays the same, so references to the style by id still hold.
    const std::string id = found->id;
    s.doc.styles.get_mut(id)->name = name;
    s.dirty = true;
    return Json{{"id", id}, {"name", name}};
}

}  // namespace quirewell::engine::cmd::templates
