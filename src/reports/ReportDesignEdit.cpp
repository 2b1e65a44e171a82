/*
 * Edits a report template's bands and objects as plain data, without any widget. A band reference
 * gives a band's kind and, for data bands, its data-block index; an object reference adds the
 * object's index in that band. The lookups turn these references into pointers, or null when they
 * are out of range. Moving, resizing, pasting and inserting round every position they write to
 * hundredths of a millimetre, and pasting and inserting then grow the band so it holds its boxes.
 * ReportSnap works out the delta a dragged box takes: its edges go onto nearby neighbour edges
 * within reach, or else onto the grid.
 */
#include "reports/ReportDesignEdit.h"

#include <QHash>

#include <algorithm>

namespace {

// Default size of a box made by insertText; the width is further capped by the page's content
// width there.
constexpr double kNewBoxWidth = 40;
constexpr double kNewBoxHeight = 5;
constexpr double kColumnGap = 1; // free room between neighbouring columns

// Gives the Italian label for each band kind. The empty string comes back only for a value outside
// the enumerators.
QString kindName(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::PageHeader:
        return QStringLiteral("Intestazione di pagina");
    case ReportBandKind::Title:
        return QStringLiteral("Titolo");
    case ReportBandKind::DataHeader:
        return QStringLiteral("Intestazione dati");
    case ReportBandKind::Detail:
        return QStringLiteral("Righe dati");
    case ReportBandKind::DataFooter:
        return QStringLiteral("Chiusura dati");
    case ReportBandKind::DataEmpty:
        return QStringLiteral("Se non ci sono righe");
    case ReportBandKind::Summary:
        return QStringLiteral("Riepilogo");
    case ReportBandKind::PageFooter:
        return QStringLiteral("Piè di pagina");
    }
    return {};
}

// Shared body of the const and non-const band() overloads. T and B are both passed const or both
// non-const, so the returned pointer keeps the template's constness. Data kinds need a block index
// inside dataBands or they give null. Page-level kinds ignore the index.
template <typename T, typename B>
B* bandOf(T& t, const ReportBandRef& ref)
{
    if (ReportDesignEdit::isDataBand(ref.kind)) {
        if (ref.data < 0 || ref.data >= int(t.dataBands.size()))
            return nullptr;
        auto& d = t.dataBands[size_t(ref.data)];
        switch (ref.kind) {
        case ReportBandKind::DataHeader:
            return &d.header;
        case ReportBandKind::Detail:
            return &d.detail;
        case ReportBandKind::DataFooter:
            return &d.footer;
        default:
            // Only DataEmpty reaches here, because isDataBand let in just the four data kinds.
            return &d.empty;
        }
    }
    switch (ref.kind) {
    case ReportBandKind::PageHeader:
        return &t.pageHeader;
    case ReportBandKind::Title:
        return &t.title;
    case ReportBandKind::Summary:
        return &t.summary;
    case ReportBandKind::PageFooter:
        return &t.pageFooter;
    // Data kinds have already returned above, so this is reached only by a value outside the
    // enumerators.
    default:
        return nullptr;
    }
}

// Builds a plain text object with its corner and size already rounded to hundredths of a
// millimetre.
ReportObject textBox(const QString& text, double x, double y, double width, double height)
{
    ReportObject o;
    o.kind = ReportObject::Kind::Text;
    o.x = ReportDesignEdit::round(x);
    o.y = ReportDesignEdit::round(y);
    o.width = ReportDesignEdit::round(width);
    o.height = ReportDesignEdit::round(height);
    o.text = text;
    return o;
}

