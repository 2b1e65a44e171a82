#include "schools/SchoolRules.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "schools/SchoolQueries.h"
#include "ui/MessageService.h"

namespace {

const QString kNotInserted = QStringLiteral("La nuova scuola non è stata inserita.\n\r");

} // namespace

SchoolRules::SchoolRules(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module), m_scu(module->SCU), m_cla(module->CLA)
{
}

SchoolRules::~SchoolRules()
{
    // The datasets outlive the rules: they keep no hook that points here.
    for (Dataset* d : {m_scu.data(), m_cla.data()}) {
        if (!d)
            continue;
        d->beforePost = nullptr;
        d->onPostError = nullptr;
        d->beforeDelete = nullptr;
        d->afterDelete = nullptr;
    }
}

void SchoolRules::install(std::function<void()> schoolDeleted, std::function<void()> codeDeleted)
{
    Dataset& scu = *m_scu;
    scu.beforePost = [this](Dataset& d) {
        if (d.state() == Dataset::State::Insert && d.isNull(QStringLiteral("ID")))
            drawSchoolKey(d);
    };
    // A new school the server refuses stays on screen as typed, without the
    // key drawn for it: the next post draws a fresh one, or the navigator's
    // cancel drops the row. Only an exhausted key range (drawSchoolKey)
    // takes the row away, since no post could ever write it.
    scu.onPostError = [](Dataset& d, DbError& e) {
        if (d.state() != Dataset::State::Insert || e.isLostConnection())
            return;
        d.clearValue(QStringLiteral("ID"));
        e = DbError(kNotInserted + e.message(), e);
    };
    guardDeletes(scu, QStringLiteral("Eliminare la scuola selezionata?"),
                 QStringLiteral("Folva: conferma eliminazione scuola"), std::move(schoolDeleted));
    guardDeletes(*m_cla, QStringLiteral("Eliminare la classe di concorso selezionata?"),
                 QStringLiteral("FOLVA TRESK: conferma eliminazione classe di concorso"), std::move(codeDeleted));
}

void SchoolRules::guardDeletes(Dataset& d, const QString& question, const QString& title, std::function<void()> after)
{
    d.beforeDelete = [this, question, title](Dataset&) {
        m_window->requireAdmin();
        if (!Msg::ask(question, title, MsgFlags::Question))
            throw Abort();
    };
    d.afterDelete = [after](Dataset&) {
        if (after)
            after();
    };
}

void SchoolRules::drawSchoolKey(Dataset& d)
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
