#pragma once
// Every setting of the system: the keys of the parameter file with their types and
// built-in defaults, the working values that shadow twelve of them while a program
// runs, and the built-in values that have no key. The keys form one table that the
// default setter, the parameter file reader and the writers walk.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace soltena {

// ---- Keys of the parameter file -------------------------------------------------
// Each key's value lives in "ini" + the key; keys numbered within a group are
// elements of one list. fixParameterVersion keeps its own name: the version of the
// parameter file read last, empty until a file gives one.

// File, versions and access
inline QString fixParameterVersion{};
inline int32_t inifixLabeliniLine{};
inline QString iniUpdateWord{};
inline QString iniUpdateWord0{};
inline QString iniUpdateWord1{};
inline int16_t iniParameterBakupSuMax{};

// Windows (positions in twips)
inline int16_t iniExecutiveType{};
inline QString iniLVersionFormCaption{};
inline int32_t iniLVersionFormLeft{};
inline int32_t iniLVersionFormTop{};
inline QString iniControlFormCaption{};
inline int32_t iniControlFormLeft{};
inline int32_t iniControlFormTop{};
inline int32_t iniParameterSetFormLeft{};
inline int32_t iniParameterSetFormTop{};
inline int32_t iniFindFormLeft{};
inline int32_t iniFindFormTop{};
inline int16_t iniLDateFormEarlyShow{};
inline int16_t iniLPrinterSetFormEarlyShow{};
inline int32_t iniNPreViewFormLeft{};
inline int32_t iniNPreViewFormTop{};
inline int32_t iniLPreViewFormLeft{};
inline int32_t iniLPreViewFormTop{};
inline QString iniLabelFormCaption{};
inline int32_t iniLabelFormLeft{};
inline int32_t iniLabelFormTop{};
inline QString iniAdmintraFormCaption{};
inline int32_t iniAdmintraFormLeft{};
inline int32_t iniAdmintraFormTop{};
inline QString iniLDataInitFormCaption{};
inline int32_t iniLDataInitFormLeft{};
inline int32_t iniLDataInitFormTop{};
inline QString iniWipelatchFormCaption{};
inline int32_t iniWipelatchFormLeft{};
inline int32_t iniWipelatchFormTop{};

// Search, label date and start positions
inline int16_t iniKensakuKikan{};
inline int16_t iniOptNPLDate{};
inline int16_t iniOptLBLDate{};
inline int16_t iniLDateType{};
inline QString iniLDateForeColor_Today{};
inline QString iniLDateForeColor_Past{};
inline QString iniLDateForeColor_Future{};
inline QString iniDateErrorDisplay{};
inline int32_t iniPSNP_StartLine{};
inline int32_t iniPSNP_StartRow{};
inline int16_t iniPSNP_NextPageStart{};
inline int16_t iniPSNP_NewPage{};
inline int32_t iniPSDI_StartLine{};
inline int32_t iniPSDI_StartRow{};
inline int16_t iniPSDI_NextPageStart{};
inline int16_t iniPSDI_NewPage{};
inline QString iniPS_StartPosWarning_Color{};

// Zoom of the two previews (percent); the lists hold the six choices
inline int16_t iniNPreViewNZoom_Default{};
inline std::array<int16_t, 6> iniNPreViewNZoom{};
inline int16_t iniLPreViewLZoom_Default{};
inline std::array<int16_t, 6> iniLPreViewLZoom{};

// Patient fields of the patient-input window
inline QString inilblKanjaNoCaption{};
inline int16_t iniKanjaNoAttri{};
inline int16_t iniKanjaNoLen{};
inline QString inilblKanjaKanaNameCaption{};
inline int16_t iniKanjaKanaNameAutoMake{};
inline QString inilblKanjaNameCaption{};
inline int16_t iniLabelFirstTab{};
inline QString iniLabelTab0Caption{};
inline QString iniLabelTab1Caption{};
inline QString iniLabelTab2Caption{};
inline QString inilblKanjaSexCaption{};
inline int16_t iniKanjaSexInput{};
inline int16_t iniKanjaSexCompulsory{};
inline QString inilblKanjaBirthDateCaption{};
inline int16_t iniKanjaBirthDateInput{};
inline int16_t iniKanjaBirthDateCompulsory{};
inline int16_t iniKanjaBirthDateType{};
inline QString inilblKanjaBloodGroupCaption{};
inline int16_t iniKanjaBloodGroupInput{};
inline int16_t iniKanjaBloodGroupCompulsory{};
inline QString inilblKaNameCaption{};
inline int16_t iniKaInput{};
inline int16_t iniKaInput_UseOfFileLKa{};
inline int16_t iniKaName_IME{};
inline QString inilblBumonCaption{};
inline int16_t iniBumonInput{};
inline int16_t iniBumonInput_UseOfFileLByoshitsu{};
inline int16_t iniBumon_IME{};
inline QString inilblHeyaNoCaption{};
inline int16_t iniHeyaNoInput{};
inline int16_t iniHeyaNoInput_UseOfFileLByoshitsu{};
inline int16_t iniHeyaNo_IME{};
inline QString inilblBedNoCaption{};
inline int16_t iniBedNoInput{};
inline int16_t iniBedNoInput_UseOfFileLByoshitsu{};
inline int16_t iniBedNo_IME{};
inline int16_t iniHeyaBumonConnect{};
inline int16_t iniUsePrintPara{};

