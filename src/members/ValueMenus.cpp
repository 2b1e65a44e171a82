/*
 * Builds the member card's pick-a-value menus for enrolment state, role, grade and school
 * municipality, and writes the chosen value into the current ISC row. Each button's menuRequested
 * builds a fresh menu in the window's shared ContextMenuKeeper, keyed by the card tab and the
 * current member's bookmark, with a cancel entry first. Each handler checks again that a member is
 * shown, requires the admin role, edits the row, sets its columns and saves the member once.
 * Cancel writes NULL instead of a value.
 */
#include "members/ValueMenus.h"

#include "members/MemberCardArea.h"
#include "members/MemberCardWidgets.h"
#include "members/MemberQueries.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/Guard.h"
#include "ui/ValueMenu.h"

#include <QMap>
#include <QStyle>
#include <QTabWidget>

namespace {

QIcon cancelIcon(QWidget* w) { return w->style()->standardIcon(QStyle::SP_DialogDiscardButton); }
QIcon valueIcon(QWidget* w) { return w->style()->standardIcon(QStyle::SP_ArrowRight); }

} // namespace

ValueMenus::ValueMenus(MemberCardArea& card)
    : QObject(&card), m_card(card)
{
    connect(card.bMenuStatoIscrizione, &SplitButton::menuRequested, this,
            Guard::wrap([this] { bCaricaMenuStatoIscrizioneClick(); }));
    connect(card.bMenuRuolo, &SplitButton::menuRequested, this, Guard::wrap([this] { bCaricaMenuRuoloClick(); }));
    connect(card.bMenuGrado, &SplitButton::menuRequested, this, Guard::wrap([this] { bCaricaMenuGradoClick(); }));
    connect(card.bCaricaComune, &SplitButton::menuRequested, this, Guard::wrap([this] { bCaricaComuneClick(); }));
}

ContextMenuKeeper* ValueMenus::keeper(Shell* window)
{
    return window->menuKeeper();
}

ValueMenu* ValueMenus::newMenu(int pointSize)
{
    // The menu is keyed by the card tab and the current row's bookmark, the same key currentMenu
    // looks it up by.
    return keeper(m_card.window())->newMenu(m_card.Tab2, m_card.members()->bookmark(), pointSize);
}

ValueMenu* ValueMenus::currentMenu() const
{
    ContextMenuKeeper* k = keeper(m_card.window());
    return k->menuFor(m_card.Tab2, m_card.members()->bookmark());
}

QStringList ValueMenus::distinctSorted(const QStringList& values)
{
    return ValueMenu::distinctSorted(values);
}

// -- state ------------------------------------------------------------------------------

void ValueMenus::bCaricaMenuStatoIscrizioneClick()
{
    // With no member on the card, no menu is built.
    if (!m_card.hasMember())
        return;
    ValueMenu* menu = newMenu(ValueMenu::kPointSize);
    QWidget* b = m_card.bMenuStatoIscrizione;
    menu->addCancel(cancelIcon(b));
    const char* captions[] = {"ISCRITTO = I", "FUORI PROVINCIA = F", "PENSIONATO = Q", "EX ISCRITTO = X",
                              "DELEGA = D"};
    // Tags 1 to 5 index the captions; the handler reads the cancel entry as tag 0.
    for (int tag = 1; tag <= 5; ++tag)
        menu->addValue(QLatin1String(captions[tag - 1]), tag, valueIcon(b));
    menu->setHandler([this](const QVariant& data) { Guard::run([&] { OnClickInserisciStatoIscrizioneHandler(data); }); });
    menu->popupBelow(b);
}

void ValueMenus::OnClickInserisciStatoIscrizioneHandler(const QVariant& data)
{
    // The member is checked again because the card may no longer show one by the time a choice
    // arrives.
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    // Cancel becomes tag 0, which writes NULL; for example, tag 4 writes "X".
    const int tag = ValueMenu::isCancel(data) ? 0 : data.toInt();
    static const char* states[] = {nullptr, "I", "F", "Q", "X", "D"};
    // A tag outside 0 to 5 returns before the row is edited; states[0] is never read, because tag
    // 0 writes NULL.
    if (tag < 0 || tag > 5)
        return;
    isc->edit();
    isc->setValue(QStringLiteral("STATO"), tag == 0 ? QVariant() : QVariant(QLatin1String(states[tag])));
    // Tag 4 ("X") also clears USN and PSW; tag 5 ("D") also sets RUOLO to NT.
    if (tag == 4) {
        isc->setValue(QStringLiteral("USN"), QVariant());
        isc->setValue(QStringLiteral("PSW"), QVariant());
    } else if (tag == 5) {
        isc->setValue(QStringLiteral("RUOLO"), QStringLiteral("NT"));
    }
    // All columns are set before this single save, so they are written together.
    m_card.saveMember();
}

// -- role -----------------------------------------------------------------------------------

void ValueMenus::bCaricaMenuRuoloClick()
{
    if (!m_card.hasMember())
        return;
    ValueMenu* menu = newMenu(ValueMenu::kPointSize);
    QWidget* b = m_card.bMenuRuolo;
    menu->addCancel(cancelIcon(b));
    const char* captions[] = {"TI", "TD", "NT", "ATA", "FM"};
    for (int tag = 1; tag <= 5; ++tag)
        menu->addValue(QLatin1String(captions[tag - 1]), tag, valueIcon(b));
    menu->setHandler([this](const QVariant& data) { Guard::run([&] { OnClickInserisciTempoHandler(data); }); });
    menu->popupBelow(b);
}

