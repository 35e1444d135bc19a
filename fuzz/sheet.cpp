// The recipient workbook front: any bytes are told apart, listed and read without a crash, a
// hang or a result beyond the row store's caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/sheet/sheet.hpp"

using namespace quirewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)sheet::detect(bytes);
    if (const auto names = sheet::sheet_names(bytes); names && !names->empty()) {
        const auto read = sheet::read_rows(bytes, sheet::SheetName{names->back()});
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
    (void)sheet::read_rows(bytes, sheet::SheetIndex{0});
    return 0;
}
