/*
 * Records drawing as lists of operations, one list per page, and replays them onto a QPrinter when
 * the document is ended: into a PDF file in the output folder, or to a printer of the system.
 * draw() opens a page when something is drawn, NewPage() marks it ended, EndDoc() prints and
 * clears the pages, and KillDoc() drops them unprinted. The free functions share one current
 * canvas, which Printer() makes on first use and setPrinter() replaces after ending its document.
 */
#include "platform/printers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/paths.h"
#include "platform/runtime.h"

namespace platform {

namespace {

// Paper-size codes of the original platform and the page sizes they name.
struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
// No code and no page size stands here twice, so a lookup in either direction has one answer.
// paperSizes() reports codes in this order.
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

// Paper-bin codes of the original platform and the paper sources they name.
struct BinCode {
    int code;
    QPrinter::PaperSource source;
};
// Codes 12 and 13 have no row, so setPaperBin(12) is refused on a system printer.
const BinCode BinCodes[] = {
    {1, QPrinter::OnlyOne},        {2, QPrinter::Lower},          {3, QPrinter::Middle},
    {4, QPrinter::Manual},         {5, QPrinter::Envelope},       {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},           {8, QPrinter::Tractor},        {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat},   {11, QPrinter::LargeCapacity}, {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
};
constexpr int AutoBinCode = 7;

// The PDF printer draws at a printer's usual resolution.
constexpr int PdfDotsPerInch = 600;

// The result points into the table itself, or is null when no row matches; the first match wins.
template <typename Row, size_t N, typename Match>
const Row *findRow(const Row (&table)[N], Match match)
{
    for (const Row &row : table)
        if (match(row))
            return &row;
    return nullptr;
}

// A page size without a row becomes 256, which has no row either, so setPaperSize() refuses that
// code.
int paperCodeOf(QPageSize::PageSizeId id)
{
    const PaperCode *p = findRow(PaperCodes, [id](const PaperCode &r) { return r.id == id; });
    return p ? p->code : UserPaperCode;
}

const PaperCode *paperOfCode(int code)
{
    return findRow(PaperCodes, [code](const PaperCode &r) { return r.code == code; });
}

const BinCode *binOfCode(int code)
{
    return findRow(BinCodes, [code](const BinCode &r) { return r.code == code; });
}

// A source without a row is reported as automatic, code 7.
int binCodeOf(QPrinter::PaperSource source)
{
    const BinCode *b = findRow(BinCodes, [source](const BinCode &r) { return r.source == source; });
    return b ? b->code : AutoBinCode;
}

// Made on first call and returned by reference, so callers can test, fill, replace or empty the
// one shared slot.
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

} // namespace

// The PDF printer is set up without asking the system. Any other name must be known to
// QPrinterInfo, or the constructor throws before a QPrinter is made.
PrinterCanvas::PrinterCanvas(const QString &deviceName)
    : Canvas(0, 0xFFFFFF), deviceName_(deviceName), pdf_(deviceName == PdfPrinterName)
{
    if (pdf_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setResolution(PdfDotsPerInch);
        // Full-page mode with no margins puts the origin at the sheet's corner, which is why
        // drawingArea() measures the full sheet for PDF.
        printer_->setFullPage(true);
        printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
        printer_->setPageSize(QPageSize(QPageSize::A4));
        // The code PaperCodes gives A4, the size set just above; the two must change together.
        paperSize_ = 9;
        paperBin_ = AutoBinCode;
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
    if (info.isNull())
        throw PlatformError(errPrinterNotSetUp);
    printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Drawing starts at the printable area's corner, as on the original printers.
    printer_->setFullPage(false);
    paperSize_ = paperCodeOf(printer_->pageLayout().pageSize().id());
    paperBin_ = binCodeOf(printer_->paperSource());
}

PrinterCanvas::~PrinterCanvas() = default;

// Needs no null check: the constructor either fills printer_ or throws.
const QPaintDevice &PrinterCanvas::device() const { return *printer_; }

// A system printer is asked anew on each call, and its sizes are given in table order. The inner
// break keeps a code from being listed twice when the printer reports several sizes with one id.
QList<int> PrinterCanvas::paperSizes() const
{
    QList<int> codes;
    if (pdf_) {
        for (const PaperCode &p : PaperCodes)
            codes.append(p.code);
        return codes;
    }
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(deviceName_).supportedPageSizes();
    for (const PaperCode &p : PaperCodes)
        for (const QPageSize &s : sizes)
            if (s.id() == p.id) {
                codes.append(p.code);
                break;
            }
    return codes;
}

QList<int> PrinterCanvas::paperBins() const
{
    QList<int> codes;
    if (pdf_)
        codes.append(AutoBinCode);
    else
        for (const BinCode &b : BinCodes)
            codes.append(b.code);
    return codes;
}

// The code is noted before it is checked, so a refused one is noted too.
void PrinterCanvas::setPaperBin(int code)
{
    note(QStringLiteral("PaperBin=") + QString::number(code));
    if (pdf_) {
        // The PDF printer has a single paper source: every bin code names it.
        if (code < 1)
            throw PlatformError(errInvalidPropertyValue);
        paperBin_ = code;
        return;
    }
    const BinCode *bin = binOfCode(code);
    if (!bin)
        throw PlatformError(errInvalidPropertyValue);
    printer_->setPaperSource(bin->source);
    paperBin_ = code;
}

// The code must have a row in the table and be among the sizes this printer supports. A page
// already begun keeps its size, since draw() stored it with the page: after drawing on A4, setting
// code 8 and calling NewPage(), the next drawing opens an A3 page.
void PrinterCanvas::setPaperSize(int code)
{
    note(QStringLiteral("PaperSize=") + QString::number(code));
    const PaperCode *paper = paperOfCode(code);
    if (!paper || !paperSizes().contains(code))
        throw PlatformError(errInvalidPropertyValue);
    printer_->setPageSize(QPageSize(paper->id));
    paperSize_ = code;
}

// The size is in twips, 1440 to the inch: a PDF sheet of A4, 210 mm wide, gives 210 * 1440 / 25.4,
// about 11906, where 595 whole points would give 11900.
QSizeF PrinterCanvas::drawingArea() const
{
    // Millimetres keep the fractions that whole points would lose.
    const QPageLayout layout = printer_->pageLayout();
    const QRectF area = pdf_ ? layout.fullRect(QPageLayout::Millimeter) : layout.paintRect(QPageLayout::Millimeter);
    return area.size() * (TwipsPerInch / 25.4);
}

double PrinterCanvas::ScaleWidth() const { return drawingArea().width(); }
double PrinterCanvas::ScaleHeight() const { return drawingArea().height(); }

// An ended page counts as if the next were already open: nothing drawn gives 1, one page drawn
// gives 1, and NewPage() after it gives 2, which stays 2 once drawing opens that page.
int PrinterCanvas::Page() const
{
    return std::max<int>(1, int(pages_.size()) + (pageEnded_ ? 1 : 0));
}

// The page is opened here and not in NewPage(), so it takes the paper size in force at its first
// drawing.
void PrinterCanvas::draw(const DrawOp &op)
{
    ++drawings_;
    if (pages_.empty() || pageEnded_) {
        pages_.push_back({printer_->pageLayout().pageSize(), {}});
        pageEnded_ = false;
    }
    pages_.back().ops.push_back(op);
}

// Before the first drawing this only resets the position. Drawing, two calls and drawing again
// give three pages, the middle one blank: the second call finds the page ended and adds an empty
// one.
void PrinterCanvas::NewPage()
{
    note(QStringLiteral("NewPage"));
    resetPosition();
    if (pages_.empty())
        return;
    // A page ended twice in a row leaves a blank page; a page ended last of all is not printed.
    if (pageEnded_)
        pages_.push_back({printer_->pageLayout().pageSize(), {}});
    pageEnded_ = true;
}

// Dropping the recorded pages is enough, because nothing reaches the printer before EndDoc().
void PrinterCanvas::KillDoc()
{
    note(QStringLiteral("KillDoc"));
    pages_.clear();
    pageEnded_ = false;
    resetPosition();
}

// The pages are cleared only after printing succeeds. When an error is thrown they stay recorded,
// so the document can be ended again or dropped with KillDoc().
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
        // The first try uses the plain name, the second turns "x.pdf" into "x_2.pdf". At n = 100
        // names are no longer skipped, so that round ends the loop, by success or by an error.
        for (int n = 1;; ++n) {
            const QString name = n == 1 ? target : target.chopped(4) + QStringLiteral("_%1.pdf").arg(n);
            if (QFileInfo::exists(name) && n < 100)
                continue;
            const QString temporary = temporaryNameBeside(name);
            try {
                // Printed under a temporary name and then renamed, so a half-written document does
                // not appear under its final name.
                print(temporary, QFileInfo(name).fileName());
                renameFile(temporary, name);
                lastDocument_ = name;
                break;
            } catch (const PlatformError &e) {
                QFile::remove(temporary);
                // The name was taken after the check above: the document is printed again under
                // the next number. Other platform errors reach the caller as a printer error.
                if (e.number() == errFileExists && n < 100)
                    continue;
                throw PlatformError(errPrinterError);
            } catch (...) {
                QFile::remove(temporary);
                throw;
            }
        }
    } else {
        // Asked again because the printer may have been removed since this canvas was made.
        if (QPrinterInfo::printerInfo(deviceName_).isNull())
            throw PlatformError(errPrinterNotSetUp);
        print(QString(), QStringLiteral("document"));
    }
    // Cleared before the handler runs, so anything it draws on this canvas begins a new document.
    pages_.clear();
    pageEnded_ = false;
    if (pdf_ && documentWritten())
        documentWritten()(lastDocument_);
}

// The name must end in the four characters ".pdf", which EndDoc() chops off to insert a number.
QString PrinterCanvas::pdfTarget() const
{
    const QString folder = QDir(programFolder()).filePath(QStringLiteral("output"));
    if (!QDir().mkpath(folder))
        throw PlatformError(errPrinterError, QStringLiteral("プリンタ エラーです。出力フォルダを作成できません。"));
    QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")) + QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

// Each page's size is set before the page starts, the first before begin() and the others before
// newPage(), because a size set later would not apply to a page already started. After a failure
// the remaining operations are skipped.
void PrinterCanvas::print(const QString &outputFile, const QString &title)
{
    const QPageSize size = printer_->pageLayout().pageSize();
    if (pdf_)
        printer_->setOutputFileName(outputFile);
    printer_->setDocName(title);
    printer_->setPageSize(pages_.front().size);
    QPainter painter;
    bool ok = painter.begin(printer_.get());
    for (size_t i = 0; ok && i < pages_.size(); ++i) {
        if (i > 0) {
            printer_->setPageSize(pages_[i].size);
            ok = printer_->newPage();
        }
        for (const DrawOp &op : pages_[i].ops)
            if (ok)
                paintDrawOp(painter, op, printer_->resolution(), true);
    }
    // end() stands first in the condition so that it runs even after a failure; the painter must
    // let go of the printer before its page size is set again.
    if (painter.isActive())
        ok = painter.end() && ok;
    // The replay changed the size; without this, paperSize_ and the pages drawn next would
    // disagree.
    printer_->setPageSize(size);
    if (!ok)
        throw PlatformError(errPrinterError);
}

// The PDF printer comes last and once, even if the system lists a printer of the same name.
QStringList Printers()
{
    QStringList names;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        if (name != PdfPrinterName)
            names.append(name);
    names.append(PdfPrinterName);
    return names;
}

QString defaultPrinterName()
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? PdfPrinterName : name;
}

// The reference holds until setPrinter() changes to another device or resetPrinters() is called;
// both destroy the canvas.
PrinterCanvas &Printer()
{
    if (!current())
        current().reset(new PrinterCanvas(defaultPrinterName()));
    return *current();
}

// Naming the current printer changes nothing and leaves its document open. Otherwise the new
// canvas is made before the old document is ended, so a printer that cannot be set up leaves the
// old one as it was; if EndDoc() throws, the old canvas stays current with its pages.
void setPrinter(const QString &deviceName)
{
    if (current() && current()->DeviceName() == deviceName)
        return;
    if (!Printers().contains(deviceName))
        throw PlatformError(errPrinterNotSetUp);
    std::unique_ptr<PrinterCanvas> next(new PrinterCanvas(deviceName));
    if (current())
        current()->EndDoc();
    current() = std::move(next);
}

// Pages not yet ended are lost, as destroying a canvas does not print them.
void resetPrinters()
{
    current().reset();
    documentWritten() = nullptr;
}

void setDocumentWrittenHandler(std::function<void(const QString &)> handler) { documentWritten() = std::move(handler); }

} // namespace platform
