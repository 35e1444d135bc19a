#pragma once
// The credits of the About dialog: the contributors with their statistics, sortable by any of
// them and shown as a wrapped list of names or as a table, and the tools credited with commits.
// The lists are compiled in; nothing is read or written.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::credits {

struct Contributor {
    std::string_view user;   // the account name, without "@"
    std::string_view first;  // ISO 8601 UTC time of the first commit, or empty
    std::string_view last;   // of the last commit, or empty
    std::optional<std::string_view> display_name;
    std::optional<std::string_view> real_name;
    uint64_t prs = 0;
    uint64_t commits = 0;
    uint64_t added = 0;
    uint64_t deleted = 0;
    uint64_t assets_added = 0;
    uint64_t assets_removed = 0;

    // "@user: 3 PRs, 12 commits, +1,500 / −2,000 lines (Δ −500), +1 / −0 binary assets, first – last".
    std::string summary() const;
};

struct ModelCredit {
    std::string_view company, model, version;
    uint64_t commits = 0, added = 0, removed = 0;
};

enum class NameStyle : uint8_t { user, display, real };
enum class Layout : uint8_t { grab_bag, table };

// The Contributors tab's view, kept while the program runs.
struct View {
    bool ascending = true;
    Layout layout = Layout::grab_bag;
    NameStyle names = NameStyle::user;
    uint8_t column = 8;  // first commit
};

// 1234567 → "1,234,567".
std::string group(uint64_t n);
// "+1,500", "−1,500" (U+2212), "+0"; a magnitude past 64 bits shows as the largest 64-bit value.
std::string signed_(__int128 n);
std::weak_ordering compare(const Contributor& a, const Contributor& b, NameStyle style, int column);
// The contributors in display order.
std::vector<const Contributor*> sorted(std::span<const Contributor> list, int column, NameStyle style, bool ascending);

// The tabs' bodies, drawn inside the About dialog (names link to the contributors' profiles).
void contributors_ui(dialogs::DialogContext& ctx);
void models_ui();

}  // namespace quirewell::interface::credits
