#pragma once
#include "taxcode/TaxCodeActions.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Shell;
class Tdm;

// The tax-code commands on the member card: binds the card's buttons
// "Calcola CF" (bCalcolaCF) and "CF inverso" (bCalcolaCFinverso) and the
// check box beside them (cBoxDisclaimer: no caption, unticked, not stored)
// that suppresses the note after a computation.
class MemberCardTaxCode : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QAbstractButton* compute = nullptr;
        QAbstractButton* decode = nullptr;
        QAbstractButton* disclaimer = nullptr;
    };
    // `saveMember` is the member save routine (the card's).
    MemberCardTaxCode(Shell* window, Tdm* module, const Controls& controls, std::function<void()> saveMember,
                      QObject* parent = nullptr);
    ~MemberCardTaxCode() override;

    TaxCodeActions& actions() { return *m_actions; }

    // True when both buttons are bound.
    bool isBound() const { return m_bound; }
    QAbstractButton* disclaimer() const { return m_disclaimer; }

    // The buttons' handlers (administrators only).
    void bCalcolaCFClick();
    void bCalcolaCFinversoClick();

private:
    Shell* m_window;
    std::unique_ptr<TaxCodeActions> m_actions;
    QPointer<QAbstractButton> m_disclaimer;
    bool m_bound = false;
};
