#pragma once
// The seam through which the session lays its document out. The page layout installs its
// functions here; until then nothing is laid out and `Session::layout` gives no layout.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "engine/session/view_state.hpp"

namespace quirewell::doc {
class Document;
struct Pos;
}  // namespace quirewell::doc

namespace quirewell::layout {
class DocLayout;
class LayoutCache;
}  // namespace quirewell::layout

namespace quirewell::engine {

// The outline view as layout takes it: the collapsed heading indices, the level, two switches.
struct OutlineView {
    std::set<std::size_t> collapsed;
    uint8_t level = 0;
    bool first_line_only = false;
    bool hide_formatting = false;
    friend bool operator==(const OutlineView&, const OutlineView&) = default;
};

struct ProofOptions {
    bool mark_grammar = true;
    bool ignore_uppercase = true;
    bool ignore_numbers = true;
    bool ignore_internet = true;
    friend bool operator==(const ProofOptions&, const ProofOptions&) = default;
};

// The options of one layout, in the order page layout takes them.
struct LayoutOptions {
    std::optional<float> read_line_spacing;
    std::optional<OutlineView> outline;
    ProofOptions proofing;
    float width = 0;
    float read_height = 0;
    bool hidden_text = false;
    bool deletions_hidden = false;
    bool deletions_in_balloons = false;
    bool proofing_marks = false;
    bool print_markup = false;
    bool field_codes = false;
    NumeralMode numerals = NumeralMode::arabic;
    ViewMode mode = ViewMode::print;
};

struct LayoutEngine {
    std::shared_ptr<layout::LayoutCache> (*new_cache)() = nullptr;
    void (*clear_cache)(layout::LayoutCache&) = nullptr;
    std::shared_ptr<const layout::DocLayout> (*lay_out)(const doc::Document&, layout::LayoutCache&,
                                                        const LayoutOptions&) = nullptr;
    // The page holding the caret at a position, or none when it is not laid out.
    std::optional<std::size_t> (*caret_page)(const layout::DocLayout&, const doc::Pos&, std::size_t hint) = nullptr;
    std::size_t (*page_count)(const layout::DocLayout&) = nullptr;
    // "system" resolved against the system locale tag; other modes unchanged.
    NumeralMode (*resolve_numerals)(NumeralMode, const std::optional<std::string>& locale) = nullptr;
};

// Installs the layout functions for the whole process (replacing earlier ones).
void install_layout_engine(const LayoutEngine& engine);
// The installed functions, or none.
const LayoutEngine* layout_engine();

}  // namespace quirewell::engine
