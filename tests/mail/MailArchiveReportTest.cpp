// What the archive's list holds and what the report dataset "MSG" prints
// of it: text blobs as text, the attachment read only where it is printed,
// the shipped template over a list, a filtered list and an empty one.
#include "MailArchiveFixture.h"

#include "reports/ReportDatasets.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportTemplateReader.h"
#include "reports/ReportTemplateWriter.h"

#include <QDateEdit>
#include <QPushButton>

namespace {

class MailArchiveReportTest : public MailArchiveFixture {
protected:
    // The texts printed in bands of one kind, in page order.
    static QStringList printed(const ReportDocument& doc, ReportBandKind kind)
    {
        QStringList out;
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& item : page.items)
                if (item.kind == ReportItem::Kind::Text && doc.bands[size_t(item.band)].kind == kind)
                    out << item.text;
        return out;
    }
    ReportDocument print(const ReportTemplate& t)
    {
        // The datasets are built over the live module, so the report reads MSG exactly as the
        // archive currently lists it.
        const ReportDatasets datasets(module.get());
        return ReportLayout::run(t, datasets.registry());
    }
    static ReportTemplate shipped()
    {
        return ReportTemplateReader::readFile(QStringLiteral(FOLVA_SOURCE_DIR "/Folva_Report/Archivio e-mail.fqr"));
    }
};

TEST_F(MailArchiveReportTest, TextBlobsAreTextAndTheAttachmentStaysOnTheServerUntilPrinted)
{
    // ALLEGATO is a deferred field: every loaded row holds null for it until it is read on demand.
    const int allegato = msg().fieldIndex(QStringLiteral("ALLEGATO"));
    ASSERT_GE(allegato, 0);
    EXPECT_TRUE(msg().field(allegato).deferred);
    for (int r = 0; r < msg().recordCount(); ++r)
        EXPECT_TRUE(msg().valueAt(r, allegato).isNull()) << r;
    ASSERT_TRUE(msg().locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(msg().value(QStringLiteral("MSG")).typeId(), QMetaType::QString);
    EXPECT_EQ(msg().text(QStringLiteral("MSG")), QStringLiteral("Sono stati pubblicati gli esiti della mobilità."));
    // Message 4's address text splits into three lines.
    EXPECT_EQ(msg().text(QStringLiteral("EMAIL")).split(QLatin1Char('\n')).size(), 3);

    // Read by key when asked for: the stored text, or nothing for a message
    // without one or gone from the server.
    const int row1 = [&] { msg().locate(QStringLiteral("ID"), 1); return msg().recNo(); }();
    EXPECT_EQ(msg().readDeferred(row1, allegato).toString(),
              QStringLiteral("1. Contratto integrativo\n2. Mobilità 2025/26"));
    const int row2 = [&] { msg().locate(QStringLiteral("ID"), 2); return msg().recNo(); }();
    EXPECT_TRUE(msg().readDeferred(row2, allegato).isNull());
    // The row is still in the loaded list, but once it is deleted on the server, reading it by key
    // finds nothing.
    module->FQ(QStringLiteral("DELETE FROM MSG WHERE ID = 1"));
    EXPECT_TRUE(msg().readDeferred(row1, allegato).isNull());
}

TEST_F(MailArchiveReportTest, ATemplateNamingTheAttachmentGetsItForThePrintedRows)
{
    const ReportTemplate t = ReportTemplateReader::readText(
        QStringLiteral("<report name=\"Allegati\">"
                       "<data dataset=\"MSG\"><detail height=\"5\">"
                       "<text x=\"0\" y=\"0\" width=\"150\" height=\"5\">[MSG.\"ID\"]: [MSG.\"ALLEGATO\"]</text>"
                       "</detail></data></report>"),
        QString(), QStringLiteral("Allegati.fqr"));
    // After the date is set, the list is widened and the search is typed, only message 1 is
    // listed, so only its attachment is printed.
    archive->MailData->setDate(QDate(2025, 3, 14));
    archive->bMailMostraTutte->click();
    QTest::keyClicks(archive->eCercaMail, QStringLiteral("Convocazione a"));
    EXPECT_EQ(printed(print(t), ReportBandKind::Detail),
              QStringList({QStringLiteral("1: 1. Contratto integrativo\n2. Mobilità 2025/26")}));
}

TEST_F(MailArchiveReportTest, ShippedTemplatePrintsTheListAsShownOrSaysThereIsNothingToPrint)
{
    const ReportTemplate t = shipped();
    archive->bOpenMsg->click();
    QTest::keyClicks(archive->eCercaMail, QStringLiteral("Convocazione"));
    ReportDocument doc = print(t);
    // Each listed message prints four texts, message 11 first as the list shows it; message 11 has
    // no fourth value, so an empty text is printed for it.
    EXPECT_EQ(printed(doc, ReportBandKind::Detail),
              QStringList({"11", "14/03/2025", "Convocazione straordinaria", "", "1", "14/03/2025 09:15",
                           "Convocazione assemblea provinciale", "odg.txt"}));
    EXPECT_EQ(printed(doc, ReportBandKind::DataFooter), QStringList({"Messaggi: 2"}));
    EXPECT_TRUE(printed(doc, ReportBandKind::DataEmpty).isEmpty());

    const QStringList nothing = {QStringLiteral("Nessun messaggio da stampare: l'elenco dell'archivio e-mail è vuoto.")};
    // With the date set to 16/03/2025 the list is empty: no detail or header prints, the DataEmpty
    // band prints its one message, and the title still prints.
    archive->MailData->setDate(QDate(2025, 3, 16));
    doc = print(t);
    EXPECT_TRUE(printed(doc, ReportBandKind::Detail).isEmpty());
    EXPECT_TRUE(printed(doc, ReportBandKind::DataHeader).isEmpty());
    EXPECT_EQ(printed(doc, ReportBandKind::DataEmpty), nothing);
    EXPECT_EQ(printed(doc, ReportBandKind::Title), QStringList({"Archivio delle e-mail inviate"}));

    // Also when the list is closed (after a logout); and the designer's
    // writer keeps the band.
    window->bCloseConnClick();
    EXPECT_EQ(printed(print(t), ReportBandKind::DataEmpty), nothing);
    // Writing the template out and reading it back keeps the empty band and its single object.
    const ReportTemplate again =
        ReportTemplateReader::readText(ReportTemplateWriter::toText(t), QString(), QStringLiteral("copia.fqr"));
    ASSERT_EQ(again.dataBands.size(), 1u);
    EXPECT_TRUE(again.dataBands[0].empty.present);
    EXPECT_EQ(again.dataBands[0].empty.objects.size(), 1u);
}

} // namespace
