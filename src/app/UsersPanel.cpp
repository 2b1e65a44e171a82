/*
 * Builds section 7.1, the editor of table UTN: a navigator, three edits bound through a
 * DataMapper, a role combo and a grid, all over the same dataset. Every navigator button is
 * redirected to a panel command. Each command except cancel and refresh first checks `isAdmin`.
 * The UserRules attached to the dataset then check again on insert, post and delete. They ask the
 * server through UserStore and stop the operation with Abort after showing a message.
 * updateControls keeps the role combo on the current row whenever the dataset or its model
 * changes.
 */
#include "app/UsersPanel.h"

#include "ui/DataGrid.h"
#include "app/UserQueries.h"
#include "app/UserStore.h"
#include "ui/DataMapper.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/DatasetRules.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "ui/FocusColours.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These are the UTN field names and the two codes that LEV takes. Combo items 0 and 1 map to
// kAdmin and kCollaborator.
const QString kUsn = QStringLiteral("USN");
const QString kPsw = QStringLiteral("PSW");
const QString kLev = QStringLiteral("LEV");
const QString kAdmin = QStringLiteral("A");
const QString kCollaborator = QStringLiteral("C");
const QString kRequiredTitle = QStringLiteral("FOLVA TRESK: verifica campi obbligatori");
const QString kDeleteTitle = QStringLiteral("FOLVA TRESK: conferma eliminazione utente");

// Throws AppError unless a role test is set and it answers true. An empty std::function counts as
// not an administrator.
void refuseUnlessAdmin(const std::function<bool()>& isAdmin)
{
    if (!isAdmin || !isAdmin())
        throw AppError(QStringLiteral("Operazione riservata agli amministratori."),
                       QStringLiteral("Folva: operazione non consentita"));
}

// A value counts as missing when it is null or only whitespace, so a field holding just spaces
// fails the required check.
bool blank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Stored values of the row being edited (before what was typed).
QVariant storedValue(const Dataset& ds, const QString& field)
{
    // recNo is a position in the view, and storeRowOf turns it into the index of the stored row.
    // fieldIndexOrThrow throws on an unknown field rather than reading some other column.
    return ds.storeRow(ds.storeRowOf(ds.recNo())).value(ds.fieldIndexOrThrow(field));
}

// The rules of table UTN. A refusal by the server keeps the typed row and
// reaches the application's handler with the server's reason.
class UserRules final : public DatasetRules {
public:
    // Keeps its own copy of the role test. The data module is held by reference, so it must
    // outlive the rules.
    UserRules(Tdm& data, std::function<bool()> isAdmin) : m_data(data), m_isAdmin(std::move(isAdmin)) {}

    void beforeInsert(Dataset&) override { refuseUnlessAdmin(m_isAdmin); }
    void beforePost(Dataset& ds) override;
    void beforeDelete(Dataset& ds) override;

private:
    Tdm& m_data;
    std::function<bool()> m_isAdmin;
};

