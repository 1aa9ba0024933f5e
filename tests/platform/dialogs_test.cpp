// The common dialogs, answered by the scripted responder as message boxes are.
#include "support/fixture.h"

#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>
#include <QVariantMap>

#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/msgbox.h"

using namespace platform;

TEST_F(SoltenaTest, FileDialogsAnswerAFullPathOrCancelAndKeepTheWorkingFolder)
{
    const QString before = QDir::currentPath();
    FileDialogSettings s;
    s.title = QStringLiteral("パラメータを開く");
    s.filter = QStringLiteral("パラメータファイル (*.ini)|*.ini|");
    s.fileName = path(QStringLiteral("Soltena.ini"));
    s.mustExist = true;
    boxes.expectDialog(QStringLiteral("openfile"), QStringLiteral("sub\\Other.ini"), QStringLiteral("パラメータを開く"))
        .expectDialog(QStringLiteral("openfile"), QVariant())
        .expectDialog(QStringLiteral("savefile"), QString());
    EXPECT_EQ(ShowOpen(s), std::optional<QString>(path(QStringLiteral("sub/Other.ini"))));
    const QVariantMap sent = boxes.log().front().value.toMap();
    EXPECT_EQ(sent.value(QStringLiteral("filter")).toString(), s.filter);
    EXPECT_EQ(sent.value(QStringLiteral("fileName")).toString(), s.fileName);
    EXPECT_TRUE(sent.value(QStringLiteral("mustExist")).toBool());
    EXPECT_EQ(ShowOpen(s), std::nullopt);
    EXPECT_EQ(ShowSave(s), std::nullopt);

    // A dialog that wanders to another folder leaves the working folder where it was.
    setBoxResponder([](const BoxCall &) {
        QDir::setCurrent(QDir::rootPath());
        return QVariant(QStringLiteral("new.inp"));
    });
    EXPECT_EQ(ShowSave(s), std::optional<QString>(path(QStringLiteral("new.inp"))));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(FileDialogFilter, PairsOfTextAndPatternsBecomeDesktopFilters)
{
    struct Case {
        const char *filter;
        const char *expected;
    };
    const Case cases[] = {
        {"パラメータファイル (*.ini)|*.ini|", "パラメータファイル (*.ini)"},
        {"画像(*.bmp;*.ico;*.jpg)|*.bmp;*.ico;*.jpg", "画像 (*.bmp *.ico *.jpg)"},
        {"共通|*.inp|すべて|*.*|", "共通 (*.inp);;すべて (*.*)"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileDialogFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected)) << c.filter;
}

TEST_F(SoltenaTest, ColourAndFontDialogsStartFromTheGivenValuesAndCancelChangesNothing)
{
    boxes.expectDialog(QStringLiteral("color"), 0x0000FF)
        .expectDialog(QStringLiteral("color"), QVariant())
        .expectDialog(QStringLiteral("font"),
                      QVariantMap{{QStringLiteral("size"), 10.5}, {QStringLiteral("bold"), true},
                                  {QStringLiteral("strikethru"), true}, {QStringLiteral("color"), 0xFFFFFF}},
                      QStringLiteral("ＭＳ 明朝"))
        .expectDialog(QStringLiteral("font"), QVariant());
    EXPECT_EQ(ShowColor(0x00FF00), std::optional<ColorNumber>(0x0000FF));
    EXPECT_EQ(boxes.log().back().value.toInt(), 0x00FF00);
    EXPECT_EQ(ShowColor(0x00FF00), std::nullopt);

    FontChoice start;
    start.name = QStringLiteral("ＭＳ 明朝");
    start.size = 12;
    start.italic = true;
    start.underline = true;
    const auto chosen = ShowFont(start);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, start.name);
    EXPECT_DOUBLE_EQ(chosen->size, 10.5);
    EXPECT_TRUE(chosen->bold && chosen->italic && chosen->strikethru && chosen->underline);
    EXPECT_EQ(chosen->color, 0xFFFFFF);
    EXPECT_FALSE(ShowFont(start).has_value());
}

