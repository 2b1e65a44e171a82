/*
 * Builds the members filter bar in the window's Filter slot and drives MembersArea's member list
 * from it. Each command follows the same path: it reloads ISC through openMembers (or, for grades,
 * also filters the loaded rows client-side), refreshes the counter with ContaIscritti and names
 * the active view in LabelSelezione. The predefined-selection menu is built once from
 * MemberQueries::selections(). On every opening, preparePopMenu renames the mailing-list items and
 * blanks the labels, saving what they showed so that restoreLabels can bring it back when a choice
 * loads nothing or fails.
 */
#include "members/MemberFilterPanel.h"

#include "app/ListNamesPanel.h"
#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberSearchBar.h"
#include "members/MemberStore.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "ui/GridRoutines.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/ValueMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QBoxLayout>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace MemberQueries;

namespace {

// The label shown after the "Selezionati" button has reloaded the selected rows.
const QString kSelectedLabel = QStringLiteral("SELEZIONATI");

} // namespace

MemberFilterPanel::MemberFilterPanel(MembersArea& area, Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_area(area), m_window(window), m_dm(module)
{
    buildBar();
    const QString gradeHint = QStringLiteral("Seleziona uno o più ordini di scuola e fai clic su Applica");
    for (QCheckBox* box : cbGrado) {
        box->setToolTip(gradeHint);
        box->setChecked(false);
    }
    bTogglecbOrdine->setToolTip(
        QStringLiteral("Seleziona/deseleziona le 4 caselle di controllo per gli ordini di scuola"));
    bEsegui->setToolTip(QStringLiteral("Esegui il filtro per ordini di scuola"));
    connect(bEsegui, &QPushButton::clicked, this, Guard::wrap([this] { bEseguiClick(); }));
    connect(bTogglecbOrdine, &QToolButton::clicked, this, Guard::wrap([this] { bTogglecbOrdineClick(); }));

    buildMenu();
    // InstantPopup: a press anywhere on the button opens PopMenu at once, with no separate arrow.
    bSelezionaIscritti->setMenu(PopMenu);
    bSelezionaIscritti->setPopupMode(QToolButton::InstantPopup);

    LabelNumIscritti->setToolTip(QStringLiteral("Numero di iscritti visualizzati in tabella"));
    LabelSelezione->setToolTip(QStringLiteral("Numero e/o nome del filtro attivo"));
    LabelPercentuale->setToolTip(QStringLiteral("Percentuali paganti"));

    MembersTable* table = area.table();
    connect(table->bSelezionati, &QPushButton::clicked, this, Guard::wrap([this] { bSelezionatiClick(); }));
    connect(table->bPrima, &QPushButton::clicked, this,
            Guard::wrap([this] { bFiltraPerUltimaModificaClick(DateFilter::Before); }));
    connect(table->bDopo, &QPushButton::clicked, this,
            Guard::wrap([this] { bFiltraPerUltimaModificaClick(DateFilter::After); }));
    connect(table->bUguale, &QPushButton::clicked, this,
            Guard::wrap([this] { bFiltraPerUltimaModificaClick(DateFilter::On); }));
}

void MemberFilterPanel::buildMenu()
{
    // Parented to the window's widget, which owns and deletes it as a Qt child.
    PopMenu = new QMenu(m_window->window());
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    QFont f = QApplication::font("QMenu");
    f.setPointSize(ValueMenu::kPointSize);
    PopMenu->setFont(f);
    // One submenu per group name, created the first time that group appears, so submenus keep the
    // order of first appearance in selections(); a selection without a group goes straight into
    // PopMenu.
    QMap<QString, QMenu*> groups;
    for (const Selection& s : selections()) {
        QMenu* target = PopMenu;
        if (!s.group.isEmpty()) {
            QMenu*& sub = groups[s.group];
            if (!sub) {
                sub = PopMenu->addMenu(s.group);
                sub->setFont(f);
            }
            target = sub;
        }
        // The action's data carries the selection's tag, which item() and ShowTag look up; the
        // "label" property keeps the caption as written, and ShowTag copies it into
        // LabelSelezione.
        QAction* a = target->addAction(ValueMenu::literalCaption(s.caption));
        a->setData(s.tag);
        a->setProperty("label", s.caption);
        connect(a, &QAction::triggered, this, [this, a] { Guard::run([&] { ShowTag(a); }); });
    }
    // aboutToShow fires before every opening, so the list names and the saved labels are refreshed
    // each time.
    connect(PopMenu, &QMenu::aboutToShow, this, Guard::wrap([this] { preparePopMenu(); }));
}

void MemberFilterPanel::buildBar()
{
    // The controls are parented to the layout's widget, so they live and die with the filter bar.
    QBoxLayout* row = m_window->slot(Shell::Slot::Filter);
    QWidget* bar = row->parentWidget();
    // Sets the object name and hands back the same pointer with its own type, so creation and
    // naming fit in one expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    bTogglecbOrdine = named(new QToolButton(bar), "bTogglecbOrdine");
    bTogglecbOrdine->setText(QStringLiteral("V"));
    row->addWidget(bTogglecbOrdine);
    const QStringList grades{QStringLiteral("INFANZIA"), QStringLiteral("PRIMARIA"), QStringLiteral("SEC. I GRADO"),
                             QStringLiteral("SEC. II GRADO")};
    for (int i = 0; i < 4; ++i) {
        cbGrado[i] = new QCheckBox(grades[i], bar);
        // Object names cb1 to cb4 follow index + 1; index i stands for kGrades[i] in bEseguiClick.
        cbGrado[i]->setObjectName(QStringLiteral("cb%1").arg(i + 1));
        row->addWidget(cbGrado[i]);
    }
    bEsegui = named(new QPushButton(QStringLiteral("Esegui"), bar), "bEsegui");
    bSelezionaIscritti = named(new QToolButton(bar), "bSelezionaIscritti");
    bSelezionaIscritti->setText(QStringLiteral("Seleziona"));
    row->addWidget(bEsegui);
    row->addWidget(bSelezionaIscritti);
    row->addSpacing(16);
    LabelNumIscritti = named(new QLabel(QStringLiteral("..."), bar), "LabelNumIscritti");
    LabelSelezione = named(new QLabel(QStringLiteral("..."), bar), "LabelSelezione");
    LabelPercentuale = named(new QLabel(QStringLiteral("."), bar), "LabelPercentuale");
    QFont bold = LabelNumIscritti->font();
    bold.setBold(true);
    LabelNumIscritti->setFont(bold);
    row->addWidget(LabelNumIscritti);
    row->addSpacing(12);
    row->addWidget(LabelSelezione);
    row->addSpacing(12);
    row->addWidget(LabelPercentuale);
}

QAction* MemberFilterPanel::item(int tag) const
{
    // findChildren searches recursively, so items inside group submenus are found too; submenu
    // entries (a->menu() non-null) and actions without data are skipped, and the first match wins.
    const QList<QAction*> all = PopMenu->findChildren<QAction*>();
    for (QAction* a : all)
        if (!a->menu() && a->data().isValid() && a->data().toInt() == tag)
            return a;
    return nullptr;
}

// -- grade filter ---------------------------------------------------------------

void MemberFilterPanel::bTogglecbOrdineClick()
{
    // A toggle across all four boxes: if any box is ticked, all are cleared; if none is, all are
    // ticked.
    bool any = false;
    for (QCheckBox* box : cbGrado)
        any = any || box->isChecked();
    for (QCheckBox* box : cbGrado)
        box->setChecked(!any);
}

void MemberFilterPanel::bEseguiClick()
{
    // Ticked boxes map by index to kGrades; e.g. ticking cb2 and cb4 gives {kGrades[1],
    // kGrades[3]}.
    QStringList grades;
    for (int i = 0; i < 4; ++i)
        if (cbGrado[i]->isChecked())
            grades << kGrades[i];
    if (grades.isEmpty()) {
        Msg::box(QStringLiteral("Non ci sono ordini di scuola selezionati"),
                 QStringLiteral("Folva: controllo ordini di scuola"), MsgFlags::Warning);
        return;
    }
    Dataset& d = *m_dm->ISC;
    // The load comes first: openMembers switches the client-side filter off for the new rows by
    // default, so the grade predicate must be set after it.
    m_area.openMembers(kGradeSql);
    d.setFilter(gradePredicate(d.fieldIndexOrThrow(QStringLiteral("GRADO")), grades));
    d.setFiltered(true);
    LabelSelezione->setText(QStringLiteral("ISCRITTI PER ORDINE DI SCUOLE SELEZIONATE (SENZA ATA)"));
    // Only the PAGANTI selections of the menu fill the percentage line, so a grade filter empties
    // it.
    LabelPercentuale->clear();
    m_area.ContaIscritti();
    UiRoutines::AutoSizeDBGrid(m_area.grid());
}

// -- predefined selections -----------------------------------------------------------

void MemberFilterPanel::preparePopMenu()
{
    // Names are read from LISTEDES at each opening, so a renamed list shows without rebuilding the
    // menu; tags 111 to 118 are the eight mailing-list items.
    const QStringList names = currentListNames(*m_dm->LISTEDES);
    for (int k = 1; k <= 8; ++k) {
        if (QAction* a = item(110 + k)) {
            const QString name = listName(names, k);
            a->setText(ValueMenu::literalCaption(name));
            a->setProperty("label", name);
        }
    }
    const QString dots = QStringLiteral("...");
    // Saves the labels unless they already show the placeholder, so opening the menu twice without
    // choosing does not save "..." over the real text; a null saved text (first opening, or after
    // a successful choice) is always replaced.
    if (LabelSelezione->text() != dots || m_labelBeforeMenu.isNull()) {
        m_labelBeforeMenu = LabelSelezione->text();
        m_percentBeforeMenu = LabelPercentuale->text();
    }
    LabelSelezione->setText(dots);
    LabelPercentuale->clear();
}

void MemberFilterPanel::restoreLabels()
{
    // A null saved text means nothing was saved since the last successful choice, and the labels
    // stay as they are.
    if (m_labelBeforeMenu.isNull())
        return;
    LabelSelezione->setText(m_labelBeforeMenu);
    LabelPercentuale->setText(m_percentBeforeMenu);
}

void MemberFilterPanel::ShowTag(QAction* action)
{
    const Selection* s = action ? selection(action->data().toInt()) : nullptr;
    // A null action or a tag with no selection does nothing.
    if (!s)
        return;
    MembersTable* table = m_area.table();
    // SELEZIONATI with no row selected: the labels get back their earlier text and
    // SelectFromDBGridISC only shows its warning and returns false.
    if (s->tag == kTagSelected && table->selectedRows().isEmpty()) {
        restoreLabels();
        SelectFromDBGridISC(true);   // the warning; nothing else changes
        return;
    }

    // The grid is hidden while the rows change, and shown again whatever happens.
    QTableView* grid = m_area.grid();
    const bool shown = !grid->isHidden();
    grid->setVisible(false);
    // The destructor restores the earlier visibility on every exit, also when the load throws, so
    // a grid that was hidden stays hidden.
    struct Reshow {
        QTableView* grid;
        bool shown;
        ~Reshow() { grid->setVisible(shown); }
    } reshow{grid, shown};

    // When the load fails the labels are restored and the exception is rethrown to the Guard::run
    // around this call.
    try {
        if (s->tag == kTagSelected)
            SelectFromDBGridISC(true);
        else
            m_area.openMembers(s->sql);
    } catch (...) {
        restoreLabels();   // the rows did not change: neither does what names them
        throw;
    }
    // Clearing the saved text makes the next opening save afresh and makes restoreLabels a no-op
    // until then.
    m_labelBeforeMenu = QString();

    // The quick search is reset to an empty text on surname, as it no longer matches the new rows.
    m_area.searchBar()->eCercaIscritto->clear();
    m_area.searchBar()->selectField(QStringLiteral("COGN"));
    LabelSelezione->setText(action->property("label").toString());
    LabelPercentuale->clear();
    m_area.ContaIscritti();
    UiRoutines::AutoSizeDBGrid(grid);
    table->widenTo(QStringLiteral("COGN"), 150);
    table->stretchColumns();
    // Only the PAGANTI grade items (tags 131 to 134) carry a grade, so only they fill the
    // percentage line, using the count just loaded.
    if (!s->grade.isEmpty())
        CalcolaPercentualePaganti(s->grade, m_dm->ISC->recordCount());
}

void MemberFilterPanel::CalcolaPercentualePaganti(const QString& grade, int n)
{
    // Two counts, role TI and role TD, for the grade; e.g. n = 200, ti = 50, td = 30 gives TI 25%
    // and TD 15% through percentLine.
    MemberStore store(*m_dm);
    const int ti = store.payingCount(grade, QStringLiteral("TI"));
    const int td = store.payingCount(grade, QStringLiteral("TD"));
    LabelPercentuale->setText(percentLine(n, ti, td));
}

// -- selected rows -----------------------------------------------------------------------

bool MemberFilterPanel::SelectFromDBGridISC(bool filterOff)
{
    MembersTable* table = m_area.table();
    const QList<int> rows = table->selectedRows();
    if (rows.isEmpty()) {
        Msg::box(QStringLiteral("Seleziona almeno un iscritto"), QStringLiteral("Folva: controllo selezione"),
                 MsgFlags::Warning);
        return false;
    }
    // The keys are taken before openMembers replaces the rows the selection refers to.
    const QVariantList keys = m_dm->ISC->keysOf(rows);
    // The selection goes only once the selected members are loaded: a load
    // that fails leaves the list and its selection as they were.
    m_area.openMembers(keysStatement(keys), {}, filterOff);
    // Cleared only after a successful load; a throw above leaves the selection in place.
    table->clearSelection();
    return true;
}

void MemberFilterPanel::bSelezionatiClick()
{
    // With nothing selected the counter and labels are left untouched.
    if (!SelectFromDBGridISC(false))
        return;
    m_area.ContaIscritti();
    LabelSelezione->setText(kSelectedLabel);
}

// -- date of last change --------------------------------------------------------------------

void MemberFilterPanel::bFiltraPerUltimaModificaClick(DateFilter which)
{
    // The chosen date is bound as the single placeholder of dateSql's statement.
    const QDate date = m_area.table()->DataUltimaModifica->date();
    m_area.openMembers(dateSql(which), {date});
    m_area.ContaIscritti();
    LabelSelezione->setText(dateLabel(which, date));
    LabelPercentuale->clear();
}
