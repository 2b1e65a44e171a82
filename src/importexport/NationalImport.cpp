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

// The key is drawn from its sequence by the statement that writes the row,
// just before the row is written; a key drawn for a batch that is rolled back
// is never handed out again.
const QString kInsert = QStringLiteral(
    "INSERT INTO ISC (ID,CF,COGN,NOME,NDATA,ISCDATA,NUM,UFF,MAT,QUALIFICA,ENTE,MODDATA2,RCOM,RPROV,IND,CAP,TEL,CELL,EMAIL,SETTORE,RUOLO,PAGANTE,STATO)\n"
    "VALUES (GEN_ID(GEN_ID_ISC, 1),:CF,:COGN,:NOME,:NDATA,:ISCDATA,:NUM,:UFF,:MAT,:QUALIFICA,:ENTE,:MODDATA2,:RCOM,:RPROV,:IND,:CAP,:TEL,:CELL,:EMAIL,'FOLVA',:RUOLO,:PAGANTE,'I')");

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
    std::optional<QSqlQuery> insert;
    int stored = 0, inBatch = 0, batchStart = 1, current = 1;
    auto commit = [&] {
        if (!tx)
            return;
        tx->commit();
        tx.reset();
        insert.reset();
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
                qCDebug(lcSql).noquote() << kInsert << "[prepared, once per batch]";
                if (!insert->prepare(kInsert))
                    throw Sql::error(insert->lastError());
                batchStart = n;
            }
            for (const auto& [field, value] : values.fields)
                insert->bindValue(QLatin1Char(':') + field, value);
            insert->bindValue(QStringLiteral(":MODDATA2"), today);
            if (!insert->exec()) {
                DbError e = Sql::error(insert->lastError(), QStringLiteral("Impossibile inserire l'iscritto della riga %1.").arg(n));
                // The sequence past what the key column holds.
                if (e.serverText().contains(QLatin1String("numeric overflow"), Qt::CaseInsensitive))
                    throw DbError(e.message() + QStringLiteral("\nLa sequenza GEN_ID_ISC ha superato il massimo che la "
                                                               "tabella può memorizzare."),
                                  e);
                throw e;
            }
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

    // Members are written kBatch to a transaction, each in one statement
    // that also stamps its date of last change and requires the values it
    // was computed from: a member changed meanwhile at another workstation
    // is skipped and named, never overwritten. A member the server refuses
    // is named too; the others go on. A lost connection rolls back the
    // batch in progress.
    const QDate today = QDate::currentDate();
    std::optional<Transaction> tx;
    Sql::PreparedStatements statements(QLatin1String(Tdm::kConn));
    int updated = 0, inBatch = 0, batchStart = 1;
    auto commit = [&] {
        if (!tx)
            return;
        tx->commit();
        tx.reset();
        statements.clear();
        updated += inBatch;
        inBatch = 0;
        pending.flush(m_progress);
    };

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
            // Only what differs from the loaded values is written.
            QList<Tdm::ColumnValue> set, unchanged;
            for (const auto& [field, value] : std::as_const(values.fields)) {
                const QVariant loaded = stored(m.shownRow, field);
                if (!sameValue(loaded, value)) {
                    set.append({field, value});
                    unchanged.append({field, loaded});
                }
            }
            if (set.isEmpty())
                continue;
            set.append({QStringLiteral("MODDATA2"), today});
            if (!tx) {
                tx.emplace(QLatin1String(Tdm::kConn));
                batchStart = int(k) + 1;
            }
            const QString name = row.value(Cognome) + QLatin1Char(' ') + row.value(Nome);
            try {
                if (m_dm.updateIfUnchanged(QStringLiteral("ISC"), QStringLiteral("ID"), m.key, set, unchanged, &statements)) {
                    pending.stored(memberLine("* ", row));
                    ++inBatch;
                } else {
                    pending.note(QStringLiteral("! L'iscritto %1 non è stato aggiornato: modificato o cancellato nel "
                                                "frattempo da un'altra postazione.")
                                     .arg(name));
                }
            } catch (const DbError& e) {
                if (e.isLostConnection())
                    throw;
                // The refused statement alone is undone; the batch goes on.
                pending.note(QStringLiteral("! L'iscritto %1 non è stato aggiornato: modifica rifiutata dal database "
                                            "(%2).")
                                 .arg(name, e.message().simplified()));
            }
            if (inBatch == kBatch)
                commit();
        }
        commit();
    } catch (...) {
        // The batch in progress is not written.
        const bool lost = bool(tx);
        statements.clear();
        tx.reset();
        pending.flushNotes(m_progress);
        if (lost)
            m_progress.report({QStringLiteral("! Procedura interrotta: dall'iscritto %1 dell'elenco in poi nessun iscritto "
                                              "è stato aggiornato.")
                                   .arg(batchStart)});
        throw;
    }
    return updated;
}
