// The settings part.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/white_space.hpp"
#include "docx/common/names.hpp"
#include "docx/common/settings_merge.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/math.hpp"
#include "docx/write/writer.hpp"
#include "xml/strict.hpp"

namespace quirewell::docx::write {

namespace {

// A value that is not finite counts as no difference, so its element is left out. The tolerance
// absorbs rounding: 18.005 still counts as 18.
bool differs(float v, float normal) { return std::isfinite(v) && std::fabs(v - normal) > 0.01f; }

}  // namespace

// The flags tell whether the footnotes and endnotes parts exist. The relationships returned must
// be saved with the text, since the text may refer to them by id.
std::pair<std::string, PartRels> settings_xml(const doc::Document& d, bool footnotes, bool endnotes) {
    const doc::Settings& s = d.settings;
    PartRels rels;
    std::optional<std::string> template_id;
    if (s.attachedTemplate) {
        std::string_view t = base::trim_white_space(*s.attachedTemplate);
        // A template name made up of white space alone gets neither a relationship nor an element.
        if (!t.empty()) template_id = rels.add(names::rel_attached_template, t, true);
    }

    W w;
    declaration(w);
    w.open("w:settings", body_ns());
    // The percentage is written in every case: 100 without a zoom, otherwise the stored value kept
    // within 10 to 500, so 0 becomes 10.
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
    // The schema fixes the order of the settings elements, so a new one has to be inserted at its
    // place rather than added at the end.
    if (s.removePersonalInfo) w.empty("w:removePersonalInformation");
    if (s.removeDateTime) w.empty("w:removeDateAndTime");
    // Word shows a page background in its print layout only when this is set, so a colour or
    // picture alone would not be enough.
    if (s.pageColor || s.pagePicture) w.empty("w:displayBackgroundShape");
    if (s.mirrorMargins) w.empty("w:mirrorMargins");
    if (template_id) w.empty("w:attachedTemplate", {{"r:id", *template_id}});
    if (s.linkStyles) w.empty("w:linkStyles");
    if (s.trackChanges) w.empty("w:trackRevisions");
    if (s.protection) {
        Attrs a;
        // With "none" the element is still written and enforced, only without w:edit, so that a
        // formatting restriction can stand alone.
        if (*s.protection != "none") a.emplace_back("w:edit", *s.protection);
        if (s.protectFormatting) a.emplace_back("w:formatting", "1");
        a.emplace_back("w:enforcement", "1");
        // Looping over the known names first gives the attributes a fixed order and drops unknown
        // keys. The break takes the first of several equal keys, since an attribute may not occur
        // twice in one element.
        for (std::string_view n : names::protection_hash_attrs)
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

    // Works on a copy of the options and fills in the number format only if none is set and the
    // document's differs from the normal one. The element is written even when it ends up empty.
    auto note_pr = [&](std::string_view el, std::string_view child, const doc::section::NoteProps& p,
                       doc::NumFormat format, doc::NumFormat normal, bool present, const doc::NoteSeparators& seps) {
        w.open(el);
        doc::section::NoteProps q = p;
        if (!q.numFmt && format.value != normal.value) q.numFmt = format;
        note_pr_inner(w, q);
        // These ids refer to the separator notes in the notes part and must agree with the ids
        // used there. Without that part they would point at nothing, so they are left out.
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
    // The mode is kept within 11 to 15: 0 is written as 11 and 16 as 15.
    w.empty("w:compatSetting", {{"w:name", "compatibilityMode"},
                                {"w:uri", names::compat_setting_uri},
                                {"w:val", std::to_string(std::clamp<std::uint32_t>(s.compatMode, 11, 15))}});
    w.close("w:compat");
    if (s.math) math::math_pr(w, *s.math);
    w.close("w:settings");

    // A settings part that was read with elements the model does not hold gets them back.
    std::string fresh = w.take();
    // The kept bytes are the settings part as it was read. If there are none, or the merge gives
    // no result, the fresh text is returned alone, so saving does not depend on the merge.
    if (auto it = d.passthrough.find("quirewell:settings.orig"); it != d.passthrough.end()) {
        const auto& kept = *it->second;
        if (auto merged =
                settings_merge::merge(std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()), fresh))
            return {std::move(*merged), std::move(rels)};
    }
    return {std::move(fresh), std::move(rels)};
}

}  // namespace quirewell::docx::write
