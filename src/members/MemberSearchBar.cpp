/*
 * Builds the member search bar: five radios in the shell's search slot that each load one fixed
 * selection, a field combo and a text box that filter the loaded members on the client, a clear
 * button, and "Applica online" in the commands slot. m_fieldKey keeps the chosen search field by
 * its column name, because the combo is emptied and refilled from the current list names each time
 * it opens and its indexes change. Loading a radio reopens the members, clears the search text and
 * percentage, recounts and resizes the grid; typing only changes the dataset's filter. build()
 * runs first because everything after it uses the widgets it creates.
 */
#include "members/MemberSearchBar.h"

#include "app/ListNamesPanel.h"
#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberQueries.h"
#include "members/MemberRules.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "ui/GridRoutines.h"
#include "members/MemberFilterPanel.h"
#include "ui/FocusColours.h"
#include "ui/Guard.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

using namespace MemberQueries;

namespace {
// The search field at start, after reset, and whenever the chosen field is no longer offered.
const QString kSurname = QStringLiteral("COGN");
}

MemberSearchBar::MemberSearchBar(MembersArea& area, Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_area(area), m_window(window), m_dm(module), m_fieldKey(kSurname)
{
    // Creates the radios, combo, text box and buttons that the rest of the constructor configures.
    build();
    const QList<RadioSelection>& radios = radioSelections();
    for (int i = 0; i < 5; ++i) {
        Radio[i]->setText(radios[i].label);
        Radio[i]->setToolTip(radios[i].hint);
        connect(Radio[i], &QRadioButton::clicked, this, [this, i] { Guard::run([&] { RadioClick(i); }); });
    }
    Radio[0]->setChecked(true);

    QComboBox* fields = cbCercaIscritto;
    fields->setToolTip(QStringLiteral("Seleziona il campo su cui cercare"));
    fields->setPlaceholderText(QStringLiteral("* Seleziona campo *"));
    // Only the first fixed entry is listed until the combo first opens; item data holds the field
    // key that findData looks up later.
    fields->addItem(fixedSearchFields().first().caption, fixedSearchFields().first().field);
    fields->setCurrentIndex(0);
    // Lets eventFilter catch the presses that open the list, so the list is refilled first.
    fields->installEventFilter(this);
    connect(fields, &QComboBox::activated, this, [this](int entry) { Guard::run([&] { cbCercaIscrittoClick(entry); }); });

    QLineEdit* text = eCercaIscritto;
    text->setToolTip(QStringLiteral("Inserisci testo da cercare su iscritti e campo selezionati. Cancella stringa per "
                                    "eliminare il filtro."));
    text->setPlaceholderText(QStringLiteral("Cerca..."));
    connect(text, &QLineEdit::textEdited, this, Guard::wrap([this] { eCercaIscrittoKeyUp(); }));
    connect(text, &QLineEdit::returnPressed, this, Guard::wrap([this] { eCercaIscrittoKeyUp(); }));

    bAzzeraCerca->setToolTip(
        QStringLiteral("Cancella il campo cerca e azzera il filtro sugli iscritti (non nascosti) selezionati"));
    connect(bAzzeraCerca, &QToolButton::clicked, this, Guard::wrap([this] { bAzzeraCercaClick(); }));

    bApplica->setToolTip(QStringLiteral("Applica ora tutte le modifiche in corso anche sul database remoto"));
    connect(bApplica, &QPushButton::clicked, this, Guard::wrap([this] { m_area.rules()->bApplicaClick(); }));
}

void MemberSearchBar::build()
{
    QBoxLayout* row = m_window->slot(Shell::Slot::Search);
    QWidget* bar = row->parentWidget();
    for (int i = 0; i < 5; ++i) {
        Radio[i] = new QRadioButton(bar);
        Radio[i]->setObjectName(QStringLiteral("Radio%1").arg(i + 1));
        row->addWidget(Radio[i]);
    }
    cbCercaIscritto = new QComboBox(bar);
    cbCercaIscritto->setObjectName(QStringLiteral("cbCercaIscritto"));
    cbCercaIscritto->setMinimumWidth(180);
    eCercaIscritto = new QLineEdit(bar);
    eCercaIscritto->setObjectName(QStringLiteral("eCercaIscritto"));
    eCercaIscritto->setMinimumWidth(220);
    bAzzeraCerca = new QToolButton(bar);
    bAzzeraCerca->setObjectName(QStringLiteral("bAzzeraCerca"));
    bAzzeraCerca->setIcon(bar->style()->standardIcon(QStyle::SP_LineEditClearButton));
    bAzzeraCerca->setAutoRaise(true);
    row->addWidget(cbCercaIscritto);
    row->addWidget(eCercaIscritto);
    row->addWidget(bAzzeraCerca);
    UiRoutines::installFocusColours(cbCercaIscritto, false);
    UiRoutines::installFocusColours(eCercaIscritto, false);

    bApplica = new QPushButton(QStringLiteral("Applica online"), bar);
    bApplica->setObjectName(QStringLiteral("bApplica"));
    m_window->slot(Shell::Slot::Commands)->addWidget(bApplica);
}

void MemberSearchBar::setSearchEnabled(bool on)
{
    cbCercaIscritto->setEnabled(on);
    eCercaIscritto->setEnabled(on);
}

int MemberSearchBar::selectedRadio() const
{
    for (int i = 0; i < 5; ++i)
        if (Radio[i]->isChecked())
            return i;
    // With no radio checked, the first selection is used.
    return 0;
}

// RadioClick passes true to run the table's fit button; the clear button passes false and only
// auto-sizes the grid.
void MemberSearchBar::loadRadio(int radio, bool pressFitButton)
{
    const RadioSelection& s = radioSelections()[radio];
    m_area.openMembers(s.sql);
    eCercaIscritto->clear();
    m_area.filterPanel()->LabelPercentuale->clear();
    m_area.filterPanel()->LabelSelezione->setText(s.label);
    m_area.ContaIscritti();
    if (pressFitButton)
        m_area.table()->bAutoSizeDBGridISCClick();
    else
        UiRoutines::AutoSizeDBGrid(m_area.grid());
}

void MemberSearchBar::RadioClick(int radio)
{
    loadRadio(radio, true);
}

void MemberSearchBar::bAzzeraCercaClick()
{
    // Clearing reloads the checked radio's selection from the server rather than only dropping the
    // client filter.
    loadRadio(selectedRadio(), false);
}

bool MemberSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    // The list is refilled as it opens, so that it shows today's list names.
    if (watched == cbCercaIscritto) {
        // A mouse press, F4, Alt+Down and Space each open the list; the event still goes on to the
        // base class, so the list opens after it is refilled.
        bool opens = event->type() == QEvent::MouseButtonPress;
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            opens = k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))
                 || k->key() == Qt::Key_Space;
        }
        if (opens)
            Guard::run([this] { cbCercaIscrittoDropDown(); });
    }
    return QObject::eventFilter(watched, event);
}

