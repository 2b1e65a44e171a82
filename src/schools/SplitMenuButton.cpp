#include "schools/SplitMenuButton.h"

#include "ui/Guard.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// Takes a left press on the button's arrow for itself.
class ArrowPress : public QObject {
public:
    ArrowPress(QToolButton* button, bool opens, std::function<void()> open)
        : QObject(button), m_button(button), m_opens(opens), m_open(std::move(open))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        QStyleOptionToolButton option;
        option.initFrom(m_button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect arrow =
            m_button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, m_button);
        if (!arrow.contains(press->position().toPoint()))
            return false;
        if (m_opens)
            Guard::run(m_open);
        return true;
    }

private:
    QToolButton* m_button;
    bool m_opens;
    std::function<void()> m_open;
};

} // namespace

QToolButton* makeSplitMenuButton(const QString& caption, const char* objectName, bool arrowToo,
                                 std::function<void()> open, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    new ArrowPress(button, arrowToo, open);
    QObject::connect(button, &QToolButton::clicked, button, [open] { Guard::run(open); });
    return button;
}
