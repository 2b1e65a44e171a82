/*
 * Gives each schools test the whole program running on a copy of the test fixture, with a copy of
 * the municipalities database placed under the program folder's Folva_Data. SetUp first runs the
 * base fixture, then copies that database file, so commands that read municipalities find it
 * there. The helpers imitate the user: they choose items in combo boxes, type search text, select
 * grid rows, move the current school, and trigger items of the newest value menu. Results are read
 * straight from the server through storedSchool, or from the loaded SCU rows, so each test can
 * compare stored and shown state.
 */
#pragma once
#include "support/ProgramFixture.h"

#include "main/Program.h"
#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "schools/SchoolCommands.h"
#include "schools/SchoolsArea.h"
#include "schools/SchoolsTab.h"
#include "schools/SubjectCodesTab.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/DataGrid.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <ostream>

// Lets googletest print QString values, quoted, in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The whole program on a copy of the test fixture (six schools, eight
// subject codes), with the small municipalities database in its program
// folder; every message box is answered by a script.
class SchoolsFixture : public ProgramFixture {
protected:
    // The window is built around a Program created by this factory.
    SchoolsFixture() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Copied to the path that prepareComuni opens.
        ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/Folva_Data")));
        ASSERT_TRUE(QFile::copy(comuni.path(), folder.path() + QStringLiteral("/Folva_Data/COMUNI.FDB")));
    }

    SchoolsTab& tab() const { return *program().schools()->schools(); }
    SubjectCodesTab& codesTab() const { return *program().schools()->subjectCodes(); }
    Dataset& scu() const { return *module->SCU; }
    Dataset& cla() const { return *module->CLA; }

    // Keys of the shown rows, in the order shown.
    static QList<QVariant> shownKeys(const Dataset& d, const char* key)
    {
        QList<QVariant> keys;
        for (int r = 0; r < d.recordCount(); ++r)
            keys << d.valueAt(r, QLatin1String(key));
        return keys;
    }
    QList<int> shownSchools() const
    {
        QList<int> ids;
        for (const QVariant& k : shownKeys(scu(), "ID"))
            ids << k.toInt();
        return ids;
    }
    static QList<int> sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A choice from a drop-down list, as the user makes it.
    static void choose(QComboBox* list, int item)
    {
        list->setCurrentIndex(item);
        Q_EMIT list->activated(item);
    }
    static void choose(QComboBox* list, const QString& caption) { choose(list, list->findText(caption)); }
    // The search text replaced key by key.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // Select all and backspace, then typing key by key, so the search sees every intermediate
        // text.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void selectSchools(const QList<int>& ids)
    {
        DataGrid* grid = tab().DBGridSCU;
        // Each chosen row is selected from its first column to its last.
        grid->forgetSelection();
        QItemSelection sel;
        for (int r = 0; r < scu().recordCount(); ++r)
            if (ids.contains(scu().valueAt(r, QStringLiteral("ID")).toInt()))
                sel.select(grid->model()->index(r, 0), grid->model()->index(r, grid->model()->columnCount() - 1));
        grid->selectionModel()->select(sel, QItemSelectionModel::Select);
    }
    // Fails the test when the ID is not among the loaded rows.
    void goSchool(int id) { ASSERT_TRUE(scu().locate(QStringLiteral("ID"), id)) << "school " << id; }

    // A school's column as the server holds it ("<NULL>" for NULL).
    QString storedSchool(int id, const char* column) const
    {
        QSqlQuery q = module->FQ(QStringLiteral("SELECT %1 FROM SCU WHERE ID = ?").arg(QLatin1String(column)), {id});
        if (!q.next())
            return QStringLiteral("<no row>");
        // Trimmed, so padded values compare equal; "<no row>" marks a missing school.
        return q.value(0).isNull() ? QStringLiteral("<NULL>") : q.value(0).toString().trimmed();
    }

    ValueMenu* newestMenu() const { return window->menuKeeper()->current(); }
    QStringList menuCaptions() const
    {
        QStringList captions;
        if (ValueMenu* m = newestMenu())
            for (QAction* a : m->actions())
                captions << a->text();
        return captions;
    }
    // The newest menu's item carrying `data` (a null QVariant: "CANCELLA").
    QAction* item(const QVariant& data) const
    {
        if (ValueMenu* m = newestMenu())
            for (QAction* a : m->actions())
                if ((!data.isValid() && !a->data().isValid()) || (data.isValid() && a->data() == data))
                    return a;
        return nullptr;
    }

    QString counter() const { return tab().LabelNumScuole->text(); }

    // Schema plus fixture of the municipalities database; SetUp copies its file into the program
    // folder.
    TempDatabase comuni{{QStringLiteral("comuni.sql"), QStringLiteral("comuni_fixture.sql")}};
};
