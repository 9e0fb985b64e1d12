#pragma once
// "数据版本": where the base data of the program comes from.
#include <QDialog>

class QStackedWidget;
class QTimer;

class TForm_DBFoodVer : public QDialog {
    Q_OBJECT
public:
    explicit TForm_DBFoodVer(QWidget* parent = nullptr);

    QStackedWidget* Notebook1 = nullptr;  // picture area, two pages
    QTimer* Timer1 = nullptr;             // switches the pages every 5000 ms

public slots:
    void Timer1Timer();
};
