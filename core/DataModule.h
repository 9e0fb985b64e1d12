#pragma once
// The shared data module: the table engine session and every table component
// and data source that more than one window uses, for the whole run. One
// instance, created first at start-up; reach it through DataModule1().
#include <QObject>
#include <QString>

#include "core/backup.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    DbSession DBISAMSession1;

    // Food composition table (working copy in Temp_/).
    DbTable DBTable_SWCF{QStringLiteral("DBTable_SWCF"), this, &DBISAMSession1};
    // Workspace of the shown day and of the weekly summary.
    DbTable DBTable_CY0{QStringLiteral("DBTable_CY0"), this, &DBISAMSession1};
    DbTable DBTable_MCY0{QStringLiteral("DBTable_MCY0"), this, &DBISAMSession1};
    DbTable DBTable_CY7{QStringLiteral("DBTable_CY7"), this, &DBISAMSession1};
    DbTable DBTable_MCY7{QStringLiteral("DBTable_MCY7"), this, &DBISAMSession1};
    // Staging tables for saving, loading, sorting and conversion.
    DbTable DBSave_CY{QStringLiteral("DBSave_CY"), this, &DBISAMSession1};
    DbTable DBSave_MCY{QStringLiteral("DBSave_MCY"), this, &DBISAMSession1};
    // Dish library and its staging copies.
    DbTable DBTable_CyBaseM{QStringLiteral("DBTable_CyBaseM"), this, &DBISAMSession1};
    DbTable DBTable_CyBaseS{QStringLiteral("DBTable_CyBaseS"), this, &DBISAMSession1};
    DbTable DBTable_CyBaseT{QStringLiteral("DBTable_CyBaseT"), this, &DBISAMSession1};
    DbTable DBTable_TempM{QStringLiteral("DBTable_TempM"), this, &DBISAMSession1};
    DbTable DBTable_TempS{QStringLiteral("DBTable_TempS"), this, &DBISAMSession1};
    DbTable DBTable_TempT{QStringLiteral("DBTable_TempT"), this, &DBISAMSession1};
    // Lists and reference tables.
    DbTable DBTable_CX{QStringLiteral("DBTable_CX"), this, &DBISAMSession1};
    DbTable DBTable_CYName{QStringLiteral("DBTable_CYName"), this, &DBISAMSession1};
    DbTable DBTable_Ry{QStringLiteral("DBTable_Ry"), this, &DBISAMSession1};
    DbTable DBTable_RNI{QStringLiteral("DBTable_RNI"), this, &DBISAMSession1};
    DbTable DBTable_NRV{QStringLiteral("DBTable_NRV"), this, &DBISAMSession1};
    DbTable DBTable_XsYYcDRIs{QStringLiteral("DBTable_XsYYcDRIs"), this, &DBISAMSession1};
    DbTable DBTable_XS{QStringLiteral("DBTable_XS"), this, &DBISAMSession1};
    DbTable DBTable_SWRank{QStringLiteral("DBTable_SWRank"), this, &DBISAMSession1};
    DbTable DBTable_CYPE{QStringLiteral("DBTable_CYPE"), this, &DBISAMSession1};
    DbTable DBTable_PrintBJ{QStringLiteral("DBTable_PrintBJ"), this, &DBISAMSession1};
    DbTable DBTable_OldYy{QStringLiteral("DBTable_OldYy"), this, &DBISAMSession1};
    DbTable DBTable_OldCY0{QStringLiteral("DBTable_OldCY0"), this, &DBISAMSession1};

    // Data sources the grids bind to.
    DbTableModel DataSource_CY0{&DBTable_CY0, this};
    DbTableModel DataSource_MCY0{&DBTable_MCY0, this};
    DbTableModel DataSource_CY7{&DBTable_CY7, this};
    DbTableModel DataSource_MCY7{&DBTable_MCY7, this};
    DbTableModel DataSource_M{&DBTable_CyBaseM, this};
    DbTableModel DataSource_S{&DBTable_CyBaseS, this};
    DbTableModel DataSource_T{&DBTable_CyBaseT, this};
    DbTableModel DataSource_CX{&DBTable_CX, this};
    DbTableModel DataSou_Ry{&DBTable_Ry, this};
    DbTableModel DataSou_CYPE{&DBTable_CYPE, this};

    // The archive component the main window shares with every window.
    TBackupFile BackupFile1;

    // Private values of the module.
    QString currentDishName;       // last name typed into the dish grid
    int libraryRecomputePos = 1;   // dish library full recompute resumes here
};

// The one instance (created by the program start or a test); nullptr before.
TDataModule1* DataModule1();
