#pragma once
#include "ui/GridExport.h"

#include <QVariant>
#include <QWidget>

class AggregatedTable;
class DataGrid;
class PollPicker;
class PollsArea;
class QCheckBox;
class QLabel;
class QPoint;
class QPushButton;
class QSplitter;
class QTableView;
class StringTableModel;
class QToolButton;
class DbNavigator;
class Tdm;
class Shell;
class ValueMenu;
namespace VoteAggregation {
struct Table;
}

// Sub-tab 3 of the polls tab, "3. Risposte e grado scol.": the single votes
// the web site recorded (every poll's, one poll's or those of the polls of
// one aggregation number) and, built from the votes loaded, the table with
// one row per voter and one column per poll ("Aggrega"), sortable by any
// column and handed to the spreadsheet program ("Crea XLS"). Nothing here
// writes to the database; administrators and collaborators alike use it.
//
// While "Aggrega" runs the window keeps painting and the progress counter
// moves, but no input reaches anything but "Stop" (enabled in the
// multiple-answer mode only): no other control of the sub-tab, no tab
// change, no logout.
class PollVotesPage : public QWidget {
    Q_OBJECT
public:
    PollVotesPage(Shell* window, Tdm* module, const PollsArea& area, QWidget* parent = nullptr);

    // -- left: the votes loaded ---------------------------------------------------
    QToolButton* bAutoSizeDBGridPOLLVOTI = nullptr;
    DbNavigator* DBNavigatorPOLLVOTI = nullptr;
    PollPicker* cbSelPollByTitle3 = nullptr;
    QToolButton* bSelByIDagg = nullptr;
    DataGrid* DBGridPOLLVOTI = nullptr;
    // -- right: the aggregated table ------------------------------------------------
    QLabel* LabelGridRow = nullptr;
    QToolButton* bAutoSizeGridVoti = nullptr;
    QPushButton* bStopAggrega = nullptr;
    QLabel* LabelCurRis = nullptr;
    QLabel* LabelNumPollVoti = nullptr;
    QPushButton* bCreaTabella = nullptr;
    QCheckBox* cboxMulti = nullptr;
    QPushButton* bExpToXLS = nullptr;
    QTableView* GridVoti = nullptr;
    StringTableModel* GridVotiModel = nullptr;   // the table's cells
    QSplitter* splitter = nullptr;

    // What opens the written workbook (the desktop's program when empty).
    GridExport::Opener opener;

    // -- handlers ---------------------------------------------------------------------
    // Showing the sub-tab: the votes read again with the statement last set.
    void TabPoll_3Show();
    // The votes loaded into LabelNumPollVoti; the first vote current.
    void ContaPollVoti();
    // A title chosen: that poll's votes (the poll becomes current), or every
    // poll's for "TUTTI".
    void OnClickSelPollByTitle3Handler(qint64 key);
    // The menu of the aggregation numbers of the loaded polls, "TUTTI" first
    // (nullptr and the warning when no poll is loaded).
    ValueMenu* bSelByIDaggClick();
    // A number chosen: the votes of its polls; "TUTTI": every poll's.
    void OnClickSelPollByIDaggHandler(const QVariant& value);
    // "Aggrega": the table from the votes loaded now.
    void bCreaTabellaClick();
    void bStopAggregaClick();
    // A mouse button released on the header row, at `x` in the header's
    // coordinates: the table sorted by the column under it.
    void GridVotiMouseUp(int x);
    void bAutoSizeGridVotiClick();
    void bExpToXLSClick();

    // Whether the table shows a finished aggregation.
    bool tableBuilt() const { return m_built; }
    // The empty table of a polls tab just shown: two rows (the header and
    // an empty one), twelve columns, the counters at "0".
    void resetTable();
    // What a new session finds.
    void resetSession();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const PollsArea& area);
    QWidget* buildVotesPanel(const PollsArea& area);
    QWidget* buildTablePanel();
    void loadVotes(const QString& sql, const QVariantList& params = {});
    void afterLoad();

    Shell* m_window;
    Tdm* m_dm;
    AggregatedTable* m_run = nullptr;
    bool m_built = false;
};
