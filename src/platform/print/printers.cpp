#include "platform/print/printers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cups/cups.h>
#include <cups/ppd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/codepage.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

namespace platform {

namespace {

// Paper-size codes of the original platform and the page sizes they name.
struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
const PaperCode PaperCodes[] = {
    {1, QPageSize::Letter},           {3, QPageSize::Tabloid},           {4, QPageSize::Ledger},
    {5, QPageSize::Legal},            {6, QPageSize::Statement},         {7, QPageSize::ExecutiveStandard},
    {8, QPageSize::A3},               {9, QPageSize::A4},                {11, QPageSize::A5},
    {12, QPageSize::JisB4},           {13, QPageSize::JisB5},            {14, QPageSize::Folio},
    {15, QPageSize::Quarto},          {19, QPageSize::Envelope9},        {20, QPageSize::Envelope10},
    {21, QPageSize::Envelope11},      {22, QPageSize::Envelope12},       {23, QPageSize::Envelope14},
    {27, QPageSize::EnvelopeDL},      {28, QPageSize::EnvelopeC5},       {29, QPageSize::EnvelopeC3},
    {30, QPageSize::EnvelopeC4},      {31, QPageSize::EnvelopeC6},       {32, QPageSize::EnvelopeC65},
    {33, QPageSize::EnvelopeB4},      {34, QPageSize::EnvelopeB5},       {35, QPageSize::EnvelopeB6},
    {36, QPageSize::EnvelopeItalian}, {37, QPageSize::EnvelopeMonarch},  {38, QPageSize::EnvelopePersonal},
    {42, QPageSize::B4},              {43, QPageSize::Postcard},         {69, QPageSize::DoublePostcard},
    {70, QPageSize::A6},              {71, QPageSize::EnvelopeKaku2},    {72, QPageSize::EnvelopeKaku3},
    {73, QPageSize::EnvelopeChou3},   {74, QPageSize::EnvelopeChou4},    {88, QPageSize::JisB6},
};
// A size the table does not name (a form of the printer's own).
constexpr int UserPaperCode = 256;

// Paper-bin codes of the original platform and the paper sources (media-source keywords) of the
// print service they name, the first the queue has winning. Keywords beyond the standard ones are
// those the print service makes of the usual tray names of printer descriptions.
struct BinCode {
    int code;
    const char *sources;
};
const BinCode BinCodes[] = {
    {1, "top"},           {2, "bottom"},          {3, "middle"},         {4, "manual by-pass-tray"},
    {5, "envelope"},      {6, "envelope-manual"}, {7, "auto"},           {8, "tractor"},
    {9, "small-format"},  {10, "large-format"},   {11, "large-capacity"}, {14, "main"},
    {15, "form-source"},
};
constexpr int AutoBinCode = 7;
// The first code of a source that no standard code names.
constexpr int UserBinCode = 256;

// The PDF printer draws at a printer's usual resolution.
constexpr int PdfDotsPerInch = 600;

template <typename Row, size_t N, typename Match>
const Row *findRow(const Row (&table)[N], Match match)
{
    for (const Row &row : table)
        if (match(row))
            return &row;
    return nullptr;
}

const PaperCode *paperOfCode(int code)
{
    return findRow(PaperCodes, [code](const PaperCode &r) { return r.code == code; });
}

// The standard code of a size in hundredths of a millimetre; UserPaperCode when none names it.
int paperCodeOfSize(int width, int length)
{
    // Sizes from printer descriptions are given in whole points, so allow a millimetre.
    for (const PaperCode &p : PaperCodes) {
        const QSizeF mm = QPageSize(p.id).size(QPageSize::Millimeter) * 100;
        if (std::abs(mm.width() - width) <= 100 && std::abs(mm.height() - length) <= 100)
            return p.code;
    }
    return UserPaperCode;
}

// The device name of a queue, and back.
QString deviceNameOfQueue(const char *queue)
{
    const QString name = QString::fromUtf8(queue);
    return name == PdfPrinterName ? SystemPdfPrinterName : name;
}

QByteArray queueOfDeviceName(const QString &deviceName)
{
    return (deviceName == SystemPdfPrinterName ? PdfPrinterName : deviceName).toUtf8();
}

std::unique_ptr<PrinterCanvas> &current()
{
    static std::unique_ptr<PrinterCanvas> printer;
    return printer;
}

std::function<void(const QString &)> &documentWritten()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

std::function<void(int)> &partTaken()
{
    static std::function<void(int)> handler;
    return handler;
}

// The PDF writer takes a buffer of several megabytes for each page it compresses and frees it
// again. Left to the allocator's defaults, such a block is mapped from the system and handed back
// for every page, and the page-table work costs more than drawing the page; blocks of that size
// are kept in the heap for reuse instead.
void keepLargeBlocks()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)kept;
#endif
}

// The system's reason for a failed write, in the words the file boxes use.
QString writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return errorDescription(errDiskFull);
    case EACCES:
    case EPERM: return QStringLiteral("書き込む権限がありません。");
    case EROFS: return QStringLiteral("読み取り専用のため書き込めません。");
    case ENOTDIR: return QStringLiteral("フォルダを作成できません。");
    default: return QStringLiteral("ディスクまたはネットワークのエラーです。");
    }
}

