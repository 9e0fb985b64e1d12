#pragma once
#include <QString>

#include "platform/Prompter.h"

class QWidget;

// The Prompter of the running program: Qt message boxes and file dialogs.
// A file dialog given no folder, or one that does not exist, starts in the
// default folder (the program's UserFile/), never in the current directory.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void setDefaultFolder(const QString& folder) { defaultFolder_ = folder; }

    int message(const QString& title, const QString& text, MsgIcon icon, int buttons,
                int defaultButton) override;
    int choose(const QString& title, const QString& text, MsgIcon icon, const QStringList& captions,
               int defaultIndex) override;
    QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& fileName,
                         const QString& filter) override;
    QString folderName(const QString& title, const QString& folder) override;
    bool textInput(const QString& title, const QString& label, QString& value) override;

private:
    QString startFolder(const QString& folder) const;

    QWidget* parent_;
    QString defaultFolder_;
};
