#include "polls/PollRules.h"

#include "data/Dataset.h"
#include "data/DatasetRules.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "data/ValueFormat.h"
#include "polls/PollQueries.h"
#include "polls/PollStore.h"
#include "ui/MessageService.h"

#include <QDateTime>

using namespace PollQueries;

namespace {

const QString kPollFieldsText =
    QStringLiteral("Il campi obbligatori * Titolo del sondaggio * o * Quesito * non sono stati completati.");
const QString kAnswerFieldsText =
    QStringLiteral("Il campi obbligatori * Numero d'ordine * o * Risposta * non sono stati completati.");
const QString kPercent = QStringLiteral("P");

bool blank(const Dataset& d, const QString& field)
{
    return d.text(field).trimmed().isEmpty();
}

bool samePoll(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

// The rules of table POLL.
class PollRules::PollTableRules final : public DatasetRules {
public:
    explicit PollTableRules(PollRules& owner) : m_owner(owner) {}

    void afterInsert(Dataset& d) override
    {
        d.setValue(QStringLiteral("TOTVOTI"), 0);
        d.setValue(QStringLiteral("NUM"), 1);
    }

    // Every way a poll is written (Salva, or leaving the row) passes the same
    // checks; the key is drawn just before the new row is written.
    void beforePost(Dataset& d) override
    {
        m_owner.checkPoll(d);
        const QDateTime now = QDateTime::currentDateTime();
        if (d.isNull(QStringLiteral("DATASTART")))
            d.setValue(QStringLiteral("DATASTART"), now);
        if (d.isNull(QStringLiteral("DATAEND")))
            d.setValue(QStringLiteral("DATAEND"), now.addDays(5));
        if (d.state() == Dataset::State::Insert && d.isNull(QStringLiteral("ID")))
            d.setValue(QStringLiteral("ID"), m_owner.m_dm->drawKey(QStringLiteral("GEN_POLL")));
    }

    void beforeDelete(Dataset&) override
    {
        if (m_owner.m_answers->isEditing()) {
            Msg::box(QStringLiteral("Prima di eliminare il sondaggio salva o annulla la risposta in corso di modifica."),
                     QStringLiteral("FOLVA TRESK: conferma cancellazione sondaggio"), MsgFlags::Warning);
            throw Abort();
        }
        if (!Msg::askDestructive(QStringLiteral("Eliminare il sondaggio selezionato?\n\r\n\rN.B. Eliminando il sondaggio selezionato "
                                     "saranno cancellati anche tutti i dati ad esso collegati (risposte e voti ottenuti, "
                                     "votanti e sondaggi visionati.)"),
                      QStringLiteral("FOLVA TRESK: conferma cancellazione sondaggio"), MsgFlags::Question))
            throw Abort();
    }

    // The answers follow the current poll (a new poll has none until saved).
    void afterScroll(Dataset&) override { m_owner.syncAnswers(); }
    // Written at once (leaving the row); a save follows its commit instead.
    void afterPost(Dataset& d) override
    {
        if (!d.cachedUpdates())
            m_owner.syncAnswers();
    }

private:
    PollRules& m_owner;
};

// The rules of table POLLRIS: the answers of one poll, their checks and the
// calculated percentage P.
class PollRules::AnswerTableRules final : public DatasetRules {
public:
    explicit AnswerTableRules(PollRules& owner) : m_owner(owner) {}

    void beforeInsert(Dataset&) override
    {
        if (m_owner.m_answersPoll.isNull()) {
            Msg::box(QStringLiteral("Le risposte si inseriscono in un sondaggio registrato: salva il sondaggio o "
                                    "sceglilo con * Seleziona per titolo *."),
                     QStringLiteral("Folva: controllo sondaggi"), MsgFlags::Warning);
            throw Abort();
        }
    }
    void afterInsert(Dataset& d) override
    {
        d.setValue(QStringLiteral("ID_POLL"), m_owner.m_answersPoll);
        d.setValue(QStringLiteral("VOTI"), 0);
    }
    void beforePost(Dataset& d) override
    {
        m_owner.checkAnswer(d);
        // Written at once (leaving the row), a new answer has no transaction
        // of its own to hold its poll in: the poll is looked for just before.
        if (d.state() == Dataset::State::Insert && !d.cachedUpdates())
            m_owner.requirePoll(d.value(QStringLiteral("ID_POLL")), false);
        if (d.state() == Dataset::State::Insert && d.isNull(QStringLiteral("ID_RIS")))
            d.setValue(QStringLiteral("ID_RIS"), m_owner.m_dm->drawKey(QStringLiteral("GEN_POLLRIS")));
    }
    // A new answer written by the save routine: its poll is locked inside the
    // save's transaction, so it cannot vanish between the check and the commit.
    void beforeApply(Dataset&, Dataset::ApplyContext& change) override
    {
        if (change.kind() == Dataset::ChangeKind::Insert)
            m_owner.requirePoll(change.value(QStringLiteral("ID_POLL")), true);
    }
    void beforeDelete(Dataset&) override
    {
        if (!Msg::askDestructive(QStringLiteral("Eliminare la risposta selezionata?"),
                      QStringLiteral("Folva: conferma cancellazione risposta"), MsgFlags::Question))
            throw Abort();
    }
    // The votes of the deleted answer leave the total: the rest are loaded again.
    void afterDelete(Dataset& d) override { d.refresh(); }

    void beforeOpen(Dataset& d) override { m_owner.guardAnswers(d); }
    void beforeRefresh(Dataset& d) override { m_owner.guardAnswers(d); }
    void afterOpen(Dataset&) override { Q_EMIT m_owner.answersLoaded(); }
    void afterRefresh(Dataset&) override { Q_EMIT m_owner.answersLoaded(); }

    void calcFields(const Dataset& d, Dataset::Row& row) override
    {
        if (m_owner.m_totalStale) {
            m_owner.m_total = m_owner.sumVotes(d);
            m_owner.m_totalStale = false;
        }
        const QString p = percentText(row.value(d.fieldIndex(QStringLiteral("VOTI"))), m_owner.m_total);
        row[d.fieldIndex(kPercent)] = p.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p);
    }

private:
    PollRules& m_owner;
};

PollRules::PollRules(Tdm* module, QObject* parent)
    : QObject(parent), m_dm(module), m_polls(module->POLL), m_answers(module->POLLRIS),
      m_pollRules(std::make_unique<PollTableRules>(*this)), m_answerRules(std::make_unique<AnswerTableRules>(*this))
{
}

// The datasets outlive the rules: the rules leave them as they go.
PollRules::~PollRules() = default;

void PollRules::install()
{
    m_polls->attachRules(m_pollRules.get());
    m_answers->addCalculatedField(kPercent);
    setDefaultStatements(*m_dm);   // every poll list, the answers of none
    m_answers->attachRules(m_answerRules.get());
}

void PollRules::resetSession()
{
    m_answersPoll = QVariant();
    m_totalStale = true;
    setDefaultStatements(*m_dm);
    for (Dataset* d : {m_polls.data(), m_answers.data(), m_dm->POLLUSER, m_dm->POLLLOG})
        d->setSortFields({});
}

// -- polls -------------------------------------------------------------------------------

QString PollRules::missingPollField(const Dataset& polls)
{
    if (blank(polls, QStringLiteral("TIT")))
        return QStringLiteral("TIT");
    if (blank(polls, QStringLiteral("QUE")))
        return QStringLiteral("QUE");
    return {};
}

void PollRules::checkPoll(Dataset& polls) const
{
    refuseIncomplete(missingPollField(polls), kPollFieldsText, focusPollField);
}

void PollRules::refuseIncomplete(const QString& missing, const QString& text,
                                 const std::function<void(const QString&)>& focus)
{
    if (missing.isEmpty())
        return;
    Msg::plain(text);
    if (focus)
        focus(missing);
    throw Abort();
}

void PollRules::save(Dataset& d, const QString& incompleteText)
{
    // With no row there is nothing to complete: the same message.
    if (!d.isActive() || d.recNo() < 0)
        refuseIncomplete(QStringLiteral("-"), incompleteText, {});
    m_dm->save(d);
}

void PollRules::SavePOLL()
{
    save(*m_polls, kPollFieldsText);
    syncAnswers();   // a new poll takes answers once it is written
}

void PollRules::deletePoll()
{
    Dataset& d = *m_polls;
    if (!d.isActive() || d.recNo() < 0)
        return;
    if (d.state() == Dataset::State::Insert) {
        d.cancel();   // never written: nothing to delete
        return;
    }
    const QVariant id = d.bookmark();
    // The poll's row is held back and written with the rest, all or nothing;
    // its question named the rows tied to it, deleted beside their datasets
    // and reloaded afterwards (Tdm.h, bulk writes).
    d.setCachedUpdates(true);
    auto restore = [&] {
        d.cancelUpdates();
        d.setCachedUpdates(false);
        d.gotoBookmark(id);   // back on the poll that stays
    };
    try {
        d.remove();   // the question; the row leaves the list
        if (d.hasPendingUpdates())
            m_dm->applyHeld(d, [&] { PollStore(*m_dm).deleteRowsOfPoll(id); });
    } catch (const DbError&) {
        restore();
        // Rolled back; a poll another workstation removed first is told as
        // such (when the server cannot say, the first failure is told).
        bool gone = false;
        try {
            gone = !PollStore(*m_dm).pollExists(id);
        } catch (...) {
        }
        if (gone) {
            Msg::box(QStringLiteral("Il sondaggio è già stato eliminato da un'altra postazione: l'elenco viene "
                                    "ricaricato."),
                     QStringLiteral("FOLVA TRESK: conferma cancellazione sondaggio"), MsgFlags::Warning);
            d.refresh();
            reloadAfterDelete();
            Q_EMIT pollDeleted(id.toLongLong());
            throw Abort();
        }
        throw;
    } catch (...) {
        restore();
        throw;
    }
    d.setCachedUpdates(false);
    reloadAfterDelete();
    Q_EMIT pollDeleted(id.toLongLong());
}

void PollRules::reloadAfterDelete()
{
    // Every list is read again once the delete is committed (the answers
    // are those of the poll now current).
    for (Dataset* d : {m_answers.data(), m_dm->POLLUSER, m_dm->POLLLOG, m_dm->POLLVOTI})
        if (d->isActive())
            d->refresh();
}

// -- answers ----------------------------------------------------------------------------------

void PollRules::guardAnswers(Dataset& answers)
{
    // A pending answer is never thrown away by a reload: the operation that
    // asked for it ends here.
    if (answers.isEditing())
        throw Abort();
    m_totalStale = true;
}

void PollRules::loadAnswers(const QVariant& pollId)
{
    Dataset& d = *m_answers;
    const QVariant id = pollId.isNull() ? QVariant() : QVariant(pollId.toLongLong());
    const QString sql = id.isNull() ? kNoAnswersSql : kAnswersOfPollSql;
    const QVariantList params = id.isNull() ? QVariantList() : QVariantList{id};
    if (!d.isActive()) {
        d.setSql(sql, params);   // the next open (the login) loads them
        m_answersPoll = id;
        return;
    }
    const QString oldSql = d.sql();
    const QVariantList oldParams = d.params();
    const QVariant oldPoll = m_answersPoll;
    m_answersPoll = id;
    try {
        d.open(sql, params);
    } catch (...) {
        // What is shown stays as it was: a reload repeats the last good load.
        d.setSql(oldSql, oldParams);
        m_answersPoll = oldPoll;
        throw;
    }
}

void PollRules::syncAnswers()
{
    if (m_answers->isEditing())
        return;
    // A poll not written yet has no answers.
    const Dataset& p = *m_polls;
    const bool saved = p.isActive() && p.recNo() >= 0 && p.state() != Dataset::State::Insert;
    const QVariant id = saved ? p.value(QStringLiteral("ID")) : QVariant();
    if (samePoll(id, m_answersPoll))
        return;
    loadAnswers(id);
}

qint64 PollRules::sumVotes(const Dataset& answers) const
{
    const int votes = answers.fieldIndex(QStringLiteral("VOTI"));
    if (votes < 0)
        return 0;
    qint64 total = 0;
    for (int r = 0; r < answers.totalCount(); ++r) {
        const QVariant v = answers.storeValue(r, votes);
        if (!v.isNull())
            total += v.toLongLong();
    }
    return total;
}

qint64 PollRules::voteTotal() const
{
    if (!m_answers->isActive())
        return 0;
    if (m_totalStale) {
        m_total = sumVotes(*m_answers);
        m_totalStale = false;
    }
    return m_total;
}

QString PollRules::missingAnswerField(const Dataset& answers)
{
    if (answers.isNull(QStringLiteral("NUM")))
        return QStringLiteral("NUM");
    if (blank(answers, QStringLiteral("RIS")))
        return QStringLiteral("RIS");
    return {};
}

void PollRules::checkAnswer(Dataset& answers) const
{
    refuseIncomplete(missingAnswerField(answers), kAnswerFieldsText, focusAnswerField);
}

void PollRules::requirePoll(const QVariant& pollId, bool lock) const
{
    const QString gone = QStringLiteral("La risposta non è stata salvata: il sondaggio a cui appartiene è stato "
                                        "eliminato da un'altra postazione. Ciò che è stato digitato resta nella scheda.");
    PollStore store(*m_dm);
    bool there = false;
    try {
        there = lock ? store.lockPoll(pollId) : store.pollExists(pollId);
    } catch (const DbError& e) {
        if (!e.isUpdateConflict())
            throw;
        throw DbError(QStringLiteral("La risposta non è stata salvata: il sondaggio a cui appartiene è stato "
                                     "modificato o eliminato da un'altra postazione mentre veniva salvata. Riprova."),
                      e);
    }
    if (!there)
        throw AppError(gone, QStringLiteral("Folva: controllo sondaggi"));
}

void PollRules::SavePOLLRIS()
{
    save(*m_answers, kAnswerFieldsText);
}

QString PollRules::percentText(const QVariant& votes, qint64 total)
{
    if (total <= 0)
        return {};
    const double share = double(votes.isNull() ? 0 : votes.toLongLong()) * 100.0 / double(total);
    return ValueFormat::percent(share);
}
