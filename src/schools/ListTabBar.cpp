/*
 * Builds the top bar of a list tab and binds it to one DatasetSearch over the grid's dataset. The
 * constructor adds the seven controls, left to right, to one horizontal layout. It connects the
 * field list, the search text, the reset button and the grid's title clicks to the command
 * methods, and the search writes each count it reports into the counter. applyRole swaps the
 * visible navigator; dropSearch and endSession clear the text without counting.
 */
#include "schools/ListTabBar.h"

#include "app/Shell.h"
#include "ui/DataGrid.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "ui/DbNavigator.h"
#include "ui/FocusColours.h"
#include "ui/FormBuilder.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/RowCounter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

DataGrid* ListTabBar::makeGrid(const QString& name, DatasetModel* model, const QList<GridColumn>& columns,
                              QWidget* parent)
{
    // Every list tab gets the same options: 23-pixel rows, titles as rows, columns no narrower
    // than 50 and stretched to the grid's width, and a selection kept by key.
    return new DataGrid(name, model, columns,
                        {.rowHeight = 23, .titlesAsRows = true, .minimumWidth = 50, .stretch = true, .keepSelection = true},
                        parent);
}

// m_search is built in the initializer list on the grid's dataset; its count callback reads
// counter only when it runs, and counter is created further down.
ListTabBar::ListTabBar(DataGrid* grid, const Names& names, const QList<DatasetSearch::Field>& fields,
                       const Texts& texts, QWidget* parent)
    : QWidget(parent),
      m_grid(grid),
      m_ds(grid->dataset()),
      m_search(*grid->dataset(), fields, [this](int n) { counter->setText(QString::number(n)); })
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);

    fitButton = UiRoutines::makeAutoSizeButton(grid, this);
    fitButton->setObjectName(QLatin1String(names.fit));
    // Hidden from collaborators, and refused to them all the same.
    // The tab refuses the changing buttons to collaborators (setChangeCheck).
    adminNavigator = FormBuilder::navigator(names.adminNavigator, m_ds, DbNavigator::allButtons(), this);
    browseNavigator = FormBuilder::navigator(names.browseNavigator, m_ds, DbNavigator::browseButtons(), this);

    fieldList = new QComboBox(this);
    fieldList->setObjectName(QLatin1String(names.fields));
    fieldList->setToolTip(QStringLiteral("Seleziona il campo su cui cercare"));
    fieldList->setPlaceholderText(texts.fieldsPlaceholder);
    for (const DatasetSearch::Field& f : fields)
        fieldList->addItem(f.caption);
    // The combo box and the search get the same index, so they start in agreement; with -1 the
    // combo shows the placeholder and no field is chosen.
    fieldList->setCurrentIndex(texts.firstField);
    m_search.setChosenField(texts.firstField);
    UiRoutines::installFocusColours(fieldList, false);

    searchText = new QLineEdit(this);
    searchText->setObjectName(QLatin1String(names.text));
    searchText->setPlaceholderText(QStringLiteral("Cerca..."));
    searchText->setToolTip(QStringLiteral("Inserisci testo da cercare. Cancella stringa per eliminare il filtro."));
    UiRoutines::installFocusColours(searchText, false);

    resetButton = new QToolButton(this);
    resetButton->setObjectName(QLatin1String(names.reset));
    resetButton->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    resetButton->setToolTip(QStringLiteral("Cancella campo cerca e azzera filtro"));

    counter = new QLabel(QStringLiteral("..."), this);
    counter->setObjectName(QLatin1String(names.counter));
    counter->setToolTip(texts.counterHint);
    UiRoutines::followRowCount(counter, m_ds);

    for (QWidget* w : {static_cast<QWidget*>(fitButton), static_cast<QWidget*>(adminNavigator),
                       static_cast<QWidget*>(browseNavigator), static_cast<QWidget*>(fieldList),
                       static_cast<QWidget*>(searchText), static_cast<QWidget*>(resetButton),
                       static_cast<QWidget*>(counter)})
        m_row->addWidget(w);
    // The stretch keeps the seven controls packed at the left; widgets a tab later adds through
    // row() come after it.
    m_row->addStretch();

    // activated fires only on a user choice, so the setCurrentIndex above does not run
    // fieldChosen; the commands throw, so each runs through Guard.
    connect(fieldList, &QComboBox::activated, this, [this](int field) { Guard::run([&] { fieldChosen(field); }); });
    // textEdited fires only on typing, not on clear(), so resetSearch, dropSearch and endSession
    // never trigger keyReleased; Return applies the same text again.
    connect(searchText, &QLineEdit::textEdited, this, Guard::wrap([this] { keyReleased(); }));
    connect(searchText, &QLineEdit::returnPressed, this, Guard::wrap([this] { keyReleased(); }));
    connect(resetButton, &QToolButton::clicked, this, Guard::wrap([this] { resetSearch(); }));
    // The grid reports a column index, which is turned into that column's field before sorting.
    grid->setTitleClick([this, grid](int column) { sortBy(grid->fieldOfColumn(column)); });
}

void ListTabBar::fieldChosen(int field)
{
    m_search.choose(field, searchText->text());
}

void ListTabBar::keyReleased()
{
    m_search.type(searchText->text());
}

void ListTabBar::resetSearch()
{
    searchText->clear();
    m_search.clear();
}

int ListTabBar::count()
{
    return m_search.count();
}

void ListTabBar::sortBy(const QString& field)
{
    m_search.sortBy(field);
}

void ListTabBar::dropSearch()
{
    searchText->clear();
    // Only an open, filtered dataset is touched; clearing the text emits no textEdited, so the
    // search does not run and nothing is counted.
    if (m_ds->isActive() && m_ds->isFiltered())
        m_ds->setFiltered(false);
}

void ListTabBar::applyRole(bool administrator)
{
    adminNavigator->setVisible(administrator);
    browseNavigator->setVisible(!administrator);
}

void ListTabBar::endSession()
{
    searchText->clear();
    m_search.reset();
    counter->setText(QStringLiteral("..."));
    m_grid->forgetSelection();
}

void ListTabBar::setTypingLimits(const DataMapper& mapper, const QList<QLineEdit*>& edits)
{
    const Dataset* d = mapper.dataset();
    if (!d)
        return;
    for (QLineEdit* e : edits) {
        const int f = d->fieldIndex(mapper.fieldOf(e));
        // A field not found, or one without a positive length, leaves the edit's limit as it was;
        // a column of length 40 gives setMaxLength(40).
        if (f >= 0 && d->field(f).length > 0)
            e->setMaxLength(d->field(f).length);
    }
}
