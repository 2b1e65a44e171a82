#pragma once
#include <QObject>
#include <QPointer>

#include <array>

class PollAnswers;
class PollCharts;
class PollEditor;
class PollLogPage;
class PollPicker;
class PollRules;
class PollVotesPage;
class QPoint;
class QTabWidget;
class QWidget;
class Tdm;
class Shell;

// The polls in the main window: tab 6 whole, with its page control of six
// sub-tabs, the rules of the poll tables, the poll editor (1), the answers
// (2), the votes with the voter-by-poll table (3), the vote charts (4), the
// voters (5) and the archive log (6). The area binds itself to the window's
// login, role and logout.
class PollsArea : public QObject {
    Q_OBJECT
public:
    PollsArea(Shell* window, Tdm* module, QObject* parent = nullptr);
    ~PollsArea() override;

    PollRules* rules() const { return m_rules; }
    QTabWidget* PageControlPoll = nullptr;
    // TabPoll_1 .. TabPoll_6 (index 0 .. 5).
    QWidget* page(int index) const { return m_pages[index]; }
    PollEditor* editor() const { return m_editor; }
    PollAnswers* answers() const { return m_answers; }
    PollLogPage* voters() const { return m_voters; }
    PollLogPage* archiveLog() const { return m_log; }
    PollVotesPage* votes() const { return m_votes; }
    PollCharts* charts() const { return m_charts; }

    // A "Seleziona per titolo" picker over the poll list, its menus tied to
    // tab 6 (with "TUTTI" first when `withAll`).
    PollPicker* makePicker(const char* name, bool withAll, QWidget* parent) const;

    // Showing tab 6: sub-tab 1 becomes the active page.
    void Tab6Show();
    // A right-click on tab 6: the date and time pickers take the current
    // moment; the newest menu of the tab is offered again.
    void Tab6ContextPopup(const QPoint& globalPos);
    // Showing sub-tab `index` (0 .. 5) while tab 6 is shown.
    void showPage(int index);

Q_SIGNALS:
    // Tab 6 was shown (after sub-tab 1 became active).
    void tabShown();
    // Sub-tab `index` was shown, after its own loads.
    void pageShown(int index);

private:
    void buildPages();
    void applyRole(bool administrator);
    void endSession();
    bool tabActive() const;

    Shell* m_window;
    Tdm* m_dm;
    PollRules* m_rules;
    QPointer<QTabWidget> m_pageControl;
    std::array<QWidget*, 6> m_pages{};
    PollEditor* m_editor = nullptr;
    PollAnswers* m_answers = nullptr;
    PollLogPage* m_voters = nullptr;
    PollLogPage* m_log = nullptr;
    PollVotesPage* m_votes = nullptr;
    PollCharts* m_charts = nullptr;
};
