/*
 * Keeps the names of the eight lists in table LISTEDES and gives the section of the users tab that
 * edits them. The free functions find the newest set of names (greatest DATA) and read its eight
 * texts; other code uses them for list captions. ListNamesRules is attached to the LISTEDES
 * dataset by the panel. It enforces the administrator check on insert, post and delete, stamps and
 * posts each new row at once, and moves to the newest row after every open. The panel binds eight
 * line edits and a read-only date to the dataset through a DataMapper, lists every set in a grid,
 * and sends its navigator buttons and key presses to the commands at the end.
 */
#include "app/ListNamesPanel.h"

#include "ui/DataGrid.h"
#include "app/UserQueries.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/DatasetRules.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "data/ValueFormat.h"
#include "ui/FocusColours.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field of the creation stamp, which is both the row's key and what "newest" is measured by.
const QString kData = QStringLiteral("DATA");

// For k = 3 this gives "L3DES", which serves as the field name, the editor's object name and the
// grid column.
QString nameField(int k)
{
    return QStringLiteral("L%1DES").arg(k);
}

// An empty function counts as "not an administrator", so a panel built without one refuses every
// change.
void refuseUnlessAdmin(const std::function<bool()>& isAdmin)
{
    if (!isAdmin || !isAdmin())
        throw AppError(QStringLiteral("Operazione riservata agli amministratori."),
                       QStringLiteral("Folva: operazione non consentita"));
}

// Store row of the newest set (greatest DATA), -1 when there is none.
int newestStoreRow(const Dataset& ds)
{
    // Scans the store rows (totalCount, storeValue), not only the shown ones. With equal stamps
    // the strict comparison keeps the first row found.
    const int f = ds.fieldIndex(kData);
    if (!ds.isActive() || f < 0)
        return -1;
    int best = -1;
    QDateTime bestStamp;
    for (int r = 0; r < ds.totalCount(); ++r) {
        const QDateTime stamp = ds.storeValue(r, f).toDateTime();
        if (!stamp.isValid())
            continue;   // the row of an insert not yet stamped
        if (best < 0 || stamp > bestStamp) {
            best = r;
            bestStamp = stamp;
        }
    }
    return best;
}

// Only a paste or a printable character counts. Arrows, Tab and lone modifiers have empty or
// non-printable text, so they never create a row.
bool typesSomething(const QKeyEvent* key)
{
    if (key->matches(QKeySequence::Paste))
        return true;
    const QString t = key->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

} // namespace

QStringList currentListNames(const Dataset& listedes)
{
    // Starts as kLists empty texts; a field missing from the dataset leaves its entry empty.
    QStringList names(ListNamesPanel::kLists);
    const int row = newestStoreRow(listedes);
    if (row < 0)
        return names;
    for (int k = 1; k <= ListNamesPanel::kLists; ++k) {
        const int f = listedes.fieldIndex(nameField(k));
        if (f >= 0)
            names[k - 1] = Dataset::displayText(listedes.storeValue(row, f));
    }
    return names;
}

int newestListRow(const Dataset& listedes)
{
    const int store = newestStoreRow(listedes);
    if (store < 0)
        return -1;
    // Translates the store row into its shown index; if no shown row maps to it, the result is -1
    // even though a newest set exists.
    for (int i = 0; i < listedes.recordCount(); ++i)
        if (listedes.storeRowOf(i) == store)
            return i;
    return -1;
}

QString listName(const QStringList& names, int k)
{
    // An index outside 1..size, or a blank or all-space name, falls back to the default: names[2]
    // = "  " gives "LISTA 3".
    const QString name = k >= 1 && k <= names.size() ? names.at(k - 1) : QString();
    return name.trimmed().isEmpty() ? QStringLiteral("LISTA %1").arg(k) : name;
}

QString listName(const Dataset& listedes, int k)
{
    return listName(currentListNames(listedes), k);
}

// ---------------------------------------------------------------------------

namespace {

// The rules of table LISTEDES.
class ListNamesRules final : public DatasetRules {
public:
    explicit ListNamesRules(std::function<bool()> isAdmin) : m_isAdmin(std::move(isAdmin)) {}

