#pragma once
#include "ui/GridFit.h"

#include <QString>
#include <functional>

class QHeaderView;
class QTableView;
class QTableWidget;
class QToolButton;
class QWidget;

namespace UiRoutines {

// Widths and heights given in pixels were designed for a small font: 8 pt
// Tahoma on a 96 dpi screen, 13 pixels a line. The factor that scales such
// a measure to the font `widget` uses now (as a form scales with its font),
// never below 1, so nothing designed for the small font is cut.
constexpr int kDesignLineHeight = 13;
double designScale(const QWidget* widget);
// A design measure in pixels, scaled to `widget`'s font.
int designWidth(const QWidget* widget, int pixels);

// The width a header needs to show a title whole (its text and margins).
int titleWidth(const QHeaderView* header, const QString& title);

// Fits every visible column of a grid to the wider of its title and its
// values and fills the grid's width (GridFit): a data grid's columns by
// their declared kinds, any other view's by their values. Hidden columns
// keep their width; a fit by the program keeps the widths set by hand.
void AutoSizeDBGrid(QTableView* grid, GridFit::By by = GridFit::By::Program);
// The same for a string grid, whose columns have no declared kinds.
void AutoSizeStringGrid(QTableWidget* grid, GridFit::By by = GridFit::By::Program);

// Shows the sort indicator of a grid's titles on `column`, ascending (the
// one order a title click gives); -1 hides it.
void showSortIndicator(QTableView* grid, int column);

// Sorts the rows of a string grid ascending on one column, moving whole rows
// (vertical header items included). The header never moves. Texts compare with
// the fixed Italian collation, letter case ignored, digits as characters
// ("10" before "9"). The resulting order, ties included, is the one of the
// pairwise exchange procedure (position i against every later row j,
// exchanging when row i's text compares greater), reached in O(n log n)
// without running it. The view's own sorting is switched off; the title of
// the column shows the sort indicator.
void SortGrid(QTableWidget* grid, int column);
// The same sort, for the import preview grid.
void CustomSortGrid(QTableWidget* grid, int column);

// The order SortGrid gives to a list of keys: result[k] is the index in
// `keys` of the row that ends at position k. O(n log n).
QList<int> exchangeSortOrder(const QStringList& keys);
// Comparison used by the grid sorts (<0, 0, >0).
int compareGridText(const QString& a, const QString& b);

// Empties every cell and every header label; row and column counts stay.
void ClearStringGrid(QTableWidget* grid);

// The settings every list grid of the program shares: whole-row selection
// (several rows when `multiSelect`), no editing in the cells, no sorting of
// the view's own (titles sort the dataset), no wrapped text, alternate rows
// in the 3D-light colour; Tab and Shift+Tab leave the grid.
void setupListGrid(QTableView* grid, bool multiSelect = true);

// The rows of a data grid (shown rows of its dataset) that the user has
// selected, ascending, each once.
QList<int> selectedRows(const QTableView* grid);

// The "|=|" button: caption "|=|", hint "Adatta larghezza colonne"; a click
// fits the grid with AutoSizeDBGrid as the user's fit (widths set by hand
// are forgotten), then runs `afterwards` when given.
QToolButton* makeAutoSizeButton(QTableView* grid, QWidget* parent,
                                std::function<void(QTableView*)> afterwards = {});

} // namespace UiRoutines
