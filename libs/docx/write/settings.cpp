// The settings part.
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "base/white_space.hpp"
#include "docx/common/names.hpp"
#include "docx/common/settings_merge.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/embed.hpp"
#include "docx/write/math.hpp"
#include "docx/write/writer.hpp"
#include "xml/strict.hpp"

namespace quirewell::docx::write {

namespace {

bool differs(float v, float normal) { return std::isfinite(v) && std::fabs(v - normal) > 0.01f; }

}  // namespace

namespace {

// The kept settings' relationships added to `rels` under fresh ids, their parts copied through
// `embed` (none without one); the old id → new id of each written.
std::unordered_map<std::string, std::string> kept_rels(const doc::Document& d, embed::EmbedWriter* embed,
                                                       PartRels& rels) {
    std::unordered_map<std::string, std::string> ids;
    auto it = d.passthrough.find("quirewell:settings.rels");
    if (it == d.passthrough.end()) return ids;
    std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    embed::NameMap renames;
    std::vector<std::size_t> copied;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::vector<std::string_view> f;
        for (std::size_t at = 0; at <= line.size();) {
            std::size_t tab = line.find('\t', at);
            if (tab == std::string_view::npos) tab = line.size();
            f.push_back(line.substr(at, tab - at));
            at = tab + 1;
        }
        if (f.size() != 4 || f[0].empty() || ids.contains(std::string(f[0]))) continue;
        if (f[3] == "E") {
            ids[std::string(f[0])] = rels.add(xml::transitional_relationship(f[1]), f[2], true);
        } else if (f[3] == "I" && embed) {
            if (auto name = embed->copy_tree(std::string(f[2]), renames, copied))
                ids[std::string(f[0])] =
                    rels.add(xml::transitional_relationship(f[1]), relative("word/settings.xml", *name));
        }
    }
    return ids;
}

// The text with each "r:id" value that is a key of the map replaced by its value, and every other
// emptied: an old id whose relationship was not written could otherwise name a new one.
std::string patch_r_ids(std::string_view text, const std::unordered_map<std::string, std::string>& ids) {
    constexpr std::string_view pattern = "r:id=\"";
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit = text.find(pattern); hit != std::string_view::npos; hit = text.find(pattern, at)) {
        std::size_t start = hit + pattern.size();
        std::size_t end = text.find('"', start);
        if (end == std::string_view::npos) break;
        out.append(text.substr(at, start - at));
        auto id = ids.find(std::string(text.substr(start, end - start)));
        if (id != ids.end()) out.append(id->second);
        at = end;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace

std::pair<std::string, PartRels> settings_xml(const doc::Document& d, bool footnotes, bool endnotes) {
    return settings_xml(d, footnotes, endnotes, nullptr);
}

std::pair<std::string, PartRels> settings_xml(const doc::Document& d, bool footnotes, bool endnotes,
                                              embed::EmbedWriter* embed) {
    const doc::Settings& s = d.settings;
    PartRels rels;
    std::optional<std::string> template_id;
    if (s.attachedTemplate) {
        std::string_view t = base::trim_white_space(*s.attachedTemplate);
        if (!t.empty()) template_id = rels.add(names::rel_attached_template, t, true);
    }

    W w;
    declaration(w);
    w.open("w:settings", body_ns());
    if (!s.zoom) {
        w.empty("w:zoom", {{"w:percent", "100"}});
    } else {
        std::string pct = std::to_string(std::clamp<std::uint32_t>(s.zoom->percent, 10, 500));
        if (s.zoom->fit) {
            static constexpr std::array<std::string_view, 3> fits{"fullPage", "bestFit", "textFit"};
            w.empty("w:zoom", {{"w:val", fits[static_cast<std::size_t>(*s.zoom->fit) % 3]}, {"w:percent", pct}});
        } else {
            w.empty("w:zoom", {{"w:percent", pct}});
        }
    }
    if (s.removePersonalInfo) w.empty("w:removePersonalInformation");
    if (s.removeDateTime) w.empty("w:removeDateAndTime");
    if (s.pageColor || s.pagePicture) w.empty("w:displayBackgroundShape");
    if (s.mirrorMargins) w.empty("w:mirrorMargins");
    if (template_id) w.empty("w:attachedTemplate", {{"r:id", *template_id}});
    if (s.linkStyles) w.empty("w:linkStyles");
    if (s.trackChanges) w.empty("w:trackRevisions");
    if (s.protection) {
        Attrs a;
        if (*s.protection != "none") a.emplace_back("w:edit", *s.protection);
        if (s.protectFormatting) a.emplace_back("w:formatting", "1");
        a.emplace_back("w:enforcement", "1");
        static constexpr std::array<std::string_view, 16> hash_names{"w:algorithmName",
                                                                     "w:hashValue",
                                                                     "w:saltValue",
                                                                     "w:spinCount",
                                                                     "w:cryptProviderType",
                                                                     "w:cryptAlgorithmClass",
                                                                     "w:cryptAlgorithmType",
                                                                     "w:cryptAlgorithmSid",
                                                                     "w:cryptSpinCount",
                                                                     "w:cryptProvider",
                                                                     "w:algIdExt",
                                                                     "w:algIdExtSource",
                                                                     "w:cryptProviderTypeExt",
                                                                     "w:cryptProviderTypeExtSource",
                                                                     "w:hash",
                                                                     "w:salt"};
        for (std::string_view n : hash_names)
            for (const auto& [k, v] : s.protectHash)
                if (k == n) {
                    a.emplace_back(std::string(n), v);
                    break;
                }
        w.empty("w:documentProtection", a);
    }
    w.val("w:defaultTabStop", std::isfinite(s.defaultTab) ? twips_text(s.defaultTab, 1, 1584) : "0");
    if (s.autoHyphenation) w.empty("w:autoHyphenation");
    if (s.consecutiveHyphenLimit != 0)
        w.val("w:consecutiveHyphenLimit", std::to_string(std::min<std::uint32_t>(s.consecutiveHyphenLimit, 32'767)));
    if (differs(s.hyphenationZone, 18)) w.val("w:hyphenationZone", twips_text(s.hyphenationZone, 0, 1584));
    if (!s.hyphenateCaps) w.empty("w:doNotHyphenateCaps");
    if (s.evenOddHeaders) w.empty("w:evenAndOddHeaders");
    if (differs(s.gridH, 9)) w.val("w:drawingGridHorizontalSpacing", twips_text(s.gridH, 0.5f, 1584));
    if (differs(s.gridV, 9)) w.val("w:drawingGridVerticalSpacing", twips_text(s.gridV, 0.5f, 1584));
    // Whether East Asian punctuation is compressed is not the model's: a part that was read keeps
    // its own choice through the merge below.
    w.val("w:characterSpacingControl", "doNotCompress");

    auto note_pr = [&](std::string_view el, std::string_view child, const doc::section::NoteProps& p,
                       doc::NumFormat format, doc::NumFormat normal, bool present, const doc::NoteSeparators& seps) {
        w.open(el);
        doc::section::NoteProps q = p;
        if (!q.numFmt && format.value != normal.value) q.numFmt = format;
        note_pr_inner(w, q);
        if (present) {
            w.empty(child, {{"w:id", "-1"}});
            w.empty(child, {{"w:id", "0"}});
            if (seps.continuationNotice) w.empty(child, {{"w:id", "1"}});
        }
        w.close(el);
    };
    note_pr("w:footnotePr", "w:footnote", s.footnotePr, s.footnoteFormat, doc::NumFormat{doc::NumFormat::decimal},
            footnotes, d.footnoteSeparators);
    note_pr("w:endnotePr", "w:endnote", s.endnotePr, s.endnoteFormat, doc::NumFormat{doc::NumFormat::lowerRoman},
            endnotes, d.endnoteSeparators);

    w.open("w:compat");
    if (s.sumParagraphSpacing) w.empty("w:doNotUseHTMLParagraphAutoSpacing");
    if (s.allowSpaceOfSameStyleInTable) w.empty("w:allowSpaceOfSameStyleInTable");
    w.empty("w:compatSetting", {{"w:name", "compatibilityMode"},
                                {"w:uri", names::compat_setting_uri},
                                {"w:val", std::to_string(std::clamp<std::uint32_t>(s.compatMode, 11, 15))}});
    w.close("w:compat");
    if (s.math) math::math_pr(w, *s.math);
    w.close("w:settings");

    // A settings part that was read with elements the model does not hold gets them back.
    std::string fresh = w.take();
    if (auto it = d.passthrough.find("quirewell:settings.orig"); it != d.passthrough.end()) {
        const auto& kept = *it->second;
        PartRels with_kept = rels;
        auto ids = kept_rels(d, embed, with_kept);
        std::vector<std::string> written;
        for (const auto& [old_id, new_id] : ids) written.push_back(new_id);
        std::string patched =
            patch_r_ids(std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()), ids);
        if (auto merged = settings_merge::merge(patched, fresh, written))
            return {std::move(*merged), std::move(with_kept)};
    }
    return {std::move(fresh), std::move(rels)};
}

}  // namespace quirewell::docx::write