// The font dialog speaks the system's font names: it opens on the stored name as stored, shows the
// installed font that name stands for, and OK gives back a name the font table knows; its colour
// button keeps a readable caption on any colour.
TEST_F(SoltenaTest, TheFontDialogOffersTheSystemsFontNames)
{
    FontChoice start;
    start.name = QStringLiteral("ＭＳ　Ｐゴシック"); // as the built-in format spells it
    start.size = 12;
    start.color = 0x000000;
    FontDialog dialog(start);
    EXPECT_EQ(dialog.names.currentText(), start.name);
    EXPECT_EQ(QFontInfo(dialog.sample.font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(dialog.choice().name, start.name);
    EXPECT_EQ(dialog.choice().size, 12);
    for (int i = 0; i < dialog.names.count(); ++i) {
        const QString name = dialog.names.itemText(i);
        EXPECT_NE(installedFontFamily(name), name) << name.toStdString(); // every name maps to a font
    }
    dialog.names.setCurrentText(QStringLiteral("ＭＳ 明朝"));
    dialog.sizes.setCurrentText(QStringLiteral("10.5"));
    dialog.bold.setChecked(true);
    EXPECT_EQ(QFontInfo(dialog.sample.font()).family(), QStringLiteral("IPAMincho"));
    const FontChoice chosen = dialog.choice();
    EXPECT_EQ(chosen.name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(chosen.size, 10.5);
    EXPECT_TRUE(chosen.bold);
    EXPECT_TRUE(dialog.colorButton.styleSheet().contains(QStringLiteral("color: white"))); // not black on black

    // A stored name the table does not know is offered as it stands, never swapped for another.
    start.name = QStringLiteral("Arial");
    start.color = 0xFFFFFF;
    FontDialog other(start);
    EXPECT_EQ(other.names.currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(other.choice().name, QStringLiteral("Arial"));
    EXPECT_TRUE(other.colorButton.styleSheet().contains(QStringLiteral("color: black")));
}

// The font dialog's ＯＫ with a size box that holds no size says so and stays open on the size box;
// a size it reads closes it with that size.
TEST_F(SoltenaTest, TheFontDialogsOkRefusesASizeItCannotRead)
{
    FontChoice start;
    start.name = QStringLiteral("ＭＳ 明朝");
    start.size = 12;
    const struct {
        const char *typed;
        double taken; // 0: refused
    } cases[] = {{"9月", 0}, {"abc", 0}, {"", 0},        {"0", 0}, {"-9", 0},
                 {"inf", 0}, {" 10.5 ", 10.5}, {"7", 7}, {"1", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        FontDialog dialog(start);
        dialog.show();
        // Typed key by key where the keys can type it: a size that begins a longer one in the list
        // (7 of 72) is not completed.
        const QString typed = QString::fromUtf8(c.typed);
        dialog.sizes.lineEdit()->clear();
        if (std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
            QTest::keyClicks(dialog.sizes.lineEdit(), typed);
        else
            dialog.sizes.setCurrentText(typed);
        if (c.taken == 0)
            boxes.expect(QStringLiteral("サイズは、数値を入力して下さい"), vbOK, QStringLiteral("フォント"));
        dialog.buttons.button(QDialogButtonBox::Ok)->click();
        boxes.verifyAllShown();
        EXPECT_EQ(dialog.isVisible(), c.taken == 0);
        if (c.taken == 0) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(dialog.sizes.currentText(), QString::fromUtf8(c.typed));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.choice().size, c.taken);
        }
    }
}

// A size the caller cannot hold (its check says so with its own box) is refused at ＯＫ inside the
// dialog: the dialog stays open with the size typed, the name, style and colour chosen with it; a size
// the caller holds closes it with every choice.
TEST_F(SoltenaTest, TheFontDialogRefusesASizeTheCallerCannotHoldWithTheOtherChoicesKept)
{
    FontChoice start;
    start.name = QStringLiteral("ＭＳ 明朝");
    start.size = 12;
    const QString refusal = QStringLiteral("サイズは、1～2160の範囲の数値を入力して下さい");
    const auto held = [&](double size) {
        if (size >= 1 && size <= 2160)
            return true;
        MsgBox(refusal, vbOKOnly, QStringLiteral("範囲"));
        return false;
    };
    const struct {
        const char *typed;
        bool taken;
    } cases[] = {{"0.5", false}, {"3000", false}, {"2160.5", false}, {"1", true}, {"2160", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        FontDialog dialog(start, nullptr, held);
        dialog.show();
        const QString other = dialog.names.itemText(dialog.names.currentIndex() == 0 ? 1 : 0);
        dialog.names.setCurrentText(other);
        dialog.bold.setChecked(true);
        dialog.underline.setChecked(true);
        boxes.expectDialog(QStringLiteral("color"), 0x0000FF);
        dialog.colorButton.click();
        dialog.sizes.setCurrentText(QString::fromUtf8(c.typed));
        if (!c.taken)
            boxes.expect(refusal, vbOK, QStringLiteral("範囲"));
        dialog.buttons.button(QDialogButtonBox::Ok)->click();
        boxes.verifyAllShown();
        EXPECT_EQ(dialog.isVisible(), !c.taken);
        EXPECT_EQ(dialog.result(), c.taken ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog.sizes.currentText(), QString::fromUtf8(c.typed));
        const FontChoice chosen = dialog.choice();
        EXPECT_EQ(chosen.name, other);
        EXPECT_TRUE(chosen.bold && chosen.underline && !chosen.italic);
        EXPECT_EQ(chosen.color, 0x0000FF);
        EXPECT_EQ(chosen.size, QString::fromUtf8(c.typed).toDouble());
    }
}

// The sample shows the size chosen within its own room: the dialog has one size on the screen
// whatever size it opens on or is given.
TEST_F(SoltenaTest, TheFontDialogKeepsItsSizeWhateverTheSizeChosen)
{
    FontChoice start;
    start.name = QStringLiteral("ＭＳ 明朝");
    start.size = 9;
    FontDialog small(start);
    small.show();
    QCoreApplication::processEvents();
    const QSize shown = small.size();
    for (const char *typed : {"1638", "2160", "72", "1", "9"}) {
        SCOPED_TRACE(typed);
        small.sizes.setCurrentText(QString::fromUtf8(typed));
        QCoreApplication::processEvents();
        EXPECT_EQ(small.size(), shown);
        start.size = QString::fromUtf8(typed).toDouble();
        FontDialog opened(start);
        opened.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.size(), shown);
    }
}
