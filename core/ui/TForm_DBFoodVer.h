#pragma once
// "数据版本": where the base data of the program comes from.
#include <QDialog>
#include <QPixmap>
#include <QStringList>

class QStackedWidget;
class QTimer;

class TForm_DBFoodVer : public QDialog {
    Q_OBJECT
public:
    // `notHeld`: the names of the nutrients no food of the food table has a
    // measured value for (the result pages show them as not measured).
    explicit TForm_DBFoodVer(QWidget* parent = nullptr, const QStringList& notHeld = {});

    QStackedWidget* Notebook1 = nullptr;  // picture area, two pages
    QTimer* Timer1 = nullptr;             // switches the pages every 5000 ms

    // The picture of a page of the picture area.
    static QPixmap Picture(int page);

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};
