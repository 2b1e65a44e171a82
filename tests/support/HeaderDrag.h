#pragma once
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

// Drags the right edge of a column's title by `by` pixels, as the user does
// with the mouse.
inline void dragTitleEdge(QTableView& grid, int column, int by)
{
    QHeaderView* header = grid.horizontalHeader();
    QWidget* area = header->viewport();
    const QPoint edge(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    const QPoint to = edge + QPoint(by, 0);
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, area->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &e);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge + QPoint(by / 2, 0), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}
