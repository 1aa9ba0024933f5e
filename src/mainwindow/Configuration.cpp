#include "mainwindow/Configuration.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/Labelini.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblKanja.h"
#include "formats/LSubPrt.h"
#include "formats/LabelPrtini.h"
#include "mainwindow/FindList.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/MainOutput.h"
#include "mainwindow/MainState.h"
#include "mainwindow/ParameterToScreen.h"
#include "mainwindow/PendingWork.h"
#include "platform/db/dao.h"
#include "platform/files/paths.h"
#include "platform/files/shown_name.h"
#include "platform/ui/msgbox.h"

namespace soltena {

namespace {

// What a parameter file names beyond its settings.
struct Places {
    QString database, lockFile, format;
    int16_t claims;      // KanjaRockControl
    QStringList masters; // the master files, and whether each list is taken from its file
};

Places placesNamed()
{
    QStringList masters;
    for (const QString *file : {&iniFileLBloodGroup, &iniFileLKa, &iniFileLByoshitsu, &iniFileLShikibetsu, &iniFileLComA,
                                &iniFileLComB, &iniFileLComC, &iniFileLComD, &iniFileLComE, &iniFileLComF, &iniFileLComG,
                                &iniFileLComH})
        masters << platform::resolvedPath(*file);
    for (const int16_t use : {iniKaInput_UseOfFileLKa, iniBumonInput_UseOfFileLByoshitsu, iniHeyaNoInput_UseOfFileLByoshitsu,
                              iniBedNoInput_UseOfFileLByoshitsu})
        masters << QString::number(use);
    return {iniFileLabelDB, iniFileLKanjaRockdat, CurrentFileLabelPrtIni, iniKanjaRockControl, masters};
}

// Two names of one database or file: a link and the file it leads to are one.
bool samePlace(const QString &a, const QString &b)
{
    if (platform::isServerDatabase(a) || platform::isServerDatabase(b))
        return a.trimmed() == b.trimmed();
    return platform::resolvedPath(a) == platform::resolvedPath(b);
}

// The box of a parameter file refused for what it names; the configuration in use stays.
void refusedBox(const QStringList &why, const QString &file)
{
    MsgText = (why + QStringList{QString(), QStringLiteral("パラメータファイル= ") + platform::shownFileName(file)}).join(CrLf);
    platform::MsgBox(MsgText, platform::vbOKOnly | platform::vbExclamation, MsgTitleNormal);
}

// The claims of this task in the lock records the parameters in memory name: signed on, and
// `withPatient` with the open patient claimed again (back in the records it was claimed in; the
// records of another database never claim it, as it closes).
bool claimsTaken(bool withPatient)
{
    QString none;
    if (LKanjaRock_Open(FileOpe_Open) != platform::True && iniKanjaRockControl != 0)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    if (LKanjaRock_Control(1, now, none, QString()) != platform::True)
        return false;
    if (!withPatient || KanjaMode == KanjaMode_None)
        return true;
    QString number = KanjaRecord.KanjaNo;
    return LKanjaRock_Control(3, now, number, KanjaRecord.KanjaName) == platform::True;
}

// A database name refused by its own form (a password written in it; a name that leads nowhere,
// or to a folder) refuses the parameter file before any pending work is asked about: nothing is
// saved or dropped for a file that will not be taken. Its one box says why. Whatever a server
// answers is learnt only once the database is held.
bool databaseFormAccepted(const QString &location)
{
    if (platform::isServerDatabase(location) && !platform::databasePasswordWritten(location))
        return true;
    return !Database_Step(FileNoLabelMdb, 0, [&] { platform::databaseExists(location); }).cancelled;
}

void claimsLetGo()
{
    QString none;
    LKanjaRock_Control(2, QDateTime(), none, QString());
    LKanjaRock_Open(FileOpe_Close);
}

} // namespace

bool Configuration_Take(const QString &file)
{
    const QString previousFile = CurrentFileLabelIni;
    const ParameterValues inUse;
    const Places now = placesNamed();
    // The file is read for what it names before anything is asked or moved.
    CurrentFileLabelIni = file;
    LabeliniReadMode = 0; // the chosen file is the one read, also after a start on the pre-2.0.3 file
    const bool read = Labelini_Read();
    const ParameterValues named;
    const Places next = placesNamed();
    const auto inUseBack = [&] {
        inUse.restore();
        CurrentFileLabelIni = previousFile;
    };
    const auto namedIn = [&] {
        named.restore();
        CurrentFileLabelIni = file;
    };
    inUseBack();
    if (!read)
        return false;

    const bool databaseMoves = !samePlace(now.database, next.database) || now.claims != next.claims ||
                               (!platform::isServerDatabase(next.database) && !samePlace(now.lockFile, next.lockFile));
    const bool formatMoves = !samePlace(now.format, next.format);
    const bool mastersMove = now.masters != next.masters;
    // The open patient is of the database, the format and the master entries in use: where any of
    // them moves, all its work settles, as at an end.
    const bool moves = databaseMoves || formatMoves || mastersMove;
    if (databaseMoves && !databaseFormAccepted(next.database))
        return false;
    if (!PendingWork_Settle(moves ? WorkLeave::Configuration : WorkLeave::ParameterFile))
        return false;
    namedIn();
    if (!moves)
        return true;

    // What has been made ready, taken back in reverse order over the configuration in use.
    std::vector<std::function<void()>> undo;
    const auto refuse = [&] {
        inUseBack();
        for (auto step = undo.rbegin(); step != undo.rend(); ++step)
            (*step)();
        PendingWork_TakeBack();
        return false;
    };

    platform::Database opened;
    if (databaseMoves) {
        // Held before anything of it is looked at; the database in use stays held until it closes.
        if (!LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared))
            return refuse();
        undo.push_back([] { LKanjaRock_Hold(QStringLiteral("Soltena"), HoldStrength::Shared); });
        const DatabaseLookUp found = Database_LookUp(next.database);
        if (found == DatabaseLookUp::Failed)
            return refuse(); // its box said why
        if (found == DatabaseLookUp::Missing) {
            refusedBox({QStringLiteral("（警告）データベースファイルが存在しません。"), QStringLiteral("    ") + next.database,
                        QStringLiteral("処理を中断します。")},
                       file);
            return refuse();
        }
        ErrorFileNo = FileNoLabelMdb;
        ErrorTableNo = 0;
        LKanjaRock_OpenedOn(next.database);
        undo.push_back([&] {
            if (!opened.isNull())
                opened.Close();
            LKanjaRock_ClosedOn(next.database);
        });
        if (LabelMdb_Step(0, [&] { opened = Database_Open(next.database); }).cancelled)
            return refuse();
        // The checks of the start, on the new database.
        std::swap(LabelMdbDatabase, opened);
        const QString location = std::exchange(LabelMdbLocation, next.database);
        const DatabaseFit fit = LabelMdb_Fit();
        std::swap(LabelMdbDatabase, opened);
        LabelMdbLocation = location;
        if (fit.kind != DatabaseFit::Fits) {
            refusedBox(fit.notice, file);
            return refuse();
        }
    }

