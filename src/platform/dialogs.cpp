/*
 * Asks the user for a file, a colour or a font and gives back the choice, or nothing when it is
 * cancelled. Each request takes one of two ways: if a box responder is set, the settings go to it
 * as variants and its answer is converted back; otherwise a Qt dialog runs modally over the active
 * window. Opening and saving share one routine, which first turns the caller's pipe-separated
 * filter into Qt's form. The working folder is noted on entry and restored on every way out.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/ui.h"

namespace platform {

namespace {
// Whatever a dialog does, the working folder is put back afterwards.
class KeepWorkingFolder {
public:
    // Must be the first local of a function, so that it is destroyed last, after any dialog
    // object.
    KeepWorkingFolder() : folder_(QDir::currentPath()) {}
    ~KeepWorkingFolder() { QDir::setCurrent(folder_); }
    // Lets a relative answer be resolved from the starting folder even if the folder changed
    // meanwhile.
    const QString &folder() const { return folder_; }
    KeepWorkingFolder(const KeepWorkingFolder &) = delete;
    KeepWorkingFolder &operator=(const KeepWorkingFolder &) = delete;

private:
    QString folder_;
};

// Only the kind "savefile" selects saving; other text opens.
std::optional<QString> showFile(const QString &kind, const FileDialogSettings &s)
{
    KeepWorkingFolder keep;
    if (hasBoxResponder()) {
        const QVariantMap settings{{QStringLiteral("filter"), s.filter},
                                   {QStringLiteral("initDir"), s.initDir},
                                   {QStringLiteral("fileName"), s.fileName},
                                   {QStringLiteral("mustExist"), s.mustExist}};
        const QVariant answer = respondToBox({kind, s.title, s.title, 0, settings});
        // An empty name counts as a cancel, like an invalid answer.
        if (!answer.isValid() || answer.toString().isEmpty())
            return std::nullopt;
        return QDir::cleanPath(QDir(keep.folder()).absoluteFilePath(localPath(answer.toString())));
    }

    QFileDialog dialog(QApplication::activeWindow(), s.title);
    const bool save = kind == QStringLiteral("savefile");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(s.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt does not ask before an existing file is chosen, so callers of ShowSave can receive the
    // path of one.
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(fileDialogFilter(s.filter));
    dialog.setDirectory(s.initDir.isEmpty() ? QDir::currentPath() : absolutePath(s.initDir));
    if (!s.fileName.isEmpty()) {
        const QFileInfo preset(absolutePath(s.fileName));
        // A folder in the preset name wins over initDir if it exists: "sub/a.txt" opens in sub,
        // while plain "a.txt" stays in initDir.
        if (preset.dir().exists() && localPath(s.fileName).contains(u'/'))
            dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().first());
}

QFont toQFont(const FontChoice &c)
{
    QFont f(c.name);
    // Qt accepts only positive point sizes; zero or less keeps the default size.
    if (c.size > 0)
        f.setPointSizeF(c.size);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setStrikeOut(c.strikethru);
    f.setUnderline(c.underline);
    return f;
}

void showSwatch(QPushButton &b, ColorNumber color)
{
    b.setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(color).name()));
}
} // namespace

// "Text (*.txt)|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)".
QString fileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Steps over description and pattern pairs; a last description without a partner is dropped,
    // and an empty filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        if (patterns.isEmpty())
            continue;
        // The desktop dialog reads the patterns from the last brackets of a filter.
        if (text.endsWith(u')') && text.contains(u'('))
            text = text.left(text.lastIndexOf(u'(')).trimmed();
        // Both values are filled in one pass, so a "%2" inside the description stays as text.
        filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> ShowOpen(const FileDialogSettings &settings) { return showFile(QStringLiteral("openfile"), settings); }
std::optional<QString> ShowSave(const FileDialogSettings &settings) { return showFile(QStringLiteral("savefile"), settings); }

std::optional<ColorNumber> ShowColor(ColorNumber startColor)
{
    KeepWorkingFolder keep;
    if (hasBoxResponder()) {
        const QVariant answer = respondToBox({QStringLiteral("color"), {}, {}, 0, startColor});
        // Tests validity, not the value, since 0 is a colour too.
        if (!answer.isValid())
            return std::nullopt;
        return static_cast<ColorNumber>(answer.toLongLong());
    }
    const QColor chosen = QColorDialog::getColor(toQColor(startColor), QApplication::activeWindow());
    if (!chosen.isValid())
        return std::nullopt;
    return toColorNumber(chosen);
}

std::optional<FontChoice> ShowFont(const FontChoice &start)
{
    KeepWorkingFolder keep;
    if (hasBoxResponder()) {
        const QVariantMap startMap{{QStringLiteral("name"), start.name},           {QStringLiteral("size"), start.size},
                                   {QStringLiteral("bold"), start.bold},           {QStringLiteral("italic"), start.italic},
                                   {QStringLiteral("strikethru"), start.strikethru},
                                   {QStringLiteral("underline"), start.underline}, {QStringLiteral("color"), start.color}};
        const QVariant answer = respondToBox({QStringLiteral("font"), start.name, {}, 0, startMap});
        if (!answer.isValid())
            return std::nullopt;
        const QVariantMap m = answer.toMap();
        // Starts from the caller's font, so an answer holding only "size" changes the size and
        // keeps the rest.
        FontChoice c = start;
        c.name = m.value(QStringLiteral("name"), c.name).toString();
        c.size = m.value(QStringLiteral("size"), c.size).toDouble();
        c.bold = m.value(QStringLiteral("bold"), c.bold).toBool();
        c.italic = m.value(QStringLiteral("italic"), c.italic).toBool();
        c.strikethru = m.value(QStringLiteral("strikethru"), c.strikethru).toBool();
        c.underline = m.value(QStringLiteral("underline"), c.underline).toBool();
        c.color = static_cast<ColorNumber>(m.value(QStringLiteral("color"), c.color).toLongLong());
        return c;
    }

    // The desktop's font dialog has no colour: it stands in a dialog with a colour button.
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("フォント"));
    // The parent dialog owns this and the other widgets and deletes them when it leaves scope.
    auto *fonts = new QFontDialog(toQFont(start), &dialog);
    // A QFontDialog is a window by default; as a plain widget it can sit in the layout.
    fonts->setWindowFlags(Qt::Widget);
    // A native dialog could not be embedded, and the outer dialog supplies OK and Cancel.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    ColorNumber color = start.color;
    auto *colorButton = new QPushButton(QStringLiteral("色(&C)..."), &dialog);
    showSwatch(*colorButton, color);
    // The locals captured by reference are alive whenever a click arrives, because clicks are
    // handled while exec() below runs. A cancelled colour dialog keeps the previous colour.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(toQColor(color), &dialog);
        if (c.isValid()) {
            color = toColorNumber(c);
            showSwatch(*colorButton, color);
        }
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addWidget(colorButton);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont f = fonts->currentFont();
    FontChoice c;
    c.name = f.family();
    // Qt gives -1 for a font sized in pixels, which toQFont treats as no size.
    c.size = f.pointSizeF();
    c.bold = f.bold();
    c.italic = f.italic();
    c.strikethru = f.strikeOut();
    c.underline = f.underline();
    c.color = color;
    return c;
}

} // namespace platform
