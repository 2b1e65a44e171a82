#pragma once

#include <QIcon>
#include <QMenu>
#include <QStringList>
#include <QVariant>
#include <functional>

// A pop-up menu built at run time, at each press of its button: items in
// order, each carrying its value (or tag, or file path) in QAction::data();
// an optional "CANCELLA" first item whose data is a null QVariant (the field
// it fills is emptied). The chosen item's data reaches the handler, whether
// the menu was opened from its button or again by a right-click.
//
// Build menus through ContextMenuKeeper::newMenu, which owns the newest one
// and deletes the one before.
class ValueMenu : public QMenu {
public:
    using Handler = std::function<void(const QVariant& data)>;

    static constexpr int kPointSize = 12;
    static constexpr int kSmallPointSize = 10; // school-municipality menu

    explicit ValueMenu(QWidget* owner, int pointSize = kPointSize);

    // "CANCELLA", always placed first; its data is a null QVariant.
    QAction* addCancel(const QIcon& icon = {});
    // A value item. The caption is shown literally ("&" stays "&"); a null
    // `data` means the caption itself is the value.
    QAction* addValue(const QString& caption, const QVariant& data = {}, const QIcon& icon = {});
    // One item per text, each carrying its text.
    void addValues(const QStringList& values, const QIcon& icon = {});

    // Called with the chosen item's data; closing the menu calls nothing.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Shows the menu with its top-left corner at the button's bottom-left
    // corner (screen coordinates).
    void popupBelow(const QWidget* button);
    static QPoint anchorBelow(const QWidget* button);

    static bool isCancel(const QVariant& data) { return !data.isValid(); }
    // The caption shown for a literal text: "&" doubled so that it is not
    // taken as an accelerator.
    static QString literalCaption(const QString& text);
    // The values a menu built from a column offers: the non-empty ones,
    // trimmed, sorted and made distinct without regard to case (the first
    // spelling met is kept).
    static QStringList distinctSorted(const QStringList& values);

private:
    Handler m_handler;
};
