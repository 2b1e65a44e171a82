/*
 * Supplies named paper sizes and the starting template. paperSize looks a name up in a fixed table
 * of portrait sizes in millimetres. defaults builds a template whose title and footer objects
 * carry both their written text and the parts that parseParts would produce from that text.
 */
#include "reports/ReportTemplate.h"

bool ReportPageSettings::paperSize(const QString& paper, double* width, double* height)
{
    struct Paper {
        const char* name;
        double w, h;
    };
    static const Paper papers[] = {
        {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
    };
    for (const Paper& p : papers) {
        // The match ignores case, so "a4" and "LETTER" are found. The out-parameters are left
        // untouched when no name matches.
        if (paper.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            *width = p.w;
            *height = p.h;
            return true;
        }
    }
    return false;
}

ReportTemplate ReportTemplate::defaults()
{
    ReportTemplate t;
    t.name = QStringLiteral("Nuovo report");

    t.title.present = true;
    t.title.height = 12;
    ReportObject heading;
    heading.kind = ReportObject::Kind::Text;
    // Spans the full content width: 210 - 10 - 10 = 190 mm on the default A4 portrait page.
    heading.width = t.page.contentWidth();
    heading.height = 8;
    heading.fontSize = 14;
    heading.bold = true;
    heading.text = t.name;
    heading.parts = {{ReportTextPart::Kind::Literal, t.name, {}}};
    t.title.objects.push_back(heading);

    t.pageFooter.present = true;
    t.pageFooter.height = 8;
    ReportObject pageNo;
    pageNo.kind = ReportObject::Kind::Text;
    pageNo.y = 2;
    pageNo.width = t.page.contentWidth();
    pageNo.height = 5;
    pageNo.fontSize = 8;
    pageNo.align = Qt::AlignRight | Qt::AlignTop;
    pageNo.text = QStringLiteral("Pagina [Page] di [TotalPages]");
    // The parts are set by hand to mirror the text, split at each reference the way parseParts
    // splits it, so the object needs no parsing.
    pageNo.parts = {{ReportTextPart::Kind::Literal, QStringLiteral("Pagina "), {}},
                    {ReportTextPart::Kind::Page, {}, {}},
                    {ReportTextPart::Kind::Literal, QStringLiteral(" di "), {}},
                    {ReportTextPart::Kind::TotalPages, {}, {}}};
    t.pageFooter.objects.push_back(pageNo);
    return t;
}
