// Numbers of the resources in Gorvald.rc that the program asks for by number.
// Included by the resource script as well as by C++, so only #defines.
#pragma once

// The application icon: the window class's icon and the one Explorer shows
// (it takes the first icon group of the file).
#define IDI_GORVALD 1