// The dataset and field of a text made of one field reference.
bool singleField(const QString& text, QString* dataset, QString* field)
{
    const QString s = text.trimmed();
    // The accepted shape opens with '[', closes with '"]' and holds exactly one '['. For example,
    // [ISC."COGN"] (12 characters) passes, while a text with two references does not.
    if (!s.startsWith(QLatin1Char('[')) || !s.endsWith(QLatin1String("\"]")) || s.count(QLatin1Char('[')) != 1)
        return false;
    // The first ." splits the text. In [ISC."COGN"], dot is 4, so dataset = mid(1, 3) = "ISC" and
    // field = mid(6, 12 - 4 - 4) = "COGN", which drops the closing "].
    const qsizetype dot = s.indexOf(QLatin1String(".\""));
    if (dot < 0)
        return false;
    *dataset = s.mid(1, dot - 1);
    *field = s.mid(dot + 2, s.size() - dot - 4);
    // Both halves must be non-empty, so a text like [."X"] is rejected.
    return !dataset->isEmpty() && !field->isEmpty();
}

} // namespace

bool ReportDesignEdit::isDataBand(ReportBandKind kind)
{
    return kind == ReportBandKind::DataHeader || kind == ReportBandKind::Detail || kind == ReportBandKind::DataFooter
           || kind == ReportBandKind::DataEmpty;
}

// Only bands marked present are listed. Bands outside any data block carry -1, which band()
// ignores for those kinds.
std::vector<ReportBandRef> ReportDesignEdit::bands(const ReportTemplate& t)
{
    std::vector<ReportBandRef> out;
    if (t.pageHeader.present)
        out.push_back({ReportBandKind::PageHeader, -1});
    if (t.title.present)
        out.push_back({ReportBandKind::Title, -1});
    for (int i = 0; i < int(t.dataBands.size()); ++i) {
        const ReportDataBand& d = t.dataBands[size_t(i)];
        if (d.header.present)
            out.push_back({ReportBandKind::DataHeader, i});
        if (d.detail.present)
            out.push_back({ReportBandKind::Detail, i});
        if (d.footer.present)
            out.push_back({ReportBandKind::DataFooter, i});
        if (d.empty.present)
            out.push_back({ReportBandKind::DataEmpty, i});
    }
    if (t.summary.present)
        out.push_back({ReportBandKind::Summary, -1});
    if (t.pageFooter.present)
        out.push_back({ReportBandKind::PageFooter, -1});
    return out;
}

ReportBand* ReportDesignEdit::band(ReportTemplate& t, const ReportBandRef& ref)
{
    return bandOf<ReportTemplate, ReportBand>(t, ref);
}

const ReportBand* ReportDesignEdit::band(const ReportTemplate& t, const ReportBandRef& ref)
{
    return bandOf<const ReportTemplate, const ReportBand>(t, ref);
}

ReportObject* ReportDesignEdit::object(ReportTemplate& t, const ReportObjectRef& ref)
{
    ReportBand* b = band(t, ref.band);
    // Gives null when the band cannot be found or the index falls outside its objects.
    return b && ref.index >= 0 && ref.index < int(b->objects.size()) ? &b->objects[size_t(ref.index)] : nullptr;
}

const ReportObject* ReportDesignEdit::object(const ReportTemplate& t, const ReportObjectRef& ref)
{
    const ReportBand* b = band(t, ref.band);
    return b && ref.index >= 0 && ref.index < int(b->objects.size()) ? &b->objects[size_t(ref.index)] : nullptr;
}

QString ReportDesignEdit::bandName(const ReportTemplate& t, const ReportBandRef& ref)
{
    const QString name = kindName(ref.kind);
    // The dataset name is added in parentheses only when the block index is valid; otherwise only
    // the kind's label comes back.
    if (ReportDesignEdit::isDataBand(ref.kind) && ref.data >= 0 && ref.data < int(t.dataBands.size()))
        return QStringLiteral("%1 (%2)").arg(name, t.dataBands[size_t(ref.data)].dataset);
    return name;
}

QRectF ReportDesignEdit::bounds(const ReportObject& o)
{
    // A line stores two endpoints in any direction; normalized() turns them into a box with
    // non-negative width and height.
    if (o.kind == ReportObject::Kind::Line)
        return QRectF(QPointF(o.x, o.y), QPointF(o.x2, o.y2)).normalized();
    return QRectF(o.x, o.y, o.width, o.height);
}

