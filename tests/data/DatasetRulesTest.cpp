/*
 * Checks the one-to-one link between a Dataset and a DatasetRules. Attaching replaces the
 * dataset's previous set and takes the set off its old dataset, detaching a set that is not
 * attached does nothing, and destroying either side clears the other's pointer.
 */
#include "data/DatasetRules.h"

#include <gtest/gtest.h>

namespace {

TEST(DatasetRulesTest, OneSetPerDatasetAttachedAndDetachedInOneCall)
{
    Dataset a(QStringLiteral("A")), b(QStringLiteral("B"));
    DatasetRules first, second;

    a.attachRules(&first);
    EXPECT_EQ(a.rules(), &first);
    EXPECT_EQ(first.dataset(), &a);

    a.attachRules(&second);   // in place of the first
    EXPECT_EQ(a.rules(), &second);
    EXPECT_EQ(first.dataset(), nullptr);

    a.detachRules(&first);    // not attached: nothing happens
    EXPECT_EQ(a.rules(), &second);

    b.attachRules(&second);   // one dataset at a time: they leave A
    EXPECT_EQ(a.rules(), nullptr);
    EXPECT_EQ(b.rules(), &second);
    EXPECT_EQ(second.dataset(), &b);

    b.detachRules(&second);
    EXPECT_EQ(b.rules(), nullptr);
    EXPECT_EQ(second.dataset(), nullptr);
}

TEST(DatasetRulesTest, WhicheverGoesFirstTheOtherForgetsIt)
{
    Dataset kept(QStringLiteral("K"));
    {
        DatasetRules rules;
        kept.attachRules(&rules);
    }
    // The rules went out of scope while attached, and the dataset no longer points at them.
    EXPECT_EQ(kept.rules(), nullptr);

    DatasetRules rules;
    {
        Dataset gone(QStringLiteral("G"));
        gone.attachRules(&rules);
    }
    EXPECT_EQ(rules.dataset(), nullptr);
}

} // namespace
