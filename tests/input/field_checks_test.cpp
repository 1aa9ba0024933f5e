// The checks of the patient fields: their messages, what they rewrite, and the check of all fields.
#include "input_fixture.h"

#include <QDate>

using namespace soltena;

namespace {

struct Case {
    QString text;
    int16_t mode;
    QString message; // empty: the text passes
};

class FieldChecksTest : public InputTest {
protected:
    // Runs each case; a refused one must show exactly its message.
    void run(bool (*check)(QString &, int16_t), const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            if (!c.message.isEmpty())
                expectNotice(c.message);
            QString text = c.text;
            EXPECT_EQ(check(text, c.mode), c.message.isEmpty()) << c.text.toStdString();
            boxes.verifyAllShown();
        }
    }
};

QString repeat(const QString &s, int n) { return s.repeated(n); }

} // namespace

TEST_F(FieldChecksTest, KanaNameIsHalfWidthUpToTwentyBytesAndRequiredAtCheckAll)
{
    const QString kinds = QStringLiteral("「カナ氏名」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい");
    run(KanaNameCheck_Sub, {
                               {"", 1, ""},
                               {"", 0, kinds},
                               {"ﾔﾏﾀﾞ ﾀﾛｳ", 0, ""},
                               {repeat("ｱ", 20), 0, ""},
                               {repeat("ｱ", 21), 0, "「カナ氏名」は半角２０文字以内で入力して下さい"},
                               {"ﾔﾏ'ﾀﾞ", 1, "「カナ氏名」の中に半角の「'」を含めないで下さい"},
                               {"山田", 1, kinds}, // kanji have no half-width form: nothing is left
                           });
    // Kana of another width are brought to the box's half-width katakana; the box shows what passed.
    QString kana = QStringLiteral("やまだ　ハナコ");
    EXPECT_TRUE(KanaNameCheck_Sub(kana, 1));
    EXPECT_EQ(kana, QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    EXPECT_EQ(frmMain().txtKanjaKanaName.text(), QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ"));
    // Kept as typed: small kana, the long-sound mark and small letters stay (the normalised form
    // is only how names are searched); a name with a character that has no half-width kana form is
    // refused, not cut short.
    QString text = QStringLiteral(" ｶﾞｯｺｰ taro ");
    EXPECT_TRUE(KanaNameCheck_Sub(text, 1));
    EXPECT_EQ(text, QStringLiteral("ｶﾞｯｺｰ taro"));
    EXPECT_EQ(frmMain().txtKanjaKanaName.text(), QStringLiteral("ｶﾞｯｺｰ taro"));
    text = QStringLiteral("ｽｽﾞｷ 一郎");
    expectNotice(kinds);
    EXPECT_FALSE(KanaNameCheck_Sub(text, 1));
    EXPECT_EQ(frmMain().txtKanjaKanaName.text(), QStringLiteral("ｶﾞｯｺｰ taro"));
    // Twenty bytes as stored, the marks counted.
    text = repeat("ｰ", 1) + repeat("ｱ", 20);
    expectNotice(QStringLiteral("「カナ氏名」は半角２０文字以内で入力して下さい"));
    EXPECT_FALSE(KanaNameCheck_Sub(text, 1));
    iniKanjaKanaNameAutoMake = 0;
    text = QStringLiteral("ｶﾞｰ");
    expectNotice(kinds); // without normalising, the prolonged-sound mark stays and is refused
    EXPECT_FALSE(KanaNameCheck_Sub(text, 1));
}

TEST_F(FieldChecksTest, NameIsUpToTenFullWidthCharactersAndRequiredAtCheckAll)
{
    run(KanjaNameCheck_Sub, {
                                {"", 1, ""},
                                {"", 0, "「氏名」を入力して下さい"},
                                {repeat("山", 10), 0, ""},
                                {repeat("山", 11), 0, "「氏名」は全角１０文字（半角２０文字）以内で入力して下さい"},
                                {"O'Neil", 0, "「氏名」の中に半角の「'」を含めないで下さい"},
                            });
}

TEST_F(FieldChecksTest, SexTakesNamesAndCodesAndIsRequiredOnlyWhenCompulsory)
{
    FrmLabelInput &f = frmLabelInput();
    run(KanjaSexCheck_Sub, {
                               {"", 0, ""},
                               {"男", 1, ""},
                               {"4", 1, "入力した「性別」は存在しません"},
                               {"'", 1, "「性別」の中に半角の「'」を含めないで下さい"},
                           });
    QString text = QStringLiteral(" 2 ");
    EXPECT_TRUE(KanjaSexCheck_Sub(text, 1));
    EXPECT_EQ(f.cboKanjaSex.text(), QStringLiteral("女"));
    EXPECT_EQ(frmMain().lblHD_KanjaSex.text(), QStringLiteral("女"));

    iniKanjaSexCompulsory = 1;
    run(KanjaSexCheck_Sub, {{"", 1, ""}, {"", 0, "「性別」を入力してください"}});
}

TEST_F(FieldChecksTest, BirthDateIsShownInItsFormAndKeepsTheWesternDateAndAge)
{
    FrmLabelInput &f = frmLabelInput();
    QString text = QStringLiteral("H17/04/01");
    EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 1));
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QStringLiteral("平成17年04月01日"));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    const int age = KanjaAge;
    EXPECT_EQ(frmMain().lblHD_KanjaAge.text(), QString::number(age) + QStringLiteral("歳"));

    // The shown form is read back to the same date (the check of all fields re-reads the box).
    text = f.txtKanjaBirthDate.text();
    EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 0));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    EXPECT_EQ(KanjaAge, age);

    // A refused text changes nothing.
    f.txtKanjaBirthDate.setText(QStringLiteral("2005/13/40"));
    text = f.txtKanjaBirthDate.text();
    expectNotice(QStringLiteral("「生年月日」を，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。"));
    EXPECT_FALSE(KanjaBirthDateCheck_Sub(text, 1));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QStringLiteral("2005/13/40"));

    // Empty clears, also at check-all.
    iniKanjaBirthDateCompulsory = 1;
    text.clear();
    EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 0));
    EXPECT_EQ(KanjaBirthDateNorm, QString());
    EXPECT_EQ(KanjaAge, 0);
    EXPECT_EQ(f.txtKanjaBirthDate.text(), QString());
    EXPECT_EQ(frmMain().lblHD_KanjaAge.text(), QString());
}

