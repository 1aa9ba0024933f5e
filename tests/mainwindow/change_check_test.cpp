// Whether the open patient holds work not saved is judged on what a save would store: every field
// the clerk types × every kind of text the Japanese input method types (full-width digits and
// letters, its wave dash and minus, blanks), over a value stored through the same boxes. The
// question is asked exactly when saving would change the stored rows, as the rows show after the
// save; typing the text shown again is no change. Patient 1001 on the shipped parameter file.
#include "main_fixture.h"
#include "support/hostile_numbers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <cctype>
#include <map>

#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "mainwindow/Configuration.h"
#include "mainwindow/FindList.h"
#include "mainwindow/KanjaWrite.h"
#include "platform/print/printers.h"
#include "platform/ui/ui.h"

using namespace main_testing;

namespace {

const QString Patient = QStringLiteral("1001");

// A box of the patient the clerk types into.
struct Field {
    const char *name;
    QWidget &(*box)();
    bool count = false; // takes a number of labels
};

QWidget &kanaBox() { return frmMain().txtKanjaKanaName; }
QWidget &nameBox() { return frmMain().txtKanjaName; }
QWidget &kaBox() { return frmLabelInput().cboKaName; }
QWidget &bumonBox() { return frmLabelInput().cboBumonName; }
QWidget &heyaBox() { return frmLabelInput().cboHeyaNo; }
QWidget &bedBox() { return frmLabelInput().txtBedNo; }
template <int X>
QWidget &comBox()
{
    return *frmLabelInput().cboComXIn()[X];
}
QWidget &countBox() { return frmLabelInput().txtOutputSuIn; }

const Field Fields[] = {
    {"カナ氏名", kanaBox},         {"漢字氏名", nameBox},         {"診療科", kaBox},
    {"部門", bumonBox},            {"病室", heyaBox},             {"病床", bedBox},
    {"識別コメント", comBox<0>},   {"コメントA", comBox<1>},      {"コメントB", comBox<2>},
    {"コメントC", comBox<3>},      {"コメントD", comBox<4>},      {"コメントE", comBox<5>},
    {"コメントF", comBox<6>},      {"コメントG", comBox<7>},      {"コメントH", comBox<8>},
    {"ラベル枚数", countBox, true},
};

QLineEdit &editOf(QWidget &box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(&box))
        return *edit;
    return *static_cast<QComboBox &>(box).lineEdit();
}

class ChangeCheckTest : public MainTest {
protected:
    void SetUp() override
    {
        MainTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(useShippedWindows());
        storePatient(Patient, QStringLiteral("ｱｵｷ"), QStringLiteral("青木"), QDateTime::currentDateTime());
    }

