/*
 * Modal print preview with a toolbar to print, set up the page, move between pages, zoom and
 * export, above a scroll area holding a ReportPageView that points at the dialog's own document.
 * The dialog keeps its own copy of the template and a reference to the data, so a page setup edits
 * that copy and lays the document out again through ReportService::prepare, assigning the result
 * into m_doc. Handlers that can throw run through guarded, which hands the exception to the
 * ReportUi.
 */
#include "reports/ReportPreviewDialog.h"

#include "reports/ReportDataRegistry.h"
#include "reports/ReportPageView.h"
#include "reports/ReportPainter.h"
#include "reports/ReportProgressDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

ReportPreviewDialog::ReportPreviewDialog(ReportTemplate t, const ReportDataRegistry& data, ReportDocument doc,
                                         const ReportUi& ui, QWidget* parent)
    : QDialog(parent), m_template(std::move(t)), m_data(data), m_doc(std::move(doc)), m_ui(ui)
{
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(QStringLiteral("Anteprima di stampa - %1").arg(m_doc.title));
    setModal(true);
    build();
    // build must come first: setDocument and updateNavigation use the widgets it creates, and the
    // view keeps a pointer to m_doc, which later layouts assign into rather than move.
    m_view->setDocument(&m_doc);
    updateNavigation();
    resize(900, 800);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

// Any exception, whatever its type, goes to m_ui.fail with the dialog as parent instead of leaving
// the slot that called it.
template <typename F>
void ReportPreviewDialog::guarded(F&& f)
{
    try {
        f();
    } catch (...) {
        m_ui.fail(this, std::current_exception());
    }
}

void ReportPreviewDialog::build()
{
    // SP_CustomBase means no icon and gives a text-only button; any other pixmap gives an
    // icon-only button whose text is not shown.
    auto tool = [this](const QString& name, const QString& text, const QString& tip, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(icon != QStyle::SP_CustomBase ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };

    auto* bar = new QHBoxLayout;
    auto* print = tool(QStringLiteral("bStampa"), QStringLiteral("Stampa"), QStringLiteral("Stampa sulla stampante predefinita"),
                       QStyle::SP_CustomBase);
    auto* setup = tool(QStringLiteral("bImpostaPagina"), QStringLiteral("Imposta pagina"), QStringLiteral("Formato e margini della pagina"),
                       QStyle::SP_CustomBase);
    bar->addWidget(print);
    bar->addWidget(setup);
    bar->addSpacing(12);

    m_first = tool(QStringLiteral("bPrimaPagina"), QStringLiteral("Prima"), QStringLiteral("Prima pagina"), QStyle::SP_MediaSkipBackward);
    m_prev = tool(QStringLiteral("bPaginaPrecedente"), QStringLiteral("Precedente"), QStringLiteral("Pagina precedente"), QStyle::SP_MediaSeekBackward);
    m_next = tool(QStringLiteral("bPaginaSuccessiva"), QStringLiteral("Successiva"), QStringLiteral("Pagina successiva"), QStyle::SP_MediaSeekForward);
    m_last = tool(QStringLiteral("bUltimaPagina"), QStringLiteral("Ultima"), QStringLiteral("Ultima pagina"), QStyle::SP_MediaSkipForward);
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("ePagina"));
    // valueChanged fires only on Enter or when the box loses focus, so typing 12 does not jump to
    // page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("lblPagine"));
    bar->addWidget(m_first);
    bar->addWidget(m_prev);
    bar->addWidget(new QLabel(QStringLiteral("Pagina"), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageCount);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);

    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    for (int percent : {25, 50, 75, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // The factor 0 marks fitting the page to the width, computed when the item is chosen.
    m_zoomBox->addItem(QStringLiteral("Larghezza pagina"), 0.0);
    // Index 3 is 100%; it is set before the zoom signal is connected, so the view keeps its own
    // default of 1.0.
    m_zoomBox->setCurrentIndex(3);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    bar->addWidget(m_zoomBox);
    bar->addSpacing(12);

    bar->addWidget(new QLabel(QStringLiteral("Esporta:"), this));
    for (ReportFormat f : {ReportFormat::Pdf, ReportFormat::Xlsx, ReportFormat::Docx, ReportFormat::Csv}) {
        auto* b = tool(QStringLiteral("bEsporta") + ReportService::formatName(f), ReportService::formatName(f),
                       QStringLiteral("Esporta in formato %1").arg(ReportService::formatName(f)), QStyle::SP_CustomBase);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, f] { guarded([&] { exportAs(f); }); });
    }
    bar->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("bChiudi"));
    // Without auto-default, Enter pressed in the page box does not trigger Chiudi and close the
    // preview.
    close->setAutoDefault(false);
    bar->addWidget(close);

    m_view = new ReportPageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The pages scroll by the keyboard when the area has the focus: it shows.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { border: 2px solid transparent; }"
                                           "QScrollArea:focus { border: 2px solid palette(highlight); }"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(print, &QToolButton::clicked, this, [this] { guarded([&] { printDocument(); }); });
    connect(setup, &QToolButton::clicked, this, [this] { guarded([&] { pageSetup(); }); });
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_doc.pageCount() - 1); });
    // The box counts from 1 and the view from 0; an unchanged page is skipped so its scroll
    // position stays.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != currentPage())
            showPage(v - 1);
    });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this] {
        double z = m_zoomBox->currentData().toDouble();
        // Fit to width: the viewport minus the view's 12-pixel border on each side and a scroll
        // bar, over the page width in pixels at 100%. A 900-pixel viewport with a 17-pixel bar
        // gives 859, and an A4 page of 210 mm at 96 dpi is about 793.7 pixels, so the zoom is
        // about 1.08. It uses the width at the moment of choosing.
        if (z <= 0) {
            const int room = m_scroll->viewport()->width() - 2 * 12 - m_scroll->verticalScrollBar()->sizeHint().width();
            z = room / (m_doc.pageWidth / 25.4 * m_view->logicalDpiX());
        }
        m_view->setZoom(z);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

int ReportPreviewDialog::currentPage() const
{
    return m_view->page();
}

void ReportPreviewDialog::showPage(int page)
{
    // Clamped to the document; with no pages the upper bound is still 0, never -1.
    const int p = qBound(0, page, qMax(0, m_doc.pageCount() - 1));
    m_view->setPage(p);
    // Each newly shown page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
    updateNavigation();
}

double ReportPreviewDialog::zoom() const
{
    return m_view->zoom();
}

void ReportPreviewDialog::setZoom(double zoom)
{
    m_view->setZoom(zoom);
}

void ReportPreviewDialog::updateNavigation()
{
    const int n = m_doc.pageCount();
    const int p = currentPage();
    // Blocked so that setRange and setValue do not come back through valueChanged into showPage.
    const QSignalBlocker block(m_pageBox);
    // With no pages the box still shows 1, the label reads di 0 and all four buttons are off.
    m_pageBox->setRange(1, qMax(1, n));
    m_pageBox->setValue(p + 1);
    m_pageCount->setText(QStringLiteral("di %1").arg(n));
    m_first->setEnabled(p > 0);
    m_prev->setEnabled(p > 0);
    m_next->setEnabled(p + 1 < n);
    m_last->setEnabled(p + 1 < n);
}

bool ReportPreviewDialog::exportAs(ReportFormat format)
{
    const QString name = ReportService::formatName(format);
    QString path = m_ui.savePath(this, QStringLiteral("Esporta in %1").arg(name), ReportService::fileFilter(format));
    if (path.isEmpty())
        return false;
    // A path whose suffix differs from the format's, case ignored, gets it appended, so a name
    // typed without one still ends in it; any other suffix stays in front of the added one.
    if (QFileInfo(path).suffix().compare(ReportService::suffix(format), Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + ReportService::suffix(format);
    {
        ReportProgressDialog progress(QStringLiteral("Esportazione %1").arg(name), this);
        ReportService::exportDocument(format, m_doc, path, progress.callback());
    }
    m_ui.saved(this, name, path);
    return true;
}

void ReportPreviewDialog::printDocument()
{
    ReportProgressDialog progress(QStringLiteral("Stampa"), this);
    ReportService::printToDefault(m_doc, progress.callback());
}

void ReportPreviewDialog::pageSetup()
{
    // The printer is made once and kept for later setups, on the default printer when one exists.
    if (!m_printer) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        m_printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                  : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // The dialog opens on the template's current paper, orientation and margins.
    const ReportPageSettings& p = m_template.page;
    m_printer->setPageLayout(QPageLayout(QPageSize(QSizeF(p.paperWidth, p.paperHeight), QPageSize::Millimeter),
                                         p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(p.marginLeft, p.marginTop, p.marginRight, p.marginBottom),
                                         QPageLayout::Millimeter));
    QPageSetupDialog dialog(m_printer.get(), this);
    // Cancelling leaves the template and the document as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    ReportPageSettings& s = m_template.page;
    // Paper is stored upright with orientation apart: 297 by 210 becomes 210 by 297.
    s.paperWidth = qMin(size.width(), size.height());
    s.paperHeight = qMax(size.width(), size.height());
    s.paper = QStringLiteral("Custom");
    // A known paper within half a millimetre each way gives its name; a size matching none stays
    // Custom.
    for (const char* name : {"A3", "A4", "A5", "Letter", "Legal"}) {
        double w = 0, h = 0;
        ReportPageSettings::paperSize(QString::fromLatin1(name), &w, &h);
        if (qAbs(w - s.paperWidth) < 0.5 && qAbs(h - s.paperHeight) < 0.5)
            s.paper = QString::fromLatin1(name);
    }
    s.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    s.marginLeft = m.left();
    s.marginTop = m.top();
    s.marginRight = m.right();
    s.marginBottom = m.bottom();
    relayout();
}

void ReportPreviewDialog::relayout()
{
    {
        ReportProgressDialog progress(QStringLiteral("Preparazione del report"), this);
        // The new layout reflects the edited template and replaces the document the view points
        // at.
        m_doc = ReportService::prepare(m_template, m_data, progress.callback());
    }
    // The view is pointed at m_doc again and shows page 0; showPage also resets the scroll and the
    // navigation controls.
    m_view->setDocument(&m_doc);
    showPage(0);
}
