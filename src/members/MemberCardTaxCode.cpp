#include "members/MemberCardTaxCode.h"

#include "app/TfMain.h"
#include "data/Errors.h"
#include "data/Tdm.h"
#include "members/MemberCardArea.h"
#include "ui/Guard.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QWidget>

namespace {

// The box layout, at any depth under `layout`, that holds `widget`.
QBoxLayout* boxHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = boxHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

void saveThroughTheCard()
{
    MemberCardArea* card = MemberCardArea::instance();
    if (!card)
        throw AppError(QStringLiteral("La scheda iscritto non è disponibile: l'iscritto non è stato salvato."));
    card->saveMember();
}

} // namespace

MemberCardTaxCode::MemberCardTaxCode(TfMain* window, Tdm* module, std::function<void()> saveMember, QObject* parent)
    : QObject(parent ? parent : window)
    , m_window(window)
    , m_actions(std::make_unique<TaxCodeActions>(*module->ISC,
                                                 saveMember ? std::move(saveMember) : &saveThroughTheCard))
{
    setObjectName(QStringLiteral("MemberCardTaxCode"));
    bind();
}

MemberCardTaxCode::~MemberCardTaxCode() = default;

void MemberCardTaxCode::bind()
{
    auto* compute = m_window->findChild<QAbstractButton*>(QStringLiteral("bCalcolaCF"));
    auto* decode = m_window->findChild<QAbstractButton*>(QStringLiteral("bCalcolaCFinverso"));
    m_disclaimer = m_window->findChild<QAbstractButton*>(QStringLiteral("cBoxDisclaimer"));
    if (compute)
        connect(compute, &QAbstractButton::clicked, this, Guard::wrap([this] { bCalcolaCFClick(); }));
    if (decode)
        connect(decode, &QAbstractButton::clicked, this, Guard::wrap([this] { bCalcolaCFinversoClick(); }));
    m_bound = compute && decode;
    if (!m_bound) {
        qWarning("Scheda iscritto: pulsanti del codice fiscale non trovati");
        return;
    }

    if (!m_disclaimer) {
        auto* box = new QCheckBox(decode->parentWidget());
        box->setObjectName(QStringLiteral("cBoxDisclaimer"));
        box->setToolTip(QString::fromUtf8(taxcode::kDisclaimerHint));
        box->setChecked(false);
        if (QBoxLayout* row = boxHolding(decode->parentWidget()->layout(), decode))
            row->insertWidget(row->indexOf(decode) + 1, box);
        m_disclaimer = box;
    }
}

void MemberCardTaxCode::bCalcolaCFClick()
{
    m_window->requireAdmin();
    const bool quiet = m_disclaimer && m_disclaimer->isChecked();
    m_actions->CalcolaCF(!quiet);
}

void MemberCardTaxCode::bCalcolaCFinversoClick()
{
    m_window->requireAdmin();
    m_actions->CalcolaCFinverso();
}
