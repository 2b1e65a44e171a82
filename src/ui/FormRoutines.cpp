#include "ui/FormRoutines.h"

#include "ui/Guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProxyStyle>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QTranslator>

#include <cmath>

namespace UiRoutines {

namespace {

int scaled(int value, double factor)
{
    return std::max(1, int(std::lround(value * factor)));
}

QFont scaledFont(QFont font, double factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(scaled(font.pixelSize(), factor));
    return font;
}

void scaleSizes(QWidget* w, double factor)
{
    const QSize min = w->minimumSize();
    const QSize max = w->maximumSize();
    w->setMinimumSize(min.width() > 0 ? scaled(min.width(), factor) : 0,
                      min.height() > 0 ? scaled(min.height(), factor) : 0);
    w->setMaximumSize(max.width() < QWIDGETSIZE_MAX ? scaled(max.width(), factor) : QWIDGETSIZE_MAX,
                      max.height() < QWIDGETSIZE_MAX ? scaled(max.height(), factor) : QWIDGETSIZE_MAX);
}

void scaleHeader(QHeaderView* header, double factor)
{
    // The sizes are taken first: a new default or minimum resizes some
    // sections on its own.
    QList<int> sizes;
    for (int i = 0; i < header->count(); ++i)
        sizes.append(header->sectionSize(i));
    header->setMinimumSectionSize(scaled(header->minimumSectionSize(), factor));
    header->setDefaultSectionSize(scaled(header->defaultSectionSize(), factor));
    for (int i = 0; i < header->count(); ++i) {
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(i);
        if (mode == QHeaderView::Interactive || mode == QHeaderView::Fixed)
            header->resizeSection(i, scaled(sizes[i], factor));
    }
}

// Runs the handler of a split button for Alt+Down or F4 (as a combo box
// opens its list) and, when `arrow`, for a press on its arrow: the button
// itself (in MenuButtonPopup mode, without a menu of its own) would do
// nothing there.
class SplitOpenFilter : public QObject {
public:
    // The filter lives as long as `owner` (the button, or the object whose
    // handler it runs) and leaves the button's filters with it.
    SplitOpenFilter(QToolButton* button, QObject* owner, std::function<void()> open, bool arrow)
        : QObject(owner), m_button(button), m_open(std::move(open)), m_arrow(arrow)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || !m_button->isEnabled())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (!m_arrow || press->button() != Qt::LeftButton || !onSplitArrow(m_button, press->position().toPoint()))
                return false;
            Guard::run(m_open);
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (!(key->key() == Qt::Key_Down && mods == Qt::AltModifier)
                && !(key->key() == Qt::Key_F4 && mods == Qt::NoModifier))
                return false;
            // The window's own F4 waits: the key is the button's.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                Guard::run(m_open);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QToolButton> m_button;
    std::function<void()> m_open;
    bool m_arrow;
};

// The application's style, with the focus frame always drawn on the control
// that has the focus.
class VisibleFocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect && option && !(option->state & State_KeyboardFocusChange)) {
            // Styles draw the frame only after a move by the keyboard.
            if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option)) {
                QStyleOptionFocusRect shown = *focus;
                shown.state |= State_KeyboardFocusChange;
                QProxyStyle::drawPrimitive(element, &shown, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

void installVisibleFocus()
{
    QApplication::setStyle(new VisibleFocusStyle(QApplication::style()->name()));
}

void ScaleBy(QWidget* window, int multiplier, int divider)
{
    if (!window || multiplier <= 0 || divider <= 0 || multiplier == divider)
        return;
    const double factor = double(multiplier) / divider;

    // Every font is taken before any is changed: a control that sets its own
    // font gets its size scaled once, not again through its parent.
    QList<QPointer<QWidget>> widgets;
    QList<QFont> fonts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window)
            continue;   // a dialog or a menu of its own
        widgets.append(w);
        fonts.append(scaledFont(w->font(), factor));
    }
    window->setFont(scaledFont(window->font(), factor));
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget* w = widgets[i];
        if (!w)
            continue;
        if (w->testAttribute(Qt::WA_SetFont))
            w->setFont(fonts[i]);
        scaleSizes(w, factor);
        if (auto* header = qobject_cast<QHeaderView*>(w))
            scaleHeader(header, factor);
    }
}

bool onSplitArrow(const QToolButton* button, const QPoint& pos)
{
    if (!button || button->popupMode() != QToolButton::MenuButtonPopup)
        return false;
    QStyleOptionToolButton opt;
    opt.initFrom(button);
    opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    opt.features = QStyleOptionToolButton::MenuButtonPopup;
    opt.toolButtonStyle = button->toolButtonStyle();
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, button);
    return arrow.isValid() && arrow.contains(pos);
}

void bindSplitButton(QToolButton* button, std::function<void()> open, QObject* context)
{
    if (!button || !open)
        return;
    QObject* owner = context ? context : button;
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QObject::connect(button, &QToolButton::clicked, owner, [open] { Guard::run(open); });
    new SplitOpenFilter(button, owner, std::move(open), true);
}

void openListOnKeys(QToolButton* button, std::function<void()> open, QObject* context)
{
    if (button && open)
        new SplitOpenFilter(button, context ? context : button, std::move(open), false);
}

void useItalianLocale()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

bool installQtTranslation()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace UiRoutines
