// Sub-tab 1 and the frame of tab 6 in the running program: the commands on
// the selected polls, the dates, the aggregation number, the checks of a
// poll, the role and the showing of the tab.
#include "PollsFixture.h"

#include "data/Dataset.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using PollEditorTest = PollsFixture;

const QString kSelectionTitle = QStringLiteral("Folva: controllo selezione");

TEST_F(PollEditorTest, FlagsAndAggregationNumberGoToTheSelectedPollsOnly)
{
    showSubTab(0);
    struct Case {
        QPushButton* button;
        QString check;   // a query that must give 2 (the two selected polls)
    } cases[] = {
        {editor().bPubblicatoSI, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE PUB = 'SI' AND ID IN (1, 3)")},
        {editor().bPubblicatoNO, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE PUB = 'NO' AND ID IN (1, 3)")},
        {editor().bVisibileSI, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE VIS = 'SI' AND ID IN (1, 3)")},
        {editor().bVisibileNO, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE VIS = 'NO' AND ID IN (1, 3)")},
        {editor().bAttribuisciID, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID_AGG = 12 AND ID IN (1, 3)")},
        {editor().bCancellaID, QStringLiteral("SELECT COUNT(*) FROM POLL WHERE ID_AGG IS NULL AND ID IN (1, 3)")},
    };
    editor().eID_AGG->setText(QStringLiteral("12"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // Nothing selected: the warning, nothing written.
        responder->clear();
        c.button->click();
        ASSERT_EQ(responder->boxes().size(), 1);
        EXPECT_EQ(responder->last().title, kSelectionTitle);
        // "No": nothing written, the selection stays.
        selectIds(editor().DBGridPOLL, QStringLiteral("ID"), {1, 3});
        responder->answerNo();
        c.button->click();
        EXPECT_NE(storedInt(c.check), 2);
        EXPECT_EQ(editor().DBGridPOLL->selectedRows().size(), 2);
        responder->answerYes();
        c.button->click();
        EXPECT_EQ(storedInt(c.check), 2);
        EXPECT_TRUE(editor().DBGridPOLL->selectedRows().isEmpty());
        // Poll 2 is never touched, and the list shows what was written.
        EXPECT_EQ(storedText(QStringLiteral("SELECT PUB || VIS || ID_AGG FROM POLL WHERE ID = 2")),
                  QStringLiteral("NOSI10"));
        EXPECT_TRUE(polls().locate(QStringLiteral("ID"), 1));
        const QVariant shown = polls().value(QStringLiteral("ID_AGG"));
        const QVariant written = stored(QStringLiteral("SELECT ID_AGG FROM POLL WHERE ID = 1"));
        EXPECT_EQ(shown.isNull(), written.isNull());
        EXPECT_EQ(shown.toInt(), written.toInt());
    }
}

// The drop-downs and the date and time pickers show the current row's
// values, not the last one chosen: each against the value of its row, on
// every row of its dataset.
TEST_F(PollEditorTest, DropDownsFollowTheCurrentRow)
{
    showSubTab(0);
    PollEditor& e = editor();
    const auto moment = [](const char* field, const std::function<QVariant(const QDateTime&)>& part) {
        return [field, part](const Dataset& d) {
            const QVariant v = d.value(QLatin1String(field));
            return v.isNull() ? QVariant() : part(v.toDateTime());
        };
    };
    const auto hour = [](const QDateTime& t) { return QVariant(t.time().hour()); };
    const auto date = [](const QDateTime& t) { return QVariant(t.date()); };
    const auto time = [](const QDateTime& t) { return QVariant(t.time()); };
    const auto number = [](const Dataset& d) {
        const QVariant v = d.value(QStringLiteral("NUM"));
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    };
    // A list's item as a whole number or a date; none chosen: null.
    const auto item = [](QComboBox* list) {
        return [list] {
            if (list->currentIndex() < 0)
                return QVariant();
            const QVariant v = list->currentData();
            return v.typeId() == QMetaType::QDate ? v : QVariant(v.toInt());
        };
    };
    const auto lastItem = [](QComboBox* list) { return [list] { list->setCurrentIndex(list->count() - 1); }; };
    struct Case {
        const char* name;
        Dataset* rows;
        std::function<QVariant()> shown;
        std::function<void()> chooseAnother;
        std::function<QVariant(const Dataset&)> expected;
    } cases[] = {
        {"cbNumPoll", &polls(), item(e.cbNumPoll), lastItem(e.cbNumPoll), number},
        {"cbOraAvvio", &polls(), item(e.cbOraAvvio), lastItem(e.cbOraAvvio), moment("DATASTART", hour)},
        {"cbOraScadenza", &polls(), item(e.cbOraScadenza), lastItem(e.cbOraScadenza), moment("DATAEND", hour)},
        {"DATASTART", &polls(), [&] { return QVariant(e.DATASTART->date()); },
         [&] { e.DATASTART->setDate(QDate(2031, 1, 1)); }, moment("DATASTART", date)},
        {"TIMESTART", &polls(), [&] { return QVariant(e.TIMESTART->time()); },
         [&] { e.TIMESTART->setTime(QTime(5, 55)); }, moment("DATASTART", time)},
        // Every fixture poll ends within the 30 days the list offers.
        {"cbDATAEND", &polls(), item(e.cbDATAEND),
         [&] {
             e.cbDATAENDDropDown();
             e.cbDATAEND->setCurrentIndex(e.cbDATAEND->count() - 1);
         },
         moment("DATAEND", date)},
        {"TIMEEND", &polls(), [&] { return QVariant(e.TIMEEND->time()); },
         [&] { e.TIMEEND->setTime(QTime(5, 55)); }, moment("DATAEND", time)},
        {"cbNumRis", &answers(), item(answersTab().cbNumRis), lastItem(answersTab().cbNumRis), number},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.rows->recordCount(), 2);
        for (int r = 0; r < c.rows->recordCount(); ++r) {
            // A value chosen on another row must not stay on this one.
            ASSERT_TRUE(c.rows->moveTo((r + 1) % c.rows->recordCount()));
            c.chooseAnother();
            ASSERT_TRUE(c.rows->moveTo(r));
            const QVariant want = c.expected(*c.rows);
            const QVariant shown = c.shown();
            EXPECT_EQ(shown, want) << "row " << r << ": " << shown.toString().toStdString() << " instead of "
                                   << want.toString().toStdString();
        }
    }

    // A new poll has no moments yet: the pickers are as the program starts.
    polls().insert();
    EXPECT_EQ(e.DATASTART->date(), QDate::currentDate());
    EXPECT_EQ(e.TIMESTART->time(), QTime(23, 0));
    EXPECT_EQ(e.cbDATAEND->currentIndex(), -1);
    EXPECT_EQ(e.TIMEEND->time(), QTime(23, 0));
    // What is chosen for it stays while its title is typed.
    e.TIMESTART->setTime(QTime(9, 30));
    polls().setValue(QStringLiteral("TIT"), QStringLiteral("Nuovo"));
    EXPECT_EQ(e.TIMESTART->time(), QTime(9, 30));
    polls().cancel();
}

// The contrast of two colours by their relative luminance (sRGB), 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The section bars of every sub-tab read as well as the member card's, at
// both window sizes: the band is as high as its font, the letters drawn in
// it are whole (a row of band below and above them) and their colour, as
// painted, stands out from the band's by at least 4.5 to 1.
TEST_F(PollEditorTest, SectionBarsShowTheirLettersWholeAndReadable)
{
    struct Page {
        int tab;
        int subTab;   // -1: the tab as it opens
    };
    const QList<Page> pages = {{1, -1}, {5, 0}, {5, 1}, {5, 2}, {5, 4}, {5, 5}};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const QSize size : {QSize(1600, 1000), QSize(1366, 768)}) {
        window->resize(size);
        for (const Page& p : pages) {
            if (p.subTab < 0)
                window->PageControl->setCurrentIndex(p.tab);
            else
                showSubTab(p.subTab);
            QWidget* page = window->PageControl->currentWidget();
            QApplication::processEvents();
            int bars = 0;
            for (QLabel* bar : page->findChildren<QLabel*>()) {
                if (!bar->property(FormBuilder::kHeadingProperty).toBool() || !bar->isVisible())
                    continue;
                ++bars;
                SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(bar->text()).toStdString());
                EXPECT_LE(bar->fontMetrics().height(), bar->contentsRect().height());
                const QImage image = bar->grab().toImage();
                const QColor band = image.pixelColor(0, 0);
                QColor ink = band;
                int top = image.height(), bottom = -1;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        const int off = std::max({std::abs(c.red() - band.red()), std::abs(c.green() - band.green()),
                                                  std::abs(c.blue() - band.blue())});
                        if (off < 32)
                            continue;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        if (contrast(c, band) > contrast(ink, band))
                            ink = c;
                    }
                ASSERT_GE(bottom, 0) << "no letters painted";
                EXPECT_GT(top, 0);
                EXPECT_LT(bottom, image.height() - 1);
                EXPECT_GE(contrast(ink, band), 4.5) << band.name().toStdString() << " " << ink.name().toStdString();
            }
            EXPECT_GT(bars, 0) << "tab " << p.tab << " sub-tab " << p.subTab;
        }
    }
}

TEST_F(PollEditorTest, AggregationNumberIsAWholeNumberUpTo999)
{
    struct Case {
        const char* typed;
        int expected;   // -1: refused
    } cases[] = {{"7", 7}, {"0", 0}, {"999", 999}, {" 42 ", 42}, {"007", 7},
                 {"", -1}, {"1.5", -1}, {".", -1}, {"-1", -1}, {"1000", -1}, {"abc", -1}};
    for (const Case& c : cases) {
        const std::optional<int> n = PollEditor::aggregationNumber(QString::fromUtf8(c.typed));
        EXPECT_EQ(n.value_or(-1), c.expected) << c.typed;
    }
    // Refused before the selection is even looked at; nothing written.
    showSubTab(0);
    selectIds(editor().DBGridPOLL, QStringLiteral("ID"), {1});
    editor().eID_AGG->setText(QStringLiteral("4.5"));
    editor().bAttribuisciID->click();
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Inserisci un numero nel campo ID aggregazione")});
    EXPECT_EQ(storedInt(QStringLiteral("SELECT ID_AGG FROM POLL WHERE ID = 1")), 2);
    // The number of a clicked poll comes into the field; a poll without one
    // leaves the field as it was.
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 2));
    editor().DBGridPOLLRelease();
    EXPECT_EQ(editor().eID_AGG->text(), QStringLiteral("10"));
    EXPECT_EQ(editor().eCurPoll->text(), QStringLiteral("2"));
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 3));
    editor().DBGridPOLLRelease();
    EXPECT_EQ(editor().eID_AGG->text(), QStringLiteral("10"));
    EXPECT_EQ(editor().eCurPoll->text(), QStringLiteral("3"));
}

