/*
 * Turns SIGTERM and SIGHUP into a trigger of the exit action on the event loop. The constructor
 * creates a socket pair, sets a notifier on one end and installs a handler that writes a byte to
 * the other. received() drains the pipe and triggers the action once. The pipe and the saved
 * handlers are globals, so only one object may exist at a time; the destructor restores the
 * handlers before closing the pipe.
 */
#include "app/QuitSignals.h"

#include "data/Errors.h"
#include "data/FirebirdSignals.h"

#include <QAction>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The pipe's ends: the handler writes into [0], the notifier reads [1].
int g_pipe[2] = {-1, -1};
// g_previous is indexed like kSignals, so entry i holds the handler that kSignals[i] had before.
constexpr int kSignals[] = {SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void onQuitSignal(int)
{
    // errno is saved and restored because write may change it under the interrupted code. A failed
    // write on a full non-blocking socket loses only a byte, while an unread byte still wakes the
    // notifier.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QAction* exit, QObject* parent) : QObject(parent), m_exit(exit)
{
    // A valid descriptor in g_pipe[0] marks a live instance; a second one would overwrite the
    // globals.
    if (g_pipe[0] >= 0)
        throw AppError(QStringLiteral("I segnali di chiusura del programma sono già intercettati."));
    // Non-blocking ends keep the handler from ever blocking and let the read loop stop at an empty
    // pipe; close-on-exec keeps child processes from inheriting them.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        throw AppError(QStringLiteral("Impossibile intercettare i segnali di chiusura del programma."));
    // The database connections must outlive the signal until "Esci" has
    // saved what is being edited.
    FirebirdSignals::keepConnectionsOnSignals();
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::received);

    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals()
{
    // The handlers go back first, so no signal can write into descriptors about to be closed; the
    // notifier is deleted before its descriptor closes.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::received()
{
    char bytes[64];
    // Draining every byte collapses several signals into a single trigger.
    while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
    }
    if (m_running || !m_exit)
        return;
    // The action may end the program, and this object with it.
    QPointer<QuitSignals> alive(this);
    m_running = true;
    m_exit->trigger();
    // Only an object that survived the action clears the flag; otherwise this would write into
    // freed memory.
    if (alive)
        m_running = false;
}