    // Types `text` over the box's text as the clerk does, key by key (a character no key gives
    // arrives as the input method commits it), then Enter or leaving, so the box's check runs.
    // The notices the box showed: none when it took the text.
    std::vector<platform::BoxCall> type(QWidget &box, const QString &text)
    {
        std::vector<platform::BoxCall> shown;
        platform::setBoxResponder([&](const platform::BoxCall &c) {
            shown.push_back(c);
            return QVariant(platform::vbOK);
        });
        QLineEdit &edit = editOf(box);
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(&edit, char(c.unicode()));
                continue;
            }
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(&edit, &commit);
        }
        testing_support::CheckAsTyped(box);
        platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
        return shown;
    }

    void open()
    {
        ASSERT_EQ(openNumber(Patient), KanjaRead_Stored);
        frmLabelInput().txtNP_OutputSuIn.setText(QString::number(NPOutputSuIniEffective));
    }

    // The screen back to no patient, what was typed and not saved let go.
    void letGo()
    {
        platform::setBoxResponder([](const platform::BoxCall &) { return QVariant(platform::vbNo); });
        openNumber(QString());
        platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
    }

    // 保存 as the clerk presses it; false when a check refused what was typed (nothing stored).
    bool save()
    {
        bool refused = false;
        platform::setBoxResponder([&](const platform::BoxCall &) {
            refused = true;
            return QVariant(platform::vbOK);
        });
        frmMain().cmdWrite_Click();
        platform::setBoxResponder([this](const platform::BoxCall &c) { return boxes.respond(c); });
        return !refused && KanjaMode == KanjaMode_None;
    }

    // The patient's stored rows, every column but the time stamp a save puts on a change.
    QStringList storedRows()
    {
        QStringList rows;
        const auto dump = [&](const QString &table, const QStringList &columns, const QString &order) {
            QStringList wanted;
            for (const QString &c : columns)
                if (c != QStringLiteral("LastModifiedDate"))
                    wanted << c;
            QString n = Patient;
            platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
                QStringLiteral("SELECT %1 FROM %2 WHERE KanjaNo = ? ORDER BY %3").arg(wanted.join(u','), table, order),
                {KanjaNo_Edit(n, 0)});
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList values;
                for (const QString &c : wanted)
                    values << c + u'=' + rs.Fields(c).toString();
                rows << values.join(u'|');
            }
        };
        dump(QStringLiteral("tblKanja"), TblKanja_Columns(), QStringLiteral("KanjaNo"));
        dump(QStringLiteral("tblLabel01"), TblLabel01_Definition(QString()).fieldNames(), QStringLiteral("LabelRecSeq"));
        return rows;
    }

    // The outcome of one edit: `stored` typed and saved, the patient opened again, `typed` typed.
    struct Edit {
        bool storedTaken = false; // the field took `stored` and it was saved
        bool typedTaken = false;  // the field took `typed`
        bool retypedAsks = true;  // the change test after the shown text was typed again
        bool asks = false;        // the change test after `typed`
        bool rowsChanged = false; // a save then changed the stored rows
        QString shown;            // what the box showed on opening
        QString after;            // what it shows after `typed`
    };
    Edit edit(const Field &f, const QString &stored, const QString &typed)
    {
        Edit e;
        open();
        if (!type(f.box(), stored).empty() || !save()) {
            letGo();
            return e;
        }
        e.storedTaken = true;
        open();
        e.shown = editOf(f.box()).text();
        if (!type(f.box(), e.shown).empty()) {
            letGo();
            return e;
        }
        e.retypedAsks = KanjaChangeCheck_Sub();
        const QStringList before = storedRows();
        e.typedTaken = type(f.box(), typed).empty();
        e.after = editOf(f.box()).text();
        e.asks = KanjaChangeCheck_Sub();
        if (e.typedTaken && save())
            e.rowsChanged = storedRows() != before;
        else
            e.typedTaken = false;
        letGo();
        return e;
    }
};

// A kind of typed value over a stored one, and whether it changes a text field and a count.
struct Kind {
    const char *name;
    const char16_t *stored;
    const char16_t *typed;
    bool textChanges;
    bool countChanges;
};

const Kind Kinds[] = {
    {"full-width digit over another", u"３", u"５", true, true},
    {"half-width digit over full-width", u"３", u"3", true, false},
    {"full-width digit over half-width", u"3", u"３", true, false},
    {"leading zero", u"3", u"03", true, false},
    {"letter over another", u"A", u"B", true, false},
    {"full-width letter over another", u"Ａ", u"Ｂ", true, false},
    {"capital over small letter", u"a", u"A", true, false},
    {"wave dash over full-width tilde", u"～", u"〜", true, false},
    {"minus sign over full-width hyphen-minus", u"－", u"−", true, false},
    {"one blank over a text", u"A", u" ", true, false},
    {"blanks over a text", u"A", u"   ", true, false},
    {"full-width blank over none", u"", u"　", true, false},
    {"the same text again", u"３", u"３", false, false},
    {"the same text within blanks", u"A", u" A ", false, false},
    {"one blank over none", u"", u" ", false, false},
    {"another count", u"3", u"5", true, true},
};

} // namespace

// Every field × every kind: asked exactly when the save changes the rows, and as the kind says
// where the box keeps the text typed. A bed of ３ retyped ５ (the reproduction) is among them.
TEST_F(ChangeCheckTest, EveryEditThatChangesTheStoredRowsIsAskedAboutAndNoOtherIs)
{
    for (const Field &f : Fields) {
        for (const Kind &k : Kinds) {
            const QString stored = QString::fromUtf16(k.stored), typed = QString::fromUtf16(k.typed);
            SCOPED_TRACE(std::string(f.name) + ", " + k.name);
            const Edit e = edit(f, stored, typed);
            if (!e.storedTaken)
                continue; // the field does not take the stored text: nothing to compare with
            EXPECT_FALSE(e.retypedAsks) << e.shown.toStdString();
            if (!e.typedTaken) {
                // A text the box refuses is the clerk's work while the box holds it (the save
                // refuses it); a count box puts the stored count back at once.
                EXPECT_TRUE(e.asks || e.after == e.shown) << e.after.toStdString();
                continue;
            }
            EXPECT_EQ(e.asks, e.rowsChanged);
            // A box that keeps both texts as typed (blanks around them aside) asks as the kind
            // says; one that turns them into its own width or form (the name boxes, a count) shows
            // the clerk other texts, and the rows alone say what changed.
            if (e.shown == stored && e.after == platform::Trim(typed)) {
                EXPECT_EQ(e.asks, f.count ? k.countChanges : k.textChanges);
            }
        }
    }
}

