/*
 * Builds one DatasetReportSource per registry name over the module's dataset of that name, masks
 * PSW on the three password datasets through the administrator callback, and binds each to the
 * registry.
 */
#include "reports/ReportDatasets.h"

#include "data/Errors.h"
#include "data/Tdm.h"

ReportDatasets::ReportDatasets(Tdm* module, std::function<bool()> administrator)
{
    static const QStringList withPasswords{QStringLiteral("ISC"), QStringLiteral("POLLUSER"), QStringLiteral("POLLLOG")};
    for (const QString& name : ReportDataRegistry::datasetNames()) {
        // A null module, or one lacking a name, throws before the later names get sources.
        Dataset* dataset = module ? module->dataset(name) : nullptr;
        if (!dataset)
            throw AppError(QStringLiteral("Il modulo dati non ha la tabella %1 per i report.").arg(name));
        m_sources.push_back(std::make_unique<DatasetReportSource>(name, dataset));
        if (withPasswords.contains(name))
            m_sources.back()->mask({QStringLiteral("PSW")}, administrator);
        m_registry.setSource(name, m_sources.back().get());
    }
}

const DatasetReportSource* ReportDatasets::source(const QString& name) const
{
    // The cast holds because the constructor binds only DatasetReportSource objects; an unknown
    // name gives nullptr.
    return static_cast<const DatasetReportSource*>(m_registry.source(name));
}
