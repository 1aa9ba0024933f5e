#pragma once
// platform/print: what is drawn and where it goes. canvas is the drawing surface every output
// draws on; picture and metafile load pictures (metafiles are converted in a child by
// metafile_convert, whose records metafile_format reads); printers drives the print service's
// queues and the PDF printer.
//
// The printers of the system print service and the printer object, the one current printer
// that the system draws on. Paper bins and sizes carry the original platform's numeric codes
// (sizes: 1 letter, 5 legal, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5, 70 A6, ...; bins: 1 upper,
// 2 lower, 4 manual, 7 automatic, ...). Every sheet is laid out portrait, and each job sent to
// a queue carries its size, source and that orientation. A printer named "PDF" is always present: it writes each
// document as a PDF file into the "output" folder of the program folder; a queue of the print
// service that is itself named "PDF" is listed as "PDF (system)".
//
// A document opens with the first drawing on the printer and stays open across any number of
// print runs until EndDoc; until then its pages are held, so that KillDoc drops a document
// without printing any of it.
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/print/canvas.h"

class QPdfWriter;

namespace platform {

class PlatformError;

// What a caller laid a page out by: the kind of its copies (0 while none is given) and the values
// that place them, kept and compared as the values they are.
struct SheetLayout {
    int kind = 0;
    std::array<double, 9> values{};
    bool operator==(const SheetLayout &) const = default;
};

// What the print service says of one of its queues.
struct PrintQueue;

class PrinterCanvas : public Canvas {
public:
    ~PrinterCanvas() override;

    const QString &DeviceName() const { return deviceName_; }
    // Codes the printer accepts; setting any other raises 380. A queue offers the bins (paper
    // sources) and paper sizes the print service lists for it (every standard size when it lists
    // none, as a raw queue does); a source or size with no standard code (a label roll, a form of
    // the printer's own) gets one from 256 on, in the queue's order. A queue starts with the size
    // and source the print service gives as its defaults.
    QList<int> paperBins() const;
    QList<int> paperSizes() const;
    int PaperBin() const { return paperBin_; }
    int PaperSize() const { return paperSize_; }
    void setPaperBin(int code);
    void setPaperSize(int code);

    // Drawings made on this printer since it became current; a run that adds none put nothing on paper.
    long drawings() const { return drawings_; }
    // Page number of the document in progress (1 before anything is drawn).
    int Page() const;
    bool documentOpen() const { return !pages_.empty(); }
    // Ends the page; the next drawing starts a new one. Nothing happens without an open document.
    void NewPage();
    // Prints the document and closes it; harmless without an open document. 482 when it cannot be
    // printed or the print service refuses it (the document is kept, so it can be tried again or
    // dropped), 484 when the printer is no longer set up in the system. A queue takes one paper
    // size and bin per job, so the document goes as one job per run of pages alike in both; it is
    // one unit all the same: when the service refuses a job, the jobs it took before are withdrawn
    // and the whole document is kept. A job the service says it has begun (processing or
    // completed) can no longer be withdrawn; a job it no longer knows (its queue deleted, the
    // service restarted) may or may not have printed. The pages of either leave the document
    // (another try could print them twice), those who asked are told them (whenPartPrinted), and
    // the refusal says what they answer.
    void EndDoc();
    // The number in its document of the page the last drawing went on, counted from 1 as the pages
    // were begun (a page keeps its number when pages before it leave the document); 0 when none.
    int pageOfLastDrawing() const { return pages_.empty() ? 0 : pages_.back().serial; }
    // Asks to be told, when the print service refused the document part-way, the numbers of its
    // pages that printed all the same, and of those that perhaps printed (their job is no longer
    // known to the service); the text answered (what they were, for the clerk) is added to the
    // refusal. Forgotten when the document is printed or dropped.
    using PartPrinted = std::function<QString(const std::vector<int> &printed, const std::vector<int> &perhaps)>;
    void whenPartPrinted(PartPrinted handler);
    // What the caller says the page in progress was laid out by (drawn on and not yet ended), kept
    // with the page: whatever ends the page (a new page, the end or drop of its document, another
    // printer) forgets it with the page. Of kind 0 while no page is in progress; nothing is kept then.
    SheetLayout sheetOfPage() const;
    void setSheetOfPage(const SheetLayout &sheet);
    // Drops the document in progress unprinted; those who asked are told, after it is gone.
    void KillDoc();
    // Asks to be told should the document in progress be dropped unprinted (KillDoc); forgotten
    // once it is printed. Without an open document nothing is asked.
    void whenDropped(std::function<void()> handler);
    // Asks to be told once the document in progress is printed: for the PDF printer after its
    // file was written, synced to the disk and put in place, for a queue after the print service
    // took every job of it. Forgotten when it is dropped. Without an open document nothing is asked.
    void whenWritten(std::function<void()> handler);
    // Documents this printer has printed (written or handed to the print service).
    long documentsPrinted() const { return documentsPrinted_; }
    // The PDF printer: the file that the last EndDoc wrote ("" for other printers or before any).
    const QString &lastDocument() const { return lastDocument_; }