    // Runs again on the insert that createFirstRow starts, so a non-administrator cannot add a row
    // by typing.
    void beforeInsert(Dataset&) override { refuseUnlessAdmin(m_isAdmin); }
    // A new set of names is stamped with the moment it was created and
    // written at once, before any name is typed. The stamp keeps its
    // milliseconds, which the server stores exactly: it is the row's key.
    void afterInsert(Dataset& d) override
    {
        d.setValue(kData, QDateTime::currentDateTime());
        d.post();
    }
    void beforePost(Dataset&) override { refuseUnlessAdmin(m_isAdmin); }
    void beforeDelete(Dataset&) override
    {
        // The admin check comes first, so a non-administrator is never asked; answering no throws
        // Abort, which stops the delete.
        refuseUnlessAdmin(m_isAdmin);
        if (!Msg::askDestructive(QStringLiteral("Eliminare la descrizione delle liste selezionata?"),
                      QStringLiteral("FOLVA TRESK: conferma eliminazione descrizione liste")))
            throw Abort();
    }
    // Every open lands on the newest set, so the editors show the names that count rather than the
    // first row.
    void afterOpen(Dataset& d) override
    {
        const int newest = newestListRow(d);
        if (newest >= 0)
            d.moveTo(newest);
    }

private:
    std::function<bool()> m_isAdmin;
};

} // namespace

// m_rules is built from m_isAdmin, which the header declares earlier and so is already set;
// reordering those members would hand the rules an empty function and refuse every change.
ListNamesPanel::ListNamesPanel(Tdm& data, std::function<bool()> isAdmin, QWidget* parent)
    : QGroupBox(parent), m_data(data), m_ds(*data.LISTEDES), m_isAdmin(std::move(isAdmin)),
      m_rules(std::make_unique<ListNamesRules>(m_isAdmin))
{
    setObjectName(QStringLiteral("GroupListe"));
    setTitle(QStringLiteral(" 7.4 Descrizioni assegnate alle 8 liste (32 caratteri max)"));
    m_ds.attachRules(m_rules.get());
    m_ds.setSql(UserQueries::kListNamesSql);

    auto* nav = new DbNavigator(&m_ds, {DbNavigator::Post, DbNavigator::Cancel, DbNavigator::Refresh}, this);
    nav->setObjectName(QStringLiteral("DBNavigatorLISTEDES"));
    // The navigator's own actions are replaced so that posting checks the role and a refresh goes
    // back to the newest set.
    nav->overrideAction(DbNavigator::Post, [this] { postNames(); });
    nav->overrideAction(DbNavigator::Cancel, [this] { cancelNames(); });
    nav->overrideAction(DbNavigator::Refresh, [this] { refreshNames(); });

    m_date = new QDateTimeEdit(this);
    m_date->setObjectName(QStringLiteral("dtpDataListeDes"));
    m_date->setDisplayFormat(ValueFormat::kDateTimeFormat);
    m_date->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // At its minimum, 1 Jan 1900, the editor shows the blank special text; the binder below maps
    // an invalid stamp to that minimum, so a row not yet stamped shows no date.
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_date->setDateTime(m_date->minimumDateTime());
    // The stamp is display only: afterInsert sets it, and the binder's empty second function never
    // writes the widget back.
    m_date->setEnabled(false);

    m_mapper = new DataMapper(&m_ds, this);
    m_mapper->bindCustom(
        m_date, kData,
        [this](const QVariant& v) {
            const QDateTime stamp = v.toDateTime();
            m_date->setDateTime(stamp.isValid() ? stamp : m_date->minimumDateTime());
        },
        {});

    auto* pairs = new QGridLayout;
    for (int k = 1; k <= kLists; ++k) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nameField(k));
        e->setMaxLength(kNameLimit);
        e->setToolTip(QStringLiteral("Descrizione della lista L%1").arg(k));
        UiRoutines::installFocusColours(e, false);
        m_mapper->bind(e, nameField(k));
        // After the mapper's own filter, so that this one sees keys first.
        e->installEventFilter(this);
        m_names.append(e);
        // Two lists share a pair of grid rows, label above editor. For k = 5, pair 2, col 0 puts
        // the label at row 4 and the editor at row 5, first column; k = 6 takes the second column.
        const int pair = (k - 1) / 2;
        const int col = (k - 1) % 2;
        pairs->addWidget(new QLabel(QStringLiteral("L%1").arg(k), this), pair * 2, col);
        pairs->addWidget(e, pair * 2 + 1, col);
    }
    connect(m_mapper, &DataMapper::fieldClicked, this, &ListNamesPanel::fieldClicked);

    // The row picked is the one selected; the rows keep the order of their
    // dates (a title click sorts nothing).
    DatasetModel* model = m_data.dsLISTEDES;
    QList<GridColumn> columns{{kData, QStringLiteral("Data ultima modifica"), 0, ColumnKind::DateTime}};
    for (int k = 1; k <= kLists; ++k)
        columns.append({nameField(k), QStringLiteral("L%1").arg(k), 100, ColumnKind::Text});
    m_grid = new DataGrid(QStringLiteral("DBGridLISTEDES"), model, columns,
                          {.multiSelect = false, .rowHeight = 19, .alternateRows = false, .rowNumbers = true,
                           .selectCurrent = true},
                          this);
    m_grid->setTitleClick({});
    m_grid->setToolTip(QStringLiteral("Ctrl+Canc elimina la descrizione selezionata"));
    // Lets the panel see Ctrl+Del on the grid before the grid handles it.
    m_grid->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(nav);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Data ultima modifica"), this));
    top->addWidget(m_date);
    top->addStretch(1);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(pairs);
    box->addWidget(m_grid, 1);

    connect(&m_ds, &Dataset::currentChanged, this, &ListNamesPanel::updateControls);
    connect(&m_ds, &Dataset::stateChanged, this, &ListNamesPanel::updateControls);
    connect(model, &QAbstractItemModel::modelReset, this, &ListNamesPanel::updateControls);
    // Called once here for the initial state, then on every row move, state change or model reset.
    updateControls();
}

