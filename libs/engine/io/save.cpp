#include "engine/io/save.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <thread>

#include <unicode/unistr.h>

#include "base/file_write.hpp"
#include "base/try.hpp"
#include "crypto/crypt.hpp"
#include "docjson/docjson.hpp"
#include "docx/forms/flat.hpp"
#include "docx/forms/wordml2003_write.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/file_access_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/io/page_image.hpp"
#include "engine/io/safe_save.hpp"
#include "engine/io/save_internal.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "formats/hub/dispatch.hpp"
#include "layout/display/draw.hpp"
#include "layout/page/records.hpp"
#include "pdf/write.hpp"
#include "render/media.hpp"
#include "render/render.hpp"

namespace quirewell::engine::io {
namespace fs = std::filesystem;

namespace {

// The spin count of the password hash of encrypted saves.
constexpr uint32_t kSaveSpinCount = 100000;

// The first page laid out afresh for print, 2 pixels per point.
std::expected<std::string, CmdError> first_page_png(const doc::Document& document, const SaveOptions& options) {
    layout::DocLayout laid = export_layout(document, options.markup && options.comments, options.markup);
    if (laid.pages.empty()) return fail("no page 1");
    return page_image(document, laid.pages.front(), 2.0f, false, options.markup).png;
}

pdf::PdfOptions pdf_options(const SaveOptions& options) {
    pdf::PdfOptions o;
    o.tagged = true;
    o.markup = options.markup;
    o.comments = options.markup && options.comments;
    return o;
}

std::expected<std::string, CmdError> pdf_bytes(const doc::Document& document, const SaveOptions& options) {
    pdf::PdfOptions o = pdf_options(options);
    o.compress = true;
    o.progress = options.progress;
    auto bytes = options.laid ? pdf::export_layout(document, *options.laid, o) : pdf::export_(document, o);
    if (!bytes) return fail(bytes.error().message());
    return std::move(*bytes);
}

std::string failure(const fs::path& path, const std::string& why) { return file_access::path_text(path) + ": " + why; }

// Where a save to the checked path goes. A document opened through a symbolic link is saved
// through it: the file the link leads to is replaced and the link stays. A path the automation
// gate resolved is used as it is (its links are resolved already, and one put there since the
// check is replaced rather than followed out of the allowed folders).
std::expected<fs::path, CmdError> destination(const fs::path& given, const file_access::Checked& checked) {
    if (checked.open_flags & O_NOFOLLOW) return checked.path;
    auto target = base::through_links(checked.path);
    if (!target) return fail(failure(given, os_error(target.error())));
    return std::move(*target);
}

// Replaces the file at the checked path with the bytes.
std::expected<void, CmdError> replace(const fs::path& path, const file_access::Checked& checked,
                                      std::string_view bytes) {
    auto target = QW_TRY(destination(path, checked));
    if (auto w = safe_save::write(target, bytes); !w) return fail(failure(path, w.error().message()));
    return {};
}

std::string could_not_rename(int err) { return "Could not rename document: " + os_error(err); }

std::string lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower()
        .toUTF8String(out);
    return out;
}

}  // namespace

namespace {

// Pixels a point of a metafile drawn for a file that cannot hold it.
constexpr float kMetafileScale = 2;

}  // namespace

namespace detail {

// Whether a layout of the document made with `laid_with` writes the PDF the export would lay out
// afresh with these options: the same options apart from what leaves the printed pages alike (the
// window's width in print view, its spelling and grammar marks, which the PDF does not draw, and
// how deletions show in a document without tracked changes).
bool prints_as_export(layout::LayoutOptions laid_with, const doc::Document& document, const SaveOptions& options) {
    const layout::LayoutOptions print = pdf::print_layout_options(pdf_options(options));
    if (laid_with.mode == layout::ViewMode::print) {
        laid_with.width = print.width;
        laid_with.height = print.height;
    }
    // Spelling and grammar marks move nothing on the pages: they are found after a paragraph is
    // shaped and its hyphenation points are set, and only drawn; the PDF leaves them out.
    laid_with.proofing = print.proofing;
    laid_with.proof_flags = print.proof_flags;
    // A deletion names one of the document's revisions: with none, nothing is deleted.
    if (document.revisions.empty()) {
        laid_with.hide_deleted = print.hide_deleted;
        laid_with.screen_balloons = print.screen_balloons;
    }
    return laid_with == print;
}

}  // namespace detail

