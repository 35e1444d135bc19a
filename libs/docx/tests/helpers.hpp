#pragma once
// Helpers of the package layer's tests: printing values, capturing warnings, building ZIP
// archives byte by byte (so that tests can make malformed ones), and reading fixtures.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "docx/common/container.hpp"
#include "docx/common/error.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "testing/zip_builder.hpp"

namespace quirewell::docx {

namespace detail {
std::string_view kind_name(DocxError::Kind kind);
}  // namespace detail

inline void PrintTo(const El& e, std::ostream* os) { *os << e.to_xml(); }
inline void PrintTo(const Rel& r, std::ostream* os) {
    *os << "Rel{" << r.id << ", " << r.kind << ", " << r.target << (r.external ? ", external}" : "}");
}
inline void PrintTo(const DocxError& e, std::ostream* os) {
    *os << detail::kind_name(e.kind) << "(" << e.message() << ")";
}

}  // namespace quirewell::docx

namespace quirewell::docx::testing {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

using quirewell::testing::build_zip;
using quirewell::testing::deflated_zeros;
using quirewell::testing::put16;
using quirewell::testing::put32;
using quirewell::testing::raw_deflate;
using quirewell::testing::warnings;
using quirewell::testing::watch_warnings;
using quirewell::testing::ZipItem;

inline std::string read_fixture(const std::string& relative) {
    std::ifstream in(std::string(quirewell::testing::testdata_dir()) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace quirewell::docx::testing

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quirewell::docx::testing {

using quirewell::testing::have_program;
using quirewell::testing::python_has;
using quirewell::testing::tool_present;

using quirewell::testing::run;
using quirewell::testing::temp_file;
using quirewell::testing::xmllint_complaint;

// Whether a package entry holds XML: a part or a relationship part.
inline bool is_xml_entry(std::string_view name) { return name.ends_with(".xml") || name.ends_with(".rels"); }

}  // namespace quirewell::docx::testing
