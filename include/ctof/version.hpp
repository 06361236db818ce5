// SPDX-License-Identifier: MIT
// The version of ctof this header comes with. The build takes the project's
// version from these three lines (CMakeLists.txt reads them), so that the
// header copied on its own and the installed packages tell the same one.
#pragma once

#define CTOF_VERSION_MAJOR 1
#define CTOF_VERSION_MINOR 0
#define CTOF_VERSION_PATCH 0
