#pragma once
#include "support/ProgramFixture.h"

#include "main/Program.h"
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
#include "ui/DataGrid.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The whole program on a copy of the test fixture (13 members, opened
// embedded), every area wired, every message box answered by a script.
class MembersFixture : public ProgramFixture {
protected:
    MembersFixture()
        : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); })
    {
    }

    MembersArea& area() const { return *program().members(); }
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
    QString count() const { return filter().LabelNumIscritti->text(); }
    QString selectionLabel() const { return filter().LabelSelezione->text(); }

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


};
