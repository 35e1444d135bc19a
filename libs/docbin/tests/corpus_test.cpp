// The reader on real documents other programs wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#include "docbin/tests/docbin_fixture.hpp"

namespace {

using namespace qw_docbin_test;

TEST(DocbinCorpus, Dump) {
    for (const char* name : {"Lists.doc", "table-merges.doc", "test-fields.doc", "PageSpecificHeadFoot.doc",
                             "equation.doc", "rc4cryptoapi_password_plain.doc", "test_numbered_list.doc",
                             "WithArtShapes.doc", "MarkAuthorsTable.doc", "doc_with_embedded.doc"}) {
        auto bytes = fixture(name);
        auto d = quirewell::docbin::read_with_password(bytes, std::nullopt);
        if (!d) {
            std::cout << name << ": " << d.error().message() << "\n";
            continue;
        }
        std::cout << "==== " << name << " parts " << d->parts.size() << " media " << d->media.size() << " styles "
                  << d->styles.styles.size() << " nums " << d->numbering.nums.size() << "\n"
                  << blocks_text(d->body).substr(0, 1500) << "\n";
    }
}

}  // namespace
