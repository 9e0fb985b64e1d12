#pragma once
#include "platform/Prompter.h"

class QWidget;

// The Prompter of the running program: Qt message boxes and file dialogs.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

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
    QWidget* parent_;
};
