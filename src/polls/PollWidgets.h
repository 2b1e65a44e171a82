#pragma once
#include "ui/DataGrid.h"
#include "ui/DbNavigator.h"
#include "ui/FormBuilder.h"

#include <QVariant>

#include <functional>

class Dataset;
class DatasetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Building blocks of the polls tab.
namespace PollWidgets {

// A data grid of the tab (rows 23 design pixels high, several selected at
// once unless the options say otherwise): a click on a title sorts the
// loaded rows ascending by that column (when there are rows), then fits the
// columns to their titles.
DataGrid* makeGrid(const char* name, DatasetModel* model, const QList<GridColumn>& columns,
                   const DataGrid::Options& options, QWidget* parent);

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
// Keeps a number list on the item `value` gives for the dataset's current
// row (none when it gives no number or one the list lacks): when the row,
// its values, its state or the rows change.
void followCurrentRow(QComboBox* list, Dataset* dataset, std::function<QVariant(const Dataset&)> value);
// The "|=|" button of a grid.
QToolButton* fitButton(const char* name, DataGrid* grid, QWidget* parent);

// The keys (`field`) of the selected rows; with none, the selection warning
// and a silent stop.
QVariantList selectedOrWarn(const DataGrid* grid, const QString& field, const QString& warning);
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

} // namespace PollWidgets
