// Merging the settings part that was read with the freshly written one: elements the model owns
// come from the fresh part, everything else keeps its exact bytes from the part that was read.
#include "docx/common/settings_merge.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::docx::settings_merge {

namespace {

// Where the fresh part lacks one of these, merge drops the kept one too, so a setting that the
// model no longer has doesn't come back from the part read. A name added here also stops counting
// as unowned in has_unowned.
constexpr std::array<std::string_view, 17> kReplaced{
    "w:linkStyles",
    "w:footnotePr",
    "w:endnotePr",
    "w:mirrorMargins",
    "w:attachedTemplate",
    "w:removeDateAndTime",
    "w:removePersonalInformation",
    "w:evenAndOddHeaders",
    "w:consecutiveHyphenLimit",
    "w:documentProtection",
    "w:doNotHyphenateCaps",
    "w:autoHyphenation",
    "w:hyphenationZone",
    "w:trackRevisions",
    "w:defaultTabStop",
    "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing",
};
// Written fresh only where the part read had none: whether East Asian punctuation is compressed is
// not the model's, and replaced by the one we write, a re-save would be laid out otherwise.
constexpr std::array<std::string_view, 3> kPreserved{"m:mathPr", "w:displayBackgroundShape",
                                                     "w:characterSpacingControl"};

// The schema makes the children of the settings root a sequence, so a fresh element that the kept
// part lacks must go in at its proper place. merge finds that place by the index in this list, so
// the order of the entries matters; kept elements are not sorted by it.
constexpr std::array<std::string_view, 98> kSchemaOrder{
    "w:writeProtection",
    "w:view",
    "w:zoom",
    "w:removePersonalInformation",
    "w:removeDateAndTime",
    "w:doNotDisplayPageBoundaries",
    "w:displayBackgroundShape",
    "w:printPostScriptOverText",
    "w:printFractionalCharacterWidth",
    "w:printFormsData",
    "w:embedTrueTypeFonts",
    "w:embedSystemFonts",
    "w:saveSubsetFonts",
    "w:saveFormsData",
    "w:mirrorMargins",
    "w:alignBordersAndEdges",
    "w:bordersDoNotSurroundHeader",
    "w:bordersDoNotSurroundFooter",
    "w:gutterAtTop",
    "w:hideSpellingErrors",
    "w:hideGrammaticalErrors",
    "w:activeWritingStyle",
    "w:proofState",
    "w:formsDesign",
    "w:attachedTemplate",
    "w:linkStyles",
    "w:stylePaneFormatFilter",
    "w:stylePaneSortMethod",
    "w:documentType",
    "w:mailMerge",
    "w:revisionView",
    "w:trackRevisions",
    "w:doNotTrackMoves",
    "w:doNotTrackFormatting",
    "w:documentProtection",
    "w:autoFormatOverride",
    "w:styleLockTheme",
    "w:styleLockQFSet",
    "w:defaultTabStop",
    "w:autoHyphenation",
    "w:consecutiveHyphenLimit",
    "w:hyphenationZone",
    "w:doNotHyphenateCaps",
    "w:showEnvelope",
    "w:summaryLength",
    "w:clickAndTypeStyle",
    "w:defaultTableStyle",
    "w:evenAndOddHeaders",
    "w:bookFoldRevPrinting",
    "w:bookFoldPrinting",
    "w:bookFoldPrintingSheets",
    "w:drawingGridHorizontalSpacing",
    "w:drawingGridVerticalSpacing",
    "w:displayHorizontalDrawingGridEvery",
    "w:displayVerticalDrawingGridEvery",
    "w:doNotUseMarginsForDrawingGridOrigin",
    "w:drawingGridHorizontalOrigin",
    "w:drawingGridVerticalOrigin",
    "w:doNotShadeFormData",
    "w:noPunctuationKerning",
    "w:characterSpacingControl",
    "w:printTwoOnOne",
    "w:strictFirstAndLastChars",
    "w:noLineBreaksAfter",
    "w:noLineBreaksBefore",
    "w:savePreviewPicture",
    "w:doNotValidateAgainstSchema",
    "w:saveInvalidXml",
    "w:ignoreMixedContent",
    "w:alwaysShowPlaceholderText",
    "w:doNotDemarcateInvalidXml",
    "w:saveXmlDataOnly",
    "w:useXSLTWhenSaving",
    "w:saveThroughXslt",
    "w:showXMLTags",
    "w:alwaysMergeEmptyNamespace",
    "w:updateFields",
    "w:hdrShapeDefaults",
    "w:footnotePr",
    "w:endnotePr",
    "w:compat",
    "w:docVars",
    "w:rsids",
    "m:mathPr",
    "w:attachedSchema",
    "w:themeFontLang",
    "w:clrSchemeMapping",
    "w:doNotIncludeSubdocsInStats",
    "w:doNotAutoCompressPictures",
    "w:forceUpgrade",
    "w:captions",
    "w:readModeInkLockDown",
    "w:smartTagType",
    "sl:schemaLibrary",
    "w:shapeDefaults",
    "w:doNotEmbedSmartTags",
    "w:decimalSymbol",
    "w:listSeparator",
};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& set, std::string_view name) {
    return std::find(set.begin(), set.end(), name) != set.end();
}

