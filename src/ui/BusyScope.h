#pragma once

#include <QElapsedTimer>
#include <QObject>

// For the span of a walk over many members: the window keeps painting but
// takes no user input (no second command, no logout, no closing), and the
// progress labels are repainted at most about ten times a second.
class BusyScope : public QObject {
public:
    BusyScope();
    ~BusyScope() override;
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // True when enough time has passed since the last repaint; the caller
    // then updates its labels and calls breathe().
    bool due() const;
    // Lets waiting paint and timer events through (user input is dropped).
    void breathe();

    static bool active() { return s_depth > 0; }

    // The busy cursor also for a database call that lasts (the call itself
    // drops the user's input while it waits).
    static void followDatabaseCalls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    static int s_depth;
};