// The same for an error the file routines raised by number.
int errnoOfError(int number)
{
    return number == errDiskFull ? ENOSPC : number == errPermissionDenied ? EACCES : EIO;
}

// The printer's error in the folder its document was to go to (named with a final "/"), with the reason.
PlatformError printerErrorIn(const QString &file, int error)
{
    return PlatformError::onFile(errPrinterError, QFileInfo(file).absolutePath() + u'/', writeFailureReason(error));
}

bool isPrinterErrorIn(const PlatformError &e) { return e.number() == errPrinterError && e.file().endsWith(u'/'); }

// The folder of the printed documents holds patients' names: owner and group only, whatever the
// umask, so no other user removes or replaces a document. A folder an earlier run left open to
// others is closed where this user owns it.
void makeOutputFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0) {
        if (::chmod(name.constData(), 0770) != 0)
            throw printerErrorIn(folder + QStringLiteral("/"), errno);
        return;
    }
    const int error = errno;
    struct stat st;
    if (error != EEXIST || ::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw printerErrorIn(folder + QStringLiteral("/"), error == EEXIST ? ENOTDIR : error);
    if (st.st_uid == ::geteuid() && (st.st_mode & 07))
        ::chmod(name.constData(), st.st_mode & 07770);
}

// The character a text layer should give for a glyph the writer names by `u`: the one the code
// page stores (the Microsoft form of 〜, −, ‖, —, ¢, £, ¬; ￥ for ¥, which it cannot hold).
char16_t storedCharacter(char16_t u)
{
    if (const char32_t form = cp932Form(char32_t(u)); form != u)
        return char16_t(form);
    if (!cp932Holds(u))
        if (const std::optional<QString> instead = cp932Instead(u); instead && instead->size() == 1 && cp932Holds(instead->at(0).unicode()))
            return instead->at(0).unicode();
    return u;
}

// The PDF writer maps each glyph of the text layer back to the lowest code point the font gives
// that glyph, and the IPA fonts draw ～ and 〜, ￥ and ¥ with one glyph each: a search or a copy of
// the page would find 〜 and ¥. Its character map is one write of its own; each single mapping of
// it gets the character stored. Every mapping keeps its length, so the document's offsets stand.
// A range of ten and more consecutive code points is left as written.
void storedCharactersInTextLayer(char *data, qint64 length)
{
    static const QByteArray head = QByteArrayLiteral("/CIDInit /ProcSet findresource begin\n");
    const QByteArrayView chunk(data, length);
    if (!chunk.startsWith(head) || !chunk.contains(QByteArrayLiteral("/Ordering (UCS)")))
        return;
    // Read and written in place: a map holds an entry for every glyph a long document uses.
    const auto hexAt = [&](qsizetype at, char16_t &value) {
        if (at + 6 > length || data[at] != '<' || data[at + 5] != '>')
            return false;
        unsigned v = 0;
        for (qsizetype i = at + 1; i < at + 5; ++i) {
            const char c = data[i];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0)
                return false;
            v = v * 16 + unsigned(digit);
        }
        value = char16_t(v);
        return true;
    };
    const auto putHex = [&](qsizetype at, char16_t value) {
        for (int i = 3; i >= 0; --i, value >>= 4)
            data[at + 1 + i] = "0123456789ABCDEF"[value & 0xF];
    };
    // Each line of a range block: "<first> <last> <code>" or "<first> <last> [<code> <code> ...]".
    for (qsizetype line = 0; line < length;) {
        qsizetype end = chunk.indexOf('\n', line);
        if (end < 0)
            end = length;
        char16_t first = 0, last = 0, code = 0;
        if (hexAt(line, first) && hexAt(line + 7, last) && line + 14 < end) {
            if (data[line + 14] == '[') {
                for (qsizetype at = line + 15; at < end && hexAt(at, code); at += 7)
                    putHex(at, storedCharacter(code));
            } else if (first == last && hexAt(line + 14, code)) {
                putHex(line + 14, storedCharacter(code));
            }
        }
        line = end + 1;
    }
}

// The file a document is written into. The PDF writer does not look at what its writes return
// and stops writing after the first that fails, so a full disk would leave a document cut short
// that the file itself reports as whole. Here every byte given is counted, every write to the file
// checked, and the end of the document is whole only when all of them reached the disk.
class DocumentFile : public QIODevice {
public:
    explicit DocumentFile(const QString &path) : path_(path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0)
            throw printerErrorIn(path_, errno);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~DocumentFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DocumentFile(const DocumentFile &) = delete;
    DocumentFile &operator=(const DocumentFile &) = delete;

    bool isSequential() const override { return true; }