void ReportDesignEdit::setBounds(ReportObject& o, const QRectF& r)
{
    if (o.kind == ReportObject::Kind::Line) {
        // A line keeps its direction inside its new box.
        const QRectF old = bounds(o);
        // Maps each endpoint linearly from the old box onto the new one. For example, with an old
        // box x 10..20 and a new box x 0..40, an end at 15 goes to 0 + 5 * 40 / 10 = 20. A
        // zero-width old box (a vertical line) puts every x at r.left().
        auto mapX = [&](double v) { return old.width() > 0 ? r.left() + (v - old.left()) * r.width() / old.width() : r.left(); };
        auto mapY = [&](double v) { return old.height() > 0 ? r.top() + (v - old.top()) * r.height() / old.height() : r.top(); };
        const double x1 = mapX(o.x), y1 = mapY(o.y), x2 = mapX(o.x2), y2 = mapY(o.y2);
        o.x = round(x1);
        o.y = round(y1);
        o.x2 = round(x2);
        o.y2 = round(y2);
        return;
    }
    o.x = round(r.x());
    o.y = round(r.y());
    // Texts and pictures keep a size of at least 0.1 mm, even when r is empty or inverted.
    o.width = round(std::max(0.1, r.width()));
    o.height = round(std::max(0.1, r.height()));
}

void ReportDesignEdit::moveBy(ReportTemplate& t, const std::vector<ReportObjectRef>& refs, QPointF delta)
{
    for (const ReportObjectRef& ref : refs) {
        ReportObject* o = object(t, ref);
        if (!o)
            continue;
        // No clamping happens here: a box can go to negative coordinates, so callers limit the
        // delta first. Only lines have a second point to move.
        o->x = round(o->x + delta.x());
        o->y = round(o->y + delta.y());
        if (o->kind == ReportObject::Kind::Line) {
            o->x2 = round(o->x2 + delta.x());
            o->y2 = round(o->y2 + delta.y());
        }
    }
}

void ReportDesignEdit::remove(ReportTemplate& t, std::vector<ReportObjectRef> refs)
{
    // From the last index down, so the earlier indices stay right.
    std::sort(refs.begin(), refs.end(), [](const ReportObjectRef& a, const ReportObjectRef& b) { return a.index > b.index; });
    for (const ReportObjectRef& ref : refs) {
        ReportBand* b = band(t, ref.band);
        // References that no longer resolve are skipped rather than erased.
        if (b && ref.index >= 0 && ref.index < int(b->objects.size()))
            b->objects.erase(b->objects.begin() + ref.index);
    }
}

std::vector<ReportObjectRef> ReportDesignEdit::paste(ReportTemplate& t, const ReportBandRef& where,
                                                     const std::vector<ReportObject>& objects, QPointF offset)
{
    std::vector<ReportObjectRef> out;
    ReportBand* b = band(t, where);
    if (!b)
        return out;
    // Each object is taken by value, so the shift changes only the copy and the caller's vector
    // stays as it was.
    for (ReportObject o : objects) {
        const QRectF r = bounds(o);
        // A copy never starts left of or above its band.
        const QPointF shift(std::max(offset.x(), -r.left()), std::max(offset.y(), -r.top()));
        o.x = round(o.x + shift.x());
        o.y = round(o.y + shift.y());
        if (o.kind == ReportObject::Kind::Line) {
            o.x2 = round(o.x2 + shift.x());
            o.y2 = round(o.y2 + shift.y());
        }
        b->objects.push_back(std::move(o));
        // Each copy is appended, so its reference is the band's last index at that moment.
        out.push_back({where, int(b->objects.size()) - 1});
    }
    // Grows the band once, after all the copies are in.
    growToFit(*b);
    return out;
}

void ReportDesignEdit::growToFit(ReportBand& b)
{
    // Starting at 1 keeps a band at least 1 mm tall. Taking the max with the current height means
    // it never shrinks. For example, a 5 mm band whose objects reach 7.3 becomes 7.3; if they
    // reach only 3, it stays 5.
    double bottom = 1;
    for (const ReportObject& o : b.objects)
        bottom = std::max(bottom, bounds(o).bottom());
    b.height = round(std::max(b.height, bottom));
}

