/*
 * Drives the mail-account settings panel the way a user would, then checks both its widgets and
 * the settings file behind it. Each test gets a fresh MailSettingsTest settings file and a shown
 * panel. The panel's permission callback returns the fixture's admin flag, so a test can turn the
 * user into a non-administrator after the panel exists. A ScopedResponder records every message
 * box the panel raises and gives it the answer set beforehand, so tests can check how many boxes
 * appeared and what they said. Saved profiles are read back through MailAccounts, which checks
 * what a save leaves on disk.
 */
#include "MailTestSupport.h"

#include "mail/MailAccountsPanel.h"
#include "ui/ScopedResponder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

namespace {

class MailAccountsPanelTest : public MailSettingsTest {
protected:
    void SetUp() override
    {
        MailSettingsTest::SetUp();
        // The lambda returns the current value of admin each time the panel calls it, so
        // CollaboratorCannotWriteOrReveal can set admin to false after construction and have the
        // panel see it.
        panel = std::make_unique<MailAccountsPanel>(*settings, [this] { return admin; });
        panel->show();
    }

    // Controls are looked up by object name, so these helpers return nullptr when a name changes;
    // ControlsCarryTheirNames checks each name before the other tests rely on it.
    QLineEdit* edit(const char* name) const { return panel->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* button(const char* name) const { return panel->findChild<QPushButton*>(QLatin1String(name)); }
    QPlainTextEdit* signature() const { return panel->findChild<QPlainTextEdit*>(QStringLiteral("eMailMemoFirma")); }
    QComboBox* combo() const { return panel->findChild<QComboBox*>(QStringLiteral("cbMailAccount")); }

    // What the user does: pick an item of the account combo.
    void pickAccount(int index)
    {
        // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so
        // the signal is emitted by hand to reach the panel's handler the way a click on an item
        // would.
        combo()->setCurrentIndex(index);
        Q_EMIT combo()->activated(index);
    }

    void typeProfile(const MailProfile& p)
    {
        // setText fills the fields directly, so these values are not held to the limits that
        // typing is held to.
        edit("eMailSMPT")->setText(p.server);
        edit("eMailPort")->setText(p.port);
        edit("eMailUsn")->setText(p.user);
        edit("eMailPsw")->setText(p.password);
        edit("eMailFromAddress")->setText(p.fromAddress);
        edit("eMailFromName")->setText(p.fromName);
        // Joining with '\n' puts each signature line on its own line of the editor, the same
        // layout that defaultSignature is compared against.
        signature()->setPlainText(p.signature.join(QLatin1Char('\n')));
    }

    // Profiles differ only in the user name, so a test can tell which account was loaded by that
    // field; the password and the signature contain characters outside ASCII, so every round trip
    // also covers them.
    static MailProfile profile(const QString& user)
    {
        MailProfile p;
        p.server = QStringLiteral("smtp.ktf.it");
        p.port = QStringLiteral("465");
        p.user = user;
        p.password = QStringLiteral("segretà");
        p.fromAddress = QStringLiteral("info@ktf.it");
        p.fromName = QStringLiteral("KTF Folva");
        p.signature = {QStringLiteral("Saluti"), QStringLiteral("<br>"), QStringLiteral("Zoè")};
        return p;
    }

    bool admin = true;
    std::unique_ptr<MailAccountsPanel> panel;
};

TEST_F(MailAccountsPanelTest, ControlsCarryTheirNames)
{
    for (const char* name : {"eMailSMPT", "eMailPort", "eMailUsn", "eMailPsw", "eMailFromAddress", "eMailFromName",
                             "eDefAccount"})
        EXPECT_NE(edit(name), nullptr) << name;
    for (const char* name :
         {"bSalvaAccount1", "bSalvaAccount2", "bPulisciCampiAccount", "bMostraPsw", "bMsgFirmaDefault"})
        EXPECT_NE(button(name), nullptr) << name;
    ASSERT_NE(signature(), nullptr);
    ASSERT_NE(combo(), nullptr);
    // At the start no account is selected and the placeholder shows; the default field reads "1"
    // and cannot be edited; the password starts masked.
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_EQ(combo()->placeholderText(), QStringLiteral("Seleziona account di default"));
    EXPECT_EQ(edit("eDefAccount")->text(), QStringLiteral("1"));
    EXPECT_TRUE(edit("eDefAccount")->isReadOnly());
    EXPECT_TRUE(panel->isPasswordMasked());
    // The echo character is read through the style hint the line edit uses, with a frame option
    // built from that edit.
    QStyleOptionFrame opt;
    opt.initFrom(edit("eMailPsw"));
    EXPECT_EQ(edit("eMailPsw")->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, edit("eMailPsw")),
              0x2022);
}

// Every caption stands right above the field it names, starting where it starts.
TEST_F(MailAccountsPanelTest, EachCaptionStandsOverItsField)
{
    // The panel is resized and events are processed before any geometry is read, so the layout has
    // placed the widgets.
    panel->resize(900, 500);
    QApplication::processEvents();
    const struct {
        const char* caption;
        const char* field;
    } pairs[] = {
        {"Server SMTP", "eMailSMPT"},        {"Porta", "eMailPort"},
        {"Nome utente", "eMailUsn"},         {"Password", "eMailPsw"},
        {"Indirizzo e-mail", "eMailFromAddress"}, {"Mittente", "eMailFromName"},
    };
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.caption);
        QLabel* label = nullptr;
        // The first match sets label and a second match resets it to nullptr, so the ASSERT below
        // fails both when no caption starts with the text and when two do.
        for (QLabel* l : labels)
            if (l->text().trimmed().startsWith(QLatin1String(p.caption)))
                label = label ? nullptr : l;   // exactly one caption names the field
        ASSERT_NE(label, nullptr);
        QLineEdit* field = edit(p.field);
        EXPECT_EQ(label->buddy(), field);
        const QRect l = label->geometry();
        const QRect f = field->geometry();
        // Left edges may differ by at most 2 pixels, and the label must end at or above the
        // field's top with a gap smaller than the field's height; for a field 24 pixels high with
        // its top at 50, a label bottom at 40 passes (gap 10) and one at 20 fails (gap 30).
        EXPECT_LE(std::abs(l.left() - f.left()), 2);
        EXPECT_LE(l.bottom(), f.top());
        EXPECT_LT(f.top() - l.bottom(), f.height());
    }
}

