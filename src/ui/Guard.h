#pragma once
#include <exception>
#include <functional>

// Every handler bound to a widget runs inside Guard::run, so that no
// exception crosses the Qt event loop: a failure goes to the one
// application-wide handler (installed by the main window), a deliberate
// silent stop (Abort) ends the action without a word.
namespace Guard {

using Handler = std::function<void(std::exception_ptr)>;

// Installs the application-wide handler; returns the previous one. Without
// one, failures are shown in the standard error box.
Handler setHandler(Handler handler);

void run(const std::function<void()>& action);

// A slot for connect(): wraps the action in run(). Extra signal arguments
// are dropped by Qt.
template <class F>
auto wrap(F action)
{
    return [action]() { run(action); };
}

// The default presentation of a failure (error box with its message).
void showError(std::exception_ptr error);

} // namespace Guard
