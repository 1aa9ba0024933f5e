/*
 * Describes each setting once, as a table row holding its key name, the address of its global
 * variable, its default, its limits and an optional working variable, and runs every operation on
 * settings through those rows. The table is built on first use and then stays fixed; only the
 * variables it points at change. A reader finds a row by name, stores the converted text in the
 * variable and then copies the value to the working variable, which is a separate step. A snapshot
 * object can put both variables back if the text read is refused. Defaults must be set after any
 * zeroing, because they overwrite the same variables.
 */
#include "common/LabeliniKeys.h"

#include "common/LSub_Bas.h"
#include "platform/files/paths.h"
#include "platform/system/runtime.h"

#include <QHash>

namespace soltena {

namespace {

// Builds one row of the table. The slots hold addresses, so the row keeps pointing at the live
// variables and a value set elsewhere is seen at once. The limits are not arguments: they keep the
// full 32-bit range unless bounded() narrows them.
ParameterKey make(const char *name, ParameterSlot value, bool hasDefault, int32_t number, const char16_t *text,
                  ParameterSlot working)
{
    ParameterKey k;
    k.name = name;
    k.value = value;
    k.hasDefault = hasDefault;
    k.defaultNumber = number;
    k.defaultText = text;
    k.working = working;
    return k;
}

// Turns an optional pointer into a slot. A null pointer must become the empty slot: stored as it
// is, it would still count as an int16_t * or int32_t * in the variant, and assign() would write
// through null.
template <typename T>
ParameterSlot workingSlot(T *working)
{
    return working ? ParameterSlot(working) : ParameterSlot();
}

// The overloads of key() are chosen by the type of the variable, since a reference to int16_t
// cannot bind to an int32_t. The variable's declaration therefore settles how the key is converted
// and stored, and changing it in the header changes the key with it. The working variable must be
// of the same type.
ParameterKey key(const char *name, int16_t &value, int16_t def, int16_t *working = nullptr)
{
    return make(name, &value, true, def, u"", workingSlot(working));
}

ParameterKey key(const char *name, int32_t &value, int32_t def, int32_t *working = nullptr)
{
    return make(name, &value, true, def, u"", workingSlot(working));
}

// A text key gets 0 as its default number, which assign() ignores for a text slot, and it has no
// way to name a working variable.
ParameterKey key(const char *name, QString &value, const char16_t *def)
{
    return make(name, &value, true, 0, def, {});
}

// A number key whose value is refused outside lowest to highest.
ParameterKey bounded(ParameterKey k, int32_t lowest, int32_t highest)
{
    // The row is taken and returned by value, so this can wrap key() inside the table. The limits
    // are checked only in ParameterKey_Store; defaults go through assign() unchecked, so a default
    // must itself lie within them.
    k.lowest = lowest;
    k.highest = highest;
    return k;
}

// A zoom in percent; 0 leaves a choice out of a preview's list.
constexpr int32_t ZoomMax = 1000;
// The lower limit is what separates a choice from a default zoom: "0" is accepted for
// NPreViewNZoom0, but refused for NPreViewNZoom_Default, whose lowest value is 1.
ParameterKey zoomChoice(const char *name, int16_t &value, int16_t def) { return bounded(key(name, value, def), 0, ZoomMax); }

// For keys that have no sensible built-in value. Parameter_Default_Set passes over them, so they
// keep what they held; only Parameter_Values_Reset clears them, to 0 or the empty text. The
// template takes a variable of any of the three types a slot can hold.
template <typename T>
ParameterKey noDefault(const char *name, T &value)
{
    return make(name, &value, false, 0, u"", {});
}

// The key's name and its variable, which carries the "ini" prefix.
#define K(name) #name, ini##name

// Lists the rows in the order that callers see: missing keys are reported in it, and snapshots
// match their values to rows by position. Names must be unique, because the index in
// ParameterKey_Find keeps only the last row of a repeated name.
std::vector<ParameterKey> makeKeys()
{
    // Rows written without K are those whose variable is not simply "ini" plus the key:
    // fixParameterVersion, which has no prefix, and the elements of lists. In those the name and
    // the element are paired by hand, for example "lblComCInCaption_Left" with element [2], so a
    // slip would send a value to the wrong field without any error.
    return {
        // File, versions and access
        noDefault("fixParameterVersion", fixParameterVersion),
        key(K(fixLabeliniLine), 430),
        key(K(UpdateWord), u"qj"),
        noDefault(K(UpdateWord0)),
        noDefault(K(UpdateWord1)),
        key(K(ParameterBakupSuMax), 10),
        // Windows (positions in twips)
        key(K(ExecutiveType), 0),
        key(K(LVersionFormCaption), u"ソルテナ　バージョン情報"),
        key(K(LVersionFormLeft), 0),
        key(K(LVersionFormTop), 0),
        key(K(ControlFormCaption), u"ソルテナ"),
        key(K(ControlFormLeft), 0),
        key(K(ControlFormTop), 0),
        key(K(ParameterSetFormLeft), 2880),
        key(K(ParameterSetFormTop), 1440),
        key(K(FindFormLeft), 2880),
        key(K(FindFormTop), 1440),
        key(K(LDateFormEarlyShow), 1),
        key(K(LPrinterSetFormEarlyShow), 1),
        key(K(NPreViewFormLeft), 150, &NPreViewFormLeft_Current),
        key(K(NPreViewFormTop), 1900, &NPreViewFormTop_Current),
        key(K(LPreViewFormLeft), 0, &LPreViewFormLeft_Current),
        key(K(LPreViewFormTop), 0, &LPreViewFormTop_Current),
        key(K(LabelFormCaption), u"ソルテナ"),
        key(K(LabelFormLeft), 1),
        key(K(LabelFormTop), 1),
        key(K(AdmintraFormCaption), u"ソルテナ　システム管理"),
        key(K(AdmintraFormLeft), 0),
        key(K(AdmintraFormTop), 0),
        key(K(LDataInitFormCaption), u"ソルテナ　データ初期化"),
        key(K(LDataInitFormLeft), 7800),
        key(K(LDataInitFormTop), 0),
        key(K(WipelatchFormCaption), u"ソルテナ　排他初期化"),
        key(K(WipelatchFormLeft), 2880),
        key(K(WipelatchFormTop), 1440),
        // Search, label date and start positions
        key(K(KensakuKikan), 31),
        key(K(OptNPLDate), 0, &OptLDate[1]),
        key(K(OptLBLDate), 0, &OptLDate[2]),
        key(K(LDateType), 11),
        key(K(LDateForeColor_Today), u"-2147483640"),
        key(K(LDateForeColor_Past), u"&H00FF0000"),
        key(K(LDateForeColor_Future), u"&H000000FF"),
        key(K(DateErrorDisplay), u"日付ｴﾗｰ"),
        key(K(PSNP_StartLine), 1),
        key(K(PSNP_StartRow), 1),
        key(K(PSNP_NextPageStart), 0),
        key(K(PSNP_NewPage), 0, &PSNP_NewPage_Current),
        key(K(PSDI_StartLine), 1),
        key(K(PSDI_StartRow), 1),
        key(K(PSDI_NextPageStart), 0),
        key(K(PSDI_NewPage), 0, &PSDI_NewPage_Current),
        key(K(PS_StartPosWarning_Color), u"-2147483647"),
        // Zoom of the two previews (percent); the lists hold the six choices
        bounded(key(K(NPreViewNZoom_Default), 100, &NPreViewNZoom_Current), 1, ZoomMax),
        zoomChoice("NPreViewNZoom0", iniNPreViewNZoom[0], 400),
        zoomChoice("NPreViewNZoom1", iniNPreViewNZoom[1], 200),
        zoomChoice("NPreViewNZoom2", iniNPreViewNZoom[2], 100),
        zoomChoice("NPreViewNZoom3", iniNPreViewNZoom[3], 75),
        zoomChoice("NPreViewNZoom4", iniNPreViewNZoom[4], 50),
        zoomChoice("NPreViewNZoom5", iniNPreViewNZoom[5], 25),
        bounded(key(K(LPreViewLZoom_Default), 100, &LPreViewLZoom_Current), 1, ZoomMax),
        zoomChoice("LPreViewLZoom0", iniLPreViewLZoom[0], 400),
        zoomChoice("LPreViewLZoom1", iniLPreViewLZoom[1], 200),
        zoomChoice("LPreViewLZoom2", iniLPreViewLZoom[2], 100),
        zoomChoice("LPreViewLZoom3", iniLPreViewLZoom[3], 75),
        zoomChoice("LPreViewLZoom4", iniLPreViewLZoom[4], 50),
        zoomChoice("LPreViewLZoom5", iniLPreViewLZoom[5], 25),
        // Patient fields of the patient-input window
        key(K(lblKanjaNoCaption), u"患者番号"),
        key(K(KanjaNoAttri), 0),
        // A number is stored at width 10: a wider one would be cut to another patient's number.
        bounded(key(K(KanjaNoLen), 10), 1, 10),
        key(K(lblKanjaKanaNameCaption), u"カナ氏名"),
        key(K(KanjaKanaNameAutoMake), 1),
        key(K(lblKanjaNameCaption), u"氏名"),
        key(K(LabelFirstTab), -1),
        key(K(LabelTab0Caption), u"基本情報"),
        key(K(LabelTab1Caption), u"ネームプレート"),
        key(K(LabelTab2Caption), u"ラベル"),
        key(K(lblKanjaSexCaption), u"性別"),
        key(K(KanjaSexInput), 1),
        key(K(KanjaSexCompulsory), 0),
        key(K(lblKanjaBirthDateCaption), u"生年月日"),
        key(K(KanjaBirthDateInput), 1),
        key(K(KanjaBirthDateCompulsory), 0),
        key(K(KanjaBirthDateType), 53),
        key(K(lblKanjaBloodGroupCaption), u"血液型"),
        key(K(KanjaBloodGroupInput), 1),
        key(K(KanjaBloodGroupCompulsory), 0),
        key(K(lblKaNameCaption), u"科目"),
        key(K(KaInput), 1),
        key(K(KaInput_UseOfFileLKa), 1),
        key(K(KaName_IME), 0),
        key(K(lblBumonCaption), u"部門"),
        key(K(BumonInput), 1),
        key(K(BumonInput_UseOfFileLByoshitsu), 1),
        key(K(Bumon_IME), 0),
        key(K(lblHeyaNoCaption), u"病室"),
        key(K(HeyaNoInput), 1),
        key(K(HeyaNoInput_UseOfFileLByoshitsu), 1),
        key(K(HeyaNo_IME), 0),
        key(K(lblBedNoCaption), u"病床"),
        key(K(BedNoInput), 1),
        key(K(BedNoInput_UseOfFileLByoshitsu), 0),
        key(K(BedNo_IME), 0),
        key(K(HeyaBumonConnect), 0),
        key(K(UsePrintPara), 0),
        // Layout of the patient-input window (twips, captions, input-method modes)
        key(K(cmdLBFormatSet_Left), 2160),
        key(K(cmdLBFormatSet_Top), 240),
        key(K(lblSetNoInCaption), u"ｾｯﾄNo"),
        key(K(lblSetNoIn_Left), 120),
        key(K(lblSetNoIn_Top), 400),
        key(K(lblShikibetsuInCaption), u"識別ｺﾒﾝﾄ"),
        key(K(cboShikibetsuIn_Left), 2760),
        key(K(cboShikibetsuIn_Top), 1080),
        key(K(cboShikibetsuIn_Width), 1815),
        key(K(lblComAInCaption), u"A"),
        key(K(lblComBInCaption), u"B"),
        key(K(lblComCInCaption), u"C"),
        key(K(lblComDInCaption), u"D"),
        key(K(lblComEInCaption), u"E"),
        key(K(lblComFInCaption), u"F"),
        key(K(lblComGInCaption), u"G"),
        key(K(lblComHInCaption), u"H"),
        key(K(lblOutputSuInCaption), u"枚数"),
        key(K(lblOutputUmuInCaption), u"出力"),
        key(K(lblOutputSuHalfInCaption), u"枚数一括"),
        key(K(lblOutputUmuHalfInCaption), u"出力一括"),
        key(K(cboShikibetsuIn_IME), 4),
        key(K(cboComAIn_IME), 4),
        key(K(cboComBIn_IME), 4),
        key(K(cboComCIn_IME), 4),
        key(K(cboComDIn_IME), 4),
        key(K(cboComEIn_IME), 4),
        key(K(cboComFIn_IME), 4),
        key(K(cboComGIn_IME), 4),
        key(K(cboComHIn_IME), 4),
        // Layout of the patient-input window that only the parameter file gives (lists: comments A to H)
        noDefault(K(frmLabelInput_Width)),
        noDefault(K(frmLabelInput_Height)),
        noDefault(K(fraNP_Input_Left)),
        noDefault(K(fraNP_Input_Top)),
        noDefault(K(fraNP_Input_Width)),
        noDefault(K(fraNP_Input_Height)),
        noDefault(K(fraLB_Input_Left)),
        noDefault(K(fraLB_Input_Top)),
        noDefault(K(fraLB_Input_Width)),
        noDefault(K(fraLB_Input_Height)),
        noDefault(K(picNP_ButtonContainer_Left)),
        noDefault(K(picNP_ButtonContainer_Top)),
        noDefault(K(lblShikibetsuInCaption_Left)),
        noDefault(K(lblShikibetsuInCaption_Top)),
        noDefault(K(lblShikibetsuInCaption_Width)),
        noDefault("lblComAInCaption_Left", inilblComInCaption_Left[0]),
        noDefault("lblComBInCaption_Left", inilblComInCaption_Left[1]),
        noDefault("lblComCInCaption_Left", inilblComInCaption_Left[2]),
        noDefault("lblComDInCaption_Left", inilblComInCaption_Left[3]),
        noDefault("lblComEInCaption_Left", inilblComInCaption_Left[4]),
        noDefault("lblComFInCaption_Left", inilblComInCaption_Left[5]),
        noDefault("lblComGInCaption_Left", inilblComInCaption_Left[6]),
        noDefault("lblComHInCaption_Left", inilblComInCaption_Left[7]),
        noDefault("lblComAInCaption_Top", inilblComInCaption_Top[0]),
        noDefault("lblComBInCaption_Top", inilblComInCaption_Top[1]),
        noDefault("lblComCInCaption_Top", inilblComInCaption_Top[2]),
        noDefault("lblComDInCaption_Top", inilblComInCaption_Top[3]),
        noDefault("lblComEInCaption_Top", inilblComInCaption_Top[4]),
        noDefault("lblComFInCaption_Top", inilblComInCaption_Top[5]),
        noDefault("lblComGInCaption_Top", inilblComInCaption_Top[6]),
        noDefault("lblComHInCaption_Top", inilblComInCaption_Top[7]),
        noDefault("lblComAInCaption_Width", inilblComInCaption_Width[0]),
        noDefault("lblComBInCaption_Width", inilblComInCaption_Width[1]),
        noDefault("lblComCInCaption_Width", inilblComInCaption_Width[2]),
        noDefault("lblComDInCaption_Width", inilblComInCaption_Width[3]),
        noDefault("lblComEInCaption_Width", inilblComInCaption_Width[4]),
        noDefault("lblComFInCaption_Width", inilblComInCaption_Width[5]),
        noDefault("lblComGInCaption_Width", inilblComInCaption_Width[6]),
        noDefault("lblComHInCaption_Width", inilblComInCaption_Width[7]),
        noDefault("cboComAIn_Left", inicboComIn_Left[0]),
        noDefault("cboComBIn_Left", inicboComIn_Left[1]),
        noDefault("cboComCIn_Left", inicboComIn_Left[2]),
        noDefault("cboComDIn_Left", inicboComIn_Left[3]),
        noDefault("cboComEIn_Left", inicboComIn_Left[4]),
        noDefault("cboComFIn_Left", inicboComIn_Left[5]),
        noDefault("cboComGIn_Left", inicboComIn_Left[6]),
        noDefault("cboComHIn_Left", inicboComIn_Left[7]),
        noDefault("cboComAIn_Top", inicboComIn_Top[0]),
        noDefault("cboComBIn_Top", inicboComIn_Top[1]),
        noDefault("cboComCIn_Top", inicboComIn_Top[2]),
        noDefault("cboComDIn_Top", inicboComIn_Top[3]),
        noDefault("cboComEIn_Top", inicboComIn_Top[4]),
        noDefault("cboComFIn_Top", inicboComIn_Top[5]),
        noDefault("cboComGIn_Top", inicboComIn_Top[6]),
        noDefault("cboComHIn_Top", inicboComIn_Top[7]),
        noDefault("cboComAIn_Width", inicboComIn_Width[0]),
        noDefault("cboComBIn_Width", inicboComIn_Width[1]),
        noDefault("cboComCIn_Width", inicboComIn_Width[2]),
        noDefault("cboComDIn_Width", inicboComIn_Width[3]),
        noDefault("cboComEIn_Width", inicboComIn_Width[4]),
        noDefault("cboComFIn_Width", inicboComIn_Width[5]),
        noDefault("cboComGIn_Width", inicboComIn_Width[6]),
        noDefault("cboComHIn_Width", inicboComIn_Width[7]),
        noDefault(K(lblOutputSuIn_Left)),
        noDefault(K(lblOutputSuIn_Top)),
        noDefault(K(lblOutputUmuIn_Left)),
        noDefault(K(lblOutputUmuIn_Top)),
        noDefault(K(lblOutputSuHalfIn_Left)),
        noDefault(K(lblOutputSuHalfIn_Top)),
        noDefault(K(lblOutputUmuHalfIn_Left)),
        noDefault(K(lblOutputUmuHalfIn_Top)),
        noDefault(K(picLBColorLamp_Left)),
        noDefault(K(picLBColorLamp_Top)),
        noDefault(K(picLB_ButtonContainer_Left)),
        noDefault(K(picLB_ButtonContainer_Top)),
        // Layout of the label-display window, only from the parameter file (lists: frames 1 to 4)
        noDefault(K(frmLabelDisplay_Width)),
        noDefault(K(frmLabelDisplay_Height)),
        noDefault(K(picLabelDisplay_Left)),
        noDefault(K(picLabelDisplay_Top)),
        noDefault(K(picLabelDisplay_Width)),
        noDefault(K(picLabelDisplay_Height)),
        noDefault("fraDisplaySet1_Left", inifraDisplaySet_Left[0]),
        noDefault("fraDisplaySet1_Top", inifraDisplaySet_Top[0]),
        noDefault("fraDisplaySet1_Width", inifraDisplaySet_Width[0]),
        noDefault("fraDisplaySet1_Height", inifraDisplaySet_Height[0]),
        noDefault("fraDisplaySet2_Left", inifraDisplaySet_Left[1]),
        noDefault("fraDisplaySet2_Top", inifraDisplaySet_Top[1]),
        noDefault("fraDisplaySet2_Width", inifraDisplaySet_Width[1]),
        noDefault("fraDisplaySet2_Height", inifraDisplaySet_Height[1]),
        noDefault("fraDisplaySet3_Left", inifraDisplaySet_Left[2]),
        noDefault("fraDisplaySet3_Top", inifraDisplaySet_Top[2]),
        noDefault("fraDisplaySet3_Width", inifraDisplaySet_Width[2]),
        noDefault("fraDisplaySet3_Height", inifraDisplaySet_Height[2]),
        noDefault("fraDisplaySet4_Left", inifraDisplaySet_Left[3]),
        noDefault("fraDisplaySet4_Top", inifraDisplaySet_Top[3]),
        noDefault("fraDisplaySet4_Width", inifraDisplaySet_Width[3]),
        noDefault("fraDisplaySet4_Height", inifraDisplaySet_Height[3]),
        noDefault(K(lblShikibetsu_Left)),
        noDefault(K(lblShikibetsu_Top)),
        noDefault(K(lblShikibetsu_Width)),
        noDefault(K(lblComA_Left)),
        noDefault(K(lblComA_Top)),
        noDefault(K(lblComA_Width)),
        noDefault(K(lblComB_Left)),
        noDefault(K(lblComB_Top)),
        noDefault(K(lblComB_Width)),
        noDefault(K(lblComC_Left)),
        noDefault(K(lblComC_Top)),
        noDefault(K(lblComC_Width)),
        noDefault(K(lblComD_Left)),
        noDefault(K(lblComD_Top)),
        noDefault(K(lblComD_Width)),
        noDefault(K(lblComE_Left)),
        noDefault(K(lblComE_Top)),
        noDefault(K(lblComE_Width)),
        noDefault(K(lblComF_Left)),
        noDefault(K(lblComF_Top)),
        noDefault(K(lblComF_Width)),
        noDefault(K(lblComG_Left)),
        noDefault(K(lblComG_Top)),
        noDefault(K(lblComG_Width)),
        noDefault(K(lblComH_Left)),
        noDefault(K(lblComH_Top)),
        noDefault(K(lblComH_Width)),
        noDefault(K(lblOutputSu_Left)),
        noDefault(K(lblOutputSu_Top)),
        noDefault(K(lblOutputSu_Width)),
        noDefault(K(chkOutputUmu_Left)),
        noDefault(K(chkOutputUmu_Top)),
        noDefault(K(vscSetNo_Left)),
        noDefault(K(vscSetNo_Top)),
        noDefault(K(vscSetNo_Width)),
        noDefault(K(vscSetNo_Height)),
        // Label counts, output and coordination
        key(K(NPOutputSuMax), 8),
        key(K(NPOutputSuIni), -1, &NPOutputSuIni_Current),
        key(K(OutputSuMax), 8),
        key(K(OutputSuIni), -1, &OutputSuIni_Current),
        key(K(cmdLB_14Label_Action), 0),
        key(K(cmdLB_58Label_Action), 0),
        key(K(LabelNotifyMorethanFive), 0),
        key(K(PrinterLineControl), 0),
        key(K(UpdateWithPrint), 0),
        key(K(LabelEndTime), 0),
        key(K(KanjaRockControl), 0),
        key(K(KanjaUpdateMessage), u"他にデータを更新しているタスクを検出しました。"),
        // Files and programs (stored paths)
        key(K(FileLabelPrtInp), u".\\SoltenaPrt.inp"),
        key(K(FileLKanjaRockdat), u".\\LKanjaRock.dat"),
        key(K(FileLBloodGroup), u".\\LBloodGroup.txt"),
        key(K(FileLKa), u".\\LKa.txt"),
        key(K(FileLByoshitsu), u".\\LByoshitsu.txt"),
        key(K(FileLShikibetsu), u".\\LShikibetsu.txt"),
        key(K(FileLComA), u".\\LComA.txt"),
        key(K(FileLComB), u".\\LComB.txt"),
        key(K(FileLComC), u".\\LComC.txt"),
        key(K(FileLComD), u".\\LComD.txt"),
        key(K(FileLComE), u".\\LComE.txt"),
        key(K(FileLComF), u".\\LComF.txt"),
        key(K(FileLComG), u".\\LComG.txt"),
        key(K(FileLComH), u".\\LComH.txt"),
        key(K(FileLabelDB), u".\\Label_db.mdb"),
        key(K(RelaydexExe), u".\\Relaydex.exe"),
        key(K(FileControlFormPicture), u""),
        key(K(LabelExe), u".\\Soltena.exe"),
        key(K(Label5to8_SoundPath), u"notify.wav"),
        key(K(AdmintraExe), u".\\Admintra.exe"),
        key(K(WipelatchExe), u".\\Wipelatch.exe"),
        key(K(FileLabelHelp), u".\\Soltena.hlp"),
        // Printers
        key(K(PrNP_DeviceName), u""),
        key(K(PrNP_PaperBin), u""),
        key(K(PrNP_PaperSize), u""),
        key(K(PrDI_DeviceName), u""),
        key(K(PrDI_PaperBin), u""),
        key(K(PrDI_PaperSize), u""),
        key(K(Pr_FirstEndDoc), 0),
    };
}

#undef K

// Stores a number or a text into a slot of matching kind.
void assign(const ParameterSlot &slot, int32_t number, const QString &text)
{
    // The kind of the slot picks which argument is used and the other is ignored. An empty slot
    // matches no branch, so nothing happens; callers rely on this to pass the working slot of a
    // key that has none. The cast to 16 bits does not check the range, so the number must already
    // fit.
    if (auto p = std::get_if<int16_t *>(&slot))
        **p = static_cast<int16_t>(number);
    else if (auto p = std::get_if<int32_t *>(&slot))
        **p = number;
    else if (auto p = std::get_if<QString *>(&slot))
        **p = text;
}

} // namespace

// Derived from the value slot rather than stored, so it cannot disagree with the variable that a
// conversion writes to.
ParameterType ParameterKey::type() const
{
    if (std::holds_alternative<int16_t *>(value))
        return ParameterType::Int16;
    if (std::holds_alternative<int32_t *>(value))
        return ParameterType::Int32;
    // Whatever is not a number slot counts as text. An empty value slot would end here too, and
    // std::get would then throw; the builders above always fill it.
    return ParameterType::Text;
}

const std::vector<ParameterKey> &ParameterKeys()
{
    // Built at the first call rather than at program start, so it does not depend on the order in
    // which other globals are initialised. The vector is const and never grows, which is what lets
    // ParameterKey_Find keep pointers to its elements.
    static const std::vector<ParameterKey> keys = makeKeys();
    return keys;
}

// Looks the name up in a hash made once from the table, so reading a long file does not walk all
// the rows for each line. The pointer returned belongs to the table and must not be deleted.
const ParameterKey *ParameterKey_Find(QStringView name)
{
    // The lambda calls ParameterKeys() while the index is being initialised, so the table is
    // complete before its addresses are taken, and it is destroyed after the index when the
    // program ends.
    static const QHash<QString, const ParameterKey *> index = [] {
        QHash<QString, const ParameterKey *> h;
        for (const ParameterKey &k : ParameterKeys())
            h.insert(QString::fromLatin1(k.name), &k);
        return h;
    }();
    // The view is copied into a QString because the hash is keyed by QString. A name in other
    // letter case, or with blanks around it, is not found and gives null.
    return index.value(name.toString(), nullptr);
}

// Works in a fixed order: convert, check the limits, then write. Each failure is thrown before the
// write, which is why the old value survives. Only the key's own variable changes; the working
// variable stays as it was until ParameterKey_CopyToWorking is called.
void ParameterKey_Store(const ParameterKey &key, const QString &text)
{
    // Checks the converted number against the row's limits and passes it through. For KanjaNoLen
    // (1 to 10), "10" is stored, while "11" converts without trouble but is then refused, leaving
    // the earlier length in place.
    const auto within = [&key](int32_t value) {
        if (value < key.lowest || value > key.highest)
            throw platform::PlatformError(platform::errInvalidPropertyValue);
        return value;
    };
    switch (key.type()) {
    // The limits are compared as 32-bit numbers before the cast. CInt has already refused what
    // does not fit in 16 bits, so the cast loses nothing, even for keys that kept the full 32-bit
    // limits.
    case ParameterType::Int16:
        *std::get<int16_t *>(key.value) = static_cast<int16_t>(within(platform::CInt(text)));
        break;
    case ParameterType::Int32:
        *std::get<int32_t *>(key.value) = within(platform::CLng(text));
        break;
    // Text is taken without trimming or any check, and the row's limits are not looked at. An
    // empty text is a valid value here, unlike for the number keys.
    case ParameterType::Text:
        *std::get<QString *>(key.value) = text;
        break;
    }
}

// Sorts the missing keys into three lists in one pass over the table, so each list keeps the
// table's order without a sort. `present` must hold the names spelled exactly as in the table. An
// empty result means that nothing required is missing.
QStringList ParameterKeys_Missing(const QSet<QString> &present, const QString &version)
{
    // The table is the key list of this program's version, the one its shipped file holds. Which
    // keys earlier versions had is not known key by key: a file of another version is held only to
    // the keys every version's file has, the version itself and the database it works on. A file
    // that gives no version is of none, and is held to them all.
    static const QSet<QString> everyVersion = {QStringLiteral("fixParameterVersion"), QStringLiteral("FileLabelDB")};
    // The versions are compared as plain text, so any difference in spelling makes it another
    // version and relaxes the check. A file of another version that lacks FileLabelDB and
    // KanjaNoLen is reported for FileLabelDB alone; one of this version is reported for both.
    const bool whole = version.isEmpty() || version == ProgramVersion_Make();
    // Those first, then the keys that name the files the programs share: their built-in values are
    // files of this folder, so a ward on shared ones would go on with others unawares.
    QStringList first, files, rest;
    for (const ParameterKey &k : ParameterKeys()) {
        const QString name = QString::fromLatin1(k.name);
        if (present.contains(name))
            continue;
        // This test must come before the one on the prefix: FileLabelDB also starts with "File",
        // and would otherwise be listed among the ordinary files, and not at all for a file of
        // another version.
        if (everyVersion.contains(name))
            first << name;
        else if (whole)
            (name.startsWith(u"File") ? files : rest) << name;
    }
    // For a file of this version that lacks KanjaNoLen, FileLKa and FileLabelDB the result is
    // FileLabelDB, FileLKa, KanjaNoLen, although KanjaNoLen comes first in the table.
    return first + files + rest;
}

// Reads the key's own variable, not its working one, so a change that a window made only to the
// working value does not show here. Numbers come out in plain decimal, for example "-1", a form
// ParameterKey_Store can read back.
QString ParameterKey_Text(const ParameterKey &key)
{
    if (auto p = std::get_if<int16_t *>(&key.value))
        return QString::number(**p);
    if (auto p = std::get_if<int32_t *>(&key.value))
        return QString::number(**p);
    return *std::get<QString *>(key.value);
}

// Handles numbers only, since no text key has a working variable. It overwrites whatever the
// windows have changed meanwhile: with iniOptNPLDate at 1, OptLDate[1] becomes 1 whatever it held.
// For a key without a working variable, assign() gets the empty slot and does nothing.
void ParameterKey_CopyToWorking(const ParameterKey &key)
{
    if (auto p = std::get_if<int16_t *>(&key.value))
        assign(key.working, **p, {});
    else if (auto p = std::get_if<int32_t *>(&key.value))
        assign(key.working, **p, {});
}

namespace {

// What a slot holds, or a slot given what it held.
std::variant<std::monostate, int16_t, int32_t, QString> slotValue(const ParameterSlot &slot)
{
    // The first star reaches the pointer inside the slot and the second the variable it points at,
    // so the result is a copy that later changes to the variable do not touch.
    if (auto p = std::get_if<int16_t *>(&slot))
        return **p;
    if (auto p = std::get_if<int32_t *>(&slot))
        return **p;
    if (auto p = std::get_if<QString *>(&slot))
        return **p;
    // An empty slot gives an empty value. This keeps a pair in the snapshot for keys without a
    // working variable, so that positions still match the table.
    return {};
}

// The value must come from slotValue() on the same slot, or at least on one of the same kind:
// std::get throws when the kinds differ. An empty slot is left alone.
void slotRestore(const ParameterSlot &slot, const std::variant<std::monostate, int16_t, int32_t, QString> &value)
{
    if (auto p = std::get_if<int16_t *>(&slot))
        **p = std::get<int16_t>(value);
    else if (auto p = std::get_if<int32_t *>(&slot))
        **p = std::get<int32_t>(value);
    else if (auto p = std::get_if<QString *>(&slot))
        **p = std::get<QString>(value);
}

} // namespace

// Must be made before the read that may be refused, since it copies what the variables hold at
// that moment. Besides the table it keeps only the two common format paths; other values without a
// key, such as NPOutputSuIniEffective or CurrentFileLabelIni, are not part of it.
ParameterValues::ParameterValues() : currentFormat_(CurrentFileLabelPrtIni), commonFormat_(CommonFileLabelPrtIni)
{
    // Pair i belongs to row i of the table, with the key's value first and its working value
    // second. No names are stored, so restore() depends on the table keeping its order, which it
    // does once built.
    for (const ParameterKey &k : ParameterKeys())
        values_.emplace_back(slotValue(k.value), slotValue(k.working));
}

// Leaves the snapshot unchanged, so it can be applied more than once.
void ParameterValues::restore() const
{
    const std::vector<ParameterKey> &keys = ParameterKeys();
    for (size_t i = 0; i < keys.size() && i < values_.size(); ++i) {
        slotRestore(keys[i].value, values_[i].first);
        // The working value is put back from its own copy and not derived from the key's value,
        // because the two may have differed. With a default zoom of 100 and a window set to 200,
        // both numbers return as they were.
        slotRestore(keys[i].working, values_[i].second);
    }
    CurrentFileLabelPrtIni = currentFormat_;
    CommonFileLabelPrtIni = commonFormat_;
}

// Runs the table first and then sets the values without a key, one of which is made from a default
// that the table has just set. It does not touch NPOutputSuIniEffective or OutputSuIniEffective,
// so those keep their old numbers when this is called alone.
void Parameter_Default_Set()
{
    for (const ParameterKey &k : ParameterKeys()) {
        if (!k.hasDefault)
            continue;
        // Both defaults are passed, and assign() takes the one that fits the slot. The text is
        // read up to its terminating zero, so a default text cannot contain one.
        assign(k.value, k.defaultNumber, QString::fromUtf16(k.defaultText));
        // Copied at once so that the key and its working variable start out equal; for example
        // iniNPreViewFormLeft and NPreViewFormLeft_Current both become 150.
        ParameterKey_CopyToWorking(k);
    }

    FileLabelIni_2_0_2 = QStringLiteral(".\\Label.ini");
    // Made into a full path here, while the old file's name and the temporary names stay relative.
    // A relative name depends on the current folder at the time it is used.
    CurrentFileLabelIni = platform::absolutePath(QStringLiteral(".\\Soltena.ini"));
    TmpFileLabelIni = QStringLiteral(".\\Soltena.ini.tmp");
    // Must follow the loop above, which gives iniFileLabelPrtInp its default; before it, the path
    // would be made from an older or empty name. It is worked out once, so a later change to
    // iniFileLabelPrtInp does not move this path by itself.
    CurrentFileLabelPrtIni = platform::absolutePath(iniFileLabelPrtInp);
    CommonFileLabelPrtIni = CurrentFileLabelPrtIni;
    TmpFileLabelPrtIni = QStringLiteral(".\\SoltenaPrt.inp.tmp");
    iniFileLabelBakExtend = QStringLiteral("bak");
    iniFileLabelPrtBakExtend = QStringLiteral("bak");
    iniLabelFolderOldExtend = QStringLiteral("old");
    iniFileLabelOldExtend = QStringLiteral("old");
    iniFileLabelPrtOldExtend = QStringLiteral("old");
    iniFileLabelDBOldExtend = QStringLiteral("old");
    ComputerName = QStringLiteral("default");

    // Element 0 is left empty so that the index equals the number in the code: code "2" is in
    // SexTable[2]. A loop over the array has to start at 1.
    SexTable[1] = {QStringLiteral("1"), QStringLiteral("男")};
    SexTable[2] = {QStringLiteral("2"), QStringLiteral("女")};
    SexTable[3] = {QStringLiteral("3"), QStringLiteral("不明")};

    lblKanjaAgeCaption = QStringLiteral("年齢");
    lblComment1Caption = QStringLiteral("固定コメント１");
    lblComment2Caption = QStringLiteral("固定コメント２");
    lblLDateCaption = QStringLiteral("ラベル日付");
    lblLine1Caption = QStringLiteral("線１");
    lblLine2Caption = QStringLiteral("線２");
    lblLine3Caption = QStringLiteral("線３");
    lblLine4Caption = QStringLiteral("線４");
    lblLine5Caption = QStringLiteral("線５");
    lblLine6Caption = QStringLiteral("線６");
    lblLine7Caption = QStringLiteral("線７");
    lblLine8Caption = QStringLiteral("線８");
    lblCircle1Caption = QStringLiteral("円・楕円１");
    lblCircle2Caption = QStringLiteral("円・楕円２");
    lblCircle3Caption = QStringLiteral("円・楕円３");
    lblCircle4Caption = QStringLiteral("円・楕円４");
    lblPicture1Caption = QStringLiteral("固定画像１");
    lblPicture2Caption = QStringLiteral("固定画像２");
    lblPicture3Caption = QStringLiteral("固定画像３");
    lblPicture4Caption = QStringLiteral("固定画像４");
}

// Clears first and sets defaults second; the other way round, the defaults would be wiped. The
// clearing is what reaches the keys without a default, among them fixParameterVersion, which
// Parameter_Default_Set alone would leave with old values.
void Parameter_Values_Reset()
{
    // Working variables need no clearing of their own: each key that has one also has a default,
    // so the call below overwrites them.
    for (const ParameterKey &k : ParameterKeys())
        assign(k.value, 0, {});
    // These two are neither in the table nor set by Parameter_Default_Set, so without these lines
    // they would keep the counts of the earlier state.
    NPOutputSuIniEffective = 0;
    OutputSuIniEffective = 0;
    Parameter_Default_Set();
}

} // namespace soltena
