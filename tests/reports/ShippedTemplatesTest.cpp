#include "support/DataModuleTest.h"
#include "support/TextPrinting.h"

#include "MemorySource.h"
#include "ReportTestUtil.h"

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
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <climits>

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

namespace {

// A paint device that keeps, instead of pixels, where each run of text was
// drawn: its text and its left and right ends on the baseline, in device
// units, whatever transformation the painter applied.
class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        double left, right, baseline;
    };

    TextRecorder(const ReportDocument& doc, int dpi)
        : m_dpi(dpi), m_widthMm(doc.pageWidth), m_heightMm(doc.pageHeight), m_engine(this)
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::vector<Run> runs;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return qRound(m_widthMm / 25.4 * m_dpi);
        case PdmHeight: return qRound(m_heightMm / 25.4 * m_dpi);
        case PdmWidthMM: return qRound(m_widthMm);
        case PdmHeightMM: return qRound(m_heightMm);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& ti) override
        {
            const QTransform t = state->transform();
            const QPointF a = t.map(p);
            const QPointF b = t.map(p + QPointF(ti.width(), 0));
            m_device->runs.push_back({ti.text(), a.x(), b.x(), a.y()});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_device;
    };

    int m_dpi;
    double m_widthMm, m_heightMm;
    mutable Engine m_engine;
};

QString withoutBlanks(QString s)
{
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

// Every text of the office files, in document order, with the escapes of
// a sheet's characters ("_x000D_") read as the characters they stand for.
QString xmlText(const QByteArray& xml)
{
    QString out;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::Characters)
            out += r.text();
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString decoded;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : escape.globalMatch(out)) {
        decoded += out.mid(from, m.capturedStart() - from) + QChar(m.captured(1).toUShort(nullptr, 16));
        from = m.capturedEnd();
    }
    return decoded + out.mid(from);
}

} // namespace