TEST_F(PollEditorTest, SaveDatesWritesTheComposedMomentsIntoTheSelectedPolls)
{
    showSubTab(0);
    PollEditor& e = editor();
    e.DATASTART->setDate(QDate(2025, 3, 10));
    e.cbDATAENDDropDown();
    ASSERT_EQ(e.cbDATAEND->count(), 30);
    EXPECT_EQ(e.cbDATAEND->itemText(0), QStringLiteral("11/03/2025"));
    EXPECT_EQ(e.cbDATAEND->itemText(29), QStringLiteral("09/04/2025"));
    e.cbDATAEND->setCurrentIndex(0);
    e.cbOraAvvioScadenzaClick(e.cbOraAvvio, 8);
    e.TIMEEND->setTime(QTime(20, 15, 30));
    EXPECT_EQ(e.TIMESTART->time(), QTime(8, 0, 0));

    // A new start date clears the end: "Salva date" asks for it first.
    selectIds(e.DBGridPOLL, QStringLiteral("ID"), {1, 2});
    e.DATASTART->setDate(QDate(2025, 3, 9));
    EXPECT_EQ(e.cbDATAEND->currentIndex(), -1);
    e.bSalvaDatePOLL->click();
    EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Seleziona una data dal menu * Scegli data *.")});
    EXPECT_EQ(responder->last().flags, MsgFlags::Information);

    e.DATASTART->setDate(QDate(2025, 3, 10));
    e.cbDATAENDDropDown();
    e.cbDATAEND->setCurrentIndex(0);
    responder->answerYes();
    e.bSalvaDatePOLL->click();
    for (int id : {1, 2}) {
        EXPECT_EQ(stored(QStringLiteral("SELECT DATASTART FROM POLL WHERE ID = ?"), {id}).toDateTime(),
                  QDateTime(QDate(2025, 3, 10), QTime(8, 0, 0)));
        EXPECT_EQ(stored(QStringLiteral("SELECT DATAEND FROM POLL WHERE ID = ?"), {id}).toDateTime(),
                  QDateTime(QDate(2025, 3, 11), QTime(20, 15, 30)));
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT DATAEND FROM POLL WHERE ID = 3")).toDateTime(),
              QDateTime(QDate(2026, 6, 5), QTime(20, 0, 0)));

    // A right-click on the tab sets the pickers to now: the end an hour later.
    area().Tab6ContextPopup(QPoint(10, 10));
    EXPECT_EQ(e.DATASTART->minimumDate(), QDate::currentDate());
    EXPECT_EQ(e.TIMESTART->time().addSecs(3600).hour(), e.TIMEEND->time().hour());
}

