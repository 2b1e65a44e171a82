/*
 * A text-only tool button that passes each menu request on as menuRequested through
 * UiRoutines::bindSplitButton.
 */
#include "members/MemberCardWidgets.h"

#include "ui/FormRoutines.h"

SplitButton::SplitButton(const QString& caption, QWidget* parent)
    : QToolButton(parent)
{
    setText(caption);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    UiRoutines::bindSplitButton(this, [this] { Q_EMIT menuRequested(); });
}
