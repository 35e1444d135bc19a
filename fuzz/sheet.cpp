// The recipient workbook front: any bytes are told apart, listed and read without a crash, a
// hang or a result beyond the row store's caps. The same bytes also go straight to the readers
// of the parts inside the containers (OpenDocument content, shared strings, cell formats, a BIFF8
// Workbook stream), which mutations of a compressed package would seldom reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/sheet/readers.hpp"
#include "formats/sheet/sheet.hpp"

namespace fuzz_sheet {

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)sheet::detect(bytes);
    if (const auto names = sheet::sheet_names(bytes); names && !names->empty()) {
        const auto read = sheet::read_rows(bytes, sheet::Name{names->back()});
        if (read) {
            std::size_t cells = 0;
            for (const auto& row : read->rows) {
                if (row.empty() || row.size() > 16'384) std::abort();
                cells += row.size();
            }
            if (read->rows.size() > 100'000 || cells > 2'000'000) std::abort();
            (void)sheet::field_names(read->rows.empty() ? std::vector<std::string>() : read->rows.front());
        }
    }
    (void)sheet::read_rows(bytes, sheet::Index{0});
    (void)sheet::ods_read(bytes, 0);
    (void)sheet::shared_strings(bytes);
    (void)sheet::cell_formats(bytes);
    if (const auto g = sheet::xls::globals(bytes); g && g->sheets.size() > 4'096) std::abort();
    return 0;
}

}  // namespace fuzz_sheet