// The checks run in a fixed order, and the first failure aborts the post: administrator role, then
// the three required fields, then a unique user name, then the last administrator's role.
void UserRules::beforePost(Dataset& ds)
{
    refuseUnlessAdmin(m_isAdmin);
    // A missing field throws away the whole edit with cancel before aborting, so the incomplete
    // row does not stay pending.
    if (blank(ds.value(kUsn)) || blank(ds.value(kPsw)) || blank(ds.value(kLev))) {
        Msg::box(QStringLiteral("Per poter salvare devi prima completare tutti i tre campi obbligatori."),
                 kRequiredTitle, MsgFlags::Error);
        ds.cancel();
        throw Abort();
    }
    // On insert there is no stored row yet, so the name is counted against every user. On edit the
    // name is checked only when USN changed, and the user's own stored name and password are left
    // out of the count.
    const bool inserting = ds.state() == Dataset::State::Insert;
    if (inserting || ds.isFieldModified(kUsn)) {
        const QString name = ds.text(kUsn);
        UserStore store(m_data);
        // Example: renaming ROSSI to BIANCHI counts users named BIANCHI other than the one stored
        // as ROSSI. A single such user makes others 1, and the post stops.
        const int others = inserting ? store.usersNamed(name)
                                     : store.otherUsersNamed(name, storedValue(ds, kUsn), storedValue(ds, kPsw));
        if (others > 0) {
            Msg::box(QStringLiteral("Il nome utente \"%1\" è già assegnato a un altro utente: scegline un altro.").arg(name),
                     QStringLiteral("FOLVA TRESK: verifica nome utente"), MsgFlags::Warning);
            throw Abort();
        }
    }
    // Only a stored row can have been the last administrator. The count leaves out the stored
    // user. With administrators X and Y, demoting X finds 1 and passes; with X alone it finds 0
    // and is refused. storedRole is read once so it can be written back below.
    if (!inserting) {
        const QString storedRole = storedValue(ds, kLev).toString();
        if (storedRole == kAdmin && ds.text(kLev) != kAdmin
            && UserStore(m_data).otherAdministrators(storedValue(ds, kUsn), storedValue(ds, kPsw)) == 0) {
            Msg::box(QStringLiteral("Il ruolo dell'utente \"%1\" non può essere cambiato: è l'unico amministratore.")
                         .arg(storedValue(ds, kUsn).toString()),
                     QStringLiteral("FOLVA TRESK: verifica ruolo utente"), MsgFlags::Warning);
            // The role goes back; anything else typed into the row stays.
            if (ds.isFieldModified(kUsn) || ds.isFieldModified(kPsw))
                ds.setValue(kLev, storedRole);
            else
                ds.cancel();
            throw Abort();
        }
    }
}

// Reads the row's current values rather than the stored ones. The last-administrator rule is
// checked before the question, so a refused delete never asks for confirmation. Answering no to
// the question also aborts.
void UserRules::beforeDelete(Dataset& ds)
{
    refuseUnlessAdmin(m_isAdmin);
    if (ds.text(kLev) == kAdmin && UserStore(m_data).otherAdministrators(ds.value(kUsn), ds.value(kPsw)) == 0) {
        Msg::box(QStringLiteral("L'utente \"%1\" non può essere eliminato: è l'unico amministratore.").arg(ds.text(kUsn)),
                 kDeleteTitle, MsgFlags::Warning);
        throw Abort();
    }
    if (!Msg::askDestructive(QStringLiteral("Eliminare l'utente selezionato?"), kDeleteTitle))
        throw Abort();
}

} // namespace

