#pragma once
#include "support/ProgramFixture.h"

#include "members/MemberQueries.h"

// The main window alone (no area), on the test fixture database. The member
// list, which the login opens, gets the statement the members area would
// give it.
class AppFixture : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        MemberQueries::setDefaultStatements(*module);
    }
};
