// Reader entry and the order in which the parts of a package are read.
#include "docx/read/reader.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/try.hpp"

#include "base/log.hpp"
#include "crypto/crypt.hpp"
#include "doc/model/budget.hpp"
#include "docx/common/names.hpp"
#include "docx/read/read.hpp"
#include "xml/reader.hpp"
#include "zip/crc32.hpp"

namespace quirewell::docx::read {

void warn_unreadable(std::string_view label, const DocxError& error) {
    QW_LOG_WARN("quirewell_docx::read", "docx: ignoring unreadable {}: {}", label, error.message());
    // The part is left out whole: what it holds is text left unread.
    xml::note_text_left_unread();
}

Reader::Reader(const Package& package, std::string name, const Rels& root, const Rels& rels)
    : pkg(package), main_name(std::move(name)), root_rels(root), main_rels(rels) {
    doc.body.clear();
    pc.major_latin = doc.settings.majorFont;
    pc.minor_latin = doc.settings.minorFont;
}

const ContentTypes& Reader::types() {
    if (!content_types) content_types = ContentTypes::read(pkg);
    return *content_types;
}

std::optional<std::string> Reader::part_of_type(std::string_view type) const {
    for (const Rel& r : main_rels.list)
        if (rel_is(r.kind, type)) {
            if (r.external) return std::nullopt;
            return r.target;
        }
    return std::nullopt;
}

namespace {

// Gives back the bytes of the main part's part of that relationship type once it is read,
// when the read owns the package and no other relationship of the package or the main part
// names that part. Held to the end, they raise the read's peak for bug65649.docx from
// 33.1 MiB to 37.0 MiB.
void drop_part_of_type(Reader& r, std::string_view type) {
    Package* owned = r.owned;
    if (!owned) return;
    auto name = r.part_of_type(type);
    if (!name) return;
    std::size_t naming = 0;
    for (const Rels* rels : {&r.root_rels, &r.main_rels})
        for (const Rel& rel : rels->list)
            if (!rel.external && rel.target == *name) ++naming;
    if (naming != 1) return;
    const std::string* bytes = owned->get(*name);
    // The main part is being read.
    if (bytes == owned->get(r.main_name)) return;
    for (auto it = owned->parts.begin(); bytes && it != owned->parts.end(); ++it)
        if (&it->second == bytes) {
            owned->parts.erase(it);
            return;
        }
}

DocxResult<doc::Document> read_package(const Package& package, Package* owned, Losses* losses);

}  // namespace

namespace {

// A package that is not encrypted, opened and read; what the model could not hold goes into
// `losses` when one is given.
DocxResult<doc::Document> read_plain(std::string_view bytes, Losses* losses) {
    // A large part is inflated as the read needs it: the main part on the thread that parses it,
    // the others once that thread has begun, while it inflates the main part. Inflated at once,
    // bug65649.docx reads at a peak of 43.2 MiB instead of 37.5 MiB.
    zip::OpenOptions options;
    options.defer_from = std::size_t(128) << 10;
    auto package = QW_TRY(Package::open(bytes, options));
    return read_package(package, &package, losses);
}

}  // namespace

DocxResult<doc::Document> read(std::string_view bytes) {
    if (crypto::is_encrypted(bytes)) return read_with_password(bytes, std::nullopt);
    return read_plain(bytes, nullptr);
}

DocxResult<doc::Document> read_with_password(std::string_view bytes, std::optional<std::string_view> password,
                                             Losses* losses) {
    // A plain package is read as `read` reads it, with the losses kept: what the open dropped is
    // told to the user, and `read` has no way to hand it back.
    if (!crypto::is_encrypted(bytes)) return read_plain(bytes, losses);
    // The plain bytes wipe their whole allocation when they are released, whichever way this
    // returns: after the package, which is declared after them.
    auto plain = QW_TRY(crypto::decrypt(bytes, password));
    auto package = QW_TRY(Package::open(crypto::as_text(plain)));
    return read_opened(package, losses);
}

DocxResult<doc::Document> read_opened(const Package& package, Losses* losses) {
    return read_package(package, nullptr, losses);
}

namespace {

// Inflates the relationship parts left for later, which are read before the other parts left for
// later are inflated: as `Package::inflate_deferred` would.
DocxResult<void> inflate_deferred_rels(Package& package) {
    std::vector<std::string> names;
    for (const zip::DeferredPart& d : package.deferred) {
        const std::string& name = d.name();
        if (name.size() >= 5 && base::ascii_iequal(std::string_view(name).substr(name.size() - 5), ".rels"))
            names.push_back(name);
    }
    for (const std::string& name : names) {
        std::optional<zip::DeferredPart> d = package.take_deferred(name);
        if (!d) continue;
        auto done = std::move(*d).inflate();
        if (done) continue;
        if (done.error().kind == zip::ZipError::Kind::Limit) return std::unexpected(DocxError(done.error()));
        QW_LOG_WARN("quirewell_docx::package", "docx: zip entry {} unreadable: {}", name, done.error().detail);
        package.parts.erase(name);
    }
    return {};
}

// What the body's read does over the main part's bytes as it goes, while they are in the
// processor's caches, rather than in passes of their own over the whole part: the checksum of a
// main part inflated without it checked, and the search for references (see
// Reader::ReferenceSearch). `over` takes the bytes up to an offset, from where it last ended; it
// runs where the memory of the bytes is given back, before that.
struct MainWake {
    std::string name;
    const std::string* bytes = nullptr;
    std::optional<std::uint32_t> crc_wanted;
    std::uint32_t crc = 0;
    std::size_t crc_to = 0;
    std::optional<Reader::ReferenceSearch> references;
    std::size_t searched_to = 0;