void ValueMenus::OnClickInserisciTempoHandler(const QVariant& data)
{
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    // The tag indexes roles directly. For example, tag 3 writes RUOLO "NT", ENTE NULL and SETTORE
    // "30", and leaves ABI as it was.
    const int tag = ValueMenu::isCancel(data) ? 0 : data.toInt();
    struct Role {
        const char* ruolo;
        const char* ente;
        const char* settore;
        bool setAbi;
        const char* abi;
    };
    // nullptr writes NULL.
    static const Role roles[] = {
        {nullptr, nullptr, nullptr, true, nullptr},          // CANCELLA
        {"TI", "TESORO", "FOLVA", true, "SI"},
        {"TD", "TESORO", "FOLVA", false, nullptr},
        {"NT", nullptr, "30", false, nullptr},
        {"ATA", "TESORO", "FOLVA", false, nullptr},
        {"FM", nullptr, nullptr, false, nullptr},
    };
    // Unknown tags return before the row is edited.
    if (tag < 0 || tag > 5)
        return;
    const Role& r = roles[tag];
    auto val = [](const char* s) { return s ? QVariant(QLatin1String(s)) : QVariant(); };
    Dataset* isc = m_card.members();
    isc->edit();
    isc->setValue(QStringLiteral("RUOLO"), val(r.ruolo));
    isc->setValue(QStringLiteral("ENTE"), val(r.ente));
    isc->setValue(QStringLiteral("SETTORE"), val(r.settore));
    // Only cancel and TI touch ABI: cancel clears it and TI sets it to "SI"; every other role
    // keeps the value it had.
    if (r.setAbi)
        isc->setValue(QStringLiteral("ABI"), val(r.abi));
    m_card.saveMember();
}

// -- grade ----------------------------------------------------------------------------------

void ValueMenus::bCaricaMenuGradoClick()
{
    if (!m_card.hasMember())
        return;
    ValueMenu* menu = newMenu(ValueMenu::kPointSize);
    QWidget* b = m_card.bMenuGrado;
    menu->addCancel(cancelIcon(b));
    for (const char* g : {"INFANZIA", "PRIMARIA", "SECONDARIA I GRADO", "SECONDARIA II GRADO"})
        menu->addValue(QLatin1String(g), QLatin1String(g), valueIcon(b));
    menu->setHandler([this](const QVariant& data) { Guard::run([&] { OnClickInserisciGradoHandler(data); }); });
    menu->popupBelow(b);
}

void ValueMenus::OnClickInserisciGradoHandler(const QVariant& data)
{
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    static const QMap<QString, QString> codes = {
        {QStringLiteral("INFANZIA"), QStringLiteral("AAAA")},
        {QStringLiteral("PRIMARIA"), QStringLiteral("EEEE")},
        {QStringLiteral("SECONDARIA I GRADO"), QStringLiteral("MMMM")},
        {QStringLiteral("SECONDARIA II GRADO"), QStringLiteral("SSSS")},
    };
    Dataset* isc = m_card.members();
    // Cancel clears GRADO only; CODMAT keeps its value.
    if (ValueMenu::isCancel(data)) {
        isc->edit();
        isc->setValue(QStringLiteral("GRADO"), QVariant());
    } else {
        const QString grade = data.toString();
        // Text not in the table returns before any edit.
        if (!codes.contains(grade))
            return;
        isc->edit();
        isc->setValue(QStringLiteral("GRADO"), grade);
        // For example, "PRIMARIA" writes GRADO "PRIMARIA" and the matching CODMAT from the table.
        isc->setValue(QStringLiteral("CODMAT"), codes.value(grade));
    }
    m_card.saveMember();
}

// -- school municipality ----------------------------------------------------------------------

void ValueMenus::bCaricaComuneClick()
{
    Dataset* scu = m_card.module()->SCU;
    // No menu is built when no member is shown or no schools are loaded.
    if (!m_card.hasMember() || !scu->isActive() || scu->totalCount() == 0)
        return;
    // A pending edit on the schools is posted first, so the reread below does not drop it.
    MemberCardArea::postPendingEdit(scu, QStringLiteral("3. Scuole"));
    // Read the schools again, by municipality; tab 3 keeps its current school.
    scu->setSql(MemberQueries::kSchoolsByMunicipalitySql);
    scu->refresh();

    const int c = scu->fieldIndexOrThrow(QStringLiteral("COMUNE"));
    QStringList names;
    names.reserve(scu->totalCount());
    for (int r = 0; r < scu->totalCount(); ++r) {
        // Null municipalities are skipped; duplicates are removed and the names are sorted by
        // distinctSorted below.
        const QVariant v = scu->storeValue(r, c);
        if (!v.isNull())
            names << v.toString();
    }

    // This menu uses kSmallPointSize, unlike the other three menus.
    ValueMenu* menu = newMenu(ValueMenu::kSmallPointSize);
    QWidget* b = m_card.bCaricaComune;
    menu->addCancel(cancelIcon(b));
    for (const QString& name : distinctSorted(names))
        menu->addValue(name, name, valueIcon(b));
    menu->setHandler([this](const QVariant& data) { Guard::run([&] { OnClickInserisciComuneHandler(data); }); });
    menu->popupBelow(b);
}

void ValueMenus::OnClickInserisciComuneHandler(const QVariant& data)
{
    if (!m_card.hasMember())
        return;
    m_card.window()->requireAdmin();
    Dataset* isc = m_card.members();
    isc->edit();
    // The tag is the municipality's name itself; cancel writes NULL.
    isc->setValue(QStringLiteral("COMUNE"), ValueMenu::isCancel(data) ? QVariant() : QVariant(data.toString()));
    m_card.saveMember();
}