TEST_F(PollEditorTest, LogoutLeavesNeitherTheSessionOnTheStatusBarNorThePickersChoices)
{
    showSubTab(0);
    PollEditor& e = editor();
    e.cbOraAvvio->setCurrentIndex(8);
    e.cbOraAvvioScadenzaClick(e.cbOraAvvio, 8);
    e.cbOraScadenza->setCurrentIndex(20);
    e.cbOraAvvioScadenzaClick(e.cbOraScadenza, 20);
    area().Tab6ContextPopup(QPoint(10, 10));   // the start can no longer be before today
    e.DATASTART->setDate(QDate::currentDate().addDays(3));
    e.cbDATAENDDropDown();
    e.cbDATAEND->setCurrentIndex(4);
    // The role, and the reference of the last field clicked.
    QTest::mouseClick(e.QUE, Qt::LeftButton);
    ASSERT_FALSE(window->statusText(1).isEmpty());
    ASSERT_FALSE(window->statusText(2).isEmpty());

    window->bCloseConn->click();
    ASSERT_FALSE(window->isLoggedIn());
    EXPECT_TRUE(window->statusText(1).isEmpty()) << window->statusText(1).toStdString();
    EXPECT_TRUE(window->statusText(2).isEmpty()) << window->statusText(2).toStdString();
    EXPECT_EQ(e.cbOraAvvio->currentIndex(), -1);
    EXPECT_EQ(e.cbOraScadenza->currentIndex(), -1);
    EXPECT_EQ(e.TIMESTART->time(), QTime(23, 0));
    EXPECT_EQ(e.TIMEEND->time(), QTime(23, 0));
    EXPECT_EQ(e.DATASTART->date(), QDate::currentDate());
    EXPECT_LT(e.DATASTART->minimumDate(), QDate(1900, 1, 1));
    EXPECT_EQ(e.cbDATAEND->currentIndex(), -1);
    EXPECT_EQ(e.endMoment(), QDateTime());

    // The next user starts from there: the hour list shows the current
    // poll's start hour, not the previous user's choice.
    login();
    const QVariant start = polls().value(QStringLiteral("DATASTART"));
    EXPECT_EQ(e.cbOraAvvio->currentData(), start.isNull() ? QVariant() : QVariant(start.toDateTime().time().hour()));
    EXPECT_FALSE(window->statusText(1).isEmpty());
}