void MemberSearchBar::cbCercaIscrittoDropDown()
{
    const QList<SearchField> fields = searchFields(currentListNames(*m_dm->LISTEDES));
    QComboBox* combo = cbCercaIscritto;
    // Blocked so that clearing and refilling do not emit activated and start a search.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const SearchField& f : fields)
        combo->addItem(f.caption, f.field);
    // The previous choice stays when its entry is still offered.
    if (!searchField(fields, m_fieldKey))
        m_fieldKey = kSurname;
    combo->setCurrentIndex(combo->findData(m_fieldKey));
}

void MemberSearchBar::selectField(const QString& key)
{
    QComboBox* combo = cbCercaIscritto;
    const int at = combo->findData(key);
    if (at >= 0) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(at);
        m_fieldKey = key;
        return;
    }
    // The key is not among the current items, for example a list slot before the combo was ever
    // refilled, so the list is rebuilt, keeping the key when offered.
    cbCercaIscrittoDropDown();
}

void MemberSearchBar::cbCercaIscrittoClick(int entry)
{
    const QString key = cbCercaIscritto->itemData(entry).toString();
    // An entry without a key leaves the previous field chosen.
    if (!key.isEmpty())
        m_fieldKey = key;
    eCercaIscrittoKeyUp();
}

void MemberSearchBar::eCercaIscrittoKeyUp()
{
    Dataset& d = *m_dm->ISC;
    const QString text = eCercaIscritto->text();
    QComboBox* combo = cbCercaIscritto;
    // The index is -1 when a refill found no item for the key.
    if (combo->currentIndex() < 0)
        selectField(m_fieldKey);   // nothing chosen: the previous field, else the surname

    // With no members loaded, only the field choice above takes effect.
    if (!d.isActive())
        return;
    std::exception_ptr failure;
    // Empty text removes the filter and returns to the first row.
    if (text.isEmpty()) {
        d.setFiltered(false);
        d.first();
    } else {
        try {
            Dataset::Predicate p = searchPredicate(d.fieldIndexOrThrow(m_fieldKey), matchOf(m_fieldKey), text);
            // Both branches install the new predicate; when the filter is already on, setFilter
            // applies it, otherwise setFiltered(true) does.
            if (d.isFiltered()) {
                d.setFilter(std::move(p));   // re-filters at once
            } else {
                d.setFilter(std::move(p));
                d.setFiltered(true);
            }
        } catch (...) {
            // If the field is unknown or the predicate cannot be built, the filter is still
            // switched on with the predicate the dataset already held; the count and grid are
            // refreshed before the error reaches the caller.
            failure = std::current_exception();
            if (!d.isFiltered())
                d.setFiltered(true);
        }
    }
    m_area.filterPanel()->LabelPercentuale->clear();
    m_area.ContaIscritti();
    UiRoutines::AutoSizeDBGrid(m_area.grid());
    if (failure)
        std::rethrow_exception(failure);
}

void MemberSearchBar::reset()
{
    // Returns the bar to the state it has at login without reloading anything: first radio, empty
    // text, surname field, and the first selection's caption.
    Radio[0]->setChecked(true);
    eCercaIscritto->clear();
    m_fieldKey = kSurname;
    selectField(kSurname);
    m_area.filterPanel()->LabelSelezione->setText(radioSelections().first().label);
    m_area.filterPanel()->LabelPercentuale->clear();
}
