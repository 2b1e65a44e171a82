#pragma once
#include "reports/DatasetReportSource.h"
#include "reports/ReportDataRegistry.h"

#include <functional>
#include <memory>
#include <vector>

class Tdm;

// The nine report datasets of the data module ("ISC", "SCU", "CLA", "POLL",
// "POLLRIS", "POLLUSER", "POLLLOG", "POLLVOTI", "MSG"), each over the
// module's dataset of the same name, bound into one registry for templates.
// The members' web passwords (ISC, POLLUSER and POLLLOG "PSW") are masked,
// as on screen, whenever `administrator` does not answer true at the moment
// a report reads them (always, without it).
class ReportDatasets {
public:
    explicit ReportDatasets(Tdm* module, std::function<bool()> administrator = {});
    ReportDatasets(const ReportDatasets&) = delete;
    ReportDatasets& operator=(const ReportDatasets&) = delete;

    const ReportDataRegistry& registry() const { return m_registry; }
    const DatasetReportSource* source(const QString& name) const;

private:
    std::vector<std::unique_ptr<DatasetReportSource>> m_sources;
    ReportDataRegistry m_registry;
};
