// The e-mail archive of tab 5 in the running program.
#include "MailArchiveFixture.h"

#include <QMessageBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Adds helpers for the archive tests and restores the default locale that the day test changes.
// m_locale is default-constructed along with the fixture, so it holds the default locale in force
// before the test ran.
class MailArchiveTest : public MailArchiveFixture {
protected:
    void TearDown() override
    {
        // The locale is restored before the base tear-down, so a locale set by one test cannot
        // leak into later tests in the same process.
        QLocale::setDefault(m_locale);
        MailArchiveFixture::TearDown();
    }

    // Sets the picker's date directly rather than by keys. The tests expect the message list to
    // follow the new day.
    void pickDay(const QDate& day) { archive->MailData->setDate(day); }
    // Scans msg() record by record for the row whose ID column equals id. Returns that position,
    // or -1 when no record has the id.
    int rowOf(int id) const
    {
        for (int r = 0; r < msg().recordCount(); ++r)
            if (msg().valueAt(r, QStringLiteral("ID")).toInt() == id)
                return r;
        return -1;
    }
    // Clicks the first cell of the message's row, so the grid's own click handling moves the
    // current message. An unknown id gives row -1, which makes an invalid index and an invalid
    // rect, and the assertion then fails naming the id. Being fatal inside a helper, it returns
    // only from this helper, not from the test.
    void clickRowOf(int id)
    {
        QTableView* grid = archive->DBGridMSG;
        const QRect cell = grid->visualRect(grid->model()->index(rowOf(id), 0));
        ASSERT_TRUE(cell.isValid()) << id;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private:
    QLocale m_locale;
};

// Expected order of the whole archive, oldest first. From the day cases below: 10 (13 March) comes
// before 11, 1, 2 and 12 (14 March), then 13, 14 and 15. Messages 3 and 4 fall on none of those
// days and come last. Shared by the sort, "Tutti" and delete checks.
const QList<int> kByDate = {10, 11, 1, 2, 12, 13, 14, 15, 3, 4};

TEST_F(MailArchiveTest, ADayListsItsMessagesFromMidnightToMidnightWhateverTheLocale)
{
    struct Case {
        QDate day;
        QList<int> ids;
    };
    // Each day must list exactly the messages dated within it. Results are compared after sorting,
    // because list order is not part of this check.
    const QList<Case> cases = {
        {QDate(2025, 3, 14), {1, 2, 11, 12}},   // both midnights of the day, the last second of it
        {QDate(2025, 3, 13), {10}},
        {QDate(2025, 3, 15), {13}},
        {QDate(2025, 3, 31), {14}},             // across the month
        {QDate(2025, 4, 1), {15}},
        {QDate(2025, 3, 16), {}},
    };
    // Italian and US English write day and month in opposite order. Running every case under both
    // shows the day filter depends on neither. Both the process default and the picker's own
    // locale are switched.
    for (const QLocale& locale : {QLocale(QLocale::Italian, QLocale::Italy), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        archive->MailData->setLocale(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
            pickDay(c.day);
            EXPECT_EQ(sorted(shownIds()), c.ids);
            EXPECT_EQ(counter(), QString::number(c.ids.size()));
        }
        // Typed in the picker, always day/month/year, chosen on Enter.
        archive->MailData->setFocus();
        // Worked through: the last case left 16 March 2025 picked. Typing 01 in the day section
        // gives 01/03/2025, which has no messages. Typing 04 in the month section then gives 1
        // April, whose only message is 15.
        archive->MailData->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(archive->MailData, QStringLiteral("01"));
        QTest::keyClick(archive->MailData, Qt::Key_Enter);
        EXPECT_EQ(archive->MailData->text(), QStringLiteral("01/03/2025"));
        EXPECT_EQ(shownIds(), QList<int>());
        archive->MailData->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(archive->MailData, QStringLiteral("04"));
        QTest::keyClick(archive->MailData, Qt::Key_Enter);
        EXPECT_EQ(shownIds(), QList<int>({15}));
    }
    // The subject filter in force still applies to the day chosen next.
    search(QStringLiteral("Convocazione"));
    // With the subject search still on, message 13 of 15 March is hidden. Of the four messages of
    // 14 March, only the two whose subject begins with "Convocazione" are shown.
    pickDay(QDate(2025, 3, 15));
    EXPECT_EQ(shownIds(), QList<int>());
    pickDay(QDate(2025, 3, 14));
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 11}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    // No box may appear during the whole test; on failure every box text is printed, joined with
    // '|'.
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(MailArchiveTest, SubjectSearchKeepsTheSubjectsThatBeginWithTheTextInItsCase)
{
    struct Case {
        const char* text;
        QList<int> ids;
    };
    const QList<Case> cases = {
        {"Convocazione", {1, 11}},
        {"convocazione", {2}},
        {"L'assemblea", {3}},          // a quote is a character like any other
        {"Mobilità", {4}},
        {"assemblea", {}},             // the beginning of the subject, not anywhere in it
        {"Convocazione*", {}},         // no wildcards: the text as typed
        {"", {1, 2, 3, 4, 10, 11, 12, 13, 14, 15}},   // the message without a subject too
    };
    // Starts from the whole archive through "Tutti", so every case searches all ten messages.
    archive->bOpenMsg->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(QString::fromUtf8(c.text));
        EXPECT_EQ(sorted(shownIds()), c.ids);
        EXPECT_EQ(counter(), QString::number(c.ids.size()));
        // The current record is the first match, or -1 when the search leaves the list empty.
        EXPECT_EQ(msg().recNo(), c.ids.isEmpty() ? -1 : 0);
    }

    // "Tutti" switches the filter off and keeps the text; the field choice
    // filters the archive again and leaves the member list alone.
    search(QStringLiteral("Conv"));
    // The member dataset's count and the member filter's label are captured, to prove that the
    // mail field choice touches only the archive.
    const int members = module->ISC->recordCount();
    const QString memberCount = memberFilter().LabelNumIscritti->text();
    archive->bOpenMsg->click();
    EXPECT_EQ(shownIds(), kByDate);
    EXPECT_EQ(archive->eCercaMail->text(), QStringLiteral("Conv"));
    // Emitting activated as if field 0 were chosen again re-applies the kept text. "Conv" matches
    // 1 and 11 but not 2, whose subject starts in lower case.
    emit archive->cbCercaMail->activated(0);
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 11}));
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(module->ISC->recordCount(), members);
    EXPECT_EQ(memberFilter().LabelNumIscritti->text(), memberCount);

    // "Mostra tutte" drops the search, not the day.
    pickDay(QDate(2025, 3, 14));
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 11}));
    // Dropping the search on 14 March brings back its messages 2 and 12 as well. The count goes
    // from 2 to 4 while the day stays picked.
    archive->bMailMostraTutte->click();
    EXPECT_EQ(archive->eCercaMail->text(), QString());
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 2, 11, 12}));
    EXPECT_EQ(counter(), QStringLiteral("4"));
}