// m_rules is built from m_isAdmin after the move into it. This works because m_isAdmin is declared
// before m_rules, and members initialise in declaration order.
UsersPanel::UsersPanel(Tdm& data, std::function<bool()> isAdmin, QWidget* parent)
    : QGroupBox(parent), m_data(data), m_utn(*data.UTN), m_isAdmin(std::move(isAdmin)),
      m_rules(std::make_unique<UserRules>(data, m_isAdmin))
{
    setObjectName(QStringLiteral("GroupUtenti"));
    setTitle(QStringLiteral(" 7.1 Utenti"));
    // The rules are attached before the SQL is set. The panel keeps ownership through m_rules.
    m_utn.attachRules(m_rules.get());
    m_utn.setSql(UserQueries::kUsersSql);

    // -- navigator ----------------------------------------------------------------
    m_nav = new DbNavigator(&m_utn, {DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Post, DbNavigator::Cancel,
                                     DbNavigator::Refresh},
                            this);
    m_nav->setObjectName(QStringLiteral("NavUTN"));
    // Each button runs the panel's command instead of the dataset's own action, so the command's
    // requireAdmin call cannot be bypassed from the navigator.
    m_nav->overrideAction(DbNavigator::Insert, [this] { insertUser(); });
    m_nav->overrideAction(DbNavigator::Delete, [this] { deleteUser(); });
    m_nav->overrideAction(DbNavigator::Post, [this] { postUser(); });
    m_nav->overrideAction(DbNavigator::Cancel, [this] { cancelUser(); });
    m_nav->overrideAction(DbNavigator::Refresh, [this] { refreshUsers(); });

    m_bMostraTutti = new QPushButton(QStringLiteral("Mostra tutti"), this);
    m_bMostraTutti->setObjectName(QStringLiteral("bMostraTuttiUtenti"));
    m_bMostraTutti->setToolTip(QStringLiteral("Mostra tutti gli utenti"));

    // The edits must exist before the layout below sizes and places them.
    buildFields();

    // -- grid ----------------------------------------------------------------------
    // The current user is the one row selected; the row numbers at the left.
    DatasetModel* model = m_data.dsUTN;
    // The column list is static: it is built once and shared by every panel instance.
    static const QList<GridColumn> columns = {
        {kUsn, QStringLiteral("Nome utente"), 100, ColumnKind::Code},
        {kPsw, QStringLiteral("Password"), 100, ColumnKind::Password},
        {kLev, QStringLiteral("Ruolo"), 100, ColumnKind::Code},
    };
    m_grid = new DataGrid(QStringLiteral("DBGridUTN"), model, columns,
                          {.rowHeight = 19, .alternateRows = false, .rowNumbers = true, .selectCurrent = true}, this);
    // The panel filters the grid's key presses so that Ctrl+Del becomes deleteUser.
    m_grid->installEventFilter(this);

    // -- layout --------------------------------------------------------------------
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_nav);
    bar->addStretch(1);
    bar->addWidget(m_bMostraTutti);

    // The fields sit under their words of the one caption.
    auto* caption = new QLabel(QStringLiteral(" Nome utente *         Password *               Ruolo *"), this);
    const QFontMetrics fm = caption->fontMetrics();
    // Each edit is as wide as its words in the caption, less the 4-pixel horizontal spacing, so it
    // sits under them. The caption spans four columns, and column 4 stretches to keep the row at
    // the left.
    m_usn->setFixedWidth(fm.horizontalAdvance(QStringLiteral(" Nome utente *         ")) - 4);
    m_psw->setFixedWidth(fm.horizontalAdvance(QStringLiteral("Password *               ")) - 4);
    m_lev->setFixedWidth(fm.horizontalAdvance(QStringLiteral("Ruolo *")));
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->addWidget(caption, 0, 0, 1, 4);
    fields->addWidget(m_usn, 1, 0);
    fields->addWidget(m_psw, 1, 1);
    fields->addWidget(m_lev, 1, 2);
    fields->addWidget(m_cbRuolo, 1, 3);
    fields->setColumnStretch(4, 1);

    auto* box = new QVBoxLayout(this);
    box->addLayout(bar);
    box->addLayout(fields);
    box->addWidget(m_grid, 1);

    // -- commands ------------------------------------------------------------------
    connect(m_bMostraTutti, &QPushButton::clicked, this, Guard::wrap([this] { showAllUsers(); }));
    // activated fires only on a user's choice, not when updateControls sets the index, so showing
    // a row never writes to it.
    connect(m_cbRuolo, &QComboBox::activated, this, [this](int index) { Guard::run([&] { chooseRole(index); }); });
    m_grid->setTitleClick([this](int column) { sortByColumn(column); });
    // Any of these four signals can move or change the current row, and each one refreshes the
    // role combo.
    connect(&m_utn, &Dataset::currentChanged, this, &UsersPanel::updateControls);
    connect(&m_utn, &Dataset::stateChanged, this, &UsersPanel::updateControls);
    connect(&m_utn, &Dataset::rowChanged, this, &UsersPanel::updateControls);
    connect(model, &QAbstractItemModel::modelReset, this, &UsersPanel::updateControls);
    // Fills the combo for whichever row is already current when the panel is built.
    updateControls();
}

// The rules leave the UTN dataset with the panel.
UsersPanel::~UsersPanel() = default;

