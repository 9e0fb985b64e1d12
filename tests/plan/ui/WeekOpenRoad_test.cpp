// A saved week opened over the same days again: the window shows what it
// showed and paints nothing but the day's two grids; an empty day and a
// result page visited after it show their own numbers.
#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QMap>

#include "support/EntryRoadFixture.h"

namespace {

// Paint events by widget name, the two day grids' viewports left out.
struct PaintsBesideGrids : QObject {
    QMap<QString, int> painted;
    explicit PaintsBesideGrids(TSotra30& w) {
        const QWidget* grids[] = {w.DBGrid1->viewport(), w.DBGrid_M->viewport()};
        QList<QWidget*> all = w.findChildren<QWidget*>();
        all << &w;
        for (QWidget* c : all)
            if (std::find(std::begin(grids), std::end(grids), c) == std::end(grids)) c->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++painted[QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName() + u'<' +
                      (o->parent() ? o->parent()->objectName() : QString())];
        return false;
    }
};

class WeekOpenRoad : public EntryRoadFixture {
protected:
    void openWeek(const QString& file) {
        sp.fileAnswers = {file};
        sp.buttonAnswers = {MbOk};  // the filled days overwritten
        ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
        ASSERT_TRUE(sp.fileAnswers.empty()) << shown();
        settle();
    }
};

}  // namespace

TEST_F(WeekOpenRoad, TheSameWeekOpenedAgainPaintsOnlyTheGridsAndEachDayShowsItsOwn) {
    ASSERT_NO_FATAL_FAILURE(addFood(QStringLiteral("早餐"), QStringLiteral("牛奶"), 300));
    ASSERT_NO_FATAL_FAILURE(addFood(QStringLiteral("午餐"), QStringLiteral("香蕉"), 150));
    tf.mkdir(QStringLiteral("UserFile"));
    const QString file = tf.path(QStringLiteral("UserFile/week.Dtx"));
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();

    ASSERT_NO_FATAL_FAILURE(openWeek(file));
    ASSERT_EQ(w->tTabSet_Show->currentIndex(), 0);
    const QStringList day0 = intakeCells();
    ASSERT_FALSE(day0.join(QString()).remove(u'0').isEmpty()) << "page 0 of the day is empty";
    const int rows = w->DBGrid1->model()->rowCount();
    ASSERT_GT(rows, 0);

    {
        PaintsBesideGrids paints(*w);
        ASSERT_NO_FATAL_FAILURE(openWeek(file));
        EXPECT_TRUE(paints.painted.isEmpty()) << QStringList(paints.painted.keys()).join(u'|').toStdString();
    }
    EXPECT_EQ(intakeCells(), day0);
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), rows);

    // The empty day shows no numbers, a day switch on another page brings
    // the first day's back.
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    EXPECT_EQ(w->DBGrid1->model()->rowCount(), 0);
    EXPECT_EQ(intakeCells().join(QString()), QString());
    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    ASSERT_NO_FATAL_FAILURE(showDay(0));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    EXPECT_EQ(intakeCells(), day0);
    EXPECT_FALSE(sp.showedText(QStringLiteral("错误"))) << shown();
}
