#pragma once
#include "reports/ReportDesignEdit.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// The designer's properties: the selected boxes (text with its references,
// font size, bold, italic, alignment, wrap, position and size in mm), the
// current band (height, dataset, repeated header, which bands exist) and
// the page (name, paper, orientation, margins, font). Every change is
// handed out as an edited copy of the template shown.
class ReportPropertiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportPropertiesPanel(QWidget* parent = nullptr);

    void showState(const ReportTemplate& t, const std::vector<ReportObjectRef>& selection, const ReportBandRef& band);
    // Marks the text as refused (shown in red until it changes).
    void setTextRefused(bool refused);

Q_SIGNALS:
    void edited(const ReportTemplate& t, const QString& what, const QString& mergeKey);

private:
    void build();
    // Applies `change` to every selected box and hands the result out.
    void editObjects(const QString& what, const QString& key, const std::function<void(ReportObject&)>& change);
    void editTemplate(const QString& what, const QString& key, const std::function<void(ReportTemplate&)>& change);
    QString selectionKey() const;

    ReportTemplate m_t;
    std::vector<ReportObjectRef> m_selection;
    ReportBandRef m_band;
    bool m_filling = false;

    QGroupBox* m_objectBox = nullptr;
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_size = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_italic = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_wrap = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;

    QGroupBox* m_bandBox = nullptr;
    QLabel* m_bandName = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QComboBox* m_dataset = nullptr;
    QCheckBox* m_repeat = nullptr;
    std::vector<std::pair<QCheckBox*, ReportBandKind>> m_bandSwitches;

    QLineEdit* m_name = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_margins[4] = {};
    QDoubleSpinBox* m_pageFontSize = nullptr;
};
