#include "input/LInputCheck.h"

#include <QDate>

#include <algorithm>
#include <functional>
#include <tuple>

#include "common/LSubMsg.h"
#include "common/LSub_Bas.h"
#include "common/LabeliniKeys.h"
#include "datastore/LBloodGroup.h"
#include "datastore/LByoshitsu.h"
#include "datastore/LKa.h"
#include "input/FrmLDate.h"
#include "input/FrmLabelDisplay.h"
#include "input/FrmLabelInput.h"
#include "input/LLabelSet.h"
#include "input/ShownCode.h"
#include "mainwindow/FrmMain.h"
#include "platform/files/codepage.h"
#include "platform/system/datetime.h"
#include "platform/system/runtime.h"

namespace soltena {

using platform::Trim;

QString KanjaBirthDateNorm;
int16_t KanjaAge = 0;

void InputCheck_Init()
{
    KanjaBirthDateNorm.clear();
    KanjaAge = 0;
}

namespace {

const QString Apostrophe = QStringLiteral("'");

// The apostrophe would break the stored texts: refused in every free-text field.
bool apostropheRefused(const QString &text, const QString &caption)
{
    if (!text.contains(Apostrophe))
        return false;
    NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」の中に半角の「'」を含めないで下さい"));
    return true;
}

void notFound(const QString &caption)
{
    NoticeBox(QStringLiteral("入力した「") + caption + QStringLiteral("」は存在しません"));
}

// Codes and free texts are stored in four bytes.
bool fourBytesPass(const QString &text, const QString &caption)
{
    if (platform::cp932Length(text) <= 4)
        return true;
    NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」は全角２文字（半角４文字）以内で入力して下さい"));
    return false;
}

// The room entry of a room number, in master order, active or not.
const LclsByoshitsu *roomOf(const QString &heyaNo)
{
    for (int i = 1; i <= colByoshitsu.Count(); ++i) {
        const LclsByoshitsu &room = *colByoshitsu.Item(i);
        if (Trim(room.HeyaNo) == heyaNo)
            return &room;
    }
    return nullptr;
}

QString dateFormMessage(const QString &firstLine)
{
    return firstLine + QStringLiteral("'9999/99/99(西暦)'または") + CrLf + QStringLiteral("'H99/99/99(和暦)'の形式で入力して下さい。");
}

// Department and section: the master first (a code becomes its name), then free text of four
// bytes when the master parameter is 1.
struct MasterField {
    platform::ComboBox &box;
    const QString &caption;
    int16_t useOfMaster;
    QString (*lookup)(QString &);
    QString (*entryCode)(QString &); // the code of the entry whose name `lookup` gives
};

bool masterFieldCheck(const MasterField &f, QString &text, int16_t mode)
{
    text = Trim(text);
    if (text.isEmpty())
        return true;
    // The name shown for the stored code stays that code, whatever the master offers now.
    if (ShownCode_Held(f.box, text))
        return true;
    if (apostropheRefused(text, f.caption))
        return false;
    if (f.useOfMaster != 0) {
        QString key = text;
        const QString found = Trim(f.lookup(key));
        if (!found.isEmpty() && !platform::IsNumeric(found)) {
            // The box holds the code its name came from: a typed code of an entry the name does not
            // lead back to (one no longer offered) is stored as that code, not as the name.
            key = text;
            ShownCode_Show(f.box, found, {f.entryCode(key)});
            return true;
        }
        if (f.useOfMaster != 1) {
            notFound(f.caption);
            return false;
        }
        if (!fourBytesPass(text, f.caption))
            return false;
        f.box.setText(text);
        return true;
    }
    if (!fourBytesPass(text, f.caption))
        return false;
    if (mode == 1)
        f.box.setText(text);
    return true;
}

// The display window's two date boxes: a date, with or without a time, written in full.
bool displayDateCheck(platform::TextBox &box, QString &text, const QString &caption)
{
    text = Trim(text);
    if (text.isEmpty())
        return true;
    if (platform::IsDate(text)) {
        box.setText(platform::CDateTime(text).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
        return true;
    }
    NoticeBox(dateFormMessage(QStringLiteral("「") + caption + QStringLiteral("」は，")) + CrLf +
              QStringLiteral("2000年以降は，'2000/01/01'形式にて入力可能です。"));
    return false;
}

// The start of a pick field's check: trimmed, empty allowed unless the field is compulsory
// in a full check, no apostrophe. Answers whether the start decided the field, and how.
bool pickFieldDecided(QString &text, int16_t mode, int16_t compulsory, const QString &caption, bool &accepted)
{
    text = Trim(text);
    accepted = text.isEmpty() && (mode == 1 || compulsory == 0);
    if (accepted)
        return true;
    if (apostropheRefused(text, caption))
        return true;
    if (text.isEmpty()) {
        NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」を入力してください"));
        return true;
    }
    return false;
}

} // namespace

bool KanaNameCheck_Sub(QString &text, int16_t mode)
{
    const QString &caption = inilblKanjaKanaNameCaption;
    text = Trim(text);
    if (text.isEmpty() && mode == 1)
        return true;
    if (apostropheRefused(text, caption))
        return false;
    platform::TextBox &box = frmMain().txtKanjaKanaName;
    // Text that reached the box another way than typing (pasted, stored before) takes its width too.
    text = Trim(platform::toIMEModeWidth(text, platform::imeMode(box)));
    // The name is kept as typed, in half-width; its normalised form is only how names are compared and
    // searched.
    if (KanaName_Fits(text, iniKanjaKanaNameAutoMake)) {
        if (platform::cp932Length(text) <= 20) {
            // The box shows what passed, and the save stores the box: never a text other than the one checked.
            if (Trim(box.text()) != text)
                box.setText(text);
            return true;
        }
        NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」は半角２０文字以内で入力して下さい"));
        return false;
    }
    NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」に半角のｱﾙﾌｧﾍﾞｯﾄ･数字･ｶﾅを入力して下さい"));
    return false;
}

bool KanjaNameCheck_Sub(QString &text, int16_t mode)
{
    const QString &caption = inilblKanjaNameCaption;
    text = Trim(text);
    if (text.isEmpty() && mode == 1)
        return true;
    if (apostropheRefused(text, caption))
        return false;
    if (text.isEmpty()) {
        NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」を入力して下さい"));
        return false;
    }
    if (platform::cp932Length(text) > 20) {
        NoticeBox(QStringLiteral("「") + caption + QStringLiteral("」は全角１０文字（半角２０文字）以内で入力して下さい"));
        return false;
    }
    return true;
}

bool KanjaSexCheck_Sub(QString &text, int16_t mode)
{
    const QString &caption = inilblKanjaSexCaption;
    if (bool accepted; pickFieldDecided(text, mode, iniKanjaSexCompulsory, caption, accepted))
        return accepted;
    for (int i = 1; i <= 3; ++i) {
        if (text == SexTable[i].name || text == SexTable[i].code) {
            if (text == SexTable[i].code)
                frmLabelInput().cboKanjaSex.setText(SexTable[i].name);
            frmMain().lblHD_KanjaSex.setText(SexTable[i].name);
            return true;
        }
    }
    notFound(caption);
    return false;
}

QString KanjaBirthDate_Shown(const QString &norm)
{
    QString shown;
    return DateFormat_Convert(norm, shown, iniKanjaBirthDateType) ? shown : iniDateErrorDisplay;
}

bool KanjaBirthDateCheck_Sub(QString &text, int16_t)
{
    text = Trim(text);
    if (text.isEmpty()) {
        KanjaBirthDateNorm.clear();
        KanjaAge = 0;
        frmLabelInput().txtKanjaBirthDate.setText(QString());
        frmMain().lblHD_KanjaAge.setText(QString());
        return true;
    }
    // The date read back as it is shown keeps its stored value: a two-digit year would otherwise
    // move to another century and the error text would count as no date.
    QString shown = KanjaBirthDateNorm.isEmpty() ? QString() : KanjaBirthDate_Shown(KanjaBirthDateNorm);
    QString norm = KanjaBirthDateNorm;
    if (shown.isEmpty() || text != Trim(shown)) {
        if (!platform::IsDate(text)) {
            NoticeBox(dateFormMessage(QStringLiteral("「") + inilblKanjaBirthDateCaption + QStringLiteral("」を，")));
            return false;
        }
        norm = platform::CDate(text).toString(QStringLiteral("yyyy/MM/dd"));
    }
    // A birth after today would be stored and printed with a negative age.
    if (QDate::fromString(norm, QStringLiteral("yyyy/MM/dd")) > QDate::currentDate()) {
        NoticeBox(QStringLiteral("「") + inilblKanjaBirthDateCaption + QStringLiteral("」は，今日以前の日付を入力して下さい。"));
        return false;
    }
    if (norm != KanjaBirthDateNorm) {
        KanjaBirthDateNorm = norm;
        shown = KanjaBirthDate_Shown(KanjaBirthDateNorm);
    }
    frmLabelInput().txtKanjaBirthDate.setText(shown);
    KanjaAge = static_cast<int16_t>(
        KanjaAge_Get(KanjaBirthDateNorm, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    frmMain().lblHD_KanjaAge.setText(QString::number(KanjaAge) + QStringLiteral("歳"));
    return true;
}

bool BloodGroupCheck_Sub(QString &text, int16_t mode)
{
    const QString &caption = inilblKanjaBloodGroupCaption;
    // The stored group, even one the master no longer names: its box is empty then, and a
    // compulsory group is not asked for again.
    if (const auto held = ShownCode_Held(frmLabelInput().cboKanjaBloodGroup, text);
        held && !held->join(QString()).trimmed().isEmpty())
        return true;
    if (bool accepted; pickFieldDecided(text, mode, iniKanjaBloodGroupCompulsory, caption, accepted))
        return accepted;
    QString name = text, abo, rh;
    if (BloodGroup_Conv(0, name, abo, rh))
        return true;
    notFound(caption);
    return false;
}

bool KaCheck_Sub(QString &text, int16_t mode)
{
    return masterFieldCheck(
        {frmLabelInput().cboKaName, inilblKaNameCaption, iniKaInput_UseOfFileLKa, KaName_Get, KaCode_Entry}, text,
        mode);
}

bool BumonCheck_Sub(QString &text, int16_t mode)
{
    return masterFieldCheck(
        {frmLabelInput().cboBumonName, inilblBumonCaption, iniBumonInput_UseOfFileLByoshitsu, BumonName_Get,
         BumonCode_Entry},
        text, mode);
}

bool HeyaCheck_Sub(QString &text, int16_t)
{
    FrmLabelInput &f = frmLabelInput();
    const QString &caption = inilblHeyaNoCaption;
    text = Trim(text);
    if (text.isEmpty()) {
        f.cboHeyaNo.setText(QString());
        if (iniHeyaBumonConnect == 1)
            f.cboBumonName.setText(QString());
        return true;
    }
    if (ShownCode_Held(f.cboHeyaNo, text))
        return true; // the stored room, even one the master no longer has
    if (apostropheRefused(text, caption))
        return false;
    if (iniHeyaNoInput_UseOfFileLByoshitsu == 0) {
        if (!fourBytesPass(text, caption))
            return false;
        f.cboHeyaNo.setText(text);
        return true;
    }
    if (const LclsByoshitsu *room = roomOf(text)) {
        if (iniHeyaBumonConnect == 1) {
            QString code = room->BumonCode;
            const QString bumon = Trim(BumonName_Get(code));
            if (bumon.isEmpty() || platform::IsNumeric(bumon)) {
                notFound(inilblBumonCaption);
                return false;
            }
            ShownCode_Show(f.cboBumonName, bumon, {room->BumonCode});
        }
        f.cboHeyaNo.setText(text);
        return true;
    }
    if (iniHeyaNoInput_UseOfFileLByoshitsu != 1) {
        notFound(caption);
        return false;
    }
    if (!fourBytesPass(text, caption))
        return false;
    f.cboHeyaNo.setText(text);
    return true;
}

bool BedNoCheck_Sub(QString &text, int16_t mode)
{
    FrmLabelInput &f = frmLabelInput();
    const QString &caption = inilblBedNoCaption;
    text = Trim(text);
    if (text.isEmpty()) {
        f.txtBedNo.setText(QString());
        return true;
    }
    // The stored bed of the stored room stays, even where the master no longer has the room or counts fewer beds.
    if (ShownCode_Held(f.txtBedNo, text) && ShownCode_Held(f.cboHeyaNo))
        return true;
    if (apostropheRefused(text, caption))
        return false;
    if (iniBedNoInput_UseOfFileLByoshitsu == 0) {
        if (!fourBytesPass(text, caption))
            return false;
        if (mode == 1)
            f.txtBedNo.setText(text);
        return true;
    }
    const QString heyaNo = Trim(f.cboHeyaNo.text());
    // A bed the room file counts is a number: full-width digits are read, and kept, as half-width.
    text = platform::toIMEModeWidth(text, 3);
    double bed = 0;
    if (TypedNumber_Read(text, WholeNumberForm, bed) != TypedNumber::Taken) {
        NoticeBox(caption + QStringLiteral("は数字で入力して下さい"));
        return false;
    }
    const LclsByoshitsu *room = roomOf(heyaNo);
    if (!room) {
        NoticeBox(inilblHeyaNoCaption + QStringLiteral("「") + heyaNo + QStringLiteral("」は存在しない為，入力した「") + caption +
                  QStringLiteral("」を消去します") + CrLf + QStringLiteral("先に正しい「病室」を入力して下さい \""));
        f.txtBedNo.setText(QString());
        return false;
    }
    if (bed > room->BedSu) {
        NoticeBox(inilblHeyaNoCaption + QStringLiteral("「") + heyaNo + QStringLiteral("」の") + caption +
                  QStringLiteral("は 「") + QString::number(room->BedSu) + QStringLiteral("」以下で入力して下さい"));
        return false;
    }
    f.txtBedNo.setText(bed == 0 ? QString() : text);
    return true;
}

bool LastModifiedDateCheck_Sub(QString &text, int16_t)
{
    return displayDateCheck(frmLabelDisplay().txtLastModifiedDate, text, QStringLiteral("最終更新日"));
}

bool LabelLastOutputDateCheck_Sub(QString &text, int16_t)
{
    return displayDateCheck(frmLabelDisplay().txtLabelLastOutputDate, text, QStringLiteral("ラベル最終出力日"));
}

bool InputCheckAll_Sub()
{
    FrmLabelInput &f = frmLabelInput();
    FrmLabelDisplay &d = frmLabelDisplay();
    // Each check reads its box when it runs, after the checks before it may have rewritten boxes. A
    // box of the input window refused is brought to the front, its page shown, for the clerk to mend.
    using Check = bool (*)(QString &, int16_t);
    const std::tuple<Check, std::function<QString()>, QWidget *> fields[] = {
        {KanaNameCheck_Sub, [] { return frmMain().txtKanjaKanaName.text(); }, nullptr},
        {KanjaNameCheck_Sub, [] { return frmMain().txtKanjaName.text(); }, nullptr},
        {KanjaSexCheck_Sub, [&] { return f.cboKanjaSex.text(); }, &f.cboKanjaSex},
        {KanjaBirthDateCheck_Sub, [&] { return f.txtKanjaBirthDate.text(); }, &f.txtKanjaBirthDate},
        {BloodGroupCheck_Sub, [&] { return f.cboKanjaBloodGroup.text(); }, &f.cboKanjaBloodGroup},
        {KaCheck_Sub, [&] { return f.cboKaName.text(); }, &f.cboKaName},
        {BumonCheck_Sub, [&] { return f.cboBumonName.text(); }, &f.cboBumonName},
        {HeyaCheck_Sub, [&] { return f.cboHeyaNo.text(); }, &f.cboHeyaNo},
        {BedNoCheck_Sub, [&] { return f.txtBedNo.text(); }, &f.txtBedNo},
        {LastModifiedDateCheck_Sub, [&] { return d.txtLastModifiedDate.text(); }, nullptr},
        {LabelLastOutputDateCheck_Sub, [&] { return d.txtLabelLastOutputDate.text(); }, nullptr},
    };
    bool passed = true;
    for (const auto &[check, boxText, box] : fields) {
        QString text = boxText();
        if (!check(text, 0)) {
            if (box)
                platform::showControl(*box);
            passed = false;
            break;
        }
    }
    // The counts, the displayed label sets and the label date are checked whatever came before.
    if (!NP_OutputSuCheck_Sub(f.txtNP_OutputSuIn.text(), 0)) {
        if (passed)
            platform::showControl(f.txtNP_OutputSuIn);
        passed = false;
    }
    if (!ComCheckAll_Sub())
        passed = false;
    if (!ComCheckHidden_Sub())
        passed = false;
    if (!LDateCheckAll_Sub())
        passed = false;
    return passed;
}

} // namespace soltena
