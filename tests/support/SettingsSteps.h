#pragma once
// The settings dialog as a user goes through it: opened from the "设置" menu
// item `menuItem`, the named buttons clicked in order, then 确定.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <functional>

#include "core/ui/TSotra30.h"
#include "evaluation/ui/TForm_Option.h"
#include "support/ModalDriver.h"

// The button of `parent` named `name`, clicked.
inline void ClickButton(QWidget& parent, const QString& name) {
    auto* b = parent.findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    b->click();
}

// Runs `f` on the settings dialog once the menu item `menuItem` has opened it.
inline void WithSettingsDialog(TSotra30& w, const char* menuItem, const std::function<void(TForm_Option&)>& f) {
    ModalDriver<TForm_Option> settings(&w, f);
    w.menuItem(QString::fromLatin1(menuItem))->trigger();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_TRUE(settings.seen()) << menuItem;
}

inline void RunSettingsDialog(TSotra30& w, const char* menuItem, const QStringList& clicks) {
    ModalDriver<TForm_Option> settings(&w, [&](TForm_Option& d) {
        for (const QString& name : clicks) ASSERT_NO_FATAL_FAILURE(ClickButton(d, name));
        d.fcImageBtn1->click();
    });
    w.menuItem(QString::fromLatin1(menuItem))->trigger();
    // The main window is active again once the dialog is gone, as on a desktop.
    w.activateWindow();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_TRUE(settings.seen()) << menuItem;
}

// 重量单位 and 能量单位 by their box numbers (g kg 两 斤; Kcal kJ Mj).
inline QStringList UnitButtons(int weight, int energy) {
    return {QStringLiteral("RadioGroup2_1_%1").arg(weight), QStringLiteral("RadioGroup2_2_%1").arg(energy)};
}
