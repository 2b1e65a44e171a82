/*
 * Destroying rules detaches them from the dataset they're attached to.
 */
#include "data/DatasetRules.h"

DatasetRules::~DatasetRules()
{
    if (m_dataset)
        m_dataset->detachRules(this);
}
