#pragma once
// An opened word-processing package: part names to bytes, with lookups of parts, content types
// and relationships. Opening decompresses the whole archive (but for the parts it is asked to leave
// for later); afterwards no ZIP structure remains.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/tree.hpp"
#include "xml/view.hpp"
#include "zip/archive.hpp"
#include "zip/error.hpp"

namespace quirewell::zip {

// One relationship of a part. `target` is resolved to a part name (no leading "/") for an
// internal relationship and kept as written for an external one.
struct Rel {
    std::string id;
    std::string kind;
    std::string target;
    bool external = false;
    bool operator==(const Rel&) const = default;
};

// A part's relationships in the order of its ".rels" part.
struct Rels {
    std::vector<Rel> list;
    // The first relationship with exactly this id.
    const Rel* by_id(std::string_view id) const;
    bool operator==(const Rels&) const = default;
};

using PartMap = std::map<std::string, std::string, std::less<>>;

// A part an opening left to inflate (see `OpenOptions::defer_from`): its place in the package's
// parts stays empty until `inflate` fills it.
class DeferredPart {
public:
    const std::string& name() const { return name_; }
    // The size its entry declares.
    std::uint64_t declared_size() const { return entry_.size; }
    // Inflates the part into its place, within the package limits (a part over them fails as it
    // would have failed the opening). It touches nothing else of the package, so that it may run on
    // another thread while the package is used, as long as nothing reads this part meanwhile.
    ZipResult<void> inflate() &&;
    // The same, but for the checksum of a part inflated at once, left to the caller as
    // `read_entry` leaves it (the checksum its bytes must have; nothing when it was checked).
    ZipResult<std::optional<std::uint32_t>> inflate_unchecked() &&;

private:
    friend struct Package;
    std::string name_;
    std::string* into_ = nullptr;
    Entry entry_;
    std::string_view stored_;
    std::size_t limit_ = 0, reserve_ = 0;
};

struct OpenOptions {
    // A part whose entry declares this many bytes or more (0: none) is not inflated while the
    // package opens: it is named in `parts` with no bytes, and `Package::deferred` holds the work.
    // The archive's bytes must then outlive the package.
    std::size_t defer_from = 0;
};

struct Package {
    PartMap parts;
    std::vector<DeferredPart> deferred;

    Package() = default;
    Package(PartMap p) : parts(std::move(p)) {}  // NOLINT: implicit by design
    // A copy's deferred parts fill the copy's places.
    Package(const Package& other);
    Package& operator=(const Package& other);
    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;

    // Opens a ZIP archive held in memory, within the package limits.
    static ZipResult<Package> open(std::string_view bytes, const OpenOptions& options = {});
    // The deferred part of this name (as `get` finds it), taken out of `deferred`.
    std::optional<DeferredPart> take_deferred(std::string_view name);
    // Inflates every part still deferred. One that cannot be read goes, with a warning, as when
    // opening; one over the limits fails the package as it would have failed the opening.
    ZipResult<void> inflate_deferred();
    // Leaves a deferred part (as `get` finds it) out of `inflate_deferred`: it is inflated into its
    // place when `get` first asks for it, as `inflate_deferred` would have (a part over the limits
    // is then absent, and `held_fault` tells why). False when the part is not deferred or declares
    // more than its limit allows (then it stays deferred).
    bool hold(std::string_view name);
    // The bytes of a part held and not yet asked for, inflated straight into bytes of their own
    // (its place stays as it is, for `get`). Nothing when the part is not held, or when its entry
    // does not read whole as it declares: `get` then reads it as the opening would have.
    std::optional<std::vector<std::uint8_t>> held_bytes(std::string_view name) const;
    // The first fault over the limits met inflating a held part.
    const std::optional<ZipError>& held_fault() const { return held_fault_; }

