/*
 * Builds one log sub-tab from a Names set, so the voters page and the archive-access page share
 * one layout and differ only in table, key column, widget names and texts. The grid shows the
 * dataset the module holds for that table. Showing the page reads it again with the statement last
 * set, while a picker choice reopens it with every poll's rows or one poll's rows, and each path
 * ends by clearing the selection, fitting the columns and counting. Deleting groups the selected
 * keys by poll, writes through PollStore, names the rows found already gone, then refreshes.
 */
#include "polls/PollLogPage.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "polls/PollPicker.h"
#include "polls/PollQueries.h"
#include "polls/PollStore.h"
#include "ui/MissingRows.h"
#include "polls/PollWidgets.h"
#include "ui/Guard.h"
#include "ui/RowCounter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PollWidgets;

// The object names here must match the members the header lists for the voters page, and the
// question and warning texts are the ones deleteSelected shows.
PollLogPage::Names PollLogPage::voters()
{
    return {"POLLUSER",
            "ID_USER",
            "LabelNumPollUser",
            QStringLiteral("Numero votanti visualizzati in tabella"),
            "DBNavigatorPOLLUSER",
            "bAutoSizeDBGridPOLLUSER",
            "cbSelPollByTitle5",
            "bCancellaVotantiSel",
            QStringLiteral("Elimina gli iscritti selezionati dall'elenco dei votanti"),
            "cbMostraPasswordPOLLUSER",
            QStringLiteral(" 6.4.1 Elenco degli iscritti che hanno votato nel sondaggio selezionato"),
            "DBGridPOLLUSER",
            QStringLiteral("Data votazione"),
            QStringLiteral("Seleziona almeno un votante"),
            QStringLiteral("Sicuro di voler cancellare gli iscritti selezionati che hanno votato")};
}

PollLogPage::Names PollLogPage::archiveLog()
{
    return {"POLLLOG",
            "ID_LOG",
            "LabelNumPollLog",
            QStringLiteral("Numero iscritti visualizzati in tabella"),
            "DBNavigatorPOLLLOG",
            "bAutoSizeDBGridPOLLLOG",
            "cbSelPollByTitle6",
            "bCancellaLogSel",
            QStringLiteral("Elimina gli iscritti selezionati dall'elenco dei log"),
            "cbMostraPasswordPOLLLOG",
            QStringLiteral(" 6.5.1 Elenco degli iscritti che hanno visionato i risultati dall'archivio sondaggi"),
            "DBGridPOLLLOG",
            QStringLiteral("Data accesso"),
            QStringLiteral("Seleziona almeno un iscritto"),
            QStringLiteral("Sicuro di voler cancellare i log selezionati?")};
}

PollLogPage::PollLogPage(const Names& names, Shell* window, Tdm* module, ContextMenuKeeper* keeper, QWidget* tab,
                         QWidget* parent)
    : QWidget(parent), m_names(names), m_window(window), m_dm(module)
{
    const QString table = QLatin1String(names.table);
    setObjectName(QStringLiteral("PollLogPage") + table);
    m_ds = module->dataset(table);
    // Only the name POLLUSER selects dsPOLLUSER; any other table name, POLLLOG included, gets
    // dsPOLLLOG.
    m_model = table == QLatin1String("POLLUSER") ? module->dsPOLLUSER : module->dsPOLLLOG;

    using K = ColumnKind;
    // The DATA column takes its title from names, so it reads "Data votazione" on the voters page
    // and "Data accesso" on the archive page.
    QList<GridColumn> columns{{QStringLiteral("COGN"), QStringLiteral("Cognome"), 0, K::Text},
                              {QStringLiteral("NOME"), QStringLiteral("Nome"), 0, K::Text},
                              {QStringLiteral("GRADO"), QStringLiteral("Grado scolastico"), 0, K::Text},
                              {QStringLiteral("USN"), QStringLiteral("Username"), 0, K::Code},
                              {QStringLiteral("PSW"), QStringLiteral("Password"), 0, K::Password},
                              {QStringLiteral("DATA"), names.dateTitle, 0, K::DateTime}};
    // Only POLLLOG gets the access total, placed after DATA and before the keys, so the archive
    // grid has 9 columns and the voters grid 8.
    if (table == QLatin1String("POLLLOG"))
        columns.append({QStringLiteral("TOTACC"), QStringLiteral("Tot. accessi"), 0, K::Number});
    columns.append({QStringLiteral("ID_POLL"), QStringLiteral("ID sondaggio"), 0, K::Key});
    // The row's own key column comes last; deleteSelected reads it by names.key and MissingRows
    // looks rows up by it together with ID_POLL.
    columns.append({QLatin1String(names.key), QStringLiteral("ID"), 0, K::Key});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    grid = makeGrid(names.grid, m_model, columns, {}, this);

    auto* bar = new QHBoxLayout;
    counter = new QLabel(QStringLiteral("..."), this);
    counter->setObjectName(QLatin1String(names.counter));
    counter->setToolTip(names.counterHint);
    counter->setMinimumWidth(60);
    QFont bold = counter->font();
    bold.setBold(true);
    counter->setFont(bold);
    UiRoutines::followRowCount(counter, m_ds);
    navigator = FormBuilder::navigator(names.navigator, m_ds, browseRefreshButtons(), this,
                                       [w = m_window] { w->requireAdmin(); }, FormBuilder::MoveHints::Long);
    fitButton = PollWidgets::fitButton(names.fitButton, grid, this);
    // withAll is true, so the picker's menu opens with the TUTTI entry, and its titles come from
    // the module's POLL dataset.
    picker = new PollPicker(names.picker, true, module->POLL, keeper, tab, this);
    deleteButton = button(names.deleteButton, QStringLiteral("Elimina"), names.deleteHint, this);
    showPasswords = new QCheckBox(QStringLiteral("Mostra password"), this);
    showPasswords->setObjectName(QLatin1String(names.showPasswords));
    showPasswords->setToolTip(QStringLiteral("Mostra le password degli iscritti (solo amministratori)"));
    for (QWidget* w : std::initializer_list<QWidget*>{counter, navigator, fitButton, picker, deleteButton, showPasswords})
        bar->addWidget(w);
    bar->addStretch();
    layout->addLayout(bar);
    layout->addWidget(heading(names.heading, this));
    layout->addWidget(grid, 1);

    connect(picker, &PollPicker::chosen, this, [this](qint64 key) { choose(key); });
    connect(deleteButton, &QPushButton::clicked, this, Guard::wrap([this] { deleteSelected(); }));
    connect(showPasswords, &QCheckBox::toggled, this, [this](bool on) { Guard::run([&] { showPasswordsToggled(on); }); });
    // The page starts as for a non-administrator: delete button and password box hidden and the
    // box cleared.
    applyRole(false);
}

