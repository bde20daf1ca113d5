// The folder of the running program's own file. Programs find the module
// relative to it (beside it in the build folder and on Windows, in
// ../lib/skeinfly once installed), so that a copied or installed program
// still finds its effect. Asking the system is the platform's business: one
// source per platform.
#pragma once

#include <string>

class ProgramFolder
{
public:
    // "" when the system cannot say.
    static std::string path();
};
