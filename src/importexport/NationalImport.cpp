#include "importexport/NationalImport.h"

#include "data/Dataset.h"
#include "data/DatasetLoader.h"
#include "data/DirectWrites.h"
#include "data/Errors.h"
#include "data/Sql.h"
#include "data/Tdm.h"
#include "importexport/NationalFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// The INSERT of a new member: the columns of an import row in the order
// rowValues() gives them, bound by position, then the date of the change.
// The key is drawn from its sequence by the statement that writes the row,
// just before the row is written; a key drawn for a batch that is rolled back
// is never handed out again.
class InsertStatement {
public:
    // The statement for rows that give `values`' columns.
    const QString& sql(const NationalFile::RowValues& values)
    {
        if (!sameColumns(values)) {
            m_columns.clear();
            QStringList columns{QStringLiteral("ID")}, marks{QStringLiteral("GEN_ID(GEN_ID_ISC, 1)")};
            for (const auto& f : values.fields) {
                m_columns << f.first;
                columns << f.first;
                marks << QStringLiteral("?");
            }
            columns << QStringLiteral("MODDATA2") << QStringLiteral("SETTORE") << QStringLiteral("STATO");
            marks << QStringLiteral("?") << QStringLiteral("'FOLVA'") << QStringLiteral("'I'");
            m_sql = QStringLiteral("INSERT INTO ISC (%1)\nVALUES (%2)")
                        .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        return m_sql;
    }

    // Its values, in the order of sql()'s marks.
    static QVariantList params(const NationalFile::RowValues& values, const QDate& today)
    {
        QVariantList p;
        p.reserve(values.fields.size() + 1);
        for (const auto& f : values.fields)
            p.append(f.second);
        p.append(today);
        return p;
    }

private:
    bool sameColumns(const NationalFile::RowValues& values) const
    {
        if (m_sql.isEmpty() || values.fields.size() != m_columns.size())
            return false;
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (values.fields.at(i).first != m_columns.at(i))
                return false;
        return true;
    }

    QStringList m_columns;
    QString m_sql;
};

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

// The first row of each code in the file; an implausible code is noted at
// its first row.
QHash<QString, int> firstRowOfEachCode(const QList<QStringList>& rows, PendingLines& pending)
{
    using namespace NationalFile;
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
    return firstRow;
}

// A member in scope of the update, as the member list shows it.
struct ShownMember {
    int shownRow;
    QVariant key;
    QString code;
};

std::vector<ShownMember> shownMembers(const Dataset& isc)
{
    std::vector<ShownMember> members;
    members.reserve(size_t(isc.recordCount()));
    const int keyField = isc.fieldIndexOrThrow(QStringLiteral("ID"));
    const int codeField = isc.fieldIndexOrThrow(QStringLiteral("CF"));
    for (int r = 0; r < isc.recordCount(); ++r)
        members.push_back({r, isc.valueAt(r, keyField), NationalFile::taxCode(isc.valueAt(r, codeField).toString())});
    return members;
}

// The members' values as the member list loaded them, by column name.
class LoadedValues {
public:
    explicit LoadedValues(const Dataset& isc) : m_isc(isc), m_gradeField(isc.fieldIndexOrThrow(QStringLiteral("GRADO")))
    {
        for (int i = 0; i < isc.fieldCount(); ++i)
            m_fieldOf.insert(isc.field(i).name.toUpper(), i);
    }
    QVariant value(int shownRow, const QString& field) const { return m_isc.valueAt(shownRow, m_fieldOf.value(field, -1)); }
    QString grade(int shownRow) const { return m_isc.valueAt(shownRow, m_gradeField).toString(); }

private:
    const Dataset& m_isc;
    int m_gradeField;
    QHash<QString, int> m_fieldOf;
};

// What an update writes into one member: the columns whose value differs
// from the loaded one, stamped with the date of the change, and the loaded
// values they were computed from. Nothing when no value changes.
struct MemberChange {
    QList<Tdm::ColumnValue> set;
    QList<Tdm::ColumnValue> unchanged;
};

MemberChange changeOf(const LoadedValues& loaded, int shownRow, const NationalFile::RowValues& values,
                      const QDate& today)
{
    MemberChange change;
    for (const auto& [field, value] : values.fields) {
        const QVariant old = loaded.value(shownRow, field);
        if (!sameValue(old, value)) {
            change.set.append({field, value});
            change.unchanged.append({field, old});
        }
    }
    if (!change.set.isEmpty())
        change.set.append({QStringLiteral("MODDATA2"), today});
    return change;
}

// One batch of writes: its transaction and statements, sent through the
// client library (Sql::DirectWrites), and the memo lines that wait for its
// commit. Opened and committed on the window's thread; the rows are written
// in slices (see slice()).
class Batch {
public:
    Batch(ImportProgress& progress, PendingLines& pending, int size)
        : m_progress(progress), m_pending(pending), m_writes(QLatin1String(Tdm::kConn)), m_size(size)
    {
    }