// The forms of a birth date the clerk's guide names: each is taken as the same day and shown in the
// shipped form; a date with dots is refused.
TEST_F(FieldChecksTest, TheBirthDateFormsTheGuideNamesAreTaken)
{
    for (const char *typed : {"1975/4/1", "1975-4-1", "1975年4月1日", "S50/4/1", "s50/4/1", "昭和50/4/1",
                              "昭50/4/1", "75/4/1"}) {
        SCOPED_TRACE(typed);
        QString text = QString::fromUtf8(typed);
        EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 1));
        EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("1975/04/01"));
        EXPECT_EQ(frmLabelInput().txtKanjaBirthDate.text(), QStringLiteral("昭和50年04月01日"));
    }
    // A two-digit year below 30 is this century's.
    QString text = QStringLiteral("05/4/1");
    EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 1));
    EXPECT_EQ(KanjaBirthDateNorm, QStringLiteral("2005/04/01"));
    text = QStringLiteral("S50.4.1");
    expectNotice(QStringLiteral("「生年月日」を，'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。"));
    EXPECT_FALSE(KanjaBirthDateCheck_Sub(text, 1));
}

TEST_F(FieldChecksTest, AgeRisesOnTheDayBeforeTheBirthday)
{
    const QDate today = QDate::currentDate();
    const auto ageOn = [](const QDate &birth) {
        QString text = birth.toString(QStringLiteral("yyyy/MM/dd"));
        EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 1));
        return KanjaAge;
    };
    // Birthdays in the middle of the year keep the same day-of-year distance in any year.
    if (today.month() > 1 && today.month() < 12) {
        EXPECT_EQ(ageOn(today.addYears(-30).addDays(1)), 30);
        EXPECT_EQ(ageOn(today.addYears(-30).addDays(2)), 29);
    }
    EXPECT_EQ(ageOn(QDate(today.year(), 1, 1)), 0);
    iniKanjaBirthDateType = 11;
    QString text = QStringLiteral("1960/1/2");
    EXPECT_TRUE(KanjaBirthDateCheck_Sub(text, 1));
    EXPECT_EQ(frmLabelInput().txtKanjaBirthDate.text(), QStringLiteral("1960/01/02"));
}

