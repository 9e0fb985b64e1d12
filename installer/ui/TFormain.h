#pragma once
// The installer's backdrop: a full-screen gradient behind the wizard. It owns
// the installation's state: the temporary folder with the payload, the setup
// settings and script, the install folder and the wizard's flags.
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "installer/SetupFiles.h"

class QLabel;
class SetupGuards;
class TFormSchedule;
class TFormsec;

class TFormain : public QWidget {
    Q_OBJECT
public:
    // `carrier`: the file carrying the payload (the installer's own executable).
    TFormain(const QString& carrier, SetupGuards& guards, QWidget* parent = nullptr);
    ~TFormain() override;

    // The start: the running program's question, the temporary files. False
    // when the installer ends here (refused, or nothing to install).
    bool FormCreate();
    // How long a running program may take to close when asked (its save
    // prompts may be answered meanwhile).
    int closeWaitMs = 120000;

    QString ReadSetupIni(const QString& section, const QString& key) const;
    QString payloadPath() const { return T + QStringLiteral("payload.pak"); }

    void ShowChedule();
    void showsec();
    // Ends the installer.
    void closeInstaller();

    TFormSchedule* schedule() const { return schedule_; }
    TFormsec* installWindow() const { return sec_; }
    SetupGuards& guards() { return guards_; }

    // Run state shared by the wizard and the installation window.
    QString T;  // temporary folder, trailing '/'
    QString D;  // install folder, trailing '/'
    SetupSettings setup;
    QList<ScriptLine> script;
    bool backdropOk = true;
    bool wizardDone = false;
    bool desktopLink = true;
    bool runProgram = true;
    // The installer's exit status: 0, or 1 once something failed (a damaged
    // installer, a run that did not complete).
    int exitCode = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    bool unpackTemporaryFiles();

    QString carrier_;
    SetupGuards& guards_;
    std::unique_ptr<QTemporaryDir> temp_;
    TFormSchedule* schedule_ = nullptr;
    TFormsec* sec_ = nullptr;
    QWidget* panel1_ = nullptr;
    QLabel* rightLabel_ = nullptr;
};
