// Sorts a string grid of 60,000 rows by a text column, as a click on a
// column title of the import preview or of the aggregated poll table does,
// and prints the time; the last line is "sort <ms> ms".
//
//   grid_sort_bench [rows]
#include "ui/GridRoutines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? qMax(2, QString::fromLocal8Bit(argv[1]).toInt()) : 60000;

    // Surnames, names and towns drawn from short lists, so that the sort
    // column holds many equal texts in mixed case, as real lists do.
    static const char* const surnames[] = {"Rossi", "BIANCHI", "ferrari", "Esposito", "ROMANO", "Colombo",
                                           "ricci", "Marino", "GRECO", "Bruno", "gallo", "Conti", "De Luca",
                                           "MANCINI", "Costa", "Giordano", "rizzo", "Lombardi", "Moretti", "Barbieri"};
    static const char* const towns[] = {"TAVRENNA", "Montevalle", "CÀ DEL BOSCO", "san felice del lago",
                                        "Borgo Sant'Elia", "ROCCA ALTA", "Pieve"};
    QRandomGenerator rng(20240611);
    QTableWidget grid(rows, 5);
    grid.setHorizontalHeaderLabels({"Cognome", "Nome", "Comune", "Codice", "Voti"});
    for (int r = 0; r < rows; ++r) {
        const QString surname = QString::fromUtf8(surnames[rng.bounded(20)]) + QString::number(rng.bounded(3000));
        grid.setItem(r, 0, new QTableWidgetItem(surname));
        grid.setItem(r, 1, new QTableWidgetItem(QStringLiteral("Nome %1").arg(rng.bounded(200))));
        grid.setItem(r, 2, new QTableWidgetItem(QString::fromUtf8(towns[rng.bounded(7)])));
        grid.setItem(r, 3, new QTableWidgetItem(QStringLiteral("QZ%1").arg(rng.bounded(100000), 6, 10, QLatin1Char('0'))));
        grid.setItem(r, 4, new QTableWidgetItem(QString::number(rng.bounded(50))));
    }

    // On screen, as in the program: a visible view must follow the rows.
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();

    // The order alone, on the texts of the sort column (the rest of a sort is
    // moving the rows).
    QStringList keys;
    keys.reserve(rows);
    for (int r = 0; r < rows; ++r)
        keys.append(grid.item(r, 0)->text());
    QElapsedTimer timer;
    timer.start();
    UiRoutines::exchangeSortOrder(keys);
    std::printf("order of the rows alone %lld ms\n", static_cast<long long>(timer.elapsed()));

    timer.start();
    UiRoutines::SortGrid(&grid, 0);
    QApplication::processEvents(); // the view lays the rows out again
    const qint64 ms = timer.elapsed();

    // The order must hold: every row's text not above the next one's.
    for (int r = 0; r + 1 < rows; ++r)
        if (UiRoutines::compareGridText(grid.item(r, 0)->text(), grid.item(r + 1, 0)->text()) > 0) {
            std::fprintf(stderr, "not sorted at row %d\n", r);
            return 1;
        }
    std::printf("rows %d, columns %d\n", rows, grid.columnCount());
    std::printf("sort %lld ms\n", static_cast<long long>(ms));
    return 0;
}
