#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;

// Columns stretched to fill a grid's width. Each column has its own width
// (what the owner or a fit gave it, or what the user dragged it to) and may
// be flexible, with a floor. The room the shown columns leave over goes to
// the flexible ones in proportion to their own widths (to every shown column
// when none is flexible), so that the grid never ends in an empty margin;
// when the columns do not fit, the flexible ones give up width first, in
// proportion to what they have above their floors, and never below them.
// A column is flexible with its own width as floor until told otherwise, so
// a grid without declared floors keeps its widths and scrolls.
//
// Done again whenever the grid is resized, and by restretch() after the
// owner set widths: the stretched columns first go back to their own
// widths, except a column whose width was changed since, which keeps the
// new one as its own.
//
// A width the user drags a column to is a hand width: the column keeps it
// exactly (it is neither stretched nor shrunk) until the owner forgets hand
// widths (a fit the user asks for) or a new session starts (a login).
class ColumnStretch : public QObject {
    Q_OBJECT
public:
    // The one stretcher of `grid`, made at the first call.
    static ColumnStretch* of(QTableView* grid);

    void restretch();
    // A width the owner gives a column: its own width from now on; the floor
    // too, unless one was declared (then it follows the width down).
    void setColumnWidth(int column, int width);
    // A width with its floor, and whether the column may stretch and shrink.
    void setColumnWidth(int column, int width, int floor, bool flexible);

    // The column's own width (before the stretch).
    int ownWidth(int column);
    // Raises a column's own width and floor to at least `width`.
    void setLeastWidth(int column, int width);
    // Whether the user set the column's width by hand in this session.
    bool isHandWidth(int column) const;
    // Marks a column as set by hand at its present width.
    void setHandWidth(int column);
    void forgetHandWidths();
    // Every grid's hand widths are forgotten (called at each login).
    static void newSession();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ColumnStretch(QTableView* grid);
    void unstretch();
    void sectionResized(int column, int newSize);
    void resize(int column, int width);

    struct Column {
        int own = 0;
        int floor = 0;
        bool floorDeclared = false;   // else the floor is the own width
        bool flexible = true;
        int stretched = -1;   // the width the stretch gave it, -1: none
    };
    Column& column(int c);

    QPointer<QTableView> m_grid;
    QHash<int, Column> m_columns;
    QHash<int, int> m_hand;   // column -> session in which it was set by hand
    bool m_busy = false;
    bool m_dragging = false;
};