    // Writes what is held, syncs the file to the disk and closes it; 482 naming the folder and the
    // reason when any write since the start failed or not every byte given arrived.
    void finish()
    {
        drain();
        if (!failure_ && ::fsync(fd_) != 0)
            failure_ = errno;
        if (::close(fd_) != 0 && !failure_)
            failure_ = errno;
        fd_ = -1;
        QIODevice::close();
        if (!failure_ && written_ != given_)
            failure_ = EIO;
        if (failure_)
            throw printerErrorIn(path_, failure_);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (failure_)
            return -1;
        given_ += length;
        held_.append(data, qsizetype(length));
        storedCharactersInTextLayer(held_.data() + held_.size() - length, length);
        if (held_.size() >= HeldBytes && !drain())
            return -1;
        return length;
    }

private:
    static constexpr qsizetype HeldBytes = 64 * 1024;

    bool drain()
    {
        qsizetype done = 0;
        while (!failure_ && done < held_.size()) {
            const ssize_t n = ::write(fd_, held_.constData() + done, size_t(held_.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                failure_ = n < 0 ? errno : ENOSPC;
            else
                done += n;
        }
        written_ += done;
        held_.clear();
        return !failure_;
    }

    QString path_;
    int fd_ = -1;
    QByteArray held_;
    qint64 given_ = 0;
    qint64 written_ = 0;
    int failure_ = 0;
};

} // namespace

struct PrintQueue {
    struct Size {
        int code;
        QPageSize page;
        QMarginsF margins; // millimetres, unprintable edges of the portrait sheet
        QByteArray media;  // the print service's name of the size
        cups_size_t listed; // the size and margins in hundredths of a millimetre, as the queue lists them
    };
    struct Bin {
        int code;
        QByteArray source; // empty: the queue names no sources, so none is asked for
    };
    QByteArray name;
    // Standard sizes first, in the order of their codes, then the queue's own sizes in its order.
    std::vector<Size> sizes;
    int defaultSize = 9;
    std::vector<Bin> bins;
    int defaultBin = AutoBinCode;

    const Size *size(int code) const
    {
        for (const Size &s : sizes)
            if (s.code == code)
                return &s;
        return nullptr;
    }
    const Bin *bin(int code) const
    {
        for (const Bin &b : bins)
            if (b.code == code)
                return &b;
        return nullptr;
    }

    // Reads the queue from the print service; null when it has no such queue.
    static std::unique_ptr<PrintQueue> read(const QByteArray &name);
};

namespace {

// Hundredths of a millimetre of a standard size, as the print service measures sizes.
QSize hundredthsOfMillimetre(const PaperCode &paper)
{
    const QSizeF mm = QPageSize(paper.id).size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() * 100), qRound(mm.height() * 100));
}

PrintQueue::Size sizeOf(const cups_size_t &size, int code)
{
    const PaperCode *paper = paperOfCode(code);
    return {code,
            paper ? QPageSize(paper->id) : QPageSize(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter),
            QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0),
            QByteArray(size.media), size};
}

// Where a size stands in the queue's own list of its sizes (media-supported, in the order the
// printer description or the printer gives them); the end of the list when it is not there.
int placeInQueue(cups_dest_t *dest, cups_dinfo_t *info, ipp_attribute_t *supported, const cups_size_t &size)
{
    const int count = supported ? ippGetCount(supported) : 0;
    for (int i = 0; i < count; ++i) {
        cups_size_t named;
        const char *name = ippGetString(supported, i, nullptr);
        if (name && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &named) &&
            (!strcmp(named.media, size.media) || (named.width == size.width && named.length == size.length)))
            return i;
    }
    return count;
}

// The sizes a queue lists, each standard size once (in the order of the codes) and then the sizes
// of its own (label rolls, custom forms) with codes from 256 in the queue's order.
std::vector<PrintQueue::Size> listedSizes(cups_dest_t *dest, cups_dinfo_t *info)
{
    std::vector<PrintQueue::Size> standard, own;
    // The print service hands its sizes out sorted by their dimensions, not in the queue's order.
    ipp_attribute_t *supported = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media");
    std::vector<std::pair<int, cups_size_t>> ownListed;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size;
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        // A range of custom sizes is no size of its own.
        if (!strncmp(size.media, "custom_m", 8) || size.width <= 0 || size.length <= 0)
            continue;
        // A borderless form of a size may come first; the ordinary one gives the printer's margins.
        cups_size_t ordinary;
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, size.media, CUPS_MEDIA_FLAGS_DEFAULT, &ordinary))
            size = ordinary;
        const int code = paperCodeOfSize(size.width, size.length);
        if (code != UserPaperCode) {
            if (std::none_of(standard.begin(), standard.end(), [&](const PrintQueue::Size &s) { return s.code == code; }))
                standard.push_back(sizeOf(size, code));
        } else if (std::none_of(ownListed.begin(), ownListed.end(),
                                [&](const auto &s) { return !strcmp(s.second.media, size.media); })) {
            ownListed.emplace_back(placeInQueue(dest, info, supported, size), size);
        }
    }
    std::stable_sort(ownListed.begin(), ownListed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[place, size] : ownListed)
        own.push_back(sizeOf(size, UserPaperCode + int(own.size())));
    std::sort(standard.begin(), standard.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    standard.insert(standard.end(), own.begin(), own.end());
    return standard;
}

