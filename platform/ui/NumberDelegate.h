#pragma once
// A grid cell editor for amounts and prices: a line editor that takes plain
// numbers (C locale, from 0, three decimals); an emptied cell stores null.
#include <QAbstractItemModel>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QStyledItemDelegate>
#include <functional>

#include "platform/ui/Command.h"

class NumberDelegate : public QStyledItemDelegate {
public:
    // `button`: the cell's edit button (none when empty).
    NumberDelegate(std::function<void()> button, QObject* parent)
        : QStyledItemDelegate(parent), button_(std::move(button)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (button_) AddCellEditButton(e, parent, button_);
        auto* v = new QDoubleValidator(0, 1e9, 3, e);
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return e;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const QString t = e->text().trimmed();
            model->setData(index, t.isEmpty() ? QVariant() : QVariant(QLocale::c().toDouble(t)), Qt::EditRole);
        }
    }

private:
    std::function<void()> button_;
};