std::shared_ptr<const layout::DocLayout> export_layout_at_hand(const Session& s, const SaveOptions& options) {
    if (auto held = s.held_export_layout(options.markup)) return held;
    auto shown = s.current_layout();
    if (shown && !shown->cut && detail::prints_as_export(to_layout_options(s.layout_options()), s.doc, options))
        return shown;
    return nullptr;
}

namespace detail {

// A copy of the document whose metafile pictures (EMF, WMF) are drawn as PNG pictures under
// the same names, for formats that cannot hold metafiles; none when it has no such picture.
std::optional<doc::Document> metafiles_as_png(const doc::Document& document) {
    std::optional<doc::Document> out;
    for (const auto& [name, bytes] : document.media) {
        const auto size = render::metafile_size(*bytes);
        if (!size || !(size->width > 0) || !(size->height > 0)) continue;
        const layout::display::DrawList item{
            layout::display::Image{name, "", {0, 0, size->width, size->height}, {0, 0, 0, 0}, 1}};
        const render::Rendered r = render::render_items(document, item, render::RenderOptions{}, 0, 0, size->width,
                                                        size->height, kMetafileScale);
        std::vector<std::uint8_t> png = r.to_png();
        if (png.empty()) continue;
        if (!out) out = document;
        out->media[name] = doc::Bytes(std::move(png));
    }
    return out;
}

}  // namespace detail

std::expected<std::string, CmdError> save_bytes_opts(std::string_view name, const doc::Document& document,
                                                     const SaveOptions& options) {
    const std::string ext = extension(name);
    if (ext == "json") {
        auto text = docjson::write_native(document);
        if (!text) return fail(text.error().message);
        return std::move(*text);
    }
    if (auto flavor = docx::flavor_from_ext(ext)) {
        auto bytes = docx::write::write_as(document, *flavor);
        if (!bytes) return fail(bytes.error().message());
        return std::move(*bytes);
    }
    if (ext == "xml") {
        auto bytes = options.wordml2003 ? docx::wordml2003_write::write(document) : docx::flat::write(document);
        if (!bytes) return fail(bytes.error().message());
        return std::move(*bytes);
    }
    // Browsers show no metafiles: an HTML file gets each one drawn as a PNG picture.
    std::optional<doc::Document> drawn;
    if (ext == "html" || ext == "htm" || ext == "xhtml") drawn = detail::metafiles_as_png(document);
    if (auto bytes = formats::export_with(ext, drawn ? *drawn : document, options.markup && options.comments)) {
        // Main story only: an export, which the file commands do not take as the document's own file.
        if (!*bytes) return fail(bytes->error());
        return std::move(**bytes);
    }
    if (ext == "png") return first_page_png(document, options);
    if (ext == "pdf") return pdf_bytes(document, options);
    return fail(std::string(name) + ": can't save as `." + ext + "`");
}

bool can_encrypt(std::string_view name) { return docx::flavor_from_ext(extension(name)).has_value(); }

std::expected<std::string, CmdError> save_bytes_with(std::string_view name, const doc::Document& document,
                                                     std::optional<std::string_view> password,
                                                     const SaveOptions& options) {
    auto bytes = save_bytes_opts(name, document, options);
    if (!bytes || !password || !can_encrypt(name)) return bytes;
    auto sealed = crypto::encrypt_with_spin_count(*bytes, *password, kSaveSpinCount);
    if (!sealed) return fail(docx::DocxError(sealed.error()).message());
    return std::string(sealed->begin(), sealed->end());
}

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SaveLock::~SaveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the folder lets go of its lock
}

std::expected<SaveLock, CmdError> lock_for_save(const fs::path& path, std::chrono::milliseconds wait) {
    auto checked = QW_TRY(file_access::checked(path, true));
    auto target = QW_TRY(destination(path, checked));
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SaveLock();
    SaveLock lock(fd);
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks: nothing to take turns on.
        if (errno != EWOULDBLOCK) return SaveLock();
        if (std::chrono::steady_clock::now() >= until)
            return fail(file_access::path_text(path) +
                        ": another window or program is still saving into its folder; try again in a moment");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lock;
}

