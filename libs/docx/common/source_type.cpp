#include "docx/common/source_type.hpp"

#include <utility>

#include "base/ascii.hpp"
#include "base/white_space.hpp"

namespace quirewell::docx::write {

std::string from_source_type(std::string_view type) {
    const std::string_view t = base::trim_white_space(type);
    if (t.empty()) return "book";
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"Book", "book"},
        {"Case", "case"},
        {"Film", "film"},
        {"Report", "report"},
        {"Patent", "patent"},
        {"Thesis", "thesis"},
        {"Standard", "standard"},
        {"Interview", "interview"},
        {"Performance", "performance"},
        {"BookSection", "bookSection"},
        {"Misc", "other"},
        {"JournalArticle", "article"},
        {"InternetSite", "website"},
        {"DocumentFromInternetSite", "website"},
        {"SoundRecording", "soundrecording"},
        {"ElectronicSource", "electronicsource"},
        {"ArticleInAPeriodical", "periodical"},
        {"ConferenceProceedings", "conference"},
    };
    for (const auto& [name, kind] : table)
        if (t.size() == name.size() && base::ascii_lower(t[0]) == base::ascii_lower(name[0]) &&
            t.substr(1) == name.substr(1))
            return std::string(kind);
    if (t == "article" || t == "website") return std::string(t);
    return base::ascii_lower(t);
}

}  // namespace quirewell::docx::write
