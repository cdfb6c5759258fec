// Moved to support/formula_fixture.h; kept only for the tests that still include it here.
#pragma once

#include "support/formula_fixture.h"
