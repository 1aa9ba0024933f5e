/*
 * Searches the open patient's later label sets for one due for output and brings lamp and sound
 * into line with the result.
 */
#include "datastore/LabelNotify.h"

#include "common/LSubNotify.h"
#include "common/LabeliniKeys.h"
#include "datastore/LtblLabel01.h"

namespace soltena {

namespace {
void lampToFront()
{
    if (SubForms.picLBColorLamp0)
        SubForms.picLBColorLamp0->raise();
}
} // namespace

bool LabelNotify_Sub()
{
    bool due = false;
    // Index 4 is set 5. The first due set ends the search; flag 1 with count 0 is not due.
    for (int set = 4; set < 8 && !due; ++set) {
        const LabelSetType &s = LabelRecord.Sets[set];
        due = s.OutputUmu == 1 && s.OutputSu > 0;
    }
    if (iniLabelNotifyMorethanFive == 1) {
        if (!due) {
            lampToFront();
            MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget);
        } else if (!(SubForms.tmrTimer1 && SubForms.tmrTimer1->isEnabled())) {
            // Closing first releases a sound still open from an earlier notice, so it plays
            // afresh.
            MciCommand_Sub(QStringLiteral("Close ") + NotifySoundTarget);
            MciCommand_Sub(QStringLiteral("Open ") + NotifySoundTarget);
            MciCommand_Sub(QStringLiteral("Play ") + NotifySoundTarget);
        }
    } else {
        lampToFront();
    }
    return due;
}

} // namespace soltena
