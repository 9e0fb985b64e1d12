// The settings dialog's OK decided without a window: the refusal of typed
// intakes, label and diet layout per method, the person question, the days
// recomputed by save mode and by changed units, and the system page's save.
#include "evaluation/OptionOk.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "platform/DbTable.h"
#include "support/TestFolder.h"

namespace {

// Builds the input every OK test starts from. Every reference box holds "10", a valid number, so
// any refusal comes only from a box a row overwrites. autoRni defaults to true, the case where
// computed intakes replace the typed boxes.
OptionOkInput input(int method, bool autoRni = true) {
    OptionOkInput in;
    in.method = method;
    in.autoRni = autoRni;
    in.boxes.fill(QStringLiteral("10"));
    return in;
}

}  // namespace

// Each row fixes every decision of the plan for one method, intake source and layout, so a changed
// decision fails under that row's name.
TEST(OptionOk, MethodsDecideLayoutRecordAndPersonRule) {
    struct Row {
        const char* name;
        int method;
        bool autoRni;
        int dayTabs;
        bool editMode;
        bool label, diet;
        const char* record;
        bool endEdit, compute, alwaysOk, ask;
    };
    // In these rows only method 4 gives the "Yybq" record and the label layout. A dayTabs of 1
    // with method 2 is the way back from the label layout, which asks for the diet layout. Only
    // method 1 with computed intakes asks the person question. Methods 2 and 3 with computed
    // intakes take the person as right. Edit mode with typed intakes ends the edit first and
    // computes nothing.
    const Row rows[] = {
        {"height/weight asks while the person is odd", 1, true, 7, false, false, false, "Names", false, true,
         false, true},
        {"DRIs: the person counts as right", 2, true, 7, false, false, false, "Names", false, true, true, false},
        {"student meals: the person counts as right", 3, true, 7, false, false, false, "Names", false, true, true,
         false},
        {"typed intakes: stored ones loaded, no question", 1, false, 7, false, false, false, "Names", false,
         false, false, false},
        {"edit mode: the edited boxes are taken first", 2, false, 7, true, false, false, "Names", true, false,
         false, false},
        {"label mode: one tab, the label record", 4, true, 7, true, true, false, "Yybq", false, true, false,
         false},
        {"back from label layout: the seven days again", 2, true, 1, false, false, true, "Names", false, true,
         true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OptionOkInput in = input(r.method, r.autoRni);
        in.dayTabs = r.dayTabs;
        in.editMode = r.editMode;
        // Every box holds "10", so no row may be refused and badBox must stay 0 whatever the
        // method.
        const OptionOkPlan p = EvaluateOptionOk(in);
        EXPECT_EQ(p.badBox, 0);
        EXPECT_EQ(p.referenceMode, r.method);
        EXPECT_EQ(p.labelLayout, r.label);
        EXPECT_EQ(p.dietLayout, r.diet);
        EXPECT_EQ(p.personRecord, QString::fromLatin1(r.record));
        EXPECT_EQ(p.endEdit, r.endEdit);
        EXPECT_EQ(p.computeIntakes, r.compute);
        EXPECT_EQ(p.personAlwaysOk, r.alwaysOk);
        EXPECT_EQ(p.askPersonWhenNotOk, r.ask);
        // The question text is present exactly when the plan asks it, so the flag and the text
        // cannot disagree.
        EXPECT_EQ(p.personQuestion.isEmpty(), !r.ask);
    }
    // The question text itself is checked once, for method 1 with computed intakes, the only case
    // that asks.
    EXPECT_EQ(EvaluateOptionOk(input(1)).personQuestion, QStringLiteral("\r人员状况设置异常，确定设置正确吗？"));
}

TEST(OptionOk, TypedIntakesAreCheckedBeforeAnythingIsWritten) {
    struct Row {
        const char* name;
        bool autoRni;
        int badIndex;  // 0-based box made bad; -1 none
        const char* text;
        int badBox;
        const char* message;
    };
    // badBox is 1-based, so index 0 is reported as box 1 and index 36 as box 37. The refusal names
    // that box's nutrient with its unit. An empty box is read as 0 and passes. With autoRni the
    // boxes are not checked at all.
    const Row rows[] = {
        {"a word in the energy box", false, 0, "abc", 1, "参考摄入量数值错误：能量(kcal)"},
        {"the last box, after good ones", false, 36, "1..2", 37, "参考摄入量数值错误：大豆异黄酮(mg)"},
        {"an empty box counts as 0", false, 3, "", 0, ""},
        {"computed intakes replace the boxes: no refusal", true, 0, "abc", 0, ""},
        {"label mode with typed boxes is refused too", false, 5, "x", 6, "参考摄入量数值错误：胆固醇(mg)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Only the row that breaks index 5 uses method 4, the label method, to show label mode is
        // refused the same way. Every other row uses method 2.
        OptionOkInput in = input(r.badIndex == 5 ? 4 : 2, r.autoRni);
        if (r.badIndex >= 0) in.boxes[r.badIndex] = QString::fromUtf8(r.text);
        const OptionOkPlan p = EvaluateOptionOk(in);
        EXPECT_EQ(p.badBox, r.badBox);
        EXPECT_EQ(p.refusal, QString::fromUtf8(r.message));
    }
    // The first bad box is named when several are.
    OptionOkInput in = input(2, false);
    in.boxes[9] = QStringLiteral("?");
    in.boxes[4] = QStringLiteral("?");
    EXPECT_EQ(EvaluateOptionOk(in).badBox, 5);
}

TEST(OptionOk, DaysBySaveModePersonAndChangedUnits) {
    // The shown tab is day 3, so day mode yields {3}. The tab is global state that OptionOkDays
    // depends on.
    shownDay().currentTab = 3;
    // The full week, expected whenever every day is saved.
    const std::vector<int> week{0, 1, 2, 3, 4, 5, 6};
    struct Row {
        const char* name;
        int method;
        bool weekChosen;
        int saveMode;
        bool personOk;
        std::vector<int> changed;  // days whose units, basis or method changed
        std::vector<int> days;
    };
    // When the person is not right, or in label mode, only the changed days are returned, even in
    // week mode. Otherwise the current day or the week comes first, and changed days not already
    // in the list are appended in their given order. For example, changed {6, 3, 0} with current
    // day 3 gives {3, 6, 0}.
    const Row rows[] = {
        {"day mode: the current day", 2, false, 0, true, {}, {3}},
        {"week chosen on the system page", 2, true, 0, true, {}, week},
        {"the main window already in week mode", 2, false, 1, true, {}, week},
        {"person not right: only changed days", 1, true, 1, false, {5}, {5}},
        {"person not right, nothing changed: none", 1, false, 0, false, {}, {}},
        {"a unit change on other days is added once", 2, false, 0, true, {6, 3, 0}, {3, 6, 0}},
        {"label mode: only the changed days", 4, true, 1, true, {2}, {2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OptionOkInput in = input(r.method);
        in.weekChosen = r.weekChosen;
        in.saveMode = r.saveMode;
        // The person check and the changed days come from outside the plan, so they are passed to
        // OptionOkDays separately instead of through OptionOkInput.
        EXPECT_EQ(OptionOkDays(EvaluateOptionOk(in), r.personOk, r.changed), r.days);
    }
}

TEST(OptionOk, SystemSaveRefusedOnlyWhenOptionsIniIsThere) {
    const QString ini = QStringLiteral("/p/Options.ini");
    struct Row {
        bool ok, iniExists;
        const char* refusal;
        bool apply;
    };
    // Only a failed write while Options.ini exists is refused, with the file's path in the
    // message. A failure without the file is neither refused nor applied.
    const Row rows[] = {
        {true, true, "", true},
        {false, true, "设置保存失败：/p/Options.ini", false},
        {false, false, "", false},  // no Options.ini: nothing to save, the dialog still closes
    };
    for (const Row& r : rows) {
        SystemSaveResult y;
        y.ok = r.ok;
        const OptionOkSystem s = EvaluateSystemSave(y, r.iniExists, ini);
        EXPECT_EQ(s.refusal, QString::fromUtf8(r.refusal)) << r.ok << r.iniExists;
        EXPECT_EQ(s.apply, r.apply) << r.ok << r.iniExists;
    }
}

// The person record OK stores into: found in the person table, which is read
// again from its file outside the label layout and only when the file is there.
TEST(OptionOkTables, ThePersonRecordIsFoundInTheTableReadAgain) {
    TestFolder tf;
    // The base data includes SdbFile/RyRNI.dat, which the last step removes. The test cannot run
    // without it.
    ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    TDataModule1 dm;
    DbTable& ry = dm.DBTable_Ry;
    // Gives the current record's Name, or "(closed)", so a closed table is told apart from any
    // record.
    auto current = [&] { return ry.Active() ? ry.FieldByName("Name").asString() : QStringLiteral("(closed)"); };
    OptionOkPlan plan;
    plan.personRecord = QStringLiteral("Yybq");
    // Closed first, so finding the record depends on the table being read again from its file.
    ry.Close();
    FindOkPersonRecord(plan);
    EXPECT_EQ(current(), "Yybq");

    // The label layout keeps the table it has: a closed one stays closed.
    ry.Close();
    // The label layout keeps the table as it is, so the find does not reopen it.
    plan.labelLayout = true;
    FindOkPersonRecord(plan);
    EXPECT_EQ(current(), "(closed)");

    // Without the file nothing is opened.
    plan.labelLayout = false;
    // Removing the file shows that reopening depends on its presence. The table is still closed
    // from the step before.
    ASSERT_TRUE(QFile::remove(tf.path("SdbFile/RyRNI.dat")));
    FindOkPersonRecord(plan);
    EXPECT_EQ(current(), "(closed)");
}
