#pragma once
// What the sheet output reads from and changes on the windows above it (the main window,
// the input window, the label-date and display windows, the current view, the designer).
// Those windows install their getters, actions and controls here when they are created;
// an empty getter reads as an empty text or 0, an empty action does nothing, a missing
// control is passed over. Printed values are taken from what the windows show at the moment
// of drawing, so unsaved edits print and preview.
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/ui.h"

namespace soltena {

// The output date of one patient's copies in a document that was printed.
struct OutputDateStamp {
    QString kanjaNo; // the stored form
    QDateTime at;
};

struct OutputSources {
    // ---- Shown values printed by the string items ----
    // Main window
    std::function<QString()> txtKanjaNo, txtKanjaKanaName, txtKanjaName;
    // Input window
    std::function<QString()> cboKanjaSex, txtKanjaBirthDate, cboKanjaBloodGroup, cboKaName, cboBumonName,
        cboHeyaNo, txtBedNo;
    // Name-plate count box of the input window
    std::function<QString()> txtNP_OutputSuIn;
    // Label-date window: the date printed for a paper kind (1 or 2)
    std::function<QString(int kind)> LDateText;

    // ---- Values kept by the input side ----
    std::function<QString()> KanjaBirthDateNorm; // "yyyy/mm/dd", "" when there is no birth date
    std::function<int()> KanjaAge;               // whole years, 0 without a birth date
    std::function<QString(int kind)> LabelDateNorm; // per paper kind 1 or 2, "" when no date prints
    std::function<int()> CurrentSetIndex;        // label set being edited, 0 to 7
    std::function<int()> stbTab1_Tab;            // selected page of the input window's tabs

    // ---- Record workflow of the main window ----
    // LastActionTime := now (a command that counts as the user's activity).
    std::function<void()> LastActionTime_Now;
    std::function<bool()> InputCheckAll_Sub;
    std::function<bool()> KanjaChangeCheck_Sub;
    std::function<bool()> KanjaWrite_Sub;
    std::function<bool(const QString &kanjaNo)> KanjaRecordRead_Sub;
    // KanjaRecordSaved's two dates
    std::function<QDateTime()> SavedLabelLastOutputDate, SavedLastModifiedDate;
    // Stores the output dates of a printed document's patients, all or none; false when they were not stored
    // (the failure has had its box).
    std::function<bool(const std::vector<OutputDateStamp> &)> OutputDates_Store;
    // After a print run: the main window's save and delete buttons as the open patient's mode gives them.
    std::function<void()> RecordButtons_Follow;
    // Unloads the main window, which runs the shut-down of the program.
    std::function<void()> frmMain_Unload;
    // First panel of the main window's status bar.
    std::function<void(const QString &)> sbrBar0_Panel1;

    // ---- Controls ----
    // Input window
    QPointer<QWidget> frmLabelInput, stbTab1, cmdPrintLabel, cmdDI_PrinterEndDoc, cmdNP_Print, cmdNP_PrinterEndDoc,
        cmdLBPreView, cmdNPPreView, picNP_NamePlate, picLB_Label;
    // Main window
    QPointer<QWidget> cmdWrite, cmdDelete, cmdExit;
    // Its status bar, which a preview leaves in sight: it names the document the PDF printer wrote.
    QPointer<QWidget> sbrBar0;
    QPointer<platform::Label> lblNextPrint_Pos, lblNextPageStart_Mes;
    // Display window: the two date boxes and element 2 of picLabelDisplay
    QPointer<platform::TextBox> txtLabelLastOutputDate, txtLastModifiedDate;
    QPointer<QWidget> picLabelDisplay2;
    // Current view: the window and its picture box
    QPointer<QWidget> frmLCurrentView;
    QPointer<platform::PictureBoxControl> picLCurrentView;
    // The designer's string preview
    QPointer<platform::PictureBoxControl> picLPS_LNStringLine_PreView;
};

// Installed by the windows; OutputSources_Init empties it.
extern OutputSources outputSources;
void OutputSources_Init();

// A window shown over the main window (a preview laid out again, a search window opened) stands on
// the screen and off the main window's status bar, which names the document the PDF printer wrote.
void keepStatusBarInSight(QWidget &window);

// The value of a getter, or an empty value when none is installed.
template <typename R, typename... A>
R sourceValue(const std::function<R(A...)> &getter, A... args)
{
    return getter ? getter(args...) : R{};
}

} // namespace soltena
