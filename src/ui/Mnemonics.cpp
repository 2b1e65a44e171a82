/*
 * Places and reads keyboard mnemonics on the captions of buttons and buddied labels. assign
 * collects the window's captioned buttons outside any tab page, reserves the letters already
 * marked by hand on them and on buddied labels, marks the rest through mark, then recurses into
 * each tab page with its own copy of the taken set. mark and shownIn both rely on of to find an
 * existing mnemonic. shownIn reads back the letters actually on screen, one entry per occurrence,
 * so that clashes can be checked.
 */
#include "ui/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace Mnemonics {

namespace {

// Only ASCII letters qualify, so an accented letter such as "à" is never picked.
bool usable(QChar c)
{
    return c.unicode() < 128 && c.isLetter();
}

// The button shows its caption (an icon-only tool button does not).
bool showsCaption(const QAbstractButton* b)
{
    if (b->text().isEmpty())
        return false;
    const auto* tool = qobject_cast<const QToolButton*>(b);
    // An icon-only tool button still counts as showing its caption when it has no icon.
    return !tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull();
}

// The tab widgets under `root` (root included) that no other one under it
// holds.
QList<QTabWidget*> outerTabWidgets(QWidget* root)
{
    QList<QTabWidget*> all = root->findChildren<QTabWidget*>();
    if (auto* self = qobject_cast<QTabWidget*>(root))
        all.prepend(self);
    QList<QTabWidget*> outer;
    for (QTabWidget* t : all) {
        // A tab widget held by another one is left to the recursion through the outer one's page.
        const bool inner = std::any_of(all.begin(), all.end(), [t](QTabWidget* o) { return o != t && o->isAncestorOf(t); });
        if (!inner)
            outer << t;
    }
    return outer;
}

} // namespace

QChar of(const QString& text)
{
    // The bound i + 1 < size means a trailing '&', with no letter after it, is ignored.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;   // a literal '&'
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

QString mark(const QString& text, QSet<QChar>& taken)
{
    if (const QChar own = of(text); !own.isNull()) {
        taken.insert(own);
        return text;
    }
    int wordStart = -1;
    int anyLetter = -1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // taken holds upper case, so letters are compared upper-cased. The '&' test skips the
        // marks of "&&" literals.
        if (!usable(c) || taken.contains(c.toUpper()) || c == QLatin1Char('&'))
            continue;
        // e.g. "Salva tutto" with S taken: 'a' at 1 is kept as anyLetter, 't' at 6 starts a word,
        // giving "Salva &tutto".
        const bool startsWord = i == 0 || !text[i - 1].isLetterOrNumber();
        if (startsWord) {
            wordStart = i;
            break;
        }
        if (anyLetter < 0)
            anyLetter = i;
    }
    const int at = wordStart >= 0 ? wordStart : anyLetter;
    if (at < 0)
        return text;
    taken.insert(text[at].toUpper());
    QString marked = text;
    marked.insert(at, QLatin1Char('&'));
    return marked;
}

void assign(QWidget* root, QSet<QChar>& taken)
{
    const QList<QTabWidget*> tabs = outerTabWidgets(root);
    const auto onPage = [&](const QWidget* w) {
        return std::any_of(tabs.begin(), tabs.end(), [w](QTabWidget* t) { return t->isAncestorOf(w); });
    };
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->window() == root->window() && !onPage(b) && showsCaption(b))
            buttons << b;
    // Mnemonics given by hand keep their letters, labels' included.
    for (QAbstractButton* b : std::as_const(buttons))
        if (const QChar own = of(b->text()); !own.isNull())
            taken.insert(own);
    // Labels only reserve letters and are never marked here, and only those with a buddy count.
    for (QLabel* l : root->findChildren<QLabel*>())
        if (const QChar own = of(l->text()); l->buddy() && !onPage(l) && !own.isNull())
            taken.insert(own);
    for (QAbstractButton* b : std::as_const(buttons))
        b->setText(mark(b->text(), taken));
    for (QTabWidget* t : tabs) {
        for (int i = 0; i < t->count(); ++i) {
            // Each page starts from a copy, so its letters never reach sibling pages or the
            // caller's set.
            QSet<QChar> page = taken;
            assign(t->widget(i), page);
        }
    }
}

QList<QChar> shownIn(QWidget* window)
{
    QList<QChar> letters;
    const auto add = [&](const QString& text) {
        if (const QChar c = of(text); !c.isNull())
            letters << c;
    };
    // Only visible controls of this window count, each occurrence separately, so a letter listed
    // twice means two shown controls share it.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->window() == window && showsCaption(b))
            add(b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible() && l->window() == window && l->buddy())
            add(l->text());
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (bar->isVisible())
            for (QAction* a : bar->actions())
                if (a->isVisible())
                    add(a->text());
    return letters;
}

} // namespace Mnemonics