TEST_F(MailAccountsPanelTest, SaveAsksThenWritesTheProfile)
{
    ScopedResponder r;
    typeProfile(profile(QStringLiteral("segreteria@ktf")));

    // Answering No leaves key "1" of ACCOUNT2 unwritten, so nothing of the profile was saved.
    r.answerNo();
    button("bSalvaAccount2")->click();
    ASSERT_EQ(r.boxes().size(), 1);
    EXPECT_EQ(r.last().text, QStringLiteral("Salvare i dati inseriti come account 2 ?"));
    EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: conferma registrazione account 2"));
    EXPECT_EQ(r.last().flags, 36);
    EXPECT_FALSE(settings->contains(QStringLiteral("ACCOUNT2"), QStringLiteral("1")));

    r.answerYes();
    button("bSalvaAccount2")->click();
    EXPECT_EQ(MailAccounts(*settings).load(2), profile(QStringLiteral("segreteria@ktf")));
    // The count goes from 1 to 2 with the second click, so each click raises only the confirmation
    // and saving adds no further box.
    EXPECT_EQ(r.boxes().size(), 2) << "no confirmation after saving";
    EXPECT_EQ(settings->LoadDefaultAccount(), QString()) << "saving does not change the default";

    // Only the signature empty: still saved.
    signature()->clear();
    r.answerYes();
    button("bSalvaAccount1")->click();
    EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: conferma registrazione account 1"));
    EXPECT_EQ(settings->readText(QStringLiteral("ACCOUNT1"), QStringLiteral("7")), QString());
    EXPECT_EQ(settings->keys(QStringLiteral("ACCOUNT1")).size(), 7);
}