// The same for texts drawn from what the input method types: any edit of any field that a save
// would store differently is asked about, and no other; typing the shown text again is not.
TEST_F(ChangeCheckTest, AnEditOfWhatTheInputMethodTypesIsAskedAboutExactlyWhenItChangesTheRows)
{
    // Characters the input method commits beside those of the keyboard: full-width digits and
    // letters, its wave dash, minus, double bar, dash and currency signs, kana, blanks.
    static const std::vector<char16_t> characters = {
        u'0', u'5', u'9', u'A', u'b', u'z', u'-', u'~', u' ', u'０', u'５', u'９', u'Ａ', u'ｂ', u'Ｚ',
        u'〜', u'～', u'−', u'－', u'‖', u'∥', u'—', u'―', u'¢', u'￠', u'£', u'￡', u'¬', u'￢', u'　',
        u'ｱ', u'ｶ', u'ﾞ', u'ｰ', u'あ', u'ア', u'青', u'・'};
    // A count box takes digits of either width, within blanks.
    static const std::vector<char16_t> digits = {u'0', u'1', u'3', u'9', u'０', u'１', u'３', u'９', u' '};
    const auto draw = [](const std::vector<char16_t> &from) {
        const std::vector<char16_t> c = *rc::gen::oneOf(
            rc::gen::container<std::vector<char16_t>>(size_t(*rc::gen::inRange(0, 5)), rc::gen::elementOf(from)),
            rc::gen::map(rc::gen::inRange(1, 4), [](int n) { return std::vector<char16_t>(size_t(n), u' '); }));
        return QString::fromUtf16(c.data(), qsizetype(c.size()));
    };
    rc::detail::checkGTest([&] {
        // Every field as often as any other, at every size of the search.
        const Field &f = Fields[*rc::gen::resize(rc::kNominalSize, rc::gen::inRange<size_t>(0, std::size(Fields)))];
        const std::vector<char16_t> &from = f.count ? digits : characters;
        const QString stored = draw(from), typed = draw(from);
        RC_TAG(f.name);
        const Edit e = edit(f, stored, typed);
        if (!e.storedTaken)
            return; // the field refuses the stored text: nothing stored to compare with
        RC_ASSERT(!e.retypedAsks);
        if (e.typedTaken)
            RC_ASSERT(e.asks == e.rowsChanged);
        else
            RC_ASSERT(e.asks || e.after == e.shown);
    });
}

