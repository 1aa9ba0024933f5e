#pragma once
// What a PDF file holds, read back with the poppler tools (pdfinfo, pdftotext): its title and
// the words on each page with their boxes, in points from the page's top-left corner.
#include <QList>
#include <QRectF>
#include <QString>

namespace testing_support {

// False when the poppler tools are not installed (the tests that need them then skip).
bool pdfToolsPresent();

// The document's title ("" when it has none or the file cannot be read).
QString pdfTitle(const QString &file);

struct PdfWord {
    int page; // 1-based
    QRectF box;
    QString text;
};
QList<PdfWord> pdfWords(const QString &file);

// The words of a page whose centre lies in the area, in reading order and joined without blanks.
QString pdfTextIn(const QList<PdfWord> &words, int page, const QRectF &area);

// Millimetres as points.
constexpr double pt(double millimetres) { return millimetres * 72.0 / 25.4; }

} // namespace testing_support
