#pragma once
#include "support/ProgramFixture.h"

#include "main/Program.h"

// The whole program, every area put in place; controls found by name.
class WholeProgramFixture : public ProgramFixture {
protected:
    WholeProgramFixture() : ProgramFixture([](TfMain* w, Tdm* m) { return new Program(w, m); }) {}

    template <class T = QWidget>
    T* find(const char* name) const
    {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};
