/*
 * Hands the command line to RunApplication and returns its exit code.
 */
#include "app/UMain.h"

int main(int argc, char** argv)
{
    return korvel::RunApplication(argc, argv);
}