    // Opens the batch's transaction unless one is open.
    void open() { m_writes.begin(); }
    // A row (or member) is about to be written; `position` is its number. The
    // first one is where the batch starts.
    void begin(int position)
    {
        if (m_start == 0)
            m_start = position;
    }
    Sql::DirectWrites& writes() { return m_writes; }

    // One more row written.
    void written() { ++m_inBatch; }
    bool full() const { return m_inBatch >= m_size; }

    void commit()
    {
        if (!m_writes.isOpen())
            return;
        m_writes.commit();
        m_written += m_inBatch;
        m_inBatch = 0;
        m_start = 0;
        m_pending.flush(m_progress);
    }

    // After a failure: the batch in progress is rolled back. Returns the
    // first position it held, or 0 when it held none.
    int abandon()
    {
        const int lost = m_start;
        m_writes.rollback();
        m_start = 0;
        m_pending.flushNotes(m_progress);
        return lost;
    }

    int total() const { return m_written; }

private:
    ImportProgress& m_progress;
    PendingLines& m_pending;
    Sql::DirectWrites m_writes;
    const int m_size;
    int m_written = 0, m_inBatch = 0, m_start = 0;
};

// A long walk over rows goes to the database in slices: each slice is one
// bounded call on the database's worker, so its statements reach the server
// without a hand-over each, and it lasts a few dozen milliseconds at most,
// so that only a wait on a row held elsewhere reaches the call's bound.
// Between slices, on the window's thread, the progress is shown and a full
// batch is committed.
constexpr qint64 kSliceNs = 40'000'000;

// Runs step(k) for k = from, from + 1, ... below `end` until the slice's
// time is up or the batch is full; returns the first k not run. `step` runs
// on the database's worker: it must not touch widgets.
template <class Step>
qsizetype slice(qsizetype from, qsizetype end, Batch& batch, Step&& step)
{
    qsizetype k = from;
    batch.open();
    Sql::together(QLatin1String(Tdm::kConn), [&] {
        QElapsedTimer clock;
        clock.start();
        while (k < end && !batch.full() && clock.nsecsElapsed() < kSliceNs)
            step(k++);
    });
    return k;
}

// Members are written a batch to a transaction, each in one statement that
// also stamps its date of last change and requires the values it was
// computed from: a member changed meanwhile at another workstation is
// skipped and named, never overwritten. A member the server refuses is
// named too; the others go on. A lost connection, or a member another
// workstation holds past the wait bound, rolls back the batch in progress.
class UpdateBatches {
public:
    UpdateBatches(Tdm& module, ImportProgress& progress, PendingLines& pending, int batchSize)
        : m_dm(module), m_progress(progress), m_pending(pending), m_batch(progress, pending, batchSize)
    {
    }

    // `position` counts the member in the list from 1; `row` is its row in
    // the file.
    void write(int position, const QVariant& key, const QStringList& row, const MemberChange& change)
    {
        m_batch.begin(position);
        const QString name = row.value(NationalFile::Cognome) + QLatin1Char(' ') + row.value(NationalFile::Nome);
        try {
            if (m_dm.updateIfUnchanged(QStringLiteral("ISC"), QStringLiteral("ID"), key, change.set, change.unchanged,
                                       &m_batch.writes())) {
                m_pending.stored(memberLine("* ", row));
                m_batch.written();
            } else {
                m_pending.note(QStringLiteral("! L'iscritto %1 non è stato aggiornato: modificato o cancellato nel "
                                              "frattempo da un'altra postazione.")
                                   .arg(name));
            }
        } catch (const DbError& e) {
            if (e.isLostConnection() || e.isLockTimeout())
                throw;
            // The refused statement alone is undone; the batch goes on.
            m_pending.note(QStringLiteral("! L'iscritto %1 non è stato aggiornato: modifica rifiutata dal database "
                                          "(%2).")
                               .arg(name, e.message().simplified()));
        }
    }

    Batch& batch() { return m_batch; }
    void commit() { m_batch.commit(); }

    // After a failure: the batch in progress is not written.
    void abandon()
    {
        if (const int lost = m_batch.abandon())
            m_progress.report({QStringLiteral("! Procedura interrotta: dall'iscritto %1 dell'elenco in poi nessun iscritto "
                                              "è stato aggiornato.")
                                   .arg(lost)});
    }

    int updated() const { return m_batch.total(); }

private:
    Tdm& m_dm;
    ImportProgress& m_progress;
    PendingLines& m_pending;
    Batch m_batch;
};

} // namespace

NationalImport::NationalImport(Tdm& module, ImportProgress& progress, int batchSize)
    : m_dm(module), m_progress(progress), m_batchSize(std::max(1, batchSize))
{
}

