#include "core/Unit_Pub_tables.h"

#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {
const QString kWarningTitle = QStringLiteral("警告");
}

bool OpenTableAt(DbTable& table, const QString& folder, const QString& fileName, bool emptyFirst) {
    table.Close();
    table.setFolder(folder);
    table.setTableName(fileName);
    if (!table.Exists()) {
        prompter().message(kWarningTitle, QStringLiteral("数据文件未找到"), MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    if (emptyFirst) table.EmptyTable();
    try {
        table.Open();
    } catch (const DbError&) {
        table.Close();
        prompter().message(kWarningTitle, QStringLiteral("数据文件打开失败，或丢失"), MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    return true;
}

void ResetListCx(DbTable& listCx) {
    try {
        listCx.Close();
        listCx.setFolder(programConfig().path(QStringLiteral("SdbFile/")));
        listCx.setTableName(QStringLiteral("ListCx.dat"));
        listCx.EmptyTable();
        listCx.Open();
    } catch (const DbError&) {
        listCx.Close();
    }
}

QString LookupSwlbLast(DbTable& table, const QString& key) {
    applyLayout(table, SwlbLastTable());
    table.clearFilter();
    QString result;
    if (OpenTableAt(table, QStringLiteral("SdbFile/"), QStringLiteral("SWLBLast.Dat"), false)) {
        try {
            table.setFilter(DbFilter::Equal(Field::Group1, key));
            table.First();
            if (!table.Eof()) result = table.FieldByName(Field::Group2).asString();
        } catch (const DbError&) {
            result.clear();
        }
    }
    // The component is shared with other lists: leave no filter behind.
    table.Close();
    table.clearFilter();
    return result;
}