// A queue that lists no sizes (a raw queue, a printer that answers none) takes every standard
// size, named as the print service names it, and leaves the margins to the printer.
std::vector<PrintQueue::Size> standardSizes()
{
    std::vector<PrintQueue::Size> sizes;
    for (const PaperCode &p : PaperCodes) {
        const QSize size = hundredthsOfMillimetre(p);
        const pwg_media_t *pwg = pwgMediaForSize(size.width(), size.height());
        if (!pwg || !pwg->pwg)
            continue;
        cups_size_t listed{};
        qstrncpy(listed.media, pwg->pwg, sizeof listed.media);
        listed.width = size.width();
        listed.length = size.height();
        sizes.push_back(sizeOf(listed, p.code));
    }
    std::sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.code < b.code; });
    return sizes;
}

const char *keywordOf(ipp_attribute_t *attribute)
{
    return attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
}

// A member of the queue's default media collection.
ipp_attribute_t *defaultMediaMember(cups_dest_t *dest, cups_dinfo_t *info, const char *member)
{
    ipp_attribute_t *col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    ipp_t *media = col && ippGetValueTag(col) == IPP_TAG_BEGIN_COLLECTION ? ippGetCollection(col, 0) : nullptr;
    return media ? ippFindAttribute(media, member, IPP_TAG_ZERO) : nullptr;
}

// The listed size of the given dimensions (hundredths of a millimetre); 0 when none is.
int listedCodeOfSize(const std::vector<PrintQueue::Size> &sizes, int width, int length)
{
    const int code = paperCodeOfSize(width, length);
    for (const PrintQueue::Size &s : sizes)
        if (s.code == code && code != UserPaperCode)
            return code;
    for (const PrintQueue::Size &s : sizes) {
        const QSizeF mm = s.page.size(QPageSize::Millimeter) * 100;
        if (std::abs(mm.width() - width) <= 100 && std::abs(mm.height() - length) <= 100)
            return s.code;
    }
    return 0;
}

// The code of the queue's default size: the user's own choice, else the queue's default as the
// print service reports it (the printer description's default for a queue made from one).
int defaultSizeCode(cups_dest_t *dest, cups_dinfo_t *info, const std::vector<PrintQueue::Size> &sizes)
{
    auto byMedia = [&](const char *media) -> int {
        if (!media || !*media)
            return 0;
        for (const PrintQueue::Size &s : sizes)
            if (s.media == media)
                return s.code;
        cups_size_t size;
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            return listedCodeOfSize(sizes, size.width, size.length);
        if (const pwg_media_t *pwg = pwgMediaForPWG(media))
            return listedCodeOfSize(sizes, pwg->width, pwg->length);
        return 0;
    };
    if (int code = byMedia(cupsGetOption("media", dest->num_options, dest->options)))
        return code;
    if (int code = byMedia(keywordOf(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media"))))
        return code;
    if (ipp_attribute_t *size = defaultMediaMember(dest, info, "media-size")) {
        ipp_t *dims = ippGetValueTag(size) == IPP_TAG_BEGIN_COLLECTION ? ippGetCollection(size, 0) : nullptr;
        ipp_attribute_t *x = dims ? ippFindAttribute(dims, "x-dimension", IPP_TAG_INTEGER) : nullptr;
        ipp_attribute_t *y = dims ? ippFindAttribute(dims, "y-dimension", IPP_TAG_INTEGER) : nullptr;
        if (x && y)
            if (int code = listedCodeOfSize(sizes, ippGetInteger(x, 0), ippGetInteger(y, 0)))
                return code;
    }
    // Without a default of its own the queue starts at A4, the sheets' usual size, else its first.
    if (std::any_of(sizes.begin(), sizes.end(), [](const PrintQueue::Size &s) { return s.code == 9; }))
        return 9;
    return sizes.empty() ? 9 : sizes.front().code;
}

// The default paper source of a queue made from a printer description: the print service does not
// report it, so it is read from the description, whose sources it lists in the same order.
QByteArray describedDefaultSource(const QByteArray &queue, ipp_attribute_t *sources)
{
    if (!sources)
        return {};
    char file[1024] = "";
    time_t modified = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const http_status_t got = cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.constData(), &modified, file, sizeof file);
#pragma GCC diagnostic pop
    if (got != HTTP_STATUS_OK || !*file)
        return {};
    QFile description(QFile::decodeName(file));
    QByteArray text;
    if (description.open(QIODevice::ReadOnly))
        text = description.read(16 * 1024 * 1024);
    description.close();
    ::unlink(file);
    for (const QByteArray &keyword : {QByteArrayLiteral("InputSlot"), QByteArrayLiteral("HPPaperSource")}) {
        QByteArray defaultChoice;
        QList<QByteArray> choices;
        for (QByteArray line : text.split('\n')) {
            line = line.trimmed();
            if (line.startsWith("*Default" + keyword + ":"))
                defaultChoice = line.mid(keyword.size() + 9).trimmed();
            else if (line.startsWith("*" + keyword + " ")) {
                const QByteArray rest = line.mid(keyword.size() + 2);
                const qsizetype end = rest.indexOf(':');
                QByteArray choice = rest.left(end < 0 ? rest.size() : end);
                if (const qsizetype slash = choice.indexOf('/'); slash >= 0)
                    choice.truncate(slash);
                choices.append(choice.trimmed());
            }
        }
        if (choices.isEmpty())
            continue;
        const qsizetype index = choices.indexOf(defaultChoice);
        if (index >= 0 && index < ippGetCount(sources))
            return ippGetString(sources, int(index), nullptr);
        return {};
    }
    return {};
}

} // namespace

std::unique_ptr<PrintQueue> PrintQueue::read(const QByteArray &name)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return nullptr;
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        cupsFreeDests(1, dest);
        return nullptr;
    }
    auto queue = std::make_unique<PrintQueue>();
    queue->name = name;
    queue->sizes = listedSizes(dest, info);
    if (queue->sizes.empty())
        queue->sizes = standardSizes();
    queue->defaultSize = defaultSizeCode(dest, info, queue->sizes);

    int userCode = UserBinCode;
    ipp_attribute_t *sources = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source");
    if (sources)
        for (int i = 0; i < ippGetCount(sources); ++i) {
            const QByteArray source(ippGetString(sources, i, nullptr));
            const BinCode *bin = findRow(BinCodes, [&](const BinCode &r) {
                return QByteArray(r.sources).split(' ').contains(source) && !queue->bin(r.code);
            });
            queue->bins.push_back({bin ? bin->code : userCode++, source});
        }
    if (queue->bins.empty())
        queue->bins.push_back({AutoBinCode, {}});
    queue->defaultBin = queue->bins.front().code;
    // The user's own choice, else the queue's default source as the print service reports it.
    QByteArray defaultSource = cupsGetOption("media-source", dest->num_options, dest->options);
    if (defaultSource.isEmpty())
        defaultSource = keywordOf(cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source"));
    if (defaultSource.isEmpty())
        defaultSource = keywordOf(defaultMediaMember(dest, info, "media-source"));
    if (defaultSource.isEmpty())
        defaultSource = describedDefaultSource(name, sources);
    for (const Bin &bin : queue->bins)
        if (!bin.source.isEmpty() && bin.source == defaultSource)
            queue->defaultBin = bin.code;
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return queue;
}

