#include "members/MemberCardWidgets.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

SplitButton::SplitButton(const QString& caption, QWidget* parent)
    : QToolButton(parent)
{
    setText(caption);
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, &SplitButton::menuRequested);
}

void SplitButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
        if (arrow.isValid() && arrow.contains(event->position().toPoint())) {
            event->accept();
            Q_EMIT menuRequested();
            return;
        }
    }
    QToolButton::mousePressEvent(event);
}

PopupComboBox::PopupComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void PopupComboBox::showPopup()
{
    if (m_before && !m_before())
        return;
    QComboBox::showPopup();
}

void PopupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    Q_EMIT closedUp();
}
