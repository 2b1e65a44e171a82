/*
 * Builds the mail-account group box: a combo box choosing the default account, buttons to save the
 * fields as account 1 or 2, to clear them, to show the password and to insert a sample signature,
 * plus the line edits and the signature editor. Profiles come from MailAccounts into the fields
 * through showProfile and go back through fieldsProfile into saveAccount. Each command runs inside
 * Guard, and the commands that load, save or reveal data first call requireAdmin. m_loadedUser
 * holds the user name of the profile last shown, and togglePassword reads it. The password is
 * masked again whenever fields are loaded or cleared, an account is chosen, or the user logs out.
 */
#include "mail/MailAccountsPanel.h"

#include "data/Errors.h"
#include "settings/TSettings.h"
#include "ui/FocusColours.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Window title of the warning that saveAccount shows when a required field is blank.
const QString kRequiredTitle = QStringLiteral("FOLVA TRESK: verifica campi obbligatori");

// Masks password fields with the bullet, whatever the platform style uses.
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Returns the bullet's code point as the password character; every other hint is passed on
        // to the base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return MailAccountsPanel::kBullet.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The signature field: Enter inserts "<br>" instead of breaking the line,
// and typing or pasting stops at the length limit. A longer text loaded from
// the settings file is shown whole.
class SignatureEdit : public QPlainTextEdit {
public:
    SignatureEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter never puts a real line break into the signature. It inserts the literal "<br>" if
        // there is room, and the key is swallowed even when read-only.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (!isReadOnly())
                insertLimited(QStringLiteral("<br>"));
            e->accept();
            return;
        }
        const QString t = e->text();
        // Only printable typed text is refused, so Backspace and the arrow keys still work on an
        // over-long loaded text. For example, with limit 10, ten characters and no selection, room
        // is 0 and a typed "x" is dropped; with three characters selected, room is 3 and typing
        // replaces them.
        if (!t.isEmpty() && t.at(0).isPrint() && !isReadOnly() && room() < t.size()) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        // Pastes and drops go through insertLimited, so they are cut to fit; data without text is
        // ignored.
        if (source && source->hasText())
            insertLimited(source->text());
    }

private:
    int room() const
    {
        const QTextCursor c = textCursor();
        const int selected = int(c.selectionEnd() - c.selectionStart());
        // The length the text would have once the selection is replaced, subtracted from the
        // limit. This is negative when a loaded text is already longer than the limit.
        return m_limit - (int(toPlainText().size()) - selected);
    }

    void insertLimited(const QString& text)
    {
        const int r = room();
        if (r <= 0)
            return;
        // With room 4, pasting "abcdefgh" inserts "abcd".
        textCursor().insertText(text.left(r));
        ensureCursorVisible();
    }

    int m_limit;
};

// Dynamic property holding each field's own typing limit, which fitLimit reads. A field without it
// reads as 0, so its limit would shrink to its current text length.
constexpr const char* kTypingLimit = "folvaTypingLimit";

// A field whose typing limit gives way to a longer stored value: the limit
// is the larger of the field's own and the length of what it holds, so a
// value loaded from the file is shown (and saved again) whole, while typing
// never goes past the field's own limit.
void fitLimit(QLineEdit* e, const QString& text)
{
    // With an own limit of 50 and a stored value of 80 characters, maxLength becomes 80. If the
    // user then cuts the text to 60, the limit becomes 60, so the text can shrink but cannot grow
    // again past max(50, its length).
    e->setMaxLength(std::max<int>(e->property(kTypingLimit).toInt(), int(text.size())));
}

void setTextUncut(QLineEdit* e, const QString& text)
{
    // The limit is widened before setText, because setText truncates text longer than maxLength.
    fitLimit(e, text);
    e->setText(text);
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int limit, const QString& hint = {})
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty(kTypingLimit, limit);
    e->setMaxLength(limit);
    if (!hint.isEmpty())
        e->setToolTip(hint);
    UiRoutines::installFocusColours(e, false);
    // textEdited fires only on user edits, not on setText, so the limit follows the user's
    // shortening of a long stored value.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) { fitLimit(e, text); });
    return e;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

