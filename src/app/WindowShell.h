/*
 * Declares the Shell implementation that stands for TfMain. It holds the window by reference, so
 * the window must outlive it, and it overrides each Shell call. The member search pointer is its
 * only state of its own.
 */
#pragma once
#include "app/Shell.h"

class TfMain;

// The main window as the areas see it.
class WindowShell final : public Shell {
public:
    explicit WindowShell(TfMain& window);

    bool isLoggedIn() const override;
    QString role() const override;
    bool isAdmin() const override;
    void requireAdmin() const override;

    QString appPath() const override;
    QString tempFolder() const override;
    QWidget* window() const override;

    QWidget* tab(int index) const override;
    int currentTab() const override;
    QWidget* currentTabWidget() const override;
    void showTab(int index) override;

    QBoxLayout* slot(Slot which) const override;
    void setMemberSearch(MemberSearch* search) override;
    MemberSearch* memberSearch() const override;

    QGroupBox* section(Section which) const override;
    QAction* action(Action which) const override;

    QString statusText(int panel) const override;
    void setStatusText(int panel, const QString& text) override;

    ContextMenuKeeper* menuKeeper() const override;
    QVariant currentRowKey(QWidget* tab) const override;

    void setSaveRoutine(Dataset* dataset, std::function<void()> routine) override;

private:
    TfMain& m_window;
    // Not owned. Callers get back whatever pointer was set last, or null if none was ever set.
    MemberSearch* m_memberSearch = nullptr;
};
