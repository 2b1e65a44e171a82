#pragma once
#include "taxcode/TaxCodeActions.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Tdm;
class TfMain;

// The tax-code commands on the member card: binds the card's buttons
// "Calcola CF" (bCalcolaCF) and "CF inverso" (bCalcolaCFinverso), found by
// object name in the main window, and puts beside them the check box
// cBoxDisclaimer (no caption, unticked, not stored) that suppresses the note
// after a computation, unless the card already has one.
class MemberCardTaxCode : public QObject {
    Q_OBJECT
public:
    // `saveMember` is the member save routine; by default the member card's
    // (the member rules' SaveISC).
    MemberCardTaxCode(TfMain* window, Tdm* module, std::function<void()> saveMember = {}, QObject* parent = nullptr);
    ~MemberCardTaxCode() override;

    TaxCodeActions& actions() { return *m_actions; }

    // True when both buttons were found and bound.
    bool isBound() const { return m_bound; }
    QAbstractButton* disclaimer() const { return m_disclaimer; }

    // The buttons' handlers (administrators only).
    void bCalcolaCFClick();
    void bCalcolaCFinversoClick();

private:
    void bind();

    TfMain* m_window;
    std::unique_ptr<TaxCodeActions> m_actions;
    QPointer<QAbstractButton> m_disclaimer;
    bool m_bound = false;
};