PrinterCanvas::PrinterCanvas(const QString &deviceName)
    : Canvas(0, 0xFFFFFF), deviceName_(deviceName), pdf_(deviceName == PdfPrinterName)
{
    if (!pdf_) {
        queue_ = PrintQueue::read(queueOfDeviceName(deviceName));
        if (!queue_)
            throw PlatformError(errPrinterNotSetUp);
    }
    // Every printer draws a PDF document; a queue's is handed to the print service. This writer
    // only holds the page layout and the metrics texts are measured with; each document is drawn
    // on a writer of its own file. A PDF writer, not a printer object, so that no print-service
    // plug-in is loaded and asked for its queues.
    printer_ = std::make_unique<QPdfWriter>(QString());
    printer_->setResolution(PdfDotsPerInch);
    if (pdf_) {
        applyPaperSize(9);
        paperBin_ = AutoBinCode;
    } else {
        // A queue starts with its own paper size and bin.
        applyPaperSize(queue_->defaultSize);
        paperBin_ = queue_->defaultBin;
    }
}

PrinterCanvas::~PrinterCanvas() = default;

const QPaintDevice &PrinterCanvas::device() const { return *printer_; }

QList<int> PrinterCanvas::paperSizes() const
{
    QList<int> codes;
    if (pdf_)
        for (const PaperCode &p : PaperCodes)
            codes.append(p.code);
    else
        for (const PrintQueue::Size &s : queue_->sizes)
            codes.append(s.code);
    return codes;
}

QList<int> PrinterCanvas::paperBins() const
{
    QList<int> codes;
    if (pdf_)
        codes.append(AutoBinCode);
    else
        for (const PrintQueue::Bin &b : queue_->bins)
            codes.append(b.code);
    return codes;
}

void PrinterCanvas::setPaperBin(int code)
{
    note(QStringLiteral("PaperBin=") + QString::number(code));
    // The PDF printer has a single paper source: every bin code names it.
    if (pdf_ ? code < 1 : !queue_->bin(code))
        throw PlatformError(errInvalidPropertyValue);
    paperBin_ = code;
}

void PrinterCanvas::setPaperSize(int code)
{
    note(QStringLiteral("PaperSize=") + QString::number(code));
    if (pdf_ ? !paperOfCode(code) : !queue_->size(code))
        throw PlatformError(errInvalidPropertyValue);
    applyPaperSize(code);
}

void PrinterCanvas::applyPaperSize(int code)
{
    if (pdf_) {
        printer_->setPageLayout(QPageLayout(QPageSize(paperOfCode(code)->id), QPageLayout::Portrait, QMarginsF()));
    } else {
        // The sheets are portrait whatever the queue's default (each job says so), within the
        // printer's own unprintable edges.
        const PrintQueue::Size &size = *queue_->size(code);
        printer_->setPageLayout(QPageLayout(size.page, QPageLayout::Portrait, size.margins, QPageLayout::Millimeter));
    }
    paperSize_ = code;
}

QSizeF PrinterCanvas::drawingArea() const
{
    // Millimetres keep the fractions that whole points would lose.
    return printer_->pageLayout().paintRect(QPageLayout::Millimeter).size() * (TwipsPerInch / 25.4);
}

