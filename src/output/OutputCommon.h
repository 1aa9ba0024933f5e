#pragma once
// Small pieces the sheet-output routines share: the runtime's integer division, the error box
// that names a procedure, the paper items, and the busy pointer of a window.
#include <QString>

#include <cstdint>
#include <memory>

#include "formats/LclsLabelPrtini.h"
#include "platform/system/runtime.h"

class QWidget;

namespace soltena {

// a \ b as the runtime divides: both rounded to whole numbers (halves to even), then divided
// and truncated toward zero. 6 when a number leaves the 32-bit range, 11 for a divisor of 0.
int32_t IntDiv(double a, double b);

// The box of an error while a sheet is drawn or ejected: the error's description, what failed, what
// the clerk can do about it and the error code, Retry and Cancel. True for Retry.
bool OutputErrorBox(const platform::PlatformError &e, const QString &failure);

// The paper item of a kind ("1" or "2"); error 5 when the format has none.
std::shared_ptr<LclsLabelPrtini_Paper> PaperItem(const QString &paperKubun);

// The number of a count text: its leading number to the nearest whole number, 0 when it has
// none or does not fit.
int16_t CountOfText(const QString &text);

// Enables a control when it is there.
void setControlEnabled(QWidget *w, bool enabled);

} // namespace soltena
