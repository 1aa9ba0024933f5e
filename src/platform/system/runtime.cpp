#include "platform/system/runtime.h"
#include "platform/ui/application.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace platform {

QString errorDescription(int number)
{
    switch (number) {
    case errInvalidCall: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case errOverflow: return QStringLiteral("オーバーフローしました。");
    case errTypeMismatch: return QStringLiteral("型が一致しません。");
    case errBadFileNumber: return QStringLiteral("ファイル名または番号が不正です。");
    case errFileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case errBadFileMode: return QStringLiteral("ファイル モードが不正です。");
    case errFileAlreadyOpen: return QStringLiteral("ファイルは既に開かれています。");
    case errFileExists: return QStringLiteral("既に同名のファイルが存在しています。");
    case errDiskFull: return QStringLiteral("ディスクの空き容量が不足しています。");
    case errInputPastEnd: return QStringLiteral("ファイルにこれ以上データがありません。");
    case errPermissionDenied: return QStringLiteral("書き込みできません。");
    case errPathFileAccess: return QStringLiteral("パス名が無効です。");
    case errPathNotFound: return QStringLiteral("パスが見つかりません。");
    case errInvalidUseOfNull: return QStringLiteral("Null の使い方が不正です。");
    case errInvalidPropertyValue: return QStringLiteral("プロパティの値が不正です。");
    case errDuplicateKey: return QStringLiteral("このキーは既にこのコレクションの要素に割り当てられています。");
    case errInvalidPicture: return QStringLiteral("ピクチャが不正です。");
    case 340: return QStringLiteral("コントロール配列の要素が存在しません。"); // errNoSuchControl of ui.h
    case errPrinterError: return QStringLiteral("プリンタ エラーです。");
    case errLineTooLong: return QStringLiteral("ファイルの行が長すぎます。");
    case 20063: return QStringLiteral("シフトJIS（CP932）で書き込めない文字があります。"); // errNoCodePageForm of textfile.h
    case 20064: return QStringLiteral("シフトJIS（CP932）の文字として読めないバイトがあります。"); // errNotCodePageText of textfile.h
    case errPrinterNotSetUp:
        return QStringLiteral("システムからプリンタの情報を取得できません。プリンタが正しく設定されているか確認してください。");
    default: return {};
    }
}

PlatformError::PlatformError(int number, QString description)
    : number_(number), description_(description.isEmpty() ? errorDescription(number) : std::move(description))
{
    what_ = QStringLiteral("error %1: %2").arg(number_).arg(description_).toStdString();
}

PlatformError PlatformError::onFile(int number, const QString &file, const QString &description)
{
    PlatformError e(number, description);
    e.file_ = file;
    e.what_ += " (" + file.toStdString() + ")";
    return e;
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x3000);
}

// Reads the leading number; `complete` tells whether the whole text was consumed. Without
// `wantValue` only the two flags are found: converting the digits costs more than the scan.
double readNumber(const QString &text, bool *found, bool *complete, bool wantValue = true)
{
    // Blanks anywhere are ignored, as the runtime does; a text without any is read in place.
    QString stripped;
    QStringView s = text;
    if (std::any_of(text.begin(), text.end(), isBlank)) {
        stripped.reserve(text.size());
        for (QChar c : text)
            if (!isBlank(c))
                stripped.append(c);
        s = stripped;
    }
    *found = false;
    *complete = false;
    int i = 0;
    const int n = s.size();
    if (n >= 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        const int base = (s[1] == u'H' || s[1] == u'h') ? 16 : 8;
        i = 2;
        unsigned long long v = 0;
        int digits = 0;
        while (i < n) {
            int d = -1;
            QChar c = s[i];
            if (c >= u'0' && c <= u'9') d = c.unicode() - u'0';
            else if (base == 16 && c >= u'a' && c <= u'f') d = c.unicode() - u'a' + 10;
            else if (base == 16 && c >= u'A' && c <= u'F') d = c.unicode() - u'A' + 10;
            if (d < 0 || d >= base) break;
            v = v * base + d;
            ++digits;
            ++i;
        }
        if (i < n && s[i] == u'&') ++i; // type suffix of a long literal
        *found = digits > 0;
        *complete = *found && i == n;
        // A hexadecimal of up to four digits is a 16-bit integer, up to eight a 32-bit one.
        if (digits <= 4 && v > 0x7FFF && s[i - 1] != u'&')
            return static_cast<double>(static_cast<int16_t>(v));
        if (v <= 0xFFFFFFFFULL)
            return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
        return static_cast<double>(v);
    }
    int start = 0;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
    int mantissaDigits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++mantissaDigits; }
    const int wholeEnd = i;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].unicode() < 128 && s[i].isDigit()) { ++i; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return 0.0;
    int end = i;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        int j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) ++j;
        int expDigits = 0;
        while (j < n && s[j].unicode() < 128 && s[j].isDigit()) { ++j; ++expDigits; }
        if (expDigits > 0) end = j;
    }
    *found = true;
    *complete = end == n;
    if (!wantValue)
        return 0.0;
    // A whole number of up to 15 digits is exact when summed digit by digit (most texts read are
    // such numbers, and the general conversion costs several times more).
    if (end == wholeEnd && mantissaDigits <= 15) {
        long long whole = 0;
        for (int j = end - mantissaDigits; j < end; ++j)
            whole = whole * 10 + (s[j].unicode() - u'0');
        return s[start] == u'-' ? -double(whole) : double(whole);
    }
    QString num = s.mid(start, end - start).toString();
    num.replace(u'd', u'e').replace(u'D', u'e');
    return num.toDouble();
}

