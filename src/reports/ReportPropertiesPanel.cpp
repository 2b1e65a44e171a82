/*
 * Builds a form of three group boxes (selected boxes, current band, page) and turns each widget
 * change into an edited copy of the template, sent out through edited. showState stores the
 * template, selection and band, then refills every widget with m_filling set, so the signals those
 * setters fire are dropped instead of becoming edits. A box edit copies m_t, applies the change to
 * each selected object, grows that object's band to fit and emits. A template edit copies m_t and
 * applies the change once. The merge key joins a per-field key with the selection or band, so
 * repeated edits of one field on one target share a key; an empty key gives an empty merge key.
 */
#include "reports/ReportPropertiesPanel.h"

#include "reports/ReportDataRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <functional>

namespace {

// Millimetre spin box with one decimal and the Italian locale, so the comma is the decimal
// separator. Keyboard tracking is off, so valueChanged fires once when typing ends rather than on
// each keystroke.
QDoubleSpinBox* lengthBox(QWidget* parent, const char* name, double min, double max)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setDecimals(1);
    s->setSingleStep(1);
    s->setSuffix(QStringLiteral(" mm"));
    s->setKeyboardTracking(false);
    s->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    return s;
}

// Same set-up as lengthBox, with a fixed range of 4 to 96 pt.
QDoubleSpinBox* pointBox(QWidget* parent, const char* name)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(4, 96);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" pt"));
    s->setKeyboardTracking(false);
    s->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    return s;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

// Runs showState with empty values so the widgets start in the state for an empty template with
// nothing selected.
ReportPropertiesPanel::ReportPropertiesPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pannelloProprieta"));
    build();
    showState({}, {}, {});
}

