#pragma once
#include "reports/ReportDesignEdit.h"

#include <QGraphicsView>

#include <optional>
#include <vector>

class QRubberBand;

// The drawing of the designer: the template at scale on its sheet, with the
// margins, the bands one under the other (their names and heights beside the
// sheet), the boxes with their text in their font, and millimetre rulers.
// The template shown is a copy of the designer's; every edit made here
// (select, drag, resize, nudge, band height, delete, copy and paste, drops)
// is handed out as an edited template through edited(), and comes back by
// setTemplate() once the designer has taken it.
class ReportDesignView : public QGraphicsView {
    Q_OBJECT
public:
    explicit ReportDesignView(QWidget* parent = nullptr);
    ~ReportDesignView() override;

    void setTemplate(const ReportTemplate& t);
    const ReportTemplate& reportTemplate() const { return m_template; }
    // A banner over the drawing (the text does not read); empty for none.
    void setBanner(const QString& text);

    const std::vector<ReportObjectRef>& selection() const { return m_selection; }
    void setSelection(std::vector<ReportObjectRef> refs);
    // The band fields go into: the last one clicked.
    ReportBandRef currentBand() const { return m_band; }
    void setCurrentBand(const ReportBandRef& band);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The zoom at which the sheet and the band names fill the width.
    void fitWidth();

    // Where each band starts, in mm from the sheet's top (the page footer at
    // the foot of the page when the others leave it room), and the sheet's
    // height (the page's, or more when the bands need it).
    struct Placement {
        std::vector<std::pair<ReportBandRef, double>> tops;
        double sheetHeight = 0;
    };
    static Placement place(const ReportTemplate& t);
    // A band's top left corner on the scene (mm from the sheet's corner).
    QPointF bandOrigin(const ReportBandRef& band) const;
    // The band under a scene point, if any.
    std::optional<ReportBandRef> bandAt(QPointF scene) const;
    // An object's box on the scene.
    QRectF sceneRect(const ReportObjectRef& ref) const;

    // Commands on the selection.
    void nudge(QPointF delta);
    void deleteSelection();
    void copySelection();
    void paste();
    bool hasClipboard() const { return !m_clipboard.empty(); }

Q_SIGNALS:
    void edited(const ReportTemplate& t, const QString& what, const QString& mergeKey);
    void selectionChanged();
    // A field dragged from the list and dropped on a band, at `at` (mm in the band).
    void textDropped(const QString& text, const ReportBandRef& band, QPointF at);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    class Ruler;

    const ReportTemplate& shown() const { return m_drag == Drag::None ? m_template : m_preview; }
    std::optional<ReportObjectRef> objectAt(QPointF scene) const;
    int handleAt(QPointF scene) const; // 0..7 of the single selection, -1 for none
    std::optional<ReportBandRef> bandEdgeAt(QPointF scene) const;
    std::vector<QRectF> handles(const QRectF& box) const;
    std::vector<QRectF> neighbours(const ReportBandRef& band) const;
    void updateSceneRect();
    void updateCursor(QPointF scene);
    void finishDrag();
    QString selectionKey() const;
    double pixel() const; // one screen pixel in mm

    ReportTemplate m_template;
    ReportTemplate m_preview;
    Placement m_place;
    QString m_banner;
    std::vector<ReportObjectRef> m_selection;
    ReportBandRef m_band;
    double m_zoom = 1.0;

    Drag m_drag = Drag::None;
    QPointF m_pressScene;
    int m_handle = -1;
    ReportBandRef m_dragBand;
    QRectF m_rubber;
    std::vector<ReportObject> m_clipboard;
    int m_pastes = 0;

    Ruler* m_top = nullptr;
    Ruler* m_left = nullptr;
};
