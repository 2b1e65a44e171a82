#pragma once

#include "ui/DbNavigator.h"

#include <QComboBox>
#include <QList>
#include <QString>

#include <functional>

class Dataset;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

// A drop-down list that asks its owner before it drops down (so that the
// owner can fill it, or keep it closed) and tells it when it closes up.
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PopupComboBox(QWidget* parent = nullptr);

    // Runs before the list drops down, inside the application's error
    // handling; false, or a failure, keeps the list closed.
    void setBeforePopup(std::function<bool()> hook) { m_before = std::move(hook); }

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void closedUp();

private:
    std::function<bool()> m_before;
};

// The small pieces the tabs build their forms from, so that a heading, a
// caption or a navigator looks and works the same on every tab. Widgets made
// without a parent take one when they are put in a layout; their tab order
// is the order in which they are put there.
namespace FormBuilder {

// The widget with its object name.
template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A section heading: a band of dark grey (96, 96, 96) across the form, with
// the text in bold white, 2 pixels of padding left and right and 3 above
// and below; its height is its text's. The label carries the property
// kHeadingProperty (true).
inline constexpr const char* kHeadingProperty = "formHeading";
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// A field's caption, right-aligned against the field it names.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// A caption and its editor on one row: the caption (none when empty), then
// the editor with its stretch factor. A caption names its field (its buddy)
// in the program's messages about it.
void addLabelled(QBoxLayout* row, const QString& caption, QWidget* editor, int stretch = 0);
// A caption over the fields it names.
struct Captioned {
    QString caption;
    QList<QWidget*> fields;
};
// Captions above their fields in a grid, left to right from column 0: each
// caption in `row` spans the fields it names, which sit side by side in the
// row under it; it is the buddy of the first of them.
void addCaptioned(QGridLayout* grid, int row, const QList<Captioned>& groups);

// A push button with its object name and hint (none when empty).
QPushButton* button(const char* name, const QString& text, const QString& hint = {}, QWidget* parent = nullptr);

// The hints of a navigator's moves: the navigator's own ("Primo record") or
// the longer ones of the polls and the members list ("Va al primo record").
enum class MoveHints { Short, Long };
// A navigator over the dataset showing `buttons`. `changeCheck`, when
// given, runs before every button that changes data: the owner's role check,
// which refuses by throwing, so that hiding a navigator from collaborators
// is never its only guard.
DbNavigator* navigator(const char* name, Dataset* dataset, const DbNavigator::Buttons& buttons,
                       QWidget* parent = nullptr, std::function<void()> changeCheck = {},
                       MoveHints hints = MoveHints::Short);

} // namespace FormBuilder