TEST_F(FieldChecksTest, BloodGroupMustBeOneOfTheTable)
{
    loadBloodGroups();
    run(BloodGroupCheck_Sub, {
                                 {"", 0, ""},
                                 {" AB- ", 1, ""},
                                 {"C+", 1, "入力した「血液型」は存在しません"},
                                 {"A'", 1, "「血液型」の中に半角の「'」を含めないで下さい"},
                             });
    iniKanjaBloodGroupCompulsory = 1;
    run(BloodGroupCheck_Sub, {{"", 1, ""}, {"", 0, "「血液型」を入力してください"}});
}

TEST_F(FieldChecksTest, DepartmentAndSectionTakeTheMasterFirstThenShortFreeText)
{
    loadDepartments();
    loadRooms();
    FrmLabelInput &f = frmLabelInput();
    const auto shows = [&](bool (*check)(QString &, int16_t), platform::ComboBox &box, const QString &typed,
                           const QString &shown) {
        QString text = typed;
        EXPECT_TRUE(check(text, 1)) << typed.toStdString();
        EXPECT_EQ(box.text(), shown) << typed.toStdString();
    };
    shows(KaCheck_Sub, f.cboKaName, "01", "内科");    // a code becomes its name
    shows(KaCheck_Sub, f.cboKaName, "眼科", "眼科");  // an inactive department still counts
    shows(KaCheck_Sub, f.cboKaName, " 皮膚 ", "皮膚"); // free text of four bytes
    shows(KaCheck_Sub, f.cboKaName, "7", "7");       // a code without a department stays
    shows(BumonCheck_Sub, f.cboBumonName, "3", "小児科"); // first room of the code, active or not
    shows(BumonCheck_Sub, f.cboBumonName, "外科", "外科");
    run(KaCheck_Sub, {{"皮膚科", 1, "「科目」は全角２文字（半角４文字）以内で入力して下さい"},
                      {"内'", 1, "「科目」の中に半角の「'」を含めないで下さい"}});

    // Master only: what the master does not know is refused; an inactive section is not known.
    iniKaInput_UseOfFileLKa = 2;
    iniBumonInput_UseOfFileLByoshitsu = 2;
    run(KaCheck_Sub, {{"皮膚", 1, "入力した「科目」は存在しません"}});
    run(BumonCheck_Sub, {{"小児科", 1, "入力した「部門」は存在しません"}, {"", 0, ""}});

    // No master: free text, written back only in interactive mode.
    iniKaInput_UseOfFileLKa = 0;
    f.cboKaName.setText(QStringLiteral(" 01 "));
    QString text = f.cboKaName.text();
    EXPECT_TRUE(KaCheck_Sub(text, 0));
    EXPECT_EQ(f.cboKaName.text(), QStringLiteral(" 01 "));
    EXPECT_TRUE(KaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboKaName.text(), QStringLiteral("01"));
}

