#pragma once
#include "reports/ReportTemplate.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cmath>
#include <optional>
#include <vector>

// Where a band sits in a template: its kind and, for the bands of a data
// block, the block's index.
struct ReportBandRef {
    ReportBandKind kind = ReportBandKind::Detail;
    int data = -1;
    bool operator==(const ReportBandRef&) const = default;
};

// An object of a band, by its index in the band.
struct ReportObjectRef {
    ReportBandRef band;
    int index = -1;
    bool operator==(const ReportObjectRef&) const = default;
};

// The edits the designer makes on a template, without any widget: finding
// bands and objects, moving, resizing, removing, pasting, inserting fields
// and starting a new template. Lengths are millimetres; every position an
// edit produces is rounded to a hundredth of a millimetre.
class ReportDesignEdit {
public:
    // A band of a data block (header, rows, footer, empty).
    static bool isDataBand(ReportBandKind kind);
    // The bands the template has, in the order the designer draws them:
    // page header, title, each data block (header, rows, footer, empty),
    // summary, page footer.
    static std::vector<ReportBandRef> bands(const ReportTemplate& t);
    static ReportBand* band(ReportTemplate& t, const ReportBandRef& ref);
    static const ReportBand* band(const ReportTemplate& t, const ReportBandRef& ref);
    static ReportObject* object(ReportTemplate& t, const ReportObjectRef& ref);
    static const ReportObject* object(const ReportTemplate& t, const ReportObjectRef& ref);
    // The band's name as the designer shows it ("Righe dati (ISC)").
    static QString bandName(const ReportTemplate& t, const ReportBandRef& ref);

    // The box an object covers in its band (a line's bounding box).
    static QRectF bounds(const ReportObject& o);
    static void setBounds(ReportObject& o, const QRectF& r);
    static void moveBy(ReportTemplate& t, const std::vector<ReportObjectRef>& refs, QPointF delta);
    // Removes the objects; the references left are no longer valid.
    static void remove(ReportTemplate& t, std::vector<ReportObjectRef> refs);
    // Appends copies of the objects to a band, shifted by offset; returns
    // where they went. The band grows to hold them.
    static std::vector<ReportObjectRef> paste(ReportTemplate& t, const ReportBandRef& band,
                                              const std::vector<ReportObject>& objects, QPointF offset);
    // Puts a text box holding `text` (a field reference or a variable) into
    // a band: its top left corner at `at` when given, else beside the band's
    // last box (below it when the page has no room left). A field put into
    // the rows of a data block whose header band exists gets a bold heading
    // above it there, at the same place in the header. Returns the new box.
    static ReportObjectRef insertText(ReportTemplate& t, const ReportBandRef& band, const QString& text,
                                      std::optional<QPointF> at = std::nullopt);
    // Heading for a field in a data header ("Cognome" for ISC."COGN").
    static QString fieldCaption(const QString& dataset, const QString& field);
    // A band keeps at least a millimetre and grows to hold its objects when asked.
    static void growToFit(ReportBand& b);

    // A new template: A4 portrait, 10 mm margins, Arial 10, a title with
    // the name, the page number at the foot, and one data block on the
    // dataset with a repeated header and an empty row band.
    static ReportTemplate newTemplate(const QString& dataset, const QString& name);

    static double round(double mm) { return std::round(mm * 100.0) / 100.0; }
};

// Snapping while boxes are dragged: an edge near an edge of another box of
// the band (within `reach`) goes onto it; otherwise the position goes onto
// the millimetre grid.
class ReportSnap {
public:
    static constexpr double kGrid = 1.0;
    static constexpr double kReach = 1.5;

    // The delta that moves `moving` by about `delta` with its left/right and
    // top/bottom edges snapped.
    static QPointF move(const QRectF& moving, QPointF delta, const std::vector<QRectF>& others,
                        double grid = kGrid, double reach = kReach);
    // One edge value: onto the nearest candidate within reach, else the grid.
    static double edge(double value, const std::vector<double>& candidates, double grid = kGrid,
                       double reach = kReach);
};