namespace {

// How far the master still has the entry a patient stores the code of.
enum class EntryState { Active, Inactive, Removed };

// A kind of master entry a patient stores a code of: the entry in its master file (`%1` the
// active switch, where the file has one), another entry that stays active, how the clerk chooses
// either through the input window, the box and what it shows for the entry once the master no
// longer has it, and where the code is stored.
struct CodedKind {
    const char *name;
    const char *file;
    QStringList entry;        // lines of the entry, "%1" its active switch
    QString other;            // a line of another entry, active
    QString entryName, otherName;
    QWidget &(*box)();
    QString shownRemoved;     // what the box shows for a code the master no longer has
    const char *column;       // the stored code: an expression of tblKanja's columns, or a label-set comment
    QString code, otherCode;  // as stored
};

QWidget &bloodBox() { return frmLabelInput().cboKanjaBloodGroup; }

const CodedKind CodedKinds[] = {
    {"blood group", "LBloodGroup.txt", {QStringLiteral("AB(-)/AB/-")}, QStringLiteral("A(+)/A/+"),
     QStringLiteral("AB(-)"), QStringLiteral("A(+)"), bloodBox, QString(), "KanjaABO || KanjaRH",
     QStringLiteral("AB-"), QStringLiteral("A+")},
    {"department", "LKa.txt", {QStringLiteral("17/リハビリテーション科/%1")}, QStringLiteral("10/内科/1"),
     QStringLiteral("リハビリテーション科"), QStringLiteral("内科"), kaBox, QStringLiteral("17"), "KaCode",
     QStringLiteral("17"), QStringLiteral("10")},
    {"section", "LByoshitsu.txt", {QStringLiteral("0501/５階病棟/501/2/%1"), QStringLiteral("0501/５階病棟/502/2/%1")},
     QStringLiteral("0301/３階東病棟/301/4/1"), QStringLiteral("５階病棟"), QStringLiteral("３階東病棟"), bumonBox,
     QStringLiteral("0501"), "BumonCode", QStringLiteral("0501"), QStringLiteral("0301")},
    {"room and bed", "LByoshitsu.txt", {QStringLiteral("0301/３階東病棟/305/4/%1")}, QStringLiteral("0301/３階東病棟/303/4/1"),
     QStringLiteral("305"), QStringLiteral("303"), heyaBox, QStringLiteral("305"), "HeyaNo || '/' || BedNo",
     QStringLiteral("305/3"), QStringLiteral("303/3")},
    {"comment A", "LComA.txt", {QStringLiteral("抗生剤")}, QStringLiteral("止血剤"), QStringLiteral("抗生剤"),
     QStringLiteral("止血剤"), comBox<1>, QStringLiteral("抗生剤"), "LSMergeCommentA", QStringLiteral("抗生剤"),
     QStringLiteral("止血剤")},
};

// The parameters a ward runs with: the shipped file (free text beside the masters, no lock file),
// or the masters alone, the room giving its section and counting the beds, with the lock file.
struct CodedSetting {
    const char *name;
    bool mastersOnly;
};
const CodedSetting CodedSettings[] = {{"Shipped", false}, {"MastersOnlyLockFile", true}};

struct CodedCase {
    const CodedKind *kind;
    EntryState state;
    const CodedSetting *setting;
};

std::vector<CodedCase> codedCases()
{
    std::vector<CodedCase> cases;
    for (const CodedSetting &s : CodedSettings)
        for (const CodedKind &k : CodedKinds)
            for (EntryState state : {EntryState::Active, EntryState::Inactive, EntryState::Removed})
                // Blood groups and comments have no switch: they are there or not.
                if (state != EntryState::Inactive || k.entry.first().contains(QStringLiteral("%1")))
                    cases.push_back({&k, state, &s});
    return cases;
}

class CodedMastersTest : public ChangeCheckTest {
protected:
    // The master files with the entry of `subject` as `state` gives it, every other entry active,
    // read as start-up reads them.
    void mastersWith(const CodedKind *subject, EntryState state)
    {
        std::map<QString, QStringList> files;
        for (const CodedKind &each : CodedKinds) {
            QStringList &lines = files[QString::fromLatin1(each.file)];
            lines << each.other;
            const EntryState s = &each == subject ? state : EntryState::Active;
            if (s != EntryState::Removed)
                for (const QString &line : each.entry)
                    lines << (line.contains(QStringLiteral("%1")) ? line.arg(s == EntryState::Active ? 1 : 0) : line);
        }
        ASSERT_NO_FATAL_FAILURE(mastersRead(std::move(files)));
    }

    // The master files as given, every other one empty, read as start-up reads them.
    void mastersRead(std::map<QString, QStringList> files)
    {
        for (const char *name : {"LKa.txt", "LByoshitsu.txt", "LBloodGroup.txt", "LShikibetsu.txt", "LComA.txt",
                                 "LComB.txt", "LComC.txt", "LComD.txt", "LComE.txt", "LComF.txt", "LComG.txt",
                                 "LComH.txt"})
            files[QString::fromLatin1(name)];
        for (auto &[name, lines] : files) {
            lines.prepend(QStringLiteral(";fixVersion=") + ProgramVersion);
            writeText(name, lines);
        }
        ASSERT_TRUE(MasterLists_Fill());
    }
};

class CodedEntryTest : public CodedMastersTest, public ::testing::WithParamInterface<CodedCase> {
protected:
    void SetUp() override
    {
        CodedMastersTest::SetUp();
        if (IsSkipped())
            return;
        storePatient(QStringLiteral("1002"), QStringLiteral("ｲﾄｳ"), QStringLiteral("伊藤"), QDateTime::currentDateTime());
        if (GetParam().setting->mastersOnly) {
            iniKaInput_UseOfFileLKa = 2;
            iniBumonInput_UseOfFileLByoshitsu = 2;
            iniHeyaNoInput_UseOfFileLByoshitsu = 2;
            iniBedNoInput_UseOfFileLByoshitsu = 2;
            // The room gives the section where the room is the kind tried (a section alone is
            // emptied then, the room being empty).
            iniHeyaBumonConnect = GetParam().kind->box == heyaBox ? 1 : 0;
            // A ward that asks every patient's blood group: a stored group the master dropped
            // shows an empty box and is not asked for again.
            iniKanjaBloodGroupCompulsory = GetParam().kind->box == bloodBox ? 1 : 0;
            ASSERT_NO_FATAL_FAILURE(lockFileTaskStart());
        }
        printOrder(QStringLiteral("1"), {7, 21, 22, 23, 24});
        printOrder(QStringLiteral("2"), {31});
    }

