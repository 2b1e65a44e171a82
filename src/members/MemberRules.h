#pragma once
#include <QObject>

#include <memory>

class Dataset;
class DatasetRules;
class DbNavigator;
class Tdm;
class Shell;

// The rules of the member record that hold whoever changes a member: the
// placeholder member and the key drawn at insert, the confirmation before a
// delete, the date of last change stamped at every save, the message for a
// duplicate web user name or password, and "Applica online".
class MemberRules : public QObject {
    Q_OBJECT
public:
    MemberRules(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~MemberRules() override;

    // Attaches the rules to the member dataset (they leave it with these
    // rules).
    void install();

    // The member card's administrator navigator: its insert, post and
    // delete follow the member rules.
    void attachNavigator(DbNavigator* navIscAdm);

    // The member save routine (fixed-value buttons, value menus, credentials,
    // tax code, national update): posts the current member and writes it in
    // one transaction, stamping the date of last change. When the server
    // refuses it, the member stays in edit with what was typed and the one
    // error (the uniqueness message for a web credential) is thrown.
    void SaveISC();

    void bApplicaClick();

private:
    void insertMember();
    void postMember();
    void deleteMember();

    Shell* m_window;
    Tdm* m_dm;
    std::unique_ptr<DatasetRules> m_iscRules;
};
