/*
 * Holds the fixed list of report dataset names and their fields, and the sources bound to them.
 * kDatasets is read lazily into a name-to-fields hash and a name list, both built once on first
 * use. The static lookups only consult that table; setSource accepts only names in it, and
 * rowCount goes through the bound source.
 */
#include "reports/ReportDataRegistry.h"

#include "data/Errors.h"
#include "reports/ReportDataSource.h"

#include <array>

ReportDataSource::~ReportDataSource() = default;

namespace {

struct DatasetFields {
    const char* name;
    const char* fields; // blank separated
};

// Field lists, alias = column, in the order offered to templates.
constexpr std::array<DatasetFields, 9> kDatasets{{
    {"ISC",
     "COGN NOME CF SESSO NDATA NCOM NPROV IND RCOM CAP RPROV TEL CELL EMAIL CODMAT RUOLO ENTE "
     "ISCDATA MODDATA MODDATA2 SEDE NOTE SETTORE PROV STATO USN PSW ABI COMUNE "
     "L1 L2 L3 L4 L5 L6 L7 L8 UFF NUM MAT QUALIFICA ID DENSIDI GRADO PAGANTE"},
    {"SCU", "ID TIPO COD COMUNE NOME MAIL PEC IND TEL DS DSREG"},
    {"CLA", "SIDI GRA DEN"},
    {"POLL", "ID TIT QUE DATASTART DATAEND PUB VIS NUM TOTVOTI ID_AGG"},
    {"POLLRIS", "ID_RIS ID_POLL RIS VOTI NUM P GRADO VOTI12 VOTI1 VOTI2 VOTI3 VOTI4 VOTI0"},
    {"POLLUSER", "ID_USER ID_POLL COGN NOME USN PSW DATA GRADO"},
    {"POLLLOG", "ID_LOG ID_POLL COGN NOME USN PSW DATA TOTACC GRADO"},
    {"POLLVOTI", "ID_ISC ID_POLL ID_RIS GRADO"},
    {"MSG", "ID DATA OGG MSG FILENAME EMAIL ALLEGATO"},
}};

// Built once on the first call; splitting with SkipEmptyParts means extra blanks in a field list
// make no empty field names.
const QHash<QString, QStringList>& fieldTable()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        for (const auto& d : kDatasets)
            t.insert(QString::fromLatin1(d.name),
                     QString::fromLatin1(d.fields).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        return t;
    }();
    return table;
}

} // namespace

const QStringList& ReportDataRegistry::datasetNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto& d : kDatasets)
            n << QString::fromLatin1(d.name);
        return n;
    }();
    return names;
}

bool ReportDataRegistry::isDataset(const QString& dataset)
{
    return fieldTable().contains(dataset);
}

// value() gives an empty list for a name not in the table.
QStringList ReportDataRegistry::fieldsOf(const QString& dataset)
{
    return fieldTable().value(dataset);
}

bool ReportDataRegistry::hasField(const QString& dataset, const QString& field)
{
    const auto it = fieldTable().constFind(dataset);
    // The field must match one in the list exactly, case included.
    return it != fieldTable().constEnd() && it->contains(field);
}

void ReportDataRegistry::setSource(const QString& dataset, const ReportDataSource* source)
{
    if (!isDataset(dataset))
        throw AppError(QStringLiteral("Dataset di report sconosciuto \"%1\".").arg(dataset));
    // A second binding for the same name replaces the first.
    m_sources.insert(dataset, source);
}

const ReportDataSource* ReportDataRegistry::source(const QString& dataset) const
{
    return m_sources.value(dataset, nullptr);
}

int ReportDataRegistry::rowCount(const QString& dataset) const
{
    const ReportDataSource* s = source(dataset);
    if (!s || !s->isOpen())
        return 0;
    // qMax keeps a source's negative count from reaching a report as a row count.
    return qMax(0, s->rowCount());
}
