#pragma once
// The program's main window wired by the program's setup, on a program folder
// with the build's base data and day 0 set to grams, kilocalories, one
// diner and net weight.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/PlanUi.h"
#include "platform/IniFile.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

class PlanWindowFixture : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;
    PlanUi* ui = nullptr;

    // More settings of day 0 for one test file.
    virtual void writeDaySettings(IniFile&) {}

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        tf.mkdir("Working");
        IniFile day(tf.path("Working/Sotra0.ini"));
        WriteGramDaySettings(day);
        writeDaySettings(day);
        w = makeProgramWindow();
        ASSERT_NE(w, nullptr);
        ui = planUi();
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};
