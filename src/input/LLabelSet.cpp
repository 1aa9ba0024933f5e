#include "input/LLabelSet.h"

namespace soltena {

int16_t CurrentSetIndex = 0;
int16_t DisplaySetTop = 0;
int16_t DisplaySetRow = 0;
bool SetNoScrollEventsOn = false;
bool OutputSuInEventsOn = false;
bool OutputSuHalfInEventsOn = false;
bool OutputUmuInEventsOn = false;
bool OutputUmuHalfInEventsOn = false;
bool DisplayUmuEventsOn = false;
bool ShikibetsuInEventsOn = false;
bool ComInEventsOn = false;

namespace {
void setGuards(bool on)
{
    for (bool *g : {&SetNoScrollEventsOn, &OutputSuInEventsOn, &OutputSuHalfInEventsOn, &OutputUmuInEventsOn,
                    &OutputUmuHalfInEventsOn, &DisplayUmuEventsOn, &ShikibetsuInEventsOn, &ComInEventsOn})
        *g = on;
}
} // namespace

void LabelSet_Init()
{
    CurrentSetIndex = 0;
    DisplaySetTop = 0;
    DisplaySetRow = 0;
    setGuards(false);
}

void InputEventsOn_Set() { setGuards(true); }

bool SetNoChange_Sub(QString, int16_t, int16_t) { return true; }
void SetDisplay_Sub() {}
void SetToInput_Sub() {}
bool OutputSuCheck_Sub(QString, int16_t, int16_t, int16_t) { return true; }
bool OutputSuHalfCheck_Sub(QString, int16_t, int16_t, int16_t) { return true; }
bool NP_OutputSuCheck_Sub(QString, int16_t) { return true; }
bool ComCheckAll_Sub() { return true; }

} // namespace soltena
