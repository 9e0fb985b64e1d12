#pragma once
// Rules of the main window's result area around the page contents: the cell
// geometry of each page in the two sizes, the notes and hints of page 0's
// captions, the size button's hint, the placement of the strip below the
// pages and the folder that status panel 4 opens.
#include <QString>
#include <optional>

// Top of the first cell row, row height and font size of a page's cells.
struct ResultPageGeometry {
    int firstTop;
    int rowHeight;
    int fontSize;
};
// page 0..5; subPage is the sub-page of pages 1 (0 数值, 2 详细) and 5
// (0 数值). Pages and sub-pages without a cell layout (4, the charts) give nullopt.
std::optional<ResultPageGeometry> ResultPageGeometryOf(int page, int subPage, bool expanded);

// The explanation shown by a click on a caption of page 0 and its hint
// while the mouse is over it; empty when there is none. n is the nutrient (1..38).
struct CaptionNote {
    QString note;
    QString hint;
    bool marked = false;  // a red "*" beside the caption (clicks show the note too)
};
CaptionNote Page0CaptionNote(int n);

// The hint of the size button ToolbarButton by its image (1 restored).
QString SizeButtonHint(int imageIndex);

// Lefts of the tab set, the size button and Panel_XSSQ in the strip Panel15.
struct ResultStripPlaces {
    int tabSetLeft;
    int sizeButtonLeft;
    int signatureLeft;
};
ResultStripPlaces PlaceResultStrip(int stripWidth, int tabSetWidth, int signatureWidth);

// The folder status panel 4 opens for workspace `tab`: the folder of the data
// file remembered for it (the whole path, never the panel's cut text);
// empty when none is remembered.
QString DataFileFolderOf(int tab);
