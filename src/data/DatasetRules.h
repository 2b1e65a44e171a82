#pragma once
#include "data/Dataset.h"
#include "data/Errors.h"

// The rules of one table, run by its dataset whatever moves or writes the
// rows: a navigator, a command, a move to another row, a reload. Each event
// does nothing unless a subclass says otherwise.
//
// A dataset runs at most one set of rules: Dataset::attachRules() puts them in
// place of any set attached before, Dataset::detachRules() takes them off.
// Rules detach themselves when they are destroyed, and forget a dataset that
// is destroyed first, so an owner never has to clear them by hand.
class DatasetRules {
public:
    DatasetRules() = default;
    DatasetRules(const DatasetRules&) = delete;
    DatasetRules& operator=(const DatasetRules&) = delete;
    virtual ~DatasetRules();

    // The dataset these rules are attached to; null when none.
    Dataset* dataset() const { return m_dataset; }

    virtual void beforeOpen(Dataset&) {}
    virtual void afterOpen(Dataset&) {}
    virtual void beforeRefresh(Dataset&) {}
    virtual void afterRefresh(Dataset&) {}
    virtual void beforeInsert(Dataset&) {}
    // May throw: the new row is cancelled.
    virtual void afterInsert(Dataset&) {}
    virtual void beforeEdit(Dataset&) {}
    virtual void beforePost(Dataset&) {}
    virtual void afterPost(Dataset&) {}
    // Runs before a row being edited is left: a throw keeps it as typed.
    virtual void beforeDelete(Dataset&) {}
    virtual void afterDelete(Dataset&) {}
    virtual void afterScroll(Dataset&) {}
    virtual void afterCancel(Dataset&) {}
    // A held change, just before it is written (never a delete).
    virtual void beforeApply(Dataset&, Dataset::ApplyContext&) {}
    // A held change the server refused: the rules may tell `error` in their
    // own words. The row is never dropped: the caller rolls back and the
    // user corrects what was typed or cancels it.
    virtual void onApplyError(Dataset&, DbError& error) {}
    // The same for a post written at once (not held).
    virtual void onPostError(Dataset&, DbError& error) {}
    // Fills the calculated fields of `row` (at every load, and whenever a
    // stored field of the row being edited changes).
    virtual void calcFields(const Dataset&, Dataset::Row&) {}

private:
    friend class Dataset;
    Dataset* m_dataset = nullptr;
};
