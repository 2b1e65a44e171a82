/*
 * Factory functions build the polls tab's grids, fields, number lists and buttons, each with an
 * object name, a tooltip and, for editable controls, the focus colours; the remaining functions
 * are small command helpers. followCurrentRow ties a number list to a dataset through four of its
 * signals, so the list moves by itself afterwards. selectedOrWarn and pollsOrWarn show a warning
 * box before they stop the command (the first throws Abort, the second returns false). withClosing
 * guarantees that a closing step follows the work on both the normal and the failing path. The
 * namespace holds no state of its own.
 */
#include "polls/PollWidgets.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "ui/FocusColours.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

// ---------------------------------------------------------------------------
// PollWidgets

namespace PollWidgets {

DataGrid* makeGrid(const char* name, DatasetModel* model, const QList<GridColumn>& columns,
                   const DataGrid::Options& options, QWidget* parent)
{
    auto* g = new DataGrid(QLatin1String(name), model, columns, options, parent);
    // The lambda captures the grid it belongs to, so each title click sorts that same grid and
    // then refits its columns.
    g->setTitleClick([g](int column) {
        g->sortByTitle(column);
        g->fit();
    });
    return g;
}

DbNavigator::Buttons editButtons()
{
    return {DbNavigator::First,  DbNavigator::Prior, DbNavigator::Next,   DbNavigator::Last,   DbNavigator::Insert,
            DbNavigator::Delete, DbNavigator::Edit,  DbNavigator::Cancel, DbNavigator::Refresh};
}

DbNavigator::Buttons browseRefreshButtons()
{
    return {DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last, DbNavigator::Refresh};
}

QWidget* panel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    return p;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QLineEdit* field(const char* name, const QString& hint, bool readOnly, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(hint);
    e->setReadOnly(readOnly);
    UiRoutines::installFocusColours(e, readOnly);
    return e;
}

QComboBox* numberList(const char* name, int from, int to, const QString& placeholder, const QString& hint,
                      QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(hint);
    c->setPlaceholderText(placeholder);
    // With from greater than to the list stays empty; numberList(..., 1, 5, ...) gives the items
    // "1" to "5" carrying the ints 1 to 5 as data, which is what findData in followCurrentRow
    // matches.
    for (int n = from; n <= to; ++n)
        c->addItem(QString::number(n), n);
    // An index of -1 leaves nothing chosen, so the placeholder text shows.
    c->setCurrentIndex(-1);
    UiRoutines::installFocusColours(c, false);
    return c;
}

void followCurrentRow(QComboBox* list, Dataset* dataset, std::function<QVariant(const Dataset&)> value)
{
    auto sync = [list, dataset, value = std::move(value)] {
        // `value` is called only on an active dataset positioned on a row (recNo() >= 0);
        // otherwise the null variant clears the list.
        const QVariant v = dataset->isActive() && dataset->recNo() >= 0 ? value(*dataset) : QVariant();
        bool number = false;
        const int n = v.toInt(&number);
        // A value of "7" converts to 7 and selects the item whose data is 7; a null value or "abc"
        // gives -1, and so does 42 on a list of 1..10, because findData returns -1 when no item
        // matches.
        list->setCurrentIndex(v.isNull() || !number ? -1 : list->findData(n));
    };
    QObject::connect(dataset, &Dataset::currentChanged, list, sync);
    QObject::connect(dataset, &Dataset::rowChanged, list, sync);
    QObject::connect(dataset, &Dataset::reset, list, sync);
    QObject::connect(dataset, &Dataset::stateChanged, list, sync);
    // Called once here so the list already matches the current row before any signal arrives.
    sync();
}

QToolButton* stepButton(const char* name, bool previous, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(b->style()->standardIcon(previous ? QStyle::SP_ArrowBack : QStyle::SP_ArrowForward));
    b->setToolTip(previous ? QStringLiteral("Sondaggio precedente") : QStringLiteral("Sondaggio successivo"));
    return b;
}

QToolButton* fitButton(const char* name, DataGrid* grid, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("|=|"));
    b->setToolTip(QStringLiteral("Adatta larghezza colonne"));
    QObject::connect(b, &QToolButton::clicked, grid, Guard::wrap([grid] { grid->fit(GridFit::By::User); }));
    return b;
}

QVariantList selectedOrWarn(const DataGrid* grid, const QString& field, const QString& warning)
{
    const QVariantList keys = grid->selectedValues(field);
    if (keys.isEmpty()) {
        Msg::box(warning, QStringLiteral("Folva: controllo selezione"), MsgFlags::Warning);
        // The box is shown first; the Abort exception then ends the calling command without a
        // second message.
        throw Abort();
    }
    return keys;
}

bool confirm(const QString& question)
{
    return Msg::askDestructive(question, QStringLiteral("FOLVA TRESK: richiesta di conferma"), MsgFlags::Question);
}

void readAgain(Dataset& dataset)
{
    // An active dataset is refreshed in place; a closed one is opened, which runs its last
    // statement.
    if (dataset.isActive())
        dataset.refresh();
    else
        dataset.open();
}

bool pollsOrWarn(const Dataset* polls)
{
    // A null pointer, a closed dataset and an open but empty one all lead to the warning.
    if (polls && polls->isActive() && !polls->isEmpty())
        return true;
    Msg::box(QStringLiteral("Non ci sono sondaggi registrati"), QStringLiteral("Folva: controllo sondaggi"),
             MsgFlags::Warning);
    return false;
}

// When Previous is pressed and finds no poll (moved false), Previous is disabled and Next is
// enabled, because a step back is always possible again from the first poll.
void setStepButtons(QToolButton* previousButton, QToolButton* nextButton, bool previous, bool moved)
{
    (previous ? previousButton : nextButton)->setEnabled(moved);
    (previous ? nextButton : previousButton)->setEnabled(true);
}

void withClosing(const std::function<void()>& work, const std::function<void()>& closing)
{
    try {
        work();
    } catch (...) {
        closing();
        throw;
    }
    closing();
}

} // namespace PollWidgets