TEST_F(MailAccountsPanelTest, MissingFieldWarnsAndSavesNothing)
{
    ScopedResponder r;
    // Each required field is blanked in turn with a single space; a blank counts as missing just
    // like an empty field.
    for (const char* name : {"eMailSMPT", "eMailPort", "eMailUsn", "eMailPsw", "eMailFromAddress", "eMailFromName"}) {
        typeProfile(profile(QStringLiteral("a@b.it")));
        edit(name)->setText(QStringLiteral(" "));
        // Recorded boxes are cleared each round, so the single box counted is the warning and no
        // confirmation was asked first.
        r.clear();
        button("bSalvaAccount1")->click();
        ASSERT_EQ(r.boxes().size(), 1) << name;
        EXPECT_EQ(r.last().text, QStringLiteral("Uno o più campi obbligatori risultano vuoti.")) << name;
        EXPECT_EQ(r.last().title, QStringLiteral("FOLVA TRESK: verifica campi obbligatori"));
        EXPECT_EQ(r.last().flags, 48);
    }
    // None of the six clicks created the settings file, so nothing was written.
    EXPECT_FALSE(QFile::exists(settings->fileName()));
}

TEST_F(MailAccountsPanelTest, ChoosingAMissingProfileEmptiesFieldsAndMakesItTheDefault)
{
    ScopedResponder r;
    typeProfile(profile(QStringLiteral("x@y.it")));
    // The default field is set to "2" first, so the test can see it change to the picked account.
    edit("eDefAccount")->setText(QStringLiteral("2"));
    // Index 0 is account 1, which has never been saved: the fields empty, account 1 becomes the
    // default on disk, and no box appears.
    pickAccount(0);
    for (const char* name : {"eMailSMPT", "eMailPort", "eMailUsn", "eMailPsw", "eMailFromAddress", "eMailFromName"})
        EXPECT_TRUE(edit(name)->text().isEmpty()) << name;
    EXPECT_TRUE(signature()->toPlainText().isEmpty());
    EXPECT_EQ(edit("eDefAccount")->text(), QStringLiteral("1"));
    EXPECT_EQ(settings->LoadDefaultAccount(), QStringLiteral("1"));
    EXPECT_TRUE(r.boxes().isEmpty());
}

TEST_F(MailAccountsPanelTest, ClearThenChooseReloadsFromTheFile)
{
    MailAccounts(*settings).save(2, profile(QStringLiteral("due@ktf.it")));
    pickAccount(1);
    EXPECT_EQ(panel->fieldsProfile(), profile(QStringLiteral("due@ktf.it")));
    // Clearing empties every field, including the signature, but leaves the stored account as it
    // was, so picking index 1 again reloads it from the file.
    button("bPulisciCampiAccount")->click();
    EXPECT_EQ(panel->fieldsProfile(), MailProfile{});
    EXPECT_EQ(MailAccounts(*settings).load(2), profile(QStringLiteral("due@ktf.it"))) << "the file is not touched";
    pickAccount(1);
    EXPECT_EQ(panel->fieldsProfile(), profile(QStringLiteral("due@ktf.it")));
    EXPECT_EQ(settings->LoadDefaultAccount(), QStringLiteral("2"));
}

TEST_F(MailAccountsPanelTest, EveryLoadClearAndLogoutMasksThePassword)
{
    ScopedResponder r;
    MailAccounts(*settings).save(1, profile(QStringLiteral("uno@ktf.it")));
    // Each entry is one action that must mask the password again: loading an account, loading for
    // login, clearing the fields and logging out.
    const std::function<void()> maskers[] = {
        [&] { pickAccount(0); },
        [&] { panel->loadForLogin(); },
        [&] { button("bPulisciCampiAccount")->click(); },
        [&] { panel->onLogout(); },
    };
    for (const auto& mask : maskers) {
        // Each round first loads account 1 and reveals its password, so the masker always starts
        // from a visible password.
        pickAccount(0);
        button("bMostraPsw")->click();
        ASSERT_FALSE(panel->isPasswordMasked());
        EXPECT_EQ(edit("eMailPsw")->displayText(), QStringLiteral("segretà"));
        mask();
        EXPECT_TRUE(panel->isPasswordMasked());
    }
    // Pressed twice: masked again.
    button("bMostraPsw")->click();
    button("bMostraPsw")->click();
    EXPECT_TRUE(panel->isPasswordMasked());
    EXPECT_TRUE(r.boxes().isEmpty());
}

