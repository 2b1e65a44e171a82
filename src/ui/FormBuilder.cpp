#include "ui/FormBuilder.h"

#include "ui/Guard.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

PopupComboBox::PopupComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void PopupComboBox::showPopup()
{
    if (m_before) {
        bool open = false;
        Guard::run([&] { open = m_before(); });
        if (!open)
            return;
    }
    QComboBox::showPopup();
}

void PopupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    Q_EMIT closedUp();
}

namespace FormBuilder {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setProperty(kHeadingProperty, true);
    l->setAutoFillBackground(true);
    // A grey dark enough for white text to read at a glance (contrast above
    // 6:1; the mid grey 128 gave less than 4:1), in every colour group.
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(96, 96, 96));
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // Room above and below the letters, descenders included; a layout short
    // of height never makes the band lower than its text.
    l->setContentsMargins(2, 3, 2, 3);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return l;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void addLabelled(QBoxLayout* row, const QString& text, QWidget* editor, int stretch)
{
    if (!text.isEmpty()) {
        QLabel* l = caption(text);
        l->setBuddy(editor);   // the field's name in the program's messages
        row->addWidget(l);
    }
    row->addWidget(editor, stretch);
}

void addCaptioned(QGridLayout* grid, int row, const QList<Captioned>& groups)
{
    int column = 0;
    for (const Captioned& g : groups) {
        auto* l = new QLabel(g.caption);
        if (!g.fields.isEmpty())
            l->setBuddy(g.fields.first());
        grid->addWidget(l, row, column, 1, int(g.fields.size()));
        for (QWidget* field : g.fields)
            grid->addWidget(field, row + 1, column++);
    }
}

QPushButton* button(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = named(new QPushButton(text, parent), name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);   // Enter in a field never presses it
    return b;
}

DbNavigator* navigator(const char* name, Dataset* dataset, const DbNavigator::Buttons& buttons, QWidget* parent,
                       std::function<void()> changeCheck, MoveHints hints)
{
    auto* n = named(new DbNavigator(dataset, buttons, parent), name);
    if (hints == MoveHints::Long) {
        n->setHint(DbNavigator::First, QStringLiteral("Va al primo record"));
        n->setHint(DbNavigator::Prior, QStringLiteral("Va al record precedente"));
        n->setHint(DbNavigator::Next, QStringLiteral("Va al record successivo"));
        n->setHint(DbNavigator::Last, QStringLiteral("Va all'ultimo record"));
    }
    if (changeCheck)
        n->setChangeCheck(std::move(changeCheck));
    return n;
}

} // namespace FormBuilder
