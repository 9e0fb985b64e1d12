#pragma once
// The eight quick lists SdbFile/QLr1.txt .. QLr8.txt (GBK, one food name a
// line, in the order added) and entering a name picked from them. The
// quick-entry windows show the lists side by side; a food picked from the
// search list is added to every list whose group rule it meets.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class FoodEntryHost;

inline constexpr int kQuickListCount = 8;
inline constexpr int kQuickListMinRows = 20;
// A list beyond either bound is refused (never read, never rewritten): a
// food table holds a few thousand names of at most 30 bytes.
inline constexpr qint64 kMaxQuickListBytes = 1024 * 1024;
inline constexpr int kMaxQuickListLines = 20000;

// SdbFile/QLr<k>.txt below the program folder (k = 1..8).
QString QuickListPath(int k);
// The column title of list k in the windows.
QString QuickListTitle(int k);
// The message for a missing list file k.
QString QuickListMissingText(int k);

// The message for list file k refused by its bounds or unreadable.
QString QuickListRefusedText(int k);

enum class QuickListState { Read, Missing, Refused };
struct QuickListFile {
    QuickListState state = QuickListState::Missing;
    QStringList lines;  // when Read
};
// List file k read within its bounds.
QuickListFile LoadQuickListFile(int k);
// The lines of list k; nullopt when the file is missing or refused.
std::optional<QStringList> ReadQuickList(int k);

// The eight lists as the grid shows them: a missing or refused file leaves
// its column out (nullopt, the state says why) and the rows follow from the
// files that were read.
struct QuickGrid {
    std::array<std::optional<QStringList>, kQuickListCount> columns;
    std::array<QuickListState, kQuickListCount> states{};
    int rows = kQuickListMinRows;
};
QuickGrid LoadQuickGrid();
// The largest line count of the lists that exist, at least 20.
int QuickListRows();

// Every list (1..8, ascending) whose group rule 类别1 or 类别2 meets.
QList<int> QuickListGroups(const QString& category1, const QString& category2);

// Appends `name` to every list of its groups that does not hold it yet (in
// any letter case). Returns the lists that were rewritten; a missing or
// refused file is left as it is, an unwritable one too, and said so.
QList<int> AddToQuickLists(const QString& name, const QString& category1, const QString& category2);
// AddToQuickLists for the current row of the data module's pick list DBTable_CX.
QList<int> AddPickedFoodToQuickLists();

enum class QuickDeleteResult { Deleted, NotFound, Failed };
// Writes list k aside and renames it over the old one; false when that
// failed (and `why` says why).
bool WriteQuickList(int k, const QStringList& lines, QString* why = nullptr);
// WriteQuickList that shows the disk error when the write failed.
bool WriteQuickListOrSay(int k, const QStringList& lines);

// Deletes `name` from list k: line `row` while it still holds the name,
// otherwise the first line that does. The file is replaced only when the
// whole new text was written.
QuickDeleteResult DeleteQuickListName(int k, int row, const QString& name);

// Where a picked name goes: the current meal (from the docked or the modal
// window), or the current ingredient row of the library dish the modal
// window was opened for.
enum class QuickEntryPlace { Docked, Modal, LibraryRow };

// Enters the picked name: into the current library dish's ingredient row
// (LibraryRow), otherwise into the current meal of the shown day. An empty name does nothing; a name that is
// not in the food table is reported. The caller checks the meal first (docked
// window). Returns whether a row was written.
bool EnterQuickName(const QString& name, QuickEntryPlace place, FoodEntryHost& host);