MailAccountsPanel::MailAccountsPanel(TSettings& settings, std::function<bool()> isAdmin, QWidget* parent)
    : QGroupBox(parent), m_accounts(settings), m_isAdmin(std::move(isAdmin))
{
    setObjectName(QStringLiteral("GroupMail"));
    setTitle(QStringLiteral(" 7.5 Impostazioni account per invio e-mail (è possibile impostare due account)"));

    m_cbMailAccount = new QComboBox(this);
    m_cbMailAccount->setObjectName(QStringLiteral("cbMailAccount"));
    m_cbMailAccount->addItems({QStringLiteral("Account 1"), QStringLiteral("Account 2")});
    m_cbMailAccount->setPlaceholderText(QStringLiteral("Seleziona account di default"));
    // No account is selected at start, so the placeholder shows. activated fires only on a choice
    // the user makes.
    m_cbMailAccount->setCurrentIndex(-1);
    m_cbMailAccount->setToolTip(QStringLiteral("Seleziona l'account di default dal quale vuoi inviare le e-mail"));
    UiRoutines::installFocusColours(m_cbMailAccount, false);

    m_bSalvaAccount1 = makeButton(this, "bSalvaAccount1", QStringLiteral("Salva account 1"),
                                  QStringLiteral("Salva i dati inseriti come account 1"));
    m_bSalvaAccount2 = makeButton(this, "bSalvaAccount2", QStringLiteral("Salva account 2"),
                                  QStringLiteral("Salva i dati inseriti come account 2"));
    m_bPulisci = makeButton(this, "bPulisciCampiAccount", QStringLiteral("Pulisci tutti i campi"),
                            QStringLiteral("Pulisci tutti i campi relativi all'account"));

    m_eDefAccount = new QLineEdit(QStringLiteral("1"), this);
    m_eDefAccount->setObjectName(QStringLiteral("eDefAccount"));
    m_eDefAccount->setReadOnly(true);
    // Given the property so that setTextUncut can widen its one-character limit when the stored
    // default text is longer.
    m_eDefAccount->setProperty(kTypingLimit, 1);
    m_eDefAccount->setMaxLength(1);
    m_eDefAccount->setAlignment(Qt::AlignCenter);
    m_eDefAccount->setToolTip(QStringLiteral("Account di default registrato"));
    m_eDefAccount->setFixedWidth(m_eDefAccount->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 12);
    UiRoutines::installFocusColours(m_eDefAccount, true);

    m_eServer = makeEdit(this, "eMailSMPT", kServerLimit);
    m_ePort = makeEdit(this, "eMailPort", kPortLimit);
    m_eUser = makeEdit(this, "eMailUsn", kUserLimit);
    m_ePassword = makeEdit(this, "eMailPsw", kPasswordLimit);
    auto* bullet = new BulletStyle;
    // Parented to the panel so it is deleted with it, since setStyle does not take ownership of
    // the style.
    bullet->setParent(this);
    m_ePassword->setStyle(bullet);
    m_ePassword->setEchoMode(QLineEdit::Password);
    m_bMostraPsw = makeButton(this, "bMostraPsw", QStringLiteral("Mostra/nascondi"),
                              QStringLiteral("Mostra/nascondi password"));
    m_eFromAddress = makeEdit(this, "eMailFromAddress", kFromAddressLimit);
    m_eFromName = makeEdit(this, "eMailFromName", kFromNameLimit);

    m_eSignature = new SignatureEdit(kSignatureLimit, this);
    m_eSignature->setObjectName(QStringLiteral("eMailMemoFirma"));
    m_eSignature->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_eSignature->setLineWrapMode(QPlainTextEdit::NoWrap);
    UiRoutines::installFocusColours(m_eSignature, false);
    m_bMsgFirmaDefault = makeButton(this, "bMsgFirmaDefault", QStringLiteral("Messaggio in firma di default"),
                                    QStringLiteral("Mostra messaggio in firma di default"));

    layOut();

    // -- commands ---------------------------------------------------------------
    connect(m_cbMailAccount, &QComboBox::activated, this, [this](int index) { Guard::run([&] { chooseAccount(index); }); });
    connect(m_bSalvaAccount1, &QPushButton::clicked, this, Guard::wrap([this] { saveAccount(1); }));
    connect(m_bSalvaAccount2, &QPushButton::clicked, this, Guard::wrap([this] { saveAccount(2); }));
    connect(m_bPulisci, &QPushButton::clicked, this, Guard::wrap([this] { clearFields(); }));
    connect(m_bMostraPsw, &QPushButton::clicked, this, Guard::wrap([this] { togglePassword(); }));
    connect(m_bMsgFirmaDefault, &QPushButton::clicked, this, Guard::wrap([this] { putDefaultSignature(); }));
}

