#pragma once
// The program's main window wired and created as the program start does it,
// for window tests. The day takes the default settings: otherwise the
// settings dialog opens by itself on activation and waits, modal, for an answer.
#include <QApplication>
#include <QElapsedTimer>

#include <memory>

#include "core/Unit_Pub_settings.h"
#include "app/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "platform/IniFile.h"

// nullptr when Options.ini cannot be written.
inline std::unique_ptr<TSotra30> makeProgramWindow() {
    if (!WriteOptionInteger("Option", "WindowsOnOff", 0)) return nullptr;
    auto w = std::make_unique<TSotra30>();
    InstallProgramParts(*w);
    w->FormCreate();
    return w;
}

// Day settings of grams, kilocalories, one diner and net weight.
inline void WriteGramDaySettings(IniFile& day) {
    day.writeString("重量单位", "Name", "g");
    day.writeInteger("重量单位", "Int", 0);
    day.writeString("能量单位", "Name", "Kcal");
    day.writeInteger("就餐人数", "Int", 1);
    day.writeString("重量属性", "Name", "净重");
}

// Shows the window and waits for what follows its first paints: the result
// pages and the rest of the start. False when they did not come in ten seconds.
inline bool showAndFinishStart(TSotra30& w) {
    w.show();
    QElapsedTimer started;
    started.start();
    while (!(w.resultPagesShown() && w.startFinished()) && started.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return w.resultPagesShown() && w.startFinished();
}
