#pragma once
// Small helpers of the layout tests: paragraphs in a 10 pt measuring face (5 pt a letter,
// 2.5 pt a space, ascent 7.5, descent 2.5) and comparison with expected dump files.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/para/dump.hpp"
#include "layout/para/layout.hpp"
#include "testing/testdata.hpp"

namespace quirewell::layout::fontsvc::detail {
void use_measuring_face(bool on);
}  // namespace quirewell::layout::fontsvc::detail

namespace quirewell::layout::test {

// The layout tests measure with the built-in measuring face unless a test asks for the fonts.
inline const bool kMeasuringFace = (fontsvc::detail::use_measuring_face(true), true);

struct RealFonts {
    RealFonts() { fontsvc::detail::use_measuring_face(false); }
    ~RealFonts() { fontsvc::detail::use_measuring_face(true); }
};

inline doc::props::CharProps size10() {
    doc::props::CharProps c;
    c.size = 10;
    return c;
}

inline doc::para::Paragraph para10(std::string_view text) {
    auto p = doc::para::Paragraph::with_text(text, size10());
    p.mark = size10();
    p.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1};
    return p;
}

// A 10 pt paragraph without space before or after.
inline doc::para::Paragraph flat10(std::string_view text) {
    auto p = para10(text);
    p.props.mut().spaceBefore = 0;
    p.props.mut().spaceAfter = 0;
    return p;
}

inline para::ParaEnv env_of(const doc::Document& d, float width) {
    para::ParaEnv e;
    e.doc = &d;
    e.width = width;
    return e;
}

// Compares with testdata/layout/<folder>/<name>.txt; QW_UPDATE_EXPECTED=1 rewrites the file.
inline void expect_dump_in(const std::string& folder, const std::string& name, const std::string& actual) {
    std::string path = std::string(quirewell::testing::testdata_dir()) + "/layout/" + folder + "/" + name + ".txt";
    if (std::getenv("QW_UPDATE_EXPECTED")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing expected file " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), actual) << "dump of " << name;
}

inline void expect_dump(const std::string& name, const std::string& actual) { expect_dump_in("para", name, actual); }

}  // namespace quirewell::layout::test