void MailAccountsPanel::layOut()
{
    auto* top = new QHBoxLayout;
    top->addWidget(m_cbMailAccount, 1);
    top->addWidget(m_bSalvaAccount1);
    top->addWidget(m_bSalvaAccount2);
    top->addWidget(m_bPulisci);
    top->addWidget(m_eDefAccount);

    // Each caption stands right above the field it names.
    auto* grid = new QGridLayout;
    // Captions sit one row above their fields, so each captioned pair takes two grid rows, hence
    // rows 0, 2 and 4.
    FormBuilder::addCaptioned(grid, 0,
                              {{QStringLiteral(" Server SMTP * (es. smtps.aruba.it)"), {m_eServer}},
                               {QStringLiteral("Porta * (es. 465)"), {m_ePort}}});
    FormBuilder::addCaptioned(grid, 2,
                              {{QStringLiteral(" Nome utente *"), {m_eUser}},
                               {QStringLiteral("Password *"), {m_ePassword, m_bMostraPsw}}});
    FormBuilder::addCaptioned(grid, 4,
                              {{QStringLiteral(" Indirizzo e-mail visualizzato dal destinatario *"), {m_eFromAddress}},
                               {QStringLiteral("Mittente visualizzato dal destinatario *"), {m_eFromName}}});
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    auto* signatureCaption = new QLabel(
        QStringLiteral(" Messaggio in firma visualizzato dal destinatario (N.B. I tag <br> servono per creare un invio "
                       "a capo riga; con <br><br> si crea una riga vuota)"),
        this);
    // Plain text, so the "<br>" tags in the caption are shown literally and are not taken as rich
    // text.
    signatureCaption->setTextFormat(Qt::PlainText);
    signatureCaption->setWordWrap(true);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_bMsgFirmaDefault);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(grid);
    box->addWidget(signatureCaption);
    box->addWidget(m_eSignature, 1);
    box->addLayout(bottom);
}

void MailAccountsPanel::requireAdmin() const
{
    // A missing callback counts as not admin.
    if (!m_isAdmin || !m_isAdmin())
        throw AppError(QStringLiteral("Operazione riservata agli amministratori."),
                       QStringLiteral("Folva: operazione non consentita"));
}

void MailAccountsPanel::maskPassword()
{
    m_ePassword->setEchoMode(QLineEdit::Password);
}

bool MailAccountsPanel::isPasswordMasked() const
{
    // Any echo mode other than Normal counts as masked.
    return m_ePassword->echoMode() != QLineEdit::Normal;
}

MailProfile MailAccountsPanel::fieldsProfile() const
{
    MailProfile p;
    p.server = m_eServer->text();
    p.port = m_ePort->text();
    p.user = m_eUser->text();
    p.password = m_ePassword->text();
    p.fromAddress = m_eFromAddress->text();
    p.fromName = m_eFromName->text();
    const QString signature = m_eSignature->toPlainText();
    // Splits on '\n', the break QPlainTextEdit uses. An empty editor gives an empty list rather
    // than one empty line, matching the stored empty signature.
    p.signature = signature.isEmpty() ? QStringList() : signature.split(QLatin1Char('\n'));
    return p;
}

