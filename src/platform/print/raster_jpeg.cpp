// JPEG pictures decoded through libjpeg a row at a time, the rows above the part passed over and
// each row cut to the part where the library can, then shrunk by area. A picture whose scans must all be held before a row comes out
// (progressive, or in several scans) is held only within the memory a decoding may take, and read
// only within a bound of work.
#include "platform/print/raster.h"
#include "platform/print/raster_reduce.h"

#include <cstdio> // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace platform {

namespace {

// Each scan of a picture held whole runs over the blocks of its components again, however little
// it holds: a damaged file of hundreds of scans over a large picture would take minutes. A scan's
// work is the coefficients it reads in every block of its components, with each block's visit
// weighed as VisitWork of them; the work of all scans together may not pass that of reading every
// coefficient of the largest picture held (MaxDecodedMegabytes of coefficients) six times over.
// Real files read each coefficient about twice, in about ten scans.
constexpr qint64 VisitWork = 16;
constexpr qint64 MostScanWork = (qint64(MaxDecodedMegabytes) << 20) / qint64(sizeof(JBLOCK)) * DCTSIZE2 * 6;

struct Failure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void failed(j_common_ptr info) { longjmp(reinterpret_cast<Failure *>(info->err)->jump, 1); }
// A file that ends, or whose image data ends, before its last row is cut, as a PNG that ends early
// is; the library's other warnings are remarks on files it reads whole.
void remarked(j_common_ptr info, int level)
{
    if (level < 0 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        failed(info);
}
// The work of the scans read so far, counted as each scan begins.
struct Progress {
    jpeg_progress_mgr manager;
    int scan = 0;
    qint64 work = 0;
};
void progressed(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    auto *progress = reinterpret_cast<Progress *>(info->progress);
    if (info->input_scan_number == progress->scan || info->comps_in_scan <= 0 || !jpeg_has_multiple_scans(info))
        return;
    progress->scan = info->input_scan_number;
    qint64 blocks = 0;
    for (int c = 0; c < info->comps_in_scan && c < MAX_COMPS_IN_SCAN; ++c)
        blocks += qint64(info->cur_comp_info[c]->width_in_blocks) * info->cur_comp_info[c]->height_in_blocks;
    progress->work += blocks * (std::max(0, info->Se - info->Ss + 1) + VisitWork);
    if (progress->work > MostScanWork)
        failed(common);
}

// One read of a JPEG; the library's structures go with it on every path.
class Reader {
public:
    explicit Reader(const QByteArray &bytes)
    {
        info_.err = jpeg_std_error(&failure_.manager);
        failure_.manager.error_exit = failed;
        failure_.manager.emit_message = remarked;
        progress_.manager.progress_monitor = progressed;
        if (setjmp(failure_.jump))
            return;
        jpeg_create_decompress(&info_);
        created_ = true;
        info_.progress = &progress_.manager;
        info_.mem->max_memory_to_use = long(MaxDecodedMegabytes) << 20;
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    }
    ~Reader()
    {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Runs a step of the library's work; false when the library found damage. The step's own frame
    // holds nothing to destroy, so the library's jump out of it is sound.
    template <class Step> bool guarded(Step &&step)
    {
        if (!created_)
            return false;
        if (setjmp(failure_.jump))
            return false;
        step();
        return true;
    }
    bool readHeader()
    {
        return guarded([this] { jpeg_read_header(&info_, TRUE); });
    }
    // The memory the picture's coefficients take when every scan must be held.
    qint64 heldBytes() const
    {
        if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info_)))
            return 0;
        qint64 bytes = 0;
        for (int c = 0; c < info_.num_components; ++c) {
            const jpeg_component_info &comp = info_.comp_info[c];
            const qint64 across = (qint64(info_.image_width) * comp.h_samp_factor + 8 * info_.max_h_samp_factor - 1) /
                                  (8 * info_.max_h_samp_factor);
            const qint64 down = (qint64(info_.image_height) * comp.v_samp_factor + 8 * info_.max_v_samp_factor - 1) /
                                (8 * info_.max_v_samp_factor);
            bytes += (across + comp.h_samp_factor) * (down + comp.v_samp_factor) * qint64(sizeof(JBLOCK));
        }
        return bytes;
    }

    jpeg_decompress_struct info_{};

private:
    Failure failure_{};
    Progress progress_{};
    bool created_ = false;
};

} // namespace

std::optional<Raster::Opened> checkJpeg(const QByteArray &jpeg, QSize &size, bool &scans)
{
    // Whatever follows the start marker is the library's to judge: a stray byte before the first
    // marker is passed over, as every reader does, not handed to another reader.
    if (!jpeg.startsWith("\xFF\xD8"))
        return std::nullopt;
    Reader reader(jpeg);
    if (!reader.readHeader())
        return Raster::Opened::NotAPicture;
    size = QSize(int(reader.info_.image_width), int(reader.info_.image_height));
    if (size.isEmpty())
        return Raster::Opened::NotAPicture;
    scans = reader.heldBytes() > 0;
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide ||
        reader.heldBytes() > qint64(MaxDecodedMegabytes) << 20)
        return Raster::Opened::TooLarge;
    return Raster::Opened::Picture;
}

QImage decodeJpegPart(const QByteArray &jpeg, const QRect &part, QSize size, QRectF &covered)
{
    if (size.isEmpty() || part.isEmpty())
        return {};
    Reader reader(jpeg);
    jpeg_decompress_struct &info = reader.info_;
    if (!reader.readHeader() || !QRect(0, 0, int(info.image_width), int(info.image_height)).contains(part))
        return {};
    // The library's own smaller scales are not means of areas (a ruled form comes out darker and
    // banded), so the rows are read at full size and shrunk here.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    JDIMENSION left = JDIMENSION(part.left()), width = JDIMENSION(part.width());
    if (!reader.guarded([&] {
            info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
            jpeg_start_decompress(&info);
            // The library starts a row at a block's edge.
            if (width < info.output_width)
                jpeg_crop_scanline(&info, &left, &width);
            if (part.top() > 0)
                jpeg_skip_scanlines(&info, JDIMENSION(part.top()));
        }))
        return {};
    const int from = part.left() - int(left); // the part's first pixel in a row decoded
    covered = QRectF(part);
    AreaReducer reducer(part, size);
    std::vector<QRgb> row(info.output_width);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        if (!reader.guarded([&] { jpeg_read_scanlines(&info, &line, 1); }))
            return {};
        if (cmyk) { // stored inverted, as the common writers store it
            for (QRgb &p : row) {
                const auto *c = reinterpret_cast<const uchar *>(&p);
                const int k = c[3];
                p = qRgb(k * c[0] / 255, k * c[1] / 255, k * c[2] / 255);
            }
        }
        reducer.addRow(y, row.data() + from);
    }
    return reducer.result();
}

} // namespace platform
