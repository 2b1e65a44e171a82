#pragma once
#include "ui/DbNavigator.h"
#include "ui/FormBuilder.h"

#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>

class Dataset;
class DatasetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;
class QStyleOptionViewItem;
class QToolButton;
class QWidget;

// A data grid of the polls tab: whole rows, alternate rows in the 3D-light
// colour, read-only cells. It follows its dataset's current row and moves it
// when the user moves (a move the dataset refuses, such as a pending row
// that fails its checks, leaves the grid where the dataset stays). A click
// on a title sorts the loaded rows ascending by that column (when there are
// rows), then fits the columns to their titles.
class PollGrid : public QTableView {
    Q_OBJECT
public:
    PollGrid(const char* name, DatasetModel* model, bool multiSelect, QWidget* parent = nullptr);

    Dataset* dataset() const { return m_ds; }
    DatasetModel* datasetModel() const { return m_model; }

    // Titles that do not sort (calculated columns).
    void setUnsortable(const QStringList& fields) { m_unsortable = fields; }
    // Runs after each fit.
    void setAfterFit(std::function<void()> afterFit) { m_afterFit = std::move(afterFit); }
    // The column-fit routine of the grids (AutoSizeDBGrid), then the after-fit.
    void fit();
    void titleClick(int column);

    // The shown rows selected, ascending.
    QList<int> selectedRows() const;
    // The values of one field on the selected rows.
    QVariantList selectedValues(const QString& field) const;

Q_SIGNALS:
    // A key or a mouse button was released on the grid.
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    Dataset* m_ds;
    DatasetModel* m_model;
    QStringList m_unsortable;
    std::function<void()> m_afterFit;
};

// Building blocks of the polls tab.
namespace PollWidgets {

// Headings and push buttons look as on every other tab.
using FormBuilder::button;
using FormBuilder::heading;

// The navigator buttons of the polls and answers (no post button).
DbNavigator::Buttons editButtons();
// Browse and refresh only.
DbNavigator::Buttons browseRefreshButtons();

// A panel of controls that the role enables or disables as a whole.
QWidget* panel(const char* name, QWidget* parent);
QLabel* label(const QString& text, QWidget* parent);
// A text field with the focus colours (grey when read-only).
QLineEdit* field(const char* name, const QString& hint, bool readOnly, QWidget* parent);
// A drop-down list of the whole numbers from..to, nothing chosen.
QComboBox* numberList(const char* name, int from, int to, const QString& placeholder, const QString& hint,
                      QWidget* parent);
// The button that steps to the previous or the next poll.
QToolButton* stepButton(const char* name, bool previous, QWidget* parent);
// The "|=|" button of a grid.
QToolButton* fitButton(const char* name, PollGrid* grid, QWidget* parent);

// The keys (`field`) of the selected rows; with none, the selection warning
// and a silent stop.
QVariantList selectedOrWarn(const PollGrid* grid, const QString& field, const QString& warning);
// The Yes/No question of the tab's commands on selected rows.
bool confirm(const QString& question);

// The rows read again with the statement last set (a closed dataset is
// opened with it).
void readAgain(Dataset& dataset);
// True when polls are loaded; otherwise the warning "Non ci sono sondaggi
// registrati" and false.
bool pollsOrWarn(const Dataset* polls);
// The previous/next buttons after a step through the polls: the one
// pressed stays enabled only when it found a poll, the other is enabled.
void setStepButtons(QToolButton* previousButton, QToolButton* nextButton, bool previous, bool moved);
// Runs `work`, then `closing`, which runs also when `work` fails (the
// failure then goes on).
void withClosing(const std::function<void()>& work, const std::function<void()>& closing);
// A delegate that adjusts the style of every cell it paints (font,
// alignment).
QStyledItemDelegate* cellStyle(QObject* parent, std::function<void(QStyleOptionViewItem&)> adjust);

} // namespace PollWidgets