void MailAccountsPanel::showProfile(const MailProfile& p)
{
    // Masks first, so a newly shown password never appears because an earlier profile was left
    // revealed.
    maskPassword();
    m_eSignature->clear();
    setTextUncut(m_eServer, p.server);
    setTextUncut(m_ePort, p.port);
    setTextUncut(m_eUser, p.user);
    setTextUncut(m_ePassword, p.password);
    setTextUncut(m_eFromAddress, p.fromAddress);
    setTextUncut(m_eFromName, p.fromName);
    m_eSignature->setPlainText(p.signature.join(QLatin1Char('\n')));
    // Remembers the user whose stored password is now in the field, for the check in
    // togglePassword.
    m_loadedUser = p.user;
}

void MailAccountsPanel::loadForLogin()
{
    const MailAccounts::LoginProfile login = m_accounts.loadForLogin();
    // Shows the default text as stored. For example, "x" is shown as it is while account 2 is
    // loaded.
    setTextUncut(m_eDefAccount, login.defaultText);
    showProfile(login.profile);
}

void MailAccountsPanel::onLogout()
{
    maskPassword();
}

void MailAccountsPanel::chooseAccount(int index)
{
    // Index -1 (nothing selected) is not a choice: it only masks the password and clears the
    // signature, without an admin check. For a real choice, requireAdmin throws before anything is
    // cleared.
    const bool chosen = index == 0 || index == 1;
    if (chosen)
        requireAdmin();
    maskPassword();
    m_eSignature->clear();
    if (!chosen)
        return;
    // Combo index 0 gives account 1, index 1 gives account 2.
    const int account = index + 1;
    showProfile(m_accounts.load(account));
    // The profile is loaded and shown before the default is written, so a failing load leaves the
    // default setting unchanged.
    m_accounts.setDefaultAccount(account);
    setTextUncut(m_eDefAccount, QString::number(account));
}

void MailAccountsPanel::saveAccount(int account)
{
    requireAdmin();
    const MailProfile p = fieldsProfile();
    // Any blank required field stops the save with a warning that does not name the field.
    if (MailAccounts::firstMissingField(p) >= 0) {
        Msg::box(QStringLiteral("Uno o più campi obbligatori risultano vuoti."), kRequiredTitle, MsgFlags::Warning);
        return;
    }
    // Any number other than 1 is treated as 2.
    const int n = account == 1 ? 1 : 2;
    if (!Msg::askDestructive(QStringLiteral("Salvare i dati inseriti come account %1 ?").arg(n),
                  QStringLiteral("FOLVA TRESK: conferma registrazione account %1").arg(n)))
        return;
    m_accounts.save(n, p);
}

void MailAccountsPanel::clearFields()
{
    maskPassword();
    for (QLineEdit* e : {m_eServer, m_ePort, m_eUser, m_ePassword, m_eFromAddress, m_eFromName})
        setTextUncut(e, QString());
    m_eSignature->clear();
    // With no loaded user, only the name in the user field decides whether the password may be
    // shown.
    m_loadedUser.clear();
}

void MailAccountsPanel::togglePassword()
{
    // Hiding needs no admin rights; only revealing is checked.
    if (!isPasswordMasked()) {
        maskPassword();
        return;
    }
    requireAdmin();
    if (!m_accounts.mayShowPassword(m_loadedUser, m_eUser->text())) {
        Msg::plain(QStringLiteral("Non sei abilitato a visualizzare la password di ZRV"));
        return;
    }
    m_ePassword->setEchoMode(QLineEdit::Normal);
}

QStringList MailAccountsPanel::defaultSignature()
{
    return {QStringLiteral("Cordiali saluti."),
            QStringLiteral("<br><br>"),
            QStringLiteral("Nome Cognome"),
            QStringLiteral("<br>"),
            QStringLiteral("Coordinatore KTF-Folva degli Insegnanti"),
            QStringLiteral("<br>"),
            QStringLiteral("cell. 000 1234567")};
}

void MailAccountsPanel::putDefaultSignature()
{
    m_eSignature->clear();
    // Each entry becomes one line, which fieldsProfile splits back into the same entries.
    // setPlainText bypasses the typing limit that keyPressEvent and insertFromMimeData enforce.
    m_eSignature->setPlainText(defaultSignature().join(QLatin1Char('\n')));
}
