#pragma once
// The handling of the main window's result area around the page contents:
// the result tabs' click, page 1's sub-page buttons, the cell geometry of
// pages 0 and 1 in the two sizes, the size button's hint, the strip below
// the pages, the notes of page 0's captions and status panel 4 (the data
// file's folder). The rules are in evaluation/ResultArea.h.
class TSotra30;

// tTabSet_ShowClick: the page of `tab`, centred, sized and refreshed for the
// whole day; the focus back to the entry grid.
void tTabSet_ShowClick(TSotra30& w, int tab);
// FlatSpeedButton3Click: page 1's sub-page `tag` (0 数值, 1 图示, 2 详细).
void FlatSpeedButton3Click(TSotra30& w, int tag);
// The shown page's cells in the expanded (`in`) or restored size.
void LayOutShownResultPage(TSotra30& w, bool in);
// FormResize: the tab set centred in Panel15, the size button beside it,
// the signature at the right edge.
void PlaceResultStrip(TSotra30& w);
// Status panel 4: the folder of the current workspace's data file.
void StatusPanel4Click(TSotra30& w);

void InstallResultAreaUi(TSotra30& w);
