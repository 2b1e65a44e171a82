/*
 * Connects the member card's compute and decode buttons to a TaxCodeActions built on the module's
 * ISC dataset and the card's save routine. Each handler first calls the window's requireAdmin,
 * then runs its action; the compute handler also reads the optional disclaimer box to decide
 * whether the note follows the computation.
 */
#include "members/MemberCardTaxCode.h"

#include "app/Shell.h"
#include "data/Tdm.h"
#include "ui/Guard.h"

MemberCardTaxCode::MemberCardTaxCode(Shell* window, Tdm* module, const Controls& controls,
                                     std::function<void()> saveMember, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_actions(std::make_unique<TaxCodeActions>(*module->ISC, std::move(saveMember)))
    , m_disclaimer(controls.disclaimer)
{
    setObjectName(QStringLiteral("MemberCardTaxCode"));
    if (controls.compute)
        connect(controls.compute, &QAbstractButton::clicked, this, Guard::wrap([this] { bCalcolaCFClick(); }));
    if (controls.decode)
        connect(controls.decode, &QAbstractButton::clicked, this, Guard::wrap([this] { bCalcolaCFinversoClick(); }));
    // A null button is simply left unconnected; isBound reports true only when both were given.
    m_bound = controls.compute && controls.decode;
    if (m_disclaimer) {
        m_disclaimer->setText(QString());
        m_disclaimer->setToolTip(QString::fromUtf8(taxcode::kDisclaimerHint));
        m_disclaimer->setChecked(false);
    }
}

MemberCardTaxCode::~MemberCardTaxCode() = default;

void MemberCardTaxCode::bCalcolaCFClick()
{
    m_window->requireAdmin();
    // A missing or unticked box leaves quiet false, so the note is asked for.
    const bool quiet = m_disclaimer && m_disclaimer->isChecked();
    m_actions->CalcolaCF(!quiet);
}

void MemberCardTaxCode::bCalcolaCFinversoClick()
{
    m_window->requireAdmin();
    m_actions->CalcolaCFinverso();
}
