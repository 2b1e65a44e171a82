/*
 * Builds a row of tool buttons that drive one dataset and keeps their enabled states in step with
 * it. A click goes through click: the owner's change check for buttons that change data, then
 * either an override or runBuiltIn, then the after-click handler, all inside Guard::run.
 * updateStates follows every click and the dataset's state, current-row and reset signals. Each
 * navigator registers in a static list, and one application-wide event filter, installed by the
 * first navigator built once a QApplication exists, sends Ctrl+S and Escape to the Post or Cancel
 * button of the navigator forKey finds near the focus.
 */
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include "data/Dataset.h"
#include "data/Errors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// Every navigator of the program, for the keys.
QList<QPointer<DbNavigator>>& navigators()
{
    // Entries turn null when their navigator is destroyed; forKey removes them before searching.
    static QList<QPointer<DbNavigator>> all;
    return all;
}

// Ctrl+S and Escape, seen by the whole application before the focused
// control: they run the post or cancel of the navigator nearest to it.
class NavigatorKeys : public QObject {
public:
    static void install()
    {
        static NavigatorKeys* keys = nullptr;
        // The static pointer keeps this to one filter per application, owned by qApp; with no
        // QApplication yet, a later navigator installs it.
        if (!keys && qApp) {
            keys = new NavigatorKeys(qApp);
            qApp->installEventFilter(keys);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShortcutOverride is handled too: accepting it stops a shortcut from taking the key, so
        // the key then arrives as a KeyPress.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored; otherwise modifiers must match exactly, so Ctrl+Shift+S is
        // not a save.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        DbNavigator::Button b;
        if (key->key() == Qt::Key_S && mods == Qt::ControlModifier)
            b = DbNavigator::Post;
        else if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            b = DbNavigator::Cancel;
        else
            return false;
        auto* focus = qobject_cast<QWidget*>(watched);
        // An open drop-down takes Escape for itself.
        if (!focus || QApplication::activePopupWidget())
            return false;
        // With no matching navigator the key passes on unchanged.
        DbNavigator* nav = DbNavigator::forKey(focus, b);
        if (!nav)
            return false;
        event->accept();
        // On ShortcutOverride the key is only claimed; the click runs on the KeyPress that
        // follows, so it runs once.
        if (event->type() == QEvent::KeyPress) {
            // Held as a QPointer because the click may destroy the focused widget.
            const QPointer<QWidget> was = focus;
            nav->click(b);
            // A refused save puts the focus where its message says; a saved
            // one leaves the user where they were.
            if (b == DbNavigator::Post && was && was->isVisible() && !nav->button(DbNavigator::Post)->isEnabled())
                was->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

DbNavigator::Buttons DbNavigator::allButtons()
{
    // Listed in enum order.
    return {First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh};
}

DbNavigator::Buttons DbNavigator::browseButtons()
{
    return {First, Prior, Next, Last};
}

DbNavigator::DbNavigator(Dataset* dataset, const Buttons& visible, QWidget* parent)
    : QWidget(parent), m_ds(dataset)
{
    struct Spec {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    // Indexed by Button, so the entries must stay in enum order, one per button.
    static const Spec specs[ButtonCount] = {
        {"First", QStyle::SP_MediaSkipBackward, "Primo record"},
        {"Prior", QStyle::SP_MediaSeekBackward, "Record precedente"},
        {"Next", QStyle::SP_MediaSeekForward, "Record successivo"},
        {"Last", QStyle::SP_MediaSkipForward, "Ultimo record"},
        {"Insert", QStyle::SP_FileDialogNewFolder, "Inserisci nuovo record"},
        {"Delete", QStyle::SP_TrashIcon, "Elimina record"},
        {"Edit", QStyle::SP_FileDialogDetailedView, "Modifica record"},
        {"Post", QStyle::SP_DialogSaveButton, "Salva modifiche in corso"},
        {"Cancel", QStyle::SP_DialogCancelButton, "Cancella modifiche in corso"},
        {"Refresh", QStyle::SP_BrowserReload, "Aggiorna dati"},
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("nav") + QLatin1String(specs[i].name));
        b->setIcon(style()->standardIcon(specs[i].icon));
        b->setToolTip(QString::fromUtf8(specs[i].hint));
        // Hidden buttons still exist and are kept up to date; forKey skips them.
        b->setVisible(visible.contains(Button(i)));
        row->addWidget(b);
        m_buttons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    if (m_ds) {
        connect(m_ds, &Dataset::stateChanged, this, &DbNavigator::updateStates);
        connect(m_ds, &Dataset::currentChanged, this, &DbNavigator::updateStates);
        connect(m_ds, &Dataset::reset, this, &DbNavigator::updateStates);
    }
    updateStates();
    navigators().append(this);
    NavigatorKeys::install();
}

DbNavigator* DbNavigator::forKey(QWidget* focus, Button b)
{
    QList<QPointer<DbNavigator>>& all = navigators();
    // Destroyed navigators are dropped first, so the loop below only touches live ones.
    all.removeIf([](const QPointer<DbNavigator>& n) { return n.isNull(); });
    // Walks outward from the focused control; at each level any shown navigator of the same window
    // inside that widget qualifies, so the nearest enclosing one wins and ties go to registration
    // order. The button must be shown and enabled, so Escape does nothing when nothing is being
    // edited.
    for (QWidget* around = focus; around; around = around->parentWidget()) {
        for (DbNavigator* nav : std::as_const(all)) {
            if (nav->window() == focus->window() && (around == nav || around->isAncestorOf(nav)) && nav->isVisible()
                && nav->button(b)->isVisibleTo(nav) && nav->button(b)->isEnabled())
                return nav;
        }
    }
    return nullptr;
}

void DbNavigator::setHint(Button b, const QString& hint)
{
    m_buttons[b]->setToolTip(hint);
}

void DbNavigator::overrideAction(Button b, std::function<void()> action)
{
    m_overrides[b] = std::move(action);
}

void DbNavigator::runBuiltIn(Button b)
{
    // click has already checked that the dataset exists and is active.
    Dataset& d = *m_ds;
    switch (b) {
    case First: d.first(); break;
    case Prior: d.prior(); break;
    case Next: d.next(); break;
    case Last: d.last(); break;
    case Insert: d.insert(); break;
    case Delete:
        if (m_confirmDelete && !m_confirmDelete())
            throw Abort();
        d.remove();
        break;
    case Edit: d.edit(); break;
    case Post:
        // Post without a pending edit does nothing.
        if (d.isEditing())
            d.post();
        break;
    case Cancel: d.cancel(); break;
    case Refresh: d.refresh(); break;
    case ButtonCount: break;
    }
}

void DbNavigator::click(Button b)
{
    // With no active dataset the click is ignored, and the button states are not recomputed.
    if (!m_ds || !m_ds->isActive())
        return;
    // A throw from the change check, the action or the after handler stops whatever follows it.
    Guard::run([&] {
        const bool changes = b == Insert || b == Delete || b == Edit || b == Post;
        if (changes && m_changeCheck)
            m_changeCheck();
        if (m_overrides[b])
            m_overrides[b]();
        else
            runBuiltIn(b);
        if (m_after)
            m_after(b);
    });
    // Runs whether or not the action succeeded.
    updateStates();
}

void DbNavigator::updateStates()
{
    const bool active = m_ds && m_ds->isActive();
    const bool editing = active && m_ds->isEditing();
    const bool hasRow = active && m_ds->recNo() >= 0;
    // First and Prior turn off at the first row, Next and Last at the last; editing leaves the
    // navigation buttons on.
    m_buttons[First]->setEnabled(hasRow && !m_ds->bof());
    m_buttons[Prior]->setEnabled(hasRow && !m_ds->bof());
    m_buttons[Next]->setEnabled(hasRow && !m_ds->eof());
    m_buttons[Last]->setEnabled(hasRow && !m_ds->eof());
    m_buttons[Insert]->setEnabled(active && !editing);
    m_buttons[Delete]->setEnabled(hasRow && !editing);
    m_buttons[Edit]->setEnabled(hasRow && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(active && !editing);
}
