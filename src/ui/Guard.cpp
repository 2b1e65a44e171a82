#include "ui/Guard.h"
#include "ui/MessageService.h"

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

void run(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Abort&) {
        // the action has already said what it had to say
    } catch (...) {
        // a wait cursor left by the failed action must not stay
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        if (handler())
            handler()(std::current_exception());
        else
            showError(std::current_exception());
    }
}

} // namespace Guard
