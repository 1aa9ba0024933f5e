#include "admin/SystemFolderBackup.h"

#include "admin/Admintra.h"
#include "common/LFileAccess.h"
#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QDir>
#include <QFileInfo>

namespace soltena {

namespace {

// A drive root of a stored path ("D:\"), or the root of this file system.
bool isRootFolder(const QString &folder)
{
    const QString f = platform::Trim(folder);
    if (f == QStringLiteral("/"))
        return true;
    return f.size() == 3 && f[0].isLetter() && f[0].unicode() < 128 && f[1] == u':' && f[2] == u'\\';
}

// The first of 001 to 999 whose name nothing (file or folder) takes; "" when all are taken.
QString firstFreeName(const QString &base)
{
    return NumberedName_FirstFree(base, 999, [](const QString &name) { return QFileInfo::exists(platform::localPath(name)); });
}

} // namespace

bool BackupSystemFolder_Func()
{
    const QString source = QDir::currentPath();
    const QString destination = GetSystemFolderOldPath_Func();
    if (destination.isEmpty())
        return false;
    // A copy that stops part-way leaves the folder copy incomplete; it is reported, never taken for done.
    return FileStep_Run(0, [&] { platform::copyFolder(source, destination); });
}

QString GetSystemFolderOldPath_Func()
{
    const QString current = QDir::currentPath();
    if (isRootFolder(current)) {
        NoticeBox(QStringLiteral("（警告）ソルテナがルートディレクトリ（最上位のディレクトリ）で動作している為、") + CrLf +
                  QStringLiteral("カレントフォルダのバックアップを作成できません。") + CrLf +
                  QStringLiteral("ルートディレクトリ以外にソルテナ用ディレクトリを作成して移動すれば､問題は解決します。") + CrLf +
                  QStringLiteral("処理を中断します。"));
        return {};
    }
    if (platform::Trim(iniLabelFolderOldExtend).isEmpty()) {
        NoticeBox(QStringLiteral("（警告）旧ラベルシステムフォルダのパスの拡張子指定(iniLabelFolderOldExtend)が、長さ０の文字列です。処理を中断します。"));
        return {};
    }
    const QString name = firstFreeName(current + u'.' + iniLabelFolderOldExtend + u'.' + fixParameterVersion + u'.');
    if (name.isEmpty())
        NoticeBox(QStringLiteral("（警告）旧ラベルシステムフォルダ（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。"));
    return name;
}

void Labelexe_2_0_2_Rename()
{
    if (!FileLookUp(FileLabelExe_2_0_2))
        return;
    const QString name = Labelexe_2_0_2_OldPath_Get();
    if (name.isEmpty()) {
        NoticeBox(QStringLiteral("（警告）ソルテナプログラムファイルのリネームに失敗しました。"));
        return;
    }
    FileStep_Run(0, [&] { platform::renameFile(FileLabelExe_2_0_2, name); });
}

QString Labelexe_2_0_2_OldPath_Get()
{
    const QString name = firstFreeName(FileLabelExe_2_0_2 + QStringLiteral(".old."));
    if (name.isEmpty())
        NoticeBox(QStringLiteral("（警告）旧ソルテナプログラムファイル（旧バージョン）のパスの拡張子指定が、９９９件に達しました。処理を中断します。"));
    return name;
}

} // namespace soltena