// Layout of the patient-input window (twips, captions, input-method modes)
inline int32_t inicmdLBFormatSet_Left{};
inline int32_t inicmdLBFormatSet_Top{};
inline QString inilblSetNoInCaption{};
inline int32_t inilblSetNoIn_Left{};
inline int32_t inilblSetNoIn_Top{};
inline QString inilblShikibetsuInCaption{};
inline int32_t inicboShikibetsuIn_Left{};
inline int32_t inicboShikibetsuIn_Top{};
inline int32_t inicboShikibetsuIn_Width{};
inline QString inilblComAInCaption{};
inline QString inilblComBInCaption{};
inline QString inilblComCInCaption{};
inline QString inilblComDInCaption{};
inline QString inilblComEInCaption{};
inline QString inilblComFInCaption{};
inline QString inilblComGInCaption{};
inline QString inilblComHInCaption{};
inline QString inilblOutputSuInCaption{};
inline QString inilblOutputUmuInCaption{};
inline QString inilblOutputSuHalfInCaption{};
inline QString inilblOutputUmuHalfInCaption{};
inline int16_t inicboShikibetsuIn_IME{};
inline int16_t inicboComAIn_IME{};
inline int16_t inicboComBIn_IME{};
inline int16_t inicboComCIn_IME{};
inline int16_t inicboComDIn_IME{};
inline int16_t inicboComEIn_IME{};
inline int16_t inicboComFIn_IME{};
inline int16_t inicboComGIn_IME{};
inline int16_t inicboComHIn_IME{};

// Layout of the patient-input window that only the parameter file gives (lists: comments A to H)
inline int32_t inifrmLabelInput_Width{};
inline int32_t inifrmLabelInput_Height{};
inline int32_t inifraNP_Input_Left{};
inline int32_t inifraNP_Input_Top{};
inline int32_t inifraNP_Input_Width{};
inline int32_t inifraNP_Input_Height{};
inline int32_t inifraLB_Input_Left{};
inline int32_t inifraLB_Input_Top{};
inline int32_t inifraLB_Input_Width{};
inline int32_t inifraLB_Input_Height{};
inline int32_t inipicNP_ButtonContainer_Left{};
inline int32_t inipicNP_ButtonContainer_Top{};
inline int32_t inilblShikibetsuInCaption_Left{};
inline int32_t inilblShikibetsuInCaption_Top{};
inline int32_t inilblShikibetsuInCaption_Width{};
inline std::array<int32_t, 8> inilblComInCaption_Left{};
inline std::array<int32_t, 8> inilblComInCaption_Top{};
inline std::array<int32_t, 8> inilblComInCaption_Width{};
inline std::array<int32_t, 8> inicboComIn_Left{};
inline std::array<int32_t, 8> inicboComIn_Top{};
inline std::array<int32_t, 8> inicboComIn_Width{};
inline int32_t inilblOutputSuIn_Left{};
inline int32_t inilblOutputSuIn_Top{};
inline int32_t inilblOutputUmuIn_Left{};
inline int32_t inilblOutputUmuIn_Top{};
inline int32_t inilblOutputSuHalfIn_Left{};
inline int32_t inilblOutputSuHalfIn_Top{};
inline int32_t inilblOutputUmuHalfIn_Left{};
inline int32_t inilblOutputUmuHalfIn_Top{};
inline int32_t inipicLBColorLamp_Left{};
inline int32_t inipicLBColorLamp_Top{};
inline int32_t inipicLB_ButtonContainer_Left{};
inline int32_t inipicLB_ButtonContainer_Top{};

