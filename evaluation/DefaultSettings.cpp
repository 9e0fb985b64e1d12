#include "evaluation/DefaultSettings.h"

#include "core/RunState.h"

DayStatusTexts ApplyDefaultSettings() {
    if (ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) != 0) {
        for (int n = 0; n <= 6; ++n) CopyDefaultsToDay(n);
        return ShowDayStatus();
    }
    return CopyDefaultsToDay(shownDay().currentTab);
}