double roundHalfEven(double v)
{
    return std::nearbyint(v); // default rounding mode is to nearest, ties to even
}

} // namespace

double Val(const QString &text)
{
    bool found, complete;
    return readNumber(text, &found, &complete);
}

bool IsNumeric(const QString &text)
{
    bool found, complete;
    readNumber(text.trimmed(), &found, &complete, false);
    return found && complete;
}

int16_t CInt(double value)
{
    double r = roundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0))
        throw PlatformError(errOverflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(double value)
{
    double r = roundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw PlatformError(errOverflow);
    return static_cast<int32_t>(r);
}

double CDbl(const QString &text)
{
    bool found, complete;
    double v = readNumber(text, &found, &complete);
    if (!found || !complete)
        throw PlatformError(errTypeMismatch);
    return v;
}

float CSng(const QString &text)
{
    double v = CDbl(text);
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw PlatformError(errOverflow);
    return static_cast<float>(v);
}

int16_t CInt(const QString &text) { return CInt(CDbl(text)); }
int32_t CLng(const QString &text) { return CLng(CDbl(text)); }

bool CBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    return CDbl(t) != 0.0;
}

namespace {
QString printSignificant(double value, int digits)
{
    if (value == 0.0)
        return QStringLiteral("0");
    // Whole numbers of fewer digits than asked for (most sizes and positions) are written as they
    // are, as the general form would write them, without its work.
    double limit = 1.0; // 10 to the digits, exactly
    for (int i = 0; i < digits; ++i)
        limit *= 10.0;
    if (std::abs(value) < limit && value == std::trunc(value))
        return QString::number(static_cast<long long>(value));
    QString s = QString::number(value, 'g', digits);
    // The runtime writes exponents as E+NN / E-NN.
    int e = s.indexOf(u'e');
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        QChar sign = exp[0] == u'-' ? u'-' : u'+';
        if (exp[0] == u'-' || exp[0] == u'+') exp = exp.mid(1);
        while (exp.size() < 2) exp.prepend(u'0');
        s = mant + u'E' + sign + exp;
    }
    return s;
}
} // namespace

QString CStr(float value) { return printSignificant(static_cast<double>(value), 7); }
QString CStr(double value) { return printSignificant(value, 15); }

// Format keys are made with these for every item drawn: padding is cheaper than an argument text.
QString Digits2(long long value)
{
    // Keys of items and print orders are made of two digits many times a label.
    if (value >= 0 && value < 100) {
        const QChar digits[2] = {QChar(char16_t(u'0' + value / 10)), QChar(char16_t(u'0' + value % 10))};
        return QString(digits, 2);
    }
    return value < 0 ? QString::number(value) : QString::number(value).rightJustified(2, u'0');
}
QString Digits3(long long value)
{
    return value < 0 ? QString::number(value) : QString::number(value).rightJustified(3, u'0');
}

QString LTrim(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    return text.mid(i);
}
QString RTrim(const QString &text)
{
    int n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    return text.left(n);
}
QString Trim(const QString &text) { return LTrim(RTrim(text)); }

namespace {
int userInputHeld = 0;
int yields = 0; // DoEvents under way, nested ones each counted
}

bool yielding() { return yields > 0; }

UserInputHeld::UserInputHeld() { ++userInputHeld; }
UserInputHeld::~UserInputHeld() { --userInputHeld; }

void DoEvents()
{
    if (!QCoreApplication::instance())
        return;
    struct Yield {
        Yield() { ++yields; }
        ~Yield() { --yields; } // an end or a signal thrown out of an event unwinds through here
    } const yield;
    // A pass over the event sources polls the system, and the print routines yield a few dozen
    // times for every label: within a few milliseconds of the last pass only the events the
    // program posted itself are delivered, so input, paints and timers still come in that often.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point lastPass;
    if (Clock::now() - lastPass < std::chrono::milliseconds(5)) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents(userInputHeld > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    lastPass = Clock::now();
}

namespace {
std::vector<std::function<void()>> &fatalHandlers()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
std::function<void(int)> &endHandler()
{
    static std::function<void(int)> handler;
    return handler;
}
std::function<void()> &applicationEnd()
{
    static std::function<void()> ending;
    return ending;
}
} // namespace

static std::function<void()> &shutDownSet()
{
    static std::function<void()> shutDown;
    return shutDown;
}

void onFatalEnd(std::function<void()> handler) { fatalHandlers().push_back(std::move(handler)); }
void setShutDown(std::function<void()> shutDown) { shutDownSet() = std::move(shutDown); }

void ShutDown()
{
    // A copy: the shut-down may release what holds it.
    if (const std::function<void()> shutDown = shutDownSet())
        shutDown();
    End();
}
void clearFatalEndHandlers() { fatalHandlers().clear(); }
void setEndHandler(std::function<void(int)> handler) { endHandler() = std::move(handler); }
void setApplicationEnd(std::function<void()> ending) { applicationEnd() = std::move(ending); }

namespace {
void runFatalHandlers(int code)
{
    // Handlers may themselves fail; ending must go on regardless.
    auto handlers = std::move(fatalHandlers());
    fatalHandlers().clear();
    for (auto &h : handlers) {
        try { h(); } catch (...) {}
    }
    if (endHandler())
        endHandler()(code);
}
} // namespace

void End(int code)
{
    runFatalHandlers(code);
    // Left to exit(), windows held in static storage would be destroyed after the application
    // object's own state is gone, which crashes at a real display.
    if (auto ending = std::exchange(applicationEnd(), nullptr))
        ending();
    std::exit(code);
}

} // namespace platform
