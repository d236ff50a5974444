/*
 * Passes the process arguments to the application shell and returns its result.
 */
#include "KTApplicationShell.h"

int main(int argc, char **argv)
{
    return KTApplicationShell::run(argc, argv);
}
