/*
 * Copies the stored default settings into all seven days when week save mode is on, otherwise only
 * into the shown tab.
 */
#include "evaluation/DefaultSettings.h"

#include "core/RunState.h"

DayStatusTexts ApplyDefaultSettings() {
    if (ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) != 0) {
        bool saved = true;
        // The copy comes before the &&, so one failed day does not stop the copies to the days
        // after it.
        for (int n = 0; n <= 6; ++n) saved = CopyDefaultsToDay(n).saved && saved;
        DayStatusTexts status = ShowDayStatus();
        status.saved = status.saved && saved;
        return status;
    }
    return CopyDefaultsToDay(shownDay().currentTab);
}
