#pragma once
#include <QImage>
#include <QWidget>

struct ReportDocument;

// Shows one page of a laid-out report at a zoom factor (1.0 = real size).
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void setDocument(const ReportDocument* doc);
    void setPage(int page);
    void setZoom(double zoom);
    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    // Screen dots per inch at the current zoom.
    double dpi() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    const ReportDocument* m_doc = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    QImage m_image;
};
