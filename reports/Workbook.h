#pragma once
// A workbook as plain data: the exports build one, the .xlsx writer writes it,
// tests read it back with independent readers. Rows and columns count from 1,
// as the sheets' own addresses do.

#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <variant>
#include <vector>

using CellValue = std::variant<std::monostate, double, QString>;

struct CellFormat {
    bool bold = false;
    double fontSize = 0;                 // 0: the workbook's default size
    std::optional<QColor> fill;          // solid background
    Qt::Alignment align = {};            // {}: the writer's default for the value
    QString numberFormat;                // empty: General
    bool border = false;                 // a thin continuous line on all four sides

    bool operator==(const CellFormat&) const = default;
};

struct Cell {
    int row = 1;
    int col = 1;
    CellValue value;
    CellFormat format;
};

// A block of cells shown as one; its value is the top-left cell's.
struct Merge {
    int firstRow = 1, firstCol = 1, lastRow = 1, lastCol = 1;
};

// Formats that hold for a whole row or column unless a cell sets its own.
struct RowFormat {
    std::optional<double> height;        // points
    bool bold = false;
    double fontSize = 0;
    std::optional<QColor> fill;
};

struct Sheet {
    QString name;
    std::vector<Cell> cells;
    std::vector<Merge> merges;
    std::map<int, double> columnWidths;  // column -> width in character units
    std::map<int, RowFormat> rows;       // row -> format

    Cell& set(int row, int col, CellValue value, CellFormat format = {}) {
        cells.push_back(Cell{row, col, std::move(value), std::move(format)});
        return cells.back();
    }
};

struct Workbook {
    std::vector<Sheet> sheets;
};
