// Drawing and printing a sheet. The built-in format laid out as a ward's label (64 x 33.9 mm,
// 24 to an A4 sheet) and name plate (86.4 x 50.8 mm, 10 to a sheet): every patient field, the
// identification comment and comments A to H in Japanese, a frame and a rule. Measured:
// one label and one name plate drawn onto the printer, which only records what it is given
// until the end of the document, and onto a 96-dpi picture as the current view and the
// previews show it; opening each preview (the window made, laid out and drawn, eight labels
// in the label preview); a full sheet of 24 labels printed to the PDF printer with its end of
// document, the file written.
#include "bench_support.h"

#include <QFileInfo>
#include <QWidget>

#include <memory>

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblKanja.h"
#include "datastore/LtblLabel01.h"
#include "formats/LSubPrt.h"
#include "output/CurrentView.h"
#include "output/FormatPicture.h"
#include "output/FrmLPrinterSet.h"
#include "output/FrmPreView.h"
#include "output/LabelOutput.h"
#include "output/LabelPrint.h"
#include "output/OutputSources.h"
#include "output/PrintPosition.h"
#include "platform/ui/forms.h"
#include "platform/print/printers.h"
#include "platform/ui/ui.h"

using namespace soltena;

namespace {

// The sheet of a paper kind.
struct Sheet {
    const char *kind;
    float left, top, width, height, widthGap, heightGap;
    int16_t across, down;
};
const Sheet Sheets[] = {
    {"1", 900, 765, 4898, 2880, 142, 0, 2, 5},
    {"2", 368, 731, 3628, 1922, 142, 0, 3, 8},
};

// Where a string item stands on its paper kind.
struct Placed {
    const char *kind;
    int code;
    float left, top;
    int16_t fontSize;
    bool bold;
    const char *fontName; // null: the built-in font
    const char *before, *after;
};
const char *const Mincho = "ＭＳ　Ｐ明朝";
const Placed Strings[] = {
    // The label: numbers and place on top, the name large, then the patient's details, the
    // identification comment and the eight comments in two columns.
    {"2", 1, 90, 60, 8, false, nullptr, "ID:", ""},
    {"2", 22, 1450, 60, 8, false, nullptr, "", ""},
    {"2", 23, 2500, 60, 8, false, nullptr, "", "号室"},
    {"2", 24, 3150, 60, 8, false, nullptr, "", "床"},
    {"2", 2, 90, 230, 7, false, nullptr, "", ""},
    {"2", 21, 2000, 230, 7, false, nullptr, "", ""},
    {"2", 3, 90, 380, 14, true, Mincho, "", " 様"},
    {"2", 4, 90, 720, 8, false, nullptr, "", ""},
    {"2", 6, 400, 720, 8, false, nullptr, "", "歳"},
    {"2", 5, 900, 720, 8, false, nullptr, "", ""},
    {"2", 7, 2400, 720, 8, false, nullptr, "", ""},
    {"2", 30, 90, 980, 10, true, nullptr, "【", "】"},
    {"2", 50, 2300, 1000, 8, false, nullptr, "", ""},
    {"2", 31, 90, 1200, 7, false, nullptr, "", ""},
    {"2", 32, 1950, 1200, 7, false, nullptr, "", ""},
    {"2", 33, 90, 1360, 7, false, nullptr, "", ""},
    {"2", 34, 1950, 1360, 7, false, nullptr, "", ""},
    {"2", 35, 90, 1520, 7, false, nullptr, "", ""},
    {"2", 36, 1950, 1520, 7, false, nullptr, "", ""},
    {"2", 37, 90, 1680, 7, false, nullptr, "", ""},
    {"2", 38, 1950, 1680, 7, false, nullptr, "", ""},
    // The name plate: the name in large type.
    {"1", 22, 150, 120, 11, true, nullptr, "", ""},
    {"1", 23, 2600, 120, 11, true, nullptr, "", "号室"},
    {"1", 24, 3700, 120, 11, true, nullptr, "", "床"},
    {"1", 2, 150, 560, 10, false, nullptr, "", ""},
    {"1", 3, 150, 820, 28, true, Mincho, "", " 様"},
    {"1", 4, 150, 1700, 10, false, nullptr, "", ""},
    {"1", 5, 700, 1700, 10, false, nullptr, "", "生"},
    {"1", 6, 2700, 1700, 10, false, nullptr, "", "歳"},
    {"1", 7, 3400, 1700, 10, false, nullptr, "", ""},
    {"1", 21, 150, 2100, 10, false, nullptr, "", ""},
    {"1", 1, 150, 2500, 9, false, nullptr, "患者ID ", ""},
    {"1", 50, 3200, 2500, 9, false, nullptr, "", ""},
};

// A frame round the paper and a rule under the patient's details, in twips.
struct Ruled {
    const char *kind;
    int code;
    int16_t boxF;
    float x1, y1, x2, y2, drawWidth;
};
const Ruled Lines[] = {
    {"2", 60, 1, 30, 30, 3568, 1862, 15},
    {"2", 61, 0, 30, 940, 3568, 0, 15},
    {"1", 60, 1, 45, 45, 4808, 2790, 30},
    {"1", 61, 0, 45, 1600, 4808, 0, 15},
};

// The built-in format with the layout above; every item not placed is left out of the print.
void formatLayOut()
{
    LSubPrt_Init();
    LSubPrt_Default_Set();
    for (const Sheet &s : Sheets) {
        auto paper = colLabelPrtPaper.Item(QString(s.kind) + QStringLiteral("00"));
        paper->Left = s.left;
        paper->Top = s.top;
        paper->Width = s.width;
        paper->Height = s.height;
        paper->WidthGap = s.widthGap;
        paper->HeightGap = s.heightGap;
        paper->YokoSu = s.across;
        paper->TateSu = s.down;
        paper->NewPageUmu = 1;
    }
    const auto leaveOut = [](auto &items) {
        for (const auto &[key, item] : items)
            item->OutputF = 0;
    };
    leaveOut(colLabelPrtString);
    leaveOut(colLabelPrtLine);
    leaveOut(colLabelPrtCircle);
    leaveOut(colLabelPrtPicture);
    for (const Placed &p : Strings) {
        auto item = colLabelPrtString.Item(QString(p.kind) + platform::Digits2(p.code));
        item->OutputF = 1;
        item->Left = p.left;
        item->Top = p.top;
        item->FontSize = p.fontSize;
        item->FontBold = p.bold;
        if (p.fontName)
            item->FontName = QString::fromUtf8(p.fontName);
        item->String1 = QString::fromUtf8(p.before);
        item->String2 = QString::fromUtf8(p.after);
    }
    for (const Ruled &r : Lines) {
        auto item = colLabelPrtLine.Item(QString(r.kind) + platform::Digits2(r.code));
        item->OutputF = 1;
        item->BoxF = r.boxF;
        item->X1 = r.x1;
        item->Y1 = r.y1;
        item->X2 = r.x2;
        item->Y2 = r.y2;
        item->DrawWidth = r.drawWidth;
    }
    LabelPrtini_PrintOrder_Upgrade();
    LabelPrtini_PrintOrder_Make();
}

// What the main and input windows show of the open patient.
struct Shown {
    std::function<QString()> OutputSources::*getter;
    const char *text;
};
const Shown ShownValues[] = {
    {&OutputSources::txtKanjaNo, "0012345678"},
    {&OutputSources::txtKanjaKanaName, "ﾊｾｶﾞﾜ ﾐﾁｺ"},
    {&OutputSources::txtKanjaName, "長谷川　美智子"},
    {&OutputSources::cboKanjaSex, "女"},
    {&OutputSources::txtKanjaBirthDate, "昭和23年 4月15日"},
    {&OutputSources::cboKanjaBloodGroup, "Ａ型 Rh+"},
    {&OutputSources::cboKaName, "循環器内科"},
    {&OutputSources::cboBumonName, "３階東病棟"},
    {&OutputSources::cboHeyaNo, "302"},
    {&OutputSources::txtBedNo, "3"},
    {&OutputSources::txtNP_OutputSuIn, "1"},
};

// The eight label sets of a day's drips and injections, three copies each: one full sheet.
const char *const SetTexts[8][9] = {
    {"点滴", "ソリタ－Ｔ３号輸液 500mL", "ビタメジン静注用 1V", "", "", "9:00～", "80mL/h", "末梢ルート", ""},
    {"点滴", "ソリタ－Ｔ３号輸液 500mL", "", "", "", "17:00～", "80mL/h", "末梢ルート", ""},
    {"側注", "ガスター注射液 20mg 1A", "生理食塩液 20mL", "", "", "9:00", "", "側管より", ""},
    {"側注", "ガスター注射液 20mg 1A", "生理食塩液 20mL", "", "", "21:00", "", "側管より", ""},
    {"抗生剤", "セファゾリンNa注射用 1g", "生理食塩液 100mL", "", "", "6:00", "30分で", "", "アレルギー確認済"},
    {"抗生剤", "セファゾリンNa注射用 1g", "生理食塩液 100mL", "", "", "18:00", "30分で", "", "アレルギー確認済"},
    {"ＩＶＨ", "エルネオパＮＦ２号輸液 1000mL", "", "", "", "10:00～", "42mL/h", "ＣＶルート", "遮光"},
    {"検体", "血算・生化学", "凝固", "", "", "6:00 採血", "", "", "至急"},
};

// The program state of a print run: parameters, format, the patient, the printers on the PDF
// printer, the start-position window, and a current-view window of the label's size.
struct Data {
    bench::ProgramFolder folder;
    std::unique_ptr<QWidget> viewWindow;
    platform::PictureBoxControl *view = nullptr;

