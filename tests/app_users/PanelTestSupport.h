#pragma once
#include "support/DataModuleTest.h"

// A data module on a fresh copy of the schema and the test fixture, and a
// second attachment for reading back what really reached the database.
class PanelDatabaseTest : public DataModuleTest {
protected:
    PanelDatabaseTest() : DataModuleTest({QStringLiteral("schema.sql"), QStringLiteral("fixture.sql")}) {}
};
