#include "members/MemberRules.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/DatasetRules.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "members/MemberStore.h"
#include "ui/DbNavigator.h"
#include "ui/MessageService.h"
#include "ui/TextRoutines.h"

#include <QDate>

namespace {

const QString kPlaceholderSurname = QStringLiteral("COGNOME");
const QString kPlaceholderName = QStringLiteral("NOME");
const QString kUniqueText = QStringLiteral("Attenzione: i campi Nome utente e Password devono essere univoci.");

// The web user name and the web password are unique besides the key. The
// server names the key it refused; the constraint or unique index may be
// called anything (the branch's database was not made by our script).
bool isDuplicateCredential(const DbError& e)
{
    if (!e.isDuplicateKey())
        return false;
    for (const QString& column : e.columns())
        if (column.compare(QLatin1String("USN"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("PSW"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The rules of table ISC, whatever posts, saves or deletes a member.
class IscRules final : public DatasetRules {
public:
    IscRules(Shell* window, Tdm* module) : m_window(window), m_dm(module) {}

    // Every row inserted through the member list belongs to this branch.
    void afterInsert(Dataset& d) override { d.setValue(QStringLiteral("PROV"), QStringLiteral("QK")); }

    // The key is drawn when the new row is written, never earlier: a key
    // drawn for an insert that did not happen is never handed to another.
    void beforePost(Dataset& d) override
    {
        if (d.state() == Dataset::State::Insert && d.isNull(QStringLiteral("ID")))
            d.setValue(QStringLiteral("ID"), m_dm->drawKey(QStringLiteral("GEN_ID_ISC")));
    }

    void beforeDelete(Dataset&) override
    {
        m_window->requireAdmin();
        if (!Msg::askDestructive(QStringLiteral("Eliminare l'iscritto selezionato?"),
                      QStringLiteral("FOLVA TRESK: conferma eliminazione iscritto"), MsgFlags::Question))
            throw Abort();
    }
    // The delete left the cursor on the row that followed; the list moves one
    // further, as it always has.
    void afterDelete(Dataset& d) override { d.next(); }

    // The member save routine stamps the date of the last change.
    void beforeApply(Dataset&, Dataset::ApplyContext& row) override
    {
        if (row.kind() != Dataset::ChangeKind::Delete)
            row.setValue(QStringLiteral("MODDATA2"), QDate::currentDate());
    }
    // A change the server refused stays as typed, for the user to correct
    // or cancel; a duplicate web credential is told in the members' words.
    void onApplyError(Dataset&, DbError& e) override { explainCredential(e); }
    void onPostError(Dataset&, DbError& e) override { explainCredential(e); }

private:
    static void explainCredential(DbError& e)
    {
        if (isDuplicateCredential(e))
            e = DbError(kUniqueText, e);
    }

    Shell* m_window;
    Tdm* m_dm;
};

} // namespace

MemberRules::MemberRules(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module), m_iscRules(std::make_unique<IscRules>(window, module))
{
}

// The member list may outlive the rules: they leave it as they go.
MemberRules::~MemberRules() = default;

void MemberRules::install()
{
    m_dm->ISC->attachRules(m_iscRules.get());
}

void MemberRules::attachNavigator(DbNavigator* nav)
{
    nav->overrideAction(DbNavigator::Insert, [this] { insertMember(); });
    nav->overrideAction(DbNavigator::Post, [this] { postMember(); });
    nav->overrideAction(DbNavigator::Delete, [this] { deleteMember(); });
}

void MemberRules::insertMember()
{
    m_window->requireAdmin();
    Dataset& d = *m_dm->ISC;
    if (d.isEditing())
        d.post();

    // One placeholder member at a time, across every workstation: the server
    // is asked, not the loaded rows.
    if (MemberStore(*m_dm).countNamed(kPlaceholderSurname, kPlaceholderName) > 0) {
        Msg::box(QStringLiteral("Attenzione, è già stato inserito un iscritto denominato provvisoriamente COGNOME NOME.\n\r"
                                "Prima di inserire altri iscritti è necessario completarne i dati o eliminarlo."),
                 QStringLiteral("FOLVA TRESK: verifica iscritti non completati"), MsgFlags::Warning);
        const int cogn = d.fieldIndex(QStringLiteral("COGN"));
        const int nome = d.fieldIndex(QStringLiteral("NOME"));
        for (int r = 0; r < d.recordCount(); ++r) {
            const QVariant c = d.valueAt(r, cogn), n = d.valueAt(r, nome);
            if (!c.isNull() && !n.isNull() && c.toString() == kPlaceholderSurname && n.toString() == kPlaceholderName) {
                d.moveTo(r);
                break;
            }
        }
        throw Abort();
    }

    d.insert();
    try {
        d.setValue(QStringLiteral("COGN"), kPlaceholderSurname);
        d.setValue(QStringLiteral("NOME"), kPlaceholderName);
        d.post();   // draws the key just before the INSERT
    } catch (...) {
        d.cancel();
        throw;
    }
}

void MemberRules::postMember()
{
    m_window->requireAdmin();
    Dataset& d = *m_dm->ISC;
    if (!d.isEditing())
        return;
    // Text refused as a value (a date that does not exist) stops the post
    // before the stamp could stand in for it.
    if (d.hasInputErrors())
        d.post();
    // One statement: the change and the date of the last change together.
    d.setValue(QStringLiteral("MODDATA2"), QDate::currentDate());
    d.post();
    const QString mail = d.text(QStringLiteral("EMAIL"));
    if (!mail.isEmpty() && !UiRoutines::IsValidEmail(mail))
        Msg::box(QStringLiteral("L'indirizzo e-mail inserito non è corretto."),
                 QStringLiteral("FOLVA TRESK: verifica indirizzo e-mail"), MsgFlags::Warning);
}

void MemberRules::deleteMember()
{
    m_window->requireAdmin();
    m_dm->ISC->remove();   // the delete rules ask for confirmation
}

void MemberRules::SaveISC()
{
    // A refused save leaves the member in edit with what was typed; the one
    // error goes to the caller's handler.
    m_dm->save(*m_dm->ISC);
}

void MemberRules::bApplicaClick()
{
    Dataset& d = *m_dm->ISC;
    if (d.isEditing())
        d.post();   // the change in progress goes to the server first
    m_dm->reconnect();
}
