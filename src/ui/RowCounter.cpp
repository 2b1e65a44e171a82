#include "ui/RowCounter.h"

#include "data/Dataset.h"

#include <QLabel>

namespace UiRoutines {

void followRowCount(QLabel* counter, const Dataset* dataset)
{
    // Every change in the number of shown rows comes with the dataset's
    // reset (a value edited in place changes no count).
    auto show = [counter, dataset] {
        if (dataset->isActive())
            counter->setText(QString::number(dataset->recordCount()));
    };
    QObject::connect(dataset, &Dataset::reset, counter, show);
    show();
}

} // namespace UiRoutines