// A name that isn't listed gets the size of the list, 98, which is above each known index. A known
// element is therefore inserted ahead of unknown ones.
std::size_t schema_index(std::string_view name) {
    auto it = std::find(kSchemaOrder.begin(), kSchemaOrder.end(), name);
    return static_cast<std::size_t>(it - kSchemaOrder.begin());
}

// The search goes on one byte after each match, so overlapping matches count too.
std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Byte offsets into the text that was searched, so they can go straight to substr or replace.
struct Tag {
    std::size_t begin = 0;
    std::size_t end = 0;  // just past ">"
};

// The compatibility-mode tag of a compat element's text.
std::optional<Tag> mode_tag(std::string_view text) {
    // Finds the attribute first and widens to the tag around it, back to the nearest "<" and on to
    // the next ">". The attributes may stand in any order, but the name must be written exactly
    // like this, in double quotes.
    std::size_t name = text.find("w:name=\"compatibilityMode\"");
    if (name == std::string_view::npos) return std::nullopt;
    std::size_t lt = text.rfind('<', name);
    if (lt == std::string_view::npos) return std::nullopt;
    std::size_t gt = text.find('>', lt);
    if (gt == std::string_view::npos) return std::nullopt;
    return Tag{lt, gt + 1};
}

}  // namespace

// Lists the direct children of the root as byte ranges of text. It follows the tags with a depth
// counter instead of building a tree, so that callers can copy each child byte for byte. Input it
// can't follow gives nothing rather than a partial list: no root, a self-closing root, no closing
// tag, or tags that don't balance.
std::optional<Scan> children(std::string_view text) {
    constexpr std::string_view root = "w:settings";
    std::size_t at = 0;
    for (;;) {
        // Goes from one "<" to the next until the root tag, which passes over an XML declaration.
        at = text.find('<', at);
        if (at == std::string_view::npos) return std::nullopt;
        if (text.compare(at + 1, root.size(), root) == 0) break;
        ++at;
    }
    std::size_t gt = text.find('>', at);
    if (gt == std::string_view::npos || text[gt - 1] == '/') return std::nullopt;
    Scan scan;
    scan.content_start = gt + 1;
    // Searched from the back, so the last closing tag bounds the content. merge appends the bytes
    // from here on unchanged.
    std::size_t end = text.rfind("</w:settings>");
    if (end == std::string_view::npos) return std::nullopt;
    scan.content_end = end;
    if (end <= scan.content_start) {
        // An empty root is still a good result, with no children: merge can insert fresh elements
        // at this point.
        scan.content_end = scan.content_start;
        return scan;
    }
    // Counts the elements open below the root; at 0, the next start tag begins a new child. For a
    // "w:compat" with one self-closing setting, the start tag makes it 1, the setting leaves it
    // alone, and the closing tag brings it back to 0 and completes the child.
    std::size_t depth = 0;
    Child current;
    std::size_t pos = scan.content_start;
    while (pos < end) {
        std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos || lt >= end) break;
        std::string_view rest = text.substr(lt);
        // Comments, and processing instructions below, are jumped over whole, since a "<" inside
        // them would upset the depth. This test has to come before the one for "<!", which would
        // refuse comments as well.
        if (rest.starts_with("<!--")) {
            std::size_t close = text.find("-->", lt + 4);
            if (close == std::string_view::npos) return std::nullopt;
            pos = close + 3;
            continue;
        }
        // What is left here is a CDATA section or a declaration, which the tag counting can't
        // follow, so the whole part is refused.
        if (rest.starts_with("<!")) return std::nullopt;
        if (rest.starts_with("<?")) {
            std::size_t close = text.find("?>", lt + 2);
            if (close == std::string_view::npos) return std::nullopt;
            pos = close + 2;
            continue;
        }
        std::size_t tag_end = text.find('>', lt);
        if (tag_end == std::string_view::npos) return std::nullopt;
        pos = tag_end + 1;
        if (rest.starts_with("</")) {
            if (depth == 0) return std::nullopt;
            if (--depth == 0) {
                current.end = pos;
                scan.list.push_back(current);
            }
            continue;
        }
        bool empty_tag = text[tag_end - 1] == '/';
        if (depth == 0) {
            // The name ends at the first white space, "/" or ">".
            std::size_t name_end = lt + 1;
            // Steps by decoded characters because the white space test takes code points. A step
            // of at least 1 keeps the loop moving, and the clamp after it covers a last character
            // whose bytes reach past tag_end.
            while (name_end < tag_end && text[name_end] != '/' && text[name_end] != '>') {
                const base::utf8::Decoded d = base::utf8::decode(text, name_end);
                if (base::is_white_space(d.cp)) break;
                name_end += std::max<std::size_t>(d.len, 1);
            }
            name_end = std::min(name_end, tag_end);
            // The end is that of the start tag for now: final for a self-closing element, replaced
            // at the closing tag for a longer one.
            current = Child{std::string(text.substr(lt + 1, name_end - lt - 1)), lt, pos};
            if (empty_tag)
                scan.list.push_back(current);
            else
                depth = 1;
        } else if (!empty_tag) {
            ++depth;
        }
    }
    if (depth != 0) return std::nullopt;
    return scan;
}

