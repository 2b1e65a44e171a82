#pragma once
#include "support/ProgramFixture.h"

#include "main/Program.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "data/Tdm.h"
#include "mail/MailArchiveArea.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include "ui/DataGrid.h"
#include <QTest>

#include <gtest/gtest.h>

// The whole program on the test fixture, with more messages around midnight
// and across months, logged in as the administrator with tab 5 on screen.
//
// Messages by date (ID: sent, subject):
//   10: 13/03/2025 23:59:59  Promemoria di mezzanotte
//   11: 14/03/2025 00:00:00  Convocazione straordinaria
//    1: 14/03/2025 09:15     Convocazione assemblea provinciale   (fixture)
//    2: 14/03/2025 17:40     convocazione consiglio provinciale   (fixture)
//   12: 14/03/2025 23:59:59  Chiusura sede
//   13: 15/03/2025 00:00:00  Auguri
//   14: 31/03/2025 23:30     Fine mese
//   15: 01/04/2025 00:00:00  (no subject)
//    3: 02/04/2025 11:00     L'assemblea di fine anno              (fixture)
//    4: 20/05/2025 08:05     Mobilità 2025/26: esiti               (fixture)
class MailArchiveFixture : public ProgramFixture {
protected:
    MailArchiveFixture() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    void SetUp() override
    {
        ProgramFixture::SetUp();
        prepare({message(10, "2025-03-13 23:59:59", "'Promemoria di mezzanotte'"),
                 message(11, "2025-03-14 00:00:00", "'Convocazione straordinaria'"),
                 message(12, "2025-03-14 23:59:59", "'Chiusura sede'"),
                 message(13, "2025-03-15 00:00:00", "'Auguri'"),
                 message(14, "2025-03-31 23:30:00", "'Fine mese'"),
                 message(15, "2025-04-01 00:00:00", "NULL")});
        login();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->PageControl->setCurrentIndex(4);
        archive = areas->findChild<MailArchiveArea*>();
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(msg().isActive());
    }

    static QString message(int id, const char* sent, const char* subject)
    {
        return QStringLiteral("INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL) VALUES (%1, '%2', %3, 'Testo %1<br>fine', "
                              "'a%1@example.org' || ASCII_CHAR(10) || 'b%1@example.org')")
            .arg(id)
            .arg(QLatin1String(sent), QString::fromUtf8(subject));
    }

    Dataset& msg() const { return *module->MSG; }

    // Keys of the listed messages, in the order shown.
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int r = 0; r < msg().recordCount(); ++r)
            ids << msg().valueAt(r, QStringLiteral("ID")).toInt();
        return ids;
    }
    static QList<int> sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QString counter() const { return archive->LabelNumMsg->text(); }

    // Types the search text as a user does (the field is emptied first).
    void search(const QString& text)
    {
        archive->eCercaMail->setFocus();
        archive->eCercaMail->selectAll();
        QTest::keyClick(archive->eCercaMail, Qt::Key_Delete);
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(archive->eCercaMail, char(c.unicode()));
            else   // a letter the US keyboard lacks, as an input method types it
                QTest::sendKeyEvent(QTest::Click, archive->eCercaMail, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // Selects the grid rows of these messages (shown ones only).
    void selectMessages(const QList<int>& ids)
    {
        QItemSelection sel;
        QAbstractItemModel* m = archive->DBGridMSG->model();
        for (int r = 0; r < msg().recordCount(); ++r)
            if (ids.contains(msg().valueAt(r, QStringLiteral("ID")).toInt()))
                sel.select(m->index(r, 0), m->index(r, m->columnCount() - 1));
        archive->DBGridMSG->selectionModel()->select(sel, QItemSelectionModel::Select);
    }
    QList<int> selectedIds() const
    {
        QList<int> ids;
        for (int r : archive->selectedRows())
            ids << msg().valueAt(r, QStringLiteral("ID")).toInt();
        return ids;
    }

    QList<int> storedIds()
    {
        QList<int> ids;
        QSqlQuery q = module->FQ(QStringLiteral("SELECT ID FROM MSG ORDER BY ID"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    void clickTitle(const QString& field)
    {
        QTableView* grid = archive->DBGridMSG;
        const int column = module->dsMSG->columnOfField(field);
        ASSERT_GE(column, 0) << field.toStdString();
        QHeaderView* header = grid->horizontalHeader();
        QCoreApplication::processEvents();   // the header lays its sections out
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        ASSERT_EQ(header->logicalIndexAt(at), column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    MailArchiveArea* archive = nullptr;
};
