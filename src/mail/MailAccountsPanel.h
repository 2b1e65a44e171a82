#pragma once
#include "mail/MailAccounts.h"

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TSettings;

// Section 7.5 of the users tab: the two outgoing-mail account profiles and
// the default one. The fields hold whatever was last loaded (by the login or
// the account choice), typed or cleared; nothing reaches the settings file
// until a save button is confirmed.
//
// Every command that writes the settings file or shows the password checks
// the user's role itself (`isAdmin`), whatever the buttons' state.
class MailAccountsPanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kServerLimit = 16;
    static constexpr int kPortLimit = 8;
    static constexpr int kUserLimit = 16;
    static constexpr int kPasswordLimit = 16;
    static constexpr int kFromAddressLimit = 48;
    static constexpr int kFromNameLimit = 32;
    static constexpr int kSignatureLimit = 500;
    static constexpr QChar kBullet = QChar(u'\u2022');

    MailAccountsPanel(TSettings& settings, std::function<bool()> isAdmin, QWidget* parent = nullptr);

    // Login: shows the default setting as read and the profile it designates,
    // password masked.
    void loadForLogin();
    // Logout: the fields keep their contents, the password is masked.
    void onLogout();

    // The commands behind the controls; they throw (Abort, AppError) and are
    // run through the application's handler when bound to a control.
    void chooseAccount(int index);       // 0 = account 1, 1 = account 2, -1 nothing
    void saveAccount(int account);       // with the checks and the question
    void clearFields();
    void togglePassword();
    void putDefaultSignature();

    MailProfile fieldsProfile() const;
    void showProfile(const MailProfile& profile);
    bool isPasswordMasked() const;
    static QStringList defaultSignature();

private:
    void requireAdmin() const;
    // The rows of the panel: account choice, server, login, sender, signature.
    void layOut();
    void maskPassword();

    MailAccounts m_accounts;
    std::function<bool()> m_isAdmin;
    // The stored user name of the profile now in the fields: the protected
    // mailbox rule looks at it, not only at what the field shows now.
    QString m_loadedUser;

    QComboBox* m_cbMailAccount;
    QPushButton* m_bSalvaAccount1;
    QPushButton* m_bSalvaAccount2;
    QPushButton* m_bPulisci;
    QLineEdit* m_eDefAccount;
    QLineEdit* m_eServer;
    QLineEdit* m_ePort;
    QLineEdit* m_eUser;
    QLineEdit* m_ePassword;
    QPushButton* m_bMostraPsw;
    QLineEdit* m_eFromAddress;
    QLineEdit* m_eFromName;
    QPlainTextEdit* m_eSignature;
    QPushButton* m_bMsgFirmaDefault;
};