TEST_F(MailArchiveTest, TitlesSortByDateAndByKeyAndTuttiListsOldestFirst)
{
    // DATA orders oldest first, the same order "Tutti" gives; ID then orders by key ascending.
    clickTitle(QStringLiteral("DATA"));
    EXPECT_EQ(shownIds(), kByDate);
    clickTitle(QStringLiteral("ID"));
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3, 4, 10, 11, 12, 13, 14, 15}));
    // "Tutti" lists by date whatever column was sorted before.
    archive->bOpenMsg->click();
    EXPECT_EQ(shownIds(), kByDate);
    EXPECT_EQ(counter(), QStringLiteral("10"));
    // After "Tutti" the first row is current.
    EXPECT_EQ(msg().recNo(), 0);
    // The fit keeps every date whole, also after "|=|".
    QHeaderView* header = archive->DBGridMSG->horizontalHeader();
    // The date column is found through the model by field name. It is shrunk to 20 pixels first,
    // so the check shows that "|=|" widens it again to at least the width of a full date and time
    // in the grid's font.
    const int date = module->dsMSG->columnOfField(QStringLiteral("DATA"));
    header->resizeSection(date, 20);
    archive->bAutoSizeDBGridMSG->click();
    EXPECT_GE(header->sectionSize(date), archive->DBGridMSG->fontMetrics().horizontalAdvance(QStringLiteral("31/03/2025 23:30:00")));

    // A title on an empty list does nothing.
    pickDay(QDate(2025, 1, 1));
    // 1 January 2025 has no messages, so the title click meets an empty list; no sort field may be
    // recorded.
    clickTitle(QStringLiteral("OGG"));
    EXPECT_TRUE(msg().sortFields().isEmpty());
    EXPECT_TRUE(responder->boxes().isEmpty());
}

