/*
 * Implements a Prompter that logs each request in `shown` and answers from two queues:
 * buttonAnswers serves message() and choose(), and fileAnswers serves the open, save, folder and
 * text dialogs. The constructor installs the object through setPrompter and the destructor
 * reinstalls whatever was there before. Each call appends its record before taking an answer, so a
 * box answered by default is still in the log.
 */
#include "support/ScriptedPrompter.h"

ScriptedPrompter::ScriptedPrompter() : previous_(setPrompter(this)) {}
ScriptedPrompter::~ScriptedPrompter() { setPrompter(previous_); }

int ScriptedPrompter::message(const QString& title, const QString& text, MsgIcon icon, int buttons,
                              int defaultButton) {
    shown.append({"message", title, text, icon, buttons, {}, defaultButton});
    // The callback runs after the record is in `shown` and before the queue is read, so it can
    // push onto buttonAnswers to decide this very box's answer.
    if (onMessage) onMessage(shown.back());
    // An empty queue means the caller's default button.
    if (buttonAnswers.empty()) return defaultButton;
    const int a = buttonAnswers.front();
    buttonAnswers.pop_front();
    return a;
}

int ScriptedPrompter::choose(const QString& title, const QString& text, MsgIcon icon,
                             const QStringList& captions, int defaultIndex) {
    shown.append({"choose", title, text, icon, 0, captions, defaultIndex});
    // Unlike message(), choose() calls no onMessage callback.
    if (buttonAnswers.empty()) return defaultIndex;
    const int a = buttonAnswers.front();
    buttonAnswers.pop_front();
    return a;
}

QString ScriptedPrompter::nextFile() {
    if (fileAnswers.empty()) return {};
    QString a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

QString ScriptedPrompter::openFileName(const QString& title, const QString& folder, const QString&) {
    shown.append({"open", title, folder, MsgIcon::None, 0, {}});
    return nextFile();
}

QString ScriptedPrompter::saveFileName(const QString& title, const QString& folder,
                                       const QString& fileName, const QString&) {
    // The text joins folder and suggested name with '|': folder "/tmp" and name "a.xls" give
    // "/tmp|a.xls", so showedText can match either part.
    shown.append({"save", title, folder + u'|' + fileName, MsgIcon::None, 0, {}});
    return nextFile();
}

QString ScriptedPrompter::folderName(const QString& title, const QString& folder) {
    shown.append({"folder", title, folder, MsgIcon::None, 0, {}});
    return nextFile();
}

bool ScriptedPrompter::textInput(const QString& title, const QString& label, QString& value) {
    shown.append({"text", title, label, MsgIcon::None, 0, {}});
    // The queue is checked first, so an empty queue cancels and leaves `value` alone, while a
    // queued empty string is an accepted empty input.
    if (fileAnswers.empty()) return false;
    value = nextFile();
    return true;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const auto& r : shown) out << r.text;
    return out;
}

// Substring match over every record's text, including the folders of file dialogs.
bool ScriptedPrompter::showedText(const QString& part) const {
    for (const auto& r : shown)
        if (r.text.contains(part)) return true;
    return false;
}
