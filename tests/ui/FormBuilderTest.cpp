/*
 * Tests the FormBuilder helpers that build pieces of a form: heading labels, captioned fields in
 * box and grid layouts, named buttons, a combo box that runs a hook before dropping down, and
 * navigators bound to a dataset with a role check. Errors thrown from hooks go to Guard's handler,
 * which HandlerScope swaps in for one test and restores afterwards. The navigator test uses a
 * DataModuleTest fixture with two members opened in ID order.
 */
#include "support/DataModuleTest.h"
#include "data/Errors.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Puts the application's error handler back when the test ends.
class HandlerScope {
public:
    // setHandler returns the handler it replaces, which is kept and put back on destruction, so
    // the swap lasts exactly as long as the scope.
    explicit HandlerScope(Guard::Handler handler) : m_previous(Guard::setHandler(std::move(handler))) {}
    ~HandlerScope() { Guard::setHandler(m_previous); }

private:
    Guard::Handler m_previous;
};

TEST(FormBuilderTest, HeadingIsABoldWhiteBandOnGrey)
{
    QWidget form;
    // The leading space is part of the text and is kept as given.
    QLabel* h = FormBuilder::heading(QStringLiteral(" 2.1.1 Anagrafica"), &form);
    EXPECT_EQ(h->parent(), &form);
    EXPECT_EQ(h->text(), QStringLiteral(" 2.1.1 Anagrafica"));
    EXPECT_TRUE(h->autoFillBackground());
    EXPECT_EQ(h->palette().color(QPalette::Window), QColor(96, 96, 96));
    EXPECT_EQ(h->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(h->font().bold());
    EXPECT_EQ(h->contentsMargins(), QMargins(2, 3, 2, 3));
}

TEST(FormBuilderTest, LabelledFieldsShareTheirRowLeftToRight)
{
    QWidget form;
    // Widgets added to a layout installed on form are reparented into it, so they need no
    // deleting.
    auto* row = new QHBoxLayout(&form);
    auto* name = new QLineEdit;
    auto* code = new QLineEdit;
    auto* province = new QLineEdit;
    FormBuilder::addLabelled(row, QStringLiteral("Nome"), name, 2);
    FormBuilder::addLabelled(row, QString(), code, 1);   // no caption
    FormBuilder::addLabelled(row, QStringLiteral("Prov."), province);

    // Five items: each captioned field takes a label and its widget, while the captionless one
    // takes only its widget. Province is therefore at index 4.
    ASSERT_EQ(row->count(), 5);
    auto* nameCaption = qobject_cast<QLabel*>(row->itemAt(0)->widget());
    ASSERT_TRUE(nameCaption);
    EXPECT_EQ(nameCaption->text(), QStringLiteral("Nome"));
    EXPECT_EQ(nameCaption->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(row->itemAt(1)->widget(), name);
    EXPECT_EQ(row->itemAt(2)->widget(), code);
    EXPECT_EQ(row->itemAt(4)->widget(), province);
    // The stretch argument lands on the field, not on its caption. When omitted, it is 0.
    EXPECT_EQ(row->stretch(1), 2);
    EXPECT_EQ(row->stretch(2), 1);
    EXPECT_EQ(row->stretch(4), 0);

    // Laid out, every caption stands just before its field, all on one line;
    // tab order follows the row.
    form.resize(600, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_LT(nameCaption->geometry().right(), name->geometry().left());
    EXPECT_LT(name->geometry().right(), code->geometry().left());
    EXPECT_EQ(nameCaption->geometry().center().y(), name->geometry().center().y());
    QList<QWidget*> tabOrder;
    // Walks the focus chain from the form back round to itself, keeping only widgets that take Tab
    // focus, so the captions drop out.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tabOrder << w;
    EXPECT_EQ(tabOrder, (QList<QWidget*>{name, code, province}));
}

TEST(FormBuilderTest, CaptionsSpanTheFieldsTheyName)
{
    QWidget form;
    auto* grid = new QGridLayout(&form);
    auto* title = new QLineEdit(&form);
    auto* number = new QLineEdit(&form);
    auto* list = new QComboBox(&form);
    auto* flag = new QLineEdit(&form);
    auto* yes = new QPushButton(&form);
    auto* no = new QPushButton(&form);
    // From starting row 2, the captions go on row 2 and their fields on row 3. Each caption spans
    // as many columns as the fields it names: Titolo takes column 0, N° risposte columns 1 to 2,
    // Pubblicato columns 3 to 5.
    FormBuilder::addCaptioned(grid, 2,
                              {{QStringLiteral("Titolo"), {title}},
                               {QStringLiteral("N° risposte"), {number, list}},
                               {QStringLiteral("Pubblicato"), {flag, yes, no}}});

    // Reads a widget's cell and span from the grid as row, column, rows, columns.
    const auto at = [grid](QWidget* w) {
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
        return std::array<int, 4>{row, column, rows, columns};
    };
    // Finds a caption label by its text. One not found yields a default array, which fails the
    // comparison.
    const auto captionAt = [&](const QString& text) -> std::array<int, 4> {
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->text() == text)
                return at(l);
        return {};
    };
    EXPECT_EQ(captionAt(QStringLiteral("Titolo")), (std::array<int, 4>{2, 0, 1, 1}));
    EXPECT_EQ(captionAt(QStringLiteral("N° risposte")), (std::array<int, 4>{2, 1, 1, 2}));
    EXPECT_EQ(captionAt(QStringLiteral("Pubblicato")), (std::array<int, 4>{2, 3, 1, 3}));
    const struct {
        QWidget* field;
        int column;
    } fields[] = {{title, 0}, {number, 1}, {list, 2}, {flag, 3}, {yes, 4}, {no, 5}};
    for (const auto& f : fields)
        EXPECT_EQ(at(f.field), (std::array<int, 4>{3, f.column, 1, 1})) << f.column;
}

TEST(FormBuilderTest, ButtonCarriesItsNameAndHintAndIsNeverTheDefault)
{
    QPushButton* withHint = FormBuilder::button("bSalva", QStringLiteral("Salva"), QStringLiteral("Salva le modifiche"));
    QPushButton* bare = FormBuilder::button("bSexM", QStringLiteral("M"));
    EXPECT_EQ(withHint->objectName(), QStringLiteral("bSalva"));
    EXPECT_EQ(withHint->text(), QStringLiteral("Salva"));
    EXPECT_EQ(withHint->toolTip(), QStringLiteral("Salva le modifiche"));
    EXPECT_TRUE(bare->toolTip().isEmpty());
    // With autoDefault off, pressing Return in a dialog does not press this button.
    EXPECT_FALSE(withHint->autoDefault());
    // Created without a parent, so the test deletes them itself.
    delete withHint;
    delete bare;
}

TEST(FormBuilderTest, ComboBoxAsksBeforeDroppingDown)
{
    QWidget form;
    auto* list = new PopupComboBox(&form);
    list->addItems({QStringLiteral("uno"), QStringLiteral("due")});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy closed(list, &PopupComboBox::closedUp);
    QStringList failures;
    // An AppError becomes its message and anything else becomes "?", so failures both counts and
    // names what the hooks threw.
    HandlerScope handler([&failures](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const AppError& error) {
            failures << error.message();
        } catch (...) {
            failures << QStringLiteral("?");
        }
    });

    // No hook: the list drops down as any other.
    list->showPopup();
    EXPECT_TRUE(list->view()->isVisible());
    // hidePopup emits closedUp once.
    list->hidePopup();
    EXPECT_EQ(closed.count(), 1);

    // Each case gives the hook, whether the list should open, and the running total of failures.
    // The total is cumulative, so it stays 1 after the throwing case.
    const struct {
        const char* what;
        std::function<bool()> hook;
        bool opens;
        int failures;
    } cases[] = {
        {"the owner refuses", [] { return false; }, false, 0},
        {"the owner fails", []() -> bool { throw AppError(QStringLiteral("Lista non disponibile")); }, false, 1},
        {"the owner fills it", [list] {
             list->clear();
             list->addItem(QStringLiteral("tre"));
             return true;
         },
         true, 1},
    };
    for (const auto& c : cases) {
        int runs = 0;
        // The wrapper counts runs, showing the hook is called exactly once for each showPopup.
        list->setBeforePopup([&runs, &c] {
            ++runs;
            return c.hook();
        });
        // A hook that returns false or throws keeps the list closed. A thrown AppError reaches the
        // Guard handler instead of escaping showPopup.
        list->showPopup();
        EXPECT_EQ(runs, 1) << c.what;
        EXPECT_EQ(list->view()->isVisible(), c.opens) << c.what;
        EXPECT_EQ(failures.size(), c.failures) << c.what;
        list->hidePopup();
    }
    EXPECT_EQ(failures.value(0), QStringLiteral("Lista non disponibile"));
    // The filling hook replaced both items with one, so it can refill the list before it shows.
    EXPECT_EQ(list->count(), 1);
}

// Two members opened in ID order, so Next from row 0 lands on row 1.
class FormNavigatorTest : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        addMember(1, QStringLiteral("ROSSI"));
        addMember(2, QStringLiteral("BIANCHI"));
        isc().open(QStringLiteral("SELECT * FROM ISC ORDER BY ID"));
    }
    Dataset& isc() { return *module->ISC; }
};