    // The common format is read from the file the configuration names, also where its name stays:
    // a change let go is not drawn, and one saved reads back as saved.
    {
        std::optional<LabelPrtItemsSnapshot> loaded;
        loaded.emplace(LabelPrtLoaded_Snapshot());
        if (!FormatFileRead_Sub(next.format))
            return refuse();
        undo.push_back([loaded] { loaded->restore(); });
    }

    if (mastersMove) {
        // Read back from the files in use where anything after it is refused.
        undo.push_back([] { MasterLists_Fill(); });
        if (!MasterLists_Fill())
            return refuse();
    }

    // The claims move last: signed off in the records in use, signed on in the new ones.
    if (databaseMoves && KanjaRockUseF == -1) {
        inUseBack();
        claimsLetGo();
        namedIn();
        if (!claimsTaken(false)) {
            claimsLetGo();
            undo.push_back([] { claimsTaken(true); });
            return refuse();
        }
    }

    // Everything is ready: the new configuration takes the place of the one in use.
    if (databaseMoves) {
        std::swap(LabelMdbDatabase, opened);
        LabelMdbLocation = next.database;
        LabelMdbOpenF = platform::True;
        opened.Close();
        LKanjaRock_ClosedOn(now.database);
        LKanjaRock_Header(0, {});
    }
    colLabelPrtRenew.Clear();
    PatientDisplay_Clear();
    // No patient is open now: the clerk goes on in the number box, as after an empty open.
    frmMain().txtKanjaNo.SetFocus();
    FormatRefresh_Sub();
    CurrentViewRedraw_Sub(true);
    if (databaseMoves)
        FindListRefresh_Sub();
    return true;
}

} // namespace soltena