TEST_F(MailArchiveTest, DeleteAsksOnceAndRemovesTheSelectedShownMessages)
{
    // The three messages are selected among all ten shown; one confirmation covers them all, with
    // No as the default.
    archive->bOpenMsg->click();
    selectMessages({1, 2, 3});
    responder->answerYes();
    archive->bEliminaMsg->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Eliminare il messaggio selezionato?"));
    EXPECT_EQ(responder->last().defaultAnswer, QMessageBox::No);   // "No" has the focus
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: richiesta di conferma"));
    EXPECT_EQ(responder->last().flags, 36);
    // The server keeps the other seven. The shown list keeps kByDate's order without 1, 2 and 3,
    // giving 10, 11, 12, 13, 14, 15, 4, and the selection is emptied.
    EXPECT_EQ(storedIds(), QList<int>({4, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(shownIds(), QList<int>({10, 11, 12, 13, 14, 15, 4}));
    EXPECT_EQ(counter(), QStringLiteral("7"));
    EXPECT_TRUE(archive->selectedRows().isEmpty());

    // With a search on: what it shows and is selected goes, the search goes.
    responder->clear();
    search(QStringLiteral("Convocazione"));
    archive->bSelAllMail->click();
    // Message 1 is already gone, so selecting all under "Convocazione" picks 11 alone.
    EXPECT_EQ(selectedIds(), QList<int>({11}));
    responder->answerYes();
    archive->bEliminaMsg->click();
    EXPECT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(storedIds(), QList<int>({4, 10, 12, 13, 14, 15}));
    // After the delete the search text is cleared and the filter dropped, so the count covers all
    // six remaining messages.
    EXPECT_EQ(archive->eCercaMail->text(), QString());
    EXPECT_FALSE(msg().isFiltered());
    EXPECT_EQ(counter(), QStringLiteral("6"));
}

TEST_F(MailArchiveTest, DeleteWithoutSelectionOrConfirmationDeletesNothing)
{
    // Snapshot of the server's IDs, which every refusal below must leave unchanged.
    const QList<int> all = storedIds();
    // Nothing is selected yet, so the click only warns.
    archive->bEliminaMsg->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QStringLiteral("Seleziona almeno una riga da eliminare."));
    EXPECT_EQ(responder->last().title, QStringLiteral("FOLVA TRESK: controllo righe selezionate"));
    EXPECT_EQ(responder->last().flags, 64);

    // A selection the search now hides is not acted on.
    selectMessages({2});
    // Message 2's subject starts in lower case, so this search hides it and the delete finds no
    // shown selection.
    search(QStringLiteral("Convocazione"));
    responder->clear();
    archive->bEliminaMsg->click();
    EXPECT_EQ(responder->boxTexts(), QStringList({QStringLiteral("Seleziona almeno una riga da eliminare.")}));

    // Message 1 is shown under the search. Answering No must keep both the message and its
    // selection.
    selectMessages({1});
    responder->clear();
    responder->answerNo();
    archive->bEliminaMsg->click();
    EXPECT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(storedIds(), all);
    EXPECT_EQ(selectedIds(), QList<int>({1}));

    // A collaborator is refused in the handler itself.
    window->bCloseConnClick();
    loginCollaborator();
    // Index 4 is the archive tab, which is hidden for a collaborator. The button is clicked anyway
    // to reach its handler.
    EXPECT_FALSE(window->PageControl->isTabVisible(4));
    archive->bEliminaMsg->click();
    EXPECT_EQ(responder->boxTexts(), QStringList({QStringLiteral("Comando riservato agli amministratori.")}));
    EXPECT_EQ(storedIds(), all);
}

TEST_F(MailArchiveTest, AMessageDeletedElsewhereCountsAsDoneAndARefusedDeleteKeepsEveryMessage)
{
    archive->bOpenMsg->click();
    selectMessages({12, 13});
    module->FQ(QStringLiteral("DELETE FROM MSG WHERE ID = 12"));   // another workstation was quicker
    responder->answerYes();
    // Message 12 no longer exists on the server when the delete runs. Only the question appears,
    // 13 is removed, and the list is read again: it matches the server with eight messages.
    archive->bEliminaMsg->click();
    EXPECT_EQ(responder->boxes().size(), 1);   // the question, no error
    EXPECT_FALSE(storedIds().contains(13));
    EXPECT_EQ(sorted(shownIds()), storedIds());
    EXPECT_EQ(counter(), QStringLiteral("8"));

    // The server refuses one message of the selection: none goes, and the
    // list still ends with the search off, nothing selected, counted.
    module->FQ(QStringLiteral("CREATE EXCEPTION MSG_PROTETTO 'Messaggio protetto'"));
    // The trigger refuses to delete message 1, raising the named exception whose text must reach
    // the error box.
    module->FQ(QStringLiteral("CREATE TRIGGER MSG_NON_CANCELLABILE FOR MSG BEFORE DELETE AS "
                              "BEGIN IF (OLD.ID = 1) THEN EXCEPTION MSG_PROTETTO; END"));
    search(QStringLiteral("Convocazione"));
    archive->bSelAllMail->click();
    // Under the search the selection holds 11 then 1, in date order.
    EXPECT_EQ(selectedIds(), QList<int>({11, 1}));
    responder->clear();
    responder->answerYes();
    archive->bEliminaMsg->click();
    ASSERT_EQ(responder->boxes().size(), 2);
    EXPECT_EQ(responder->last().flags, 16);
    EXPECT_TRUE(responder->last().text.contains(QStringLiteral("Messaggio protetto"))) << responder->last().text.toStdString();
    // Message 11 survives too, so the delete is all or nothing; these eight IDs are exactly those
    // before this step.
    EXPECT_EQ(storedIds(), QList<int>({1, 2, 3, 4, 10, 11, 14, 15}));
    EXPECT_EQ(archive->eCercaMail->text(), QString());
    EXPECT_TRUE(archive->selectedRows().isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("8"));
}

TEST_F(MailArchiveTest, SelectAllTogglesOverTheShownMessagesAndEndsOnTheLast)
{
    archive->bOpenMsg->click();
    search(QStringLiteral("Convocazione"));
    archive->bSelAllMail->click();
    EXPECT_EQ(selectedIds(), QList<int>({11, 1}));
    // Selecting all leaves the current record on the last shown message, index 1.
    EXPECT_EQ(msg().recNo(), 1);
    // A second click, with everything selected, clears the selection.
    archive->bSelAllMail->click();
    EXPECT_TRUE(archive->selectedRows().isEmpty());

    archive->bMailMostraTutte->click();
    selectMessages({3});
    archive->bSelAllMail->click();   // some selected: all cleared
    EXPECT_TRUE(archive->selectedRows().isEmpty());
    // With nothing selected the click selects all ten shown messages and makes the last one, index
    // 9, current.
    archive->bSelAllMail->click();
    EXPECT_EQ(archive->selectedRows().size(), 10);
    EXPECT_EQ(msg().recNo(), 9);
    // Moving the current message never selects anything by itself.
    msg().first();
    // With all selected, this click clears them; the following next() must not add the new current
    // row to the selection.
    archive->bSelAllMail->click();
    msg().next();
    EXPECT_TRUE(archive->selectedRows().isEmpty());
}

TEST_F(MailArchiveTest, RecipientsFollowTheCurrentMessageAndTheTextShowsItsTags)
{
    archive->bOpenMsg->click();
    // Both display options start unchecked, with the text box hidden and the recipient box empty.
    EXPECT_FALSE(archive->cbMostraMail->isChecked());
    EXPECT_FALSE(archive->cbMostraPlainText->isChecked());
    EXPECT_FALSE(archive->MemoMes->isVisible());
    EXPECT_TRUE(archive->MemoMail->toPlainText().isEmpty());

    // Clicking the row, rather than moving the dataset, makes message 1 current before its
    // recipients are shown.
    clickRowOf(1);
    archive->cbMostraMail->click();
    EXPECT_EQ(archive->MemoMail->toPlainText().split(QLatin1Char('\n')),
              QStringList({"mario.rossi@example.org", "anna.rossetti@example.org", "sofia.marino@example.org"}));
    // While the option is on, choosing another message replaces the list at once.
    clickRowOf(10);
    EXPECT_EQ(archive->MemoMail->toPlainText(), QStringLiteral("a10@example.org\nb10@example.org"));
    archive->cbMostraMail->click();
    // Unchecking empties the box, and it stays empty when the current message changes again.
    EXPECT_TRUE(archive->MemoMail->toPlainText().isEmpty());
    clickRowOf(1);
    EXPECT_TRUE(archive->MemoMail->toPlainText().isEmpty());

    // The text is shown as stored, HTML tags such as <br> included, in a read-only box.
    archive->cbMostraPlainText->click();
    EXPECT_TRUE(archive->MemoMes->isVisible());
    EXPECT_TRUE(archive->MemoMes->isReadOnly());
    EXPECT_EQ(archive->MemoMes->toPlainText(),
              QStringLiteral("Care colleghe e cari colleghi,<br><br>l'assemblea si terrà il 20 marzo alle 16.<br>"
                             "Ordine del giorno in allegato."));
    // The text follows the current message, just as the recipients do.
    clickRowOf(4);
    EXPECT_EQ(archive->MemoMes->toPlainText(), QStringLiteral("Sono stati pubblicati gli esiti della mobilità."));
    archive->cbMostraPlainText->click();
    EXPECT_FALSE(archive->MemoMes->isVisible());
}

TEST_F(MailArchiveTest, EveryShowingReadsTheListAgainWithItsLastStatement)
{
    pickDay(QDate(2025, 3, 14));
    search(QStringLiteral("Convocazione"));
    // The INSERT adds message 20 on the 14th, with a matching subject, after the list was read.
    module->FQ(QStringLiteral("INSERT INTO MSG (ID, DATA, OGG, MSG) VALUES (20, '2025-03-14 12:00:00', "
                              "'Convocazione urgente', 'x')"));
    // Leaving and showing the archive tab again re-runs the last statement, day and search
    // included, so 20 appears next to 1 and 11. The picker meanwhile shows today, not the day the
    // list still holds.
    window->PageControl->setCurrentIndex(0);
    window->PageControl->setCurrentIndex(4);
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 11, 20}));
    EXPECT_EQ(counter(), QStringLiteral("3"));
    EXPECT_EQ(archive->MailData->date(), QDate::currentDate());

    // A new session reads it again the same way when the tab is shown.
    window->bCloseConnClick();
    // Closing the connection closes the dataset, and the counter shows "..." until the list is
    // read again.
    EXPECT_FALSE(msg().isActive());
    EXPECT_EQ(counter(), QStringLiteral("..."));
    login();
    // Logging in alone does not open the archive. Showing the tab does, with the same statement as
    // before the session ended.
    EXPECT_FALSE(msg().isActive());
    window->PageControl->setCurrentIndex(4);
    EXPECT_EQ(sorted(shownIds()), QList<int>({1, 11, 20}));
    EXPECT_TRUE(responder->boxes().isEmpty()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
