#include "support/fixture.h"

#include "common/LabeliniKeys.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QSet>

using namespace soltena;

namespace {

class ParameterKeysTest : public SoltenaTest {
protected:
    void SetUp() override
    {
        SoltenaTest::SetUp();
        Parameter_Values_Reset();
    }
};

const void *address(const ParameterSlot &slot)
{
    return std::visit(
        [](auto p) -> const void * {
            if constexpr (std::is_same_v<decltype(p), std::monostate>)
                return nullptr;
            else
                return p;
        },
        slot);
}

QString valueOf(const char *name)
{
    const ParameterKey *k = ParameterKey_Find(QString::fromLatin1(name));
    return k ? ParameterKey_Text(*k) : QStringLiteral("<no key>");
}

} // namespace

TEST_F(ParameterKeysTest, TableHoldsEveryKeyOnceWithItsType)
{
    const auto &keys = ParameterKeys();
    ASSERT_EQ(keys.size(), 308u);
    int int16 = 0, int32 = 0, text = 0, withoutDefault = 0;
    QSet<QString> names;
    QSet<const void *> places;
    for (const ParameterKey &k : keys) {
        names.insert(QString::fromLatin1(k.name));
        places.insert(address(k.value));
        switch (k.type()) {
        case ParameterType::Int16: ++int16; break;
        case ParameterType::Int32: ++int32; break;
        case ParameterType::Text: ++text; break;
        }
        if (!k.hasDefault)
            ++withoutDefault;
        EXPECT_EQ(ParameterKey_Find(QString::fromLatin1(k.name)), &k);
    }
    EXPECT_EQ(int16, 72);
    EXPECT_EQ(int32, 165);
    EXPECT_EQ(text, 71);
    EXPECT_EQ(withoutDefault, 136);
    EXPECT_EQ(names.size(), 308);  // no name twice
    EXPECT_EQ(places.size(), 308u); // no two keys share a variable
    for (const ParameterKey &k : keys) {
        if (!k.hasDefault) { // every 16-bit key has a default
            EXPECT_NE(k.type(), ParameterType::Int16) << k.name;
        }
    }
}

TEST_F(ParameterKeysTest, KeysAreMatchedExactly)
{
    EXPECT_NE(ParameterKey_Find(u"KensakuKikan"), nullptr);
    EXPECT_EQ(ParameterKey_Find(u"kensakukikan"), nullptr);
    EXPECT_EQ(ParameterKey_Find(u" KensakuKikan"), nullptr);
    // On the 2.1.0 list but no key of the current file.
    EXPECT_EQ(ParameterKey_Find(u"LPrinterSetFormLeft"), nullptr);
    EXPECT_EQ(ParameterKey_Find(u"LDateFormTop"), nullptr);
}

