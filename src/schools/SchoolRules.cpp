#include "schools/SchoolRules.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/DatasetRules.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "schools/SchoolQueries.h"
#include "ui/MessageService.h"

namespace {

const QString kNotInserted = QStringLiteral("La nuova scuola non è stata inserita.\n\r");

// Deleting a row asks `question` first, administrators only; `after` runs
// once the row is gone. The rules of table CLA.
class GuardedDeletes : public DatasetRules {
public:
    GuardedDeletes(Shell* window, QString question, QString title, std::function<void()> after)
        : m_window(window), m_question(std::move(question)), m_title(std::move(title)), m_after(std::move(after))
    {
    }

    void beforeDelete(Dataset&) override
    {
        m_window->requireAdmin();
        if (!Msg::askDestructive(m_question, m_title, MsgFlags::Question))
            throw Abort();
    }
    void afterDelete(Dataset&) override
    {
        if (m_after)
            m_after();
    }

private:
    Shell* m_window;
    QString m_question;
    QString m_title;
    std::function<void()> m_after;
};

// The rules of table SCU: the guarded delete, and the key of a new school.
class SchoolTableRules final : public GuardedDeletes {
public:
    SchoolTableRules(Shell* window, Tdm* module, std::function<void()> after)
        : GuardedDeletes(window, QStringLiteral("Eliminare la scuola selezionata?"),
                         QStringLiteral("Folva: conferma eliminazione scuola"), std::move(after)),
          m_dm(module)
    {
    }

    void beforePost(Dataset& d) override
    {
        if (d.state() == Dataset::State::Insert && d.isNull(QStringLiteral("ID")))
            drawKey(d);
    }

    // A new school the server refuses stays on screen as typed, without the
    // key drawn for it: the next post draws a fresh one, or the navigator's
    // cancel drops the row. Only an exhausted key range (drawKey) takes the
    // row away, since no post could ever write it.
    void onPostError(Dataset& d, DbError& e) override
    {
        if (d.state() != Dataset::State::Insert || e.isLostConnection())
            return;
        d.clearValue(QStringLiteral("ID"));
        e = DbError(kNotInserted + e.message(), e);
    }

private:
    void drawKey(Dataset& d)
    {
        qint64 id = 0;
        try {
            id = m_dm->drawKey(SchoolQueries::kSchoolSequence, SchoolQueries::kSchoolKeyMax);
        } catch (const DbError& e) {
            if (e.isLostConnection())
                throw;   // kept as typed, to be written once connected again
            d.cancel();
            throw DbError(kNotInserted + e.message(), e.serverCode(), e.serverText());
        } catch (const AppError& e) {
            d.cancel();
            throw AppError(kNotInserted + e.message(), e.title());
        }
        d.setValue(QStringLiteral("ID"), id);
    }

    Tdm* m_dm;
};

} // namespace

SchoolRules::SchoolRules(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module)
{
}

// The datasets outlive the rules: the rules leave them as they go.
SchoolRules::~SchoolRules() = default;

void SchoolRules::install(std::function<void()> schoolDeleted, std::function<void()> codeDeleted)
{
    m_scuRules = std::make_unique<SchoolTableRules>(m_window, m_dm, std::move(schoolDeleted));
    m_claRules = std::make_unique<GuardedDeletes>(
        m_window, QStringLiteral("Eliminare la classe di concorso selezionata?"),
        QStringLiteral("FOLVA TRESK: conferma eliminazione classe di concorso"), std::move(codeDeleted));
    m_dm->SCU->attachRules(m_scuRules.get());
    m_dm->CLA->attachRules(m_claRules.get());
}
