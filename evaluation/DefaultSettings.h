#pragma once
// Applying the default person and calculation settings of Options.ini to
// workspaces: the shown one, or the seven days in week save mode.
#include "core/Unit_Pub_settings.h"

// Copies the defaults (CopyDefaultsToDay) and returns the status texts of
// the shown workspace for the window to show; `saved` is false when any
// day's file could not be written.
DayStatusTexts ApplyDefaultSettings();
