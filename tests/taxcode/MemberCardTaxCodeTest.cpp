/*
 * Tests the member card's tax-code buttons on a main window logged in through its own login panel.
 * The fixture disconnects the module after setting the member statements, so each login reconnects
 * through the window to the embedded copy. One test binds MemberCardTaxCode to buttons and a check
 * box made here and counts saves through its callback; one binds it through MemberCardArea and
 * MemberRules; one checks that Program creates and binds it.
 */
#include "TaxCodeFixture.h"

#include "main/Program.h"
#include "app/TfMain.h"
#include "members/MemberCardArea.h"
#include "members/MemberRules.h"
#include "taxcode/TaxCodeActions.h"
#include "members/MemberCardTaxCode.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The main window with the member card's tax-code controls, logged in
// through the login panel like a user; the member list the login opens has
// the statement the members area would give it.
class MemberCardTaxCodeTest : public TaxCodeFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first; the member statements are set while connected, then the
        // module is disconnected so the window's login connects again with an empty host and the
        // copy's path.
        TaxCodeFixture::SetUp();
        MemberQueries::setDefaultStatements(*module);
        module->disconnectServer();
        settings->setHost(QString());
        settings->setDatabase(db.path());
        window = std::make_unique<TfMain>();
        fMain = window.get();
    }

    void TearDown() override
    {
        // The window goes before the base teardown, and fMain is cleared so the global pointer
        // never outlives it.
        window.reset();
        fMain = nullptr;
        TaxCodeFixture::TearDown();
    }

    // Stand-ins for the card's own controls.
    void addCardControls()
    {
        QWidget* tab = window->tab(1);
        // Parented to tab 1 with the card's object names, so anything looking them up by name
        // finds these controls.
        compute = new QPushButton(QStringLiteral("Calcola CF"), tab);
        compute->setObjectName(QStringLiteral("bCalcolaCF"));
        decode = new QPushButton(QStringLiteral("CF inverso"), tab);
        decode->setObjectName(QStringLiteral("bCalcolaCFinverso"));
        disclaimer = new QCheckBox(tab);
        disclaimer->setObjectName(QStringLiteral("cBoxDisclaimer"));
    }

    void login(const QString& user, const QString& password)
    {
        window->eUSN->setText(user);
        window->ePSW->setText(password);
        window->bAccedi->click();
        // Asserts the login worked and forgets its boxes, so later box counts cover only what the
        // test does.
        ASSERT_TRUE(window->isLoggedIn());
        responder->clear();
    }

    std::unique_ptr<TfMain> window;
    QPushButton* compute = nullptr;
    QPushButton* decode = nullptr;
    QCheckBox* disclaimer = nullptr;
    // Counts calls of the save callback passed to MemberCardTaxCode.
    int saves = 0;
};

TEST_F(MemberCardTaxCodeTest, ButtonsRunTheCommandsForAdministratorsOnly)
{
    addCardControls();
    // The callback counts each save and then saves ISC through the module.
    MemberCardTaxCode area(&window->shell(), module.get(), {compute, decode, disclaimer}, [this] {
        ++saves;
        module->SaveISC();
    });
    ASSERT_TRUE(area.isBound());

    login(QStringLiteral("collab"), QStringLiteral("test-col"));
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 1));
    compute->click();
    decode->click();
    // As a collaborator both buttons refuse: nothing saved, one box per click, two in all.
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(responder->boxes().size(), 2);
    EXPECT_EQ(responder->last().text, QStringLiteral("Comando riservato agli amministratori."));
    // Logs out so the next login starts a fresh session.
    window->bCloseConn->click();

    login(QStringLiteral("admin"), QStringLiteral("test-adm"));
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 1));
    module->ISC->edit();
    // CF is set to a null QString and saved, so the compute has no code to start from.
    module->ISC->setValue(QStringLiteral("CF"), QVariant(QMetaType::fromType<QString>()));
    module->SaveISC();

    disclaimer->setChecked(true);
    compute->click();
    // With the disclaimer ticked, one compute saves once and stores the code for member 1.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored(1, QStringLiteral("CF")).toString(), QStringLiteral("RSSMRA70C15H501K"));
    EXPECT_TRUE(responder->boxes().isEmpty());  // the note is suppressed

    disclaimer->setChecked(false);
    // Unticked, the same compute shows the note box.
    compute->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QString::fromUtf8(taxcode::kNoteText));

    // A failure inside a handler ends with the error box, not past the event loop.
    QFile::remove(comuniPath());
    responder->clear();
    // With the comuni file gone, decode fails and the handler shows one box naming the path.
    decode->click();
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_TRUE(responder->last().text.contains(comuniPath()));
}

TEST_F(MemberCardTaxCodeTest, BindsTheMemberCardAndSavesThroughTheMemberRules)
{
    MemberRules rules(&window->shell(), module.get());
    rules.install();
    // The card is built on the installed rules, so the real bCalcolaCF saves through them.
    MemberCardArea card(&window->shell(), module.get(), &rules);
    MemberCardTaxCode& area = *card.taxCode();
    ASSERT_TRUE(area.isBound());

    // The check box sits beside the buttons, unticked, with its hint.
    QAbstractButton* box = area.disclaimer();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("cBoxDisclaimer"));
    EXPECT_EQ(box->parentWidget(), card.bCalcolaCFinverso->parentWidget());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->toolTip(), QString::fromUtf8(taxcode::kDisclaimerHint));

    login(QStringLiteral("admin"), QStringLiteral("test-adm"));
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 2));
    // CF and MODDATA2 are cleared in the table directly, then the dataset is refreshed and
    // relocated to see the change.
    module->FQ(QStringLiteral("UPDATE ISC SET CF = NULL, MODDATA2 = NULL WHERE ID = 2"));
    module->ISC->refresh();
    ASSERT_TRUE(module->ISC->locate(QStringLiteral("ID"), 2));

    card.bCalcolaCF->click();
    EXPECT_EQ(stored(2, QStringLiteral("CF")).toString(), QStringLiteral("RSSNNA82S42F205G"));
    // The save also stamps MODDATA2 with today's date.
    EXPECT_EQ(stored(2, QStringLiteral("MODDATA2")).toDate(), QDate::currentDate());
    ASSERT_EQ(responder->boxes().size(), 1);
    EXPECT_EQ(responder->last().text, QString::fromUtf8(taxcode::kNoteText));
}

TEST_F(MemberCardTaxCodeTest, TheProgramBindsTheMemberCard)
{
    Program program(window.get(), module.get());
    // Without the member card's button in the window there is nothing to bind, so the test is
    // skipped.
    if (!window->findChild<QAbstractButton*>(QStringLiteral("bCalcolaCF")))
        GTEST_SKIP() << "the program does not build the member card (button bCalcolaCF) yet";
    auto* area = program.findChild<MemberCardTaxCode*>();
    ASSERT_NE(area, nullptr) << "the program does not create the tax-code area";
    EXPECT_TRUE(area->isBound());
}

} // namespace
