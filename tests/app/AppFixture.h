#pragma once
#include "support/TempDatabase.h"

#include "app/TfMain.h"
#include "data/Tdm.h"
#include "settings/TSettings.h"
#include "ui/ScopedResponder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

// A program folder of its own (settings file pointing at a copy of the test
// fixture database, opened embedded), the data module and the main window,
// with every message box answered by a script.
class AppFixture : public ::testing::Test {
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
        responder = std::make_unique<ScopedResponder>();
    }

    void TearDown() override
    {
        responder.reset();
        window.reset();
        module.reset();
        settings.reset();
        fMain = nullptr;
        dm = nullptr;
        Settings = nullptr;
    }

    void login(const QString& user, const QString& password)
    {
        window->eUSN->setText(user);
        window->ePSW->setText(password);
        window->bAccedi->click();
    }

    QTemporaryDir folder;
    TempDatabase db;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<Tdm> module;
    std::unique_ptr<TfMain> window;
    std::unique_ptr<ScopedResponder> responder;
};
