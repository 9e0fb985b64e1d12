#pragma once
// The balanced-diet pagoda of the query window, drawn by the program: five
// layers from grains at the base to oil and salt at the top, each with its
// daily amounts, and water and activity beside it.
#include <QImage>
#include <QSize>

QImage DrawPagodaPicture(const QSize& size = QSize(560, 520));
