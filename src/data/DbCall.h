#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QEvent;
class QSqlDriver;

// Every call that waits on the database server (prepare, execute, fetch,
// begin, commit, rollback) runs through here, on one worker thread of its
// own, while the window's thread waits for it:
//
// - A call that ends quickly costs one hand-over to the worker and back.
// - A call that lasts keeps the window painting: the waiting thread runs
//   its events, drops the user's input (keys, clicks, closing the window)
//   instead of queueing it, and the hooks show the busy cursor.
// - After lockBound() the call is cancelled on its attachment
//   (fb_cancel_raise): a statement waiting on a row another workstation
//   holds fails, and the caller gets one DbError telling that the record is
//   in use elsewhere (DbError::isLockTimeout()).
// - A call that has not returned deadBound() after that cancel is on a dead
//   connection: the attachment is closed on the client's side
//   (fb_cancel_abort), the caller gets the lost-connection error, and a call
//   that still does not return is given up: its worker is left behind (never
//   joined, a fresh worker serves later calls) and the connection is marked
//   abandoned, so that nothing touches its handle again and a reconnection
//   opens a new attachment beside it.
//
// A call made from inside another one's wait (a timer firing meanwhile) is
// refused with a DbError; calls from threads other than the application's
// run in place.
namespace DbCall {

inline constexpr int kLockBoundMs = 10000;
inline constexpr int kDeadBoundMs = 4000;

// The bounds, in milliseconds; tests shorten them.
int lockBound();
void setLockBound(int ms);
int deadBound();
void setDeadBound(int ms);

// Called on the window's thread when a call starts to be noticeable and
// when it has ended (the busy cursor).
void setWaitHooks(std::function<void()> begin, std::function<void()> end);

// Runs `call` for the connection of `driver`; whatever `call` throws is
// thrown here. Throws the lost-connection DbError for an abandoned
// connection, without running `call`.
void run(const QSqlDriver* driver, const std::function<void()>& call);

template <class F>
auto value(const QSqlDriver* driver, F&& call) -> decltype(call())
{
    decltype(call()) result{};
    run(driver, [&] { result = call(); });
    return result;
}

// True while a call is in progress.
bool busy();

// A connection given up on: a call on it never returned.
bool isAbandoned(const QSqlDriver* driver);
// Before the driver of an abandoned connection is let go.
void forget(const QSqlDriver* driver);

// The user's own input (keys, buttons, wheel, touch, a context menu), which
// a busy window drops.
bool isUserInput(const QEvent* event);

// Drops the user's input, and a window's close asked by the user, for as
// long as it is installed on the application.
class InputDrop : public QObject {
public:
    InputDrop();
    ~InputDrop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace DbCall
