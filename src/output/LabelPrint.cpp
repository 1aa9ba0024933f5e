#include "output/LabelPrint.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "common/CommandLine.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/LabelOutput.h"
#include "output/OutputCommon.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/msgbox.h"
#include "platform/print/printers.h"

using namespace platform;

namespace soltena {

namespace {

using State = PrintPositionStateType;

// What tells the label routines from the name-plate routines.
struct PrintKind {
    QString paperKubun;
    int16_t State::*nextRow;
    int16_t State::*nextCol;
    int32_t State::*originX;
    int32_t State::*originY;
    int16_t State::*sheetUsed;
    int16_t State::*sheetFull;
    int16_t State::*blankStart;
    bool (*output)(int16_t, int16_t, int16_t);
    void (*startRead)();
    int16_t positionShown;   // kind given to NextPositionShow_Sub
    int16_t printerKind;     // kind given to PrinterSelect_Sub
    QString nothingPrinted;
    QString endDocFailure; // what the eject's error box tells the clerk
};

const PrintKind &labelKind()
{
    static const PrintKind k{QStringLiteral("2"), &State::DI_NextRow, &State::DI_NextCol, &State::DI_OriginX,
                             &State::DI_OriginY, &State::DI_SheetUsed, &State::DI_SheetFull, &State::DI_BlankStart,
                             LabelOutput_Sub, DI_StartPositionRead_Sub, 2, 1,
                             QStringLiteral("出力する「ラベル」はありません"),
                             QStringLiteral("ラベルの用紙排出ができませんでした。")};
    return k;
}

const PrintKind &namePlateKind()
{
    static const PrintKind k{QStringLiteral("1"), &State::NP_NextRow, &State::NP_NextCol, &State::NP_OriginX,
                             &State::NP_OriginY, &State::NP_SheetUsed, &State::NP_SheetFull, &State::NP_BlankStart,
                             NamePlateOutput_Sub, NP_StartPositionRead_Sub, 1, 0,
                             QStringLiteral("出力する「ネームプレート」はありません"),
                             QStringLiteral("ネームプレートの用紙排出ができませんでした。")};
    return k;
}

const QString DateTimeForm = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// One step of print-one: a printer that is not set up is told in the status bar and passed
// over; any other error asks. False after Cancel, which unloads the main window.
bool printOneStep(const std::function<void()> &f)
{
    const StepOutcome outcome = RunStep(f, {errPrinterNotSetUp}, ErrorBoxForm::File);
    if (outcome.passedError == errPrinterNotSetUp) {
        if (outputSources.sbrBar0_Panel1)
            outputSources.sbrBar0_Panel1(QStringLiteral("プリンタが正しく設定されていません"));
        return true;
    }
    if (outcome.cancelled && outputSources.frmMain_Unload)
        outputSources.frmMain_Unload();
    return outcome.ok();
}

// A position past the sheet's last column moves on to the next row, and past the last row of a
// sheet with fixed rows to the next sheet; a start beyond this sheet as well (a start set for
// another paper, such as the common format's before a patient's own) begins the next one at its
// corner. So no copy is ever printed off the sheet, nor a sheet left blank.
bool onTheSheet(const PrintKind &k, const LclsLabelPrtini_Paper &paper)
{
    State &s = PrintPositionState;
    const auto rowsEnded = [&] { return paper.NewPageUmu == 1 && s.*k.nextRow >= std::max<int16_t>(paper.TateSu, 1); };
    if (s.*k.nextCol >= std::max<int16_t>(paper.YokoSu, 1)) {
        s.*k.nextRow += 1;
        s.*k.nextCol = 0;
    }
    if (rowsEnded()) {
        s.*k.nextCol = 0;
        s.*k.sheetFull = 1;
        // A sheet end given up (a document the printer could not write, then Cancel) ends the run:
        // every later sheet would only ask again.
        bool ended = true;
        if (!printOneStep([&] { ended = k.output(OutputTarget_EndOfSheet, 0, 0); }) || !ended)
            return false;
        if (s.*k.nextCol >= std::max<int16_t>(paper.YokoSu, 1) || rowsEnded()) {
            s.*k.nextRow = 0;
            s.*k.nextCol = 0;
        }
    }
    return true;
}

bool printerDocumentOpen()
{
    try {
        return Printer().documentOpen();
    } catch (const PlatformError &) {
        return false;
    }
}

// A document given up unprinted (Cancel in a drawing's or the ejection's box) leaves its paper
// blank: the positions go back to where its first copy went, or the next document would begin
// with empty places where the dropped copies were.
void backToStartWhenDropped(const PrintKind &k, const State &atStart)
{
    Printer().whenDropped([&k, atStart] {
        PrintPositionState = atStart;
        NextPositionShow_Sub(k.positionShown);
    });
}

struct OwedStamp;
void oweOnce(const OwedStamp &stamp, int page);
long printerDrawings();
int printerPage();

// What a run's copies owe, and the pages of the open document they went on (0: none yet).
struct RunCopies {
    const OwedStamp *stamp = nullptr; // the output date the run stores, owed by every document that takes one of its copies
    int firstPage = 0, lastPage = 0;
};

// One copy at the next position. False when the run must not go on: a step was given up, or the
// copy's drawing was, which then takes no place on the sheet (its document is given up with it).
bool printOne(const PrintKind &k, int16_t target, RunCopies *run = nullptr)
{
    State &s = PrintPositionState;
    std::shared_ptr<LclsLabelPrtini_Paper> paper;
    float pitchX = 0, pitchY = 0;
    if (!printOneStep([&] {
            paper = PaperItem(k.paperKubun);
            pitchX = paper->Width + paper->WidthGap;
            pitchY = paper->Height + paper->HeightGap;
        }))
        return false;
    if (!paper)
        return true;
    if (!onTheSheet(k, *paper))
        return false;
    if (!printOneStep([&] {
            s.*k.originX = CLng(float(pitchX * float(s.*k.nextCol) + paper->Left));
            s.*k.originY = CLng(float(pitchY * float(s.*k.nextRow) + paper->Top));
        }))
        return false;
    const bool startsDocument = !printerDocumentOpen();
    const State atStart = s;
    bool drawn = true;
    const long drawnBefore = printerDrawings();
    if (!printOneStep([&] { drawn = k.output(target, 100, 0); }) || !drawn)
        return false;
    // Owed from the copy on, not from the end of the run: an end of the program before the run is
    // over (a box's キャンセル, a signal at a box) writes the copies, and their date with them.
    if (run && printerDrawings() != drawnBefore) {
        const int page = printerPage();
        if (startsDocument || run->firstPage == 0)
            run->firstPage = page;
        run->lastPage = page;
        if (run->stamp)
            oweOnce(*run->stamp, page);
    }
    // The page remembers the layout its copies were placed by, for a copy of another layout.
    Printer().setSheetOfPage(SheetOfPaper(k.paperKubun, *paper));
    if (startsDocument)
        backToStartWhenDropped(k, atStart);
    s.Shared_SheetUsed = 1;
    s.*k.sheetUsed = 1;
    s.*k.nextCol += 1;
    // A full row or sheet moves on at once, and the next sheet's start is brought onto it there.
    if (!onTheSheet(k, *paper))
        return false;
    if (PrinterShared()) {
        s.Shared_NextRow = s.*k.nextRow;
        s.Shared_NextCol = s.*k.nextCol;
    }
    return printOneStep([&] { NextPositionShow_Sub(k.positionShown); });
}

// Documents the printer has printed so far.
long printerDocumentsPrinted()
{
    try {
        return Printer().documentsPrinted();
    } catch (const PlatformError &) {
        return 0;
    }
}

// Whether a run's copies went anywhere: into a document printed during the run, or into the one
// the printer still holds. Copies whose every document was given up unprinted (a write the disk
// refused, then Cancel) were never output, and the run stamps no output date for them.
bool copiesKept(long printedBefore)
{
    try {
        return Printer().documentsPrinted() != printedBefore || Printer().documentOpen();
    } catch (const PlatformError &) {
        return false;
    }
}

// The output date of a run's copies that the printer still holds is owed until their document is
// written: only then is it an output. `store`: stored in the database once written (a run that
// saves the patient, or a clerk's save that took the stamp shown); otherwise it is the open
// patient's edit, shown in its box, which the clerk's save stores.
struct OwedStamp {
    QString kanjaNo;
    QDateTime at;
    QString text;   // as the box shows it
    QString before; // what the box showed before
    bool store = false;
    int firstPage = 0, lastPage = 0; // the pages of the open document its copies went on
};
using OwedStamps = std::vector<OwedStamp>;

// The stamps owed by the document in progress. The printer's own hooks hold them: dropped or
// written, the document lets them go, and so does a printer that is reset with it.
std::weak_ptr<OwedStamps> owedByOpenDocument;

void stampsWritten(const OwedStamps &owed)
{
    std::vector<OutputDateStamp> stored;
    for (const OwedStamp &s : owed)
        if (s.store)
            stored.push_back({s.kanjaNo, s.at});
    // A stamp only shown stays in its box, now as the clerk's edit of an output that took place.
    if (!stored.empty() && outputSources.OutputDates_Store)
        outputSources.OutputDates_Store(stored);
}

// A document given up unprinted was no output: the open patient's box that still shows its stamp
// shows what it showed before again.
void stampsDropped(const OwedStamps &owed)
{
    const QPointer<TextBox> box = outputSources.txtLabelLastOutputDate;
    for (auto s = owed.rbegin(); s != owed.rend(); ++s)
        if (box && KanjaRecord.KanjaNo == s->kanjaNo && box->text() == s->text)
            box->setText(s->before);
}

// Pages of a document the print service refused part-way that printed all the same (the printer
// had begun them): their copies were output, so their stamps are no longer owed but kept (stored,
// or left in the box), and the refusal names the patients whose labels printed. Pages whose job
// the service lost may have printed or not: their stamps are neither owed nor stored, the box
// shows what it showed before, and the refusal names those patients for the clerk to look at the
// printer.
QString stampsPrinted(OwedStamps &owed, const std::vector<int> &printed, const std::vector<int> &perhaps)
{
    const auto on = [](const OwedStamp &s, const std::vector<int> &pages) {
        return std::any_of(pages.begin(), pages.end(), [&](int p) { return p >= s.firstPage && p <= s.lastPage; });
    };
    OwedStamps kept, unknown;
    QStringList patients, perhapsPatients;
    std::erase_if(owed, [&](const OwedStamp &s) {
        if (on(s, printed)) {
            kept.push_back(s);
            if (!patients.contains(s.kanjaNo))
                patients << s.kanjaNo;
            return true;
        }
        if (on(s, perhaps)) {
            unknown.push_back(s);
            if (!perhapsPatients.contains(s.kanjaNo))
                perhapsPatients << s.kanjaNo;
            return true;
        }
        return false;
    });
    stampsWritten(kept);
    stampsDropped(unknown);
    QStringList said;
    if (!patients.isEmpty())
        said << QStringLiteral("次の患者のラベルは印刷されました：") + patients.join(QStringLiteral("、"));
    if (!perhapsPatients.isEmpty())
        said << QStringLiteral("次の患者のラベルは印刷されたかもしれません（プリンタを確かめてください）：") +
                    perhapsPatients.join(QStringLiteral("、"));
    return said.join(CrLf);
}

void owe(OwedStamp stamp)
{
    std::shared_ptr<OwedStamps> owed = owedByOpenDocument.lock();
    if (!owed) {
        owed = std::make_shared<OwedStamps>();
        Printer().whenWritten([owed] { stampsWritten(*owed); });
        Printer().whenDropped([owed] { stampsDropped(*owed); });
        Printer().whenPartPrinted([owed](const std::vector<int> &printed, const std::vector<int> &perhaps) {
            return stampsPrinted(*owed, printed, perhaps);
        });
        owedByOpenDocument = owed;
    }
    owed->push_back(std::move(stamp));
}

// Owes a run's stamp to the open document unless it owes it already; either way its copies reach
// the page given.
void oweOnce(const OwedStamp &stamp, int page)
{
    if (const std::shared_ptr<OwedStamps> owed = owedByOpenDocument.lock())
        for (OwedStamp &s : *owed)
            if (s.kanjaNo == stamp.kanjaNo && s.at == stamp.at && s.store == stamp.store) {
                s.lastPage = std::max(s.lastPage, page);
                return;
            }
    OwedStamp first = stamp;
    first.firstPage = first.lastPage = page;
    owe(std::move(first));
}

OwedStamp *owedShown(const QString &kanjaNo, const QString &shown)
{
    const std::shared_ptr<OwedStamps> owed = owedByOpenDocument.lock();
    if (!owed)
        return nullptr;
    for (auto s = owed->rbegin(); s != owed->rend(); ++s)
        if (!s->store && s->kanjaNo == kanjaNo && s->text == shown)
            return &*s;
    return nullptr;
}

// The date in a display box is still the saved one (compared to the second); a box that holds
// no date counts as changed by the user, unless no date was saved either (a new patient's first run).
bool showsSavedDate(const TextBox *box, const QDateTime &saved)
{
    if (!box)
        return false;
    if (!saved.isValid())
        return Trim(box->text()).isEmpty();
    const QDateTime shown = QDateTime::fromString(Trim(box->text()), DateTimeForm);
    if (!shown.isValid())
        return false;
    return shown == saved.addMSecs(-saved.time().msec());
}

// The controls that start a print or an eject are locked while a run prints, whichever window the
// run came from: the input window's and those of every preview open. Each comes back as it was
// before the run; the record buttons then as the open patient's mode gives them (a run that saved
// a new patient made it a stored one; a delete button must not offer itself for a patient that is
// not stored).
class RunLock {
public:
    RunLock(const PrintKind &k, bool fromPreview)
    {
        const OutputSources &src = outputSources;
        const bool label = &k == &labelKind();
        std::vector<QWidget *> controls = {src.stbTab1,   src.cmdPrintLabel, src.cmdDI_PrinterEndDoc, src.cmdNP_Print,
                                           src.cmdNP_PrinterEndDoc, src.cmdExit, src.cmdWrite, src.cmdDelete};
        if (frmLPreView)
            controls.insert(controls.end(), {&frmLPreView->cmdLPrePrintLabel, &frmLPreView->cmdLPrePrinterEndDoc});
        if (frmNPreView)
            controls.insert(controls.end(), {&frmNPreView->cmdNPrePrintLabel, &frmNPreView->cmdNPrePrinterEndDoc});
        // Each control's own setting is kept, not what its locked parent makes of it.
        for (QWidget *w : controls)
            if (w)
                held_.push_back({w, !w->testAttribute(Qt::WA_ForceDisabled)});
        for (const auto &[w, enabled] : held_)
            w->setEnabled(false);
        // The busy pointer stands over the window the run came from.
        if (!fromPreview)
            window_ = src.frmLabelInput.data();
        else if (label)
            window_ = frmLPreView;
        else
            window_ = frmNPreView;
        if (window_)
            setMousePointer(*window_, vbArrowHourglass);
    }
    ~RunLock()
    {
        if (window_)
            setMousePointer(*window_, vbDefault);
        for (const auto &[w, enabled] : held_)
            setControlEnabled(w, enabled);
        if (outputSources.RecordButtons_Follow)
            outputSources.RecordButtons_Follow();
    }
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> held_;
    QPointer<QWidget> window_;
};

void raise(int16_t &counter)
{
    if (counter < INT16_MAX)
        ++counter;
}

// Drawings on the current printer so far; a printer that cannot be set up has drawn none.
long printerDrawings()
{
    try {
        return Printer().drawings();
    } catch (const PlatformError &) {
        return 0;
    }
}

// The page of the open document the last copy went on.
int printerPage()
{
    try {
        return Printer().pageOfLastDrawing();
    } catch (const PlatformError &) {
        return 0;
    }
}

bool endDoc(const PrintKind &k);

// The one print run (or eject) in progress. Every way in, whichever window, menu, key or preview it
// comes from, passes the entries below, which take it before anything lets events run; a start
// meanwhile is ignored, since a run inside a run prints from positions the outer one is about to move.
bool runInProgress = false;

class OneRun {
public:
    OneRun() : taken_(!std::exchange(runInProgress, true)) {}
    ~OneRun()
    {
        if (taken_)
            runInProgress = false;
    }
    OneRun(const OneRun &) = delete;
    OneRun &operator=(const OneRun &) = delete;
    bool taken() const { return taken_; }

private:
    bool taken_;
};

void printRun(const PrintKind &k, int16_t fromPreview)
{
    const OutputSources &src = outputSources;
    State &s = PrintPositionState;
    const bool label = &k == &labelKind();
    if (src.LastActionTime_Now)
        src.LastActionTime_Now();
    // The kind printed is the current kind from here on, so that the check takes its label date.
    CurrentPaperKubun = k.paperKubun;
    if (src.InputCheckAll_Sub && !src.InputCheckAll_Sub())
        return;
    // The controls are locked before the sheet in the way is ended, which lets events run; what
    // still reaches an entry meanwhile (a menu, a preview opened since) finds the run taken.
    const RunLock runLock(k, fromPreview != 0);

    // A sheet in progress laid out otherwise (the other kind's on a shared printer) is ended first,
    // as 用紙排出 ends it, and the run starts where that leaves it: the shared next position of two
    // layouts would print one kind across the other. A sheet not written stops the run there.
    if (const QString other = SheetInTheWay(k.paperKubun);
        !other.isEmpty() && !endDoc(other == labelKind().paperKubun ? labelKind() : namePlateKind()))
        return;

    const bool shared = PrinterShared();
    int16_t &counter = shared ? s.Shared_BlankStart : s.*k.blankStart;
    if (counter == 1) {
        MsgText = QStringLiteral("用紙の先頭に、再び「空白」が入ります。") + CrLf + QStringLiteral("印刷を続行しますか？") +
                  CrLf + CrLf +
                  QStringLiteral("    （「空白」を回避するためには、「印刷開始 行/列」等の修正が必要です。）");
        if (MsgBox(MsgText, vbExclamation | vbOKCancel, MsgTitleNormal) == vbCancel)
            return;
        raise(counter);
    }

    if (shared) {
        s.*k.nextRow = s.Shared_NextRow;
        s.*k.nextCol = s.Shared_NextCol;
    }
    if (!PrinterSelect_Sub(k.printerKind, 0) && Printer().DeviceName() != KindPrinter_Name(k.printerKind)) {
        // Without its own printer the run stops: its sheets must never go to another kind's printer.
        NoticeBox(QStringLiteral("プリンタが正しく設定されていません"));
        return;
    }
    const long drawnBefore = printerDrawings();
    const long printedBefore = printerDocumentsPrinted();
    // With every print saving, the run's output date is stored once a document holding its copies
    // is written, as the box still shows the saved date; otherwise the box shows it when the run is over.
    const bool stores = iniUpdateWithPrint == 1 && UpdateMode == -1;
    std::optional<OwedStamp> runStamp;
    if (stores && showsSavedDate(src.txtLabelLastOutputDate, sourceValue(src.SavedLabelLastOutputDate))) {
        const QString began = QDateTime::currentDateTime().toString(DateTimeForm);
        runStamp = OwedStamp{KanjaRecord.KanjaNo, QDateTime::fromString(began, DateTimeForm), began,
                             src.txtLabelLastOutputDate->text(), true};
    }
    RunCopies copies{runStamp ? &*runStamp : nullptr};

    // The run ends at the first copy given up: its error box was the run's one, and the copies after
    // it would only ask again.
    int count = 0;
    bool goOn = true;
    if (label) {
        for (int16_t i = 0; i < 8 && goOn; ++i) {
            const LabelSetType &set = LabelRecord.Sets[i];
            if (set.OutputSu > 0 && set.OutputUmu == 1)
                for (int n = 0; n < set.OutputSu && goOn; ++n, ++count)
                    goOn = printOne(k, i, &copies);
        }
    } else {
        const int16_t n = CountOfText(sourceValue(src.txtNP_OutputSuIn));
        for (int i = 0; i < n && goOn; ++i, ++count)
            goOn = printOne(k, OutputTarget_Printer, &copies);
    }

    // Copies that drew nothing (a format with nothing on its print order) put nothing on paper:
    // the run says so as when there was nothing to print, and stamps no output date.
    if (!goOn) {
        // A run given up printed nothing it can stand by: no further box, no output date.
    } else if (count == 0 || printerDrawings() == drawnBefore) {
        MsgText = k.nothingPrinted;
        MsgBox(MsgText, vbInformation | vbOKOnly, MsgTitleNormal);
    } else if (copiesKept(printedBefore)) {
        bool changed = false;
        if (UpdateMode == -1 && src.KanjaChangeCheck_Sub)
            changed = src.KanjaChangeCheck_Sub();
        const QString now = QDateTime::currentDateTime().toString(DateTimeForm);
        // The output date is owed by the copies, not stamped into the record: a run that saves
        // owes it from its first copy (the box follows what is stored); otherwise the box shows it
        // at once, taken back should the document be given up.
        std::optional<OwedStamp> stamp;
        if (!stores && showsSavedDate(src.txtLabelLastOutputDate, sourceValue(src.SavedLabelLastOutputDate))) {
            stamp = OwedStamp{KanjaRecord.KanjaNo, QDateTime::fromString(now, DateTimeForm), now,
                              src.txtLabelLastOutputDate->text(), false};
            src.txtLabelLastOutputDate->setText(now);
        }
        const QString modifiedShown = src.txtLastModifiedDate ? src.txtLastModifiedDate->text() : QString();
        if (changed && showsSavedDate(src.txtLastModifiedDate, sourceValue(src.SavedLastModifiedDate)))
            src.txtLastModifiedDate->setText(now);
        if (iniUpdateWithPrint == 1) {
            if (src.KanjaWrite_Sub && !src.KanjaWrite_Sub()) {
                // A save that stored nothing takes its change stamp back, so the next save stamps
                // its own time. The patient stays open with what was typed: reading it again
                // would drop that, and tell the save's failure in a second box.
                if (src.txtLastModifiedDate)
                    src.txtLastModifiedDate->setText(modifiedShown);
            } else if (src.KanjaRecordRead_Sub) {
                src.KanjaRecordRead_Sub(KanjaRecord.KanjaNo);
            }
        }
        // The stamp shown is taken back should its document be given up; copies in a document
        // written during the run (a full sheet ended it) were output already.
        if (stamp && printerDocumentsPrinted() == printedBefore) {
            stamp->firstPage = copies.firstPage;
            stamp->lastPage = copies.lastPage;
            owe(std::move(*stamp));
        }
    }

    if (shared) {
        s.Shared_NextRow = s.*k.nextRow;
        s.Shared_NextCol = s.*k.nextCol;
    }
}

// True when the document in progress was written (or there was none).
bool endDoc(const PrintKind &k)
{
    const OutputSources &src = outputSources;
    State &s = PrintPositionState;
    if (src.LastActionTime_Now)
        src.LastActionTime_Now();
    const bool shared = PrinterShared();
    // An end of the program at a box of a copy's drawing finds that copy halfway: its sheet is
    // given up, never written with a copy that is not whole.
    if (PrinterCopy_Drawing()) {
        Printer().KillDoc();
        return false;
    }
    // Each step under the routine's trap; Cancel gives the document up and skips the rest.
    auto step = [&](const std::function<void()> &f) {
        const bool ok = RunStep(f, {}, [&](const PlatformError &e) { return OutputErrorBox(e, k.endDocFailure); }).ok();
        if (!ok)
            Printer().KillDoc();
        return ok;
    };
    // On one shared printer both kinds start again; the label position is read last.
    if (shared ? !step(NP_StartPositionRead_Sub) || !step(DI_StartPositionRead_Sub) : !step(k.startRead))
        return false;
    // The shared position follows before events run: nothing meanwhile may take the old one.
    if (shared) {
        s.Shared_NextRow = s.*k.nextRow;
        s.Shared_NextCol = s.*k.nextCol;
    }
    DoEvents();
    if (!step([] { Printer().EndDoc(); }))
        return false;
    DoEvents();

    FrmLPrinterSet &w = frmLPrinterSet();
    auto beyondFirst = [](ControlArray<TextBox> &pos) { return Val(pos(0).text()) > 1 || Val(pos(1).text()) > 1; };
    const bool labelBoxes = !shared && &k == &labelKind();
    ControlArray<TextBox> &pos = labelBoxes ? w.txtPSDI_Pos : w.txtPSNP_Pos;
    CheckBox &next = labelBoxes ? w.chkPSDI_NextPageStart : w.chkPSNP_NextPageStart;
    const int16_t used = shared ? s.Shared_SheetUsed : s.*k.sheetUsed;
    if (used == 1 && beyondFirst(pos) && next.value() != 1)
        raise(shared ? s.Shared_BlankStart : s.*k.blankStart);
    step([&] { NextPositionShow_Sub(k.positionShown); });
    return true;
}

} // namespace

bool OutputDate_Unwritten(const QString &kanjaNo, const QString &shown) { return owedShown(kanjaNo, shown) != nullptr; }

void OutputDate_SavedWith(const QString &kanjaNo, const QString &shown)
{
    if (OwedStamp *s = owedShown(kanjaNo, shown))
        s->store = true;
}

bool LabelPrintOne_Sub(int16_t setIndex)
{
    const OneRun run;
    return run.taken() && printOne(labelKind(), setIndex);
}

bool NamePlatePrintOne_Sub()
{
    const OneRun run;
    return run.taken() && printOne(namePlateKind(), OutputTarget_Printer);
}

void PrintLabel_Click_Sub(int16_t fromPreview)
{
    if (const OneRun run; run.taken())
        printRun(labelKind(), fromPreview);
}

void NP_Print_Click_Sub(int16_t fromPreview)
{
    if (const OneRun run; run.taken())
        printRun(namePlateKind(), fromPreview);
}

void PrintLabelEndDoc_Click_Sub()
{
    if (const OneRun run; run.taken())
        endDoc(labelKind());
}

void NP_PrinterEndDoc_Click_Sub()
{
    if (const OneRun run; run.taken())
        endDoc(namePlateKind());
}

void PrintDocuments_EndAtExit()
{
    endDoc(namePlateKind());
    endDoc(labelKind());
}

} // namespace soltena
