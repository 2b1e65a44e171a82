#pragma once
#include "ui/GridColumn.h"

#include <QList>
#include <QString>
#include <QStringList>

class QFontMetrics;
class QTableView;

// The fit every grid of the program shares: each shown column as wide as the
// wider of its title and its values, free text capped, then the grid's width
// filled (ColumnStretch): room left over goes to the free-text columns, and
// when the columns do not fit the free-text ones give up width down to their
// titles. Keys, codes, dates, numbers, phone numbers and e-mail addresses
// are never cut.
namespace GridFit {

// Who asked for a fit: the program (on showing, on loading), which keeps the
// widths the user set by hand; or the user (the "|=|" button), which
// forgets them.
enum class By { Program, User };

// The rows a fit measures: all of them up to `limit`, else the first and
// the last quarter of the limit and rows evenly spaced between them, so the
// cost of a fit is bounded whatever the number of rows.
constexpr int kSampleRows = 2000;
QList<int> sampleRows(int rowCount, int limit = kSampleRows);

// What a cell adds to its text: the item's text margins on both sides and
// the grid line.
int cellMargins(const QTableView* grid);
// The width a title needs, with room for the sort indicator.
int titleNeed(const QTableView* grid, int column);
// The widest a free-text column is fitted (the stretch may widen it).
int textCap(const QTableView* grid);

// For columns of no declared kind: whether the values read as one word (a
// code, a key, an address, a date with its time, a phone number), which a
// fit never cuts. False without values.
bool looksWhole(const QStringList& values);

// Fits `grid`. `kinds` gives each model column's kind; where it gives none
// the kind is read from the values (looksWhole). Hidden columns keep their
// widths; on a fit by the program so do columns set by hand.
void fit(QTableView* grid, const QList<ColumnKind>& kinds, By by);

} // namespace GridFit
