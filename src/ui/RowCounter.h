#pragma once

class Dataset;
class QLabel;

namespace UiRoutines {

// Keeps a list's counter label on the number of rows its dataset shows.
// The label is written again whenever the rows change as a whole: opened,
// read again (the navigator's refresh), filtered, sorted, a row added,
// deleted or its insert cancelled. So the counter matches the grid after
// every command, whichever of them changed the rows. While the dataset is
// closed the label keeps its text (the end of a session writes its own).
// The connection ends with the label or the dataset.
void followRowCount(QLabel* counter, const Dataset* dataset);

} // namespace UiRoutines