    Data()
    {
        MessageTitle_Init();
        Parameter_Values_Reset();
        formatLayOut();
        LtblKanja_Init();
        LtblLabel01_Init();
        OutputSources_Init();
        PrintPosition_Init();
        CurrentView_Init();
        FormatPicture_Init();
        PreView_Init();
        platform::resetPrinters();
        iniPrDI_DeviceName = platform::PdfPrinterName;
        iniPrNP_DeviceName = platform::PdfPrinterName;
        platform::setPrinter(platform::PdfPrinterName);

        for (const Shown &s : ShownValues) {
            const QString text = QString::fromUtf8(s.text);
            outputSources.*s.getter = [text] { return text; };
        }
        outputSources.KanjaBirthDateNorm = [] { return QStringLiteral("1948/04/15"); };
        outputSources.KanjaAge = [] { return 76; };
        outputSources.LDateText = [](int) { return QStringLiteral("令和6年 6月 1日"); };
        for (int i = 0; i < 8; ++i) {
            LabelSetType &set = LabelRecord.Sets[i];
            set.Shikibetsu = QString::fromUtf8(SetTexts[i][0]);
            for (int c = 0; c < 8; ++c)
                set.*LabelSetComments[c] = QString::fromUtf8(SetTexts[i][c + 1]);
            set.OutputSu = 3;
            set.OutputUmu = 1;
        }

        frmLPrinterSet().StartValues_Set();
        viewWindow = std::make_unique<QWidget>();
        view = new platform::PictureBoxControl(viewWindow.get());
        view->setBorderStyle(0);
        outputSources.frmLCurrentView = viewWindow.get();
        outputSources.picLCurrentView = view;
        platform::setModalRunner([](platform::Form &) {});
    }
};

Data &data()
{
    static Data d;
    return d;
}

// Stops the run when a drawing drew no text: the figure would measure nothing.
void expectTexts(const QStringList &log, int least, const char *what)
{
    int texts = 0;
    for (const QString &line : log)
        if (line.startsWith(QStringLiteral("Print ")) && !line.contains(QStringLiteral(" \"\" ")))
            ++texts;
    if (texts < least)
        bench::fail(QStringLiteral("%1 drew %2 texts, expected at least %3").arg(QString::fromUtf8(what)).arg(texts).arg(least));
}

// One drawing of kind (1 name plate, 2 label) on a surface (0 printer, 1 96-dpi picture).
void BM_Draw(benchmark::State &state)
{
    Data &d = data();
    const bool label = state.range(0) == 2;
    const bool picture = state.range(1) == 1;
    const Sheet &sheet = Sheets[label ? 1 : 0];
    auto engine = label ? LabelOutput_Sub : NamePlateOutput_Sub;
    const int16_t target = picture ? (label ? OutputTarget_LCurrentView : OutputTarget_NCurrentView)
                                   : OutputTarget_Printer;
    platform::Canvas &surface = picture ? static_cast<platform::Canvas &>(d.view->canvas()) : platform::Printer();
    d.view->setSizeTwips(sheet.width, sheet.height);
    PrintPositionState = {};

    QStringList log;
    surface.setLog(&log);
    engine(target, 100, picture ? 1 : 0);
    surface.setLog(nullptr);
    expectTexts(log, label ? 15 : 10, label ? "the label" : "the name plate");
    platform::Printer().KillDoc();

    for (auto _ : state) {
        if (picture)
            d.view->canvas().Cls();
        engine(target, 100, picture ? 1 : 0);
        if (!picture)
            platform::Printer().KillDoc();
    }
}
BENCHMARK(BM_Draw)
    ->ArgNames({"kind", "picture"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// Opening a preview until it shows: kind 2 the label preview of eight sets, 1 the name plate.
void BM_PreviewOpen(benchmark::State &state)
{
    data();
    const bool label = state.range(0) == 2;
    for (auto _ : state)
        label ? LPreViewShow_Sub() : NPreViewShow_Sub();
}
BENCHMARK(BM_PreviewOpen)->ArgName("kind")->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

// Twenty-four labels (eight sets, three copies each) printed from the first position, the sheet
// ended, and the document ended into a PDF file.
void BM_PrintLabelSheet(benchmark::State &state)
{
    data();
    int64_t bytes = 0, files = 0;
    for (auto _ : state) {
        PrintPositionState = {};
        PrintLabel_Click_Sub(0);
        PrintLabelEndDoc_Click_Sub();

        state.PauseTiming();
        const QString written = platform::Printer().lastDocument();
        if (written.isEmpty() || PrintPositionState.DI_NextRow != 0 || PrintPositionState.DI_NextCol != 0)
            bench::fail(QStringLiteral("the sheet was not printed whole"));
        bytes += QFileInfo(written).size();
        ++files;
        QFile::remove(written);
        state.ResumeTiming();
    }
    state.counters["pdf_bytes"] = benchmark::Counter(double(bytes) / double(files ? files : 1));
}
BENCHMARK(BM_PrintLabelSheet)->Unit(benchmark::kMillisecond);

} // namespace

SOLTENA_BENCHMARK_MAIN()
