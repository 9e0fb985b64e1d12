/*
 * Installs a given event filter on a widget and every widget below it. It keeps doing so for
 * widgets added later by catching each watched widget's ChildAdded events in a helper object owned
 * by the root.
 */
#include "platform/ui/WidgetTreeWatch.h"

#include <QChildEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Follows new children down the tree; one per root, gone with it.
class TreeWatch : public QObject {
public:
    TreeWatch(QWidget* root, QObject* filter) : QObject(root), filter_(filter) { watch(root); }

    void watch(QWidget* w) {
        // Once the filter object is destroyed, the QPointer reads null and newly added children
        // get no filters.
        if (!filter_) return;
        w->installEventFilter(this);
        w->installEventFilter(filter_);
        for (QObject* child : w->children())
            if (child->isWidgetType()) watch(static_cast<QWidget*>(child));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) watch(static_cast<QWidget*>(child));
        }
        return false;
    }

private:
    QPointer<QObject> filter_;
};

}  // namespace

void WatchWidgetTree(QWidget* root, QObject* filter) {
    new TreeWatch(root, filter);
}
