#pragma once
#include <QStringList>

class Tdm;

// What the school commands ask the server and write past the school
// dataset: the types of every school, loaded or not, for the type menu,
// and the normalisation of every alias. Failures arrive as DbError with
// the server's reason; the commands that call these check the user's role.
class SchoolStore {
public:
    explicit SchoolStore(Tdm& module) : m_dm(module) {}

    // The type (TIPO) of every school on the server, one per school, in
    // municipality order; a school without a type gives an empty text.
    QStringList schoolTypes();
    // Every alias in upper case without double quotes, an alias left empty
    // as NULL: one statement in a transaction of its own.
    void normaliseAliases();

private:
    Tdm& m_dm;
};
