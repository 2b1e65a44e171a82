#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/SaveFailure.h"

#include "data/Errors.h"

#include <QGuiApplication>

namespace Guard {

namespace {
Handler& handler()
{
    static Handler h;
    return h;
}
} // namespace

Handler setHandler(Handler h)
{
    Handler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void showError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
    } catch (const AppError& e) {
        Msg::box(e.message(), e.title().isEmpty() ? Msg::applicationTitle() : e.title(), MsgFlags::Error);
    } catch (const std::exception& e) {
        Msg::box(QString::fromUtf8(e.what()), Msg::applicationTitle(), MsgFlags::Error);
    } catch (...) {
        Msg::box(QStringLiteral("Errore imprevisto."), Msg::applicationTitle(), MsgFlags::Error);
    }
}

namespace {

void report(std::exception_ptr error)
{
    // a wait cursor left by the failed action must not stay
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (handler())
        handler()(error);
    else
        showError(error);
}

// A refused write: its message, then the focus on the field it names.
// A save that met a change made at another workstation on the same fields
// asks what to do instead; true when the action is to run again
// ("Sovrascrivi").
bool refused(const DbError& e)
{
    if (!e.isSaveConflict()) {
        report(std::current_exception());
        SaveFailure::focusFaulty(e);
        return false;
    }
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    try {
        return SaveFailure::settle(e) == SaveFailure::Choice::Overwrite;
    } catch (const Abort&) {
    } catch (...) {
        report(std::current_exception());
    }
    return false;
}

} // namespace

void run(const std::function<void()>& action)
{
    for (bool again = true; again;) {
        again = false;
        try {
            action();
        } catch (const Abort&) {
            // the action has already said what it had to say
        } catch (const DbError& e) {
            again = refused(e);
        } catch (...) {
            report(std::current_exception());
        }
    }
}

} // namespace Guard
