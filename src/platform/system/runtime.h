#pragma once
// platform/system: the process and its neighbours. runtime (errors, numbers, the ways a program
// ends), datetime, process (starting the other programs), childpipe (a child's answer over a
// pipe, for work run apart), dde (links between the running programs).
//
// The language-runtime behaviour the system's procedures rely on: error numbers,
// number reading and printing, truth values, keyed collections, the event loop
// and the ways a program ends.
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Runtime error numbers the system tests for.
enum ErrorNumber : int {
    errInvalidCall = 5,
    errOverflow = 6,
    errTypeMismatch = 13,
    errBadFileNumber = 52,
    errFileNotFound = 53,
    errBadFileMode = 54,
    errFileAlreadyOpen = 55,
    errFileExists = 58,
    errDiskFull = 61,
    errInputPastEnd = 62,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errInvalidUseOfNull = 94,
    errInvalidPropertyValue = 380,
    errDuplicateKey = 457,
    errInvalidPicture = 481,
    errPrinterError = 482,
    errPrinterNotSetUp = 484,
    errLineTooLong = 20062, // a text file's line longer than any the programs write (textfile.h)
};

// An error of the platform: a number and a description, caught by the caller's error trap.
class PlatformError : public std::exception {
public:
    PlatformError(int number, QString description = {});
    // An error on one file, which the error box names (a full disk, a name that is no regular file).
    static PlatformError onFile(int number, const QString &file, const QString &description = {});
    int number() const { return number_; }
    const QString &description() const { return description_; }
    // The file the error is on (its absolute path), empty when the error names none.
    const QString &file() const { return file_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    int number_;
    QString description_;
    QString file_;
    std::string what_;
};

// The standard description of a runtime error number ("" when unknown).
QString errorDescription(int number);

// Truth values as the system stores them in 16-bit integers.
constexpr int16_t True = -1;
constexpr int16_t False = 0;
inline int16_t truth(bool b) { return b ? True : False; }

// Numeric value of the leading number of a text; 0 when there is none.
double Val(const QString &text);
// Whether a text is entirely a number (blanks around it allowed).
bool IsNumeric(const QString &text);

// Integer conversions: nearest value, halves to even; error 6 when out of range.
int16_t CInt(double value);
int32_t CLng(double value);
// Text conversions: error 13 when the text is not a number.
int16_t CInt(const QString &text);
int32_t CLng(const QString &text);
double CDbl(const QString &text);
float CSng(const QString &text);
// "True"/"False" in any case, or a number (0 false); anything else is error 13.
bool CBool(const QString &text);
inline QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Numbers printed as the runtime prints them: single precision with 7 and
// double precision with 15 significant digits, no trailing zeros, no leading blank
// (a fraction keeps its leading zero: "0.5").
QString CStr(float value);
QString CStr(double value);
inline QString CStr(int value) { return QString::number(value); }
inline QString CStr(long long value) { return QString::number(value); }

// Leading zeros up to two (three) digits; longer numbers keep all their digits.
QString Digits2(long long value);
QString Digits3(long long value);

// Half-width spaces removed from both ends (full-width spaces and TABs stay).
QString Trim(const QString &text);
QString LTrim(const QString &text);
QString RTrim(const QString &text);

// The hash of a text key in the tables the drawing and reading routines look keys up in a score
// of times a label: a plain hash of its characters. The process-wide seeded hash of texts takes
// the processor's AES instructions, which cost a hundred times more on some machines (virtual
// ones among them) than hashing a short key otherwise; the keys are the system's own (format
// items, paper kinds), so there is nothing to defend against by seeding.
struct TextKeyHash {
    size_t operator()(const QString &key) const noexcept
    {
        return std::hash<std::u16string_view>{}(std::u16string_view(reinterpret_cast<const char16_t *>(key.constData()), size_t(key.size())));
    }
};

// Keyed collection: insertion order, lookup by text key.
// A missing key raises error 5, an existing key on Add raises error 457.
template <typename T>
class Collection {
public:
    void Add(const QString &key, std::shared_ptr<T> item)
    {
        if (index_.count(key))
            throw PlatformError(errDuplicateKey);
        index_.emplace(key, items_.size());
        items_.push_back({key, std::move(item)});
    }
    void Add(const QString &key, const T &item) { Add(key, std::make_shared<T>(item)); }
    std::shared_ptr<T> Item(const QString &key) const
    {
        auto it = index_.find(key);
        if (it == index_.end())
            throw PlatformError(errInvalidCall);
        return items_[it->second].second;
    }
    // Entry by position, 1-based as the system counts.
    std::shared_ptr<T> Item(int position) const
    {
        if (position < 1 || position > static_cast<int>(items_.size()))
            throw PlatformError(errInvalidCall);
        return items_[position - 1].second;
    }
    std::shared_ptr<T> find(const QString &key) const
    {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : items_[it->second].second;
    }
    bool contains(const QString &key) const { return index_.count(key) != 0; }
    void Remove(const QString &key)
    {
        auto it = index_.find(key);
        if (it == index_.end())
            throw PlatformError(errInvalidCall);
        items_.erase(items_.begin() + it->second);
        reindex();
    }
    // Removes every entry the predicate (key, item) chooses, keeping the others' order.
    template <typename P>
    void RemoveIf(P chosen)
    {
        const auto gone = std::remove_if(items_.begin(), items_.end(),
                                         [&](const std::pair<QString, std::shared_ptr<T>> &e) { return chosen(e.first, *e.second); });
        if (gone == items_.end())
            return;
        items_.erase(gone, items_.end());
        reindex();
    }
    void Clear()
    {
        items_.clear();
        index_.clear();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    const QString &keyAt(int position) const { return items_.at(position - 1).first; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void reindex()
    {
        index_.clear();
        for (size_t i = 0; i < items_.size(); ++i)
            index_.emplace(items_[i].first, i);
    }
    std::vector<std::pair<QString, std::shared_ptr<T>>> items_;
    std::unordered_map<QString, size_t, TextKeyHash> index_;
};

// Runs the event loop once, handling what is waiting.
void DoEvents();

// While one is alive, DoEvents paints and runs timers but leaves the clerk's keys and clicks
// waiting: they are delivered, in order, once the work is over and the focus stands where the work
// put it, so keys typed ahead of an open land in the box it moves on to.
class UserInputHeld {
public:
    UserInputHeld();
    ~UserInputHeld();
    UserInputHeld(const UserInputHeld &) = delete;
    UserInputHeld &operator=(const UserInputHeld &) = delete;
};

// Ending a program at once. Handlers registered with onFatalEnd run first
// (they sign the task off and close files); then the application ends (setApplicationEnd) and the
// process exits with the code. Tests replace the exit with a thrown ProgramEnded.
struct ProgramEnded {
    int code;
};
[[noreturn]] void End(int code = 0);
void onFatalEnd(std::function<void()> handler);
void clearFatalEndHandlers();
void setEndHandler(std::function<void(int)> handler); // null restores exit()
// The program's one shut-down (its questions where someone can answer, its pending documents, its
// sign-off and closes), which ends the program and never returns. Every end a program does not
// choose itself (an error box's Cancel, a signal) goes through ShutDown: the shut-down set, or End
// where the program has none.
void setShutDown(std::function<void()> shutDown);
[[noreturn]] void ShutDown();
// What End does after the handlers and before the exit: the program's application object sets it
// to take its windows down and destroy itself.
void setApplicationEnd(std::function<void()> ending);

} // namespace platform
