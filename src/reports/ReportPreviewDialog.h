#pragma once
#include "reports/ReportDocument.h"
#include "reports/ReportService.h"
#include "reports/ReportUi.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ReportDataRegistry;
class ReportPageView;

// The modal preview of a laid-out report: page navigation, zoom, printing on
// the default printer, page setup (which lays the report out again) and the
// exports. Commands that fail go to ui.showError.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(ReportTemplate t, const ReportDataRegistry& data, ReportDocument doc, const ReportUi& ui,
                        QWidget* parent = nullptr);
    ~ReportPreviewDialog() override;

    const ReportDocument& document() const { return m_doc; }
    int currentPage() const; // 0-based
    void showPage(int page);
    double zoom() const;
    void setZoom(double zoom);

    // Asks for the file through ui.pickSavePath and writes it; false when cancelled.
    bool exportAs(ReportFormat format);
    void printDocument();
    void pageSetup();

private:
    void build();
    void relayout();
    void updateNavigation();
    template <typename F>
    void guarded(F&& f);

    ReportTemplate m_template;
    const ReportDataRegistry& m_data;
    ReportDocument m_doc;
    ReportUi m_ui;
    std::unique_ptr<QPrinter> m_printer;

    ReportPageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};
