// Real OpenDocument files laid out on as many pages as the office suite that wrote them gives
// them: their own default font size, spacing, named styles' page breaks and headings.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "formats/odt/odt.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

TEST(OdtPages, RealFilesTakeTheOfficeSuitesPageCount) {
    struct Case {
        const char* file;
        int pages;  // as the office suite lays the file out
    };
    for (const Case& c : {Case{"feature_bullets_numbering.odt", 2}, Case{"compdocfileformat.odt", 25},
                          Case{"foreignElementSplit.odt", 2}}) {
        SCOPED_TRACE(c.file);
        const auto bytes =
            quirewell::testing::file_bytes(std::filesystem::path(quirewell::testing::testdata_dir()) / "odt" / c.file);
        auto d = formats::odt::import(bytes);
        ASSERT_TRUE(d) << d.error();
        Services services;
        services.layout = page_layout_service();
        Session s(std::move(*d), std::move(services));
        auto r = s.run("file.info", json::object());
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ((*r)["pages"], c.pages);
    }
}

}  // namespace