double PrinterCanvas::ScaleWidth() const { return drawingArea().width(); }
double PrinterCanvas::ScaleHeight() const { return drawingArea().height(); }

int PrinterCanvas::Page() const
{
    return std::max<int>(1, int(pages_.size()) + (pageEnded_ ? 1 : 0));
}

void PrinterCanvas::startPage()
{
    // The page before is complete: it gives back what its growth reserved, and the next page,
    // most often laid out as it was, starts with room for as much, so that it neither grows in
    // steps nor leaves the steps' blocks behind.
    PageContent next{printer_->pageLayout(), paperSize_, paperBin_, {}, {}, {}, {}, {}, 0, {}};
    if (!pages_.empty()) {
        PageContent &done = pages_.back();
        done.characters.squeeze();
        done.texts.shrink_to_fit();
        done.others.shrink_to_fit();
        done.wideTexts.shrink_to_fit();
        done.pictures.shrink_to_fit();
        if (!done.characters.isEmpty()) // a string with room for nothing is still a block
            next.characters.reserve(done.characters.size());
        next.texts.reserve(done.texts.size());
        next.others.reserve(done.others.size());
    }
    next.serial = ++pagesBegun_;
    pages_.push_back(std::move(next));
}

int32_t PrinterCanvas::fontIndex(const QFont &font)
{
    // A page sets a few fonts in turn: the last one first, then the few others.
    if (lastFont_ >= 0 && fonts_[size_t(lastFont_)] == font)
        return lastFont_;
    const auto known = std::find(fonts_.begin(), fonts_.end(), font);
    lastFont_ = int32_t(known - fonts_.begin());
    if (known == fonts_.end())
        fonts_.push_back(font);
    return lastFont_;
}

void PrinterCanvas::dropPages()
{
    pages_.clear();
    pagesBegun_ = 0;
    whenPartPrinted_.clear();
    fonts_.clear();
    lastFont_ = -1;
}

void PrinterCanvas::draw(const DrawOp &op)
{
    ++drawings_;
    if (pages_.empty() || pageEnded_) {
        startPage();
        pageEnded_ = false;
    }
    PageContent &page = pages_.back();
    if (op.kind != DrawOp::Text) {
        if (op.kind == DrawOp::Image)
            page.pictures.push_back(op.picture);
        page.others.push_back({op.p1, op.p2, op.color, op.fillColor, int32_t(page.texts.size()), uint16_t(op.drawWidth),
                               uint8_t(op.kind), uint8_t(op.drawStyle), uint8_t(op.fillStyle)});
        return;
    }
    // An empty text opens the page and leaves no mark, so the held page need not keep it.
    if (op.text.isEmpty())
        return;
    const int32_t font = fontIndex(op.font);
    if (font < WideText && op.text.size() < WideText) {
        page.texts.push_back({op.p1, op.color, uint16_t(font), uint16_t(op.text.size())});
    } else {
        page.texts.push_back({op.p1, op.color, WideText, 0});
        page.wideTexts.push_back({font, op.text.size()});
    }
    page.characters.append(op.text);
}

void PrinterCanvas::NewPage()
{
    note(QStringLiteral("NewPage"));
    resetPosition();
    if (pages_.empty())
        return;
    // A page ended twice in a row leaves a blank page; a page ended last of all is not printed.
    if (pageEnded_)
        startPage();
    pageEnded_ = true;
}

SheetLayout PrinterCanvas::sheetOfPage() const { return pages_.empty() || pageEnded_ ? SheetLayout{} : pages_.back().sheet; }

void PrinterCanvas::setSheetOfPage(const SheetLayout &sheet)
{
    if (!pages_.empty() && !pageEnded_)
        pages_.back().sheet = sheet;
}

void PrinterCanvas::KillDoc()
{
    note(QStringLiteral("KillDoc"));
    dropPages();
    pageEnded_ = false;
    resetPosition();
    whenWritten_.clear();
    const std::vector<std::function<void()>> told = std::exchange(whenDropped_, {});
    for (const auto &handler : told)
        handler();
}

void PrinterCanvas::whenDropped(std::function<void()> handler)
{
    if (documentOpen())
        whenDropped_.push_back(std::move(handler));
}

void PrinterCanvas::whenWritten(std::function<void()> handler)
{
    if (documentOpen())
        whenWritten_.push_back(std::move(handler));
}

void PrinterCanvas::whenPartPrinted(PartPrinted handler)
{
    if (documentOpen())
        whenPartPrinted_.push_back(std::move(handler));
}