TEST_F(FormNavigatorTest, NavigatorTakesItsNameButtonsHintsAndRoleCheck)
{
    QWidget form;
    int checks = 0;
    bool admin = false;
    // The callback is the role check. Throwing Abort refuses the action while admin is false.
    DbNavigator* nav = FormBuilder::navigator("NavProva", &isc(), DbNavigator::allButtons(), &form, [&] {
        ++checks;
        if (!admin)
            throw Abort();
    });
    // Browse buttons only, no role check, and long hints.
    DbNavigator* list = FormBuilder::navigator("NavElenco", &isc(), DbNavigator::browseButtons(), &form, {},
                                               FormBuilder::MoveHints::Long);
    EXPECT_EQ(nav->objectName(), QStringLiteral("NavProva"));
    EXPECT_EQ(nav->parent(), &form);
    // isVisibleTo is used because the form is never shown.
    EXPECT_FALSE(list->button(DbNavigator::Insert)->isVisibleTo(&form));
    EXPECT_TRUE(list->button(DbNavigator::Next)->isVisibleTo(&form));

    const struct {
        DbNavigator::Button button;
        const char* shortHint;
        const char* longHint;
    } hints[] = {
        {DbNavigator::First, "Primo record", "Va al primo record"},
        {DbNavigator::Prior, "Record precedente", "Va al record precedente"},
        {DbNavigator::Next, "Record successivo", "Va al record successivo"},
        {DbNavigator::Last, "Ultimo record", "Va all'ultimo record"},
        {DbNavigator::Refresh, "Aggiorna dati", "Aggiorna dati"},
    };
    for (const auto& h : hints) {
        EXPECT_EQ(nav->button(h.button)->toolTip(), QString::fromUtf8(h.shortHint));
        EXPECT_EQ(list->button(h.button)->toolTip(), QString::fromUtf8(h.longHint));
    }

    // Moves never ask; a change is refused until the check lets it through.
    nav->click(DbNavigator::Next);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(isc().recNo(), 1);
    // Edit runs the check first. The first time it throws and the dataset stays out of edit; the
    // second time it passes and the row enters edit.
    nav->click(DbNavigator::Edit);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(isc().isEditing());
    admin = true;
    nav->click(DbNavigator::Edit);
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(isc().isEditing());
    isc().cancel();
}

} // namespace
