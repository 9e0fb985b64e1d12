#pragma once
// The window side of the weekly summary: the two progress bars in the status
// bar (FlatProgressBar2 over the days, GradProgress1 over one day's rows) and
// the summary routines set as the workspace hooks.
class TSotra30;

void InstallWeeklySummary(TSotra30& w);