    void over(std::size_t to) {
        if (!bytes) return;
        to = std::min(to, bytes->size());
        if (crc_wanted && to > crc_to) {
            crc = zip::crc32(crc, std::string_view(*bytes).substr(crc_to, to - crc_to));
            crc_to = to;
        }
        if (references && to > searched_to) {
            references->search(*bytes, searched_to, to);
            searched_to = to;
        }
    }
    // Whether the bytes hold to the checksum the entry gave (once the rest is taken).
    bool checksum_holds() {
        if (!bytes || !crc_wanted) return true;
        if (crc_to < bytes->size()) crc = zip::crc32(crc, std::string_view(*bytes).substr(crc_to));
        crc_to = bytes->size();
        return crc == *crc_wanted;
    }
};

DocxResult<doc::Document> read_body(const Package& package, Package* owned, Losses* losses, MainWake& wake);

DocxResult<doc::Document> read_package(const Package& package, Package* owned, Losses* losses) {
    MainWake wake;
    auto out = read_body(package, owned, losses, wake);
    // A main part inflated without its checksum checked is refused, whatever its read gave, as
    // its inflating would have refused it: unreadable, so missing.
    if (!wake.checksum_holds()) {
        warn_unreadable(wake.name, DocxError(zip::ZipError::zip("Invalid checksum")));
        return std::unexpected(DocxError::missing_part(wake.name));
    }
    return out;
}

DocxResult<doc::Document> read_body(const Package& package, Package* owned, Losses* losses, MainWake& wake) {
    if (owned) QW_TRY(inflate_deferred_rels(*owned));
    Rels root = package.rels("");
    std::string main_name(names::part_main);
    for (const Rel& r : root.list)
        if (rel_is(r.kind, names::rel_office_document)) {
            if (!r.external) main_name = r.target;
            break;
        }
    const std::string* main_bytes = package.get(main_name);
    if (!main_bytes) return std::unexpected(DocxError::missing_part(main_name));
    Rels main_rels = package.rels(main_name);
    // The main part, when the opening left it for later, is inflated by the parse's thread first,
    // unless a relationship names it as another part too (the parts before the body would read
    // it meanwhile).
    std::optional<zip::DeferredPart> deferred_main;
    if (owned) deferred_main = owned->take_deferred(main_name);
    wake.name = main_name;
    wake.bytes = main_bytes;
    std::optional<zip::ZipError> inflate_fault;
    auto inflate_main = [&]() -> bool {
        if (auto d = std::exchange(deferred_main, std::nullopt)) {
            // Its checksum is taken as the body is read (see MainWake).
            if (auto done = std::move(*d).inflate_unchecked(); !done)
                inflate_fault = done.error();
            else
                wake.crc_wanted = *done;
        }
        return !inflate_fault;
    };
    auto unreadable_main = [&]() {
        // As when the opening finds the part unreadable, or over the limits.
        if (inflate_fault->kind == zip::ZipError::Kind::Limit) return DocxError(*inflate_fault);
        warn_unreadable(main_name, DocxError(*inflate_fault));
        return DocxError::missing_part(main_name);
    };
    auto names_main = [&](const Rels& rels, bool root) {
        return std::any_of(rels.list.begin(), rels.list.end(), [&](const Rel& r) {
            return !r.external && !(root && rel_is(r.kind, names::rel_office_document)) &&
                   package.get(r.target) == main_bytes;
        });
    };
    if (deferred_main && (names_main(root, true) || names_main(main_rels, false)) && !inflate_main())
        return std::unexpected(unreadable_main());
    // The body is read a block (a table a row) at a time as it is parsed: its tree is never held
    // whole.
    xml::BlockStream::Options options;
    options.threading = xml::BlockStreamOptions::Threading::never;
    options.enter = {{"w:body"}, {"w:tbl"}};
    // Paragraphs of the plain form are read from their text, without a tree made and walked.
    // Read from their trees, the 5,000-page bench document takes 74.5 ms instead of 56.8 ms.
    options.as_text = {"w:p"};
    options.text_names = {"w:r", "w:t", "w:tab", "w:br", "w:proofErr", "w:lastRenderedPageBreak"};
    options.text_any_below = {"w:pPr", "w:rPr"};
    options.text_refused.assign(Reader::plain_refused.begin(), Reader::plain_refused.end());
    // Walked where they are parsed.
    plain::WalkRoom walk_room;
    options.digest = [&walk_room](const xml::Elem& child, xml::BlockStreamRoom& room) -> const void* {
        return plain::walk(child, walk_room, room);
    };
    Reader r(package, main_name, root, main_rels);
    r.owned = owned;
    // The text is searched for references before any of it is forgotten. When the read owns the
    // package, a few references are searched for a piece at a time, each piece as its memory is
    // given back (see MainWake), the rest once the body is read; many are searched for in the
    // whole text as its memory is first given back, or else before the parts the search is for
    // are carried, whichever comes first.
    std::once_flag references_found;
    Reader::ReferenceSearch by_pieces(main_rels);
    bool searching = false;
    auto find_references = [&] {
        std::call_once(references_found, [&] {
            if (owned && by_pieces.by_pieces()) {
                wake.references.emplace(std::move(by_pieces));
                searching = true;
            } else {
                r.find_main_references(*main_bytes);
            }
        });
    };
    // Memory the body's read gives back goes in whole large pages, the one holding the start
    // tag of the table being read kept until the next table: given back as they are read, they
    // are the memory the system gives the model's next large pages. Kept whole to the end, the
    // main part of the 5,000-page bench document raises the read's peak from 60 MiB to 89 MiB.
    zip::ForgetBehind behind(*main_bytes);
    if (owned)
        options.forget = [&behind, &find_references, &wake](std::size_t from, std::size_t to) {
            find_references();
            wake.over(to);
            behind.forget(from, to);
        };
    auto source = [&]() -> xml::XmlResult<std::string_view> {
        if (!inflate_main()) return std::unexpected(xml::XmlError::malformed(inflate_fault->detail));
        if (!owned) find_references();
        return std::string_view(*main_bytes);
    };
    xml::BlockStream stream(source, deferred_main ? deferred_main->declared_size() : main_bytes->size(),
                            std::move(options));
    // The search by pieces over the rest of the text, once the body is read.
    auto references_done = [&] {
        find_references();
        if (!searching) return;
        wake.over(main_bytes->size());
        r.main_refs = wake.references->found();
    };
    // The other parts left for later are inflated meanwhile, but for those only carried.
    r.hold_carried_parts();
    if (owned) QW_TRY(owned->inflate_deferred());

    r.read_font_families();
    r.read_theme();
    r.read_color_map();
    if (const auto part = r.part_of_type(names::rel_styles))
        if (auto read = r.read_styles(*part); !read) warn_unreadable("styles", read.error());
    drop_part_of_type(r, names::rel_styles);
    // The property context is complete: what its readers give may be remembered from here on.
    r.memo.clear();
    r.read_numbering();
    drop_part_of_type(r, names::rel_numbering);
    r.doc.settings.compatMode = 12;
    r.read_settings();
    for (const bool footnotes : {true, false}) {
        const auto part = r.part_of_type(footnotes ? names::rel_footnotes : names::rel_endnotes);
        if (!part) continue;
        if (auto read = r.read_notes(*part, footnotes); !read)
            warn_unreadable(footnotes ? "footnotes" : "endnotes", read.error());
    }
    r.read_comments();
    r.read_sources();

    using Kind = xml::BlockStream::Item::Kind;
    // The main part's root is looked at only now: looked at before the other parts, the main
    // part would be inflated while their trees are made and held (inflating parts at once
    // raises bug65649.docx's reading peak from 37.5 to 43.2 MiB). A wrong root fails all the same.
    auto first = stream.next();
    if (!first && inflate_fault) return std::unexpected(unreadable_main());
    const xml::BlockStream::Item root_item = QW_TRY(std::move(first));
    const El* root_el = root_item.element;
    if (root_el->name != "w:document") {
        std::string name(root_el->name);
        QW_TRY(stream.skip());  // a malformed part is reported as such
        return std::unexpected(DocxError::not_zuva("root element is " + name));
    }
    // The root with its children before the body; they stay while the document is read.
    xml::El head = El{root_el->name, root_el->attrs, {}, {}, 0}.to_el();
    bool body = false, root_ended = false;
    std::size_t body_read_to = 0;
    while (true) {
        const xml::BlockStream::Item item = QW_TRY(stream.next());
        if (item.kind == Kind::start) {  // the body: the only child entered
            body = true;
            body_read_to = item.read_to;
            break;
        }
        if (item.kind != Kind::whole) {
            root_ended = true;
            break;
        }
        head.nodes.emplace_back(item.element->to_el());
    }
    const xml::Tree head_tree = xml::Tree::of(head);
    bool background = head_tree.child("w:background") != nullptr;
    r.read_background(head_tree);
    // The reading budget counts the notes and comments read so far, then each block of the body
    // as it is read: a part of millions of empty paragraphs, or of one paragraph of hundreds of
    // megabytes, is refused before the document grows past what can be laid out.
    doc::budget::Budget budget;
    for (const auto& [id, part] : r.doc.parts)
        if (!budget.blocks(part.blocks)) break;
    auto over = [&budget] { return std::unexpected(DocxError::limit(budget.message())); };
    if (budget.over()) return over();
    if (r.stories_budget.over()) return std::unexpected(DocxError::limit(r.stories_budget.message()));
    // The body counted apart as it is read, for the check of the whole document at the end:
    // taken as it is while the body stands as counted (no paragraph joined to another and nothing
    // added or changed after it was counted), else the body is counted again there.
    doc::budget::Budget body_count;
    bool body_as_counted = true;
    const std::size_t joins_before = r.paras_joined;
    if (body) {
        StoryCtx ctx;
        std::optional<xml::Tree> sect;
        // When the read owns the package, the memory of the main part's bytes is given back as
        // the blocks are read: up to the end of the last block read (the parse, ahead, reads
        // nothing before it again), except the start tags the parse still resolves names with:
        // the root's and the body's and that of a table being read.
        const bool forgetting = owned && stream.text().data() == main_bytes->data();
        std::size_t kept_to = body_read_to, read_to = body_read_to;
        std::size_t body_tables = 0;
        // A few hundred kilobytes at a time, and all that was read before a table's start tag.
        constexpr std::size_t kForgetStep = 256 * 1024;
        auto forget_read = [&](std::size_t step) {
            if (!forgetting || read_to < kept_to + step) return;
            stream.forget(kept_to, read_to);
            kept_to = read_to;
        };
        while (true) {
            const xml::BlockStream::Item item = QW_TRY(stream.next());
            if (item.kind == Kind::end || item.kind == Kind::done) break;
            // A table is read a row at a time as it is parsed: a few tables may hold most of a
            // document.
            if (item.kind == Kind::start) {
                forget_read(1);
                kept_to = read_to = std::max(kept_to, item.read_to);
                Reader::TableRead table;
                table.ordinal = body_tables + 1;
                while (true) {
                    const xml::BlockStream::Item row = QW_TRY(stream.next());
                    if (row.kind != Kind::whole) break;
                    r.table_child(table, ctx, *row.element, main_rels, 0);
                    read_to = row.read_to;
                    forget_read(kForgetStep);
                }
                if (auto t = r.table_done(table)) {
                    r.doc.body.push_back(doc::SharedBlock(doc::Block(std::move(*t))));
                    ++body_tables;
                    if (!budget.blocks(r.doc.body, r.doc.body.size() - 1)) return over();
                    body_count.blocks(r.doc.body, r.doc.body.size() - 1);
                }
                continue;
            }
            const El* block = item.element;
            if (item.kind == Kind::text) {
                std::optional<doc::SharedBlock> made;
                if (item.digest)
                    made = r.read_plain_para(ctx, *block, *static_cast<const plain::Walked*>(item.digest), 0, stream);
                if (made) {
                    // Counted as the paragraph added; one joined to a drop cap before it adds none.
                    if (const doc::para::Paragraph* added = r.push_para(r.doc.body, std::move(*made))) {
                        if (!budget.paragraph(added->text.size())) return over();
                        body_count.paragraph(added->text.size());
                    } else if (budget.over()) {
                        return over();
                    }
                } else {
                    const std::size_t before = r.doc.body.size();
                    const xml::Tree tree = QW_TRY(stream.tree_of(block->source));
                    r.read_block(ctx, tree.root(), main_rels, r.doc.body, 0);
                    const std::size_t after = r.doc.body.size();
                    const doc::para::Paragraph* added =
                        after == before + 1 ? std::as_const(r.doc.body).back()->para() : nullptr;
                    if (!(added ? budget.paragraph(added->text.size()) : budget.blocks(r.doc.body, before)))
                        return over();
                    if (added)
                        body_count.paragraph(added->text.size());
                    else
                        body_as_counted = false;
                }
            } else if (!sect && block->name == "w:sectPr")
                sect = xml::Tree::of(*block);
            else {
                const std::size_t before = r.doc.body.size();
                r.read_block(ctx, *block, main_rels, r.doc.body, 0);
                // Nearly always one paragraph was added: counted as such, else block by block.
                const std::size_t after = r.doc.body.size();
                const doc::para::Paragraph* added =
                    after == before + 1 ? std::as_const(r.doc.body).back()->para() : nullptr;
                if (!(added ? budget.paragraph(added->text.size()) : budget.blocks(r.doc.body, before))) return over();
                if (added)
                    body_count.paragraph(added->text.size());
                else
                    body_as_counted = false;
                if (r.stories_budget.over()) return std::unexpected(DocxError::limit(r.stories_budget.message()));
            }
            read_to = item.read_to;
            forget_read(kForgetStep);
        }
        // Markers left over join the last paragraph; fields, contents controls and a contents
        // heading may change paragraphs read.
        if (!ctx.pending.empty() || r.field_marks || !r.dissolved_contents.empty() || r.contents_heading)
            body_as_counted = false;
        r.flush_pending(ctx, r.doc.body);
        r.unstyle_toc_links();
        r.repair_contents_heading();
        r.restore_contents_controls();
        if (sect) r.doc.lastSection = r.read_section(*sect, main_rels);
    }
    // The rest of the root: parsed to its end, so that a malformed part fails as a whole.
    while (!root_ended) {
        const xml::BlockStream::Item rest = QW_TRY(stream.next());
        // Another body: not read, and named when it holds anything; unnamed, its text would be lost
        // from an open that passes for complete.
        if (rest.kind == Kind::start) {
            bool holds = false;
            for (std::size_t open = 1; open > 0;) {
                const xml::BlockStream::Item inside = QW_TRY(stream.next());
                if (inside.kind == Kind::done) break;
                if (inside.kind == Kind::start) ++open;
                if (inside.kind == Kind::end) --open;
                holds = holds || open > 1 || inside.kind == Kind::whole || inside.kind == Kind::text;
            }
            if (holds) r.losses.leave_out(doc::LeftOut::body);
            continue;
        }
        // A paragraph after the body (an end tag too many closed the body early) may come as its
        // text: read past like any other child.
        if (rest.kind == Kind::text) continue;
        if (rest.kind != Kind::whole) break;
        if (!background && rest.element->name == "w:background") {
            background = true;
            xml::El late(head.name, head.attrs);
            late.nodes.emplace_back(rest.element->to_el());
            r.read_background(xml::Tree::of(late));
        }
    }
    r.read_properties();
    r.read_macro_project();
    references_done();
    r.read_carried();
    r.finish_moves();
    r.link_text_boxes();
    if (r.shape_ids) r.keep_glued_ids();
    r.keep_theme();
    // A part held to be carried that proved over the limits fails the read, as it would have
    // failed the opening.
    if (owned && owned->held_fault()) return std::unexpected(DocxError(*owned->held_fault()));
    doc::Document out = std::move(r.doc);
    // The whole document, headers and footers included, within the budget; then completed
    // where a story or a cell would be left empty.
    if (r.paras_joined != joins_before) body_as_counted = false;
    if (std::string limit = body_as_counted ? doc::budget::over_budget_or_complete(out, body_count)
                                            : doc::budget::over_budget_or_complete(out);
        !limit.empty())
        return std::unexpected(DocxError::limit(std::move(limit)));
    if (losses) {
        for (auto& cut : r.losses.tables) losses->tables.push_back(std::move(cut));
        for (std::size_t k = 0; k < r.losses.left_out.size(); ++k) losses->left_out[k] += r.losses.left_out[k];
    }
    return out;
}

}  // namespace

}  // namespace quirewell::docx::read
