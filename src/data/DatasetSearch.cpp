#include "data/DatasetSearch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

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

// What a search found for each text of a column that repeats its texts
// (surnames, towns, schools): a text is tested once, however many rows share
// it. It holds for one set of string numbers and starts again when the rows
// are loaded anew.
class KnownTexts {
public:
    bool covers(const RowStore& store, int column)
    {
        if (store.idSpace() != m_space) {
            m_space = store.idSpace();
            m_passes.clear();
            // Worth it where a text stands in four rows or more on average.
            m_used = store.kind(column) == RowStore::Kind::Text
                  && qint64(store.stringCount(column)) * 4 <= store.rowCount();
        }
        return m_used;
    }
    // -1 while the text has not been tested.
    std::int8_t& of(const RowStore& store, int column, std::uint32_t id)
    {
        if (id >= m_passes.size())
            m_passes.resize(std::max<std::size_t>(store.stringCount(column), std::size_t(id) + 1), -1);
        return m_passes[id];
    }

private:
    std::uint64_t m_space = 0;
    bool m_used = false;
    std::vector<std::int8_t> m_passes;
};

} // namespace

Dataset::Predicate DatasetSearch::predicate(int f, Match match, const QString& text)
{
    const QString upper = text.toUpper();
    const QString lower = text.toLower();
    auto test = [f](auto&& check) {
        return [f, check, known = std::make_shared<KnownTexts>()](const Dataset::RowRef& row) {
            if (row.isNull(f))
                return false;
            if (known->covers(row.store(), f)) {
                std::int8_t& passes = known->of(row.store(), f, row.stringId(f));
                if (passes < 0) {
                    QString scratch;
                    passes = check(row.text(f, scratch)) ? 1 : 0;
                }
                return passes == 1;
            }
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
