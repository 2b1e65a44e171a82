#include "importexport/NationalImport.h"

#include "data/Dataset.h"
#include "data/Errors.h"
#include "data/Sql.h"
#include "data/Tdm.h"
#include "importexport/NationalFile.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <limits>
#include <optional>

namespace {

const QString kInsert = QStringLiteral(
    "INSERT INTO ISC (ID,CF,COGN,NOME,NDATA,ISCDATA,NUM,UFF,MAT,QUALIFICA,ENTE,MODDATA2,RCOM,RPROV,IND,CAP,TEL,CELL,EMAIL,SETTORE,RUOLO,PAGANTE,STATO)\n"
    "VALUES (:ID,:CF,:COGN,:NOME,:NDATA,:ISCDATA,:NUM,:UFF,:MAT,:QUALIFICA,:ENTE,:MODDATA2,:RCOM,:RPROV,:IND,:CAP,:TEL,:CELL,:EMAIL,'FOLVA',:RUOLO,:PAGANTE,'I')");
const QString kDrawKey = QStringLiteral("SELECT GEN_ID(GEN_ID_ISC, 1) AS ID FROM RDB$DATABASE");

// Memo lines of a batch: those of stored members wait for the commit, the
// others may go whatever happens to the batch.
class PendingLines {
public:
    void note(const QString& line) { m_lines.append({line, false}); }
    void notes(const QStringList& lines)
    {
        for (const QString& l : lines)
            note(l);
    }
    void stored(const QString& line) { m_lines.append({line, true}); }
    // After a commit: every line, in order.
    void flush(ImportProgress& progress) { send(progress, true); }
    // After a rollback: the lines of stored members are dropped.
    void flushNotes(ImportProgress& progress) { send(progress, false); }

private:
    void send(ImportProgress& progress, bool withStored)
    {
        QStringList out;
        for (const auto& l : std::as_const(m_lines))
            if (withStored || !l.second)
                out.append(l.first);
        m_lines.clear();
        if (!out.isEmpty())
            progress.report(out);
    }
    QList<std::pair<QString, bool>> m_lines;
};

QString memberLine(const char* mark, const QStringList& row)
{
    return QLatin1String(mark) + row.value(NationalFile::Cognome) + QLatin1Char(' ') + row.value(NationalFile::Nome);
}

QString stoppedLine(int firstRow)
{
    return QStringLiteral("! Procedura interrotta: dalla riga %1 in poi nessun iscritto è stato registrato.").arg(firstRow);
}

bool sameValue(const QVariant& stored, const QVariant& wanted)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() == wanted.isNull();
    if (wanted.typeId() == QMetaType::QDate)
        return stored.toDate() == wanted.toDate();
    return stored.toString() == wanted.toString();
}

} // namespace

NationalImport::NationalImport(Tdm& module, ImportProgress& progress) : m_dm(module), m_progress(progress) {}

int NationalImport::importMembers(const QList<QStringList>& rows)
{
    using namespace NationalFile;
    QSet<QString> registered;
    {
        QSqlQuery q = m_dm.FQ(QStringLiteral("SELECT CF FROM ISC WHERE CF IS NOT NULL"));
        while (q.next()) {
            const QString code = taxCode(q.value(0).toString());
            if (!code.isEmpty())
                registered.insert(code);
        }
    }

    const QDate today = QDate::currentDate();
    PendingLines pending;
    std::optional<Transaction> tx;
    std::optional<QSqlQuery> insert, key;
    int stored = 0, inBatch = 0, batchStart = 1, current = 1;
    auto commit = [&] {
        if (!tx)
            return;
        tx->commit();
        tx.reset();
        insert.reset();
        key.reset();
        stored += inBatch;
        inBatch = 0;
        pending.flush(m_progress);
    };
    try {
        for (int i = 0; i < rows.size(); ++i) {
            const int n = current = i + 1;
            m_progress.reached(n);
            const QStringList& row = rows.at(i);
            const QString code = taxCode(row.value(CodiceFiscale));
            if (code.isEmpty() || registered.contains(code))
                continue;
            if (!isPlausibleTaxCode(code)) {
                pending.note(implausibleCodeLine(n, row.value(CodiceFiscale)));
                continue;
            }
            const RowValues values = rowValues(row, n, Use::Import);
            pending.notes(values.notes);
            if (!values.rejection.isEmpty()) {
                pending.note(values.rejection);
                continue;
            }
            if (!tx) {
                // Statements are prepared inside the transaction they run in.
                tx.emplace(QLatin1String(Tdm::kConn));
                insert.emplace(m_dm.conn());
                key.emplace(m_dm.conn());
                qCDebug(lcSql).noquote() << kInsert << "[prepared, once per batch]";
                if (!insert->prepare(kInsert))
                    throw Sql::error(insert->lastError());
                qCDebug(lcSql).noquote() << kDrawKey << "[prepared, once per batch]";
                if (!key->prepare(kDrawKey))
                    throw Sql::error(key->lastError());
                batchStart = n;
            }
            // The key is drawn just before its row is written; a key drawn for
            // a batch that is rolled back is never handed out again.
            if (!key->exec() || !key->next())
                throw Sql::error(key->lastError(), QStringLiteral("Impossibile ottenere la chiave del nuovo iscritto."));
            const qint64 id = key->value(0).toLongLong();
            key->finish();
            if (id > std::numeric_limits<qint32>::max())
                throw AppError(QStringLiteral("La sequenza GEN_ID_ISC ha raggiunto il valore %1, oltre il massimo che la "
                                              "tabella può memorizzare.")
                                   .arg(id));
            insert->bindValue(QStringLiteral(":ID"), int(id));
            for (const auto& [field, value] : values.fields)
                insert->bindValue(QLatin1Char(':') + field, value);
            insert->bindValue(QStringLiteral(":MODDATA2"), today);
            if (!insert->exec())
                throw Sql::error(insert->lastError(),
                                 QStringLiteral("Impossibile inserire l'iscritto della riga %1.").arg(n));
            registered.insert(code);
            pending.stored(memberLine("+ ", row));
            if (++inBatch == kBatch)
                commit();
        }
        commit();
        pending.flush(m_progress);
    } catch (...) {
        const int firstLost = tx ? batchStart : current;
        insert.reset();
        key.reset();
        tx.reset();   // rolls the batch back
        pending.flushNotes(m_progress);
        m_progress.report({stoppedLine(firstLost)});
        throw;
    }
    return stored;
}

