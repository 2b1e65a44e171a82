#include "data/DatasetSearch.h"

DatasetSearch::DatasetSearch(Dataset& dataset, QList<Field> fields, std::function<void(int)> showCount)
    : m_ds(dataset), m_fields(std::move(fields)), m_showCount(std::move(showCount))
{
}

void DatasetSearch::setChosenField(int field)
{
    m_chosen = field >= 0 && field < m_fields.size() ? field : -1;
}

void DatasetSearch::choose(int field, const QString& text)
{
    setChosenField(field);
    if (m_chosen >= 0)
        apply(text, &m_fields[m_chosen].chosen);
    else
        apply(text, nullptr);
}

void DatasetSearch::type(const QString& text)
{
    apply(text, m_chosen >= 0 ? &m_fields[m_chosen].typing : nullptr);
}

void DatasetSearch::apply(const QString& text, const Match* match)
{
    if (m_ds.isActive()) {
        Dataset::Predicate p;
        if (match)
            p = predicate(m_ds.fieldIndexOrThrow(m_fields[m_chosen].column), *match, text);
        if (text.isEmpty()) {
            m_ds.setFiltered(false);
            if (match)
                m_ds.setFilter(std::move(p));
            m_ds.first();
        } else {
            if (match)
                m_ds.setFilter(std::move(p));   // filters again at once when the filter is on
            if (!m_ds.isFiltered())
                m_ds.setFiltered(true);
        }
    }
    count();
}

void DatasetSearch::clear()
{
    if (m_ds.isActive())
        m_ds.setFiltered(false);
    count();
}

void DatasetSearch::reset()
{
    m_ds.setFiltered(false);
    m_ds.setFilter({});
    m_ds.setSortFields({});
}

int DatasetSearch::count()
{
    const int n = m_ds.isActive() ? m_ds.recordCount() : 0;
    if (m_showCount)
        m_showCount(n);
    // Counting walks no row: the dataset knows how many it shows, so the
    // grid has nothing to repaint but the move to the first one.
    if (n > 0)
        m_ds.first();
    return n;
}

bool DatasetSearch::sortBy(const QString& field)
{
    if (!m_ds.isActive() || m_ds.recordCount() == 0 || field.isEmpty() || m_ds.fieldIndex(field) < 0)
        return false;
    m_ds.setSortFields({field});
    return true;
}

namespace {

// Whether `s` starts with `prefix`, character for character (what
// QStringView::startsWith does case-sensitively, without its general
// comparison: a search tests every loaded row).
bool startsWith(QStringView s, QStringView prefix)
{
    if (s.size() < prefix.size())
        return false;
    const char16_t* a = s.utf16();
    const char16_t* b = prefix.utf16();
    for (qsizetype i = 0, n = prefix.size(); i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

Dataset::Predicate DatasetSearch::predicate(int f, Match match, const QString& text)
{
    const QString upper = text.toUpper();
    const QString lower = text.toLower();
    auto test = [f](auto&& check) {
        return [f, check](const Dataset::RowRef& row) {
            if (row.isNull(f))
                return false;
            QString scratch;
            return check(row.text(f, scratch));
        };
    };
    switch (match) {
    case Match::UpperOrLower:
        return test([upper, lower](QStringView s) { return startsWith(s, upper) || startsWith(s, lower); });
    case Match::Upper:
        return test([upper](QStringView s) { return startsWith(s, upper); });
    case Match::Lower:
        return test([lower](QStringView s) { return startsWith(s, lower); });
    case Match::AsTyped:
        return test([text](QStringView s) { return startsWith(s, text); });
    case Match::ContainsUpper:
        break;
    }
    return test([upper](QStringView s) { return s.contains(upper); });
}