TEST_F(FieldChecksTest, RoomFromTheMasterMaySetItsSection)
{
    loadRooms();
    FrmLabelInput &f = frmLabelInput();
    QString text = QStringLiteral("102"); // inactive rooms count
    EXPECT_TRUE(HeyaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboHeyaNo.text(), QStringLiteral("102"));
    run(HeyaCheck_Sub, {{"ICU1", 1, ""}, {"ICU12", 1, "「病室」は全角２文字（半角４文字）以内で入力して下さい"}});

    iniHeyaBumonConnect = 1;
    text = QStringLiteral("201");
    EXPECT_TRUE(HeyaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboBumonName.text(), QStringLiteral("外科"));
    // A section code names its section from any room, active or not.
    text = QStringLiteral("301");
    EXPECT_TRUE(HeyaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboBumonName.text(), QStringLiteral("小児科"));
    // A room without a section: refused, both boxes stay.
    LclsByoshitsu_Add("", "", "401", "1", "1");
    text = QStringLiteral("201");
    EXPECT_TRUE(HeyaCheck_Sub(text, 1));
    expectNotice(QStringLiteral("入力した「部門」は存在しません"));
    text = QStringLiteral("401");
    EXPECT_FALSE(HeyaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboHeyaNo.text(), QStringLiteral("201"));
    text.clear();
    EXPECT_TRUE(HeyaCheck_Sub(text, 1));
    EXPECT_EQ(f.cboBumonName.text(), QString());

    iniHeyaNoInput_UseOfFileLByoshitsu = 2;
    run(HeyaCheck_Sub, {{"999", 1, "入力した「病室」は存在しません"}});
}

TEST_F(FieldChecksTest, BedIsLimitedByTheRoomsBedsWhenTheMasterIsUsed)
{
    loadRooms();
    FrmLabelInput &f = frmLabelInput();
    // Free text by default.
    run(BedNoCheck_Sub, {{"A-12", 1, ""}, {"A-123", 1, "「病床」は全角２文字（半角４文字）以内で入力して下さい"}});

    iniBedNoInput_UseOfFileLByoshitsu = 1;
    f.cboHeyaNo.setText(QStringLiteral("101"));
    run(BedNoCheck_Sub, {
                            {"4", 1, ""},
                            {"5", 1, "病室「101」の病床は 「4」以下で入力して下さい"},
                            {"1 2", 1, "病床は数字で入力して下さい"},
                            {"'", 1, "「病床」の中に半角の「'」を含めないで下さい"},
                        });
    // Full-width digits are read as the half-width ones, and kept so.
    QString text = QStringLiteral("３");
    EXPECT_TRUE(BedNoCheck_Sub(text, 1));
    EXPECT_EQ(f.txtBedNo.text(), QStringLiteral("3"));
    f.txtBedNo.setText(QStringLiteral("3"));
    text = QStringLiteral("0");
    EXPECT_TRUE(BedNoCheck_Sub(text, 1));
    EXPECT_EQ(f.txtBedNo.text(), QString());

    f.cboHeyaNo.setText(QStringLiteral("999"));
    f.txtBedNo.setText(QStringLiteral("2"));
    expectNotice(QStringLiteral("病室「999」は存在しない為，入力した「病床」を消去します\r\n先に正しい「病室」を入力して下さい \""));
    text = f.txtBedNo.text();
    EXPECT_FALSE(BedNoCheck_Sub(text, 1));
    EXPECT_EQ(f.txtBedNo.text(), QString());
}

TEST_F(FieldChecksTest, DisplayDatesAreWrittenInFull)
{
    FrmLabelDisplay &d = frmLabelDisplay();
    QString text = QStringLiteral("H17/5/7 9:08");
    EXPECT_TRUE(LastModifiedDateCheck_Sub(text, 1));
    EXPECT_EQ(d.txtLastModifiedDate.text(), QStringLiteral("2005/05/07 09:08:00"));
    text = QStringLiteral("2005/05/07");
    EXPECT_TRUE(LabelLastOutputDateCheck_Sub(text, 1));
    EXPECT_EQ(d.txtLabelLastOutputDate.text(), QStringLiteral("2005/05/07 00:00:00"));
    const QString tail = QStringLiteral("'9999/99/99(西暦)'または\r\n'H99/99/99(和暦)'の形式で入力して下さい。\r\n"
                                        "2000年以降は，'2000/01/01'形式にて入力可能です。");
    run(LastModifiedDateCheck_Sub, {{"", 0, ""}, {"昨日", 0, "「最終更新日」は，" + tail}});
    run(LabelLastOutputDateCheck_Sub, {{"2005/02/30", 0, "「ラベル最終出力日」は，" + tail}});
}
