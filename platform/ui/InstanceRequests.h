#pragma once
// How the main window answers the requests that later starts send over the
// single-instance socket: "raise" brings it to the front; "close" (from the
// installer) closes it as the user would, with its save prompts.
class QWidget;
class SingleInstance;

// The close runs once the program's main loop is idle (a dialog or menu left
// open is closed first). When the window accepted it, the guard is released
// at once and the program's loop ends.
// When the user refused it, the asker is told so.
void AnswerInstanceRequests(SingleInstance& guard, QWidget& window);
