#pragma once
// The common dialogs: open file, save file, colour and font. Like the message boxes, each goes
// through the box responder when one is installed (tests answer them with the BoxCall kinds
// "openfile", "savefile", "color" and "font"), and otherwise shows the desktop's dialog.
// Cancel is its own result (an empty optional). The working folder is the same after a dialog as
// before it, whatever the user did in it.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "platform/print/canvas.h"

#include <functional>
#include <optional>

namespace platform {

struct FileDialogSettings {
    QString title;
    // Pairs of description and patterns, each followed by "|": "画像(*.bmp;*.jpg)|*.bmp;*.jpg|".
    QString filter;
    // Folder shown first; empty for the working folder.
    QString initDir;
    // Name shown first, a stored path or a plain name.
    QString fileName;
    // Only an existing file can be chosen (open dialog).
    bool mustExist = false;
};

// Full path of the chosen file; no value when cancelled.
// Test answers: the path as a text (relative names are taken in the working folder); an invalid or
// empty answer cancels. The call carries the title as its text and the settings as a map
// (filter, initDir, fileName, mustExist).
std::optional<QString> ShowOpen(const FileDialogSettings &settings);
// Replaces an existing file without asking, as the system's save dialogs do.
std::optional<QString> ShowSave(const FileDialogSettings &settings);

// Colour dialog starting from a colour number (&H00BBGGRR). Test answer: the colour number.
std::optional<ColorNumber> ShowColor(ColorNumber startColor);

struct FontChoice {
    QString name;
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool strikethru = false;
    bool underline = false;
    ColorNumber color = 0;
};
// Whether the caller can hold a size the dialog read; a size it cannot hold it refuses with its own
// box and answers false.
using FontSizeTaken = std::function<bool(double size)>;
// Font dialog with effects: face, size, style, strikethrough, underline and colour together.
// `sizeTaken`, when given, is asked at OK: a size it refuses leaves the dialog open with every
// choice kept and the size box to mend.
// Test answer: a map with any of the keys name, size, bold, italic, strikethru, underline, color;
// missing keys keep the start values; a size `sizeTaken` refuses is a cancel.
std::optional<FontChoice> ShowFont(const FontChoice &start, const FontSizeTaken &sizeTaken = {});

// The dialog ShowFont shows. It offers the system's font names (systemFontNames, canvas.h), so a
// stored format never receives a name the font table does not know; a start name outside the table
// is offered as it stands. It opens on the start font, spelt as stored, and its sample shows the
// installed font each name stands for. The colour button shows the colour with a caption that
// stays readable on it. Its size box takes half-width digits with the input method off. Its sample
// shows the size chosen within the sample's own room: the dialog keeps its size at any size.
class FontDialog : public QDialog {
public:
    explicit FontDialog(const FontChoice &start, QWidget *parent = nullptr, FontSizeTaken sizeTaken = {});
    // What OK gives: the chosen name exactly as offered.
    FontChoice choice() const;
    // OK with a size box that holds no size (empty, not a number, not above 0) is refused with a box,
    // and so is a size `sizeTaken` refuses: the dialog left open with the size box to mend.
    void accept() override;

    QComboBox names;
    QComboBox sizes;
    QCheckBox bold, italic, strikethru, underline;
    QPushButton colorButton;
    QLabel sample;
    QDialogButtonBox buttons;

private:
    // The size typed, when it is one.
    std::optional<double> typedSize() const;
    void showSample();
    void showColor();
    FontChoice start_;
    ColorNumber color_;
    FontSizeTaken sizeTaken_;
};

// The dialog filter text ("text|pattern|...") in the form the desktop's file dialog takes.
QString fileDialogFilter(const QString &filter);

} // namespace platform
