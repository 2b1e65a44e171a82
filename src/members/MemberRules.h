#pragma once
#include <QObject>
#include <QPointer>

class Dataset;
class DbError;
class DbNavigator;
class Tdm;
class TfMain;

// The rules of the member record that hold whoever changes a member: the
// placeholder member and the key drawn at insert, the confirmation before a
// delete, the date of last change stamped at every save, the message for a
// duplicate web user name or password, and "Applica online".
class MemberRules : public QObject {
    Q_OBJECT
public:
    MemberRules(TfMain* window, Tdm* module, QObject* parent = nullptr);
    ~MemberRules() override;

    // Installs the rules on the member dataset's hooks.
    void install();

    // The member card's administrator navigator: its insert, post and
    // delete follow the member rules.
    void attachNavigator(DbNavigator* navIscAdm);

    // The member save routine (fixed-value buttons, value menus, credentials,
    // tax code, national update): posts the current member and writes it in
    // one transaction, stamping the date of last change.
    void SaveISC();

    void bApplicaClick();

private:
    void insertMember();
    void postMember();
    void deleteMember();
    // Tells the user about a change the server refused (the uniqueness
    // message for a duplicate web user name or password, the server's own
    // text otherwise) and marks the change as reverted.
    void reportRefused(const DbError& error);

    TfMain* m_window;
    Tdm* m_dm;
    QPointer<Dataset> m_isc;
    bool m_reverted = false;
};
