#include "platform/Opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

Opener::~Opener() = default;

namespace {
class DesktopOpener final : public Opener {
public:
    bool open(const QString& target) override {
        const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target)
                                                   : QUrl::fromUserInput(target);
        return QDesktopServices::openUrl(url);
    }
};
DesktopOpener g_desktop;
Opener* g_current = nullptr;
}  // namespace

Opener& opener() { return g_current ? *g_current : g_desktop; }

Opener* setOpener(Opener* o) {
    Opener* old = g_current;
    g_current = o;
    return old;
}