// Builds the three edits and the role combo, and binds the edits to UTN. The combo is not bound:
// updateControls and chooseRole drive it instead. USN and PSW are capped at 8 characters and LEV
// at 1.
void UsersPanel::buildFields()
{
    m_usn = new QLineEdit(this);
    m_usn->setObjectName(QStringLiteral("USN_U"));
    m_usn->setToolTip(QStringLiteral("Nome utente"));
    m_usn->setMaxLength(8);
    m_psw = new QLineEdit(this);
    m_psw->setObjectName(QStringLiteral("PSW_U"));
    m_psw->setToolTip(QStringLiteral("Password"));
    m_psw->setMaxLength(8);
    m_psw->setEchoMode(QLineEdit::Password);
    m_lev = new QLineEdit(this);
    m_lev->setObjectName(QStringLiteral("LEV"));
    m_lev->setToolTip(QStringLiteral("Ruolo"));
    m_lev->setMaxLength(1);
    m_cbRuolo = new QComboBox(this);
    m_cbRuolo->setObjectName(QStringLiteral("cbRuoloUtente"));
    m_cbRuolo->addItems({QStringLiteral("A = Amministratore"), QStringLiteral("C = Collaboratore")});
    m_cbRuolo->setPlaceholderText(QStringLiteral("Inserisci ruolo"));
    m_cbRuolo->setCurrentIndex(-1);
    m_cbRuolo->setToolTip(QStringLiteral("Seleziona e inserisci il ruolo dell'utente"));

    UiRoutines::installFocusColours(m_usn, false);
    UiRoutines::installFocusColours(m_psw, false);
    UiRoutines::installFocusColours(m_cbRuolo, false);
    UiRoutines::installFocusColours(m_lev, true);

    m_mapper = new DataMapper(&m_utn, this);
    m_mapper->bind(m_usn, kUsn);
    m_mapper->bind(m_psw, kPsw);
    // LEV is bound read-only, so the role can change only through the combo.
    m_mapper->bind(m_lev, kLev, true);
    connect(m_mapper, &DataMapper::fieldClicked, this, &UsersPanel::fieldClicked);
}

// Ctrl+Del in the grid deletes the current user and consumes the key. Every other event goes on to
// the base filter.
bool UsersPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            Guard::run([this] { deleteUser(); });
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void UsersPanel::requireAdmin() const
{
    refuseUnlessAdmin(m_isAdmin);
}

void UsersPanel::updateControls()
{
    const bool active = m_utn.isActive();
    // (recNo is checked against the rows: a reset may announce itself
    // before the current row has been moved onto the new rows.)
    const bool hasRow = active && m_utn.recNo() >= 0 && m_utn.recNo() < m_utn.recordCount();

    // The role combo shows the current user's role; anything but "A" and
    // "C" shows none.
    const QString role = hasRow ? m_utn.text(kLev) : QString();
    // Index -1 empties the combo so its placeholder shows.
    m_cbRuolo->setCurrentIndex(role == kAdmin ? 0 : (role == kCollaborator ? 1 : -1));
}

// Focus moves first so the user-name edit is ready for typing once the new row appears.
void UsersPanel::insertUser()
{
    requireAdmin();
    m_usn->setFocus();
    m_utn.insert();
}

void UsersPanel::deleteUser()
{
    requireAdmin();
    m_utn.remove();
}

// When nothing is being edited, the post does nothing instead of reaching the dataset.
void UsersPanel::postUser()
{
    requireAdmin();
    if (m_utn.isEditing())
        m_utn.post();
}

// Cancel and refresh ask for no role. They only drop pending edits or reread the rows.
void UsersPanel::cancelUser()
{
    m_utn.cancel();
}

void UsersPanel::refreshUsers()
{
    m_utn.refresh();
}

// Closes and reopens the dataset on the full users query, which replaces whatever query it had and
// rereads every row.
void UsersPanel::showAllUsers()
{
    requireAdmin();
    m_utn.close();
    m_utn.open(UserQueries::kUsersSql);
}

// Enters edit mode if needed, writes A for index 0 or C for index 1, then calls SaveUTN at once.
// Any other index writes no value but still enters edit mode and saves.
void UsersPanel::chooseRole(int index)
{
    requireAdmin();
    if (!m_utn.isEditing())
        m_utn.edit();
    if (index == 0)
        m_utn.setValue(kLev, kAdmin);
    else if (index == 1)
        m_utn.setValue(kLev, kCollaborator);
    m_data.SaveUTN();
}

void UsersPanel::sortByColumn(int column)
{
    // Never by the masked passwords: the order would tell something about them.
    m_grid->sortByTitle(column);
}
