// The shipped templates of the schools and of the subject codes print the
// demo data with every text inside its column.
#include "support/DataModuleTest.h"

#include "reports/ReportDatasets.h"
#include "reports/ReportService.h"
#include "schools/SchoolQueries.h"

#include <QFontMetricsF>
#include <QImage>

namespace {

// Loads the larger demo data, so both templates have enough rows to print.
class SchoolReportsTest : public DataModuleTest {
protected:
    SchoolReportsTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("demo.sql")}) {}
};

// Text as wide as the painter draws it, in millimetres.
QSizeF textSize(const ReportTextStyle& style, const QString& text, double widthMm)
{
    // The text is measured on a 1x1 image set to 720 dpi. Qt wants dots per metre, so 720 / 0.0254
    // ≈ 28346.
    constexpr double kDpi = 720;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(kDpi / 0.0254));
    device.setDotsPerMeterY(int(kDpi / 0.0254));
    QFont font(style.screenFamily);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    const QFontMetricsF metrics(font, &device);
    // At 720 dpi one device pixel is 25.4 / 720 ≈ 0.0353 mm.
    const double toMm = 25.4 / kDpi;
    // Single-line text is measured by its advance width and one line height.
    if (!style.wrap)
        return {metrics.horizontalAdvance(text) * toMm, metrics.height() * toMm};
    // Wrapped text is laid out in the column width, converted to pixels, with an effectively
    // unbounded height, using the style's alignment.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, widthMm / toMm, 1e6), Qt::TextWordWrap | int(style.align), text);
    return {box.width() * toMm, box.height() * toMm};
}

TEST_F(SchoolReportsTest, ShippedTemplatesKeepEveryDemoTextInsideItsColumn)
{
    SchoolQueries::setDefaultStatements(*module);
    module->SCU->open();
    module->CLA->open();
    // More than 10 rows in each table, so the templates really print several detail lines.
    ASSERT_GT(module->SCU->recordCount(), 10);
    ASSERT_GT(module->CLA->recordCount(), 10);
    const ReportDatasets datasets(module.get());
    for (const char* file : {"Elenco scuole.fqr", "Classi di concorso.fqr"}) {
        SCOPED_TRACE(file);
        const ReportTemplate t =
            ReportService::load(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/") + QString::fromUtf8(file));
        const ReportDocument doc = ReportService::prepare(t, datasets.registry());
        int details = 0;
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& item : page.items) {
                // Only non-empty text of Detail and DataHeader bands is measured. details counts
                // the Detail texts to prove that rows were printed.
                if (item.kind != ReportItem::Kind::Text || item.text.isEmpty())
                    continue;
                const ReportBandKind band = doc.bands[size_t(item.band)].kind;
                if (band != ReportBandKind::Detail && band != ReportBandKind::DataHeader)
                    continue;
                details += band == ReportBandKind::Detail;
                const ReportTextStyle& style = doc.textStyles[size_t(item.style)];
                const QSizeF size = textSize(style, item.text, item.rect.width());
                EXPECT_LE(size.width(), item.rect.width()) << item.text.toStdString();
                // The height gets 0.01 mm of slack.
                EXPECT_LE(size.height(), item.rect.height() + 0.01) << item.text.toStdString();
            }
        EXPECT_GT(details, 10);
    }
}

} // namespace
