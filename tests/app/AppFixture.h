#pragma once
#include "support/ProgramFixture.h"

// The main window alone (no area), on the test fixture database.
using AppFixture = ProgramFixture;
