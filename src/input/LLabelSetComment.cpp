/*
 * Checks and stores the nine texts of a label set through one routine, ComXCheck_Sub, which the
 * wrappers at the end call with a fixed index. The text is trimmed in the caller's variable,
 * tested for forbidden characters and for length, then written to the display row and to
 * LabelRecord. The index x selects the caption, the stored field and the length rule alike, so
 * their orders must stay in step.
 */
#include "input/LLabelSetComment.h"

#include "common/LSubMsg.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblLabel01.h"
#include "input/FrmLabelDisplay.h"
#include "platform/files/codepage.h"
#include "platform/system/runtime.h"

namespace soltena {

namespace {

// Caption parameter of each text.
const QString *caption(int x)
{
    // The static array keeps pointers, not copies, so a caption changed after the first call still
    // appears in the messages.
    static const std::array<const QString *, ComXCount> captions = {
        &inilblShikibetsuInCaption, &inilblComAInCaption, &inilblComBInCaption, &inilblComCInCaption, &inilblComDInCaption,
        &inilblComEInCaption,       &inilblComFInCaption, &inilblComGInCaption, &inilblComHInCaption};
    return captions[x];
}

QString &field(LabelSetType &set, int x) { return x == 0 ? set.Shikibetsu : set.*LabelSetComments[x - 1]; }

// "「A（n）" for the text x of set number n.
QString named(int x, int n) { return QStringLiteral("「") + *caption(x) + QStringLiteral("（") + QString::number(n) + QStringLiteral("）"); }

// The length test: the identification alone against 40 bytes; a comment with the other three of
// its group (A to D, or E to H) as they are stored, against 160 bytes.
bool lengthPasses(int x, const QString &text, const LabelSetType &set, int n)
{
    if (x == 0) {
        if (platform::cp932Length(text) <= 40)
            return true;
        // named() leaves its opening bracket 「 unclosed, so each message supplies the 」 itself.
        NoticeBox(named(0, n) + QStringLiteral("」は全角２０文字（半角４０文字）以内で入力して下さい。") + CrLf +
                  QStringLiteral("もっと長い文字を入力する場合には、「") + inilblComAInCaption + QStringLiteral("」～「") +
                  inilblComHInCaption + QStringLiteral("」欄を使用して下さい。"));
        return false;
    }
    // For x = 6 first is 5, so comments 5 to 8 are joined from LabelSetComments[4] to [7], with
    // the new text standing in for the stored one, which is not yet updated.
    const int first = x <= 4 ? 1 : 5;
    QString joined;
    for (int c = first; c < first + 4; ++c)
        joined += c == x ? text : set.*LabelSetComments[c - 1];
    if (platform::cp932Length(joined) <= 160)
        return true;
    NoticeBox(named(first, n) + QStringLiteral("～") + *caption(first + 3) + QStringLiteral("（") + QString::number(n) +
              QStringLiteral("）」の合計文字数が、全角８０文字（半角１６０文字）以内となるように入力して下さい"));
    return false;
}

} // namespace

bool ComXCheck_Sub(int x, QString &text, int16_t setIndex, int16_t row, int16_t trimFlag)
{
    text = trimFlag != 0 ? platform::LTrim(text) : platform::Trim(text);
    LabelSetType &set = LabelRecord.Sets[setIndex];
    const int n = setIndex + 1;
    bool passed = true;
    // A forbidden character does not cut the check short: the length is tested as well, so one
    // text can bring up two boxes.
    if (text.contains(u'\'') || text.contains(u'^')) {
        NoticeBox(named(x, n) + QStringLiteral("」の中に半角の「'」または「^」を含めないで下さい"));
        passed = false;
    }
    if (!lengthPasses(x, text, set, n))
        passed = false;
    // A set that is not displayed has no row (-1).
    if (row >= 0)
        frmLabelDisplay().lblComX()[x]->operator()(row).setText(text);
    // From here on the length checks of the other comments in the group count this text, whether
    // it passed or not.
    field(set, x) = text;
    return passed;
}

bool ShikibetsuCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(0, t, s, r, f); }
bool ComACheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(1, t, s, r, f); }
bool ComBCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(2, t, s, r, f); }
bool ComCCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(3, t, s, r, f); }
bool ComDCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(4, t, s, r, f); }
bool ComECheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(5, t, s, r, f); }
bool ComFCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(6, t, s, r, f); }
bool ComGCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(7, t, s, r, f); }
bool ComHCheck_Sub(QString &t, int16_t s, int16_t r, int16_t f) { return ComXCheck_Sub(8, t, s, r, f); }

} // namespace soltena