// Tells whether the part read has something that calls for a merge. Text that isn't valid UTF-8 or
// that children can't scan counts as having nothing, and merge gives nothing for it either.
bool has_unowned(std::string_view bytes) {
    if (!base::utf8::valid(bytes)) return false;
    auto scan = children(bytes);
    if (!scan) return false;
    for (const Child& c : scan->list) {
        // A punctuation choice other than the one we write is worth keeping.
        if (c.name == "w:characterSpacingControl" &&
            bytes.substr(c.begin, c.end - c.begin).find("\"doNotCompress\"") == std::string_view::npos)
            return true;
        // A preserved element is no reason for a merge by itself, though merge does keep it.
        // "w:characterSpacingControl" gets this far only with the value we write.
        if (in(kReplaced, c.name) || in(kPreserved, c.name) || c.name == "w:zoom") continue;
        if (c.name == "w:compat") {
            std::string_view text = bytes.substr(c.begin, c.end - c.begin);
            // A compat element counts only if it holds more than the mode. Start tags are allowed
            // for "w:compat" itself and for the mode setting: with just those two the count is 2
            // and passes, while one more setting makes it 3. Closing tags don't match, as they
            // have a "/" after the "<".
            std::size_t allowed = 1 + (text.find("w:name=\"compatibilityMode\"") != std::string_view::npos ? 1 : 0);
            if (count(text, "<w:") <= allowed) continue;
        }
        return true;
    }
    return false;
}

// Edits the kept element as text, so its other settings keep their bytes. The fresh mode takes the
// place of the kept one, or goes in last if there was none; without a fresh mode the kept element
// is returned as it is.
std::optional<std::string> merge_compat(std::string_view kept, std::string_view fresh) {
    auto fresh_tag = mode_tag(fresh);
    if (!fresh_tag) return std::string(kept);
    std::string_view tag = fresh.substr(fresh_tag->begin, fresh_tag->end - fresh_tag->begin);
    if (auto kept_tag = mode_tag(kept)) {
        std::string out(kept);
        out.replace(kept_tag->begin, kept_tag->end - kept_tag->begin, tag);
        return out;
    }
    std::size_t close = kept.rfind("</w:compat>");
    if (close == std::string_view::npos) {
        // An empty "<w:compat/>" opens up to take the mode: giving nothing instead would lose
        // every kept element of the part on save.
        if (!kept.ends_with("/>")) return std::nullopt;
        // Drops the "/>" and the white space before it, so that any attributes stay and the new
        // ">" follows them directly.
        std::string_view open = kept.substr(0, kept.size() - 2);
        while (!open.empty() &&
               (open.back() == ' ' || open.back() == '\t' || open.back() == '\n' || open.back() == '\r'))
            open.remove_suffix(1);
        return std::string(open) + ">" + std::string(tag) + "</w:compat>";
    }
    std::string out(kept);
    out.insert(close, tag);
    return out;
}

