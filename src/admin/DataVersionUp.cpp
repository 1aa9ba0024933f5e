#include "admin/DataVersionUp.h"

#include "admin/Admintra.h"
#include "admin/ConvData.h"
#include "admin/LabelMdbOldVersions.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LKanjaRock.h"
#include "datastore/LabelMdb.h"
#include "datastore/LtblLabel01.h"
#include "datastore/LtblSystem.h"
#include "platform/db/dao.h"
#include "platform/files/shown_name.h"
#include "platform/system/runtime.h"

#include <array>
#include <initializer_list>

namespace soltena {

using platform::False;
using platform::True;

namespace {

// Which old database and which walk serve a data version.
struct VersionRoute {
    std::initializer_list<const char *> versions;
    int16_t (*open)(int16_t, const QString &);
    int16_t (*walk)(bool builtWhole);
};
const std::array<VersionRoute, 5> routes = {{
    {{"2.1.4"}, LabelMdb_2_1_4_Open, ConvData214_Func},
    {{"2.1.3"}, LabelMdb_2_1_3_Open, ConvData213_Func},
    {{"2.1.0", "2.1.1", "2.1.2"}, LabelMdb_2_0_0_Open, ConvData210_Func},
    {{"2.0.0", "2.0.1", "2.0.2", "2.0.3"}, LabelMdb_2_0_0_Open, ConvData200_Func},
    {{"1.0.0"}, LabelMdb_1_0_0_Open, ConvData100_Func},
}};

const VersionRoute *routeOf(const QString &version)
{
    for (const VersionRoute &route : routes)
        for (const char *v : route.versions)
            if (version == QLatin1String(v))
                return &route;
    return nullptr;
}

int16_t stop(const char *warning)
{
    NoticeBox(QString::fromUtf8(warning));
    return False;
}

} // namespace

int16_t DataVersionUp_Func(const NewLabelDB &target)
{
    LtblLabel01_Record(RecordOpe_Clear, 1);
    LtblLabel01_Record(RecordOpe_Clear, 2);
    const VersionRoute *route = routeOf(SystemRecord.DataVersion);
    // Data of this version in the earlier engine's file (the original programs' own) have the
    // tables of 2.1.4.
    if (!route && SystemRecord.DataVersion == ProgramVersion && platform::isEarlierEngineDatabase(LabelDBOldPath))
        route = &routes[0];
    if (!route)
        return stop("（警告）旧データバージョンに対応するモジュールが存在しません。処理を中断します。");
    // The path argument serves only the wait for a file, which is not used here.
    const QString unused = QStringLiteral("0");
    // The old version's copy is this run's own, read under its exclusive hold. It holds the bytes of
    // the database in use, which its boxes name: the administrator knows that file, not the copy.
    const HeldBuild oldCopy(LabelDBOldPath, iniFileLabelDB);
    // A server's engine may name the copy as its location stands, every other box as this system
    // shows it: both are the file in use as this system shows it.
    const QString known = platform::databaseShownName(LabelDBInUse());
    const platform::KnownAs named(platform::databaseShownName(LabelDBOldPath), known);
    const platform::KnownAs namedAsOpened(LabelDBOldPath, known);
    // A refusal of the old file carries nothing: the record of who runs, where this run made it
    // beside a file it then refused, goes with the run's hold, as for a file that is no database.
    const auto refused = [](const char *warning) {
        LKanjaRock_DatabaseFound(iniFileLabelDB, false);
        return stop(warning);
    };
    if (route->open(-1, unused) != True)
        return stop("（警告）ラベルＤＢのCreateWorkspaceに失敗しました。処理を中断します。");
    if (route->open(1, unused) != True)
        return refused("（警告）旧ラベルＤＢのオープンに失敗しました。処理を中断します。");
    // Either database left open after a stop would hold its file until the program ends.
    const auto closeBoth = [&] {
        LabelMdb_Open(FileOpe_Close);
        route->open(6, unused);
    };
    if (LabelMdb_Open(FileOpe_Open, target.location) != True) {
        route->open(6, unused);
        return stop("（警告）新ラベルＤＢのオープンに失敗しました。処理を中断します。");
    }
    if (route->walk(target.builtWhole) != True) {
        closeBoth();
        return refused("（警告）ラベルＤＢの患者テーブルのコピーに失敗しました。処理を中断します。");
    }
    closeBoth();
    return True;
}

} // namespace soltena