    void masters(EntryState state) { ASSERT_NO_FATAL_FAILURE(mastersWith(GetParam().kind, state)); }

    // The entry of that name picked from the box's list, as the clerk picks it; a room comes with
    // its bed.
    void pick(const QString &name)
    {
        auto &box = static_cast<platform::ComboBox &>(GetParam().kind->box());
        int index = -1;
        for (int i = 0; i < box.listCount(); ++i)
            if (box.list(i) == name)
                index = i;
        ASSERT_GE(index, 0) << name.toStdString();
        box.setListIndex(index);
        if (&box == &heyaBox()) {
            ASSERT_TRUE(type(bedBox(), QStringLiteral("3")).empty());
        }
    }

    // The stored code of the kind.
    QString storedCode()
    {
        const QString column = QString::fromLatin1(GetParam().kind->column);
        if (!column.startsWith(QStringLiteral("LS")))
            return storedField(Patient, column);
        QString n = Patient;
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT %1 AS v FROM tblLabel01 WHERE KanjaNo = ? AND LabelRecSeq = 1").arg(column + u'0'),
            {KanjaNo_Edit(n, 0)});
        return rs.Eof() ? QStringLiteral("(none)") : rs.Fields(QStringLiteral("v")).toString().section(u'^', 0, 0).trimmed();
    }

    // The name plate and the label of the open patient as printed: their texts.
    QStringList printed()
    {
        QStringList log;
        frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
        platform::Printer().setLog(&log);
        frmMain().mnuFileNamePlatePrint_Click();
        frmMain().mnuFileLabelPrint_Click();
        platform::Printer().setLog(nullptr);
        platform::Printer().KillDoc();
        return printedTexts(log);
    }

    // 保存 as the clerk presses it, no box expected.
    void saved()
    {
        frmMain().cmdWrite_Click();
        boxes.verifyAllShown();
        EXPECT_EQ(KanjaMode, KanjaMode_None);
    }
};

} // namespace

