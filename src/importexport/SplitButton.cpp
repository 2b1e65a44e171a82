#include "importexport/SplitButton.h"

#include "ui/Guard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace {

class ArrowPress : public QObject {
public:
    ArrowPress(QObject* context, std::function<void()> handler) : QObject(context), m_handler(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* button = static_cast<QToolButton*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        // The arrow is the button's right end, as wide as the style's menu
        // indicator.
        const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        if (press->button() != Qt::LeftButton || !button->isEnabled() || press->position().x() < button->width() - arrow)
            return false;
        Guard::run(m_handler);
        return true;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

namespace SplitButton {

void bind(QToolButton* button, QObject* context, std::function<void()> handler)
{
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QObject::connect(button, &QToolButton::clicked, context, [handler] { Guard::run(handler); });
    // A filter that goes with its context leaves the button's filters by itself.
    button->installEventFilter(new ArrowPress(context, std::move(handler)));
}

} // namespace SplitButton
