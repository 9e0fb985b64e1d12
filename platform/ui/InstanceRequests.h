#pragma once
// How the main window answers the requests that later starts send over the
// single-instance socket: "raise" brings it to the front; "close" (from the
// installer) closes it as the user would, with its save prompts.
class QWidget;
class SingleInstance;

// When the window accepted a close, the guard is released at once, so the
// asking installer need not wait for the rest of the program's end; when the
// user refused it, the asker is told so.
void AnswerInstanceRequests(SingleInstance& guard, QWidget& window);
