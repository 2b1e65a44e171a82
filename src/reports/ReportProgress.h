#pragma once
#include <QString>
#include <functional>

// Progress of a long report step: its Italian name, work done and total.
// Called often; whoever shows it decides how often to repaint.
using ReportProgress = std::function<void(const QString& step, int done, int total)>;