void ReportPropertiesPanel::build()
{
    // -- the selected boxes
    m_objectBox = new QGroupBox(QStringLiteral("Riquadro selezionato"), this);
    auto* of = new QFormLayout(m_objectBox);
    m_text = new QLineEdit(m_objectBox);
    m_text->setObjectName(QStringLiteral("eTesto"));
    m_text->setToolTip(QStringLiteral("Testo del riquadro; i campi si scrivono come [ISC.\"COGN\"], le variabili come [Page], "
                                      "[Date], [Line], [Count]. Invio per confermare."));
    m_size = pointBox(m_objectBox, "eDimensione");
    m_bold = check(m_objectBox, "cGrassetto", QStringLiteral("&Grassetto"));
    m_italic = check(m_objectBox, "cCorsivo", QStringLiteral("C&orsivo"));
    m_align = new QComboBox(m_objectBox);
    m_align->setObjectName(QStringLiteral("cbAllineamento"));
    m_align->addItems({QStringLiteral("A sinistra"), QStringLiteral("Al centro"), QStringLiteral("A destra")});
    m_wrap = check(m_objectBox, "cACapo", QStringLiteral("A capo &automatico"));
    m_x = lengthBox(m_objectBox, "eX", 0, 1000);
    m_y = lengthBox(m_objectBox, "eY", 0, 1000);
    m_width = lengthBox(m_objectBox, "eLarghezza", 0, 1000);
    m_height = lengthBox(m_objectBox, "eAltezza", 0, 1000);
    auto* styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addStretch(1);
    // The field is set as the label's buddy, so the & mnemonic in each caption moves focus to that
    // field.
    auto row = [](QFormLayout* f, const QString& caption, QWidget* w) {
        auto* label = new QLabel(caption);
        label->setBuddy(w);
        f->addRow(label, w);
    };
    row(of, QStringLiteral("&Testo:"), m_text);
    row(of, QStringLiteral("&Dimensione:"), m_size);
    of->addRow(QString(), styles);
    row(of, QStringLiteral("A&llineamento:"), m_align);
    of->addRow(QString(), m_wrap);
    row(of, QStringLiteral("&X (da sinistra):"), m_x);
    row(of, QStringLiteral("&Y (dall'alto):"), m_y);
    row(of, QStringLiteral("&Larghezza:"), m_width);
    row(of, QStringLiteral("Alte&zza:"), m_height);

    // -- the current band
    m_bandBox = new QGroupBox(QStringLiteral("Banda"), this);
    auto* bf = new QFormLayout(m_bandBox);
    m_bandName = new QLabel(m_bandBox);
    m_bandName->setObjectName(QStringLiteral("lblBanda"));
    m_bandHeight = lengthBox(m_bandBox, "eAltezzaBanda", 1, 1000);
    m_dataset = new QComboBox(m_bandBox);
    m_dataset->setObjectName(QStringLiteral("cbDataset"));
    m_dataset->addItems(ReportDataRegistry::datasetNames());
    m_repeat = check(m_bandBox, "cRipeti", QStringLiteral("Ripeti l'intestazione su ogni &pagina"));
    bf->addRow(m_bandName);
    row(bf, QStringLiteral("Altezza &banda:"), m_bandHeight);
    row(bf, QStringLiteral("Da&taset:"), m_dataset);
    bf->addRow(m_repeat);
    // Pairs each caption with the band kind its check box toggles; the kind's integer value names
    // the box cBanda<n>.
    const std::pair<const char*, ReportBandKind> switches[] = {
        {"Intestazione di pagina", ReportBandKind::PageHeader}, {"Titolo", ReportBandKind::Title},
        {"Intestazione dati", ReportBandKind::DataHeader},      {"Chiusura dati", ReportBandKind::DataFooter},
        {"Se non ci sono righe", ReportBandKind::DataEmpty},    {"Riepilogo", ReportBandKind::Summary},
        {"Piè di pagina", ReportBandKind::PageFooter},
    };
    auto* shown = new QLabel(QStringLiteral("Bande presenti:"), m_bandBox);
    bf->addRow(shown);
    for (const auto& [caption, kind] : switches) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), m_bandBox);
        c->setObjectName(QStringLiteral("cBanda%1").arg(int(kind)));
        bf->addRow(c);
        // Kept so the toggled handlers and showState can find the band kind behind each box.
        m_bandSwitches.emplace_back(c, kind);
    }

    // -- the page
    auto* pageBox = new QGroupBox(QStringLiteral("Pagina"), this);
    auto* pf = new QFormLayout(pageBox);
    m_name = new QLineEdit(pageBox);
    m_name->setObjectName(QStringLiteral("eNomeReport"));
    m_paper = new QComboBox(pageBox);
    m_paper->setObjectName(QStringLiteral("cbCarta"));
    m_paper->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter"), QStringLiteral("Legal")});
    m_orientation = new QComboBox(pageBox);
    m_orientation->setObjectName(QStringLiteral("cbOrientamento"));
    m_orientation->addItems({QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    const char* marginNames[] = {"eMargineSinistro", "eMargineSuperiore", "eMargineDestro", "eMargineInferiore"};
    const char* marginCaptions[] = {"Margine &sinistro:", "Margine s&uperiore:", "Margine &destro:", "Margine i&nferiore:"};
    row(pf, QStringLiteral("&Nome del report:"), m_name);
    row(pf, QStringLiteral("&Carta:"), m_paper);
    row(pf, QStringLiteral("&Orientamento:"), m_orientation);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = lengthBox(pageBox, marginNames[i], 0, 100);
        row(pf, QString::fromUtf8(marginCaptions[i]), m_margins[i]);
    }
    m_pageFontSize = pointBox(pageBox, "eDimensionePagina");
    row(pf, QStringLiteral("Carattere &predefinito:"), m_pageFontSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_objectBox);
    layout->addWidget(m_bandBox);
    layout->addWidget(pageBox);
    layout->addStretch(1);

    // -- changes
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_text->text();
        editObjects(QStringLiteral("Testo"), {}, [&](ReportObject& o) {
            if (o.kind == ReportObject::Kind::Text)
                o.text = text;
        });
    });
    // Any typing clears the red marking set by setTextRefused(true).
    connect(m_text, &QLineEdit::textEdited, this, [this] { setTextRefused(false); });
    // The merge key "size" lets successive size changes on the same selection share one key.
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObjects(QStringLiteral("Dimensione del carattere"), QStringLiteral("size"), [&](ReportObject& o) { o.fontSize = v; });
    });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        editObjects(QStringLiteral("Grassetto"), {}, [&](ReportObject& o) { o.bold = on; });
    });
    connect(m_italic, &QCheckBox::toggled, this, [this](bool on) {
        editObjects(QStringLiteral("Corsivo"), {}, [&](ReportObject& o) { o.italic = on; });
    });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 1 maps to centre, 2 to right and anything else to left. The vertical bits of each
        // object's existing alignment are kept.
        const Qt::Alignment h = i == 1 ? Qt::AlignHCenter : i == 2 ? Qt::AlignRight : Qt::AlignLeft;
        editObjects(QStringLiteral("Allineamento"), {}, [&](ReportObject& o) { o.align = h | (o.align & Qt::AlignVertical_Mask); });
    });
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) {
        editObjects(QStringLiteral("A capo automatico"), {}, [&](ReportObject& o) { o.wrap = on; });
    });
    // which picks the field: 0 moves the left edge and 1 the top edge, both keeping the size; 2
    // sets the width and 3 the height. For example, bounds (10, 20, 30×5) with X set to 15 become
    // (15, 20, 30×5). The key geometry<which> keeps each field's edits apart.
    auto geometry = [this](QDoubleSpinBox* box, int which) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, which](double v) {
            editObjects(QStringLiteral("Posizione e dimensioni"), QStringLiteral("geometry%1").arg(which), [&](ReportObject& o) {
                QRectF r = ReportDesignEdit::bounds(o);
                if (which == 0)
                    r.moveLeft(v);
                else if (which == 1)
                    r.moveTop(v);
                else if (which == 2)
                    r.setWidth(v);
                else
                    r.setHeight(v);
                ReportDesignEdit::setBounds(o, r);
            });
        });
    };
    geometry(m_x, 0);
    geometry(m_y, 1);
    geometry(m_width, 2);
    geometry(m_height, 3);

    // The value is rounded by ReportDesignEdit::round; if the band reference resolves to no band,
    // the copy goes out unchanged.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editTemplate(QStringLiteral("Altezza della banda"), QStringLiteral("bandHeight"), [&](ReportTemplate& t) {
            if (ReportBand* b = ReportDesignEdit::band(t, m_band))
                b->height = ReportDesignEdit::round(v);
        });
    });
    connect(m_dataset, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        editTemplate(QStringLiteral("Dataset del blocco"), {}, [&](ReportTemplate& t) {
            // Only a band reference whose data index lies inside dataBands gets the dataset;
            // otherwise the unchanged copy is still emitted.
            if (m_band.data >= 0 && m_band.data < int(t.dataBands.size()))
                t.dataBands[size_t(m_band.data)].dataset = name;
        });
    });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        editTemplate(QStringLiteral("Ripeti intestazione"), {}, [&](ReportTemplate& t) {
            if (m_band.data >= 0 && m_band.data < int(t.dataBands.size()))
                t.dataBands[size_t(m_band.data)].header.repeat = on;
        });
    });
    for (const auto& [box, kind] : m_bandSwitches) {
        // Copied into a plain variable, because structured bindings cannot be captured by a lambda
        // before C++20.
        const ReportBandKind k = kind;
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
            editTemplate(on ? QStringLiteral("Aggiungi banda") : QStringLiteral("Togli banda"), {}, [&](ReportTemplate& t) {
                // Data-band kinds act on the current block, or on block 0 when the current band
                // has no data index. With no data blocks at all, nothing changes.
                int data = m_band.data >= 0 ? m_band.data : 0;
                if (ReportDesignEdit::isDataBand(k) && t.dataBands.empty())
                    return;
                ReportBand* b = ReportDesignEdit::band(t, {k, ReportDesignEdit::isDataBand(k) ? data : -1});
                if (!b)
                    return;
                b->present = on;
                // A band switched on with no height gets 8. Switching a band off also deletes its
                // objects, so switching it back on gives an empty band.
                if (on && b->height <= 0)
                    b->height = 8;
                if (!on)
                    b->objects.clear();
            });
        });
    }

    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // The name is trimmed, and no edit is emitted when it matches the current one, so merely
        // leaving the field adds nothing.
        const QString name = m_name->text().trimmed();
        if (name == m_t.name)
            return;
        editTemplate(QStringLiteral("Nome del report"), {}, [&](ReportTemplate& t) { t.name = name; });
    });
    connect(m_paper, &QComboBox::currentTextChanged, this, [this](const QString& paper) {
        editTemplate(QStringLiteral("Carta"), {}, [&](ReportTemplate& t) {
            t.page.paper = paper;
            // Stores the paper name and lets ReportPageSettings::paperSize write the matching
            // width and height into the page.
            ReportPageSettings::paperSize(paper, &t.page.paperWidth, &t.page.paperHeight);
        });
    });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        editTemplate(QStringLiteral("Orientamento"), {}, [&](ReportTemplate& t) { t.page.landscape = i == 1; });
    });
    for (int i = 0; i < 4; ++i)
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            editTemplate(QStringLiteral("Margini"), QStringLiteral("margin%1").arg(i), [&](ReportTemplate& t) {
                // Index i follows the order of m_margins: left, top, right, bottom.
                double* m[] = {&t.page.marginLeft, &t.page.marginTop, &t.page.marginRight, &t.page.marginBottom};
                *m[i] = ReportDesignEdit::round(v);
            });
        });
    connect(m_pageFontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editTemplate(QStringLiteral("Carattere predefinito"), QStringLiteral("pageFont"), [&](ReportTemplate& t) { t.page.fontSize = v; });
    });
}

