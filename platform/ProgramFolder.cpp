#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString locateProgramFolder() {
    QString folder = qEnvironmentVariable("SOTRA_HOME");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    folder = QDir(folder).absolutePath();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}
