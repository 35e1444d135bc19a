// The X11 pasteboard between two connections to the display: one program's copy is what the
// other reads, in every form and whatever its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/x11_pasteboard.hpp"

namespace quirewell::platform {
namespace {

TEST(X11Pasteboard, AnotherProgramReadsWhatWasCopied) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    auto owner = X11Pasteboard::open();
    auto other = X11Pasteboard::open();
    ASSERT_TRUE(owner && other);
    ASSERT_TRUE(owner->set({"Grüße, 世界", std::string("<p>Grüße</p>"), std::nullopt}));
    EXPECT_EQ(other->read(text_forms()), "Grüße, 世界");
    EXPECT_EQ(other->read(html_forms()), "<p>Grüße</p>");
    EXPECT_EQ(other->read(png_forms()), std::nullopt) << "a form the owner does not offer";
    EXPECT_EQ(owner->read(html_forms()), "<p>Grüße</p>") << "the owner answers itself";
    auto targets = other->targets();
    for (const char* want : {"TARGETS", "UTF8_STRING", "text/html"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), want), targets.end()) << want;
    EXPECT_EQ(std::find(targets.begin(), targets.end(), "image/png"), targets.end());

    // A picture of several megabytes goes across in increments.
    std::string png(5u << 20, '\0');
    for (size_t i = 0; i < png.size(); ++i) png[i] = static_cast<char>(i * 7 + (i >> 11));
    ASSERT_TRUE(owner->set({"picture", std::nullopt, png}));
    auto got = other->read(png_forms());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), png.size());
    EXPECT_TRUE(*got == png);

    // Pasted HTML stops at 16 MiB: exactly that much is taken, one byte more is none.
    std::string html(X11Pasteboard::kMaxHtml, 'h');
    ASSERT_TRUE(owner->set({"long", html, std::nullopt}));
    auto most = other->read_html();
    ASSERT_TRUE(most);
    EXPECT_EQ(most->size(), html.size());
    html.push_back('!');
    ASSERT_TRUE(owner->set({"longer", html, std::nullopt}));
    EXPECT_EQ(other->read_html(), std::nullopt);
    EXPECT_EQ(other->read(text_forms()), "longer") << "the text beside it still reads";

    // Copied HTML goes out as a small UTF-8 document around the fragment, beside its text; what
    // the pasteboard held before is gone.
    EXPECT_EQ(html_document("<b>Grüße</b>"),
              "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
              "<body><b>Grüße</b></body></html>");
    ASSERT_TRUE(owner->set({"picture", std::nullopt, std::string("\x89PNG")}));
    ASSERT_TRUE(owner->set({"Grüße", html_document("<b>Grüße</b>"), std::nullopt}));
    EXPECT_EQ(other->read_html(), html_document("<b>Grüße</b>"));
    EXPECT_EQ(other->read(text_forms()), "Grüße");
    EXPECT_EQ(other->read(png_forms()), std::nullopt);

    // A later copy by the other program takes the pasteboard over.
    ASSERT_TRUE(other->set({"theirs", std::nullopt, std::nullopt}));
    EXPECT_EQ(owner->read(text_forms()), "theirs");
    EXPECT_EQ(owner->read(html_forms()), std::nullopt);
    // Without a clipboard manager there is no one to hand over to.
    EXPECT_FALSE(other->hand_over(std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace quirewell::platform
