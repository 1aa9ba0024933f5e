/*
 * Carries the loaded parameters onto the main, input and display windows, and reads and saves
 * format files for the main window. ParameterToScreen_Sub is the centre: it sets captions, menu
 * states and input modes, then hands the geometry to the three layout helpers.
 * CommonFormatSave_Sub runs it again after a successful write, and ParameterToScreen_Install makes
 * it reachable through a hook, so the installation has to come before the hook is used. The settle
 * functions decide nothing themselves; each passes PendingWork_Settle the reason for leaving the
 * format in use.
 */
#include "mainwindow/ParameterToScreen.h"

#include "common/CommandLine.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "common/LabeliniSave.h"
#include "datastore/LKanjaRock.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LLabelSet.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/MainState.h"
#include "mainwindow/PendingWork.h"
#include "platform/ui/msgbox.h"

namespace soltena {

using platform::Move;

namespace {

// A control placed from parameters: left, top and, when given, width.
struct Placement {
    QWidget *control;
    // Addresses of the parameters, not copies: the values are read when place runs, so the
    // parameters have to be loaded by then.
    const int32_t *left;
    const int32_t *top;
    const int32_t *width = nullptr;
};

void place(const Placement &p)
{
    // A null width is passed on as -1.0, the mark for no width given; a height is never passed
    // from here.
    Move(*p.control, *p.left, *p.top, p.width ? double(*p.width) : -1.0);
}

// A control placed beside its row's label: offsets from the label's parameters.
void placeBeside(QWidget &control, int32_t labelLeft, int32_t labelTop, int32_t dx, int32_t dy)
{
    Move(control, double(labelLeft + dx), double(labelTop + dy));
}

// The label tab of the input window: captions, places and input modes of its rows.
void labelTabLayout(FrmLabelInput &li)
{
    place({&li.cmdLB_ParaSet, &inicmdLBFormatSet_Left, &inicmdLBFormatSet_Top});
    li.lblSetNoIn.setText(inilblSetNoInCaption);
    li.lblShikibetsuIn.setText(inilblShikibetsuInCaption);
    place({&li.lblSetNoIn, &inilblSetNoIn_Left, &inilblSetNoIn_Top});
    // The number box and both step buttons have no place parameters of their own and follow the
    // label. A label at left 1000, top 500 puts the box at 1600/460 and the buttons at 1840/480
    // and 2080/480.
    placeBeside(li.txtSetNoIn, inilblSetNoIn_Left, inilblSetNoIn_Top, 600, -40);
    placeBeside(li.cmdBack, inilblSetNoIn_Left, inilblSetNoIn_Top, 840, -20);
    placeBeside(li.cmdNext, inilblSetNoIn_Left, inilblSetNoIn_Top, 1080, -20);
    place({&li.lblShikibetsuIn, &inilblShikibetsuInCaption_Left, &inilblShikibetsuInCaption_Top,
           &inilblShikibetsuInCaption_Width});
    place({&li.cboShikibetsuIn, &inicboShikibetsuIn_Left, &inicboShikibetsuIn_Top, &inicboShikibetsuIn_Width});
    // Listed from A to H because the index also selects the entry in the place arrays used in the
    // loop below.
    const QString *comCaptions[8] = {&inilblComAInCaption, &inilblComBInCaption, &inilblComCInCaption,
                                     &inilblComDInCaption, &inilblComEInCaption, &inilblComFInCaption,
                                     &inilblComGInCaption, &inilblComHInCaption};
    const auto labels = li.lblComXIn();
    const auto boxes = li.cboComXIn();
    // Entry 0 of labels and boxes is the Shikibetsu row, already placed above, hence the shift by
    // one: c = 0 gives the A caption and places to entry 1, c = 7 the H ones to entry 8.
    for (int c = 0; c < 8; ++c) {
        labels[c + 1]->setText(*comCaptions[c]);
        place({labels[c + 1], &inilblComInCaption_Left[c], &inilblComInCaption_Top[c], &inilblComInCaption_Width[c]});
        place({boxes[c + 1], &inicboComIn_Left[c], &inicboComIn_Top[c], &inicboComIn_Width[c]});
    }
    // Here Shikibetsu is included, so the index runs unshifted from 0 to 8 and the order has to
    // match that of cboComXIn.
    const int16_t *imes[9] = {&inicboShikibetsuIn_IME, &inicboComAIn_IME, &inicboComBIn_IME,
                              &inicboComCIn_IME,       &inicboComDIn_IME, &inicboComEIn_IME,
                              &inicboComFIn_IME,       &inicboComGIn_IME, &inicboComHIn_IME};
    for (int x = 0; x < 9; ++x)
        platform::setIMEMode(*boxes[x], *imes[x]);
}

// The display window: panels, the four set rows and the scroll bar.
void displayLayout(FrmLabelDisplay &ld, bool noPatient)
{
    // All three panels get the same rectangle and so lie on top of one another.
    for (int p = 0; p < 3; ++p)
        Move(ld.picLabelDisplay(p), inipicLabelDisplay_Left, inipicLabelDisplay_Top, inipicLabelDisplay_Width,
             inipicLabelDisplay_Height);
    // Same order as the arrays lblComX returns, since x indexes both. A place belongs to a kind of
    // row and is used for all four sets; only the frames have a place for each set.
    const std::array<const int32_t *, 3> rowLabelPlaces[9] = {
        {&inilblShikibetsu_Left, &inilblShikibetsu_Top, &inilblShikibetsu_Width},
        {&inilblComA_Left, &inilblComA_Top, &inilblComA_Width},
        {&inilblComB_Left, &inilblComB_Top, &inilblComB_Width},
        {&inilblComC_Left, &inilblComC_Top, &inilblComC_Width},
        {&inilblComD_Left, &inilblComD_Top, &inilblComD_Width},
        {&inilblComE_Left, &inilblComE_Top, &inilblComE_Width},
        {&inilblComF_Left, &inilblComF_Top, &inilblComF_Width},
        {&inilblComG_Left, &inilblComG_Top, &inilblComG_Width},
        {&inilblComH_Left, &inilblComH_Top, &inilblComH_Width},
    };
    const auto rowArrays = ld.lblComX();
    for (int i = 0; i < 4; ++i) {
        Move(ld.fraDisplaySet(i), inifraDisplaySet_Left[i], inifraDisplaySet_Top[i], inifraDisplaySet_Width[i],
             inifraDisplaySet_Height[i]);
        for (int x = 0; x < 9; ++x)
            place({&(*rowArrays[x])(i), rowLabelPlaces[x][0], rowLabelPlaces[x][1], rowLabelPlaces[x][2]});
        // The unit label's place is worked out from this label's right edge. With left 100 and
        // width 400 the edge is at 500, and (400 - 255) + (100 + 280) gives 525.
        place({&ld.lblOutputSu(i), &inilblOutputSu_Left, &inilblOutputSu_Top, &inilblOutputSu_Width});
        // The unit label stands 25 twips right of the count label.
        Move(ld.lblKo(i), double((inilblOutputSu_Width - 255) + (inilblOutputSu_Left + 280)),
             double(inilblOutputSu_Top + 45));
        place({&ld.chkOutputUmu(i), &inichkOutputUmu_Left, &inichkOutputUmu_Top});
        // The default count is filled in only while no patient is open; otherwise a parameter
        // refresh would overwrite the counts shown for that patient.
        if (noPatient)
            ld.lblOutputSu(i).setText(QString::number(OutputSuIniEffective));
    }
    Move(ld.vscSetNo, inivscSetNo_Left, inivscSetNo_Top, inivscSetNo_Width, inivscSetNo_Height);
    ld.FormatFramesPlace();
}

// The count and output rows and the button panels of the input window.
void countRowsLayout(FrmLabelInput &li)
{
    struct Row {
        platform::Label *label;
        const QString *caption;
        const int32_t *left;
        const int32_t *top;
        QWidget *box;
        QWidget *down; // step buttons, or null
        QWidget *up;
    };
    const Row rows[] = {
        {&li.lblOutputSuIn, &inilblOutputSuInCaption, &inilblOutputSuIn_Left, &inilblOutputSuIn_Top, &li.txtOutputSuIn,
         &li.cmdOutPutSuDown, &li.cmdOutPutSuUp},
        {&li.lblOutputUmuIn, &inilblOutputUmuInCaption, &inilblOutputUmuIn_Left, &inilblOutputUmuIn_Top,
         &li.chkOutputUmuIn, nullptr, nullptr},
        {&li.lblOutputSuHalfIn, &inilblOutputSuHalfInCaption, &inilblOutputSuHalfIn_Left, &inilblOutputSuHalfIn_Top,
         &li.txtOutputSuHalfIn, &li.cmdOutPutSuDownHalf, &li.cmdOutPutSuUpHalf},
        {&li.lblOutputUmuHalfIn, &inilblOutputUmuHalfInCaption, &inilblOutputUmuHalfIn_Left,
         &inilblOutputUmuHalfIn_Top, &li.chkOutputUmuHalfIn, nullptr, nullptr},
    };
    // The step buttons are tested through down alone, so a row gives either both buttons or
    // neither. With a label at left 1000 the box stands at 1720, down at 2080 and up at 2320.
    for (const Row &r : rows) {
        r.label->setText(*r.caption);
        place({r.label, r.left, r.top});
        placeBeside(*r.box, *r.left, *r.top, 720, -40);
        if (r.down) {
            placeBeside(*r.down, *r.left, *r.top, 1080, -20);
            placeBeside(*r.up, *r.left, *r.top, 1320, -20);
        }
    }
    place({&li.picNP_ButtonContainer, &inipicNP_ButtonContainer_Left, &inipicNP_ButtonContainer_Top});
    place({&li.picLB_ButtonContainer, &inipicLB_ButtonContainer_Left, &inipicLB_ButtonContainer_Top});
}

} // namespace

// The task number passes through Val and int, so its leading zeros disappear: "0012" on computer
// PC1 gives the title followed by " //PC1 (12)" and the parameter file. With iniKanjaRockControl
// at 0 the stored number is not looked at.
QString MainCaption_Make()
{
    QString task;
    if (iniKanjaRockControl == 0) {
        task = QStringLiteral(" (") + QStringLiteral("排他無") + QStringLiteral(")");
    } else {
        // Four digits with leading zeros; a blank field counts as 0.
        task = QStringLiteral(" (") + QString::number(int(platform::Val(KanjaRockOwn.TaskSeq))) + QStringLiteral(")");
    }
    return iniLabelFormCaption + QStringLiteral(" //") + platform::Trim(KanjaRockOwn.ComputerName) + task +
           QStringLiteral("   ﾊﾟﾗﾒｰﾀ= ") + CurrentFileLabelIni;
}

// May run at any time, also with a patient open: apart from the default counts, which depend on
// noPatient, it writes captions, places, input modes and enabled states, not the patient's
// entries.
void ParameterToScreen_Sub()
{
    FrmMain &m = frmMain();
    FrmLabelInput &li = frmLabelInput();
    FrmLabelDisplay &ld = frmLabelDisplay();

    m.setWindowTitle(MainCaption_Make());

    // The captions are joined on the spot, so the pairs hold strings by value; the caption table
    // further down can point at the parameters themselves.
    const std::pair<platform::MenuItem *, QString> fileMenus[] = {
        {&m.mnuFileNPreView, iniLabelTab1Caption + QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ")},
        {&m.mnuFileNamePlatePrint, iniLabelTab1Caption + QStringLiteral("印刷")},
        {&m.mnuFileNamePlateEndDoc, iniLabelTab1Caption + QStringLiteral("用紙排出")},
        {&m.mnuFileLPreView, iniLabelTab2Caption + QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ")},
        {&m.mnuFileLabelPrint, iniLabelTab2Caption + QStringLiteral("印刷")},
        {&m.mnuFileLabelEndDoc, iniLabelTab2Caption + QStringLiteral("用紙排出")},
    };
    for (const auto &[item, caption] : fileMenus)
        item->setCaption(caption);

    const bool parameterChanges = colLabeliniRenew.Count() > 0;
    m.mnuLPSet_Write.setEnabled(parameterChanges);
    m.mnuLPSet_NameWrite.setEnabled(parameterChanges);

    // The save entries follow the common format's own record, whichever format the display shows.
    const bool commonWork = CommonFormatWork_Exists();
    // Writing over the existing file needs a file name as well as loaded work. With an empty
    // CommonFileLabelPrtIni only the second entry stays enabled.
    m.mnuLPSet_LN_Write.setEnabled(commonWork && !CommonFileLabelPrtIni.isEmpty());
    m.mnuLPSet_LN_NameWrite.setEnabled(commonWork);

    m.lblKanjaNo.setText(inilblKanjaNoCaption);
    m.lblKanjaKanaName.setText(inilblKanjaKanaNameCaption);
    m.lblKanjaName.setText(inilblKanjaNameCaption);

    li.stbTab1.setTabText(0, iniLabelTab0Caption);
    const std::pair<platform::Label *, const QString *> kihonCaptions[] = {
        {&li.lblKanjaSex, &inilblKanjaSexCaption},   {&li.lblKanjaBirthDate, &inilblKanjaBirthDateCaption},
        {&li.lblKanjaBloodGroup, &inilblKanjaBloodGroupCaption}, {&li.lblKaName, &inilblKaNameCaption},
        {&li.lblBumonName, &inilblBumonCaption},     {&li.lblHeyaNo, &inilblHeyaNoCaption},
        {&li.lblBedNo, &inilblBedNoCaption},
    };
    for (const auto &[label, caption] : kihonCaptions)
        label->setText(*caption);
    platform::setIMEMode(li.cboKaName, iniKaName_IME);
    platform::setIMEMode(li.cboBumonName, iniBumon_IME);
    platform::setIMEMode(li.cboHeyaNo, iniHeyaNo_IME);
    platform::setIMEMode(li.txtBedNo, iniBedNo_IME);

    ld.CommonPathShow();

    // Judged by the name box on the screen, not by KanjaMode: a name made up of blanks counts as
    // no patient.
    const bool noPatient = platform::Trim(m.txtKanjaName.text()).isEmpty();
    li.stbTab1.setTabText(1, iniLabelTab1Caption);
    if (noPatient)
        li.txtNP_OutputSuIn.setText(QString::number(NPOutputSuIniEffective));

    li.stbTab1.setTabText(2, iniLabelTab2Caption);
    labelTabLayout(li);
    displayLayout(ld, noPatient);
    countRowsLayout(li);
}

// A false return leaves the change marks as they were, so the format still counts as changed and
// the save can be tried again.
bool CommonFormatSave_Sub()
{
    if (!FullAccess())
        return false; // a restricted level never writes the common format
    if (!LabelPrtini_Write()) {
        MsgText = QStringLiteral("「共通フォーマット」の保存に失敗しました。") + CrLf + CrLf;
        platform::MsgBox(MsgText, platform::vbOKOnly, MsgTitleError);
        return false;
    }
    // Cleared only once the write has succeeded, and before the refresh, so that the windows are
    // updated from the settled state.
    LabelPrtVersionDiffer = 0;
    LabelPrtSizeGapConvert = 0;
    LabelPrtFromIndividual = 0;
    CommonFormatChanged = false;
    ParameterToScreen_Sub();
    return true;
}

bool FormatFileRead_Sub(const QString &file)
{
    // LabelPrtini_Read is given no file name, so the current name is switched before the call and
    // has to be put back when the read fails.
    const QString previous = CurrentFileLabelPrtIni;
    CurrentFileLabelPrtIni = file;
    // A file that was not read refuses what asked for it instead of ending the program. A refusal
    // the reader's own box told (an error box cancelled, a No to its question) is not told again.
    bool told = false;
    // Created before the read, so that none() covers the boxes shown during it. The message below
    // appears only if the reader neither set told nor showed a box.
    const BoxesSince boxes;
    if (!LabelPrtini_Read(1, &told)) {
        CurrentFileLabelPrtIni = previous;
        if (!told && boxes.none())
            platform::MsgBox(QStringLiteral("共通フォーマットの読み込みに失敗しました。"), platform::vbExclamation, MsgTitleError);
        return false;
    }
    return true;
}

// On success the common file also becomes the current one, even if another format file was in use
// before; on failure the previous name stays.
bool CommonFormatReRead_Sub() { return FormatFileRead_Sub(CommonFileLabelPrtIni); }

QString ChangedQuestion_Text(const QString &what)
{
    return QStringLiteral("「") + what + QStringLiteral("」が変更されています。") + CrLf +
           QStringLiteral("新しい設定を上書き保存しますか？　　　  ");
}

// The reason names the format being moved to, not the one whose changes are settled:
// IndividualChosen settles the common format, and CommonChosen below settles the individual one.
bool CommonFormatChanges_Settle() { return PendingWork_Settle(WorkLeave::IndividualChosen); }

bool IndividualFormatChanges_Settle() { return PendingWork_Settle(WorkLeave::CommonChosen); }

bool FormatChanges_Settle() { return PendingWork_Settle(WorkLeave::FormatFile); }

// Lets the parameter save refresh the windows through a function pointer, without calling into
// this module by name.
void ParameterToScreen_Install() { ParameterToScreen_Hook = ParameterToScreen_Sub; }

} // namespace soltena
