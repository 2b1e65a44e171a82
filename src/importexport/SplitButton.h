#pragma once
#include <functional>

class QObject;
class QToolButton;

// A split button whose face and arrow do the same thing: both run `handler`
// (inside Guard::run). A press on the arrow of a button without a menu of its
// own would otherwise do nothing. The binding ends with `context`.
namespace SplitButton {

void bind(QToolButton* button, QObject* context, std::function<void()> handler);

} // namespace SplitButton