// A patient stores the code of an entry the master then deactivates or drops: opened after the
// restart, it shows as before and is left by another number, a search list or 終了 with no
// question; 保存 keeps the code, the printed plate and label read as before (a dropped entry shows
// its code, or no blood group, as there is no name to show); an entry still offered can be chosen
// and is saved. Each master kind × its states × the shipped parameters and the masters alone.
TEST_P(CodedEntryTest, AStoredCodeStaysWhatItWasWhateverTheMasterNowSays)
{
    const CodedKind &k = *GetParam().kind;
    const EntryState state = GetParam().state;
    FrmMain &m = frmMain();
    ASSERT_NO_FATAL_FAILURE(masters(EntryState::Active));
    ASSERT_NO_FATAL_FAILURE(open());
    // The label set printed carries the comment.
    LabelRecord.Sets[0].OutputSu = 1;
    LabelRecord.Sets[0].OutputUmu = 1;
    SetDisplay_Sub();
    ASSERT_NO_FATAL_FAILURE(pick(k.entryName));
    ASSERT_NO_FATAL_FAILURE(saved());
    ASSERT_EQ(storedCode(), k.code);
    const QStringList rows = storedRows();
    ASSERT_NO_FATAL_FAILURE(open());
    const QString shown = editOf(k.box()).text();
    const QStringList printedBefore = printed();
    ASSERT_EQ(shown, k.entryName);
    ASSERT_TRUE(printedBefore.join(u'|').contains(shown)) << printedBefore.join(u'|').toStdString();
    letGo();

    // The restart: the masters as the ward changed them.
    ASSERT_NO_FATAL_FAILURE(masters(state));
    const QString shownNow = state == EntryState::Removed ? k.shownRemoved : shown;
    ASSERT_NO_FATAL_FAILURE(open());
    boxes.verifyAllShown();
    EXPECT_EQ(editOf(k.box()).text(), shownNow);
    m.txtKanjaNo.setText(QStringLiteral("1002"));
    int enter = platform::vbKeyReturn;
    m.txtKanjaNo.KeyDown(enter, 0);
    boxes.verifyAllShown();
    EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), QStringLiteral("0000001002"));

    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(FindListRefresh_Sub());
    FrmFind &all = frmFindAll();
    for (int i = 0; i < all.list.listCount(); ++i)
        if (all.list.itemData(i).trimmed().endsWith(QStringLiteral("1002")))
            all.list.setListIndex(i);
    ASSERT_GE(all.list.listIndex(), 0);
    all.cmdOK_Click();
    boxes.verifyAllShown();
    EXPECT_EQ(KanjaRecord.KanjaNo.trimmed(), QStringLiteral("0000001002"));

    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(saved());
    EXPECT_EQ(storedRows(), rows);

    ASSERT_NO_FATAL_FAILURE(open());
    // The same texts; a dropped entry's code (or nothing) where its name was.
    QStringList printedNow;
    for (QString text : printedBefore) {
        text = text.replace(shown, shownNow).trimmed();
        if (!text.isEmpty())
            printedNow << text;
    }
    EXPECT_EQ(printed(), printedNow);
    letGo();

    // An entry the master still offers is chosen and saved.
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(pick(k.otherName));
    ASSERT_NO_FATAL_FAILURE(saved());
    EXPECT_EQ(storedCode(), k.otherCode);

    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(expectEnd([&m] { m.cmdExit_Click(); }), 0);
    boxes.verifyAllShown();
}

