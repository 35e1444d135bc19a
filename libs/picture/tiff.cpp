// TIFF through libtiff: the first directory's size, and its image as stored (the Orientation
// tag is not applied), within the limits.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "picture/decoders.hpp"

namespace quirewell::picture::detail {
namespace {

// Reads a TIFF held in memory by giving libtiff a set of callbacks over a byte view and a
// position, instead of a file. The information call and the decoder each put this state on their
// own stack, open a handle on it, read the size tags and close the handle before returning. The
// handle keeps a pointer to the state, so the state must outlive it. The decoder goes on to let
// libtiff's RGBA interface convert the stored samples, then repacks the result as straight-alpha
// bytes.
struct TiffMem {
    Bytes data;
    toff_t pos = 0;
};

tsize_t t_read(thandle_t h, tdata_t buf, tsize_t len) {
    auto* m = static_cast<TiffMem*>(h);
    // Stopping at or past the end also keeps the subtraction below from wrapping. With 10 bytes
    // and the position at 8, a request for 4 copies 2, and the next one returns 0.
    if (m->pos >= m->data.size() || len <= 0) return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), m->data.size() - m->pos);
    std::memcpy(buf, m->data.data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}
tsize_t t_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t t_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMem*>(h);
    // The offset type is unsigned, so a backward seek works by wraparound: from 10, an offset of
    // -4 gives 6. A position past the end is accepted here, and t_read then returns 0.
    const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->data.size() : 0;
    m->pos = base + off;
    return m->pos;
}
int t_close(thandle_t) { return 0; }
toff_t t_size(thandle_t h) { return static_cast<TiffMem*>(h)->data.size(); }
int t_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void t_unmap(thandle_t, tdata_t, toff_t) {}
// A nonzero return tells libtiff the message is handled, so its global handlers do not print it.
int t_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens the bytes with libtiff's allocations bounded and its messages silenced.
TIFF* open(TiffMem& mem, std::uint64_t max_alloc) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    // The cap of 2^40 is applied before the cast to a signed size, so a huge limit cannot turn
    // negative.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(std::min<std::uint64_t>(max_alloc, 1ull << 40)));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, t_quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, t_quiet, nullptr);
    TIFF* tif =
        TIFFClientOpenExt("picture", "rm", &mem, t_read, t_write, t_seek, t_close, t_size, t_map, t_unmap, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

}  // namespace

std::optional<Info> tiff_info(Bytes b) {
    TiffMem mem{b};
    TIFF* tif = open(mem, 64u << 20);
    if (!tif) return std::nullopt;
    std::uint32_t w = 0, h = 0;
    std::uint16_t extra_count = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The array belongs to the handle, so it is examined before TIFFClose. Only the first extra
    // sample counts, and one of unspecified meaning is not alpha.
    const bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) == 1 && extra_count > 0 && extra &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    TIFFClose(tif);
    if (w == 0 || h == 0) return std::nullopt;
    return Info{Format::tiff, w, h, alpha};
}

std::optional<Image> tiff_decode(Bytes data, const Limits& lim) {
    TiffMem mem{data};
    TIFF* tif = open(mem, lim.max_bytes);
    if (!tif) return std::nullopt;
    std::optional<Image> result;
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    char emsg[1024];
    TIFFRGBAImage img;
    // The size is checked before anything is allocated for the pixels. The 0 asks libtiff to carry
    // on after read errors in the image data. TIFFRGBAImageEnd is due only once Begin has
    // succeeded.
    if (fits(w, h, lim, 4) && TIFFRGBAImageOK(tif, emsg) && TIFFRGBAImageBegin(&img, tif, 0, emsg)) {
        // Rows as stored, first row at the top: the requested orientation is the file's own.
        img.req_orientation = img.orientation;
        std::vector<std::uint32_t> raster(std::size_t(w) * h);
        if (TIFFRGBAImageGet(&img, raster.data(), w, h)) {
            Image out{w, h, {}};
            out.px.resize(raster.size() * 4);
            for (std::size_t i = 0; i < raster.size(); ++i) {
                const std::uint32_t v = raster[i];
                const std::uint8_t a = static_cast<std::uint8_t>(TIFFGetA(v));
                std::uint8_t* p = &out.px[i * 4];
                p[0] = static_cast<std::uint8_t>(TIFFGetR(v));
                p[1] = static_cast<std::uint8_t>(TIFFGetG(v));
                p[2] = static_cast<std::uint8_t>(TIFFGetB(v));
                p[3] = a;
                // The RGBA interface gives associated (premultiplied) colour; straighten it.
                if (a != 0 && a != 255)
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
            }
            result = std::move(out);
        }
        TIFFRGBAImageEnd(&img);
    }
    TIFFClose(tif);
    return result;
}

}  // namespace quirewell::picture::detail
