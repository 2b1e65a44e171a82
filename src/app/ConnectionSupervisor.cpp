/*
 * Keeps the user's idle time on a replaceable clock and turns it into the text of each tick. Input
 * restarts the count. With keep-alive on and a live connection, a tick whose seconds within the
 * minute reach the interval runs a monitoring query on a fresh statement, and success also
 * restarts the count. Two further calls count user attachments and delete all but the current one.
 */
#include "app/ConnectionSupervisor.h"

#include "data/Sql.h"
#include "data/Tdm.h"

#include <QElapsedTimer>
#include <QSqlQuery>

ConnectionSupervisor::ConnectionSupervisor(Tdm* module, QObject* parent)
    : QObject(parent), m_dm(module)
{
    setClock({});
}

void ConnectionSupervisor::setClock(Clock clock)
{
    // The default timer is shared by the lambda, so every copy of the clock keeps it alive.
    if (!clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock = [timer] { return timer->elapsed(); };
    }
    m_clock = std::move(clock);
    // Reset on every change of clock, since the old start was read from the previous clock.
    m_idleStart = m_clock();
}

void ConnectionSupervisor::userInput()
{
    restartIdle();
}

void ConnectionSupervisor::restartIdle()
{
    m_idleStart = m_clock();
}

qint64 ConnectionSupervisor::idleMs() const
{
    return std::max<qint64>(0, m_clock() - m_idleStart);
}

void ConnectionSupervisor::setIntervalText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Text that is not a whole number falls back to kMinInterval. " 90 " parses as 90 and is then
    // clamped into range.
    m_interval = ok ? std::clamp(v, kMinInterval, kMaxInterval) : kMinInterval;
}

QString ConnectionSupervisor::idleText(qint64 ms)
{
    // For example, 3,725,000 ms gives 01:02:05.
    const qint64 h = ms / 3600000;
    const qint64 m = (ms % 3600000) / 60000;
    const qint64 s = (ms % 60000) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

ConnectionSupervisor::Tick ConnectionSupervisor::tick()
{
    Tick t;
    const qint64 ms = idleMs();
    t.idle = idleText(ms);
    if (!m_keepAlive || !m_dm || !m_dm->isConnected())
        return t;
    const int seconds = int((ms % 60000) / 1000);
    // Only the seconds within the minute are shown here, so 75,000 ms shows 15.
    t.idle = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (seconds < m_interval)
        return t;
    // The idle count keeps running, so the query comes due again on the next tick.
    if (Sql::busy() || (m_mayQuery && !m_mayQuery()))
        return t;   // try again at the next tick
    // A statement of its own: the scratch query may be in use by a loop.
    QSqlQuery q(m_dm->conn());
    try {
        Sql::query(q, QStringLiteral("SELECT MON$REMOTE_ADDRESS as IP from MON$ATTACHMENTS"));
        t.queried = true;
        t.address = q.next() && !q.value(0).isNull() ? q.value(0).toString().trimmed() : QString();
        restartIdle();
    } catch (const DbError&) {
        t.failed = true;
    }
    return t;
}

int ConnectionSupervisor::countAttachments()
{
    QSqlQuery q = m_dm->FQ(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"));
    return q.next() ? q.value(0).toInt() : 0;
}

int ConnectionSupervisor::closeOtherAttachments()
{
    const int before = countAttachments();
    m_dm->FQ(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "AND MON$SYSTEM_FLAG = 0"));
    // Clamped at 0, so attachments opened in the meantime cannot yield a negative count.
    return std::max(0, before - countAttachments());
}
