/*
 * Opens documents from paths or bytes and reads plain files for other commands. A path goes
 * through the access check, is opened once and is then judged and read through that one
 * descriptor. Bytes are sent to a reader by extension, unless a recognised signature contradicts
 * it or no reader takes the extension; then the content decides. HTML from disk branches off
 * earlier, because its pictures lie beside it. Readers give an `Opened` with what was left out, or
 * a text for the user.
 */
#include "engine/io/io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/try.hpp"
#include "crypto/crypt.hpp"
#include "doc/model/budget.hpp"
#include "docbin/docbin.hpp"
#include "docjson/docjson.hpp"
#include "docx/common/fonts.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/file_access_internal.hpp"
#include "engine/io/fit_pictures.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/io/local_images.hpp"
#include "engine/io/safe_save.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/user.hpp"
#include "formats/html/reader.hpp"
#include "formats/hub/dispatch.hpp"
#include "formats/text/txt.hpp"
#include "xml/reader.hpp"

namespace quirewell::engine::io {
namespace fs = std::filesystem;

namespace {

enum class Signature { none, zip, compound, rtf };

// Only the leading bytes count, so empty input, or input shorter than a mark, gives `none`.
Signature signature(std::string_view bytes) {
    if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) return Signature::zip;
    if (bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return Signature::compound;
    if (bytes.starts_with("{\\rtf")) return Signature::rtf;
    return Signature::none;
}

// `none` means that the extension promises no signature, and so content cannot contradict it: a
// ".txt" that begins like a zip is still read as text.
Signature expected_signature(std::string_view ext) {
    if (ext == "doc" || ext == "dot") return Signature::compound;
    if (ext == "rtf") return Signature::rtf;
    if (ext == "docx" || ext == "docm" || ext == "dotx" || ext == "dotm") return Signature::zip;
    return Signature::none;
}

bool is_package_ext(std::string_view ext) { return expected_signature(ext) == Signature::zip; }

std::string can_not_open(std::string_view name, std::string_view why) {
    return std::string(name) + ": not a document Velmarrow Dore can open (" + std::string(why) + ")";
}

// Called only after `crypto::is_encrypted` has said yes, which is why the result is marked
// encrypted without a further test.
Result package(std::string_view bytes, std::optional<std::string_view> password) {
    docx::read::Losses losses;
    auto d = docx::read::read_with_password(bytes, password, &losses);
    if (!d) return fail(d.error().message());
    return Opened{std::move(*d), true, std::move(losses)};
}

// A plain package; `name` words a failure as one of a file that is not a document when given.
Result plain_package(std::string_view bytes, std::optional<std::string_view> name) {
    docx::read::Losses losses;
    auto d = docx::read::read_with_password(bytes, std::nullopt, &losses);
    if (!d) return fail(name ? can_not_open(*name, d.error().message()) : d.error().message());
    return Opened{std::move(*d), false, std::move(losses)};
}

// The font files kept inside a document join the process's fonts for the rest of the run.
void load_embedded_fonts(const doc::Document& d) {
    std::vector<fonts::FontBytes> files;
    for (const std::string& file : docx::fonts::embedded_fonts(d)) {
        auto decoded =
            fonts::user::decode_font_file(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        // A font that does not decode is passed over; it does not stop the document from opening.
        if (decoded) files.push_back(fonts::FontBytes::from_vector(std::move(*decoded)));
    }
    if (files.empty()) return;
    fonts::FontDb& db = fonts::FontDb::global();
    // The change is announced only when the database took at least one font.
    if (db.add_fonts(std::move(files)) > 0) db.fonts_changed();
}

// The last step for documents opened from bytes; a failure passes through untouched.
// `html_from_disk` does not come this way and calls `ensure_nonempty` itself.
Result finish(Result r) {
    if (r) {
        r->document.ensure_nonempty();
        load_embedded_fonts(r->document);
    }
    return r;
}

// The section of a new document on the region's paper, given to the formats that carry no page
// setup of their own.
doc::section::SectionProps default_section(const geom::Region& region) {
    doc::section::SectionProps page;
    const auto paper = region.paper_size();
    page.pageW = paper.width;
    page.pageH = paper.height;
    return page;
}

// Plain text, its last section the default one.
Result plain_text(std::string_view bytes, const doc::section::SectionProps& page) {
    auto d = formats::import_on("txt", bytes, page);
    if (!*d) return fail(d->error());
    return Opened{std::move(**d), false, {}};
}

// An HTML file read from disk takes its pictures from the files beside it.
Result html_from_disk(const fs::path& path, std::string_view bytes, const geom::Region& region) {
    // For "a/page.html" the pictures are looked up from "a"; a bare "page.html" has no parent, so
    // the current folder stands in.
    LocalImages images(path.has_parent_path() ? path.parent_path() : fs::path("."));
    doc::Losses losses;
    auto d = formats::html::read_on(
        formats::html::decode(bytes), [&](std::string_view source) { return images.resolve(source); },
        default_section(region), &losses);
    // Going over the budget is turned into the reader's own kind of error, so both leave by the
    // next line with the path in front. It is tested before any work is spent on fitting pictures.
    if (d)
        if (std::string over = doc::budget::over_budget(*d); !over.empty()) d = std::unexpected(std::move(over));
    if (!d) return fail(file_access::path_text(path) + ": " + d.error());
    fit_pictures(*d);
    d->ensure_nonempty();
    return Opened{std::move(*d), false, std::move(losses)};
}

Result open_json(std::string_view name, std::string_view bytes) {
    auto d = docjson::document_from_json(bytes);
    if (!d) return fail(std::string(name) + ": " + d.error().text());
    d->normalize_runs();
    return Opened{std::move(*d), false, {}};
}

Result open_xml(std::string_view bytes) {
    auto d = docx::read_xml(bytes);
    if (!d) return fail(d.error().message());
    return Opened{std::move(*d), false, {}};
}

// The order matters: the cases that need the name or the password come before the general table in
// `io_ext::open`, and an extension nobody takes falls through to the content.
Result by_extension(std::string_view name, std::string_view ext, std::string_view bytes,
                    std::optional<std::string_view> password, const doc::section::SectionProps& page) {
    if (ext == "json") return open_json(name, bytes);
    if (ext == "txt" || ext == "text") return plain_text(bytes, page);
    // `io_ext::open` takes these two extensions as well but passes no password, so they must be
    // caught before it.
    if (ext == "doc" || ext == "dot") return open_binary_doc(bytes, password);
    if (auto opened = io_ext::open(ext, bytes, page)) return std::move(*opened);
    return open_by_content(name, ext, bytes, password, page);
}

// Closes the descriptor on every way out of a function. Hand it on by reference: a copy would
// close the same number twice.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string failure(const fs::path& path, int err) { return file_access::path_text(path) + ": " + os_error(err); }

// Opens a checked path for reading: its metadata (links followed) in `st`.
std::expected<void, CmdError> open_for_read(const fs::path& path, Fd& fd, struct stat& st) {
    auto checked = QW_TRY(file_access::checked(path, false));
    // The checked path is opened, but failures quote the path as the caller gave it.
    fd.fd = ::open(checked.path.c_str(), O_RDONLY | O_CLOEXEC | checked.open_flags);
    if (fd.fd < 0) return fail(failure(path, errno));
    // Asked of the open descriptor, not of the path, so the type and size belong to the very file
    // that will be read even if the name is given to another one meanwhile.
    if (::fstat(fd.fd, &st) != 0) return fail(failure(path, errno));
    return {};
}

// Reads to the end of the file or to `limit` bytes, whichever comes first. Reaching the limit is
// no failure; a caller that must refuse longer files passes its maximum plus one and looks at the
// size it gets.
std::expected<std::string, CmdError> read_fd(const fs::path& path, int fd, std::size_t limit) {
    std::string out;
    // Room for all a file's stated size at once: grown as it is read, the text would be copied
    // at each doubling, each time into memory new to the process.
    struct stat st {};
    // The size is only a hint: pipes and devices state none that is useful, and a file may grow or
    // shrink while it is read. The limit caps the reservation, so reading the head of a huge file
    // stays cheap.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    char buf[1 << 16];
    while (out.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0) {
            // A signal broke off the call before it gave any data; the read is simply tried again.
            if (errno == EINTR) continue;
            return fail(failure(path, errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

std::string os_error(int err) { return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")"; }

std::string extension(std::string_view name) {
    // The folders go first, or the dot in "v1.2/readme" would yield "2/readme" as an extension.
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::size_t dot = name.rfind('.');
    // "notes." and "notes" give nothing, while ".json" gives "json".
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

namespace {

// A binary document's refusal for want of the right password.
bool is_password_failure(std::string_view text) {
    // Recognised by the wording of the binary reader's messages, so these phrases must change
    // together with them; otherwise the refusal would be wrapped as "not a document".
    return text.find("this document is protected with a password") != std::string_view::npos ||
           text.find("the password is incorrect") != std::string_view::npos;
}

}  // namespace

Result open_binary_doc(std::string_view bytes, std::optional<std::string_view> password) {
    const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const bool encrypted = docbin::is_encrypted(b);
    doc::Losses losses;
    auto d = docbin::read_with_password(b, password, &losses);
    if (!d) return fail(d.error().message());
    return Opened{std::move(*d), encrypted, std::move(losses)};
}

Result open_by_content(std::string_view name, std::string_view ext, std::string_view bytes,
                       std::optional<std::string_view> password, const doc::section::SectionProps& page) {
    switch (signature(bytes)) {
    case Signature::compound:
        // The compound container holds either an encrypted package or a legacy binary document,
        // and only this test tells them apart.
        if (crypto::is_encrypted(bytes)) return package(bytes, password);
        // A refusal over the password goes out as worded, since the file is a document; other
        // failures are reworded as a file that can not be opened.
        if (Result r = open_binary_doc(bytes, password); r || is_password_failure(r.error().message()))
            return r;
        else
            return fail(can_not_open(name, r.error().message()));
    case Signature::zip:
        return plain_package(bytes, name);
    case Signature::rtf: {
        doc::Losses losses;
        auto d = formats::import("rtf", bytes, &losses);
        if (!*d) return fail(d->error());  // the reader words its own refusal
        return Opened{std::move(**d), false, std::move(losses)};
    }
    case Signature::none:
        break;
    }
    // Text has no signature, so it is tried only after the others have been ruled out.
    if (formats::txt::is_text(bytes)) return plain_text(bytes, page);
    if (ext.empty()) return fail(std::string(name) + ": not a document or text file Velmarrow Dore can open");
    return fail(std::string(name) + ": unsupported format `." + std::string(ext) + "` (not a document or text file)");
}

namespace {

Result open_bytes_read(std::string_view name, std::string_view bytes, std::optional<std::string_view> password,
                       const geom::Region& region) {
    const doc::section::SectionProps page = default_section(region);
    const std::string ext = extension(name);
    if (ext.empty()) return finish(open_by_content(name, ext, bytes, password, page));
    // An encrypted package has the compound signature. Named ".doc" it would agree with its
    // extension below and reach the binary reader, so it is picked out first.
    if ((ext == "doc" || ext == "dot" || is_package_ext(ext)) && crypto::is_encrypted(bytes))
        return finish(package(bytes, password));
    Signature found = signature(bytes);
    Signature expected = expected_signature(ext);
    // Both sides must be known and differ: a zip named "report.doc" is opened by content, while a
    // zip named "page.html" stays with the reader for its extension.
    if (found != Signature::none && expected != Signature::none && found != expected)
        return finish(open_by_content(name, ext, bytes, password, page));
    return finish(by_extension(name, ext, bytes, password, page));
}

}  // namespace

Result open_bytes_in(std::string_view name, std::string_view bytes, std::optional<std::string_view> password,
                     const geom::Region& region) {
    // Text that references to declared or unknown entities stand for is left out by the XML
    // readers; the opening says so, as it does for the other things a reader leaves out.
    const std::uint64_t entities_before = xml::entities_left_out();
    // A damaged file opens with what its readers could read; the rest of it is named the same
    // way, so that a save does not write the part over the whole unasked.
    const std::uint64_t unread_before = xml::texts_left_unread();
    // The counters keep running from one opening to the next, so only the difference belongs to
    // this file: 5 before and 8 after means 3 entities left out. A failed opening has no losses to
    // add to.
    Result opened = open_bytes_read(name, bytes, password, region);
    if (const std::uint64_t entities = xml::entities_left_out() - entities_before; opened && entities)
        opened->losses.leave_out(doc::LeftOut::entity, static_cast<std::size_t>(entities));
    // Once for the file, however many of its parts are damaged.
    if (opened && xml::texts_left_unread() != unread_before) opened->losses.leave_out(doc::LeftOut::damagedText);
    return opened;
}

Result open_path_in(const fs::path& path, std::optional<std::string_view> password, const geom::Region& region) {
    Fd fd;
    struct stat st {};
    QW_TRY(open_for_read(path, fd, st));
    // Refuses a large regular file before any of it is read.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxOpenBytes)
        return fail(file_access::path_text(path) + ": file is larger than 2 GB");
    // Opening a folder for reading succeeds, so it has to be turned away here with the system's
    // own text.
    if (S_ISDIR(st.st_mode)) return fail(failure(path, EISDIR));
    // One byte beyond the maximum tells a file of exactly 2 GiB, which passes, from a longer one.
    // This also covers pipes and files that grew after their size was taken.
    auto bytes = QW_TRY(read_fd(path, fd.fd, kMaxOpenBytes + 1));
    if (bytes.size() > kMaxOpenBytes) return fail(file_access::path_text(path) + ": file is larger than 2 GB");
    // The bytes alone do not tell the folder its pictures lie in, so HTML is handled while the
    // path is still known.
    if (const std::string ext = extension(path.native()); ext == "htm" || ext == "html" || ext == "xhtml")
        return html_from_disk(path, bytes, region);
    return open_bytes_in(file_access::path_text(path), bytes, password, region);
}

// Gives the document alone: the losses and the encrypted flag are dropped, so a caller that must
// report them uses `open_path_in`.
std::expected<doc::Document, CmdError> open_path(const fs::path& path) {
    auto r = QW_TRY(open_path_in(path, std::nullopt, geom::Region{}));
    return std::move(r.document);
}

std::expected<doc::Document, CmdError> open_bytes(std::string_view name, std::string_view bytes) {
    auto r = QW_TRY(open_bytes_in(name, bytes, std::nullopt, geom::Region{}));
    return std::move(r.document);
}

std::expected<std::string, CmdError> read_file(const fs::path& path) {
    Fd fd;
    struct stat st {};
    QW_TRY(open_for_read(path, fd, st));
    if (S_ISDIR(st.st_mode)) return fail(failure(path, EISDIR));
    return read_fd(path, fd.fd, SIZE_MAX);
}

std::expected<std::string, CmdError> read_file_head(const fs::path& path, std::size_t count) {
    Fd fd;
    struct stat st {};
    QW_TRY(open_for_read(path, fd, st));
    if (S_ISDIR(st.st_mode)) return fail(failure(path, EISDIR));
    // A shorter file gives what it has, and a count of 0 gives an empty text.
    return read_fd(path, fd.fd, count);
}

std::expected<std::string, CmdError> read_file_capped(const fs::path& path, uint64_t cap, std::string_view noun) {
    Fd fd;
    struct stat st {};
    QW_TRY(open_for_read(path, fd, st));
    // Folders, pipes and devices are all refused, as their stated size says nothing about how much
    // would be read.
    if (!S_ISREG(st.st_mode)) return fail(file_access::path_text(path) + ": not a file");
    // The message counts in units of 1,048,576 bytes, rounded down: a cap of 5,242,880 reads "5
    // MB".
    if (static_cast<uint64_t>(st.st_size) > cap)
        return fail(file_access::path_text(path) + ": the " + std::string(noun) + " is larger than " +
                    std::to_string(cap / 1048576) + " MB");
    // The file may have grown since its size was taken, so one byte over the cap is asked for and
    // the length is tested again.
    auto bytes = read_fd(path, fd.fd, cap + 1);
    if (bytes && bytes->size() > cap)
        return fail(file_access::path_text(path) + ": the " + std::string(noun) + " is larger than " +
                    std::to_string(cap / 1048576) + " MB");
    return bytes;
}

// False also stands for a refused path, a missing file or a folder, so it does not prove that the
// file has content.
bool is_empty_file(const fs::path& path) {
    auto checked = file_access::checked(path, false);
    if (!checked) return false;
    struct stat st {};
    // With flags set the path is already resolved, so a link found there now was put in later;
    // `lstat` sees the link itself, which is not a regular file. Without flags, links are followed
    // as usual.
    int rc = checked->open_flags ? ::lstat(checked->path.c_str(), &st) : ::stat(checked->path.c_str(), &st);
    return rc == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

}  // namespace quirewell::engine::io

namespace quirewell::engine::io_ext {

// Uses helpers from the unnamed namespace above, so it has to stay in this source file.
std::optional<io::Result> open(std::string_view ext, std::string_view bytes, const doc::section::SectionProps& page) {
    // Without a name a failure keeps the reader's own words.
    if (ext == "docx" || ext == "docm" || ext == "dotx" || ext == "dotm") return io::plain_package(bytes, std::nullopt);
    if (ext == "doc" || ext == "dot") return io::open_binary_doc(bytes, std::nullopt);
    if (ext == "xml") return io::open_xml(bytes);
    doc::Losses losses;
    auto d = formats::import_on(ext, bytes, page, &losses);
    // Two layers: an empty outer result means no reader takes the extension, which sends
    // `by_extension` on to the content, while an error inside is a reader's refusal and ends the
    // opening.
    if (!d) return std::nullopt;
    if (!*d) return fail(d->error());  // the reader words its own refusal
    io::fit_pictures(**d);
    return io::Opened{std::move(**d), false, std::move(losses)};
}

}  // namespace quirewell::engine::io_ext