// The rules leave the LISTEDES dataset with the panel.
ListNamesPanel::~ListNamesPanel() = default;

void ListNamesPanel::requireAdmin() const
{
    refuseUnlessAdmin(m_isAdmin);
}

void ListNamesPanel::updateControls()
{
    const bool active = m_ds.isActive();

    // Only the newest set of names is edited here; an older one picked in
    // the grid is shown as it is (it can still be deleted).
    const bool onNewest = active && (m_ds.isEmpty() || m_ds.recNo() == newestListRow(m_ds)
                                     || m_ds.state() == Dataset::State::Insert);
    for (QLineEdit* e : std::as_const(m_names))
        e->setReadOnly(!onNewest);
}

bool ListNamesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_grid) {
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            // The key is consumed whether the delete goes ahead, is refused or is declined.
            Guard::run([this] { deleteCurrent(); });
            return true;
        }
    } else if (m_names.contains(static_cast<QWidget*>(watched))) {
        // Trace on an empty table: createFirstRow inserts, afterInsert stamps and posts, the
        // dataset is no longer empty and false is returned, so the key reaches the editor now
        // bound to the new row. If the insert is refused, the dataset stays empty and the key is
        // swallowed.
        if (m_ds.isActive() && m_ds.isEmpty() && typesSomething(key)) {
            Guard::run([this] { createFirstRow(); });
            // Without a row the keystroke has nowhere to go.
            return m_ds.isEmpty();
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void ListNamesPanel::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Skipped while editing, so showing the panel again never moves away from unsaved changes.
    if (m_ds.isActive() && !m_ds.isEditing())
        Guard::run([this] { goToNewest(); });
}

void ListNamesPanel::createFirstRow()
{
    requireAdmin();
    // A second call, or a keystroke after another editor already created the row, adds nothing.
    if (!m_ds.isEmpty())
        return;
    m_ds.insert();
}

void ListNamesPanel::postNames()
{
    requireAdmin();
    // With nothing pending the Post button does nothing beyond the role check.
    if (m_ds.isEditing())
        m_ds.post();
}

void ListNamesPanel::cancelNames()
{
    // No role check: discarding changes is open to every user.
    m_ds.cancel();
}

void ListNamesPanel::refreshNames()
{
    m_ds.refresh();
    // After the reload the current row may no longer be the newest set, so the panel moves back to
    // it.
    goToNewest();
}

void ListNamesPanel::deleteCurrent()
{
    requireAdmin();
    // If the confirmation is declined, Abort propagates and goToNewest is not reached.
    m_ds.remove();
    goToNewest();
}

void ListNamesPanel::goToNewest()
{
    const int newest = newestListRow(m_ds);
    // Moves only when needed, so no row change is signalled when the current row is already the
    // newest.
    if (newest >= 0 && newest != m_ds.recNo())
        m_ds.moveTo(newest);
}
