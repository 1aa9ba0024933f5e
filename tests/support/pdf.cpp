/*
 * Runs the poppler command-line tools on a PDF and turns their text output into a title and a list
 * of word boxes. A tool that fails, takes too long or is missing gives an empty text, which then
 * reads as a document without title or words. The words are fetched once for the whole file;
 * picking those of an area works on that list alone.
 */
#include "support/pdf.h"
#include "support/waits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace testing_support {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(awaited()) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unescaped(const QString &xml)
{
    QString t = xml;
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand goes last; done first, it would turn "&amp;lt;" into "&lt;" and then into "<",
    // though the text meant is "&lt;".
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return t;
}

} // namespace

bool pdfToolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

QString pdfTitle(const QString &file)
{
    static const QRegularExpression title(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption);
    const auto m = title.match(run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QList<PdfWord> pdfWords(const QString &file)
{
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                         QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page\b|<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = tag.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // Page tags are matched along with the words to count pages, since a word does not carry
        // its page number; the order of the matches ties the two together.
        if (m.captured(0) == QLatin1String("<page")) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.append({page, QRectF(topLeft, bottomRight), unescaped(m.captured(5))});
    }
    return words;
}

QString pdfTextIn(const QList<PdfWord> &words, int page, const QRectF &area)
{
    QList<PdfWord> inside;
    for (const PdfWord &w : words)
        if (w.page == page && area.contains(w.box.center()))
            inside.append(w);
    // Top to bottom, then left to right: the words of one printed string stay together.
    std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
        // Tops are compared exactly, so two words are ordered by their left edges only when their
        // tops are equal; otherwise the higher one goes first.
        return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
    });
    QString text;
    for (const PdfWord &w : inside)
        text += w.text;
    return text;
}

} // namespace testing_support