TEST_F(MailAccountsPanelTest, ProtectedMailboxPasswordStaysMasked)
{
    ScopedResponder r;
    settings->setProtectedMailbox(QStringLiteral("zrv@ktf.it"));
    // The stored user has a leading space and different letter case, yet it still matches the
    // protected mailbox, because the comparison trims both names and ignores case.
    MailAccounts(*settings).save(1, profile(QStringLiteral(" ZRV@ktf.IT")));
    pickAccount(0);

    button("bMostraPsw")->click();
    EXPECT_TRUE(panel->isPasswordMasked());
    ASSERT_EQ(r.boxes().size(), 1);
    EXPECT_EQ(r.last().text, QStringLiteral("Non sei abilitato a visualizzare la password di ZRV"));

    // Changing the user-name field does not free the loaded password.
    edit("eMailUsn")->setText(QStringLiteral("qualcuno@ktf.it"));
    button("bMostraPsw")->click();
    EXPECT_TRUE(panel->isPasswordMasked());
    EXPECT_EQ(r.boxes().size(), 2);

    // A profile typed from scratch for another user can be shown; the
    // protected name typed in the field cannot.
    button("bPulisciCampiAccount")->click();
    edit("eMailUsn")->setText(QStringLiteral("altro@ktf.it"));
    edit("eMailPsw")->setText(QStringLiteral("nuova"));
    button("bMostraPsw")->click();
    EXPECT_FALSE(panel->isPasswordMasked());
    button("bMostraPsw")->click();
    edit("eMailUsn")->setText(QStringLiteral("zrv@ktf.it"));
    button("bMostraPsw")->click();
    EXPECT_TRUE(panel->isPasswordMasked());

    // With no protected mailbox set, nothing is refused.
    settings->setProtectedMailbox(QString());
    pickAccount(0);
    r.clear();
    button("bMostraPsw")->click();
    EXPECT_FALSE(panel->isPasswordMasked());
    EXPECT_TRUE(r.boxes().isEmpty());
}

TEST_F(MailAccountsPanelTest, StoredValuesAreNeverCutToTheTypingLimit)
{
    ScopedResponder r;
    const QString server = QStringLiteral("smtp.un-server-dal-nome-molto-lungo.example.org");   // > 16
    const QString name = QString(40, QChar(u'è'));                                          // > 32
    const QString longSignature = QString(700, QChar(u'x'));                                 // > 500
    MailProfile p = profile(QStringLiteral("lungo@ktf.it"));
    p.server = server;
    p.fromName = name;
    p.signature = {longSignature};
    MailAccounts(*settings).save(1, p);
    // The default is set to account 1 so that loadForLogin loads the long profile saved above.
    settings->writeText(QStringLiteral("Default"), QStringLiteral("Account"), QStringLiteral("1"));

    panel->loadForLogin();
    // Loading and saving keep the full stored values; only typing is held to kServerLimit and
    // kSignatureLimit.
    EXPECT_EQ(panel->fieldsProfile(), p);
    r.answerYes();
    button("bSalvaAccount1")->click();
    EXPECT_EQ(MailAccounts(*settings).load(1), p);

    // Typing still stops at the limits.
    button("bPulisciCampiAccount")->click();
    // Typing 30 characters stops at kServerLimit, while the longer server set through loading was
    // kept whole.
    QTest::keyClicks(edit("eMailSMPT"), QString(30, QLatin1Char('s')));
    EXPECT_EQ(edit("eMailSMPT")->text().size(), MailAccountsPanel::kServerLimit);
    signature()->setFocus();
    QTest::keyClicks(signature(), QString(MailAccountsPanel::kSignatureLimit + 20, QLatin1Char('f')));
    EXPECT_EQ(signature()->toPlainText().size(), MailAccountsPanel::kSignatureLimit);
}

