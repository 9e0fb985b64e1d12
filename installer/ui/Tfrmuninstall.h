#pragma once
// The uninstaller's window "软件卸载": confirm, remove (with progress), done
// with the list of what stays.
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class SetupGuards;

class Tfrmuninstall : public QWidget {
    Q_OBJECT
public:
    // `folder`: the program folder P (the uninstaller's own folder).
    explicit Tfrmuninstall(const QString& folder, QWidget* parent = nullptr);
    ~Tfrmuninstall() override;

    void BtnNextClick();
    // False when nothing was removed: no Setup.log, or the program (or an
    // installer) still runs. Both are said.
    bool Un_install();
    // How long a running program may take to close when asked (its save
    // question may be answered meanwhile); 取消 ends the wait sooner.
    int closeWaitMs = 120000;
    // The uninstaller's exit status: 0 only when the removal ran to its end
    // and every file that was to go went.
    int exitCode = 1;

private:
    // The installers' lock and the program's, held from the removal on.
    std::unique_ptr<SetupGuards> guards_;
    bool waiting_ = false, waitCancelled_ = false;
    QString P, c;
    QLabel* Image1;
    QWidget* Panel1;
    QLabel *Label1, *Label6, *Label4, *lblinfo;
    QStackedWidget* Notebook1;
    QProgressBar* pgb1;
    QPlainTextEdit* memoKept;
    QPushButton *btnpri, *BtnNext, *Button1;
};
