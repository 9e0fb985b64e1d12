#pragma once
// One running copy of the program per user. The first instance takes a lock
// file in the user's config folder and listens on a local socket in a folder
// only this user can enter ($XDG_RUNTIME_DIR, or a private folder beside the
// lock), so no other local user can take its name first; a later
// start finds the lock held, asks the first instance (through the socket) to
// come to the front and reports that another copy runs. The lock is an
// advisory lock on the file, which the system drops when its holder ends, so
// a crashed instance never blocks the next start. The installer takes the
// same lock and may ask the holder to close as the user would.
//
// With [Option] Reset = "88" in Options.ini (the first start after an
// installation, a restart after an update) the start is a hand-over: it takes
// the guard like any start, but when the ending instance still holds it, it
// waits for that one to end instead of reporting it.
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class State { Off, Free, Held };

    // The guard of the current user: defaultLockPath() and its server name.
    explicit SingleInstance(QObject* parent = nullptr);
    explicit SingleInstance(const QString& lockPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_CONFIG_HOME/Sotra/Sotra.lock, read from the environment on each call.
    static QString defaultLockPath();
    // The local socket belonging to a lock file: a full path in
    // runtimeFolderFor(lockPath); empty when no private folder can be had.
    static QString serverNameFor(const QString& lockPath);
    // $XDG_RUNTIME_DIR when it is a folder of this user closed to others;
    // otherwise "run/" beside the lock, made with mode 0700. Empty when
    // neither is private.
    static QString runtimeFolderFor(const QString& lockPath);

    // Reads [Option] Reset of the given Options.ini; "88" makes this start a
    // hand-over. The guard stays on either way.
    void InitRunOnce(const QString& optionsIniPath);
    bool handOver() const { return handOver_; }
    void setOff(bool off) { off_ = off; }
    // How long a hand-over waits for the holder to end before it reports it
    // as a running copy.
    int handOverWaitMs = 30000;

    // True when another instance holds the guard; that instance has then been
    // asked to come to the front. False when this instance now holds the
    // guard, when the guard is off, or when the lock cannot be made at all
    // (an unwritable config folder must not keep the program from starting).
    bool CheckPreviousInstance();

    // Takes the guard when it is free, asking nothing of a holder. True when
    // this instance holds it now (or runs unguarded: off, or no lock possible).
    bool TryHold();
    // Asks the instance holding the guard to close normally (its own close,
    // with its save prompts). True when the request was sent. The request
    // holds while its connection is open: the asker that stops waiting
    // withdraws it (WithdrawClose, or by ending).
    bool RequestClose();
    void WithdrawClose();
    // The holder's side: some asker still waits for its close request (one
    // that hung up meanwhile asks nothing any more).
    bool CloseAsked() const { return !closeAskers_.isEmpty(); }
    // After RequestClose: true once the holder answered that it stays (the
    // user refused the close in its save question).
    bool CloseRefused();
    // The holder's answer to the callers whose close the user refused.
    void AnswerCloseRefused();

    State state() const;
    const QString& lockPath() const { return lockPath_; }
    const QString& serverName() const { return serverName_; }

    // Releases the lock and stops listening (also done on destruction).
    void DoneRunOnce();

signals:
    // A later start asked this instance to come to the front.
    void raiseRequested();
    // Another program (the installer) asked this instance to close.
    void closeRequested();

private:
    enum class Lock { Taken, Busy, Impossible };
    Lock takeLock();
    bool listen();
    void onNewConnection();

    QString lockPath_;
    QString serverName_;
    int lockFd_ = -1;
    // The listening socket (a plain local socket: the program needs no
    // network library at start).
    int serverFd_ = -1;
    QSocketNotifier* server_ = nullptr;
    bool off_ = false;
    bool handOver_ = false;
    bool held_ = false;
    // The connection a close request was sent on, kept for the answer.
    int closeFd_ = -1;
    // Callers waiting for the answer to their close request.
    QList<int> closeAskers_;
};
