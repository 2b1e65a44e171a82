#pragma once
#include <QObject>

class QAction;
class QSocketNotifier;

// The desktop's request to end the program (SIGTERM at logout or shutdown,
// SIGHUP when its terminal goes) handled as the user's "Esci": while an
// object of this class lives, either signal triggers the given action from
// the event loop, so the program leaves through the very routine of the menu
// (pending edits, questions and all). The signal handler only writes a byte
// to a pipe, the one thing safe there; a notifier on the pipe's other end
// runs the action. A signal that arrives while the action is still running
// is ignored. The previous handlers come back when the object goes.
// Firebird's client, which would end every connection on SIGTERM, is told
// to leave them (FirebirdSignals).
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QAction* exit, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void received();

    QAction* m_exit;
    QSocketNotifier* m_notifier = nullptr;
    bool m_running = false;
};
