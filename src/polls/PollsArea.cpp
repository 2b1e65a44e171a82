/*
 * Builds the window's polls tab (index 5) as six sub-tabs, each filled with its own page object,
 * and routes the window's events to them. The constructor first installs the shared PollRules,
 * then builds the pages, and only after that assigns the rule callbacks that reach into the editor
 * and the answers page. Showing the tab selects sub-tab 1 and empties the votes table. A sub-tab
 * change runs that page's show handler only while the tab is active and a user is logged in. Role
 * changes and logout are passed on to the pages.
 */
#include "polls/PollsArea.h"

#include "app/Shell.h"
#include "data/Dataset.h"
#include "data/Tdm.h"
#include "polls/PollAnswers.h"
#include "polls/PollCharts.h"
#include "polls/PollEditor.h"
#include "polls/PollLogPage.h"
#include "polls/PollPicker.h"
#include "polls/PollRules.h"
#include "polls/PollVotesPage.h"
#include "ui/ContextMenuKeeper.h"
#include "ui/Guard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Zero-based, so this is the sixth tab, hence the names Tab6Show and Tab6ContextPopup.
constexpr int kPollsTab = 5;
}

PollsArea::PollsArea(Shell* window, Tdm* module, QObject* parent)
    : QObject(parent), m_window(window), m_dm(module)
{
    setObjectName(QStringLiteral("PollsArea"));

    m_rules = new PollRules(module, this);
    // Installed before buildPages, because the editor and the answers page are built with m_rules.
    m_rules->install();
    buildPages();

    // These lambdas dereference m_editor and m_answers, so they can be set only after buildPages
    // has created both.
    m_rules->focusPollField = [this](const QString& f) { m_editor->focusField(f); };
    m_rules->focusAnswerField = [this](const QString& f) { m_answers->focusField(f); };
    // After a deletion the current-poll field is cleared if it showed that id, and the two log
    // pages recount, but only those whose dataset is already open.
    connect(m_rules, &PollRules::pollDeleted, this, [this](qint64 id) {
        if (m_editor->eCurPoll->text() == QString::number(id))
            m_editor->eCurPoll->clear();
        for (PollLogPage* p : {m_voters, m_log})
            if (p->dataset()->isActive())
                p->count();
    });

    connect(window, &Shell::currentTabChanged, this, [this](int index) {
        if (index == kPollsTab && m_window->isLoggedIn())
            Guard::run([this] { Tab6Show(); });
    });
    connect(PageControlPoll, &QTabWidget::currentChanged, this, [this](int index) {
        // currentChanged also fires when endSession or Tab6Show sets the index; the guard keeps
        // the show handlers from running while the tab is hidden or nobody is logged in.
        if (tabActive())
            Guard::run([&] { showPage(index); });
    });
    connect(window, &Shell::roleApplied, this, &PollsArea::applyRole);
    connect(window, &Shell::loggedOut, this, [this] { endSession(); });
    // Applied once here, so the pages begin with the role the window currently holds.
    applyRole(window->isAdmin());
}

PollsArea::~PollsArea()
{
    // Tab 6 belongs to the window but works for this area: its pages go with it.
    delete m_pageControl.data();
}

