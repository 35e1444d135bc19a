#pragma once
// The Envelopes and Labels dialogs of the page-layout family: an address (from the selected text)
// and a paper product, handed to `mailings.envelopes` or `mailings.labels`, which build the
// envelope or the label sheet in a new document or in the open one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_layout {

// The envelope sizes the size list offers (name, width, height in points, the width the longer
// side) and the label sheets of the product list: the mail-merge commands' own tables.
inline constexpr const auto& ENVELOPE_SIZES = engine::cmd::mailings::kEnvelopeSizes;
extern const std::vector<engine::cmd::mailings::LabelProduct>& LABEL_PRODUCTS;

struct EnvelopeForm {
    std::string delivery;  // lines separated by "\n"
    std::string ret;       // the return address
    bool omitReturn = false;
    std::size_t size = 0;  // index into the envelope sizes

    static EnvelopeForm read(const dialogs::DialogContext& ctx);
    // The arguments of `mailings.envelopes`; `add` puts the envelope before the open document.
    nlohmann::json params(bool add) const;
};

struct LabelsForm {
    std::string text;         // lines separated by "\n"
    std::size_t product = 0;  // index into the label products
    bool single = false;      // one label at (row, col) instead of a full page
    std::uint32_t row = 1, col = 1;
    bool recipients = false;  // one label per mail-merge recipient

    static LabelsForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params() const;
};

// A number printed with '.' as it reads with the user's decimal separator (`options::DECIMAL`).
std::string with_decimal(std::string_view text);
// How the size list shows an envelope: "#10   4.13 × 9.5 in", "DL   110 × 220 mm" (the shorter
// side first; inches for the American sizes, whole millimetres for the others).
std::string envelope_label(std::string_view name, float width, float height);
// How the product list shows a label sheet: "Address labels, 3 × 10, 2.625" × 1" (Letter)";
// empty past the last product.
std::string product_label(std::size_t index);

// The panels; true when the dialog closes.
bool envelopes_ui(dialogs::DialogContext& ctx, EnvelopeForm& f);
bool labels_ui(dialogs::DialogContext& ctx, LabelsForm& f);

}  // namespace quirewell::interface::dialogs_layout
