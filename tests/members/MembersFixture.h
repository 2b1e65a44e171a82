#pragma once
#include "support/TempDatabase.h"

#include "app/Program.h"
#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberFilterPanel.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "members/MembersTable.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QCheckBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The whole program on a copy of the test fixture (13 members, opened
// embedded), every area wired, every message box answered by a script.
class MembersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_unique<TSettings>(folder.path());
        Settings = settings.get();
        settings->setHost(QString());
        settings->setDatabase(db.path());
        module = std::make_unique<Tdm>();
        dm = module.get();
        window = std::make_unique<TfMain>();
        fMain = window.get();
        program = std::make_unique<Program>(window.get(), module.get());
        responder = std::make_unique<ScopedResponder>();
    }

    void TearDown() override
    {
        responder.reset();
        program.reset();
        window.reset();
        module.reset();
        settings.reset();
        fMain = nullptr;
        dm = nullptr;
        Settings = nullptr;
    }

    // Statements run on the fixture before anyone logs in.
    void prepare(const QStringList& statements)
    {
        module->connectServer(db.params());
        for (const QString& s : statements)
            module->FQ(s);
        module->disconnectServer();
    }

    void login(const QString& user = QStringLiteral("admin"), const QString& password = QStringLiteral("test-adm"))
    {
        window->eUSN->setText(user);
        window->ePSW->setText(password);
        window->bAccedi->click();
        ASSERT_TRUE(window->isLoggedIn());
        responder->clear();
    }
    void loginCollaborator() { login(QStringLiteral("collab"), QStringLiteral("test-col")); }

    MembersArea& area() const { return *MembersArea::instance(); }
    MembersTable& table() const { return *area().table(); }
    MemberSearchBar& search() const { return *area().searchBar(); }
    MemberFilterPanel& filter() const { return *area().filterPanel(); }
    Dataset& isc() const { return *module->ISC; }

    // Keys of the shown members, in the order shown.
    QList<int> shownIds() const
    {
        QList<int> ids;
        for (int r = 0; r < isc().recordCount(); ++r)
            ids << isc().valueAt(r, QStringLiteral("ID")).toInt();
        return ids;
    }
    static QList<int> sorted(QList<int> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    QString count() const { return window->LabelNumIscritti->text(); }
    QString selectionLabel() const { return window->LabelSelezione->text(); }

    // Selects the grid rows of these members (shown ones only).
    void selectMembers(const QList<int>& ids)
    {
        QItemSelection sel;
        QAbstractItemModel* m = table().DBGridISC->model();
        for (int r = 0; r < isc().recordCount(); ++r)
            if (ids.contains(isc().valueAt(r, QStringLiteral("ID")).toInt()))
                sel.select(m->index(r, 0), m->index(r, m->columnCount() - 1));
        table().DBGridISC->selectionModel()->select(sel, QItemSelectionModel::Select);
    }

    // Reads a stored value straight from the server.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q = module->FQ(sql, params);
        return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    }

    QTemporaryDir folder;
    TempDatabase db;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<TfMain> window;
    std::unique_ptr<Program> program;
    std::unique_ptr<ScopedResponder> responder;
};
