#pragma once
// The one error box of a failed step that may offer Retry.
#include <QString>

#include "platform/system/runtime.h"

namespace soltena {

// The error box of `e` showing `text` (put into MsgText), with the exclamation icon and MsgTitleError:
// Retry and Cancel where trying again can mend the error (platform::retryCanMend), else OK alone,
// which gives up as Cancel does. Stores the button in MsgAnswer (vbCancel for OK); true for Retry.
// Every box of a failed step that may offer Retry is this one.
bool ErrorBox_Retry(const platform::PlatformError &e, const QString &text);

} // namespace soltena
