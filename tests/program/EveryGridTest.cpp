#include "WholeProgramFixture.h"

#include "ui/DataGrid.h"
#include "ui/GridColumn.h"
#include "ui/GridFit.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Every tab and sub-tab of the program on the demo database, at two window
// sizes: each grid shows every visible value of its key, code, date, phone
// and e-mail columns whole, and the card's short fields their values. The
// grabs of each screen are kept, as PNG files, in the folder named by
// FOLVA_GRABS, else in `grabs` under the build folder.

namespace {

class EveryGridTest : public WholeProgramFixture {
protected:
    void SetUp() override
    {
        WholeProgramFixture::SetUp();
        settings->setDatabase(demo.path());
        module->connectServer(demo.params());
        module->FQ(QStringLiteral("INSERT INTO UTN (USN, PSW, LEV) VALUES ('admin', 'test-adm', 'A')"));
        module->disconnectServer();
        const QString named = qEnvironmentVariable("FOLVA_GRABS");
        grabs = QDir(named.isEmpty() ? QStringLiteral(FOLVA_GRABS_DIR) : named);
        grabs.mkpath(QStringLiteral("."));
    }

    // Whether a column's values are never cut, by its declared kind or,
    // in a grid without kinds, by its values.
    static bool neverCut(QTableView* grid, int column, const QStringList& values)
    {
        if (auto* data = qobject_cast<DataGrid*>(grid))
            return GridColumns::neverCut(data->gridColumns().value(column).kind);
        return GridFit::looksWhole(values);
    }

    // The values shown whole, or a list of what is cut.
    QStringList cutValues(QTableView* grid)
    {
        QStringList cut;
        const QAbstractItemModel* model = grid->model();
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        const int first = std::max(0, grid->rowAt(0));
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = model->rowCount() - 1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || grid->columnViewportPosition(c) >= grid->viewport()->width())
                continue;
            QStringList values;
            for (int r = first; r <= last; ++r)
                values << model->index(r, c).data().toString();
            if (!neverCut(grid, c, values))
                continue;
            for (int k = 0; k < values.size(); ++k) {
                const QString& v = values[k];
                const QModelIndex at = model->index(first + k, c);
                const QVariant font = at.data(Qt::FontRole);
                const QFontMetrics fm = font.isValid() ? QFontMetrics(font.value<QFont>()) : grid->fontMetrics();
                if (fm.horizontalAdvance(v) + 2 * margin + 1 > grid->columnWidth(c))
                    cut << QStringLiteral("%1/%2: \"%3\" in %4 px")
                               .arg(grid->objectName(), model->headerData(c, Qt::Horizontal).toString(), v)
                               .arg(grid->columnWidth(c));
            }
        }
        return cut;
    }

    void checkScreen(const QString& name)
    {
        QTest::qWait(30);
        EXPECT_TRUE(window->grab().save(grabs.filePath(name + QStringLiteral(".png")))) << name.toStdString();
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            if (!grid->isVisible() || grid->model() == nullptr)
                continue;
            SCOPED_TRACE((name + QLatin1Char(' ') + grid->objectName()).toStdString());
            ++gridsChecked;
            EXPECT_EQ(cutValues(grid), QStringList());
        }
        // Short fields of the card: their whole value.
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            if (!e->isVisible() || e->text().isEmpty() || e->maxLength() > 16 || e->echoMode() != QLineEdit::Normal)
                continue;
            const int room = e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4;
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), room)
                << name.toStdString() << ' ' << e->objectName().toStdString() << ": " << e->text().toStdString();
        }
    }

    // Every tab, and every page of the tab widgets on it.
    void walk(const QString& size)
    {
        QTabWidget* tabs = window->PageControl;
        for (int t = 0; t < tabs->count(); ++t) {
            if (!tabs->isTabEnabled(t) || !tabs->isTabVisible(t))
                continue;
            tabs->setCurrentIndex(t);
            QTest::qWait(30);
            const QString tab = QStringLiteral("%1-tab%2").arg(size).arg(t + 1);
            checkScreen(tab);
            for (QTabWidget* inner : tabs->widget(t)->findChildren<QTabWidget*>()) {
                if (!inner->isVisible())
                    continue;
                for (int p = 0; p < inner->count(); ++p) {
                    if (!inner->isTabEnabled(p))
                        continue;
                    inner->setCurrentIndex(p);
                    checkScreen(QStringLiteral("%1-%2-%3").arg(tab, inner->objectName()).arg(p + 1));
                }
                inner->setCurrentIndex(0);
            }
        }
    }

    TempDatabase demo{{QStringLiteral("schema.sql"), QStringLiteral("demo.sql")}};
    QDir grabs;
    int gridsChecked = 0;
};

TEST_F(EveryGridTest, EveryGridShowsItsKeysCodesDatesPhonesAndAddressesWhole)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    login();
    const struct {
        int width, height;
    } sizes[] = {{1600, 1000}, {1366, 768}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        window->resize(s.width, s.height);
        QTest::qWait(50);
        walk(QStringLiteral("%1x%2").arg(s.width).arg(s.height));
        // The voters' table of the polls, filled.
        if (auto* aggregate = window->findChild<QPushButton*>(QStringLiteral("bCreaTabella"))) {
            window->PageControl->setCurrentWidget(window->tab(5));
            for (QTabWidget* inner : window->tab(5)->findChildren<QTabWidget*>())
                for (int p = 0; p < inner->count(); ++p)
                    if (inner->widget(p)->isAncestorOf(aggregate))
                        inner->setCurrentIndex(p);
            if (aggregate->isVisible() && aggregate->isEnabled()) {
                aggregate->click();
                QTest::qWait(100);
                checkScreen(QStringLiteral("%1x%2-aggregate").arg(s.width).arg(s.height));
            }
        }
    }
    EXPECT_GT(gridsChecked, 0);
}

} // namespace
