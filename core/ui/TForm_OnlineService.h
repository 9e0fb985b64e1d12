#pragma once
// "在线服务": what the makers offer online, with a link to their service
// page (its address a setting; without one the link is hidden).
#include <QDialog>

class WebLinkLabel;

class TForm_OnlineService : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OnlineService(QWidget* parent = nullptr);

    WebLinkLabel* Label2 = nullptr;
};
