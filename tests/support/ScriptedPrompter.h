#pragma once
// A Prompter for tests: records every box and dialog, answers from a script.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/Prompter.h"

struct PromptRecord {
    QString kind;  // "message", "choose", "open", "save", "folder", "text"
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    int buttons = 0;
    QStringList captions;
    int defaultButton = 0;  // message(): the MsgButton; choose(): the index
};

class ScriptedPrompter final : public Prompter {
public:
    // Installs itself; the previous prompter comes back on destruction.
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Answers are taken in order; without one the default button (or an
    // empty name / cancel) is the answer.
    std::deque<int> buttonAnswers;   // message(): a MsgButton; choose(): an index
    std::deque<QString> fileAnswers; // open/save/folder/text dialogs
    QList<PromptRecord> shown;
    // Called with each message box as it is shown, before it is answered:
    // a test acts at the moment the user reads it.
    std::function<void(const PromptRecord&)> onMessage;

    int message(const QString& title, const QString& text, MsgIcon icon, int buttons,
                int defaultButton) override;
    int choose(const QString& title, const QString& text, MsgIcon icon, const QStringList& captions,
               int defaultIndex) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;
    bool textInput(const QString& title, const QString& label, QString& value) override;

    // Texts of all boxes shown so far, for asserting.
    QStringList texts() const;
    bool showedText(const QString& part) const;

private:
    Prompter* previous_;
    QString nextFile();
};
