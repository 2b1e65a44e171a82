#pragma once
#include "support/TempDatabase.h"

#include "app/TfMain.h"
#include "main/Program.h"
#include "members/MemberFilterPanel.h"
#include "members/MemberSearchBar.h"
#include "members/MembersArea.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"

#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The program as a user meets it: a program folder of its own whose settings
// file points at a copy of the test fixture database (opened embedded), the
// data module, the main window and, when a suite asks for them, every area
// put in place; every message box is answered by a script.
class ProgramFixture : public ::testing::Test {
protected:
    using AreasFactory = std::function<QObject*(TfMain*, Tdm*)>;

    // Suites that test whole areas pass the composition (Program); without it
    // the window stands alone.
    explicit ProgramFixture(AreasFactory areas = {}) : m_areas(std::move(areas)) {}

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
        if (m_areas)
            areas.reset(m_areas(window.get(), module.get()));
        responder = std::make_unique<ScopedResponder>();
    }

    void TearDown() override
    {
        responder.reset();
        areas.reset();
        window.reset();
        module.reset();
        settings.reset();
        fMain = nullptr;
        dm = nullptr;
        Settings = nullptr;
    }

    // The composition, for suites that asked for it.
    Program& program() const { return static_cast<Program&>(*areas); }
    // The member controls of the search and filter bars.
    MemberSearchBar& memberSearch() const { return *program().members()->searchBar(); }
    MemberFilterPanel& memberFilter() const { return *program().members()->filterPanel(); }

    // Statements run on the fixture before anyone logs in.
    void prepare(const QStringList& statements)
    {
        module->connectServer(db.params());
        for (const QString& s : statements)
            module->FQ(s);
        module->disconnectServer();
    }

    // Presses "Accedi" with these credentials (the outcome is the test's).
    void tryLogin(const QString& user, const QString& password)
    {
        window->eUSN->setText(user);
        window->ePSW->setText(password);
        window->bAccedi->click();
    }

    // Logs in (the fixture's administrator by default) and forgets the boxes
    // shown so far.
    void login(const QString& user = QStringLiteral("admin"), const QString& password = QStringLiteral("test-adm"))
    {
        tryLogin(user, password);
        ASSERT_TRUE(window->isLoggedIn()) << responder->boxTexts().join(QLatin1Char('|')).toStdString();
        responder->clear();
    }
    void loginCollaborator() { login(QStringLiteral("collab"), QStringLiteral("test-col")); }

    // One value straight from the server.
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
    std::unique_ptr<QObject> areas;
    std::unique_ptr<ScopedResponder> responder;

private:
    AreasFactory m_areas;
};
