/*
 * Holds the single shared set of getters, actions and controls, and places windows by the status
 * bar installed in it.
 */
#include "output/OutputSources.h"

namespace soltena {

OutputSources outputSources;

void OutputSources_Init() { outputSources = OutputSources{}; }

void keepStatusBarInSight(QWidget &window)
{
    const QWidget *bar = outputSources.sbrBar0;
    if (bar && bar->isVisible())
        platform::keepOnScreenClearOf(window, QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    else
        platform::keepOnScreen(window);
}

} // namespace soltena
