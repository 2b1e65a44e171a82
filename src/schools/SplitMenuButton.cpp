#include "schools/SplitMenuButton.h"

#include "ui/FormRoutines.h"
#include "ui/Guard.h"

#include <QMouseEvent>
#include <QToolButton>

namespace {

// Swallows a left press on the arrow of a split button whose drop-down part
// has no handler of its own, so that the arrow stays inert.
class InertArrow : public QObject {
public:
    explicit InertArrow(QToolButton* button) : QObject(button), m_button(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        return press->button() == Qt::LeftButton && UiRoutines::onSplitArrow(m_button, press->position().toPoint());
    }

private:
    QToolButton* m_button;
};

} // namespace

QToolButton* makeSplitMenuButton(const QString& caption, const char* objectName, bool arrowToo,
                                 std::function<void()> open, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (arrowToo) {
        UiRoutines::bindSplitButton(button, std::move(open));
        return button;
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
    new InertArrow(button);
    QObject::connect(button, &QToolButton::clicked, button, [open] { Guard::run(open); });
    // The keyboard has no arrow to leave inert: Alt+Down and F4 open the list.
    UiRoutines::openListOnKeys(button, open);
    return button;
}