    double ScaleWidth() const override;
    double ScaleHeight() const override;

protected:
    void draw(const DrawOp &op) override;
    const QPaintDevice &device() const override;

private:
    friend PrinterCanvas &Printer();
    friend void setPrinter(const QString &deviceName);
    PrinterCanvas(const QString &deviceName);

    // A held page. Nearly all of a long document's operations are texts, so a text is kept small:
    // its characters in the page's one string, one text's after another's, its font as an index
    // into the document's fonts. A line, box, circle or picture keeps only what it draws with, and
    // how many of the page's texts were drawn before it.
    struct HeldText {
        QPointF corner; // exact: texts are laid out in fractions of a device dot
        ColorNumber color;
        uint16_t font;   // WideText: the font and the length are the page's next in `wideTexts`
        uint16_t length; // of its characters
    };
    static constexpr uint16_t WideText = 0xFFFF;
    // A text whose font index or length does not fit in a HeldText (a text of more characters
    // than that, a document of more fonts).
    struct HeldWideText {
        int32_t font;
        qsizetype length;
    };
    struct HeldShape {
        QPointF p1, p2;
        ColorNumber color, fillColor;
        int32_t textsBefore;
        uint16_t drawWidth; // the canvas allows 1..32767
        uint8_t kind;       // an Image's picture is the page's next in `pictures`
        uint8_t drawStyle : 4, fillStyle : 4; // the canvas allows 0..6 and 0..7
    };
    // A long document holds a hundred thousand texts and more.
    static_assert(sizeof(HeldText) <= 24 && sizeof(HeldShape) <= 48);
    struct PageContent {
        QPageLayout layout;
        int size;
        int bin;
        QString characters;
        std::vector<HeldText> texts;
        std::vector<HeldShape> others;
        std::vector<HeldWideText> wideTexts;
        std::vector<std::shared_ptr<const DrawPicture>> pictures;
        int serial = 0; // the page's number in its document
        SheetLayout sheet; // what its caller laid it out by
    };
    QSizeF drawingArea() const;
    QString pdfTarget() const;
    void startPage();
    int32_t fontIndex(const QFont &font);
    void dropPages();
    void applyPaperSize(int code);
    // Writes pages [first, last) as one PDF file with the title.
    void print(const QString &outputFile, const QString &title, size_t first, size_t last);
    void submitToQueue();
    // The parts the print service took before one could not be sent: withdrawn, or where the
    // printer has begun them or the service no longer knows them, their pages out of the document
    // and told; then the refusal, saying so.
    struct TakenPart {
        int job;
        size_t first, last;
    };
    [[noreturn]] void withdrawParts(const std::vector<TakenPart> &taken, const PlatformError &refusal);

    QString deviceName_;
    bool pdf_;
    std::unique_ptr<PrintQueue> queue_;
    std::unique_ptr<QPdfWriter> printer_;
    int paperBin_ = 7;
    int paperSize_ = 9;
    // A deque, so that a long document's pages are never moved (and so copied) as it grows.
    std::deque<PageContent> pages_;
    std::vector<QFont> fonts_; // the fonts of the held texts
    int32_t lastFont_ = -1;
    bool pageEnded_ = false;
    long drawings_ = 0;
    long documentsPrinted_ = 0;
    std::vector<std::function<void()>> whenDropped_;
    std::vector<std::function<void()>> whenWritten_;
    std::vector<PartPrinted> whenPartPrinted_;
    int pagesBegun_ = 0;
    QString lastDocument_;
};

// Device name of the built-in PDF printer.
inline const QString PdfPrinterName = QStringLiteral("PDF");
// Device name of the print service's queue named "PDF"; no queue name holds a space.
inline const QString SystemPdfPrinterName = QStringLiteral("PDF (system)");

// Device names of the printers in the system's order, the PDF printer last.
QStringList Printers();
// The system's default printer; the PDF printer when the system has none.
QString defaultPrinterName();

// The printer object (program-wide state of this module): the current printer, at first the default.
PrinterCanvas &Printer();
// Whether the printer object holds pages of a document not yet ended (no printer object is made).
bool documentPending();
// Makes the named printer current, with its own default settings. A document still open on the
// previous printer is printed first. 484 when the system has no printer of that name.
void setPrinter(const QString &deviceName);
// Back to the state at program start: no printer object yet (the next use takes the default
// printer), no one told of written documents or taken parts; a document in progress is dropped.
void resetPrinters();
// Told the full path of each document the PDF printer has written (after it is in place), so the
// user can be shown where it went. An empty handler tells no one.
void setDocumentWrittenHandler(std::function<void(const QString &path)> handler);
// Told the number of each job a queue has taken for a part of a document, before the next part
// is sent: where a test waits for the printer to begin a part. An empty handler tells no one.
void setPartTakenHandler(std::function<void(int job)> handler);

} // namespace platform