TEST_F(PollEditorTest, AnIncompletePollKeepsWhatWasTypedAndTheFocusGoesToTheMissingField)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showSubTab(0);
    PollEditor& e = editor();
    e.DBNavigatorPOLL->click(DbNavigator::Insert);
    ASSERT_EQ(polls().state(), Dataset::State::Insert);
    QTest::keyClicks(e.TIT, QStringLiteral("Mensa"));
    e.cbNumPollClick(2);
    EXPECT_EQ(e.NUMPOLL->text(), QStringLiteral("3"));

    // By "Salva" and by clicking another poll in the list alike.
    e.bSaveTitlePOLL->click();
    e.DBGridPOLL->setCurrentIndex(e.DBGridPOLL->model()->index(2, 0));
    EXPECT_EQ(responder->boxes().size(), 2);
    EXPECT_EQ(polls().state(), Dataset::State::Insert);
    EXPECT_EQ(e.TIT->text(), QStringLiteral("Mensa"));
    EXPECT_EQ(window->focusWidget(), e.QUE);
    EXPECT_EQ(e.DBGridPOLL->currentIndex().row(), polls().recNo());

    QTest::keyClicks(e.QUE, QStringLiteral("Ti piace?"));
    e.bSaveTitlePOLL->click();
    EXPECT_EQ(storedInt(QStringLiteral("SELECT NUM FROM POLL WHERE TIT = 'Mensa' AND QUE = 'Ti piace?'")), 3);
    EXPECT_EQ(polls().state(), Dataset::State::Browse);
}

TEST_F(PollEditorTest, ShowingTheTabStartsOnSubTabOneWithTheListReadAgain)
{
    showSubTab(4);
    module->FQ(QStringLiteral("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) "
                              "VALUES (50, 'Aggiunto', 'Dal sito?', '2025-01-01', '2025-01-02')"));
    window->PageControl->setCurrentIndex(0);
    window->PageControl->setCurrentIndex(5);
    EXPECT_EQ(area().PageControlPoll->currentIndex(), 0);
    EXPECT_EQ(polls().recordCount(), 4);
    // The start picker shows the current poll's start.
    EXPECT_EQ(editor().DATASTART->date(), polls().value(QStringLiteral("DATASTART")).toDate());
    EXPECT_EQ(area().page(2)->objectName(), QStringLiteral("TabPoll_3"));
    EXPECT_EQ(area().PageControlPoll->tabText(3), QStringLiteral("4. Grafici dei voti ottenuti"));
}

