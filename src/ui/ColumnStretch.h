#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;

// Columns stretched to fill a grid's width. The room the shown columns
// leave over is shared out among them in proportion to their own widths, so
// that they keep their proportions and none takes it all; a grid too narrow
// for them keeps their widths and scrolls. Done again whenever the grid is
// resized, and by restretch() after the owner set widths (a fit, a column
// set): the stretched columns first go back to their own widths, except a
// column whose width was changed since.
class ColumnStretch : public QObject {
    Q_OBJECT
public:
    // The one stretcher of `grid`, made at the first call.
    static ColumnStretch* of(QTableView* grid);

    void restretch();
    // A width the owner gives a column: its own width from now on.
    void setColumnWidth(int column, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ColumnStretch(QTableView* grid);
    void unstretch();

    struct Stretched {
        int column = -1;
        int ownWidth = 0;
        int stretchedWidth = 0;
    };
    QPointer<QTableView> m_grid;
    QList<Stretched> m_stretched;
    bool m_busy = false;
};