// Layout of the label-display window, only from the parameter file (lists: frames 1 to 4)
inline int32_t inifrmLabelDisplay_Width{};
inline int32_t inifrmLabelDisplay_Height{};
inline int32_t inipicLabelDisplay_Left{};
inline int32_t inipicLabelDisplay_Top{};
inline int32_t inipicLabelDisplay_Width{};
inline int32_t inipicLabelDisplay_Height{};
inline std::array<int32_t, 4> inifraDisplaySet_Left{};
inline std::array<int32_t, 4> inifraDisplaySet_Top{};
inline std::array<int32_t, 4> inifraDisplaySet_Width{};
inline std::array<int32_t, 4> inifraDisplaySet_Height{};
inline int32_t inilblShikibetsu_Left{};
inline int32_t inilblShikibetsu_Top{};
inline int32_t inilblShikibetsu_Width{};
inline int32_t inilblComA_Left{};
inline int32_t inilblComA_Top{};
inline int32_t inilblComA_Width{};
inline int32_t inilblComB_Left{};
inline int32_t inilblComB_Top{};
inline int32_t inilblComB_Width{};
inline int32_t inilblComC_Left{};
inline int32_t inilblComC_Top{};
inline int32_t inilblComC_Width{};
inline int32_t inilblComD_Left{};
inline int32_t inilblComD_Top{};
inline int32_t inilblComD_Width{};
inline int32_t inilblComE_Left{};
inline int32_t inilblComE_Top{};
inline int32_t inilblComE_Width{};
inline int32_t inilblComF_Left{};
inline int32_t inilblComF_Top{};
inline int32_t inilblComF_Width{};
inline int32_t inilblComG_Left{};
inline int32_t inilblComG_Top{};
inline int32_t inilblComG_Width{};
inline int32_t inilblComH_Left{};
inline int32_t inilblComH_Top{};
inline int32_t inilblComH_Width{};
inline int32_t inilblOutputSu_Left{};
inline int32_t inilblOutputSu_Top{};
inline int32_t inilblOutputSu_Width{};
inline int32_t inichkOutputUmu_Left{};
inline int32_t inichkOutputUmu_Top{};
inline int32_t inivscSetNo_Left{};
inline int32_t inivscSetNo_Top{};
inline int32_t inivscSetNo_Width{};
inline int32_t inivscSetNo_Height{};

// Label counts, output and coordination
inline int16_t iniNPOutputSuMax{};
inline int16_t iniNPOutputSuIni{};
inline int16_t iniOutputSuMax{};
inline int16_t iniOutputSuIni{};
inline int16_t inicmdLB_14Label_Action{};
inline int16_t inicmdLB_58Label_Action{};
inline int16_t iniLabelNotifyMorethanFive{};
inline int16_t iniPrinterLineControl{};
inline int16_t iniUpdateWithPrint{};
inline int16_t iniLabelEndTime{};
inline int16_t iniKanjaRockControl{};
inline QString iniKanjaUpdateMessage{};

// Files and programs (stored paths)
inline QString iniFileLabelPrtInp{};
inline QString iniFileLKanjaRockdat{};
inline QString iniFileLBloodGroup{};
inline QString iniFileLKa{};
inline QString iniFileLByoshitsu{};
inline QString iniFileLShikibetsu{};
inline QString iniFileLComA{};
inline QString iniFileLComB{};
inline QString iniFileLComC{};
inline QString iniFileLComD{};
inline QString iniFileLComE{};
inline QString iniFileLComF{};
inline QString iniFileLComG{};
inline QString iniFileLComH{};
inline QString iniFileLabelDB{};
inline QString iniRelaydexExe{};
inline QString iniFileControlFormPicture{};
inline QString iniLabelExe{};
inline QString iniLabel5to8_SoundPath{};
inline QString iniAdmintraExe{};
inline QString iniWipelatchExe{};
inline QString iniFileLabelHelp{};

// Printers
inline QString iniPrNP_DeviceName{};
inline QString iniPrNP_PaperBin{};
inline QString iniPrNP_PaperSize{};
inline QString iniPrDI_DeviceName{};
inline QString iniPrDI_PaperBin{};
inline QString iniPrDI_PaperSize{};
inline int16_t iniPr_FirstEndDoc{};

// ---- Working values: what the program reads while the windows change them --------
inline std::array<int16_t, 3> OptLDate{}; // elements 1 (name plates) and 2 (labels)
inline int16_t PSNP_NewPage_Current{};
inline int16_t PSDI_NewPage_Current{};
inline int32_t NPreViewFormLeft_Current{};
inline int32_t NPreViewFormTop_Current{};
inline int16_t NPreViewNZoom_Current{};
inline int32_t LPreViewFormLeft_Current{};
inline int32_t LPreViewFormTop_Current{};
inline int16_t LPreViewLZoom_Current{};
inline int16_t NPOutputSuIni_Current{};
inline int16_t OutputSuIni_Current{};
// The initial counts in use of a name-plate set and of a label set: the working values, with -1
// replaced by the labels across of the loaded paper (set by the sheet output).
inline int16_t NPOutputSuIniEffective{};
inline int16_t OutputSuIniEffective{};

