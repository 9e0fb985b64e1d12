#pragma once
// Qt's own texts (file dialogs, standard buttons, print dialogs) in
// Simplified Chinese, as the rest of the program speaks.
class QCoreApplication;

// Loads Qt's Simplified Chinese catalogue from Qt's translations folder into
// the application. False when it is not installed (Qt's texts stay English).
bool InstallQtChinese(QCoreApplication& app);
