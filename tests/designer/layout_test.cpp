// The designer's texts as the clerk sees them: captions of the paper tab beside, not over, their
// boxes, and help notes and the colour sample shown whole in their fonts.
#include "designer_fixture.h"

#include <QFontMetrics>

using namespace soltena;
using namespace platform;

namespace {

// Whether a label shows all of its text: one line fits its width and height, wrapped text its height.
bool showsWhole(const QLabel &l)
{
    if (l.text().isEmpty())
        return true;
    if (l.wordWrap())
        return l.heightForWidth(l.width()) <= l.height();
    const QFontMetrics fm(l.font());
    const QRect r = l.contentsRect();
    for (const QString &line : l.text().split(QStringLiteral("\r\n")))
        if (fm.horizontalAdvance(line) > r.width())
            return false;
    return fm.height() <= r.height();
}

std::string nameOf(const QLabel &l) { return l.text().left(12).toStdString(); }

} // namespace

TEST_F(DesignerTest, PaperCaptionsLieBesideTheirBoxesAndEveryHelpNoteIsShownWhole)
{
    open([&](FrmLPSet_LN &w) {
        QWidget &paper = w.picLPSet_LN(0);
        const QList<QLabel *> labels = paper.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_GE(labels.size(), 20);
        QList<QWidget *> boxes;
        for (QWidget *c : paper.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLabel *>(c))
                boxes << c;
        for (const QLabel *l : labels) {
            for (const QWidget *box : boxes)
                EXPECT_FALSE(l->geometry().intersects(box->geometry()))
                    << nameOf(*l) << " covers " << box->metaObject()->className() << " at " << box->x() << ","
                    << box->y();
            EXPECT_TRUE(showsWhole(*l)) << nameOf(*l);
        }
        // The help notes of every tab: whole, and inside their tab.
        for (int tab = 0; tab < 5; ++tab) {
            QWidget &panel = w.picLPSet_LN(tab);
            for (const QLabel *l : panel.findChildren<QLabel *>()) {
                if (!l->wordWrap())
                    continue;
                EXPECT_TRUE(showsWhole(*l)) << tab << " " << nameOf(*l);
                EXPECT_LE(l->geometry().bottom(), panel.height()) << tab << " " << nameOf(*l);
            }
        }
        w.cmdLPS_Cancel.click();
    });
}

// The colour sample holds the item's text between its prefix and suffix, in full, and does not
// paint over the initial value under it.
TEST_F(DesignerTest, TheColourSampleShowsItsWholeText)
{
    open([&](FrmLPSet_LN &w) {
        w.tbsLPSet_LN.select("LN_String");
        LN_String_Key2[2] = "01";
        auto item = colLabelPrtStringLN.Item("201");
        ASSERT_TRUE(item);
        item->String1 = QStringLiteral("【病棟】");
        item->String2 = QStringLiteral("（予定を含む）");
        w.LPSet_LN_String_Display("01");
        const Label &sample = w.lblLPS_LN_String_ForeColor_LastValue;
        ASSERT_TRUE(sample.text().startsWith(QStringLiteral("【病棟】"))) << sample.text().toStdString();
        EXPECT_TRUE(showsWhole(sample)) << sample.text().toStdString();
        EXPECT_FALSE(sample.geometry().intersects(w.lblLPS_LN_String_ForeColor_Default.geometry()));
        EXPECT_LE(sample.geometry().right(), w.picLPSet_LN(1).width());
        w.cmdLPS_Cancel.click();
    });
}
