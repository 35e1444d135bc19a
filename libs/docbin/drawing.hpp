#pragma once
// Floating drawings and text boxes: the text-box stories become parts, and the anchors of the
// main and header documents become floating pictures, shapes and groups at their positions.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "docbin/fib.hpp"
#include "docbin/officeart.hpp"
#include "docbin/walk.hpp"

namespace quirewell::docbin {

class Pictures;

struct DrawContext {
    const std::vector<ByteView>* blips = nullptr;
    const Source* zuva_document = nullptr;              // the main stream
    std::map<std::uint32_t, std::uint32_t> text_boxes;  // shape id → part id
    // Makes a text box part of the blocks given (ZuvaArt shapes show their words in one).
    const std::function<std::optional<std::uint32_t>(doc::Blocks)>* add_text_box = nullptr;
};

namespace drawing {

// Where the two text-box stories start and how long they are.
struct Stories {
    std::uint32_t txbx_start = 0, txbx_len = 0, hdr_txbx_start = 0, hdr_txbx_len = 0;
};

struct Drawings {
    std::vector<std::pair<std::uint32_t, doc::para::InlineObject>> floats;
};

using Secondary =
    std::function<doc::Blocks(const StoryContext&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)>;

// The entries of a PLC: (CP, element view).
std::vector<std::pair<std::uint32_t, ByteView>> plc(ByteView bytes, std::size_t element);
// (shape id, first CP, end CP) of each text box of one text-box PLC.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> textbox_stories(
    ByteView table, std::optional<std::pair<std::uint32_t, std::uint32_t>> loc);
std::vector<std::pair<std::uint32_t, doc::para::InlineObject>> anchors(
    ByteView table, std::optional<std::pair<std::uint32_t, std::uint32_t>> loc, std::uint32_t cp_base,
    const std::map<std::uint32_t, Node>& shapes, const DrawContext& ctx, Pictures& pictures);
std::optional<doc::para::InlineObject> leaf(const Props& props, doc::para::Float float_, const DrawContext& ctx,
                                            Pictures& pictures, float w, float h);

// Reads the drawing content, adds the text-box parts and builds the floating objects.
Drawings read(ByteView table, const Source& main, const Fib& fib, doc::Document& d, const StoryContext& textbox_ctx,
              const Stories& stories, const Secondary& secondary, Pictures& pictures);

}  // namespace drawing
}  // namespace quirewell::docbin
