/*
 * Asks the user for a file, a colour or a font and hands the answer back as an optional value. The
 * three questions follow one order: the working folder is noted, an AnswerAwaited is raised, the
 * box responder or a modal Qt dialog supplies the answer, answered() is called, and only then is
 * the result read. The font question runs FontDialog, whose widgets hold the choice while it is
 * open, except the colour, which lives in color_. choice() gathers both, for the live sample as
 * well as for the final result.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <cmath>

#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/files/paths.h"
#include "platform/ui/ui.h"

namespace platform {

namespace {
// Whatever a dialog does, the working folder is put back afterwards.
class KeepWorkingFolder {
public:
    KeepWorkingFolder() : folder_(QDir::currentPath()) {}
    // Runs on a return and on an exception alike, so a SignalAtBox thrown out of a question also
    // puts the folder back.
    ~KeepWorkingFolder() { QDir::setCurrent(folder_); }
    const QString &folder() const { return folder_; }
    KeepWorkingFolder(const KeepWorkingFolder &) = delete;
    KeepWorkingFolder &operator=(const KeepWorkingFolder &) = delete;

private:
    QString folder_;
};

// Shared by ShowOpen and ShowSave. `kind` is both the name the responder sees and what selects
// save mode below.
std::optional<QString> showFile(const QString &kind, const FileDialogSettings &s)
{
    // Tested before AnswerAwaited exists, so a withheld question ends like a cancel instead of
    // throwing SignalAtBox.
    if (boxesWithheld())
        return std::nullopt;
    // Declared ahead of the dialog, hence destroyed after it: the folder is restored once the
    // dialog is gone.
    KeepWorkingFolder keep;
    const AnswerAwaited awaiting;
    if (hasBoxResponder()) {
        const QVariantMap settings{{QStringLiteral("filter"), s.filter},
                                   {QStringLiteral("initDir"), s.initDir},
                                   {QStringLiteral("fileName"), s.fileName},
                                   {QStringLiteral("mustExist"), s.mustExist}};
        const QVariant answer = respondToBox({kind, s.title, s.title, 0, settings});
        awaiting.answered();
        if (!answer.isValid() || answer.toString().isEmpty())
            return std::nullopt;
        // A relative answer is resolved against the folder noted at the start, even if answering
        // changed the current one. With /home/a noted, "../b/x.bmp" gives /home/b/x.bmp.
        return QDir::cleanPath(QDir(keep.folder()).absoluteFilePath(localPath(answer.toString())));
    }

    QFileDialog dialog(QApplication::activeWindow(), s.title);
    const bool save = kind == QStringLiteral("savefile");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(s.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(fileDialogFilter(s.filter));
    dialog.setDirectory(s.initDir.isEmpty() ? QDir::currentPath() : absolutePath(s.initDir));
    if (!s.fileName.isEmpty()) {
        const QFileInfo preset(absolutePath(s.fileName));
        // Only a name that carries an existing folder overrides initDir. A plain "x.bmp" stays in
        // the folder set above, and a folder that is gone leaves that one in place too.
        if (preset.dir().exists() && localPath(s.fileName).contains(u'/'))
            dialog.setDirectory(preset.absolutePath());
        dialog.selectFile(preset.fileName());
    }
    const int accepted = dialog.exec();
    // Comes before the result is looked at: a dialog closed by a signal would otherwise read as
    // the user's cancel.
    awaiting.answered();
    if (accepted != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().first());
}

QFont toQFont(const FontChoice &c)
{
    QFont f(c.name);
    // Qt takes no point size of 0 or below, so the font then keeps its default size.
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
    // The caption in black or white, whichever stands out from the colour.
    const QColor c = toQColor(color);
    // The weights add up to 1000, so the limit is a brightness of 128 out of 255. Pure red gives
    // 299 * 255 = 76245 and a white caption; pure green gives 587 * 255 = 149685 and a black one.
    const bool dark = 299 * c.red() + 587 * c.green() + 114 * c.blue() < 128000;
    b.setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(c.name(), dark ? u"white" : u"black"));
}
} // namespace

// Takes the parts two at a time. "画像(*.bmp;*.jpg)|*.bmp;*.jpg|" splits into three, the last one
// empty and without a partner, so it is dropped; the result is "画像 (*.bmp *.jpg)". A pair without
// patterns adds no entry, and an empty filter gives an empty text.
QString fileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        if (patterns.isEmpty())
            continue;
        // The desktop dialog reads the patterns from the last brackets of a filter.
        if (text.endsWith(u')') && text.contains(u'('))
            text = text.left(text.lastIndexOf(u'(')).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(text, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> ShowOpen(const FileDialogSettings &settings) { return showFile(QStringLiteral("openfile"), settings); }
std::optional<QString> ShowSave(const FileDialogSettings &settings) { return showFile(QStringLiteral("savefile"), settings); }

std::optional<ColorNumber> ShowColor(ColorNumber startColor)
{
    KeepWorkingFolder keep;
    const AnswerAwaited awaiting;
    if (hasBoxResponder()) {
        const QVariant answer = respondToBox({QStringLiteral("color"), {}, {}, 0, startColor});
        awaiting.answered();
        // Only an invalid answer cancels: 0 is a colour, black, and must come through.
        if (!answer.isValid())
            return std::nullopt;
        return static_cast<ColorNumber>(answer.toLongLong());
    }
    const QColor chosen = QColorDialog::getColor(toQColor(startColor), QApplication::activeWindow());
    awaiting.answered();
    if (!chosen.isValid())
        return std::nullopt;
    return toColorNumber(chosen);
}

std::optional<FontChoice> ShowFont(const FontChoice &start, const FontSizeTaken &sizeTaken)
{
    KeepWorkingFolder keep;
    const AnswerAwaited awaiting;
    if (hasBoxResponder()) {
        const QVariantMap startMap{{QStringLiteral("name"), start.name},           {QStringLiteral("size"), start.size},
                                   {QStringLiteral("bold"), start.bold},           {QStringLiteral("italic"), start.italic},
                                   {QStringLiteral("strikethru"), start.strikethru},
                                   {QStringLiteral("underline"), start.underline}, {QStringLiteral("color"), start.color}};
        const QVariant answer = respondToBox({QStringLiteral("font"), start.name, {}, 0, startMap});
        awaiting.answered();
        if (!answer.isValid())
            return std::nullopt;
        const QVariantMap m = answer.toMap();
        FontChoice c = start;
        c.name = m.value(QStringLiteral("name"), c.name).toString();
        c.size = m.value(QStringLiteral("size"), c.size).toDouble();
        c.bold = m.value(QStringLiteral("bold"), c.bold).toBool();
        c.italic = m.value(QStringLiteral("italic"), c.italic).toBool();
        c.strikethru = m.value(QStringLiteral("strikethru"), c.strikethru).toBool();
        c.underline = m.value(QStringLiteral("underline"), c.underline).toBool();
        c.color = static_cast<ColorNumber>(m.value(QStringLiteral("color"), c.color).toLongLong());
        // Asked even when the answer names no size, in which case the start size is what gets
        // tested.
        if (sizeTaken && !sizeTaken(c.size))
            return std::nullopt;
        return c;
    }

    FontDialog dialog(start, QApplication::activeWindow(), sizeTaken);
    const int accepted = dialog.exec();
    awaiting.answered();
    if (accepted != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

FontDialog::FontDialog(const FontChoice &start, QWidget *parent, FontSizeTaken sizeTaken)
    : QDialog(parent), bold(QStringLiteral("太字(&B)")), italic(QStringLiteral("斜体(&I)")),
      strikethru(QStringLiteral("取り消し線(&K)")), underline(QStringLiteral("下線(&U)")),
      colorButton(QStringLiteral("色(&C)...")), buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), start_(start),
      color_(start.color), sizeTaken_(std::move(sizeTaken))
{
    setWindowTitle(QStringLiteral("フォント"));
    // The stored spelling stays when the font is not changed; a name outside the table comes first.
    QStringList offered = systemFontNames();
    bool known = false;
    for (QString &name : offered)
        if (sameFontName(name, start.name)) {
            name = start.name;
            known = true;
        }
    // An empty start name is not offered; indexOf then gives -1 and the first font in the list is
    // selected.
    if (!known && !start.name.isEmpty())
        offered.prepend(start.name);
    names.addItems(offered);
    names.setCurrentIndex(std::max(0, int(offered.indexOf(start.name))));
    sizes.setEditable(true);
    // A size is typed in half-width digits with the input method off, as the number boxes take it,
    // and is what was typed.
    detail::keepTypedText(sizes);
    setIMEMode(sizes, 3);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizes.addItem(QString::number(size));
    // Set after the list is filled, since the first item added becomes the current one. An
    // editable box also takes a size that is not in its list.
    sizes.setCurrentText(CStr(start.size));
    bold.setChecked(start.bold);
    italic.setChecked(start.italic);
    strikethru.setChecked(start.strikethru);
    underline.setChecked(start.underline);
    sample.setText(QStringLiteral("Aaあア亜"));
    sample.setAlignment(Qt::AlignCenter);
    sample.setMinimumSize(260, 90);
    // A large size is drawn cut by the sample's room rather than growing the dialog off the screen.
    sample.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    sample.setFrameShape(QFrame::StyledPanel);

    // The layout makes the dialog the parent of these widgets, though they are members. They are
    // destroyed before the QDialog base and detach themselves, so the base does not delete them
    // again.
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{&names, &sizes, &bold, &italic, &strikethru, &underline,
                                                         &colorButton, &sample, &buttons})
        layout->addWidget(w);
    // Connected after the start values are in, so filling the boxes does not redraw the sample
    // each time; the two calls at the end draw it once.
    connect(&names, &QComboBox::currentTextChanged, this, [this] { showSample(); });
    connect(&sizes, &QComboBox::currentTextChanged, this, [this] { showSample(); });
    for (QCheckBox *box : {&bold, &italic, &strikethru, &underline})
        connect(box, &QCheckBox::toggled, this, [this] { showSample(); });
    connect(&colorButton, &QPushButton::clicked, this, [this] {
        // A cancelled colour dialog gives no value and leaves color_ as it was.
        if (const std::optional<ColorNumber> c = ShowColor(color_)) {
            color_ = *c;
            showColor();
        }
    });
    connect(&buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(&buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showColor();
    showSample();
}

std::optional<double> FontDialog::typedSize() const
{
    bool ok = false;
    // Reads the C locale whatever the desktop's: "10.5" is a size, "10,5" is not.
    const double size = sizes.currentText().trimmed().toDouble(&ok);
    if (!ok || !(size > 0) || !std::isfinite(size))
        return std::nullopt;
    return size;
}

void FontDialog::accept()
{
    // A size that is no size is said, and the dialog stays with the size box to mend, rather than
    // closing on the start size as if it had been chosen.
    const std::optional<double> size = typedSize();
    if (!size)
        MsgBox(QStringLiteral("サイズは、数値を入力して下さい"), vbOKOnly | vbInformation, windowTitle());
    // A size the caller cannot hold is refused here, where the font, style and colour chosen with it
    // are still on the screen, rather than after the dialog closed and took them with it.
    if (!size || (sizeTaken_ && !sizeTaken_(*size))) {
        sizes.setFocus(Qt::OtherFocusReason);
        // lineEdit() exists because the box was made editable. With the text selected, the next
        // key typed replaces it.
        sizes.lineEdit()->selectAll();
        return;
    }
    QDialog::accept();
}

FontChoice FontDialog::choice() const
{
    // Starting from start_ gives the size a fallback while the box is being edited: with a start
    // size of 9 and "abc" typed, the sample is drawn at 9. After OK the typed size is always
    // there, as accept() lets nothing else through.
    FontChoice c = start_;
    c.name = names.currentText();
    if (const std::optional<double> size = typedSize())
        c.size = *size;
    c.bold = bold.isChecked();
    c.italic = italic.isChecked();
    c.strikethru = strikethru.isChecked();
    c.underline = underline.isChecked();
    c.color = color_;
    return c;
}

void FontDialog::showSample()
{
    FontChoice c = choice();
    QFont f = toQFont(c);
    // Replaced in the drawing font only; choice() keeps returning the name as offered.
    f.setFamily(installedFontFamily(c.name));
    sample.setFont(f);
}

// Must follow every change of color_, as neither the button nor the sample reads it by itself. The
// label draws its text in WindowText, so the colour goes into the palette and not into the font.
void FontDialog::showColor()
{
    showSwatch(colorButton, color_);
    QPalette p = sample.palette();
    p.setColor(QPalette::WindowText, toQColor(color_));
    sample.setPalette(p);
}

} // namespace platform