// The first pass walks the kept children in their order and picks the source of each; the second
// adds fresh ones that found no partner. Only listed children are written, so comments and white
// space between them are not carried over. There is no result when either text can't be scanned, a
// needed prefix isn't declared, or the compat elements can't be joined.
std::optional<std::string> merge(std::string_view kept, std::string_view fresh) {
    if (!base::utf8::valid(kept) || !base::utf8::valid(fresh)) return std::nullopt;
    auto ks = children(kept);
    auto fs = children(fresh);
    if (!ks || !fs) return std::nullopt;
    const std::string_view head = kept.substr(0, ks->content_start);
    // The kept root (its namespace declarations, the ignorable list) is the result's: it must
    // declare each prefix the fresh children use.
    for (std::string_view prefix : {"w", "m", "r"}) {
        // The test for the colon keeps "w" from matching a name such as "wp:x".
        bool used = std::any_of(fs->list.begin(), fs->list.end(), [&](const Child& c) {
            return c.name.size() > prefix.size() && c.name.compare(0, prefix.size(), prefix) == 0 &&
                   c.name[prefix.size()] == ':';
        });
        if (used && head.find("xmlns:" + std::string(prefix) + "=") == std::string_view::npos) return std::nullopt;
    }
    auto text_of = [](std::string_view src, const Child& c) { return src.substr(c.begin, c.end - c.begin); };
    std::vector<bool> taken(fs->list.size(), false);
    // Hands out each fresh child at most once, and the mark keeps the second pass from adding it
    // again. The pointer stays good because the list isn't changed after this.
    auto take = [&](std::string_view name) -> const Child* {
        for (std::size_t i = 0; i < fs->list.size(); ++i)
            if (!taken[i] && fs->list[i].name == name) {
                taken[i] = true;
                return &fs->list[i];
            }
        return nullptr;
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (const Child& c : ks->list) {
        std::string_view text = text_of(kept, c);
        if (in(kReplaced, c.name)) {
            // If the part read repeats an element and the fresh one doesn't, only the first is
            // replaced and the others disappear.
            if (const Child* f = take(c.name)) out.emplace_back(c.name, std::string(text_of(fresh, *f)));
        } else if (in(kPreserved, c.name)) {
            // Called only for the mark: without it, the second pass would write the fresh element
            // as well as the kept one.
            take(c.name);
            out.emplace_back(c.name, std::string(text));
        } else if (c.name == "w:zoom") {
            // The zoom the document was saved at is the model's: a part read with one gets the
            // fresh one in its place (none is added to a part read without). Carried as read, a
            // zoom changed since would be lost on save.
            const Child* f = take(c.name);
            out.emplace_back(c.name, std::string(f ? text_of(fresh, *f) : text));
        } else if (c.name == "w:compat") {
            if (const Child* f = take(c.name)) {
                auto merged = merge_compat(text, text_of(fresh, *f));
                if (!merged) return std::nullopt;
                out.emplace_back(c.name, std::move(*merged));
            } else {
                out.emplace_back(c.name, std::string(text));
            }
        } else if (text.find("r:id=") == std::string_view::npos) {
            // An "r:id" names an entry in the relationships of the part, which this merge of text
            // doesn't carry along, so an element with one is left out rather than kept with an id
            // that may lead nowhere.
            out.emplace_back(c.name, std::string(text));
        }
    }
    for (std::size_t i = 0; i < fs->list.size(); ++i) {
        const Child& f = fs->list[i];
        // An untaken element here had no kept one of its name left to pair with. Fresh elements
        // outside these lists are not added.
        if (taken[i] || !(in(kReplaced, f.name) || in(kPreserved, f.name) || f.name == "w:compat")) continue;
        std::size_t j = schema_index(f.name);
        // Goes in before the first element with a higher index. With "w:zoom" (2) and "w:compat"
        // (80) in place, a fresh "w:defaultTabStop" (38) lands between them. Nothing already in
        // the list changes its order.
        auto at = std::find_if(out.begin(), out.end(), [&](const auto& e) { return schema_index(e.first) > j; });
        out.insert(at, {f.name, std::string(text_of(fresh, f))});
    }
    std::string result(head);
    for (const auto& [name, text] : out) result += text;
    // Adds the closing tag of the root and whatever follows it in the part read.
    result.append(kept.substr(ks->content_end));
    return result;
}

}  // namespace quirewell::docx::settings_merge
