#pragma once
#include <QVariant>

class Tdm;

// What the users' rules ask the server, whatever rows the users' list has
// loaded. Failures arrive as DbError with the server's reason.
class UserStore {
public:
    explicit UserStore(Tdm& module) : m_dm(module) {}

    // Administrators other than the user with this name and password.
    int otherAdministrators(const QVariant& usn, const QVariant& psw);
    // Users with this name.
    int usersNamed(const QString& name);
    // Users with this name other than the user with this name and password.
    int otherUsersNamed(const QString& name, const QVariant& usn, const QVariant& psw);

private:
    int count(const QString& sql, const QVariantList& params);
    Tdm& m_dm;
};
