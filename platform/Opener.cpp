#include "platform/Opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/Seam.h"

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
constinit Seam<Opener> g_seam(g_desktop);
}  // namespace

Opener& opener() { return g_seam.get(); }

Opener* setOpener(Opener* o) { return g_seam.set(o); }