void PrinterCanvas::EndDoc()
{
    note(QStringLiteral("EndDoc"));
    resetPosition();
    if (pages_.empty()) {
        pageEnded_ = false;
        return;
    }
    if (pdf_) {
        // The name is unique to this moment; should another document have taken it, the next
        // free one. The document is titled with the name it is stored under, not the temporary one.
        const QString target = pdfTarget();
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? target : target.chopped(4) + QStringLiteral("_%1.pdf").arg(n);
            if (QFileInfo::exists(name) && n < 100)
                continue;
            const QString temporary = temporaryNameBeside(name);
            try {
                createPatientFile(temporary); // the writer fills it and keeps its mode
                print(temporary, QFileInfo(name).fileName(), 0, pages_.size());
                renameFile(temporary, name);
                lastDocument_ = name;
                break;
            } catch (const PlatformError &e) {
                QFile::remove(temporary);
                if (e.number() == errFileExists && n < 100)
                    continue;
                if (isPrinterErrorIn(e))
                    throw;
                throw printerErrorIn(name, errnoOfError(e.number()));
            } catch (...) {
                QFile::remove(temporary);
                throw;
            }
        }
    } else {
        submitToQueue();
    }
    dropPages();
    whenDropped_.clear();
    const std::vector<std::function<void()>> told = std::exchange(whenWritten_, {});
    ++documentsPrinted_;
    pageEnded_ = false;
    if (pdf_ && documentWritten())
        documentWritten()(lastDocument_);
    // Told only now: the printer is in its state after the document, whatever they do.
    for (const auto &handler : told)
        handler();
}

void PrinterCanvas::submitToQueue()
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue_->name.constData(), nullptr);
    if (!dest)
        throw PlatformError(errPrinterNotSetUp);
    cupsFreeDests(1, dest);
    // One part: the pages [at, last), alike in size and bin, as one job; its number.
    const auto sendPart = [this](size_t at, size_t last) {
        const PageContent &first = pages_[at];
        QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("soltena_XXXXXX.pdf")));
        if (!file.open())
            throw PlatformError(errPrinterError);
        file.close();
        print(file.fileName(), QStringLiteral("document"), at, last);

        // The size and the source go together as the job's media: a queue made from a printer
        // description takes its tray from there only, never from a media-source of its own.
        const cups_size_t &size = queue_->size(first.size)->listed;
        QByteArray media = QStringLiteral("{media-size={x-dimension=%1 y-dimension=%2} media-bottom-margin=%3 "
                                          "media-left-margin=%4 media-right-margin=%5 media-top-margin=%6")
                               .arg(size.width)
                               .arg(size.length)
                               .arg(size.bottom)
                               .arg(size.left)
                               .arg(size.right)
                               .arg(size.top)
                               .toLatin1();
        const QByteArray &source = queue_->bin(first.bin)->source;
        if (!source.isEmpty())
            media += " media-source=" + source;
        media += '}';
        cups_option_t *options = nullptr;
        int count = cupsAddOption("media-col", media.constData(), 0, &options);
        // The page is laid out portrait: a queue whose default is landscape must not turn it.
        count = cupsAddOption("orientation-requested", "3", count, &options);
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue_->name.constData(),
                                       QFile::encodeName(file.fileName()).constData(), "document", count, options);
        cupsFreeOptions(count, options);
        // A queue that refuses the job gives no job number.
        if (job <= 0)
            throw PlatformError(cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? errPrinterNotSetUp : errPrinterError);
        return job;
    };
    // The document counts only whole: when a part cannot be sent, the parts taken before are
    // withdrawn, and every page stays for another try.
    std::vector<TakenPart> taken;
    for (size_t at = 0; at < pages_.size();) {
        size_t last = at + 1;
        while (last < pages_.size() && pages_[last].size == pages_[at].size && pages_[last].bin == pages_[at].bin)
            ++last;
        try {
            taken.push_back({sendPart(at, last), at, last});
            if (partTaken())
                partTaken()(taken.back().job);
        } catch (const PlatformError &e) {
            withdrawParts(taken, e);
        }
        at = last;
    }
}

namespace {

// What became of a job of a document refused part-way.
enum class JobFate { Withdrawn, Begun, Unknown };

// The state the print service gives for a job of the queue, kept or ended; 0 when the service
// knows no such job (its queue was deleted, the service restarted and lost it) or cannot be asked.
int jobState(const char *queue, int job)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == job)
            state = jobs[i].state;
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return state;
}

// Begun only where the service says the job is printing or printed. A job it no longer knows, or
// that ended otherwise than we ended it, may have printed or not: no one can say which.
JobFate fateOf(int state)
{
    switch (state) {
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_COMPLETED:
        return JobFate::Begun;
    default:
        return JobFate::Unknown;
    }
}

// Withdraws a job of the queue that is still waiting; else what the service says became of it.
JobFate withdrawn(const char *queue, int job)
{
    const int state = jobState(queue, job);
    if (state != IPP_JSTATE_PENDING && state != IPP_JSTATE_HELD)
        return fateOf(state);
    if (cupsCancelJob2(CUPS_HTTP_DEFAULT, queue, job, 0) == IPP_STATUS_OK)
        return JobFate::Withdrawn;
    // Begun meanwhile, or gone: asked again.
    return fateOf(jobState(queue, job));
}

QString pageList(const std::vector<int> &pages)
{
    QStringList numbers;
    for (const int page : pages)
        numbers << QString::number(page);
    return numbers.join(u',');
}

} // namespace

