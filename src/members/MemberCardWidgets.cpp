#include "members/MemberCardWidgets.h"

#include "ui/FormRoutines.h"

SplitButton::SplitButton(const QString& caption, QWidget* parent)
    : QToolButton(parent)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    UiRoutines::bindSplitButton(this, [this] { Q_EMIT menuRequested(); });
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
