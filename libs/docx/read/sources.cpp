// Bibliography sources from the custom XML parts that hold a "Sources" list.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/log.hpp"
#include "base/white_space.hpp"
#include "docx/common/names.hpp"
#include "docx/common/source_type.hpp"
#include "docx/common/text_util.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

// Collects bibliography sources from custom XML into the document's list. Candidate part names are
// gathered in order of preference, each part found is parsed, and the Source children of a root
// named Sources become records. Elements are matched by local name, so the namespace prefix is
// irrelevant. The helpers return an empty string for an absent element, and the fallbacks test for
// that. The sets of keys already seen outlive a single part, so on a repeat the earlier part wins.
constexpr std::size_t kMaxCandidates = 64;
// Compared with the size of the document's list, so it limits the sum over the parts, not one
// part.
constexpr std::size_t kMaxSources = 10000;
constexpr std::size_t kStyleNameChars = 64;

// The first child element with that local name, any prefix.
const El* child_local(const El& el, std::string_view local) {
    for (const El* c : el.els())
        if (c->local() == local) return c;
    return nullptr;
}

std::vector<const El*> children_local(const El& el, std::string_view local) {
    std::vector<const El*> out;
    for (const El* c : el.els())
        if (c->local() == local) out.push_back(c);
    return out;
}

std::string value_of(const El& el, std::string_view local) {
    const El* c = child_local(el, local);
    return c ? c->text() : std::string();
}

// Persons of a contributor element: those of its name lists, else its own; "Last, First Middle"
// joined with "; ".
std::string person_names(const El* el) {
    // Null is accepted so that callers can pass the result of child_local unchecked.
    if (!el) return {};
    std::vector<const El*> persons;
    for (const El* list : children_local(*el, "NameList"))
        for (const El* p : children_local(*list, "Person")) persons.push_back(p);
    if (persons.empty()) persons = children_local(*el, "Person");
    std::string out;
    for (const El* p : persons) {
        std::string last = value_of(*p, "Last"), first = value_of(*p, "First"), middle = value_of(*p, "Middle");
        std::string name = last;
        // A middle name is kept only beside a first name: Smith, Ann, B gives "Smith, Ann B";
        // without "Ann" it gives "Smith".
        if (!first.empty()) {
            name += ", " + first;
            if (!middle.empty()) name += " " + middle;
        }
        if (name.empty()) continue;
        if (!out.empty()) out += "; ";
        out += name;
    }
    return out;
}

// The standard library has no hash for std::pair. The factor makes the order of the two strings
// count.
struct PairHash {
    std::size_t operator()(const std::pair<std::string, std::string>& p) const {
        return std::hash<std::string>()(p.first) * 31 + std::hash<std::string>()(p.second);
    }
};

}  // namespace

void Reader::read_sources() {
    // Candidates: custom XML parts related from the package root, then from the main part, then
    // the conventional names of the first sixteen items.
    std::vector<std::string> candidates;
    // Keeps the order of discovery and drops repeats, so a part related from both places is read
    // once. The linear search stays short at 64 names.
    auto add = [&](const std::string& name) {
        if (candidates.size() >= kMaxCandidates) return;
        if (std::find(candidates.begin(), candidates.end(), name) == candidates.end()) candidates.push_back(name);
    };
    for (const Rels* rels : {&root_rels, &main_rels})
        for (const Rel& r : rels->list) {
            if (candidates.size() >= kMaxCandidates) break;
            if (!r.external && rel_is(r.kind, names::rel_custom_xml)) add(r.target);
        }
    // Finds parts that no relationship names. Asking the package first keeps absent names from
    // using up places.
    for (int n = 1; n <= 16; ++n) {
        std::string name = "customXml/item" + std::to_string(n) + ".xml";
        if (candidates.size() < kMaxCandidates && pkg.get(name)) add(name);
    }

    std::unordered_set<std::string> tags;
    std::unordered_set<std::pair<std::string, std::string>, PairHash> pairs;
    for (const std::string& name : candidates) {
        if (doc.sources.size() >= kMaxSources) break;
        const std::string* bytes = pkg.get(name);
        if (!bytes) continue;
        auto parsed = xml::Tree::parse(*bytes);
        if (!parsed) {
            warn_unreadable("customXml bibliography", parsed.error());
            continue;
        }
        const El& list = *parsed;
        // Custom XML parts may hold anything, so another root is passed over without a warning.
        if (list.local() != "Sources") continue;
        // The first non-blank style name wins across parts; a blank one leaves the setting open
        // for a later part.
        if (!doc.settings.bibStyle)
            for (const auto& [attr, value] : list.attrs)
                if (local_name(attr) == "StyleName") {
                    std::string style(base::trim_white_space(value));
                    if (!style.empty()) doc.settings.bibStyle = story::cut_chars(style, kStyleNameChars);
                    break;
                }
        for (const El* s : children_local(list, "Source")) {
            // Tested before a further source is read, so a part that ends exactly at the limit
            // logs nothing. The return also skips the remaining parts.
            if (doc.sources.size() >= kMaxSources) {
                QW_LOG_WARN("quirewell_docx::read", "docx: more than {} bibliography sources; the rest are dropped",
                            kMaxSources);
                return;
            }
            doc::Source src;
            src.tag = value_of(*s, "Tag");
            src.kind = write::from_source_type(value_of(*s, "SourceType"));
            src.title = value_of(*s, "Title");
            src.year = value_of(*s, "Year");
            src.publisher = value_of(*s, "Publisher");
            src.city = value_of(*s, "City");
            src.journal = value_of(*s, "JournalName");
            src.volume = value_of(*s, "Volume");
            src.pages = value_of(*s, "Pages");
            src.url = value_of(*s, "URL");
            src.edition = value_of(*s, "Edition");
            src.issue = value_of(*s, "Issue");
            src.month = value_of(*s, "Month");
            src.day = value_of(*s, "Day");
            // The outer Author element wraps the contributor roles, one of which is again called
            // Author; persons placed directly in the wrapper are the fallback.
            if (const El* contributors = child_local(*s, "Author")) {
                src.author = person_names(child_local(*contributors, "Author"));
                if (src.author.empty()) src.author = person_names(contributors);
                src.editor = person_names(child_local(*contributors, "Editor"));
            }
            if (src.editor.empty()) src.editor = person_names(child_local(*s, "Editor"));
            src.accessed = value_of(*s, "Accessed");
            // Built from year, month and day as written: 2020, 3, 5 gives "2020-3-5". A day
            // without a month is dropped, and without a year the result stays empty.
            if (src.accessed.empty()) {
                std::string y = value_of(*s, "YearAccessed"), m = value_of(*s, "MonthAccessed"),
                            d = value_of(*s, "DayAccessed");
                src.accessed = y;
                if (!y.empty() && !m.empty()) {
                    src.accessed += "-" + m;
                    if (!d.empty()) src.accessed += "-" + d;
                }
            }
            src.doi = value_of(*s, "DOI");
            if (src.doi.empty()) src.doi = value_of(*s, "StandardNumber");

            // The tag identifies a source; without one, title plus author (or editor) does. A
            // source with none of these is dropped. The two key sets are separate, so a tagged
            // source does not shut out an untagged one of the same title.
            if (!src.tag.empty()) {
                if (!tags.insert(src.tag).second) continue;
            } else if (!src.title.empty() || !src.author.empty() || !src.editor.empty()) {
                if (!pairs.emplace(src.title, src.author.empty() ? src.editor : src.author).second) continue;
            } else
                continue;
            doc.sources.push_back(std::move(src));
        }
    }
}

}  // namespace quirewell::docx::read