std::expected<void, CmdError> write_file(const fs::path& path, std::string_view bytes) {
    auto checked = QW_TRY(file_access::checked(path, true));
    return replace(path, checked, bytes);
}

namespace {

// Replaces the file at the checked path with one made in pieces (see `write_file_made`).
std::expected<void, CmdError> replace_made(const fs::path& path, const file_access::Checked& checked,
                                           const MakeFile& make) {
    auto target = QW_TRY(destination(path, checked));
    bool unwritten = false;  // a write failed: that is the save's error
    bool refused = false;    // the maker failed by itself
    auto written = safe_save::write_made(target, [&](const safe_save::Put& put) -> std::expected<void, CmdError> {
        const PutBytes to_file = [&](std::string_view bytes) { return put(bytes) || !(unwritten = true); };
        auto made = make(to_file, target.parent_path().empty() ? fs::path(".") : target.parent_path());
        if (!made) refused = !unwritten;
        return made;
    });
    if (written) return {};
    if (refused) return written;
    return fail(failure(path, written.error().message()));
}

// A PDF goes to its file as it is put together: a long document's file is never held whole
// beside its layout. Made whole first, the PDF of a 5,000-page document (10.8 MB) raised the
// export's peak memory from 173 MiB to 191 MiB, 10 % (bench_pdf LayOutExportToFile against
// LayOutExport). The export's own failure names no file, as when the bytes are made first.
std::expected<void, CmdError> save_pdf(const fs::path& path, const file_access::Checked& checked,
                                       const doc::Document& document, const SaveOptions& options) {
    return replace_made(path, checked,
                        [&](const PutBytes& to_file, const fs::path& folder) -> std::expected<void, CmdError> {
                            pdf::PdfOptions o = pdf_options(options);
                            o.compress = true;
                            o.progress = options.progress;
                            o.spill_folder = folder.string();
                            auto done = options.laid ? pdf::export_layout(document, *options.laid, o, to_file)
                                                     : pdf::export_(document, o, to_file);
                            if (!done) return fail(done.error().message());
                            return {};
                        });
}

}  // namespace

std::expected<void, CmdError> write_file_made(const fs::path& path, const MakeFile& make) {
    auto checked = QW_TRY(file_access::checked(path, true));
    return replace_made(path, checked, make);
}

std::expected<void, CmdError> save_path_with(const fs::path& path, const doc::Document& document,
                                             std::optional<std::string_view> password, const SaveOptions& options) {
    auto checked = QW_TRY(file_access::checked(path, true));
    if (extension(file_access::path_text(path)) == "pdf") return save_pdf(path, checked, document, options);
    auto bytes = QW_TRY(save_bytes_with(file_access::path_text(path), document, password, options));
    return replace(path, checked, bytes);
}

bool only_case_differs(const fs::path& from, const fs::path& to) {
    const fs::path a = from.filename(), b = to.filename();
    auto plain = [](const fs::path& n) { return !n.empty() && n != "." && n != ".."; };
    if (!plain(a) || !plain(b)) return false;
    if (from.parent_path() != to.parent_path()) return false;
    if (a.native() == b.native() || lower(a.native()) != lower(b.native())) return false;
    fs::path folder = from.parent_path().empty() ? fs::path(".") : from.parent_path();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        if (it->path().filename() == b) return false;
    }
    return true;
}

std::expected<void, CmdError> rename_file(const fs::path& from, const fs::path& to) {
    auto old_read = QW_TRY(file_access::checked(from, false));
    auto old_write = QW_TRY(file_access::checked(from, true));
    auto fresh = QW_TRY(file_access::checked(to, true));
    const fs::path& a = old_write.path;
    const fs::path& b = fresh.path;
    if (::link(a.c_str(), b.c_str()) == 0) {
        if (::unlink(a.c_str()) != 0) {
            int err = errno;
            ::unlink(b.c_str());
            return fail(could_not_rename(err));
        }
        return {};
    }
    int err = errno;
    if (err == EEXIST && only_case_differs(a, b)) {
        if (::rename(a.c_str(), b.c_str()) != 0) return fail(could_not_rename(errno));
        return {};
    }
    return fail(could_not_rename(err));
}

}  // namespace quirewell::engine::io