void PrinterCanvas::withdrawParts(const std::vector<TakenPart> &taken, const PlatformError &refusal)
{
    std::vector<int> printed, perhaps;
    std::vector<bool> out(pages_.size(), false);
    for (const TakenPart &part : taken) {
        const JobFate fate = withdrawn(queue_->name.constData(), part.job);
        if (fate == JobFate::Withdrawn)
            continue;
        for (size_t i = part.first; i < part.last; ++i) {
            (fate == JobFate::Begun ? printed : perhaps).push_back(pages_[i].serial);
            out[i] = true;
        }
    }
    if (printed.empty() && perhaps.empty())
        throw refusal;
    for (size_t i = pages_.size(); i-- > 0;)
        if (out[i])
            pages_.erase(pages_.begin() + std::ptrdiff_t(i));
    QString description = refusal.description();
    if (!printed.empty())
        description += QStringLiteral("\r\n文書のページ %1 は印刷が始まっていたため、取り消せませんでした。").arg(pageList(printed));
    if (!perhaps.empty())
        description += QStringLiteral("\r\n文書のページ %1 は印刷サービスがそのジョブを見失ったため、印刷されたかどうか分かりません。"
                                      "プリンタを確かめてください。")
                           .arg(pageList(perhaps));
    for (const auto &handler : whenPartPrinted_) {
        const QString said = handler(printed, perhaps);
        if (!said.isEmpty())
            description += QStringLiteral("\r\n") + said;
    }
    throw refusal.file().isEmpty() ? PlatformError(refusal.number(), description)
                                   : PlatformError::onFile(refusal.number(), refusal.file(), description);
}

QString PrinterCanvas::pdfTarget() const
{
    const QString folder = QDir(programFolder()).filePath(QStringLiteral("output"));
    makeOutputFolder(folder);
    QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) + QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

void PrinterCanvas::print(const QString &outputFile, const QString &title, size_t first, size_t last)
{
    keepLargeBlocks();
    DocumentFile file(outputFile);
    // Drawing starts at the printable area's corner, as on the original printers.
    QPdfWriter writer(&file);
    writer.setResolution(PdfDotsPerInch);
    writer.setTitle(title);
    writer.setPageLayout(pages_[first].layout);
    QPainter painter;
    bool ok = painter.begin(&writer);
    if (ok) {
        DrawOpPainter drawing(painter, writer.resolution(), true);
        for (size_t i = first; i < last; ++i) {
            if (i > first) {
                writer.setPageLayout(pages_[i].layout);
                ok = writer.newPage();
                if (!ok)
                    break;
            }
            const PageContent &page = pages_[i];
            size_t text = 0, wide = 0, picture = 0;
            qsizetype from = 0;
            const auto textsUpTo = [&](size_t end) {
                for (; text < end; ++text) {
                    const HeldText &held = page.texts[text];
                    size_t font = held.font;
                    qsizetype length = held.length;
                    if (held.font == WideText) {
                        font = size_t(page.wideTexts[wide].font);
                        length = page.wideTexts[wide++].length;
                    }
                    drawing.paintText(held.corner, held.color, fonts_[font],
                                      QString::fromRawData(page.characters.constData() + from, length));
                    from += length;
                }
            };
            for (const HeldShape &held : page.others) {
                textsUpTo(size_t(held.textsBefore));
                DrawOp op;
                op.kind = DrawOp::Kind(held.kind);
                op.color = held.color;
                op.p1 = held.p1;
                op.p2 = held.p2;
                op.drawWidth = held.drawWidth;
                op.drawStyle = held.drawStyle;
                op.fillStyle = held.fillStyle;
                op.fillColor = held.fillColor;
                if (op.kind == DrawOp::Image)
                    op.picture = page.pictures[picture++];
                drawing.paint(op);
            }
            textsUpTo(page.texts.size());
        }
    }
    if (painter.isActive())
        ok = painter.end() && ok;
    file.finish();
    if (!ok)
        throw printerErrorIn(outputFile, EIO);
}

QStringList Printers()
{
    QStringList names;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // An instance is a set of options of a queue, not a printer of its own.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.append(deviceNameOfQueue(dests[i].name));
    cupsFreeDests(count, dests);
    names.append(PdfPrinterName);
    return names;
}

QString defaultPrinterName()
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return PdfPrinterName;
    const QString name = deviceNameOfQueue(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

PrinterCanvas &Printer()
{
    if (!current())
        current().reset(new PrinterCanvas(defaultPrinterName()));
    return *current();
}

bool documentPending() { return current() && current()->documentOpen(); }

void setPrinter(const QString &deviceName)
{
    if (current() && current()->DeviceName() == deviceName)
        return;
    // The PDF printer is always present: choosing it asks the print service nothing.
    if (deviceName != PdfPrinterName && !Printers().contains(deviceName))
        throw PlatformError(errPrinterNotSetUp);
    std::unique_ptr<PrinterCanvas> next(new PrinterCanvas(deviceName));
    if (current())
        current()->EndDoc();
    current() = std::move(next);
}

void resetPrinters()
{
    current().reset();
    documentWritten() = nullptr;
    partTaken() = nullptr;
}

void setDocumentWrittenHandler(std::function<void(const QString &)> handler) { documentWritten() = std::move(handler); }

void setPartTakenHandler(std::function<void(int)> handler) { partTaken() = std::move(handler); }

} // namespace platform
