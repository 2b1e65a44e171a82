#pragma once
#include "ui/GridFit.h"

#include <QColor>
#include <QList>
#include <QWidget>

class DataGrid;
class Dataset;
class DataMapper;
class DbNavigator;
class MembersArea;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Tdm;
class Shell;

// Tab 1, "1. Tabella iscritti": the members grid over the member list, with
// its bar (fit button, navigator, column sets, date-of-change filter,
// "Selezionati", hide/show, export, row label, postcode fix, member key).
class MembersTable : public QWidget {
    Q_OBJECT
public:
    // The colours of the sex and payment marks.
    static inline const QColor kMale{0, 78, 152};        // the desktop colour
    static inline const QColor kOtherSex{255, 0, 255};   // fuchsia
    static inline const QColor kPaying{0, 128, 0};
    static inline const QColor kNotPaying{255, 0, 0};

    MembersTable(MembersArea& area, Shell* window, Tdm* module, QWidget* parent = nullptr);

    QToolButton* bAutoSizeDBGridISC = nullptr;
    DbNavigator* NavISC1 = nullptr;
    QComboBox* cbFiltroColonne = nullptr;
    QDateEdit* DataUltimaModifica = nullptr;
    QPushButton* bPrima = nullptr;
    QPushButton* bDopo = nullptr;
    QPushButton* bUguale = nullptr;
    QPushButton* bSelezionati = nullptr;
    QToolButton* bNascondiMostra = nullptr;
    QToolButton* bEsporta = nullptr;   // its menu belongs to the exports
    QLabel* LabelRowNum = nullptr;
    QToolButton* bCorreggiCAP = nullptr;
    QLineEdit* ID_ISC1 = nullptr;
    DataGrid* DBGridISC = nullptr;

    // -- commands (bound to the controls; they throw) -------------------------
    // The fit, then the fixed column layout as the least widths; the button
    // is the user's fit.
    void bAutoSizeDBGridISCClick(GridFit::By by = GridFit::By::Program);
    void stretchColumns();                      // the shown columns fill the grid's width
    void cbFiltroColonneClick(int item);         // a column set
    void showLoginColumns();                     // the eight columns of a login
    void DBGridISCTitleClick(int column);        // ascending client-side sort
    void DBGridISCDblClick();                    // to the member card
    void updateRowLabel();                       // LabelRowNum
    void bNascondiMostraClick();                 // builds the hide/show menu
    void OnClickMostraNascondiHandler(int tag);  // 0 hide, 1 show
    void NascondiIscrittiSelezionati();
    void MostraIscrittiSelezionati();
    void bCorreggiCAPClick();                    // postcode fix
    void Tab1Show();

    // The selected rows that are currently shown, ascending.
    QList<int> selectedRows() const;
    void clearSelection();
    // Sets a column's width exactly, even below the grid's minimum.
    void setColumnWidth(const QString& field, int width);
    // Widens a column to a design width (designedWidth) when its fit left
    // it narrower; a width set by hand stays.
    void widenTo(const QString& field, int pixels);
    // A width designed in pixels for the small font, scaled to the grid's
    // font and never so narrow that the column's title or a date is cut.
    int designedWidth(const QString& field, int pixels) const;
    int columnWidth(const QString& field) const;
    bool isColumnShown(const QString& field) const;
    QStringList shownColumns() const;

    void applyRole(bool administrator);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBar();
    void buildGrid();
    void setSelectedHidden(bool hide);

    MembersArea& m_area;
    Shell* m_window;
    Tdm* m_dm;
    Dataset* m_ds;
    DataMapper* m_mapper = nullptr;
};
