#pragma once
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class Dataset;
class QToolButton;

// A row of buttons over a dataset, as the card and table tabs have: first,
// prior, next, last, insert, delete, edit, post, cancel, refresh. Which
// buttons show is chosen at construction (browse-only navigators show the
// first four). Each button carries out its action on the dataset and then
// calls the owner's after-click handler, if any. An owner may also take a
// button's action over entirely (the members' insert does).
//
// Keys: Ctrl+S does what the post button does and Escape what the cancel
// button does, from any control near the navigator (the nearest shown
// navigator with that button shown and enabled, walking out from the
// focused control), unless a drop-down is open. After a save the focus
// stays in the control the user was in.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };
    using Buttons = QList<Button>;
    static Buttons allButtons();
    static Buttons browseButtons();

    DbNavigator(Dataset* dataset, const Buttons& visible, QWidget* parent = nullptr);

    QToolButton* button(Button b) const { return m_buttons[b]; }
    void setHint(Button b, const QString& hint);

    // Replaces the built-in action of a button (the handler then does all).
    void overrideAction(Button b, std::function<void()> action);
    // Runs after the button's action succeeded.
    void setAfterClick(std::function<void(Button)> handler) { m_after = std::move(handler); }
    // Run before every button that changes data (insert, delete, edit, post):
    // the owner's role check, which stops the action by throwing.
    void setChangeCheck(std::function<void()> check) { m_changeCheck = std::move(check); }
    // Asked before the built-in delete; false cancels it silently.
    void setConfirmDelete(std::function<bool()> confirm) { m_confirmDelete = std::move(confirm); }

    // Carries out a button as a click would (also for tests).
    void click(Button b);

    // The navigator whose post (Ctrl+S) or cancel (Escape) button a key
    // pressed on `focus` runs, or null.
    static DbNavigator* forKey(QWidget* focus, Button b);

private:
    void updateStates();
    void runBuiltIn(Button b);

    QPointer<Dataset> m_ds;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    std::array<std::function<void()>, ButtonCount> m_overrides{};
    std::function<void(Button)> m_after;
    std::function<bool()> m_confirmDelete;
    std::function<void()> m_changeCheck;
};
