#pragma once
#include "support/ProgramFixture.h"

#include "support/TextPrinting.h"

#include "main/Program.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "polls/PollAnswers.h"
#include "polls/PollEditor.h"
#include "polls/PollLogPage.h"
#include "polls/PollPicker.h"
#include "polls/PollRules.h"
#include "polls/PollWidgets.h"
#include "polls/PollsArea.h"
#include "ui/ValueMenu.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTabWidget>

#include <functional>

// The whole program on a copy of the test fixture, logged in as the
// administrator, every message box answered by a script. The fixture's
// polls, in the list's order (by title): 3 "Assemblea di fine anno" (no
// answers), 2 "Contratto integrativo: priorità", 1 "Mobilità 2025/26".
class PollsFixture : public ProgramFixture {
protected:
    PollsFixture() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    void SetUp() override
    {
        ProgramFixture::SetUp();
        login();
    }

    PollsArea& area() const { return *program().polls(); }
    PollEditor& editor() const { return *area().editor(); }
    PollAnswers& answersTab() const { return *area().answers(); }
    PollLogPage& voters() const { return *area().voters(); }
    PollLogPage& archiveLog() const { return *area().archiveLog(); }
    Dataset& polls() const { return *module->POLL; }
    Dataset& answers() const { return *module->POLLRIS; }

    // Shows tab 6, then one of its sub-tabs (0 .. 5).
    void showSubTab(int index)
    {
        window->PageControl->setCurrentIndex(5);
        area().PageControlPoll->setCurrentIndex(index);
    }

    // Selects the rows of a grid for which `wanted` holds.
    static void selectWhere(DataGrid* grid, const std::function<bool(const Dataset&, int row)>& wanted)
    {
        QItemSelection sel;
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (wanted(*grid->dataset(), r))
                sel.select(m->index(r, 0), m->index(r, m->columnCount() - 1));
        grid->selectionModel()->select(sel, QItemSelectionModel::Select);
    }
    static void selectIds(DataGrid* grid, const QString& field, const QList<int>& ids)
    {
        selectWhere(grid, [&](const Dataset& d, int r) { return ids.contains(d.valueAt(r, field).toInt()); });
    }

    // A picker's menu item by its caption.
    static QAction* item(ValueMenu* menu, const QString& caption)
    {
        if (menu)
            for (QAction* a : menu->actions())
                if (a->text() == ValueMenu::literalCaption(caption))
                    return a;
        return nullptr;
    }
    // Opens a picker's menu and chooses the item with this caption.
    static void choose(PollPicker* picker, const QString& caption)
    {
        QAction* a = item(picker->cbSelPollByTitleClick(), caption);
        ASSERT_NE(a, nullptr) << caption.toStdString();
        a->trigger();
    }

    int storedInt(const QString& sql, const QVariantList& params = {}) { return stored(sql, params).toInt(); }
    QString storedText(const QString& sql, const QVariantList& params = {}) { return stored(sql, params).toString(); }
};