QString ReportDesignEdit::fieldCaption(const QString& dataset, const QString& field)
{
    // Built once on the first call. The lookup uses the field name alone, and is case-sensitive.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("COGN"), QStringLiteral("Cognome")},
        {QStringLiteral("NOME"), QStringLiteral("Nome")},
        {QStringLiteral("CF"), QStringLiteral("Codice fiscale")},
        {QStringLiteral("SESSO"), QStringLiteral("Sesso")},
        {QStringLiteral("NDATA"), QStringLiteral("Nato il")},
        {QStringLiteral("NCOM"), QStringLiteral("Comune di nascita")},
        {QStringLiteral("IND"), QStringLiteral("Indirizzo")},
        {QStringLiteral("RCOM"), QStringLiteral("Comune")},
        {QStringLiteral("CAP"), QStringLiteral("CAP")},
        {QStringLiteral("RPROV"), QStringLiteral("Provincia")},
        {QStringLiteral("TEL"), QStringLiteral("Telefono")},
        {QStringLiteral("CELL"), QStringLiteral("Cellulare")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("MAIL"), QStringLiteral("E-mail")},
        {QStringLiteral("PEC"), QStringLiteral("PEC")},
        {QStringLiteral("RUOLO"), QStringLiteral("Ruolo")},
        {QStringLiteral("SEDE"), QStringLiteral("Sede")},
        {QStringLiteral("NOTE"), QStringLiteral("Note")},
        {QStringLiteral("COMUNE"), QStringLiteral("Comune")},
        {QStringLiteral("QUALIFICA"), QStringLiteral("Qualifica")},
        {QStringLiteral("ISCDATA"), QStringLiteral("Iscritto il")},
        {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
        {QStringLiteral("COD"), QStringLiteral("Codice")},
        {QStringLiteral("DEN"), QStringLiteral("Denominazione")},
        {QStringLiteral("SIDI"), QStringLiteral("Classe")},
        {QStringLiteral("TIT"), QStringLiteral("Titolo")},
        {QStringLiteral("RIS"), QStringLiteral("Risposta")},
        {QStringLiteral("VOTI"), QStringLiteral("Voti")},
        {QStringLiteral("DATA"), QStringLiteral("Data")},
        {QStringLiteral("OGG"), QStringLiteral("Oggetto")},
        {QStringLiteral("MSG"), QStringLiteral("Messaggio")},
    };
    Q_UNUSED(dataset);
    const auto it = captions.constFind(field);
    if (it != captions.constEnd())
        return *it;
    // Fallback for unknown fields: the first letter is upper case and the rest lower case, so
    // "PROVA" becomes "Prova". An empty field gives an empty caption.
    return field.left(1).toUpper() + field.mid(1).toLower();
}

ReportObjectRef ReportDesignEdit::insertText(ReportTemplate& t, const ReportBandRef& where, const QString& text,
                                            std::optional<QPointF> at)
{
    ReportBand* b = band(t, where);
    if (!b)
        return {};
    const double room = t.page.contentWidth();
    double x = 0, y = 0;
    // A new box is 40 mm wide, or the whole content width when the page is narrower than that.
    double width = std::min(kNewBoxWidth, room);
    if (at) {
        // The box is kept inside the right margin. The max(0, …) stops the upper bound from going
        // below the lower one, which std::clamp needs.
        x = std::clamp(std::round(at->x()), 0.0, std::max(0.0, room - width));
        y = std::max(0.0, std::round(at->y()));
    } else if (!b->objects.empty()) {
        const QRectF last = bounds(b->objects.back());
        x = last.right() + kColumnGap;
        y = last.top();
        // For example, with room 190 and the last box ending at 170, x becomes 171; since 181 ≤
        // 190 the box stays on the row, and its width becomes min(40, 19) = 19. If the last box
        // ends at 185, x would be 186 and 196 > 190, so the box starts a new row at x 0 below the
        // last one.
        if (x + 10 > room) { // no room beside it: a new line below
            x = 0;
            y = last.bottom();
        }
        width = std::min(width, room - x);
    }
    // In an empty band with no position given, the box goes to the band's top left corner (0, 0).
    b->objects.push_back(textBox(text, x, y, width, kNewBoxHeight));
    // The reference is taken before growToFit, which changes only the band height and leaves
    // indices alone.
    const ReportObjectRef ref{where, int(b->objects.size()) - 1};
    growToFit(*b);

    QString dataset, field;
    // Only a text made of one field reference, put into a detail band, gets a heading.
    if (where.kind == ReportBandKind::Detail && singleField(text, &dataset, &field)) {
        ReportBand& header = t.dataBands[size_t(where.data)].header;
        if (header.present) {
            // The heading reuses the new box's x, y and width, but in the header band's own
            // coordinates, so it sits above the field in the same column.
            ReportObject heading = textBox(fieldCaption(dataset, field), x, y, width, kNewBoxHeight);
            heading.bold = true;
            header.objects.push_back(heading);
            growToFit(header);
        }
    }
    return ref;
}

