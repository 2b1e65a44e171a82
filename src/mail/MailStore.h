#pragma once
#include <QVariantList>

class Tdm;

// The writes of the e-mail archive past its dataset. A write on a list of
// keys runs in chunks of at most 1000 keys inside one transaction: all of
// it or none. Failures arrive as DbError (the server's reason) or AppError
// (a key that is not a number); the commands that call these check the
// user's role.
class MailStore {
public:
    explicit MailStore(Tdm& module) : m_dm(module) {}

    // Deletes the messages with these keys; a message deleted meanwhile
    // elsewhere is simply not there any more. Returns the rows deleted.
    int deleteMessages(const QVariantList& ids);

private:
    Tdm& m_dm;
};