// ---- Built-in values without a key ----------------------------------------------
inline QString FileLabelIni_2_0_2{};      // parameter file of versions before 2.0.3
inline QString CurrentFileLabelIni{};     // full path of the parameter file in use
inline QString TmpFileLabelIni{};         // temporary file of the parameter save
inline QString CurrentFileLabelPrtIni{};  // full path of the common format file in use
inline QString CommonFileLabelPrtIni{};   // full path of the common format file last loaded
inline QString TmpFileLabelPrtIni{};      // temporary file of the common format save
inline QString iniFileLabelBakExtend{};
inline QString iniFileLabelPrtBakExtend{};
inline QString iniLabelFolderOldExtend{};
inline QString iniFileLabelOldExtend{};
inline QString iniFileLabelPrtOldExtend{};
inline QString iniFileLabelDBOldExtend{};
inline QString ComputerName{};

// Sex codes and names, elements 1 to 3 in the order the sex box lists them.
struct SexTableEntry {
    QString code; // one character
    QString name;
};
inline std::array<SexTableEntry, 4> SexTable{};

// Names of the format items that have no caption key.
inline QString lblKanjaAgeCaption{};
inline QString lblComment1Caption{};
inline QString lblComment2Caption{};
inline QString lblLDateCaption{};
inline QString lblLine1Caption{};
inline QString lblLine2Caption{};
inline QString lblLine3Caption{};
inline QString lblLine4Caption{};
inline QString lblLine5Caption{};
inline QString lblLine6Caption{};
inline QString lblLine7Caption{};
inline QString lblLine8Caption{};
inline QString lblCircle1Caption{};
inline QString lblCircle2Caption{};
inline QString lblCircle3Caption{};
inline QString lblCircle4Caption{};
inline QString lblPicture1Caption{};
inline QString lblPicture2Caption{};
inline QString lblPicture3Caption{};
inline QString lblPicture4Caption{};

// ---- The key table --------------------------------------------------------------
enum class ParameterType { Int16, Int32, Text };

// Where a value lives; monostate only for a key without a working value.
using ParameterSlot = std::variant<std::monostate, int16_t *, int32_t *, QString *>;

struct ParameterKey {
    const char *name;       // as it stands in the file, matched exactly
    ParameterSlot value;
    bool hasDefault = false;
    int32_t defaultNumber = 0;
    const char16_t *defaultText = u"";
    ParameterSlot working;  // the working value the reader copies the key into
    // The values a number key may take: one that sizes or indexes something later (a width, a
    // zoom) is refused outside them when it is read.
    int32_t lowest = INT32_MIN;
    int32_t highest = INT32_MAX;

    ParameterType type() const;
};

// All keys in the order of their groups (the order the follow-up steps run in).
const std::vector<ParameterKey> &ParameterKeys();
// The key of that exact name (case-sensitive), or null.
const ParameterKey *ParameterKey_Find(QStringView name);
// Every key's value and working value, and the common format file in use, as they were when the
// object was made; `restore` puts them back (a parameter file read and then refused gives no value).
class ParameterValues {
public:
    ParameterValues();
    void restore() const;

private:
    using Value = std::variant<std::monostate, int16_t, int32_t, QString>;
    std::vector<std::pair<Value, Value>> values_;
    QString currentFormat_, commonFormat_;
};
// Converts a value text by the key's type and stores it: a text key takes it as it is;
// a number key raises platform error 13 for text that is no number (the empty text too),
// 6 for a number outside its type and 380 for one outside the key's values (lowest to
// highest). A failed conversion leaves the value unchanged.
void ParameterKey_Store(const ParameterKey &key, const QString &text);
// The keys a parameter file of `version` (its fixParameterVersion, empty when it gives none) must
// hold that are not among `present`: the version and the database first, then the keys that name
// files, then the others, each in the order of the table.
QStringList ParameterKeys_Missing(const QSet<QString> &present, const QString &version);
// The key's value as it is written into the file.
QString ParameterKey_Text(const ParameterKey &key);
// Copies the key's value into its working value, if it has one.
void ParameterKey_CopyToWorking(const ParameterKey &key);

// Gives every key with a built-in default, every working value and every value
// without a key its built-in value. Keys without a default, fixParameterVersion and
// the access level are left alone.
void Parameter_Default_Set();
// Puts every value back to where a fresh program starts (keys without a default 0 or
// empty, fixParameterVersion empty), then sets the defaults.
void Parameter_Values_Reset();

} // namespace soltena
