/*
 * Builds a QMenu whose items carry values in their data; a connection made in the constructor
 * forwards the triggered item's data to whatever handler is set at that time.
 */
#include "ui/ValueMenu.h"

#include <QApplication>
#include <QMap>

ValueMenu::ValueMenu(QWidget* owner, int pointSize)
    : QMenu(owner)
{
    QFont f = QApplication::font("QMenu");
    f.setPointSize(pointSize);
    setFont(f);
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        if (m_handler && action)
            m_handler(action->data());
    });
}

QAction* ValueMenu::addCancel(const QIcon& icon)
{
    auto* action = new QAction(icon, QStringLiteral("CANCELLA"), this);
    action->setData(QVariant());
    const QList<QAction*> existing = actions();
    // Inserted before the first existing item, so it stays first even when added after the values.
    insertAction(existing.isEmpty() ? nullptr : existing.first(), action);
    return action;
}

QAction* ValueMenu::addValue(const QString& caption, const QVariant& data, const QIcon& icon)
{
    auto* action = new QAction(icon, literalCaption(caption), this);
    // An invalid data falls back to the caption, so an item added here never carries the null
    // value isCancel looks for.
    action->setData(data.isValid() ? data : QVariant(caption));
    addAction(action);
    return action;
}

void ValueMenu::addValues(const QStringList& values, const QIcon& icon)
{
    for (const QString& v : values)
        addValue(v, v, icon);
}

QPoint ValueMenu::anchorBelow(const QWidget* button)
{
    return button ? button->mapToGlobal(QPoint(0, button->height())) : QPoint();
}

void ValueMenu::popupBelow(const QWidget* button)
{
    popup(anchorBelow(button));
}

QString ValueMenu::literalCaption(const QString& text)
{
    QString caption = text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QStringList ValueMenu::distinctSorted(const QStringList& values)
{
    QMap<QString, QString> byKey;
    for (const QString& v : values) {
        const QString t = v.trimmed();
        if (t.isEmpty())
            continue;
        const QString key = t.toCaseFolded();
        // Keys are case-folded and the map keeps them sorted, so "rossi" met after "Rossi" is
        // dropped, and the result follows the folded order.
        if (!byKey.contains(key))
            byKey.insert(key, t);
    }
    return byKey.values();
}
