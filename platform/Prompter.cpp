#include "platform/Prompter.h"

#include <cstdio>

#include "platform/Seam.h"

Prompter::~Prompter() = default;

void Prompter::info(const QString& title, const QString& text) {
    message(title, text, MsgIcon::Information, MbOk, MbOk);
}
void Prompter::warn(const QString& title, const QString& text) {
    message(title, text, MsgIcon::Warning, MbOk, MbOk);
}
void Prompter::error(const QString& title, const QString& text) {
    message(title, text, MsgIcon::Critical, MbOk, MbOk);
}
bool Prompter::askYesNo(const QString& title, const QString& text) {
    return message(title, text, MsgIcon::Question, MbYes | MbNo, MbYes) == MbYes;
}

namespace {
class HeadlessPrompter final : public Prompter {
public:
    int message(const QString& title, const QString& text, MsgIcon, int, int defaultButton) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        return defaultButton;
    }
    int choose(const QString& title, const QString& text, MsgIcon, const QStringList&,
               int defaultIndex) override {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        return defaultIndex;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool textInput(const QString&, const QString&, QString&) override { return false; }
};

HeadlessPrompter g_headless;
constinit Seam<Prompter> g_seam(g_headless);
}  // namespace

Prompter& prompter() { return g_seam.get(); }

Prompter* setPrompter(Prompter* p) { return g_seam.set(p); }
