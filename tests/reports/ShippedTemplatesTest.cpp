#include "support/DataModuleTest.h"

#include "data/DatasetRules.h"

#include "mail/MailQueries.h"
#include "members/MemberQueries.h"
#include "polls/PollQueries.h"
#include "reports/ReportDatasets.h"
#include "reports/ReportLayout.h"
#include "reports/ReportPainter.h"
#include "reports/ReportService.h"
#include "reports/ReportTextMetrics.h"
#include "schools/SchoolQueries.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A percentage P of the answers with as many digits as the polls' own.
struct PercentStandIn : DatasetRules {
    void calcFields(const Dataset& d, Dataset::Row& row) override
    {
        row[d.fieldIndex(QStringLiteral("P"))] = row.value(d.fieldIndex(QStringLiteral("VOTI"))).toDouble() * 100 / 7;
    }
};

// The shipped templates over the demo database, every dataset loaded whole.
// Set FOLVA_REPORT_IMAGES to a folder to get every page as a PNG image there.
class ShippedTemplatesTest : public DataModuleTest {
protected:
    ShippedTemplatesTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("demo.sql")}) {}

    void SetUp() override
    {
        DataModuleTest::SetUp();
        // The statements the areas give their datasets; the answers of
        // every poll rather than those of the current one.
        MemberQueries::setDefaultStatements(*module);
        SchoolQueries::setDefaultStatements(*module);
        PollQueries::setDefaultStatements(*module);
        MailQueries::setDefaultStatements(*module);
        module->POLLRIS->setSql(QStringLiteral("SELECT * FROM POLLRIS ORDER BY NUM"));
        for (const QString& name : ReportDataRegistry::datasetNames())
            module->dataset(name)->open();
        // The answers' percentage is calculated by the polls' owner; where
        // it is not there, a stand-in with as many digits.
        Dataset* answers = module->POLLRIS;
        if (answers->fieldIndex(QStringLiteral("P")) < 0) {
            answers->close();
            answers->addCalculatedField(QStringLiteral("P"), QMetaType::fromType<double>());
            answers->attachRules(&percent);
            answers->open();
        }
        datasets = std::make_unique<ReportDatasets>(module.get(), [] { return true; });
    }

    PercentStandIn percent;
    std::unique_ptr<ReportDatasets> datasets;
};

} // namespace

TEST_F(ShippedTemplatesTest, EveryTextStaysInsideItsBox)
{
    const QDir shipped(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report"));
    const QStringList files = shipped.entryList({QStringLiteral("*.fqr")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 5);
    const QString images = qEnvironmentVariable("FOLVA_REPORT_IMAGES");
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const ReportDocument doc = ReportLayout::run(ReportService::load(shipped.filePath(file)), datasets->registry());
        std::vector<ReportTextMetrics> metrics(doc.textStyles.begin(), doc.textStyles.end());
        int texts = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const std::vector<ReportItem>& items = doc.pages[size_t(p)].items;
            for (size_t i = 0; i < items.size(); ++i) {
                const ReportItem& item = items[i];
                if (item.kind != ReportItem::Kind::Text)
                    continue;
                ++texts;
                const ReportTextStyle& style = doc.textStyles[size_t(item.style)];
                const ReportTextMetrics& m = metrics[size_t(item.style)];
                const double room = item.rect.width() - 2 * ReportLayout::framePadding(style);
                const QStringList lines = item.shown.split(QLatin1Char('\n'));
                for (const QString& line : lines)
                    EXPECT_LE(m.width(line), room + 1e-6) << "page " << p + 1 << ": " << line.toStdString();
                if (!item.shown.isEmpty()) {
                    EXPECT_LE(lines.size() * m.lineHeight(), item.rect.height() + 1e-6)
                        << "page " << p + 1 << ": " << item.shown.toStdString();
                }
                // The boxes of one band never share room: no column runs into the next.
                for (size_t j = i + 1; j < items.size() && items[j].band == item.band; ++j) {
                    if (items[j].kind == ReportItem::Kind::Text) {
                        EXPECT_FALSE(item.rect.intersected(items[j].rect).width() > 1e-6
                                     && item.rect.intersected(items[j].rect).height() > 1e-6)
                            << "page " << p + 1 << ": " << item.text.toStdString() << " / " << items[j].text.toStdString();
                    }
                }
            }
            if (!images.isEmpty())
                ReportPainter::renderPage(doc, p, 110).save(
                    QDir(images).filePath(QStringLiteral("%1-%2.png").arg(QFileInfo(file).completeBaseName()).arg(p + 1)));
        }
        EXPECT_GT(texts, 20);
    }
}
