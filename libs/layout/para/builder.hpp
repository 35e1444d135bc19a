#pragma once
// The working state of one paragraph layout: registered text styles, glyphs, clusters and the
// texts of atomic clusters; shaping of text into clusters with font choice per character,
// capitals, numerals and symbol fonts; atomic and overstruck clusters.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/fields.hpp"
#include "layout/para/face.hpp"
#include "layout/para/types.hpp"
#include "proof/proof.hpp"

namespace quirewell::layout::para {

// How digits are shown (already resolved from the system setting).
enum class NumeralMode : std::uint8_t { arabic, hindi, context };

struct ProofSwitches {
    bool grammar = false;
    proof::ProofOptions options;
};

struct LabelIn {
    std::string text;
    doc::numbering::Level level;
};

// The surroundings of one paragraph layout, borrowed for the call.
struct ParaEnv {
    const doc::Document* doc = nullptr;
    const FieldCtx* ctx = nullptr;  // page numbers and note numbers; none: page 1, unnumbered
    const LabelIn* label = nullptr;
    std::optional<float> line_spacing;
    Grid grid;
    std::span<const Exclusion> exclusions;
    const CellText* cell = nullptr;
    std::optional<ProofSwitches> proofing;
    float width = 0;
    std::uint32_t eq_base = 0;
    bool show_hidden = false;
    bool field_codes = false;
    bool hide_deleted = false;
    bool fit_objects = false;
    NumeralMode numerals = NumeralMode::arabic;
};

using RcRef = base::Shared<doc::resolve::ResolvedChar>;

// The symbol-font state of a text shaped in a symbol font.
struct SymbolRun {
    std::string_view font;
    FaceRef face;
    bool own = false;  // the face is the named font itself
    char32_t show(char32_t c) const;
};

// The one character shown for c under all caps or small caps.
char32_t caps_char(const doc::resolve::ResolvedChar& rc, char32_t c);
// Appends the text shown for c under all caps or small caps (the full upper-case mapping).
void push_caps(const doc::resolve::ResolvedChar& rc, char32_t c, std::string& out);
// The family to ask font selection for: a serif font the system lacks becomes "Cambria".
std::string lookup_family(std::span<const std::string> roman_fonts, std::string_view name);

class Builder {
    // The hasher of the style keys: seeded at random once per process, so that which keys share a
    // bucket differs from one run to the next.
    struct KeyHash {
        std::size_t operator()(std::uint64_t key) const noexcept;
    };

public:
    explicit Builder(const ParaEnv& env) : env(env), eq_counter(env.eq_base) {}

    std::vector<StyleRun> styles;
    std::vector<Glyph> glyphs;
    std::vector<Cluster> clusters;
    std::vector<std::uint8_t> bidi_levels;
    std::vector<Shown> shown;
    const ParaEnv& env;
    // The registered styles by style key: (style index, small capitals), in the order added.
    std::unordered_map<std::uint64_t, std::vector<std::pair<std::uint32_t, bool>>, KeyHash> style_index;
    // Some text took an East Asian fallback face, which depends on every character of the text
    // shaped with it.
    bool ea_fallback_used = false;
    // The running equation number: the one before the paragraph, advanced by every numbered row
    // of its equations in turn; numbered from the base alone, two numbered equations of one
    // paragraph would show the same number.
    std::uint32_t eq_counter = 0;

    // The index of the style for these properties in `face` (none: the face font selection
    // gives), registering it when new.
    std::uint32_t style(const RcRef& rc, std::optional<FaceRef> face, bool small);
    // Shapes text that has one set of properties into clusters covering offset + (0..len).
    void shape_with(std::string_view text, std::size_t offset, const RcRef& rc, bool bidi);
    // Shapes a substitute text as one cluster over start..end. With `own_face`, the cluster
    // stands in the line as text of the run's own face would, whatever faces its glyphs take.
    void shape_atomic(std::string_view text, std::size_t start, std::size_t end, const RcRef& rc,
                      bool own_face = false);
    // Shapes several texts stacked in one cluster over start..end (align 0 left, 1 centre,
    // other right); gives the cluster's index.
    std::size_t shape_overstruck(std::span<const std::string> texts, std::size_t start, std::size_t end,
                                 const RcRef& rc, float min_width, float shift, int align);

private:
    // The face font selection gives a document font name.
    fontsvc::Resolved font_face(std::string_view font, bool bold, bool italic);

    fontsvc::ShapedText shaped_;  // the last segment's shaping, kept for its buffers
};

}  // namespace quirewell::layout::para