TEST_F(MailAccountsPanelTest, LoginShowsTheDefaultAsRead)
{
    MailAccounts accounts(*settings);
    accounts.save(1, profile(QStringLiteral("uno@ktf.it")));
    accounts.save(2, profile(QStringLiteral("due@ktf.it")));
    struct Case {
        QString stored;
        QString user;
    } cases[] = {{"1", "uno@ktf.it"}, {"2", "due@ktf.it"}, {"", "due@ktf.it"}, {"7", "due@ktf.it"}};
    for (const Case& c : cases) {
        settings->writeText(QStringLiteral("Default"), QStringLiteral("Account"), c.stored);
        panel->loadForLogin();
        EXPECT_EQ(edit("eDefAccount")->text(), c.stored);
        EXPECT_EQ(edit("eMailUsn")->text(), c.user);
        EXPECT_TRUE(panel->isPasswordMasked());
    }
}

TEST_F(MailAccountsPanelTest, SignatureEnterAndDefaultText)
{
    signature()->setFocus();
    QTest::keyClicks(signature(), QStringLiteral("Ciao"));
    // Both Return and Enter insert the text "<br>" instead of a new line, so the editor holds one
    // line, "Ciao<br><br>".
    QTest::keyClick(signature(), Qt::Key_Return);
    QTest::keyClick(signature(), Qt::Key_Enter);
    EXPECT_EQ(signature()->toPlainText(), QStringLiteral("Ciao<br><br>"));

    // The default-signature button fills the editor with defaultSignature, one entry per line,
    // seven lines in all.
    button("bMsgFirmaDefault")->click();
    EXPECT_EQ(signature()->toPlainText().split(QLatin1Char('\n')), MailAccountsPanel::defaultSignature());
    EXPECT_EQ(MailAccountsPanel::defaultSignature().size(), 7);
}

TEST_F(MailAccountsPanelTest, CollaboratorCannotWriteOrReveal)
{
    ScopedResponder r;
    MailAccounts(*settings).save(1, profile(QStringLiteral("uno@ktf.it")));
    const QByteArray before = fileBytes();
    // From here on the permission callback answers false.
    admin = false;

    typeProfile(profile(QStringLiteral("altro@ktf.it")));
    // The default answer is Yes, so a confirmation, if one were shown, would let the save proceed;
    // the unchanged file bytes show that the save was refused anyway.
    r.setDefaultAnswer(QMessageBox::Yes);
    button("bSalvaAccount1")->click();
    pickAccount(1);
    button("bMostraPsw")->click();
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(panel->isPasswordMasked());
    // Save, pick and reveal each raise exactly one box, all with the same flags, and none of them
    // changes the file or unmasks the password.
    ASSERT_EQ(r.boxes().size(), 3);
    for (const MsgCall& c : r.boxes())
        EXPECT_EQ(c.flags, 16) << c.text.toStdString();
}

TEST_F(MailAccountsPanelTest, UnwritableSettingsFileReportsTheError)
{
    ScopedResponder r;
    // The settings file lies in a directory that does not exist, so every write to it fails.
    TSettings nowhere(dir.filePath(QStringLiteral("manca")));
    MailAccountsPanel lost(nowhere, [] { return true; });
    lost.showProfile(profile(QStringLiteral("x@ktf.it")));
    r.answerYes();
    lost.findChild<QPushButton*>(QStringLiteral("bSalvaAccount1"))->click();
    // There are two boxes: the confirmation that was answered Yes, then the error the failed write
    // reports.
    ASSERT_EQ(r.boxes().size(), 2);
    EXPECT_EQ(r.last().flags, 16);
    EXPECT_TRUE(r.last().text.startsWith(QStringLiteral("Impossibile salvare le impostazioni"))) << r.last().text.toStdString();

    // Choosing an account that cannot become the default says so, and the
    // field keeps the default it had.
    auto* cb = lost.findChild<QComboBox*>(QStringLiteral("cbMailAccount"));
    // Making account 2 the default also needs a write, so it fails with a third box and the
    // default field keeps "1".
    cb->setCurrentIndex(1);
    Q_EMIT cb->activated(1);
    EXPECT_EQ(r.boxes().size(), 3);
    EXPECT_EQ(lost.findChild<QLineEdit*>(QStringLiteral("eDefAccount"))->text(), QStringLiteral("1"));
}

} // namespace
