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
#include "support/ProgramRun.h"

class PlanWindowFixture : public ProgramRunFixture {
protected:
    PlanUi* ui = nullptr;

    // More settings of day 0 for one test file.
    virtual void writeDaySettings(IniFile&) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        tf.mkdir("Working");
        IniFile day(tf.path("Working/Sotra0.ini"));
        WriteGramDaySettings(day);
        writeDaySettings(day);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ui = planUi();
    }
};
