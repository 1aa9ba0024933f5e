/*
 * Holds the working state shared across the main program and one function that puts it back to its
 * starting values. The initialisers here and the assignments in MainState_Init repeat the same
 * values, so a changed default has to be changed in both places.
 */
#include "mainwindow/MainState.h"

#include "mainwindow/PendingWork.h"

namespace soltena {

int16_t KanjaMode = KanjaMode_None;
KanjaRecordType KanjaRecordSaved;
LabelRecordType LabelRecordSaved;
QByteArray KanjaStampSaved;
bool KanjaSaveFailed = false;
int16_t KanjaReadPending = -1;
QStringList CommandLineArguments;
QString ProgramFolder;
QString ProgramDrive;
QDateTime LastActionTime;
int16_t KanjaRockUseF = 0;
QDate KensakuLimitDate;
QString LPSet_TabKey;
int16_t ReadHistoryAddF = -1;
int16_t KanaNameRedrawF = -1;
int16_t KanjaNameRedrawF = -1;
int16_t ColorLampIndex = 0;
std::array<ReadHistoryEntry, ReadHistoryMax> ReadHistory;
int16_t ReadHistoryLast = -1;
int16_t ReadHistoryPos = 0;
int32_t DataSu_All = 0;
int32_t DataSu_Kana = 0;
int16_t DataSu_Heya = 0;

// Also resets state that is not defined here: EndWorkSettled directly and the format work through
// FormatWork_Init.
void MainState_Init()
{
    KanjaMode = KanjaMode_None;
    KanjaRecordSaved = {};
    LabelRecordSaved = {};
    KanjaStampSaved.clear();
    KanjaSaveFailed = false;
    EndWorkSettled = false;
    FormatWork_Init();
    KanjaReadPending = -1;
    CommandLineArguments.clear();
    ProgramFolder.clear();
    ProgramDrive.clear();
    LastActionTime = {};
    KanjaRockUseF = 0;
    KensakuLimitDate = {};
    LPSet_TabKey.clear();
    // The guards go back to -1, so events act again even if a reset comes while one was held at 0.
    ReadHistoryAddF = -1;
    KanaNameRedrawF = -1;
    KanjaNameRedrawF = -1;
    ColorLampIndex = 0;
    ReadHistory = {};
    ReadHistoryLast = -1;
    ReadHistoryPos = 0;
    DataSu_All = 0;
    DataSu_Kana = 0;
    DataSu_Heya = 0;
}

} // namespace soltena
