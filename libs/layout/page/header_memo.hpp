#pragma once
// Headers and footers laid out by earlier passes, kept so that a page whose header or footer
// would come out the same takes the earlier items over instead of laying the story out again.
// Entries are kept per story under everything its layout reads besides the story itself: the
// width and grid it is laid out at, where it stands on the page, the page's size, margins and
// side, the pass's equation number, and only those of the page's field values, style
// references, bookmark pages, list counters, note numbers and document properties that its
// paragraphs use. A story's entries go when the story or a text box it shows changes; all go
// when the document's styles, settings, pictures, properties or the layout options change.
// (Each page's header and footer laid out afresh instead, a typed character costs 3.6 ms a layout
// of 566 pages with a header and a footer instead of 0.46 ms: bench_page_layout
// RelayoutAfterTyping/1.) Internal to page layout.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout {

struct FieldCtx;

// What a header or footer story, with the text boxes it shows, reads of its page and pass.
struct StoryNeeds {
    bool page = false;      // PAGE, SECTION, NUMPAGES, SECTIONPAGES
    bool pageref = false;   // PAGEREF
    bool props = false;     // TITLE, AUTHOR, FILENAME
    bool notes = false;     // note references
    bool numbered = false;  // paragraphs with a list label
    // The paragraphs with STYLEREF fields (they live in the blocks the memo keeps).
    std::vector<const doc::para::Paragraph*> styleref;
    // The text-box parts the story shows, nested ones included.
    std::vector<std::uint32_t> boxes;
};

// The inputs of one layout of a story besides the story itself. Values the story does not
// read stay 0.
struct StoryInputs {
    std::uint32_t width = 0;      // bit patterns of floats
    std::uint32_t inherited = 0;  // the inherited width, 0 without one
    bool has_inherited = false;
    std::uint32_t x = 0, y = 0;  // the box's left edge; the header's top or the footer's bottom
    std::uint64_t sheet = 0;     // the page size, margins and mirroring objects anchored to the page see
    bool odd = false;            // the page number is odd (inside and outside margins)
    para::Grid grid;
    std::uint32_t eq = 0;
    std::uint32_t page = 0, pages = 0, section_pages = 0, section = 0, format = 0;
    std::uint64_t marks = 0, styleref = 0, props = 0, notes = 0, counters = 0;
    bool operator==(const StoryInputs&) const = default;
};

struct StoryInputsHash {
    std::size_t operator()(const StoryInputs& k) const noexcept;
};

class HeaderMemo {
public:
    // A laid-out header or footer in page coordinates (before mirrored margins move it).
    struct Laid {
        ItemList items;
        std::uint64_t boxes = 0;     // text boxes its layout counted
        std::uint32_t eq_after = 0;  // the pass's equation number after it
        bool used = false;
    };

    // Starts a pass's headers and footers: drops everything when what every story reads of
    // the document changed, and marks every entry unused.
    void begin(const doc::Document& d, std::uint64_t fingerprint);
    // The needs of a story as the document now holds it; forgets the story's entries when the
    // story or a text box it shows changed. Null for a missing part.
    const StoryNeeds* needs(const doc::Document& d, std::uint32_t id);
    // The inputs of a layout of story `id` (whose needs were asked for) on a page.
    StoryInputs inputs(std::uint32_t id, const FieldCtx& fields, std::uint64_t counters, std::uint32_t eq, float width,
                       std::optional<float> inherited, const para::Grid& grid, float x, float y) const;
    Laid* find(std::uint32_t id, const StoryInputs& in);
    Laid& put(std::uint32_t id, const StoryInputs& in, Laid laid);
    // Ends the pass: drops the entries and stories it did not use.
    void end();

    std::size_t entries() const;
    std::uint64_t reused = 0;  // layouts taken over, for tests and measuring

private:
    struct Story {
        doc::Part part;
        std::vector<std::pair<std::uint32_t, doc::Part>> boxes;
        StoryNeeds needs;
        std::unordered_map<StoryInputs, Laid, StoryInputsHash> laid;
        bool used = false;
    };
    struct Basis {
        std::uint64_t fingerprint = 0;
        doc::Settings settings;
        doc::CoreProps core;
        std::vector<doc::CustomProp> customProps;
        std::map<std::uint32_t, doc::Comment> comments;
        std::vector<doc::Revision> revisions;
        std::map<std::string, doc::Bytes> media;
        bool matches(const doc::Document& d, std::uint64_t fingerprint) const;
    };
    std::optional<Basis> basis_;
    std::map<std::uint32_t, Story> stories_;
};

// A hash of the list counters, equal for equal counters.
std::uint64_t counters_hash(const doc::numbering::Counters& c);

}  // namespace quirewell::layout