void PollLogPage::show()
{
    // Keeps whichever statement choose opened last, all rows or one poll's rows.
    readAgain(*m_ds);
    grid->clearSelection();
    grid->fit();
    count();
}

void PollLogPage::count()
{
    // An inactive or empty dataset shows 0 and moves no cursor; otherwise the count is shown and
    // the first row made current.
    if (!m_ds->isActive() || m_ds->isEmpty()) {
        counter->setText(QStringLiteral("0"));
        return;
    }
    counter->setText(QString::number(m_ds->recordCount()));
    m_ds->first();
}

void PollLogPage::choose(qint64 key)
{
    const QString table = QLatin1String(m_names.table);
    // kAll opens the statement over every poll; any other key is bound as the one parameter of the
    // per-poll statement.
    if (key == PollPicker::kAll) {
        m_ds->open(PollQueries::logRowsSql(table));
    } else {
        Dataset& polls = *m_dm->POLL;
        // A poll gone since the menu was built: the current poll's rows.
        if (!PollPicker::locate(polls, key) && polls.recNo() >= 0)
            key = polls.value(QStringLiteral("ID")).toLongLong();
        m_ds->open(PollQueries::logRowsOfPollSql(table), {key});
    }
    grid->clearSelection();
    grid->fit();
    count();
}

void PollLogPage::deleteSelected()
{
    m_window->requireAdmin();
    // Each selected row by its poll and its key: a voter's rows in other
    // polls stay. The table has no rules: keyed statements, then a reload
    // (Tdm.h, bulk writes).
    const QVariantList polls = grid->selectedValues(QStringLiteral("ID_POLL"));
    const QVariantList keys = selectedOrWarn(grid, QLatin1String(m_names.key), m_names.noneSelected);
    if (!confirm(m_names.question))
        throw Abort();
    // Keys 7 and 9 selected in poll 3 and key 7 in poll 4 give {3: [7, 9], 4: [7]}, so each
    // deletion is bound to its own poll.
    QMap<qint64, QVariantList> byPoll;
    for (int i = 0; i < keys.size(); ++i)
        byPoll[polls.value(i).toLongLong()].append(keys[i]);
    // The returned map holds, per poll, the keys found no longer present.
    const QMap<qint64, QVariantList> gone =
        PollStore(*m_dm).deleteLogRows(QLatin1String(m_names.table), QLatin1String(m_names.key), byPoll);
    // Rows another workstation deleted first are named while still loaded.
    QStringList missing;
    // Names are built before the refresh below, which would drop the rows whose surname and name
    // are read here; each gets its poll number, as "Rossi Mario (sondaggio 3)".
    for (auto it = gone.cbegin(); it != gone.cend(); ++it)
        for (const QVariant& k : it.value())
            missing << MissingRows::rowName(*m_ds,
                                            {{QStringLiteral("ID_POLL"), it.key()}, {QLatin1String(m_names.key), k}},
                                            {QStringLiteral("COGN"), QStringLiteral("NOME")}) +
                           QStringLiteral(" (sondaggio %1)").arg(it.key());
    m_ds->refresh();
    grid->clearSelection();
    count();
    // The report receives the number of rows selected and the names that could not be deleted.
    MissingRows::report(int(keys.size()), missing, MissingRows::Action::Deleted,
                        QStringLiteral("FOLVA TRESK: righe selezionate"));
}

void PollLogPage::showPasswordsToggled(bool on)
{
    // Unchecking with signals blocked keeps this handler from running again for the reset before
    // requireAdmin is asked.
    if (on && !m_window->isAdmin()) {
        const QSignalBlocker block(showPasswords);
        showPasswords->setChecked(false);
        m_window->requireAdmin();
    }
    grid->setPasswordsShown(on);
}

void PollLogPage::applyRole(bool administrator)
{
    // Both administrator controls follow the role; unchecking the box goes through the toggled
    // handler with false.
    deleteButton->setVisible(administrator);
    showPasswords->setVisible(administrator);
    if (!administrator)
        showPasswords->setChecked(false);   // masks the passwords again
}

void PollLogPage::resetSession()
{
    // The counter returns to the same placeholder as at construction until the next count.
    counter->setText(QStringLiteral("..."));
    showPasswords->setChecked(false);
    grid->clearSelection();
}