QString ReportPropertiesPanel::selectionKey() const
{
    // Each reference becomes kind/data/index, joined with commas; for example, two refs with kind
    // value 3, data 0 and indexes 2 and 5 give "3/0/2,3/0/5".
    QStringList parts;
    for (const ReportObjectRef& r : m_selection)
        parts << QStringLiteral("%1/%2/%3").arg(int(r.band.kind)).arg(r.band.data).arg(r.index);
    return parts.join(QLatin1Char(','));
}

void ReportPropertiesPanel::editObjects(const QString& what, const QString& key,
                                        const std::function<void(ReportObject&)>& change)
{
    // m_filling drops the signals caused by showState's own setters; with an empty selection there
    // is nothing to edit.
    if (m_filling || m_selection.empty())
        return;
    // Works on a copy; m_t changes only when showState is called again with the accepted template.
    ReportTemplate t = m_t;
    for (const ReportObjectRef& r : m_selection) {
        // References that no longer resolve are skipped. growToFit runs on the band holding each
        // changed object.
        if (ReportObject* o = ReportDesignEdit::object(t, r)) {
            change(*o);
            ReportDesignEdit::growToFit(*ReportDesignEdit::band(t, r.band));
        }
    }
    // For example, key "size" with the selection above gives the merge key "size|3/0/2,3/0/5".
    Q_EMIT edited(t, what, key.isEmpty() ? QString() : key + QLatin1Char('|') + selectionKey());
}