int NationalImport::importMembers(const QList<QStringList>& rows)
{
    using namespace NationalFile;
    QSet<QString> registered;
    {
        // The codes of every member, hidden ones included, in one bounded
        // call.
        DatasetLoader::Result codes;
        const QSqlDatabase db = QSqlDatabase::database(QLatin1String(Tdm::kConn), false);
        Sql::together(QLatin1String(Tdm::kConn), [&] {
            codes = DatasetLoader::load(db, QStringLiteral("SELECT CF FROM ISC WHERE CF IS NOT NULL"), {}, {});
        });
        registered.reserve(codes.rows.rowCount() + rows.size());
        QString scratch;
        for (int r = 0; r < codes.rows.rowCount(); ++r) {
            const QString code = taxCode(codes.rows.text(r, 0, scratch).toString());
            if (!code.isEmpty())
                registered.insert(code);
        }
    }

    const QDate today = QDate::currentDate();
    PendingLines pending;
    Batch batch(m_progress, pending, m_batchSize);
    InsertStatement statement;
    int current = 1;
    // One row of the file; runs on the database's worker.
    auto importRow = [&](qsizetype i) {
        const int n = current = int(i) + 1;
        const QStringList& row = rows.at(i);
        const QString code = taxCode(row.value(CodiceFiscale));
        if (code.isEmpty() || registered.contains(code))
            return;
        if (!isPlausibleTaxCode(code)) {
            pending.note(implausibleCodeLine(n, row.value(CodiceFiscale)));
            return;
        }
        const RowValues values = rowValues(row, n, Use::Import);
        pending.notes(values.notes);
        if (!values.rejection.isEmpty()) {
            pending.note(values.rejection);
            return;
        }
        batch.begin(n);
        try {
            batch.writes().run(statement.sql(values), InsertStatement::params(values, today));
        } catch (const DbError& failed) {
            const DbError e(QStringLiteral("Impossibile inserire l'iscritto della riga %1.\n").arg(n)
                                + failed.message(),
                            failed);
            // The sequence past what the key column holds.
            if (e.serverText().contains(QLatin1String("numeric overflow"), Qt::CaseInsensitive))
                throw DbError(e.message() + QStringLiteral("\nLa sequenza GEN_ID_ISC ha superato il massimo che la "
                                                           "tabella può memorizzare."),
                              e);
            throw e;
        }
        registered.insert(code);
        pending.stored(memberLine("+ ", row));
        batch.written();
    };
    try {
        for (qsizetype i = 0; i < rows.size();) {
            current = int(i) + 1;
            i = slice(i, rows.size(), batch, importRow);
            m_progress.reached(int(i));
            if (batch.full())
                batch.commit();
        }
        batch.commit();
        pending.flush(m_progress);
    } catch (...) {
        m_progress.reached(current);
        const int lost = batch.abandon();
        m_progress.report({stoppedLine(lost ? lost : current)});
        throw;
    }
    return batch.total();
}

int NationalImport::updateMembers(const QList<QStringList>& rows)
{
    using namespace NationalFile;
    Dataset& isc = *m_dm.ISC;
    if (!isc.isActive())
        throw AppError(QStringLiteral("La tabella ISC non è aperta."));
    if (isc.isEditing())
        isc.post();

    PendingLines pending;
    const QHash<QString, int> firstRow = firstRowOfEachCode(rows, pending);
    pending.flushNotes(m_progress);

    // The members in scope, as the list shows them now.
    const std::vector<ShownMember> members = shownMembers(isc);
    const LoadedValues loaded(isc);

    const QDate today = QDate::currentDate();
    UpdateBatches batches(m_dm, m_progress, pending, m_batchSize);
    int current = 0;
    // One member of the list; runs on the database's worker while the
    // window's thread waits, and only reads the member list.
    auto updateMember = [&](qsizetype k) {
        current = int(k) + 1;
        const ShownMember& m = members[size_t(k)];
        if (m.code.isEmpty())
            return;
        const auto found = firstRow.constFind(m.code);
        if (found == firstRow.constEnd())
            return;
        const int rowIndex = *found;
        const QStringList& row = rows.at(rowIndex);
        const RowValues values = rowValues(row, rowIndex + 1, Use::Update, loaded.grade(m.shownRow));
        pending.notes(values.notes);
        if (!values.rejection.isEmpty()) {
            pending.note(values.rejection);
            return;
        }
        // Only what differs from the loaded values is written.
        const MemberChange change = changeOf(loaded, m.shownRow, values, today);
        if (!change.set.isEmpty())
            batches.write(current, m.key, row, change);
    };
    const qsizetype count = qsizetype(members.size());
    try {
        for (qsizetype k = 0; k < count;) {
            k = slice(k, count, batches.batch(), updateMember);
            m_progress.reached(int(k));
            if (batches.batch().full())
                batches.commit();
        }
        batches.commit();
    } catch (...) {
        if (current > 0)
            m_progress.reached(current);
        batches.abandon();
        throw;
    }
    return batches.updated();
}