namespace {
std::string codedCaseName(const ::testing::TestParamInfo<CodedCase> &c)
{
    const char *const states[] = {"Active", "Inactive", "Removed"};
    std::string name =
        std::string(c.param.setting->name) + "_" + c.param.kind->name + "_" + states[int(c.param.state)];
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EachKind, CodedEntryTest, ::testing::ValuesIn(codedCases()), codedCaseName);

// A code typed for an entry the master no longer offers shows its name and is stored as the code
// its line holds, not as the name.
TEST_F(CodedMastersTest, ATypedCodeOfAnEntryNoLongerOfferedIsStoredAsThatCode)
{
    const struct {
        const CodedKind &kind;
        QWidget &(*box)();
        const char16_t *typed;
    } cases[] = {{CodedKinds[1], kaBox, u"017"}, {CodedKinds[2], bumonBox, u"501"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind.name);
        ASSERT_NO_FATAL_FAILURE(mastersWith(&c.kind, EntryState::Inactive));
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_TRUE(type(c.box(), QString::fromUtf16(c.typed)).empty());
        EXPECT_EQ(editOf(c.box()).text(), c.kind.entryName);
        frmMain().cmdWrite_Click();
        boxes.verifyAllShown();
        EXPECT_EQ(storedField(Patient, QString::fromLatin1(c.kind.column)), c.kind.code);
    }
}

namespace {

// How the clerk treats a box that holds a stored code.
enum class Choice {
    Untouched,     // leaves it as it opened
    PickSameName,  // clicks the list's entry that reads as the box does
    PickOther,     // clicks another entry of the list
    EditRestored,  // types over the text, ending with the text shown
    PickErased,    // clicks an entry, then erases the text
    TypedErased,   // types a letter into the empty box and erases it
};

// A box holding a code its master switched off or dropped, the clerk's way with it, and what a save
// then stores (empty: the save is refused with the box's notice).
struct ChoiceCase {
    const char *name;
    QWidget &(*box)();
    const char *column;
    Choice choice;
    QString picked; // the entry clicked
    QString stored;
    bool compulsory = false; // the ward asks every patient's blood group
};

const ChoiceCase ChoiceCases[] = {
    {"department untouched", kaBox, "KaCode", Choice::Untouched, {}, QStringLiteral("01")},
    {"department, the active entry of its name picked", kaBox, "KaCode", Choice::PickSameName,
     QStringLiteral("内科"), QStringLiteral("18")},
    {"department, another entry picked", kaBox, "KaCode", Choice::PickOther, QStringLiteral("外科"),
     QStringLiteral("20")},
    {"department edited back to its name", kaBox, "KaCode", Choice::EditRestored, {}, QStringLiteral("18")},
    {"section untouched", bumonBox, "BumonCode", Choice::Untouched, {}, QStringLiteral("0501")},
    {"section, the active entry of its name picked", bumonBox, "BumonCode", Choice::PickSameName,
     QStringLiteral("５階病棟"), QStringLiteral("0502")},
    {"section, another entry picked", bumonBox, "BumonCode", Choice::PickOther, QStringLiteral("３階東病棟"),
     QStringLiteral("0301")},
    {"section edited back to its name", bumonBox, "BumonCode", Choice::EditRestored, {}, QStringLiteral("0502")},
    {"dropped blood group untouched", bloodBox, "KanjaABO || KanjaRH", Choice::Untouched, {}, QStringLiteral("AB-")},
    {"dropped blood group, an entry picked and erased", bloodBox, "KanjaABO || KanjaRH", Choice::PickErased,
     QStringLiteral("A(+)"), QString()},
    {"dropped blood group typed into and erased", bloodBox, "KanjaABO || KanjaRH", Choice::TypedErased, {},
     QString()},
    {"dropped compulsory blood group erased", bloodBox, "KanjaABO || KanjaRH", Choice::PickErased,
     QStringLiteral("A(+)"), QStringLiteral("AB-"), true},
};

// The day the patient was last saved, before the masters changed.
const QDateTime LastSaved(QDate(2026, 4, 1), QTime(9, 30));

class HeldChoiceTest : public CodedMastersTest, public ::testing::WithParamInterface<CodedSetting> {
protected:
    void SetUp() override
    {
        CodedMastersTest::SetUp();
        if (IsSkipped())
            return;
        if (GetParam().mastersOnly) {
            iniKaInput_UseOfFileLKa = 2;
            iniBumonInput_UseOfFileLByoshitsu = 2;
            iniHeyaNoInput_UseOfFileLByoshitsu = 2;
            iniBedNoInput_UseOfFileLByoshitsu = 2;
            iniHeyaBumonConnect = 0;
            ASSERT_NO_FATAL_FAILURE(lockFileTaskStart());
        }
        frmLabelInput().show();
        // The patient saved with 内科 01, ５階病棟 0501 and AB(-) picked from the lists.
        ASSERT_NO_FATAL_FAILURE(masters({QStringLiteral("01/内科/1"), QStringLiteral("20/外科/1")},
                                        {QStringLiteral("0501/５階病棟/501/2/1"), QStringLiteral("0501/５階病棟/502/2/1"),
                                         QStringLiteral("0301/３階東病棟/301/4/1")},
                                        {QStringLiteral("AB(-)/AB/-"), QStringLiteral("A(+)/A/+")}));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(clickPick(kaBox(), QStringLiteral("内科")));
        ASSERT_NO_FATAL_FAILURE(clickPick(bumonBox(), QStringLiteral("５階病棟")));
        ASSERT_NO_FATAL_FAILURE(clickPick(bloodBox(), QStringLiteral("AB(-)")));
        ASSERT_TRUE(save());
        ASSERT_EQ(storedField(Patient, QStringLiteral("KaCode || '/' || BumonCode || '/' || KanjaABO || KanjaRH")),
                  QStringLiteral("01/0501/AB-"));
        LabelMdbDatabase.Execute(QStringLiteral("UPDATE tblKanja SET LastModifiedDate = ? WHERE KanjaNo = ?"),
                                 {LastSaved, storedNumber()});
        // The restart: the department and the section under new codes, their old lines switched
        // off; the blood group AB(-) dropped.
        ASSERT_NO_FATAL_FAILURE(masters({QStringLiteral("01/内科/0"), QStringLiteral("18/内科/1"), QStringLiteral("20/外科/1")},
                                        {QStringLiteral("0501/５階病棟/501/2/0"), QStringLiteral("0501/５階病棟/502/2/0"),
                                         QStringLiteral("0502/５階病棟/511/2/1"), QStringLiteral("0301/３階東病棟/301/4/1")},
                                        {QStringLiteral("A(+)/A/+")}));
    }

    static QString storedNumber()
    {
        QString n = Patient;
        return KanjaNo_Edit(n, 0);
    }

