/*
 * Shows one page of a laid-out document as an image that ReportPainter renders at the view's dots
 * per inch, drawn on a grey ground with a shadow. Each setter stores its value and calls refresh,
 * which re-renders, resizes and repaints; paintEvent only draws the cached image.
 */
#include "reports/ReportPageView.h"

#include "reports/ReportDocument.h"
#include "reports/ReportPainter.h"

#include <QPainter>

namespace {
constexpr int kBorder = 12; // grey room around the page
}

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void ReportPageView::setDocument(const ReportDocument* doc)
{
    m_doc = doc;
    m_page = 0;
    refresh();
}

void ReportPageView::setPage(int page)
{
    m_page = page;
    refresh();
}

void ReportPageView::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    refresh();
}

double ReportPageView::dpi() const
{
    return logicalDpiX() * m_zoom;
}

QSize ReportPageView::sizeHint() const
{
    if (m_image.isNull())
        return QSize(400, 560);
    return m_image.size() + QSize(2 * kBorder, 2 * kBorder);
}

void ReportPageView::refresh()
{
    // With no document or an out-of-range page the image is null, so sizeHint falls back to 400 by
    // 560 and paintEvent draws nothing.
    if (m_doc && m_page >= 0 && m_page < m_doc->pageCount())
        m_image = ReportPainter::renderPage(*m_doc, m_page, dpi());
    else
        m_image = QImage();
    // A widget-resizable scroll area cannot shrink the view below this size, so it scrolls
    // instead.
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    // A 600-pixel image in a 500-pixel widget starts at 12, not at -50.
    const int x = qMax(kBorder, (width() - m_image.width()) / 2);
    const QRect target(QPoint(x, kBorder), m_image.size());
    p.fillRect(target.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.drawImage(target.topLeft(), m_image);
}
