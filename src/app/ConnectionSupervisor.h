#pragma once
#include <QObject>
#include <QString>
#include <functional>

class Tdm;

// Watches the user's idle time and keeps the server connection alive: every
// second the window asks tick() what the status bar must show; after the set
// number of idle seconds, with the keep-alive option on, a small query goes
// to the server on a statement of its own. Also counts and closes the
// server's other attachments. No widget here: the window shows the texts.
class ConnectionSupervisor : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;   // milliseconds, monotonic

    static constexpr int kMinInterval = 10;
    static constexpr int kMaxInterval = 59;

    explicit ConnectionSupervisor(Tdm* module, QObject* parent = nullptr);

    void setClock(Clock clock);
    // When this answers false (a modal dialog is open, a statement is
    // running) the tick shows the time but sends nothing.
    void setMayQuery(std::function<bool()> mayQuery) { m_mayQuery = std::move(mayQuery); }

    // Any key press, mouse move, button press or wheel turn.
    void userInput();
    void restartIdle();
    qint64 idleMs() const;

    void setKeepAlive(bool on) { m_keepAlive = on; }
    bool keepAlive() const { return m_keepAlive; }
    // The interval as the spin box shows it; empty or non-numeric counts as
    // the minimum.
    void setIntervalText(const QString& text);
    int interval() const { return m_interval; }

    struct Tick {
        QString idle;              // status panel 3
        QString address;           // status panel 4, when queried is true
        bool queried = false;      // the keep-alive query ran and answered
        bool failed = false;       // it ran and failed: the connection is shown closed
    };
    Tick tick();

    static QString idleText(qint64 ms);

    // Attachments of users to the server database (system ones excluded).
    int countAttachments();
    // Ends every other user attachment; returns how many were ended.
    int closeOtherAttachments();

private:
    Tdm* m_dm;
    Clock m_clock;
    std::function<bool()> m_mayQuery;
    qint64 m_idleStart = 0;
    bool m_keepAlive = false;
    int m_interval = kMinInterval;
};