TEST_F(ParameterKeysTest, BuiltInDefaults)
{
    const struct {
        const char *key;
        QString value;
    } cases[] = {
        {"KensakuKikan", "31"},
        {"ParameterBakupSuMax", "10"},
        {"UpdateWord", "qj"},
        {"UpdateWord0", ""},
        {"UpdateWord1", ""},
        {"fixParameterVersion", ""},
        {"fixLabeliniLine", "430"},
        {"LabelFormCaption", "ソルテナ"},
        {"LVersionFormCaption", "ソルテナ　バージョン情報"},
        {"FileLabelDB", ".\\Label_db.mdb"},
        {"FileLabelPrtInp", ".\\SoltenaPrt.inp"},
        {"FileControlFormPicture", ""},
        {"Label5to8_SoundPath", "notify.wav"},
        {"LabelFormLeft", "1"},
        {"LabelFormTop", "1"},
        {"LDataInitFormLeft", "7800"},
        {"LDataInitFormTop", "0"},
        {"WipelatchFormLeft", "2880"},
        {"WipelatchFormTop", "1440"},
        {"FindFormTop", "1440"},
        {"NPreViewFormTop", "1900"},
        {"BedNoInput_UseOfFileLByoshitsu", "0"},
        {"KaInput_UseOfFileLKa", "1"},
        {"HeyaNoInput_UseOfFileLByoshitsu", "1"},
        {"cboShikibetsuIn_IME", "4"},
        {"cboComHIn_IME", "4"},
        {"KaName_IME", "0"},
        {"BedNo_IME", "0"},
        {"LabelFirstTab", "-1"},
        {"OutputSuIni", "-1"},
        {"NPOutputSuIni", "-1"},
        {"KanjaNoLen", "10"},
        {"KanjaBirthDateType", "53"},
        {"LDateType", "11"},
        {"LDateForeColor_Today", "-2147483640"},
        {"LDateForeColor_Past", "&H00FF0000"},
        {"PS_StartPosWarning_Color", "-2147483647"},
        {"DateErrorDisplay", "日付ｴﾗｰ"},
        {"lblSetNoInCaption", "ｾｯﾄNo"},
        {"KanjaUpdateMessage", "他にデータを更新しているタスクを検出しました。"},
        {"NPreViewNZoom0", "400"},
        {"LPreViewLZoom5", "25"},
        {"cboShikibetsuIn_Width", "1815"},
        {"frmLabelInput_Width", "0"},
        {"vscSetNo_Height", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(valueOf(c.key), c.value) << c.key;

    EXPECT_EQ(iniKensakuKikan, 31);
    EXPECT_EQ(iniKanjaNoAttri, 0);
    EXPECT_EQ(iniKanjaNoLen, 10);
    EXPECT_EQ(iniLPreViewLZoom, (std::array<int16_t, 6>{400, 200, 100, 75, 50, 25}));
}

TEST_F(ParameterKeysTest, WorkingValuesStartAsTheirKeysAndFollowACopy)
{
    EXPECT_EQ(OptLDate[1], 0);
    EXPECT_EQ(OptLDate[2], 0);
    EXPECT_EQ(NPreViewFormLeft_Current, 150);
    EXPECT_EQ(NPreViewFormTop_Current, 1900);
    EXPECT_EQ(NPreViewNZoom_Current, 100);
    EXPECT_EQ(LPreViewLZoom_Current, 100);
    EXPECT_EQ(OutputSuIni_Current, -1);
    EXPECT_EQ(NPOutputSuIni_Current, -1);

    const struct {
        const char *key;
        const void *working;
    } cases[] = {
        {"OptNPLDate", &OptLDate[1]},
        {"OptLBLDate", &OptLDate[2]},
        {"PSNP_NewPage", &PSNP_NewPage_Current},
        {"PSDI_NewPage", &PSDI_NewPage_Current},
        {"NPreViewFormLeft", &NPreViewFormLeft_Current},
        {"NPreViewFormTop", &NPreViewFormTop_Current},
        {"NPreViewNZoom_Default", &NPreViewNZoom_Current},
        {"LPreViewFormLeft", &LPreViewFormLeft_Current},
        {"LPreViewFormTop", &LPreViewFormTop_Current},
        {"LPreViewLZoom_Default", &LPreViewLZoom_Current},
        {"NPOutputSuIni", &NPOutputSuIni_Current},
        {"OutputSuIni", &OutputSuIni_Current},
    };
    int withWorking = 0;
    for (const ParameterKey &k : ParameterKeys())
        if (!std::holds_alternative<std::monostate>(k.working))
            ++withWorking;
    EXPECT_EQ(withWorking, 12);
    for (const auto &c : cases) {
        const ParameterKey *k = ParameterKey_Find(QString::fromLatin1(c.key));
        ASSERT_NE(k, nullptr) << c.key;
        EXPECT_EQ(address(k->working), c.working) << c.key;
        ParameterKey_Store(*k, QStringLiteral("2"));
        EXPECT_EQ(ParameterKey_Text(*k), "2") << c.key;
        const int before = std::holds_alternative<int16_t *>(k->working) ? *std::get<int16_t *>(k->working)
                                                                         : *std::get<int32_t *>(k->working);
        ParameterKey_CopyToWorking(*k);
        const int after = std::holds_alternative<int16_t *>(k->working) ? *std::get<int16_t *>(k->working)
                                                                        : *std::get<int32_t *>(k->working);
        EXPECT_NE(before, 2) << c.key; // the working value moves only with the copy
        EXPECT_EQ(after, 2) << c.key;
    }
}

TEST_F(ParameterKeysTest, ListKeysFillTheirElements)
{
    const struct {
        const char *key;
        const void *element;
    } cases[] = {
        {"NPreViewNZoom0", &iniNPreViewNZoom[0]},
        {"NPreViewNZoom5", &iniNPreViewNZoom[5]},
        {"LPreViewLZoom3", &iniLPreViewLZoom[3]},
        {"lblComAInCaption_Left", &inilblComInCaption_Left[0]},
        {"lblComHInCaption_Width", &inilblComInCaption_Width[7]},
        {"lblComDInCaption_Top", &inilblComInCaption_Top[3]},
        {"cboComAIn_Top", &inicboComIn_Top[0]},
        {"cboComHIn_Width", &inicboComIn_Width[7]},
        {"fraDisplaySet1_Left", &inifraDisplaySet_Left[0]},
        {"fraDisplaySet4_Height", &inifraDisplaySet_Height[3]},
    };
    for (const auto &c : cases) {
        const ParameterKey *k = ParameterKey_Find(QString::fromLatin1(c.key));
        ASSERT_NE(k, nullptr) << c.key;
        EXPECT_EQ(address(k->value), c.element) << c.key;
    }
}

TEST_F(ParameterKeysTest, StoreConvertsByTypeAndKeepsTheValueOnFailure)
{
    const ParameterKey &kikan = *ParameterKey_Find(u"KensakuKikan");
    const ParameterKey &left = *ParameterKey_Find(u"LabelFormLeft");
    const ParameterKey &caption = *ParameterKey_Find(u"LabelFormCaption");

    EXPECT_EQ(errorOf([&] { ParameterKey_Store(kikan, QStringLiteral("40000")); }), platform::errOverflow);
    EXPECT_EQ(errorOf([&] { ParameterKey_Store(kikan, QString()); }), platform::errTypeMismatch);
    EXPECT_EQ(errorOf([&] { ParameterKey_Store(kikan, QStringLiteral("31 ;days")); }), platform::errTypeMismatch);
    EXPECT_EQ(iniKensakuKikan, 31);
    ParameterKey_Store(kikan, QStringLiteral("2.5")); // halves go to the even neighbour
    EXPECT_EQ(iniKensakuKikan, 2);
    ParameterKey_Store(kikan, QStringLiteral("-32768"));
    EXPECT_EQ(iniKensakuKikan, -32768);

    ParameterKey_Store(left, QStringLiteral("40000"));
    EXPECT_EQ(iniLabelFormLeft, 40000);
    EXPECT_EQ(errorOf([&] { ParameterKey_Store(left, QStringLiteral("2147483648")); }), platform::errOverflow);
    EXPECT_EQ(iniLabelFormLeft, 40000);

    ParameterKey_Store(caption, QString());
    EXPECT_EQ(iniLabelFormCaption, "");
    ParameterKey_Store(caption, QStringLiteral("a=b"));
    EXPECT_EQ(ParameterKey_Text(caption), "a=b");
}

TEST_F(ParameterKeysTest, ValuesWithoutAKey)
{
    EXPECT_EQ(FileLabelIni_2_0_2, ".\\Label.ini");
    EXPECT_EQ(CurrentFileLabelIni, path("Soltena.ini"));
    EXPECT_EQ(CurrentFileLabelPrtIni, path("SoltenaPrt.inp"));
    EXPECT_EQ(CommonFileLabelPrtIni, CurrentFileLabelPrtIni);
    EXPECT_EQ(TmpFileLabelIni, ".\\Soltena.ini.tmp");
    EXPECT_EQ(TmpFileLabelPrtIni, ".\\SoltenaPrt.inp.tmp");
    EXPECT_EQ(iniFileLabelBakExtend, "bak");
    EXPECT_EQ(iniFileLabelPrtBakExtend, "bak");
    EXPECT_EQ(iniLabelFolderOldExtend, "old");
    EXPECT_EQ(iniFileLabelDBOldExtend, "old");
    EXPECT_EQ(ComputerName, "default");
    EXPECT_EQ(SexTable[1].code, "1");
    EXPECT_EQ(SexTable[1].name, "男");
    EXPECT_EQ(SexTable[2].name, "女");
    EXPECT_EQ(SexTable[3].code, "3");
    EXPECT_EQ(SexTable[3].name, "不明");
    EXPECT_EQ(lblKanjaAgeCaption, "年齢");
    EXPECT_EQ(lblLine8Caption, "線８");
    EXPECT_EQ(lblCircle1Caption, "円・楕円１");
    EXPECT_EQ(lblPicture4Caption, "固定画像４");
    EXPECT_EQ(platform::fileKind(QStringLiteral(".\\Soltena.ini")), platform::FileKind::Absent); // nothing created
}

TEST_F(ParameterKeysTest, DefaultsLeaveKeysWithoutDefaultAndTheVersionAlone)
{
    fixParameterVersion = QStringLiteral("2.1.5");
    iniUpdateWord0 = QStringLiteral("x");
    inilblComInCaption_Left[2] = 77;
    iniKensakuKikan = 5;
    Parameter_Default_Set();
    EXPECT_EQ(fixParameterVersion, "2.1.5");
    EXPECT_EQ(iniUpdateWord0, "x");
    EXPECT_EQ(inilblComInCaption_Left[2], 77);
    EXPECT_EQ(iniKensakuKikan, 31);

    Parameter_Values_Reset();
    EXPECT_EQ(fixParameterVersion, "");
    EXPECT_EQ(iniUpdateWord0, "");
    EXPECT_EQ(inilblComInCaption_Left[2], 0);
}