// Values longer than any box of the shipped templates, in every field of
// every dataset: a wrapped text prints every character (no letter lost
// where a line breaks, a word wider than its box carried on to the next
// line), on the laid-out page, as the preview and the PDF draw it, and in
// the office files; a text that may not wrap is cut at its box's end only.
TEST(ShippedTemplatesLongValuesTest, NoCharacterIsLost)
{
    const QStringList values = {
        QStringLiteral("VIA DEI MARTIRI DELLA LIBERTA E DELLA RESISTENZA 1"),
        QStringLiteral("ISTITUTO DI ISTRUZIONE SUPERIORE PER L'INDUSTRIA E L'ARTIGIANATO \"MARCONI-DALLA CHIESA\" DI TAVRENNA"),
        QStringLiteral("PRECIPITEVOLISSIMEVOLMENTEPRECIPITEVOLISSIMEVOLMENTEPRECIPITEVOLISSIMEVOLMENTEPRECIPITEVOLISSIMEVOLMENTE"),
        QStringLiteral("Prima riga della nota\r\nseconda   riga\tcon una tabulazione e una riga ancora più lunga delle altre"),
    };
    std::vector<std::unique_ptr<MemorySource>> sources;
    ReportDataRegistry registry;
    for (const QString& name : ReportDataRegistry::datasetNames()) {
        const QStringList fields = ReportDataRegistry::fieldsOf(name);
        std::vector<QVariantList> rows;
        for (int r = 0; r < int(values.size()); ++r) {
            QVariantList row;
            for (int f = 0; f < int(fields.size()); ++f)
                row << values[(r + f) % values.size()];
            rows.push_back(row);
        }
        sources.push_back(std::make_unique<MemorySource>(name, fields, rows));
        registry.setSource(name, sources.back().get());
    }

    struct Case {
        const char* file;
        bool wraps; // has wrapped fields in its data rows
    };
    const Case templates[] = {
        {"Archivio e-mail.fqr", true},    {"Classi di concorso.fqr", true}, {"Elenco iscritti.fqr", false},
        {"Elenco scuole.fqr", true},      {"Sondaggio e risposte.fqr", true},
    };
    const QDir shipped(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report"));
    QTemporaryDir out;
    for (const Case& c : templates) {
        SCOPED_TRACE(c.file);
        const QString file = shipped.filePath(QString::fromUtf8(c.file));
        const ReportDocument doc = ReportLayout::run(ReportService::load(file), registry);
        int wrapped = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            for (const ReportItem& item : doc.pages[size_t(p)].items) {
                if (item.kind != ReportItem::Kind::Text || item.text.isEmpty())
                    continue;
                const ReportTextStyle& style = doc.textStyles[size_t(item.style)];
                const bool grows = doc.bands[size_t(item.band)].kind == ReportBandKind::Detail;
                if (style.wrap && grows) {
                    EXPECT_EQ(withoutBlanks(item.shown), withoutBlanks(item.text)) << "page " << p + 1;
                    wrapped += item.shown.count(QLatin1Char('\n')) > 0;
                } else {
                    EXPECT_TRUE(withoutBlanks(item.text).startsWith(withoutBlanks(item.shown)))
                        << "page " << p + 1 << ": " << item.shown.toStdString();
                }
            }
        }
        EXPECT_EQ(wrapped > 0, c.wraps);

        // Drawn as the preview (a screen's resolution) and the PDF draw it:
        // each line whole, inside its box.
        for (const int dpi : {96, 600}) {
            SCOPED_TRACE(dpi);
            const double scale = dpi / 25.4;
            for (int p = 0; p < doc.pageCount(); ++p) {
                TextRecorder device(doc, dpi);
                QPainter painter(&device);
                ReportPainter::paintPage(painter, doc, p);
                painter.end();
                for (const ReportItem& item : doc.pages[size_t(p)].items) {
                    if (item.kind != ReportItem::Kind::Text || item.shown.isEmpty())
                        continue;
                    const double pad = ReportLayout::framePadding(doc.textStyles[size_t(item.style)]);
                    const QRectF box(item.rect.left() * scale, item.rect.top() * scale, item.rect.width() * scale,
                                     item.rect.height() * scale);
                    const QRectF inner = box.adjusted(pad * scale, 0, -pad * scale, 0);
                    QString drawn;
                    for (const TextRecorder::Run& run : device.runs) {
                        if (run.baseline < box.top() || run.baseline > box.bottom() || run.right <= box.left()
                            || run.left >= box.right())
                            continue;
                        drawn += run.text;
                        EXPECT_GE(run.left, inner.left() - 0.5) << run.text.toStdString();
                        EXPECT_LE(run.right, inner.right() + 0.5) << run.text.toStdString();
                    }
                    EXPECT_EQ(withoutBlanks(drawn), withoutBlanks(item.shown)) << "page " << p + 1;
                }
            }
        }

        // The office files hold every value whole, however their program
        // wraps it.
        const QString docx = out.filePath(QStringLiteral("%1.docx").arg(QFileInfo(file).completeBaseName()));
        const QString xlsx = out.filePath(QStringLiteral("%1.xlsx").arg(QFileInfo(file).completeBaseName()));
        ReportService::exportDocument(ReportFormat::Docx, doc, docx);
        ReportService::exportDocument(ReportFormat::Xlsx, doc, xlsx);
        const QString words = withoutBlanks(xmlText(reporttest::zipEntry(docx, QStringLiteral("word/document.xml"))));
        const QString cells = withoutBlanks(xmlText(reporttest::zipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml"))));
        for (const QString& v : values) {
            EXPECT_TRUE(words.contains(withoutBlanks(v))) << v.toStdString();
            EXPECT_TRUE(cells.contains(withoutBlanks(v))) << v.toStdString();
        }
    }
}

// A line that fits its box stands where Qt's own drawing of the text in the
// box would put it, for each alignment: painting it is no longer a paragraph
// laid out per line, but the paper shows the same thing.
TEST(ReportPainterLines, StandWhereTheBoxAlignmentPutsThem)
{
    const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    const Qt::Alignment down[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    const QString text = QStringLiteral("NICCOLÒ D'ANGELO");
    ReportDocument doc;
    doc.pages.resize(1);
    double top = 10;
    for (const Qt::Alignment a : across)
        for (const Qt::Alignment d : down) {
            ReportTextStyle s;
            s.family = s.screenFamily = QStringLiteral("DejaVu Sans");
            s.size = 9;
            s.align = a | d;
            doc.textStyles.push_back(s);
            ReportItem item;
            item.style = int(doc.textStyles.size()) - 1;
            item.rect = QRectF(20, top, 80, 9);
            item.text = item.shown = text;
            doc.pages[0].items.push_back(item);
            top += 12;
        }

    TextRecorder painted(doc, 600);
    {
        QPainter p(&painted);
        ReportPainter::paintPage(p, doc, 0);
    }
    TextRecorder expected(doc, 600);
    {
        QPainter p(&expected);
        const double scale = 600 / 25.4;
        for (const ReportItem& item : doc.pages[0].items) {
            const ReportTextStyle& s = doc.textStyles[size_t(item.style)];
            p.setFont(ReportTextMetrics::font(s));
            const QRectF r = item.rect;
            p.drawText(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale), int(s.align), text);
        }
    }
    ASSERT_EQ(painted.runs.size(), expected.runs.size());
    for (size_t i = 0; i < painted.runs.size(); ++i) {
        SCOPED_TRACE(int(doc.textStyles[i].align));
        EXPECT_EQ(painted.runs[i].text, expected.runs[i].text);
        EXPECT_NEAR(painted.runs[i].left, expected.runs[i].left, 0.5);
        EXPECT_NEAR(painted.runs[i].right, expected.runs[i].right, 0.5);
        EXPECT_NEAR(painted.runs[i].baseline, expected.runs[i].baseline, 0.5);
    }
}
