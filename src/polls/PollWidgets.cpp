#include "polls/PollWidgets.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "ui/FocusColours.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

// ---------------------------------------------------------------------------
// PollGrid

PollGrid::PollGrid(const char* name, DatasetModel* model, bool multiSelect, QWidget* parent)
    : QTableView(parent), m_ds(model->dataset()), m_model(model)
{
    setObjectName(QLatin1String(name));
    setModel(model);
    UiRoutines::setupListGrid(this, multiSelect);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(UiRoutines::designWidth(this, 23));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { Guard::run([&] { titleClick(c); }); });
    // The grid's current row and the dataset's follow each other; a move the
    // dataset refuses puts the grid back.
    UiRoutines::bindCurrentRow(this, m_ds);
    installEventFilter(this);
    viewport()->installEventFilter(this);
}

bool PollGrid::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == this && event->type() == QEvent::KeyRelease)
        || (watched == viewport() && event->type() == QEvent::MouseButtonRelease))
        Q_EMIT released();
    return QTableView::eventFilter(watched, event);
}

void PollGrid::fit()
{
    UiRoutines::AutoSizeDBGrid(this);
    if (m_afterFit)
        m_afterFit();
}

void PollGrid::titleClick(int column)
{
    const QString field = m_model->fieldOfColumn(column);
    if (m_ds->isActive() && m_ds->recordCount() > 0 && !field.isEmpty()
        && !m_unsortable.contains(field, Qt::CaseInsensitive))
        m_ds->setSortFields({field});
    fit();
}

QList<int> PollGrid::selectedRows() const
{
    return UiRoutines::selectedRows(this);
}

QVariantList PollGrid::selectedValues(const QString& field) const
{
    QVariantList values;
    const int f = m_ds->fieldIndexOrThrow(field);
    for (int r : selectedRows())
        values << m_ds->valueAt(r, f);
    return values;
}

// ---------------------------------------------------------------------------
// PollWidgets

namespace PollWidgets {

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
    for (int n = from; n <= to; ++n)
        c->addItem(QString::number(n), n);
    c->setCurrentIndex(-1);
    UiRoutines::installFocusColours(c, false);
    return c;
}

QToolButton* stepButton(const char* name, bool previous, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(b->style()->standardIcon(previous ? QStyle::SP_ArrowBack : QStyle::SP_ArrowForward));
    b->setToolTip(previous ? QStringLiteral("Sondaggio precedente") : QStringLiteral("Sondaggio successivo"));
    return b;
}

QToolButton* fitButton(const char* name, PollGrid* grid, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("|=|"));
    b->setToolTip(QStringLiteral("Adatta larghezza colonne"));
    QObject::connect(b, &QToolButton::clicked, grid, Guard::wrap([grid] { grid->fit(); }));
    return b;
}

QVariantList selectedOrWarn(const PollGrid* grid, const QString& field, const QString& warning)
{
    const QVariantList keys = grid->selectedValues(field);
    if (keys.isEmpty()) {
        Msg::box(warning, QStringLiteral("Folva: controllo selezione"), MsgFlags::Warning);
        throw Abort();
    }
    return keys;
}

bool confirm(const QString& question)
{
    return Msg::ask(question, QStringLiteral("FOLVA TRESK: richiesta di conferma"), MsgFlags::Question);
}

void readAgain(Dataset& dataset)
{
    if (dataset.isActive())
        dataset.refresh();
    else
        dataset.open();
}

bool pollsOrWarn(const Dataset* polls)
{
    if (polls && polls->isActive() && !polls->isEmpty())
        return true;
    Msg::box(QStringLiteral("Non ci sono sondaggi registrati"), QStringLiteral("Folva: controllo sondaggi"),
             MsgFlags::Warning);
    return false;
}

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

namespace {

class CellStyleDelegate : public QStyledItemDelegate {
public:
    CellStyleDelegate(QObject* parent, std::function<void(QStyleOptionViewItem&)> adjust)
        : QStyledItemDelegate(parent), m_adjust(std::move(adjust))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        m_adjust(*option);
    }

private:
    std::function<void(QStyleOptionViewItem&)> m_adjust;
};

} // namespace

QStyledItemDelegate* cellStyle(QObject* parent, std::function<void(QStyleOptionViewItem&)> adjust)
{
    return new CellStyleDelegate(parent, std::move(adjust));
}

} // namespace PollWidgets