void PollsArea::buildPages()
{
    QWidget* tab = m_window->tab(kPollsTab);
    // A menu built on tab 6 belongs to the current poll.
    tab->setProperty(Shell::kRowDatasetProperty, QStringLiteral("POLL"));
    tab->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab, &QWidget::customContextMenuRequested, this,
            [this, tab](const QPoint& pos) { Guard::run([&] { Tab6ContextPopup(tab->mapToGlobal(pos)); }); });

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    PageControlPoll = new QTabWidget(tab);
    PageControlPoll->setObjectName(QStringLiteral("PageControlPoll"));
    m_pageControl = PageControlPoll;
    layout->addWidget(PageControlPoll);
    const QStringList captions{QStringLiteral("1. Crea/modifica"),          QStringLiteral("2. Risposte e voti ottenuti"),
                               QStringLiteral("3. Risposte e grado scol."), QStringLiteral("4. Grafici dei voti ottenuti"),
                               QStringLiteral("5. Log votanti"),            QStringLiteral("6. Log archivio sondaggi")};
    // Six pages with six captions; m_pages[i] is the page behind caption i.
    for (int i = 0; i < 6; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabPoll_%1").arg(i + 1));
        PageControlPoll->addTab(page, captions[i]);
        m_pages[i] = page;
    }

    auto fill = [](QWidget* page, QWidget* content) {
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    };
    ContextMenuKeeper* keeper = m_window->menuKeeper();
    m_editor = new PollEditor(m_window, m_dm, m_rules);
    fill(m_pages[0], m_editor);
    m_answers = new PollAnswers(m_window, m_dm, m_rules, keeper, tab);
    fill(m_pages[1], m_answers);
    // The votes and charts pages receive this area so that they can build their pickers through
    // makePicker.
    m_votes = new PollVotesPage(m_window, m_dm, *this);
    fill(m_pages[2], m_votes);
    m_charts = new PollCharts(m_dm, *this);
    fill(m_pages[3], m_charts);
    m_voters = new PollLogPage(PollLogPage::voters(), m_window, m_dm, keeper, tab);
    fill(m_pages[4], m_voters);
    m_log = new PollLogPage(PollLogPage::archiveLog(), m_window, m_dm, keeper, tab);
    fill(m_pages[5], m_log);
}

PollPicker* PollsArea::makePicker(const char* name, bool withAll, QWidget* parent) const
{
    return new PollPicker(name, withAll, m_dm->POLL, m_window->menuKeeper(), m_window->tab(kPollsTab), parent);
}

bool PollsArea::tabActive() const
{
    return m_window->isLoggedIn() && m_window->currentTab() == kPollsTab;
}

void PollsArea::Tab6Show()
{
    // When sub-tab 1 is already current, setCurrentIndex(0) emits no currentChanged, so
    // showPage(0) is called directly; otherwise the signal handler calls it.
    if (PageControlPoll->currentIndex() != 0)
        PageControlPoll->setCurrentIndex(0);   // shows sub-tab 1
    else
        showPage(0);
    m_votes->resetTable();
    Q_EMIT tabShown();
}

void PollsArea::showPage(int index)
{
    switch (index) {
    case 0: m_editor->TabPoll_1Show(); break;
    // The answers page is handed the poll id currently shown in the editor's eCurPoll field.
    case 1: m_answers->TabPoll_2Show(m_editor->eCurPoll->text()); break;
    case 2: m_votes->TabPoll_3Show(); break;
    case 3: m_charts->TabPoll_4Show(); break;
    case 4: m_voters->show(); break;
    case 5: m_log->show(); break;
    default: break;
    }
    Q_EMIT pageShown(index);
}

void PollsArea::Tab6ContextPopup(const QPoint& globalPos)
{
    m_editor->bNow->click();
    QWidget* tab = m_window->tab(kPollsTab);
    m_window->menuKeeper()->popupAgain(tab, m_window->currentRowKey(tab), globalPos);
}

void PollsArea::applyRole(bool administrator)
{
    m_editor->applyRole(administrator);
    m_answers->applyRole(administrator);
    m_voters->applyRole(administrator);
    m_log->applyRole(administrator);
}

void PollsArea::endSession()
{
    // The rules are reset before the pages; the final index change runs showPage only if
    // tabActive() still holds at that moment.
    m_rules->resetSession();
    m_editor->resetSession();
    m_answers->resetSession();
    m_voters->resetSession();
    m_log->resetSession();
    m_votes->resetSession();
    m_charts->resetSession();
    PageControlPoll->setCurrentIndex(0);
}
