// ThreadExecute: the body of a thread.
#pragma once

#include "modules/system/Export.h"

class COREKIT_API ThreadExecute {
public:
    virtual void Execute() = 0;

protected:
    ~ThreadExecute() = default;
};