    // The bytes of a part; a leading "/" is forgiven, and failing an exact match the first part
    // (in name order) equal ignoring ASCII case.
    const std::string* get(std::string_view name) const;
    // For a large part read once from front to back: gives the memory of the whole pages among
    // bytes [begin, end) of the part (as `get` finds it) back to the system; they read as zeros
    // afterwards. A part of `kLargePagesFrom` bytes or more is given back to the end of a large
    // page (archive.hpp) only. Gives the offset up to which memory was given back (`begin` when none was).
    std::size_t forget(std::string_view name, std::size_t begin, std::size_t end);
    // The part parsed as XML; nothing when the part is absent.
    ZipResult<std::optional<xml::El>> xml(std::string_view name) const;
    // The same as a read-only tree, whose views point into the package. bug65649.docx's styles
    // part (2.5 MB) parses so in 6 ms at 11 MiB, as owned elements in 17 ms at 23 MiB.
    ZipResult<std::optional<xml::Tree>> tree(std::string_view name) const;
    // The relationships of a part ("" for the package itself); never fails.
    Rels rels(std::string_view part) const;

private:
    // The place of a part `get` found, the held part there inflated first: nothing when it could
    // not be.
    const std::string* settled(const std::string* place) const;
    mutable std::vector<DeferredPart> held_;
    mutable std::optional<ZipError> held_fault_;
};

// Gives back the memory of a part read once from front to back as its reader is done with ranges
// of it, while the reader still needs a few bytes between two ranges (a start tag whose names are
// in use). Ranges come in order: each goes on from where the last ended, or leaves a gap after it
// that is kept until a later range leaves a gap again (the reader no longer needs the first by
// then). What lies before the first range is kept. Memory is given back in whole pages, for a
// part in large pages in whole large pages: one holding a kept byte stays, the others go, and
// every large page is given back whole, never split into small ones.
class ForgetBehind {
public:
    explicit ForgetBehind(const std::string& bytes) : bytes_(&bytes) {}
    // The reader needs nothing of bytes [from, to) (from at or after the end of the range before).
    void forget(std::size_t from, std::size_t to);

private:
    const std::string* bytes_;
    bool started_ = false;
    std::size_t asked_to_ = 0;  // the end of the last range
    std::size_t given_to_ = 0;  // given back from the first range's page on up to here
    bool gap_ = false;          // bytes [gap_from_, gap_to_) are kept
    std::size_t gap_from_ = 0, gap_to_ = 0;
    std::size_t after_to_ = 0;  // past the gap, given back from its page's end up to here
};

// The content-type table of a package.
struct ContentTypes {
    std::map<std::string, std::string, std::less<>> overrides;  // lower-cased part name
    std::map<std::string, std::string, std::less<>> defaults;   // lower-cased extension

    static ContentTypes read(const Package& package);
    std::optional<std::string_view> of(std::string_view part) const;
};

// Relationship types are the same when equal or when their last "/"-separated segments are.
bool rel_is(std::string_view a, std::string_view b);

// The relative target that leads from part `from` to part `to`.
std::string relative(std::string_view from, std::string_view to);

}  // namespace quirewell::zip

namespace quirewell::zip {

// A package's parts in writing order: (part name, bytes).
using PartList = std::vector<std::pair<std::string, std::string>>;

// Whether a part name may be written into a package: not empty, no leading "/", no backslash,
// no empty, "." or ".." segment, no control character and no drive or scheme colon in its first
// segment. Names read from a package are kept as they are; only safe ones are ever written back,
// because an unsafe one ("../x", "/etc/x", "C:x") would be unpacked outside the folder of whoever
// unzips the archive. The writers and the readers that carry parts into a later save check it.
bool safe_part_name(std::string_view name);

// How the OpenDocument writer has `zip_entries` write its entries beyond what it always does:
// the parts stored besides those it stores anyway, by the start of their names, and whether
// entries carry the Unix file mode 0644 or no file permissions at all.
struct ZipOptions {
    std::vector<std::string_view> stored_prefixes;
    bool permissions = true;
};

// The parts zipped in list order: pictures (.png, .jpg, .jpeg, .gif, .webp) and the parts
// `options` names stored, everything else deflated at level 6, every entry dated
// 1980-01-01 00:00:00, with Unix mode 0644 unless `options` says otherwise. A part whose name
// `safe_part_name` refuses is left out with a warning. Two entries of one name, or one of 4 GiB
// or more, fail the whole call.
ZipResult<std::string> zip_entries(const PartList& entries, const ZipOptions& options = {});

// Whether `Package::open` would open the parts zipped: none when it would, else its refusal, with
// the message opening gives (more entries, a larger part or more bytes in all than the package
// limits allow). A writer of documents checks before it zips: a save past those limits would
// report success and leave a file that no later open reads, the document lost with it.
ZipResult<void> openable(const PartList& entries);

}  // namespace quirewell::zip
