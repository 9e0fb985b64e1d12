#pragma once
// Every message box, question, custom-button dialog and file dialog of the
// program goes through the current Prompter, so tests can script the answers
// and read what was shown. The windows install a widget-based one at start.
#include <QString>
#include <QStringList>

enum class MsgIcon { None, Information, Warning, Critical, Question };

// Buttons as bit flags; a call returns the one pressed (Cancel for a closed box).
enum MsgButton : int {
    MbOk = 0x1,
    MbCancel = 0x2,
    MbYes = 0x4,
    MbNo = 0x8,
    MbAbort = 0x10,
    MbRetry = 0x20,
    MbIgnore = 0x40,
};

class Prompter {
public:
    virtual ~Prompter();

    // A standard box; `buttons` is an OR of MsgButton, `defaultButton` one of them.
    virtual int message(const QString& title, const QString& text, MsgIcon icon, int buttons,
                        int defaultButton) = 0;
    // A box with buttons of the given captions; the index pressed, -1 when closed.
    virtual int choose(const QString& title, const QString& text, MsgIcon icon,
                       const QStringList& captions, int defaultIndex) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QString& fileName, const QString& filter) = 0;
    virtual QString folderName(const QString& title, const QString& folder) = 0;
    // One line of text; false when cancelled.
    virtual bool textInput(const QString& title, const QString& label, QString& value) = 0;

    // Shorthands.
    void info(const QString& title, const QString& text);
    void warn(const QString& title, const QString& text);
    void error(const QString& title, const QString& text);
    bool askYesNo(const QString& title, const QString& text);
};

// The current prompter. Without one installed, a headless fallback prints the
// text to stderr and answers with the default button (empty for dialogs).
Prompter& prompter();
// Installs p (not owned); nullptr restores the fallback. Returns the previous one.
Prompter* setPrompter(Prompter* p);
