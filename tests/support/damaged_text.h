#pragma once
// Lines no text file of the system may hold, and the one box every reader refuses them with: bytes
// that are no character of the code page, control characters (each of the three the converter's
// table swaps among them, named by its own code), and a double-byte character cut by the file's end.
#include <QByteArray>
#include <QString>

#include <vector>

namespace testing_support {

struct DamagedText {
    const char *what;
    QByteArray bytes; // what stands in a text of the line
    QString reason;   // the box's first line
    QString found;    // what the box says was found, after "N行目の"
};

inline std::vector<DamagedText> damagedTexts()
{
    const QString bytes = QStringLiteral("シフトJIS（CP932）の文字として読めないバイトがあります。");
    const QString control = QStringLiteral("文字として使えない制御文字があります。");
    return {
        {"a lead byte before a byte no trail is", "ab\x82\x7f", bytes, QStringLiteral("バイト= 82 7F")},
        {"a lead byte and no trail", "\x82 x", bytes, QStringLiteral("バイト= 82 20")},
        {"a byte no character begins with", "No.\xFD\xA0", bytes, QStringLiteral("バイト= FD")},
        {"NUL", QByteArray("ab\0cd", 5), control, QStringLiteral("制御文字= U+0000")},
        {"SOH", "ab\x01", control, QStringLiteral("制御文字= U+0001")},
        {"the end-of-file mark inside a line", "ab\x1a" "cd", control, QStringLiteral("制御文字= U+001A")},
        {"ESC", "\x1b[2J", control, QStringLiteral("制御文字= U+001B")},
        {"FS", "ab\x1c", control, QStringLiteral("制御文字= U+001C")},
        {"DEL", "ab\x7f", control, QStringLiteral("制御文字= U+007F")},
    };
}

// The refusal of a damaged line: the file by its whole path, the line and what was found.
inline QString damagedTextBox(const DamagedText &d, int line, const QString &file)
{
    return d.reason + QStringLiteral("\r\n    ") + QString::number(line) + QStringLiteral("行目の") + d.found +
           QStringLiteral("\r\nファイル名＝ ") + file + QStringLiteral("\r\nしたがって、このファイルは読み込めません。");
}

// The refusal of a file whose end cuts its last character in two (`lead`, its first byte in hexadecimal).
inline QString cutCharacterBox(int line, const QString &lead, const QString &file)
{
    return QStringLiteral("ファイルの終わりで、2バイト文字が途中で切れています。\r\n    ") + QString::number(line) +
           QStringLiteral("行目のバイト= ") + lead + QStringLiteral("\r\nファイル名＝ ") + file +
           QStringLiteral("\r\nしたがって、このファイルは読み込めません。");
}

} // namespace testing_support