    // The patient's last-modified date as stored.
    QDateTime storedModified()
    {
        platform::Recordset rs = LabelMdbDatabase.OpenRecordset(
            QStringLiteral("SELECT LastModifiedDate AS v FROM tblKanja WHERE KanjaNo = ?"), {storedNumber()});
        return ColumnValues{}.date(rs.Fields(QStringLiteral("v")));
    }

    void masters(const QStringList &ka, const QStringList &byoshitsu, const QStringList &blood)
    {
        ASSERT_NO_FATAL_FAILURE(mastersRead({{QStringLiteral("LKa.txt"), ka},
                                             {QStringLiteral("LByoshitsu.txt"), byoshitsu},
                                             {QStringLiteral("LBloodGroup.txt"), blood}}));
    }

    // The entry of that name clicked in the box's open list, as the clerk picks it.
    static void clickPick(QWidget &widget, const QString &name)
    {
        auto &box = static_cast<platform::ComboBox &>(widget);
        const int index = box.findText(name, Qt::MatchExactly);
        ASSERT_GE(index, 0) << name.toStdString();
        box.showPopup();
        QAbstractItemView &list = *box.view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
        const QModelIndex item = list.model()->index(index, box.modelColumn(), list.rootIndex());
        list.scrollTo(item);
        const QPoint at = list.visualRect(item).center();
        QTest::mouseMove(list.viewport(), at);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }, 10000));
        ASSERT_EQ(box.text(), name);
    }
};

} // namespace

// A patient holds a department and a section the ward gave new codes, their old lines switched off,
// and a blood group the master dropped: untouched, each saves as stored; a pick from the list, even
// of the entry that reads as the box does, or an edit of the text, even back to the same text, is a
// new choice and is stored, with the modified date; a dropped blood group is erased and saved empty
// where the ward does not ask for it, and asked for where it does.
TEST_P(HeldChoiceTest, APickOrAnEditIsANewChoiceAndOnlyTheUntouchedBoxKeepsTheStoredCode)
{
    for (const ChoiceCase &c : ChoiceCases) {
        SCOPED_TRACE(c.name);
        const QString column = QString::fromLatin1(c.column);
        const QString before = storedField(Patient, column);
        iniKanjaBloodGroupCompulsory = c.compulsory ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(open());
        boxes.verifyAllShown();
        QWidget &box = c.box();
        const QString shown = editOf(box).text();
        switch (c.choice) {
        case Choice::Untouched:
            break;
        case Choice::PickSameName:
        case Choice::PickOther:
            ASSERT_NO_FATAL_FAILURE(clickPick(box, c.picked));
            break;
        case Choice::EditRestored:
            ASSERT_TRUE(type(box, shown).empty());
            ASSERT_EQ(editOf(box).text(), shown);
            break;
        case Choice::PickErased:
            ASSERT_NO_FATAL_FAILURE(clickPick(box, c.picked));
            ASSERT_TRUE(type(box, QString()).empty());
            break;
        case Choice::TypedErased:
            QTest::keyClick(&editOf(box), Qt::Key_A);
            QTest::keyClick(&editOf(box), Qt::Key_Backspace);
            testing_support::CheckAsTyped(box);
            break;
        }
        // Erasing a compulsory group is a change the save refuses.
        const bool changes = c.compulsory || c.stored != before;
        EXPECT_EQ(KanjaChangeCheck_Sub(), changes);
        if (c.compulsory) {
            EXPECT_FALSE(save()); // the box asked for the group; nothing stored
            letGo();
        } else {
            ASSERT_TRUE(save());
        }
        EXPECT_EQ(storedField(Patient, column), c.stored);
        const QDateTime modified = storedModified();
        EXPECT_EQ(modified > LastSaved, changes && !c.compulsory) << modified.toString().toStdString();
        // Back as the patient was stored, for the next case.
        LabelMdbDatabase.Execute(
            QStringLiteral("UPDATE tblKanja SET KaCode = '01', BumonCode = '0501', KanjaABO = 'AB', KanjaRH = '-', "
                           "LastModifiedDate = ? WHERE KanjaNo = ?"),
            {LastSaved, storedNumber()});
    }
}

INSTANTIATE_TEST_SUITE_P(EachSetting, HeldChoiceTest, ::testing::ValuesIn(CodedSettings),
                         [](const ::testing::TestParamInfo<CodedSetting> &s) { return std::string(s.param.name); });
