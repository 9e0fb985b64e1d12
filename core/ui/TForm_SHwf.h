#pragma once
// "售后服务": how to get help with the program, with two links to the maker's
// pages (addresses from the settings; a link without an address is hidden).
#include <QDialog>

class QLabel;

class TForm_SHwf : public QDialog {
    Q_OBJECT
public:
    explicit TForm_SHwf(QWidget* parent = nullptr);

    QLabel* Label7 = nullptr;
    QLabel* Label3 = nullptr;
};