TEST_F(PollEditorTest, DeletingThePollClickedLastForgetsIt)
{
    showSubTab(0);
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 1));
    editor().DBGridPOLLRelease();
    ASSERT_EQ(editor().eCurPoll->text(), QStringLiteral("1"));
    showSubTab(4);
    showSubTab(0);
    ASSERT_TRUE(polls().locate(QStringLiteral("ID"), 1));
    responder->answerYes();
    editor().DBNavigatorPOLL->click(DbNavigator::Delete);
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER WHERE ID_POLL = 1")), 0);
    EXPECT_TRUE(editor().eCurPoll->text().isEmpty());
    // The voters' list and its counter no longer count the poll's voters.
    EXPECT_EQ(voters().counter->text(), QStringLiteral("3"));
}

// The SI/NO buttons are green or red and bold for an administrator, and look
// like any disabled button for a collaborator.
TEST_F(PollEditorTest, FlagButtonsLookDisabledForACollaborator)
{
    const auto coloured = [](QPushButton* b) {
        const QImage image = b->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const bool green = c.green() > 100 && c.red() < 60 && c.blue() < 60;
                const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
                count += green || red;
            }
        return count;
    };
    for (const bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "administrator" : "collaborator");
        if (!administrator) {
            window->bCloseConn->click();
            loginCollaborator();
        }
        showSubTab(0);
        for (QPushButton* b : {editor().bPubblicatoSI, editor().bPubblicatoNO, editor().bVisibileSI, editor().bVisibileNO}) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(b->isEnabled(), administrator);
            EXPECT_EQ(b->font().bold(), administrator);
            EXPECT_EQ(coloured(b) > 0, administrator);
        }
    }
}

TEST_F(PollEditorTest, CollaboratorIsRefusedEveryChangeInTheHandler)
{
    window->bCloseConn->click();
    loginCollaborator();
    showSubTab(0);
    selectIds(editor().DBGridPOLL, QStringLiteral("ID"), {1, 2, 3});
    editor().eID_AGG->setText(QStringLiteral("5"));
    const QString before = storedText(QStringLiteral("SELECT LIST(PUB || VIS || COALESCE(ID_AGG, 0)) FROM POLL"));
    // The disabled controls' handlers are called as a stray event would.
    const std::function<void()> commands[] = {
        [&] { editor().bPubblicatoClick(true); },
        [&] { editor().bVisibileClick(false); },
        [&] { editor().bAttribuisciIDClick(); },
        [&] { editor().bCancellaIDClick(); },
        [&] { editor().bSalvaDatePOLLClick(); },
        [&] { editor().cbNumPollClick(1); },
        [&] { editor().bSaveTitlePOLL->click(); },
        [&] { editor().DBNavigatorPOLL->click(DbNavigator::Delete); },
        [&] { answersTab().bSalvaPOLLRIS->click(); },
        [&] { answersTab().cbNumRisClick(1); },
        [&] { answersTab().DBNavigatorPOLLRIS->click(DbNavigator::Insert); },
        [&] { voters().deleteButton->click(); },
        [&] { archiveLog().deleteButton->click(); },
        [&] { voters().showPasswords->setChecked(true); },
    };
    for (const auto& command : commands) {
        responder->clear();
        responder->answerYes();
        Guard::run(command);
        EXPECT_EQ(responder->boxTexts(), QStringList{QStringLiteral("Comando riservato agli amministratori.")});
    }
    EXPECT_EQ(storedText(QStringLiteral("SELECT LIST(PUB || VIS || COALESCE(ID_AGG, 0)) FROM POLL")), before);
    EXPECT_EQ(storedInt(QStringLiteral("SELECT COUNT(*) FROM POLLUSER")), 7);
    EXPECT_FALSE(editor().TIT->isEnabled());
    EXPECT_FALSE(answersTab().RIS->isEnabled());
    EXPECT_TRUE(editor().bSaveTitlePOLL->isEnabled());
    EXPECT_FALSE(voters().showPasswords->isChecked());
    EXPECT_EQ(module->dsPOLLUSER->data(module->dsPOLLUSER->index(0, 4)).toString(), QStringLiteral("********"));
}

} // namespace