ReportTemplate ReportDesignEdit::newTemplate(const QString& dataset, const QString& name)
{
    ReportTemplate t = ReportTemplate::defaults();
    t.name = name;
    // The first title object, if there is one, takes the template name as its text.
    if (!t.title.objects.empty())
        t.title.objects.front().text = name;
    // Adds one data block on the dataset: a repeated 7 mm header and a 5 mm detail band. Its
    // footer and empty bands keep the values a default ReportDataBand has.
    ReportDataBand d;
    d.dataset = dataset;
    d.header.present = true;
    d.header.height = 7;
    d.header.repeat = true;
    d.detail.present = true;
    d.detail.height = 5;
    t.dataBands.push_back(d);
    return t;
}

// ---------------------------------------------------------------------------

double ReportSnap::edge(double value, const std::vector<double>& candidates, double grid, double reach)
{
    // Candidates farther than reach are ignored, and <= lets a later candidate at equal distance
    // win. For example, with value 10.4, candidates {9, 11} and reach 1.5: 9 (1.4 away) is taken
    // first, then 11 (0.6 away) replaces it. With no candidate in reach, the grid gives
    // round(10.4) = 10. A grid of 0 leaves the value as it is.
    double best = value;
    double distance = reach;
    bool found = false;
    for (double c : candidates) {
        const double d = std::abs(c - value);
        if (d <= distance) {
            distance = d;
            best = c;
            found = true;
        }
    }
    if (found)
        return best;
    return grid > 0 ? std::round(value / grid) * grid : value;
}

QPointF ReportSnap::move(const QRectF& moving, QPointF delta, const std::vector<QRectF>& others, double grid, double reach)
{
    // For one axis, collects both edges of every other box as candidates, tests both edges of the
    // moved box against them, and returns a delta that puts the matched edge exactly on its
    // candidate.
    auto axis = [&](double start, double end, double d, bool horizontal) {
        std::vector<double> candidates;
        for (const QRectF& r : others) {
            candidates.push_back(horizontal ? r.left() : r.top());
            candidates.push_back(horizontal ? r.right() : r.bottom());
        }
        // The nearest neighbour edge for either edge of the box wins.
        double best = 0;
        double distance = reach;
        bool found = false;
        for (double edgeValue : {start + d, end + d})
            for (double c : candidates)
                if (std::abs(c - edgeValue) <= distance) {
                    distance = std::abs(c - edgeValue);
                    // For example, with start 10, end 30, d 4.6 and a candidate at 35: end + d =
                    // 34.6 is 0.4 away, so the result is 4.6 + 0.4 = 5.0 and the right edge lands
                    // on 35.
                    best = d + (c - edgeValue);
                    found = true;
                }
        if (found)
            return best;
        // The grid fallback aligns only the start (left or top) edge. For example, start 10.3 with
        // d 2.4 gives round(12.7) - 10.3 = 2.7.
        return grid > 0 ? std::round((start + d) / grid) * grid - start : d;
    };
    return {axis(moving.left(), moving.right(), delta.x(), true), axis(moving.top(), moving.bottom(), delta.y(), false)};
}