void ReportPropertiesPanel::editTemplate(const QString& what, const QString& key,
                                         const std::function<void(ReportTemplate&)>& change)
{
    // Unlike editObjects, this runs even with nothing selected. The key is suffixed with the
    // current band as kind/data, for example "bandHeight|3/0".
    if (m_filling)
        return;
    ReportTemplate t = m_t;
    change(t);
    Q_EMIT edited(t, what, key.isEmpty() ? QString() : key + QStringLiteral("|%1/%2").arg(int(m_band.kind)).arg(m_band.data));
}

void ReportPropertiesPanel::setTextRefused(bool refused)
{
    // A non-empty style sheet gives the field a red background; an empty one restores the default
    // look.
    m_text->setStyleSheet(refused ? QStringLiteral("QLineEdit { background: #FFD8D8; }") : QString());
}

void ReportPropertiesPanel::showState(const ReportTemplate& t, const std::vector<ReportObjectRef>& selection,
                                      const ReportBandRef& band)
{
    // m_filling must stay set until every widget is filled and be cleared at the end, or the
    // setters below would emit edits.
    m_filling = true;
    m_t = t;
    m_selection = selection;
    m_band = band;

    // The box widgets show the first selected object's values even when several objects are
    // selected.
    const ReportObject* first = selection.empty() ? nullptr : ReportDesignEdit::object(t, selection.front());
    m_objectBox->setEnabled(first != nullptr);
    // Text controls are enabled only when the first selected object is text; the position and size
    // fields follow the group box.
    const bool text = first && first->kind == ReportObject::Kind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_size, m_bold, m_italic, m_align, m_wrap})
        w->setEnabled(text);
    if (first) {
        m_objectBox->setTitle(selection.size() == 1 ? QStringLiteral("Riquadro selezionato")
                                                    : QStringLiteral("%1 riquadri selezionati").arg(selection.size()));
        // The only skipped case is a focused field that already holds the same text, where setText
        // would move the cursor while the user is typing.
        if (!m_text->hasFocus() || m_text->text() != first->text)
            m_text->setText(text ? first->text : QString());
        // A font size of zero or less means the page's default size is shown.
        m_size->setValue(first->fontSize > 0 ? first->fontSize : t.page.fontSize);
        m_bold->setChecked(first->bold);
        m_italic->setChecked(first->italic);
        // Maps the alignment back to combo indexes: centre is tested first and gives 1, right
        // gives 2, anything else gives 0.
        m_align->setCurrentIndex(first->align & Qt::AlignHCenter ? 1 : first->align & Qt::AlignRight ? 2 : 0);
        m_wrap->setChecked(first->wrap);
        const QRectF r = ReportDesignEdit::bounds(*first);
        m_x->setValue(r.left());
        m_y->setValue(r.top());
        m_width->setValue(r.width());
        m_height->setValue(r.height());
    } else {
        m_objectBox->setTitle(QStringLiteral("Riquadro selezionato (nessuno)"));
        m_text->clear();
    }

    const ReportBand* b = ReportDesignEdit::band(t, band);
    m_bandName->setText(b ? ReportDesignEdit::bandName(t, band) : QStringLiteral("Nessuna banda"));
    m_bandHeight->setEnabled(b != nullptr);
    if (b)
        m_bandHeight->setValue(b->height);
    // True only for a resolved band whose data index lies inside dataBands; the repeat box also
    // needs that block's header to be present.
    const bool data = b && band.data >= 0 && band.data < int(t.dataBands.size());
    m_dataset->setEnabled(data);
    m_repeat->setEnabled(data && t.dataBands[size_t(band.data)].header.present);
    if (data) {
        m_dataset->setCurrentText(t.dataBands[size_t(band.data)].dataset);
        m_repeat->setChecked(t.dataBands[size_t(band.data)].header.repeat);
    }
    // Band switches show data bands of the current block, or of block 0. A switch is disabled when
    // its band reference resolves to no band.
    const int block = band.data >= 0 ? band.data : 0;
    for (const auto& [box, kind] : m_bandSwitches) {
        const ReportBand* sb = ReportDesignEdit::band(t, {kind, ReportDesignEdit::isDataBand(kind) ? block : -1});
        box->setEnabled(sb != nullptr);
        box->setChecked(sb && sb->present);
    }

    m_name->setText(t.name);
    m_paper->setCurrentText(t.page.paper);
    m_orientation->setCurrentIndex(t.page.landscape ? 1 : 0);
    const double margins[] = {t.page.marginLeft, t.page.marginTop, t.page.marginRight, t.page.marginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
    m_pageFontSize->setValue(t.page.fontSize);
    m_filling = false;
}
