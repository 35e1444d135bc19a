// The bibliography sources as the custom XML data part "customXml/item1.xml" with its
// properties part.
#include <array>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "docx/common/names.hpp"
#include "docx/common/text_util.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

namespace {

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

std::string_view source_type(std::string_view kind) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 28> table{{
        {"art", "Art"},
        {"book", "Book"},
        {"site", "InternetSite"},
        {"case", "Case"},
        {"film", "Film"},
        {"misc", "Misc"},
        {"other", "Misc"},
        {"report", "Report"},
        {"patent", "Patent"},
        {"thesis", "Thesis"},
        {"chapter", "BookSection"},
        {"article", "JournalArticle"},
        {"journal", "JournalArticle"},
        {"website", "InternetSite"},
        {"interview", "Interview"},
        {"periodical", "ArticleInAPeriodical"},
        {"conference", "ConferenceProceedings"},
        {"booksection", "BookSection"},
        {"proceedings", "ConferenceProceedings"},
        {"performance", "Performance"},
        {"internetsite", "InternetSite"},
        {"journalarticle", "JournalArticle"},
        {"soundrecording", "SoundRecording"},
        {"electronicsource", "ElectronicSource"},
        {"articleinaperiodical", "ArticleInAPeriodical"},
        {"conferenceproceedings", "ConferenceProceedings"},
        {"documentfrominternetsite", "DocumentFromInternetSite"},
        {"standard", "Standard"},
    }};
    std::string lower = ascii_lower(kind);
    for (const auto& [k, t] : table)
        if (k == lower) return t;
    return "Book";
}

}  // namespace

void write_name_list(W& w, std::string_view text) {
    w.open("b:NameList");
    for (std::string_view piece : split(text, ';')) {
        piece = base::trim_white_space(piece);
        if (piece.empty()) continue;
        std::string_view last = piece;
        std::string_view given;
        if (std::size_t comma = piece.find(','); comma != std::string_view::npos) {
            last = base::trim_white_space(piece.substr(0, comma));
            given = base::trim_white_space(piece.substr(comma + 1));
        }
        w.open("b:Person");
        w.leaf("b:Last", {}, last);
        const std::vector<std::string_view> words = base::white_space_words(given);
        if (!words.empty()) {
            w.leaf("b:First", {}, words[0]);
            if (words.size() > 1) {
                std::string middle;
                for (std::size_t k = 1; k < words.size(); ++k) {
                    if (k > 1) middle += ' ';
                    middle.append(words[k]);
                }
                w.leaf("b:Middle", {}, middle);
            }
        }
        w.close("b:Person");
    }
    w.close("b:NameList");
}

std::string sources_xml(const doc::Document& d) {
    std::string_view style = d.settings.bibStyle ? base::trim_white_space(*d.settings.bibStyle) : std::string_view();
    if (style.empty()) style = "APA";
    std::string selected;
    for (char c : style)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) selected.push_back(c);
    if (selected.empty()) selected = "APA";
    selected = "\\" + selected + ".XSL";

    constexpr std::string_view ns_b = names::ns_bibliography;
    W w;
    declaration(w);
    w.open("b:Sources", {{"SelectedStyle", selected}, {"StyleName", style}, {"xmlns:b", ns_b}, {"xmlns", ns_b}});
    for (const doc::Source& s : d.sources) {
        w.open("b:Source");
        w.leaf("b:Tag", {}, s.tag);
        w.leaf("b:SourceType", {}, source_type(s.kind));
        if (!s.author.empty() || !s.editor.empty()) {
            w.open("b:Author");
            if (!s.author.empty()) {
                w.open("b:Author");
                write_name_list(w, s.author);
                w.close("b:Author");
            }
            if (!s.editor.empty()) {
                w.open("b:Editor");
                write_name_list(w, s.editor);
                w.close("b:Editor");
            }
            w.close("b:Author");
        }
        const std::pair<std::string_view, const std::string*> fields[] = {
            {"b:Title", &s.title},         {"b:Year", &s.year},
            {"b:Month", &s.month},         {"b:Day", &s.day},
            {"b:City", &s.city},           {"b:Publisher", &s.publisher},
            {"b:JournalName", &s.journal}, {"b:Edition", &s.edition},
            {"b:Volume", &s.volume},       {"b:Issue", &s.issue},
            {"b:Pages", &s.pages},         {"b:URL", &s.url},
        };
        for (const auto& [el, v] : fields)
            if (!v->empty()) w.leaf(el, {}, *v);
        if (!s.accessed.empty()) {
            std::string_view t = base::trim_white_space(s.accessed);
            std::string_view y, m, day;
            if (!t.empty()) {
                std::vector<std::string_view> parts;
                if (t.find('-') != std::string_view::npos)
                    parts = split(t, '-');
                else if (t.find('/') != std::string_view::npos)
                    parts = split(t, '/');
                else
                    parts = {t};
                if (parts.size() == 3) {
                    y = base::trim_white_space(parts[0]), m = base::trim_white_space(parts[1]),
                    day = base::trim_white_space(parts[2]);
                } else if (parts.size() == 2) {
                    y = base::trim_white_space(parts[0]), m = base::trim_white_space(parts[1]);
                } else {
                    y = t;
                }
            }
            if (!y.empty()) w.leaf("b:YearAccessed", {}, y);
            if (!m.empty()) w.leaf("b:MonthAccessed", {}, m);
            if (!day.empty()) w.leaf("b:DayAccessed", {}, day);
            w.leaf("b:Accessed", {}, s.accessed);
        }
        if (!s.doi.empty()) {
            w.leaf("b:DOI", {}, s.doi);
            w.leaf("b:StandardNumber", {}, s.doi);
        }
        w.close("b:Source");
    }
    w.close("b:Sources");
    return w.take();
}

std::string source_props_xml() {
    W w;
    declaration(w);
    w.open("ds:datastoreItem",
           {{"xmlns:ds", names::ns_custom_xml}, {"ds:itemID", "{3315B9A8-2323-4554-B8B2-1234567890AB}"}});
    w.open("ds:schemaRefs");
    w.empty("ds:schemaRef", {{"ds:uri", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"}});
    w.close("ds:schemaRefs").close("ds:datastoreItem");
    return w.take();
}

}  // namespace quirewell::docx::write
