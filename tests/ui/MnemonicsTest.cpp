/*
 * Checks the Mnemonics helpers. mark puts an '&' on a free letter of a label and adds that letter,
 * upper-cased, to the caller's taken set, and of reads the marked letter back. assign walks a
 * widget tree so that pages of a tab widget may reuse letters among themselves but never one used
 * by a widget that stays shown.
 */
#include "ui/Mnemonics.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Builds a taken set with one QChar per byte of the string; callers pass upper-case ASCII letters.
QSet<QChar> letters(const char* taken)
{
    QSet<QChar> set;
    for (const char* c = taken; *c; ++c)
        set.insert(QLatin1Char(*c));
    return set;
}

TEST(Mnemonics, MarkPutsTheAmpersandOnTheFirstFreeLetterWordStartsFirst)
{
    struct Case {
        const char* text;
        const char* taken;
        const char* marked;
        const char* takenAfter;
    };
    // Word starts are tried before other letters. With "Modifica report" and M taken, the next
    // word start r wins over the o of "Modifica". With "Chiudi" and C taken there is no other word
    // start, so the first free letter h is used.
    const Case cases[] = {
        {"Chiudi", "", "&Chiudi", "C"},
        {"Modifica report", "M", "Modifica &report", "MR"},
        {"Chiudi", "C", "C&hiudi", "CH"},
        {"salva", "", "&salva", "S"},                       // compared in upper case
        {"Bianchi && Figli", "B", "Bianchi && &Figli", "BF"},   // a literal '&' is no mnemonic
        {"&Esci", "", "&Esci", "E"},                        // one given by hand stays
        {"Città", "CIT", "Città", "CIT"},                   // no free ASCII letter: unchanged
        {"1. Tabella", "", "1. &Tabella", "T"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QSet<QChar> taken = letters(c.taken);
        EXPECT_EQ(Mnemonics::mark(QString::fromUtf8(c.text), taken), QString::fromUtf8(c.marked));
        EXPECT_EQ(taken, letters(c.takenAfter));
    }
    // of skips a literal "&&" and returns the letter after a single '&', or a null QChar if there
    // is none.
    EXPECT_EQ(Mnemonics::of(QStringLiteral("A && &B")), QLatin1Char('B'));
    EXPECT_TRUE(Mnemonics::of(QStringLiteral("A && B")).isNull());
}

TEST(Mnemonics, PagesOfATabWidgetShareLettersButNeverWithWhatStaysShown)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* outside = new QPushButton(QStringLiteral("Salva"));
    auto* tabs = new QTabWidget;
    layout->addWidget(outside);
    layout->addWidget(tabs);
    QList<QPushButton*> onPages;
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        auto* b = new QPushButton(QStringLiteral("Stampa"), page);
        onPages << b;
        tabs->addTab(page, QStringLiteral("Pagina"));
    }
    // E is taken beforehand, so the outside button gets S. Each page's "Stampa" then gets t, but
    // the page letters are left out of the caller's set, which ends as just E and S.
    QSet<QChar> taken = letters("E");
    Mnemonics::assign(&root, taken);
    EXPECT_EQ(outside->text(), QStringLiteral("&Salva"));
    for (QPushButton* b : onPages)
        EXPECT_EQ(b->text(), QStringLiteral("S&tampa"));
    EXPECT_EQ(taken, letters("ES"));
}

} // namespace