int NationalImport::updateMembers(const QList<QStringList>& rows)
{
    using namespace NationalFile;
    Dataset& isc = *m_dm.ISC;
    if (!isc.isActive())
        throw AppError(QStringLiteral("La tabella ISC non è aperta."));
    if (isc.isEditing())
        isc.post();

    // The first row of each code in the file.
    PendingLines pending;
    QHash<QString, int> firstRow;
    for (int i = 0; i < rows.size(); ++i) {
        const QString cell = rows.at(i).value(CodiceFiscale);
        const QString code = taxCode(cell);
        if (code.isEmpty() || firstRow.contains(code))
            continue;
        if (isPlausibleTaxCode(code))
            firstRow.insert(code, i);
        else
            pending.note(implausibleCodeLine(i + 1, cell));
    }
    pending.flushNotes(m_progress);

    // The members in scope, as the list shows them now.
    struct Member {
        int shownRow;
        QVariant key;
        QString code;
    };
    std::vector<Member> members;
    members.reserve(size_t(isc.recordCount()));
    const int keyField = isc.fieldIndexOrThrow(QStringLiteral("ID"));
    const int codeField = isc.fieldIndexOrThrow(QStringLiteral("CF"));
    const int gradeField = isc.fieldIndexOrThrow(QStringLiteral("GRADO"));
    for (int r = 0; r < isc.recordCount(); ++r)
        members.push_back({r, isc.valueAt(r, keyField), taxCode(isc.valueAt(r, codeField).toString())});
    QHash<QString, int> fieldOf;
    for (int i = 0; i < isc.fieldCount(); ++i)
        fieldOf.insert(isc.field(i).name.toUpper(), i);
    auto stored = [&](int shownRow, const QString& field) { return isc.valueAt(shownRow, fieldOf.value(field, -1)); };

    struct Written {
        int shownRow;
        RowValues values;
        QString line;
        QString name;
    };
    std::vector<Written> batch;
    int updated = 0;
    int batchStart = 1;

    // Writes the members of the batch, each in one statement with its date of
    // last change, in one transaction; a member the server refused keeps its
    // stored values and gets a memo line.
    auto save = [&] {
        if (batch.empty())
            return;
        m_dm.SaveISC();
        for (const Written& w : batch) {
            bool kept = true;
            for (const auto& [field, value] : w.values.fields)
                kept = kept && sameValue(stored(w.shownRow, field), value);
            if (kept) {
                pending.stored(w.line);
                ++updated;
            } else {
                pending.note(QStringLiteral("! L'iscritto %1 non è stato aggiornato: modifica rifiutata dal database.").arg(w.name));
            }
        }
        batch.clear();
        pending.flush(m_progress);
    };

    isc.disableControls();
    try {
        for (std::size_t k = 0; k < members.size(); ++k) {
            m_progress.reached(int(k) + 1);
            const Member& m = members[k];
            if (m.code.isEmpty())
                continue;
            const auto found = firstRow.constFind(m.code);
            if (found == firstRow.constEnd())
                continue;
            const int rowIndex = *found;
            const QStringList& row = rows.at(rowIndex);
            RowValues values = rowValues(row, rowIndex + 1, Use::Update, isc.valueAt(m.shownRow, gradeField).toString());
            pending.notes(values.notes);
            if (!values.rejection.isEmpty()) {
                pending.note(values.rejection);
                continue;
            }
            // Only what differs from the stored values is written.
            QList<std::pair<QString, QVariant>> changes;
            for (const auto& f : std::as_const(values.fields))
                if (!sameValue(stored(m.shownRow, f.first), f.second))
                    changes.append(f);
            if (changes.isEmpty())
                continue;
            if (isc.valueAt(m.shownRow, keyField) != m.key)
                throw AppError(QStringLiteral("L'elenco degli iscritti è cambiato durante l'aggiornamento."));
            if (batch.empty()) {
                isc.setCachedUpdates(true);
                batchStart = int(k) + 1;
            }
            isc.moveTo(m.shownRow);
            isc.edit();
            for (const auto& [field, value] : std::as_const(changes))
                isc.setValue(field, value);
            isc.post();
            values.fields = changes;
            batch.push_back({m.shownRow, std::move(values), memberLine("* ", row),
                             row.value(Cognome) + QLatin1Char(' ') + row.value(Nome)});
            if (int(batch.size()) == kBatch)
                save();
        }
        save();
    } catch (...) {
        // The batch in progress is not written: the member list shows what
        // is stored.
        if (isc.isEditing())
            isc.cancel();
        if (isc.hasPendingUpdates())
            isc.cancelUpdates();
        if (isc.cachedUpdates())
            isc.setCachedUpdates(false);
        isc.enableControls();
        pending.flushNotes(m_progress);
        if (!batch.empty())
            m_progress.report({QStringLiteral("! Procedura interrotta: dall'iscritto %1 dell'elenco in poi nessun iscritto "
                                              "è stato aggiornato.")
                                   .arg(batchStart)});
        throw;
    }
    isc.enableControls();
    return updated;
}
