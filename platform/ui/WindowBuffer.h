#pragma once
class QWidget;

// Gives a shown top-level window its pixel buffer now, with every page of it
// mapped in one call. The first paint fills the whole buffer; touched page by
// page it costs a page fault per 4 KiB, about a thousand for a window the size
// of the screen. False where the buffer is no plain image in this process's
// memory or the system cannot map ahead; the paint then maps it as before.
bool MapWindowBuffer(QWidget& window);
