#include "data/DbCall.h"

#include "data/Errors.h"
#include "data/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <ibase.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace DbCall {

namespace {

// Below this a call goes unnoticed: no events run, no cursor changes.
constexpr int kQuietMs = 150;
// How often a lasting call's wait looks at the clock and at the call.
constexpr int kTickMs = 10;

std::atomic<int> g_lockBound{kLockBoundMs};
std::atomic<int> g_deadBound{kDeadBoundMs};
std::function<void()> g_begin;
std::function<void()> g_end;
int g_depth = 0;
std::set<const QSqlDriver*> g_abandoned;
thread_local bool t_onWorker = false;

struct Task {
    const std::function<void()>* call = nullptr;
    std::exception_ptr error;
    bool done = false;
};

// One thread that runs the calls, one at a time. Shared with its thread, so
// that a worker left behind on a call that never returns stays valid.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::shared_ptr<Task> task;
    bool quit = false;
};

void workerLoop(std::shared_ptr<Worker> w)
{
    t_onWorker = true;
    std::unique_lock lock(w->mutex);
    for (;;) {
        w->wake.wait(lock, [&] { return w->task || w->quit; });
        if (w->quit)
            return;
        const std::shared_ptr<Task> t = w->task;
        lock.unlock();
        try {
            (*t->call)();
        } catch (...) {
            t->error = std::current_exception();
        }
        lock.lock();
        t->done = true;
        w->task.reset();
        w->finished.notify_all();
    }
}

std::shared_ptr<Worker> g_worker;

std::shared_ptr<Worker> worker()
{
    if (!g_worker) {
        g_worker = std::make_shared<Worker>();
        std::thread(workerLoop, g_worker).detach();
    }
    return g_worker;
}

void cancel(const QSqlDriver* driver, int how)
{
    if (!driver)
        return;
    const QVariant h = driver->handle();
    if (!h.isValid() || !h.constData())
        return;
    isc_db_handle db = *static_cast<const isc_db_handle*>(h.constData());
    if (!db)
        return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &db, static_cast<ISC_USHORT>(how));
}

DbError lostError(int waitedMs)
{
    QString text = QString::fromUtf8(Sql::kLostConnection);
    if (waitedMs > 0)
        text += QStringLiteral("\nIl server non ha risposto per %1 secondi.").arg((waitedMs + 500) / 1000);
    return DbError(text);
}

struct Depth {
    Depth() { ++g_depth; }
    ~Depth() { --g_depth; }
};

// The part of a wait the user can notice: events run, input is dropped,
// the hooks show the busy cursor.
struct Noticed {
    Noticed()
    {
        if (g_begin)
            g_begin();
    }
    ~Noticed()
    {
        if (g_end)
            g_end();
    }
    InputDrop drop;
};

} // namespace

int lockBound() { return g_lockBound; }
void setLockBound(int ms) { g_lockBound = ms; }
int deadBound() { return g_deadBound; }
void setDeadBound(int ms) { g_deadBound = ms; }

void setWaitHooks(std::function<void()> begin, std::function<void()> end)
{
    g_begin = std::move(begin);
    g_end = std::move(end);
}

bool busy()
{
    return g_depth > 0;
}

bool isAbandoned(const QSqlDriver* driver)
{
    return driver && g_abandoned.count(driver) > 0;
}

void forget(const QSqlDriver* driver)
{
    g_abandoned.erase(driver);
}

void run(const QSqlDriver* driver, const std::function<void()>& call)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (t_onWorker || !app || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    if (isAbandoned(driver))
        throw lostError(0);
    if (g_depth > 0)
        throw DbError(QStringLiteral("Un'altra operazione sul database è in corso: riprovare quando è terminata."));
    const Depth depth;
    QElapsedTimer clock;
    clock.start();

    const std::shared_ptr<Worker> w = worker();
    const auto task = std::make_shared<Task>();
    task->call = &call;
    bool done = false;
    {
        std::unique_lock lock(w->mutex);
        w->task = task;
        w->wake.notify_one();
        done = w->finished.wait_for(lock, std::chrono::milliseconds(kQuietMs), [&] { return task->done; });
    }

    bool cancelled = false, aborted = false;
    if (!done) {
        // Pending events run, but no event loop of its own: an object whose
        // deletion was scheduled before the call does not go away under the
        // caller's feet.
        const Noticed noticed;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            {
                std::unique_lock lock(w->mutex);
                done = w->finished.wait_for(lock, std::chrono::milliseconds(kTickMs), [&] { return task->done; });
            }
            if (done)
                break;
            const qint64 ms = clock.elapsed();
            if (!cancelled && ms >= lockBound()) {
                cancelled = true;
                qCDebug(lcSql) << "call cancelled after" << ms << "ms";
                cancel(driver, fb_cancel_raise);
            } else if (cancelled && !aborted && ms >= lockBound() + deadBound() / 2) {
                // Nothing came back from the cancel: the connection is dead.
                aborted = true;
                qCDebug(lcSql) << "attachment closed after" << ms << "ms";
                cancel(driver, fb_cancel_abort);
            } else if (ms >= lockBound() + deadBound()) {
                break;
            }
        }
        if (!done) {
            // Given up: the worker stays on its call, a fresh one serves the
            // next calls, and nothing touches this connection again.
            {
                std::lock_guard lock(w->mutex);
                w->quit = true;
            }
            if (g_worker == w)
                g_worker.reset();
            g_abandoned.insert(driver);
            qCDebug(lcSql) << "call given up after" << clock.elapsed() << "ms";
            throw lostError(int(clock.elapsed()));
        }
    }
    if (aborted) {
        g_abandoned.insert(driver);
        throw lostError(int(clock.elapsed()));
    }
    if (task->error)
        std::rethrow_exception(task->error);
}

bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

InputDrop::InputDrop()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputDrop::~InputDrop()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool InputDrop::eventFilter(QObject*, QEvent* event)
{
    if (isUserInput(event))
        return true;
    if (event->type() == QEvent::Close && event->spontaneous()) {
        // The user's click on the window's close button.
        event->ignore();
        return true;
    }
    return false;
}

} // namespace DbCall
