#pragma once
#include "support/ProgramFixture.h"

#include "main/Program.h"
#include "app/TfMain.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "members/MemberCardArea.h"
#include "settings/TSettings.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/ScopedResponder.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The whole program on the test fixture database (opened embedded), with
// every area wired by Program and every message box answered by a script.
class MemberCardFixture : public ProgramFixture {
protected:
    MemberCardFixture()
        : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); })
    {
    }

    // Logs in and shows the card.
    void login(const QString& user = QStringLiteral("admin"), const QString& password = QStringLiteral("test-adm"))
    {
        ProgramFixture::login(user, password);
        window->PageControl->setCurrentIndex(1);
    }
    void loginCollaborator() { login(QStringLiteral("collab"), QStringLiteral("test-col")); }

    MemberCardArea& card() const { return *program().memberCard(); }
    Dataset& isc() const { return *module->ISC; }

    void go(int id)
    {
        ASSERT_TRUE(isc().locate(QStringLiteral("ID"), id)) << "member " << id << " is not shown";
    }

    // What the server holds.
    QVariant stored(int id, const QString& column) const
    {
        QSqlQuery q = module->FQ(QStringLiteral("SELECT %1 FROM ISC WHERE ID = ?").arg(column), {id});
        return q.next() ? q.value(0) : QVariant();
    }
    QString storedText(int id, const QString& column) const
    {
        const QVariant v = stored(id, column);
        return v.isNull() ? QStringLiteral("<NULL>") : v.toString().trimmed();
    }

    ValueMenu* newestMenu() const
    {
        return window->menuKeeper()->current();
    }

    // The newest menu's item carrying `data` (a null QVariant: "CANCELLA").
    QAction* item(const QVariant& data) const
    {
        ValueMenu* m = newestMenu();
        if (!m)
            return nullptr;
        for (QAction* a : m->actions())
            if (data.isValid() ? a->data() == data : !a->data().isValid())
                return a;
        return nullptr;
    }

    static QString today() { return QDate::currentDate().toString(Qt::ISODate); }

};
